// The entry of the SQL module, the one symbol it exports.
#include "history/SqlModule.h"
#include "history/sql/PostgresStore.h"
#include "history/sql/SqlHistoryReader.h"
#include "history/sql/SqliteStore.h"

namespace {

std::unique_ptr<HistoryStore> openStore(const StoreAddress& address) {
  if (address.kind == StoreAddress::Postgres) return std::make_unique<PostgresStore>(address);
  return std::make_unique<SqliteStore>(address);
}

constexpr SqlHistoryModule kModule{openStore, SqlHistoryReader::open};

}  // namespace

extern "C" Q_DECL_EXPORT const SqlHistoryModule* zorvaflash_sql_history() { return &kModule; }
