// Reading the history for people and scripts: after what earlier programs left in the journal
// has been sent to the store, the rows the options keep, newest first, printed as the store
// hands them on; or the newest row per serial, or a summary per group, as the store computes it.
#include "cli/HistoryCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <set>

#include "cli/HistoryCheck.h"
#include "cli/TerminalText.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/JournalledHistory.h"
#include "history/record/DeviceRecord.h"
#include "history/record/DeviceResult.h"
#include "platform/RunLock.h"
#include "platform/TerminationSignals.h"

namespace {

// QT_TRANSLATE_NOOP at the call sites only marks a literal for the translators; the lookup happens
// here, at run time. The context "HistoryCommand" must be the same in both places, or the text
// comes out untranslated.
QString commandText(const char* text) {
  return QCoreApplication::translate("HistoryCommand", text);
}

// The version of the JSON lines' fields; raised when a field changes its meaning.
constexpr int kJsonSchema = 1;
// How long the command lets the journal's leftovers reach the store before it reads.
constexpr auto kSendTime = std::chrono::seconds(5);

QCommandLineOption historyOption(const char* name, const char* help, const char* value = nullptr) {
  return value == nullptr ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help))
                          : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                               QString::fromLatin1(value));
}

const QCommandLineOption& serialOption() {
  static const QCommandLineOption option =
      historyOption("serial", "history: only this serial.", "S");
  return option;
}
const QCommandLineOption& deviceOption() {
  static const QCommandLineOption option =
      historyOption("device", "history: device names or serials containing TEXT.", "TEXT");
  return option;
}
const QCommandLineOption& benchOption() {
  static const QCommandLineOption option =
      historyOption("bench", "history: only runs of this bench PC.", "NAME");
  return option;
}
const QCommandLineOption& outcomeOption() {
  static const QCommandLineOption option = historyOption(
      "outcome",
      "history: only these outcomes (stored codes, or succeeded, failed, attempted; comma "
      "separated).",
      "LIST");
  return option;
}
const QCommandLineOption& runOption() {
  static const QCommandLineOption option =
      historyOption("run", "history: only the run with this id.", "ID");
  return option;
}
const QCommandLineOption& sinceOption() {
  static const QCommandLineOption option = historyOption(
      "since",
      "history: runs begun at or after TIME (YYYY-MM-DD for its local midnight, or an ISO "
      "time).",
      "TIME");
  return option;
}
const QCommandLineOption& untilOption() {
  static const QCommandLineOption option = historyOption(
      "until",
      "history: runs begun at or before TIME (YYYY-MM-DD for the whole day, or an ISO time).",
      "TIME");
  return option;
}
const QCommandLineOption& limitOption() {
  static const QCommandLineOption option =
      historyOption("limit", "history: at most N updates (or groups).", "N");
  return option;
}
const QCommandLineOption& summaryOption() {
  static const QCommandLineOption option = historyOption(
      "summary", "history: per group the updates, successes, failures, retries, first-pass yield.");
  return option;
}
const QCommandLineOption& byOption() {
  static const QCommandLineOption option = historyOption(
      "by", "history --summary: bench, day, hour, firmware or device (default bench).", "GROUP");
  return option;
}
const QCommandLineOption& latestOption() {
  static const QCommandLineOption option =
      historyOption("latest", "history: the newest update of each serial.");
  return option;
}
const QCommandLineOption& firmwareBelowOption() {
  static const QCommandLineOption option = historyOption(
      "firmware-below",
      "history --latest: only units whose firmware is below VERSION (dotted numbers).", "VERSION");
  return option;
}
const QCommandLineOption& followOption() {
  static const QCommandLineOption option = historyOption(
      "follow", "history: the updates recorded from now on, as they finish, until Ctrl+C.");
  return option;
}

const QCommandLineOption& csvOption() {
  static const QCommandLineOption option = historyOption("csv", "history: CSV with a header line.");
  return option;
}

const QCommandLineOption& checkOption() {
  static const QCommandLineOption option(
      QStringLiteral("check"),
      QStringLiteral("history: check the store and bench name in force, and the journal."));
  return option;
}

