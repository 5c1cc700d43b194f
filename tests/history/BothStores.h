// The history cases that run on both stores: each case gets a file of its own, or a database of
// its own on a PostgreSQL server that the suite starts once, and a state folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <string>

#include "PostgresServer.h"

struct Backend {
  const char* name;
  bool postgres;
};
inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }
inline auto bothBackends() {
  return testing::Values(Backend{"Sqlite", false}, Backend{"Postgres", true});
}
inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param.name;
}

class BothStores : public testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { server = new PostgresServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    if (GetParam().postgres) {
      // No server is no pass: the case fails and says why.
      ASSERT_TRUE(server->problem().isEmpty()) << server->problem().toStdString();
      const QString database = server->newDatabase(QStringLiteral("store"));
      ASSERT_FALSE(database.isEmpty());
      address = server->uri(database);
    } else {
      address = dir.filePath(QStringLiteral("history.sqlite"));
    }
  }
  void TearDown() override { qputenv("XDG_STATE_HOME", m_savedState); }

  static inline PostgresServer* server = nullptr;
  QTemporaryDir dir;
  QString address;  // the store's address as a setting would name it

 private:
  QByteArray m_savedState = qgetenv("XDG_STATE_HOME");
};
