// The history read through Qt SQL, from either store, on a read-only connection of its own.
#pragma once

#include <QString>

#include "history/HistoryReader.h"

class SqlHistoryReader : public HistoryReader {
 public:
  static std::unique_ptr<HistoryReader> open(const StoreAddress& address, QString* problem);
  ~SqlHistoryReader() override;
  SqlHistoryReader(const SqlHistoryReader&) = delete;
  SqlHistoryReader& operator=(const SqlHistoryReader&) = delete;

  QString select(const HistoryFilter& filter,
                 const std::function<void(const QVariantList& row)>& row) override;

 private:
  SqlHistoryReader();
  QString m_connection;
};