// The text goes through "%s" because names and paths may hold percent signs, which fprintf would
// otherwise read as a format. Flushing after each piece keeps rows and messages in order when both
// streams end in the same place.
void put(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

// A line of the answer, buffered by the stream: rows are written as they are read, flushed at
// the end.
void write(FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

// Returns the exit status for wrong usage, so that a caller can report and leave in one return
// statement.
int usageError(FILE* err, const QString& why) {
  put(err, QStringLiteral("zorvaflash-update: %1; try --help\n").arg(why));
  return 2;
}

// A date alone is its local midnight, or with `endOfDay` the last moment of that day; a time
// without a zone is local. Invalid when it is neither.
QDateTime boundTime(QString text, bool endOfDay) {
  static const QRegularExpression dateOnly(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  static const QRegularExpression spaced(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]"));
  if (dateOnly.match(text).hasMatch()) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) return {};
    return endOfDay ? date.endOfDay() : date.startOfDay();
  }
  if (spaced.match(text).hasMatch()) text[10] = u'T';
  return QDateTime::fromString(text, Qt::ISODate);
}

// As the store compares it: UTC, whole seconds. A bound from below rounds up, so that it never
// takes in a second before it.
QString storedBound(QDateTime time, bool fromBelow) {
  const int millis = time.time().msec();
  if (fromBelow && millis > 0) time = time.addMSecs(1000 - millis);
  return time.toUTC().toString(Qt::ISODate);
}

// The outcome codes the history stores, and the names for sets of them.
QStringList knownOutcomes() {
  return {QStringLiteral("updated"),
          QStringLiteral("version-unchanged"),
          QStringLiteral("missing-after-restart"),
          QStringLiteral("programmed"),
          QStringLiteral("programming-failed"),
          QStringLiteral("no-package"),
          QStringLiteral("earlier-device-failed"),
          QStringLiteral("ended-by-error"),
          QStringLiteral("stopped"),
          QStringLiteral("pending"),
          QStringLiteral("programming"),
          QStringLiteral("interrupted"),
          QStringLiteral("not-reached"),
          QStringLiteral("not-attached"),
          QStringLiteral("selected-late")};
}

// The stored codes of `list`; false when one is not known.
bool outcomeCodes(const QString& list, QStringList* codes, QString* unknown) {
  for (const QString& name : list.split(u',', Qt::SkipEmptyParts)) {
    const QString key = name.trimmed();
    if (key == u"succeeded")
      *codes << succeededOutcomes();
    else if (key == u"failed")
      *codes << failedOutcomes();
    else if (key == u"attempted")
      *codes << attemptedOutcomes();
    else if (knownOutcomes().contains(key))
      *codes << key;
    else {
      *unknown = key;
      return false;
    }
  }
  codes->removeDuplicates();
  return !codes->isEmpty();
}

// What the stored values are, for people and for scripts.
struct Update {
  const QVariantList& values;  // by HistoryModel::Column, then the row id and the run id
  QString outcome() const { return values.value(HistoryModel::Outcome).toString(); }
  QString words() const {
    return outcomeWords(outcome(), values.value(HistoryModel::Code),
                        values.value(HistoryModel::After).toString());
  }
  // As the results block marks a device that needs a person's attention.
  bool needsAttention() const {
    // Only these three outcomes go unmarked. Any other key, an empty or newly added one included,
    // gets the "! " in printText.
    return outcome() != u"updated" && outcome() != u"version-unchanged" &&
           outcome() != u"programmed";
  }
};

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The rows as they arrive, in one of the three forms.
class RowPrinter {
 public:
  explicit RowPrinter(FILE* out) : m_out(out) {}
  virtual ~RowPrinter() = default;
  virtual void row(const QVariantList& values) = 0;
  virtual void finish() { std::fflush(m_out); }

 protected:
  FILE* m_out;
};

// Columns as wide as their widest value, as in the results block: the widths are those of the
// first rows, which are held until there are enough of them; a later wider value widens its
// line only, so that memory stays the same however many rows follow.
class TextRows : public RowPrinter {
 public:
  using RowPrinter::RowPrinter;
  static constexpr int kMeasured = 1000;

  void row(const QVariantList& values) override {
    Line line = lineOf(values);
    if (m_held.size() < kMeasured && !m_measured) {
      for (int i = 0; i < 5; ++i) m_widths[i] = std::max(m_widths[i], int(line.fields[i].size()));
      m_held.append(std::move(line));
      if (m_held.size() == kMeasured) release();
      return;
    }
    print(line);
  }
  void finish() override {
    release();
    RowPrinter::finish();
  }

 private:
  struct Line {
    std::array<QString, 5> fields;
    QString after;
    QString words;
    bool attention = false;
  };

  Line lineOf(const QVariantList& values) {
    const Update u{values};
    // The stored texts came from devices, libraries and benches: shown as `list` shows them.
    const QString before = shown(values[HistoryModel::Before]);
    return {{localTime(text(values[HistoryModel::Time])), shown(values[HistoryModel::Bench]),
             shown(values[HistoryModel::Device]), shown(values[HistoryModel::Serial]),
             before.isEmpty() ? QStringLiteral("?") : before},
            shown(values[HistoryModel::After]),
            forTerminal(words(u)),
            u.needsAttention()};
  }
  static QString shown(const QVariant& value) { return forTerminal(text(value)); }
  // Most rows share a few outcomes: their words are made once.
  QString words(const Update& u) {
    const QString key = u.outcome() + u'\x1f' + text(u.values[HistoryModel::Code]) + u'\x1f' +
                        text(u.values[HistoryModel::After]);
    auto found = m_words.constFind(key);
    if (found == m_words.cend()) {
      if (m_words.size() > 4096) m_words.clear();
      found = m_words.insert(key, u.words());
    }
    return *found;
  }
  // The rows of one run share its time: it is read once.
  QString localTime(const QString& stored) {
    if (stored != m_lastStored) {
      m_lastStored = stored;
      const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
      m_lastShown =
          time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : stored;
    }
    return m_lastShown;
  }
  void release() {
    m_measured = true;
    for (const Line& line : std::as_const(m_held)) print(line);
    m_held.clear();
  }
  void print(const Line& l) {
    QString line = l.attention ? QStringLiteral("! ") : QStringLiteral("  ");
    for (int f = 0; f < 5; ++f)
      line += l.fields[f].leftJustified(m_widths[f]) + QStringLiteral("  ");
    line.chop(2);
    line += QStringLiteral(" -> ") + (l.after.isEmpty() ? QStringLiteral("?") : l.after) +
            QStringLiteral("  ") + l.words + u'\n';
    write(m_out, line);
  }

  QList<Line> m_held;
  bool m_measured = false;
  int m_widths[5] = {};
  QString m_lastStored;
  QString m_lastShown;
  QHash<QString, QString> m_words;
};

// A value as QJsonDocument writes it: null, a number, or a string with `"`, `\` and control
// characters escaped.
void appendJson(QByteArray& line, const QVariant& value) {
  if (value.isNull()) {
    line += "null";
    return;
  }
  if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
    line += QByteArray::number(value.toLongLong());
    return;
  }
  line += '"';
  for (const char c : value.toString().toUtf8()) {
    switch (c) {
      case '"':
        line += "\\\"";
        break;
      case '\\':
        line += "\\\\";
        break;
      case '\b':
        line += "\\b";
        break;
      case '\f':
        line += "\\f";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\t':
        line += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          line += "\\u00" +
                  QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
          line += c;
    }
  }
  line += '"';
}

