// Where the program reaches the SQL module: the stores and readers come from it, and without it
// the history says why it cannot be kept or read instead of stopping the program.
#include "history/SqlModule.h"

#include <QCoreApplication>

#include <utility>

#include "platform/OnDemandLibrary.h"

namespace {

QString unavailableText(const QString& problem) {
  return QCoreApplication::translate("HistoryStore",
                                     "the program's history module cannot be loaded (%1)")
      .arg(problem);
}

// Without the module every write fails, and the records wait in the journal.
class UnavailableStore : public HistoryStore {
 public:
  explicit UnavailableStore(QString why) : m_why(std::move(why)) {}
  Result apply(const QList<RunRecords>&, QList<Rejection>*) override {
    return {Result::Failed, m_why, {}};
  }
  using HistoryStore::apply;
  Result settleUnfinished(const Settling&, Settled*) override {
    return {Result::Failed, m_why, {}};
  }
  void close() override {}
  Result checkWritable() override { return {Result::Failed, m_why, {}}; }

 private:
  QString m_why;
};

}  // namespace

const SqlHistoryModule* sqlHistoryModule(QString* problem) {
  static const std::pair<const SqlHistoryModule*, QString> loaded = [] {
    QString why;
    const auto entry = reinterpret_cast<SqlHistoryEntry>(
        moduleFunction(QStringLiteral("zorvaflash_history_sql"), kSqlHistoryEntry, &why));
    return std::pair{entry != nullptr ? entry() : nullptr, why};
  }();
  if (loaded.first == nullptr && problem != nullptr) *problem = unavailableText(loaded.second);
  return loaded.first;
}

std::unique_ptr<HistoryStore> HistoryStore::create(const StoreAddress& address) {
  QString problem;
  if (const SqlHistoryModule* sql = sqlHistoryModule(&problem)) return sql->openStore(address);
  return std::make_unique<UnavailableStore>(problem);
}

std::unique_ptr<HistoryReader> HistoryReader::open(const StoreAddress& address, QString* problem) {
  if (const SqlHistoryModule* sql = sqlHistoryModule(problem))
    return sql->openReader(address, problem);
  return nullptr;
}

QString nothingRecordedText() {
  return QCoreApplication::translate("HistoryQuery", "No update has been recorded yet.");
}
