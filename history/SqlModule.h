// The SQL module's entry (history/sql, libzorvaflash_history_sql.so), the one symbol it exports.
#pragma once

#include <QString>

#include <memory>

#include "history/HistoryReader.h"
#include "history/HistoryStore.h"

struct SqlHistoryModule {
  std::unique_ptr<HistoryStore> (*openStore)(const StoreAddress& address);
  std::unique_ptr<HistoryReader> (*openReader)(const StoreAddress& address, QString* problem);
};

extern "C" {
using SqlHistoryEntry = const SqlHistoryModule* (*)();
}
inline constexpr char kSqlHistoryEntry[] = "zorvaflash_sql_history";

// The module, loaded at the first call and kept; null with the reason in `problem` when it
// cannot be loaded.
const SqlHistoryModule* sqlHistoryModule(QString* problem);
