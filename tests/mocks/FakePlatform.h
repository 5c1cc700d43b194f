// Recording fakes of the platform services: cursor, tones, current folder, document opener.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"
#include "platform/ScreenCursor.h"
#include "platform/Tones.h"

class FakeScreenCursor : public ScreenCursor {
 public:
  void showHourglass() override {
    hourglass = true;
    history << QStringLiteral("hourglass");
  }
  void showDefault() override {
    hourglass = false;
    history << QStringLiteral("default");
  }
  bool hourglass = false;
  QStringList history;
};

class FakeTones : public Tones {
 public:
  void beep(int frequencyHz, int durationMs) override {
    played.emplace_back(frequencyHz, durationMs);
  }
  std::vector<std::pair<int, int>> played;
};

// A current folder that only records (a relative folder is entered below the current one);
// `failOn` makes entering that folder fail.
class FakeCurrentFolder : public CurrentFolder {
 public:
  QString get() const override { return folder; }
  void set(const QString& to) override {
    if (to == failOn) throw FolderError("cannot enter " + to.toStdString());
    history << to;
    folder = to.startsWith(u'/') ? to : folder + u'/' + to;
  }
  QString folder = QStringLiteral("/firmware");
  QString failOn;
  QStringList history;
};

// Records every path it is asked to open and answers `result` at once.
class FakeDocumentOpener : public DocumentOpener {
 public:
  void open(const QString& path, Done done) override {
    opened << path;
    done({result, detail});
  }
  QStringList opened;
  Result result = Result::Opened;
  QString detail;
};