// One object per line, its keys in the order QJsonDocument gives them; written directly, since a
// document per row would cost more than reading the row.
class JsonRows : public RowPrinter {
 public:
  using RowPrinter::RowPrinter;
  JsonRows(FILE* out) : RowPrinter(out), m_fields(fields()) {}

  void row(const QVariantList& v) override {
    m_line.clear();
    m_line += '{';
    for (const auto& [key, column] : m_fields) {
      if (m_line.size() > 1) m_line += ',';
      m_line += '"';
      m_line += key;
      m_line += "\":";
      if (column == kEvent)
        m_line += "\"update\"";
      else if (column == kSchema)
        m_line += QByteArray::number(kJsonSchema);
      else
        appendJson(m_line, v[column]);
    }
    m_line += "}\n";
    std::fwrite(m_line.constData(), 1, size_t(m_line.size()), m_out);
  }

 private:
  static constexpr int kEvent = -1, kSchema = -2;
  // Every key with the value it takes (a read column, or the event's own), sorted by key.
  static std::vector<std::pair<QByteArray, int>> fields() {
    std::vector<std::pair<QByteArray, int>> keys = {
        {"bench", HistoryModel::Bench},
        {"code", HistoryModel::Code},
        {"device", HistoryModel::Device},
        {"event", kEvent},
        {"firmware_after", HistoryModel::After},
        {"firmware_before", HistoryModel::Before},
        {"folder", HistoryModel::Folder},
        {"index", HistoryModel::Index},
        {"outcome", HistoryModel::Outcome},
        {"package", HistoryModel::Package},
        {"run", HistoryModel::kRunId},
        {"schema", kSchema},
        {"serial", HistoryModel::Serial},
        {"time", HistoryModel::Time},
        {"program_version", HistoryModel::kProgramVersion}};
    int column = HistoryModel::kRecordFields;
    for (const DeviceRecordField& field : recordOnlyFields())
      keys.emplace_back(QByteArray(field.jsonKey.data(), field.jsonKey.size()), column++);
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  std::vector<std::pair<QByteArray, int>> m_fields;
  QByteArray m_line;
};

// The stored values under the JSON lines' names, for spreadsheets and scripts.
class CsvRows : public RowPrinter {
 public:
  explicit CsvRows(FILE* out) : RowPrinter(out) {
    write(m_out, csvLine(QStringList{QStringLiteral("time"), QStringLiteral("bench"),
                                     QStringLiteral("device"), QStringLiteral("serial"),
                                     QStringLiteral("index"), QStringLiteral("firmware_before"),
                                     QStringLiteral("firmware_after"), QStringLiteral("outcome"),
                                     QStringLiteral("code"), QStringLiteral("package"),
                                     QStringLiteral("folder"), QStringLiteral("run")} +
                         recordHeadings()));
  }
  void row(const QVariantList& v) override {
    write(m_out, csvLine(QStringList{text(v[HistoryModel::Time]), text(v[HistoryModel::Bench]),
                                     text(v[HistoryModel::Device]), text(v[HistoryModel::Serial]),
                                     text(v[HistoryModel::Index]), text(v[HistoryModel::Before]),
                                     text(v[HistoryModel::After]), text(v[HistoryModel::Outcome]),
                                     text(v[HistoryModel::Code]), text(v[HistoryModel::Package]),
                                     text(v[HistoryModel::Folder]), text(v[HistoryModel::kRunId])} +
                         recordValues(v)));
  }

