// Reading the history for people and scripts: after what earlier programs left in the journal
// has been sent to the store, the rows the options keep, newest first.
#include "cli/HistoryCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/HistoryCheck.h"
#include "cli/TerminalText.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/JournalledHistory.h"
#include "history/record/DeviceResult.h"
#include "platform/RunLock.h"

namespace {

QString commandText(const char* text) {
  return QCoreApplication::translate("HistoryCommand", text);
}

// The version of the JSON lines' fields; raised when a field changes its meaning.
constexpr int kJsonSchema = 1;
// How long the command lets the journal's leftovers reach the store before it reads.
constexpr auto kSendTime = std::chrono::seconds(5);

const QCommandLineOption& serialOption() {
  static const QCommandLineOption option(
      QStringLiteral("serial"), QStringLiteral("history: only this serial."), QStringLiteral("S"));
  return option;
}
const QCommandLineOption& deviceOption() {
  static const QCommandLineOption option(QStringLiteral("device"),
                                         QStringLiteral("history: device names containing TEXT."),
                                         QStringLiteral("TEXT"));
  return option;
}
const QCommandLineOption& sinceOption() {
  static const QCommandLineOption option(
      QStringLiteral("since"),
      QStringLiteral("history: runs begun on or after DATE (YYYY-MM-DD, local time, or an ISO "
                     "time)."),
      QStringLiteral("DATE"));
  return option;
}
const QCommandLineOption& limitOption() {
  static const QCommandLineOption option(
      QStringLiteral("limit"), QStringLiteral("history: at most N updates."), QStringLiteral("N"));
  return option;
}

const QCommandLineOption& checkOption() {
  static const QCommandLineOption option(
      QStringLiteral("check"),
      QStringLiteral("history: check the store and bench name in force, and the journal."));
  return option;
}

void put(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

int usageError(FILE* err, const QString& why) {
  put(err, QStringLiteral("zorvaflash-update: %1; try --help\n").arg(why));
  return 2;
}

// A date is its local midnight; a time without a zone is local too.
QDateTime sinceTime(const QString& text) {
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid()) return date.startOfDay();
  return QDateTime::fromString(text, Qt::ISODate);
}

// What the stored values are, for people and for scripts.
struct Update {
  QVariantList values;  // by HistoryModel::Column
  QString bench;
  QVariant packageDigest, releaseListDigest;  // null when the store has none
  QString outcome() const { return values.value(HistoryModel::Outcome).toString(); }
  QString words() const {
    return outcomeWords(outcome(), values.value(HistoryModel::Code),
                        values.value(HistoryModel::After).toString());
  }
  // As the results block marks a device that needs a person's attention.
  bool needsAttention() const {
    return outcome() != u"updated" && outcome() != u"version-unchanged" &&
           outcome() != u"programmed";
  }
};

QString localTime(const QString& stored) {
  const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : stored;
}

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

void printText(FILE* out, const QList<Update>& updates) {
  // Columns as wide as their widest value, as in the results block.
  int widths[5] = {};
  QList<std::array<QString, 5>> lines;
  for (const Update& u : updates) {
    const QString after = text(u.values[HistoryModel::After]);
    const std::array<QString, 5> fields = {
        localTime(text(u.values[HistoryModel::Time])), u.bench,
        text(u.values[HistoryModel::Device]), text(u.values[HistoryModel::Serial]),
        text(u.values[HistoryModel::Before]).isEmpty() ? QStringLiteral("?")
                                                       : text(u.values[HistoryModel::Before])};
    for (int i = 0; i < 5; ++i) widths[i] = std::max(widths[i], int(fields[i].size()));
    lines.append(fields);
  }
  for (qsizetype i = 0; i < updates.size(); ++i) {
    const Update& u = updates[i];
    QString line = u.needsAttention() ? QStringLiteral("! ") : QStringLiteral("  ");
    for (int f = 0; f < 5; ++f) line += lines[i][f].leftJustified(widths[f]) + QStringLiteral("  ");
    const QString after = text(u.values[HistoryModel::After]);
    line.chop(2);
    line += QStringLiteral(" -> ") + (after.isEmpty() ? QStringLiteral("?") : after) +
            QStringLiteral("  ") + u.words();
    // The stored texts came from devices and libraries: shown as `list` shows them.
    put(out, forTerminal(line) + u'\n');
  }
}

QJsonValue json(const QVariant& value) {
  if (value.isNull()) return QJsonValue::Null;
  if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
    return value.toLongLong();
  return value.toString();
}

void printJson(FILE* out, const QList<Update>& updates) {
  for (const Update& u : updates) {
    const QJsonObject object{
        {QStringLiteral("schema"), kJsonSchema},
        {QStringLiteral("event"), QStringLiteral("update")},
        {QStringLiteral("time"), json(u.values[HistoryModel::Time])},
        {QStringLiteral("bench"), u.bench.isEmpty() ? QJsonValue() : QJsonValue(u.bench)},
        {QStringLiteral("device"), json(u.values[HistoryModel::Device])},
        {QStringLiteral("serial"), json(u.values[HistoryModel::Serial])},
        {QStringLiteral("index"), json(u.values[HistoryModel::Index])},
        {QStringLiteral("firmware_before"), json(u.values[HistoryModel::Before])},
        {QStringLiteral("firmware_after"), json(u.values[HistoryModel::After])},
        {QStringLiteral("outcome"), json(u.values[HistoryModel::Outcome])},
        {QStringLiteral("code"), json(u.values[HistoryModel::Code])},
        {QStringLiteral("package"), json(u.values[HistoryModel::Package])},
        {QStringLiteral("folder"), json(u.values[HistoryModel::Folder])},
        {QStringLiteral("package_sha256"), json(u.packageDigest)},
        {QStringLiteral("release_list_sha256"), json(u.releaseListDigest)}};
    put(out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
  }
}

// The rows `filter` keeps; the bench when the store's schema has it.
QString read(const StoreAddress& address, HistoryFilter filter, QList<Update>* updates) {
  QString problem;
  const std::unique_ptr<HistoryReader> reader = HistoryReader::open(address, &problem);
  if (!reader) return problem;
  const auto keep = [&](const QVariantList& row) {
    Update update;
    update.values = row.mid(0, HistoryModel::kColumnCount);
    if (filter.withBench) update.bench = row.value(HistoryModel::kColumnCount).toString();
    if (filter.withDigests) {
      update.packageDigest = row.value(HistoryModel::kColumnCount + 1);
      update.releaseListDigest = row.value(HistoryModel::kColumnCount + 2);
    }
    updates->append(update);
  };
  filter.withBench = filter.withDigests = true;
  problem = reader->select(filter, keep);
  if (!problem.isEmpty() && updates->isEmpty()) {  // a file of a schema before the digests
    filter.withDigests = false;
    problem = reader->select(filter, keep);
  }
  if (!problem.isEmpty() && updates->isEmpty()) {  // a file of a schema before the runs had benches
    filter.withBench = false;
    problem = reader->select(filter, keep);
  }
  return problem;
}

}  // namespace

void addHistoryOptions(QCommandLineParser& parser) {
  parser.addOptions({serialOption(), deviceOption(), sinceOption(), limitOption(), checkOption()});
}

int historyCommand(const QCommandLineParser& parser, const QStringList& arguments, bool asJson,
                   FILE* out, FILE* err) {
  if (!arguments.isEmpty())
    return usageError(
        err, commandText(QT_TRANSLATE_NOOP("HistoryCommand", "'history' takes no argument")));
  if (parser.isSet(checkOption())) return historyCheck(out, err);
  HistoryFilter filter;
  filter.serial = parser.value(serialOption());
  filter.device = parser.value(deviceOption());
  if (parser.isSet(sinceOption())) {
    const QDateTime since = sinceTime(parser.value(sinceOption()));
    if (!since.isValid())
      return usageError(
          err, commandText(
                   QT_TRANSLATE_NOOP("HistoryCommand",
                                     "--since takes a date (YYYY-MM-DD) or an ISO time, not '%1'"))
                   .arg(parser.value(sinceOption())));
    filter.since = since.toUTC().toString(Qt::ISODate);
  }
  if (parser.isSet(limitOption())) {
    bool number = false;
    filter.limit = parser.value(limitOption()).toLongLong(&number);
    if (!number || filter.limit < 0)
      return usageError(
          err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                             "--limit takes a number of updates, not '%1'"))
                   .arg(parser.value(limitOption())));
  }
  filter.sortColumn = HistoryModel::Time;
  filter.order = Qt::DescendingOrder;

  // What earlier programs left in the journal belongs in the answer.
  JournalledHistory history;
  history.setUnavailableReport([err](const QString& why) { put(err, why + u'\n'); });
  LockFileRunLock lock;
  history.startUp(lock);
  history.waitUntilWritten(kSendTime);
  QCoreApplication::processEvents();  // the history's reports, said on stderr

  const StoreAddress& address = history.store();
  QList<Update> updates;
  const QString problem = read(address, filter, &updates);
  if (!problem.isEmpty() && problem != nothingRecordedText()) {
    put(err, commandText(QT_TRANSLATE_NOOP(
                             "HistoryCommand",
                             "zorvaflash-update: the update history in %1 cannot be read: %2\n"))
                 .arg(address.text, problem));
    return 1;
  }
  // Said apart from the rows, so that a script reads only them.
  put(err,
      commandText(QT_TRANSLATE_NOOP("HistoryCommand", "Update history in %1\n")).arg(address.text));
  if (asJson) {
    printJson(out, updates);
  } else {
    if (updates.isEmpty())
      put(err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                             "No update has been recorded that matches.\n")));
    printText(out, updates);
  }
  return 0;
}