 private:
  // What each update was, after the columns every history has had.
  static QStringList recordHeadings() {
    QStringList headings;
    for (const DeviceRecordField& field : recordOnlyFields()) headings << field.jsonKey;
    return headings << QStringLiteral("program_version");
  }
  static QStringList recordValues(const QVariantList& v) {
    QStringList values;
    for (int c = HistoryModel::kRecordFields; c <= HistoryModel::kProgramVersion; ++c)
      values << text(v[c]);
    return values;
  }
};

enum class Format { Text, Json, Csv };

std::unique_ptr<RowPrinter> rowPrinter(Format format, FILE* out) {
  switch (format) {
    case Format::Json:
      return std::make_unique<JsonRows>(out);
    case Format::Csv:
      return std::make_unique<CsvRows>(out);
    case Format::Text:
      break;
  }
  return std::make_unique<TextRows>(out);
}

const struct {
  const char* name;
  HistoryGrouping grouping;
} kGroupings[] = {{"bench", HistoryGrouping::Bench},
                  {"day", HistoryGrouping::Day},
                  {"hour", HistoryGrouping::Hour},
                  {"firmware", HistoryGrouping::Firmware},
                  {"device", HistoryGrouping::Device}};

// The share of first attempts that succeeded, or null when there were none.
std::optional<double> firstPassYield(const HistorySummaryRow& row) {
  if (row.firstPasses == 0) return std::nullopt;
  return double(row.firstPassSuccesses) / double(row.firstPasses);
}

void printSummary(FILE* out, Format format, const QString& by,
                  const QList<HistorySummaryRow>& rows) {
  if (format == Format::Json) {
    for (const HistorySummaryRow& r : rows) {
      const std::optional<double> yield = firstPassYield(r);
      const QJsonObject object{
          {QStringLiteral("schema"), kJsonSchema},
          {QStringLiteral("event"), QStringLiteral("summary")},
          {QStringLiteral("by"), by},
          {QStringLiteral("group"), r.group},
          {QStringLiteral("updates"), r.updates},
          {QStringLiteral("successes"), r.successes},
          {QStringLiteral("failures"), r.failures},
          {QStringLiteral("retries"), r.retries},
          {QStringLiteral("first_passes"), r.firstPasses},
          {QStringLiteral("first_pass_successes"), r.firstPassSuccesses},
          {QStringLiteral("first_pass_yield"), yield ? QJsonValue(*yield) : QJsonValue()}};
      write(out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    }
    return;
  }
  const auto yieldText = [](const HistorySummaryRow& r, bool percent) {
    const std::optional<double> yield = firstPassYield(r);
    if (!yield) return percent ? QStringLiteral("-") : QString();
    return percent ? QString::number(*yield * 100, 'f', 1) + QStringLiteral(" %")
                   : QString::number(*yield, 'f', 4);
  };
  QList<QStringList> lines;
  if (format == Format::Csv) {
    write(out, csvLine({by, QStringLiteral("updates"), QStringLiteral("successes"),
                        QStringLiteral("failures"), QStringLiteral("retries"),
                        QStringLiteral("first_passes"), QStringLiteral("first_pass_successes"),
                        QStringLiteral("first_pass_yield")}));
    for (const HistorySummaryRow& r : rows)
      write(out, csvLine({r.group, QString::number(r.updates), QString::number(r.successes),
                          QString::number(r.failures), QString::number(r.retries),
                          QString::number(r.firstPasses), QString::number(r.firstPassSuccesses),
                          yieldText(r, false)}));
    return;
  }
  lines << QStringList{by,
                       commandText(QT_TRANSLATE_NOOP("HistoryCommand", "updates")),
                       commandText(QT_TRANSLATE_NOOP("HistoryCommand", "succeeded")),
                       commandText(QT_TRANSLATE_NOOP("HistoryCommand", "failed")),
                       commandText(QT_TRANSLATE_NOOP("HistoryCommand", "retries")),
                       commandText(QT_TRANSLATE_NOOP("HistoryCommand", "first-pass yield"))};
  for (const HistorySummaryRow& r : rows)
    lines << QStringList{r.group.isEmpty() ? QStringLiteral("?") : forTerminal(r.group),
                         QString::number(r.updates),
                         QString::number(r.successes),
                         QString::number(r.failures),
                         QString::number(r.retries),
                         yieldText(r, true)};
  QList<int> widths(6, 0);
  for (const QStringList& line : std::as_const(lines))
    for (int i = 0; i < 6; ++i) widths[i] = std::max(widths[i], int(line[i].size()));
  for (const QStringList& line : std::as_const(lines)) {
    QString shown = line[0].leftJustified(widths[0]);
    for (int i = 1; i < 6; ++i) shown += QStringLiteral("  ") + line[i].rightJustified(widths[i]);
    write(out, shown + u'\n');
  }
}

// Exit status of --follow ended by Ctrl+C (or SIGTERM, SIGHUP), as for `watch`.
constexpr int kFollowEnded = 130;

// A device's row is final once its run has ended: until then a programmed device may still be
// found after its restart, or not.
bool unfinished(const QVariantList& row) {
  const QString outcome = row[HistoryModel::Outcome].toString();
  return outcome == u"pending" || outcome == u"programming" ||
         row[HistoryModel::kRunState].toString() == u"started";
}

// Prints each row `filter` keeps once it has finished, from the first stored after the newest one
// there is now. A row still to be programmed or under way, or of a run that goes on, is printed
// when it has finished: the
// read begins again at the first such row, and rows after it already printed are not printed
// twice. On a line's server a row id is taken when a bench writes and seen when its transaction
// commits, so a lower id may appear after a higher one: the read also begins no later than the
// rows seen kLateCommit ago.
class Follower {
 public:
  Follower(HistoryReader& reader, HistoryFilter filter, RowPrinter& printer)
      : m_reader(reader), m_filter(std::move(filter)), m_printer(printer) {
    m_filter.sortColumn = HistoryModel::kRowId;
    m_filter.limit = -1;
  }

  // Where the rows printed begin: after the newest row there is now.
  QString start() {
    HistoryFilter newest = m_filter;
    newest.order = Qt::DescendingOrder;
    newest.limit = 1;
    return m_reader.select(newest, [this](const QVariantList& row) {
      m_after = row[HistoryModel::kRowId].toLongLong();
    });
  }

  QString readNew() {
    HistoryFilter next = m_filter;
    next.order = Qt::AscendingOrder;
    next.afterId = m_after;
    qint64 firstUnfinished = 0;
    qint64 last = m_after;
    const QString problem = m_reader.select(next, [&](const QVariantList& row) {
      const qint64 id = row[HistoryModel::kRowId].toLongLong();
      last = id;
      if (unfinished(row)) {
        if (firstUnfinished == 0) firstUnfinished = id;
        return;
      }
      if (m_printed.insert(id).second) m_printer.row(row);
    });
    m_printer.finish();
    if (!problem.isEmpty()) return problem;
    const auto now = std::chrono::steady_clock::now();
    m_seen.push_back({now, last});
    qint64 settled = m_after;
    while (!m_seen.empty() && now - m_seen.front().at >= kLateCommit) {
      settled = std::max(settled, m_seen.front().last);
      m_seen.pop_front();
    }
    m_after = firstUnfinished != 0 ? std::min(firstUnfinished - 1, settled) : settled;
    m_printed.erase(m_printed.begin(), m_printed.upper_bound(m_after));
    return {};
  }

 private:
  HistoryReader& m_reader;
  HistoryFilter m_filter;
  RowPrinter& m_printer;
  // Longer than any transaction of a bench's writer holds its rows.
  static constexpr auto kLateCommit = std::chrono::seconds(30);
  struct Seen {
    std::chrono::steady_clock::time_point at;
    qint64 last;  // the highest row id read then
  };
  qint64 m_after = 0;
  std::set<qint64> m_printed;  // printed, after m_after
  std::deque<Seen> m_seen;     // the reads of the last kLateCommit
};

}  // namespace

void addHistoryOptions(QCommandLineParser& parser) {
  parser.addOptions({serialOption(), deviceOption(), benchOption(), outcomeOption(), runOption(),
                     sinceOption(), untilOption(), limitOption(), summaryOption(), byOption(),
                     latestOption(), firmwareBelowOption(), csvOption(), checkOption(),
                     followOption()});
}

int historyCommand(const QCommandLineParser& parser, const QStringList& arguments, bool asJson,
                   FILE* out, FILE* err) {
  if (!arguments.isEmpty())
    return usageError(
        err, commandText(QT_TRANSLATE_NOOP("HistoryCommand", "'history' takes no argument")));
  if (parser.isSet(checkOption())) return historyCheck(out, err);
  HistoryFilter filter;
  filter.serial = parser.value(serialOption());
  // A part of the device's name or of its serial.
  filter.nameOrSerial = parser.value(deviceOption()).trimmed();
  filter.bench = parser.value(benchOption());
  filter.run = parser.value(runOption());
  if (parser.isSet(outcomeOption())) {
    QString unknown;
    if (!outcomeCodes(parser.value(outcomeOption()), &filter.outcomes, &unknown))
      return usageError(
          err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                             "--outcome takes stored outcome codes or succeeded, "
                                             "failed, attempted, not '%1'"))
                   .arg(unknown));
  }
  for (const auto& [option, fromBelow] :
       {std::pair{&sinceOption(), true}, std::pair{&untilOption(), false}}) {
    if (!parser.isSet(*option)) continue;
    const QDateTime time = boundTime(parser.value(*option), !fromBelow);
    if (!time.isValid())
      return usageError(
          err,
          commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                        "--%1 takes a date (YYYY-MM-DD) or an ISO time, not '%2'"))
              .arg(option->names().first(), parser.value(*option)));
    (fromBelow ? filter.since : filter.until) = storedBound(time, fromBelow);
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

  const bool summary = parser.isSet(summaryOption()) || parser.isSet(byOption());
  const bool latest = parser.isSet(latestOption()) || parser.isSet(firmwareBelowOption());
  const bool follow = parser.isSet(followOption());
  if (follow && (summary || latest || parser.isSet(limitOption())))
    return usageError(
        err, commandText(QT_TRANSLATE_NOOP(
                 "HistoryCommand", "--follow goes with neither --summary, --latest nor --limit")));
  if (summary && latest)
    return usageError(err, commandText(QT_TRANSLATE_NOOP(
                               "HistoryCommand", "--summary and --latest do not go together")));
  if (asJson && parser.isSet(csvOption()))
    return usageError(err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                                         "--json and --csv do not go together")));
  const Format format = asJson                      ? Format::Json
                        : parser.isSet(csvOption()) ? Format::Csv
                                                    : Format::Text;
  HistoryGrouping grouping = HistoryGrouping::Bench;
  QString by = QStringLiteral("bench");
  if (parser.isSet(byOption())) {
    by = parser.value(byOption());
    const auto known = std::find_if(std::begin(kGroupings), std::end(kGroupings),
                                    [&](const auto& g) { return by == QLatin1StringView(g.name); });
    if (known == std::end(kGroupings))
      return usageError(
          err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                             "--by takes bench, day, hour, firmware or device, "
                                             "not '%1'"))
                   .arg(by));
    grouping = known->grouping;
  }
  const QString below = parser.value(firmwareBelowOption());
  static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,18}(\\.[0-9]{1,18}){0,3}$"));
  if (parser.isSet(firmwareBelowOption()) && !dotted.match(below).hasMatch())
    return usageError(
        err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                           "--firmware-below takes a version of up to four "
                                           "dotted numbers, not '%1'"))
                 .arg(below));

  // What earlier programs left in the journal belongs in the answer.
  JournalledHistory history;
  history.setUnavailableReport([err](const QString& why) { put(err, why + u'\n'); });
  LockFileRunLock lock;
  history.startUp(lock);
  history.waitUntilWritten(kSendTime);
  QCoreApplication::processEvents();  // the history's reports, said on stderr

  const StoreAddress& address = history.store();
  QString problem;
  const std::unique_ptr<HistoryReader> reader = HistoryReader::open(address, &problem);
  const auto cannotRead = [&] {
    put(err, commandText(QT_TRANSLATE_NOOP(
                             "HistoryCommand",
                             "zorvaflash-update: the update history in %1 cannot be read: %2\n"))
                 .arg(address.text, problem));
    return 1;
  };
  if (!reader && problem != nothingRecordedText()) return cannotRead();
  // Said apart from the rows, so that a script reads only them.
  put(err,
      commandText(QT_TRANSLATE_NOOP("HistoryCommand", "Update history in %1\n")).arg(address.text));
  if (follow) {
    if (!reader) return cannotRead();
    const std::unique_ptr<RowPrinter> printer = rowPrinter(format, out);
    Follower follower(*reader, filter, *printer);
    problem = follower.start();
    if (!problem.isEmpty() && problem != nothingRecordedText()) return cannotRead();
    TerminationSignals stops;
    int status = kFollowEnded;
    QObject::connect(&stops, &TerminationSignals::received, [] { QCoreApplication::quit(); });
    if (!reader->follow([&] {
          problem = follower.readNew();
          if (!problem.isEmpty() && problem != nothingRecordedText()) {
            status = cannotRead();
            QCoreApplication::quit();
          }
        })) {
      problem = commandText(QT_TRANSLATE_NOOP("HistoryCommand", "it cannot be followed"));
      return cannotRead();
    }
    // Rows recorded between the first read and the start of listening.
    problem = follower.readNew();
    if (!problem.isEmpty() && problem != nothingRecordedText()) return cannotRead();
    QCoreApplication::exec();
    return status;
  }
  qint64 rows = 0;
  if (summary) {
    QList<HistorySummaryRow> groups;
    if (reader)
      problem = reader->summarize(filter, grouping,
                                  [&](const HistorySummaryRow& row) { groups.append(row); });
    if (!problem.isEmpty() && problem != nothingRecordedText()) return cannotRead();
    if (format != Format::Text || !groups.isEmpty()) printSummary(out, format, by, groups);
    rows = groups.size();
    std::fflush(out);
  } else {
    const std::unique_ptr<RowPrinter> printer = rowPrinter(format, out);
    const auto print = [&](const QVariantList& row) {
      printer->row(row);
      ++rows;
    };
    if (reader)
      problem = latest ? reader->latest(filter, below, print) : reader->select(filter, print);
    printer->finish();
    // Rows printed before the store failed stay printed; the failure is said after them.
    if (!problem.isEmpty() && problem != nothingRecordedText()) return cannotRead();
  }
  if (rows == 0 && format == Format::Text)
    put(err, commandText(QT_TRANSLATE_NOOP("HistoryCommand",
                                           "No update has been recorded that matches.\n")));
  return 0;
}
