// The history's queries on both stores, the PostgreSQL one on a server of the suite's own, over
// rows whose answers are known: a unit retried on the same day on another bench, a retry on the
// next day, two runs begun in the same second, versions such as 1.10 above 1.9, and unknown
// values; each page of every sort order read after the last, and the command line's options.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "BothStores.h"
#include "PostgresServer.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/HistoryStore.h"
#include "history/ReleasedHistory.h"
#include "history/sql/PostgresStore.h"

namespace query_test {

// Checks filters, paging, newest rows, summaries and the command line's history output against a
// small fixed set of rows. The parameterized fixture has the program make the schema, inserts the
// rows with plain SQL and only then opens a reader. Most tests turn the reader's answers into
// short strings and compare whole lists; a problem the reader reports is appended to the list, so
// it shows up as a mismatch with its own text. The last test does without the fixture and reads an
// older SQLite file.
const QDateTime kDay1 = QDateTime(QDate(2027, 1, 4), QTime(10, 0), Qt::UTC);
const QDateTime kDay2 = kDay1.addDays(1);

// One update. `run` names an entry of kRuns by its uuid, and fill() takes the row's time from that
// run, so all rows of a run share one time and only the row id tells them apart.
struct StoredRow {
  const char* run;
  const char* serial;
  const char* device;
  const char* before;  // null: unknown
  const char* outcome;
  // Null when no version was read afterwards; stored as NULL.
  const char* after;
};
struct StoredRun {
  const char* uuid;
  const char* bench;
  QDateTime started;
};
// In the order they are stored: the row ids follow it.
const StoredRun kRuns[] = {{"run-1", "A", kDay1},
                           {"run-2", "B", kDay1.addSecs(3600)},
                           {"run-4", "B", kDay1.addSecs(3600)},  // begun in the same second
                           {"run-3", "A", kDay2}};
// Newest first is this list read backwards: times never fall from one row to the next, and equal
// times are settled by the higher row id. Adding or moving a row changes the expected lists and
// counts in the tests below. The last row has a quote, a tab, a control character and a non-ASCII
// letter in its name, to try the JSON output.
const StoredRow kRows[] = {
    {"run-1", "31001", "Vandrel Marvo", "1.9", "programming-failed", nullptr},
    {"run-1", "31002", "Vandrel Marvo", "1.8", "updated", "1.9"},
    {"run-1", "31003", "Vandrel Compact", "1.2.0", "no-package", nullptr},
    {"run-2", "31001", "Vandrel Marvo", "1.9", "updated", "1.10"},  // again, another bench
    {"run-2", "31004", "Vandrel Compact", "1.2.0", "updated", "1.10.1"},
    {"run-4", "31005", "Vandrel Marvo", "1.9.5", "programming-failed", nullptr},
    {"run-4", "31004", "Vandrel Compact", "1.10.1", "version-unchanged", "1.10.1"},
    {"run-3", "31001", "Vandrel Marvo", "1.10", "programming-failed", nullptr},  // next day
    {"run-3", "31005", "Vandrel Marvo", "1.9.5", "updated", "1.10"},
    {"run-3", "31006", "Vandrel \"Marvo\"\t\x01 \xc3\xbc", nullptr, "not-reached", nullptr},
};

// Gives each test a filled store and an open reader, plus helpers that flatten answers to strings.
// The store's address comes from BothStores.
class Queries : public BothStores {
 protected:
  void SetUp() override {
    BothStores::SetUp();
    // A failed ASSERT in the base's SetUp() returns only from that function, so without this check
    // the setup would go on without a usable store.
    if (HasFatalFailure()) return;
    // The schema as the program makes it, then the rows as given.
    HistoryStore::Settled settled;
    // Has to come before fill(), whose INSERTs need the runs and updates tables.
    ASSERT_EQ(HistoryStore::create(StoreAddress::parse(address))
                  ->settleUnfinished({QStringLiteral("x"), QString(),
                                      QStringLiteral("2000-01-01T00:00:00Z"), QString()},
                                     &settled)
                  .kind,
              HistoryStore::Result::Done);
    ASSERT_EQ(fill(), QString());
    QString problem;
    reader = HistoryReader::open(StoreAddress::parse(address), &problem);
    ASSERT_TRUE(reader) << problem.toStdString();
  }
  void TearDown() override {
    // The reader goes first, so that it holds nothing open while the base tears down.
    reader.reset();
    BothStores::TearDown();
  }

  // Inserts kRuns and kRows over a connection of its own and returns the last error's text, or an
  // empty string when every insert worked. A failed insert does not end the loops.
  QString fill() const {
    QString problem;
    const QString name = QStringLiteral("query-test");
    {
      // The inner block ends the lives of `db` and `query` before removeDatabase() below, because
      // Qt wants no object still using a connection when it is removed.
      QSqlDatabase db = QSqlDatabase::addDatabase(
          GetParam().postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
      if (GetParam().postgres)
        PostgresStore::configureFor(db, StoreAddress::parse(address));
      else
        db.setDatabaseName(address);
      db.open();
      QSqlQuery query(db);
      QHash<QString, int> runIds;
      for (const StoredRun& run : kRuns) {
        query.prepare(
            QStringLiteral("INSERT INTO runs (started, folder, state, uuid, bench)"
                           " VALUES (?, '/f', 'completed', ?, ?)"));
        query.addBindValue(run.started.toString(Qt::ISODate));
        query.addBindValue(QString::fromLatin1(run.uuid));
        query.addBindValue(QString::fromLatin1(run.bench));
        if (!query.exec()) problem = query.lastError().text();
        // Since C++17 the right side is evaluated first, so size() does not count this run yet:
        // run-1 gets 1, run-2 gets 2, run-4 gets 3 and run-3 gets 4. These match the ids in the
        // table only if it was empty before.
        runIds[QString::fromLatin1(run.uuid)] = runIds.size() + 1;
      }
      // Counts on across runs, from 0 to 9, and does not start again with each run.
      int position = 0;
      for (const StoredRow& row : kRows) {
        // The result is used unchecked, so every row's `run` must occur in kRuns.
        const StoredRun* run =
            std::find_if(std::begin(kRuns), std::end(kRuns),
                         [&](const StoredRun& r) { return qstrcmp(r.uuid, row.run) == 0; });
        query.prepare(QStringLiteral(
            "INSERT INTO updates (run, position, time, folder, device, serial, device_index,"
            " driver, firmware_before, package, outcome, library_code, firmware_after, seq)"
            " VALUES (?, ?, ?, '/f', ?, ?, 0, 'tolmu', ?, 'marvo', ?, ?, ?, 1)"));
        query.addBindValue(runIds.value(QString::fromLatin1(row.run)));
        query.addBindValue(position++);
        query.addBindValue(run->started.toString(Qt::ISODate));
        // The device is read as UTF-8 because the last row's name holds a two-byte letter; the
        // other texts are plain ASCII.
        query.addBindValue(QString::fromUtf8(row.device));
        query.addBindValue(QString::fromLatin1(row.serial));
        // An invalid QVariant is bound as NULL, which is how an unknown version gets into the
        // store.
        query.addBindValue(row.before ? QVariant(QString::fromLatin1(row.before)) : QVariant());
        query.addBindValue(QString::fromLatin1(row.outcome));
        query.addBindValue(qstrcmp(row.outcome, "programming-failed") == 0 ? QVariant(3)
                                                                           : QVariant());
        query.addBindValue(row.after ? QVariant(QString::fromLatin1(row.after)) : QVariant());
        if (!query.exec()) problem = query.lastError().text();
      }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
  }

  // "run:serial" of each row `filter` keeps, in order.
  QStringList selected(const HistoryFilter& filter) const {
    QStringList rows;
    const QString problem = reader->select(filter, [&](const QVariantList& row) {
      rows << row[HistoryModel::kRunId].toString() + u':' + row[HistoryModel::Serial].toString();
    });
    // A problem becomes an extra entry, so a failed read cannot pass for an empty answer.
    if (!problem.isEmpty()) rows << problem;
    return rows;
  }
  // The newest row of each serial that `filter` keeps, as "run:serial". An empty `below` sets no
  // version limit; otherwise only units running a lower version stay.
  QStringList newest(const HistoryFilter& filter, const QString& below) const {
    QStringList rows;
    const QString problem = reader->latest(filter, below, [&](const QVariantList& row) {
      rows << row[HistoryModel::kRunId].toString() + u':' + row[HistoryModel::Serial].toString();
    });
    if (!problem.isEmpty()) rows << problem;
    return rows;
  }
  // "group updates successes failures retries firstPasses firstPassSuccesses" per group.
  QStringList summary(const HistoryFilter& filter, HistoryGrouping grouping) const {
    QStringList rows;
    const QString problem = reader->summarize(filter, grouping, [&](const HistorySummaryRow& r) {
      // The group may be empty, as for updates with no version afterwards; the line then begins
      // with a space.
      rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                  .arg(r.group)
                  .arg(r.updates)
                  .arg(r.successes)
                  .arg(r.failures)
                  .arg(r.retries)
                  .arg(r.firstPasses)
                  .arg(r.firstPassSuccesses);
    });
    if (!problem.isEmpty()) rows << problem;
    return rows;
  }

  std::unique_ptr<HistoryReader> reader;
};

QStringList list(std::initializer_list<const char*> items) {
  QStringList values;
  for (const char* item : items) values << QString::fromLatin1(item);
  return values;
}

TEST_P(Queries, FiltersKeepTheRowsAsked) {
  // Lets a case name just the fields it sets; the others keep the filter's defaults.
  const auto filter = [](auto&& set) {
    HistoryFilter f;
    set(f);
    return f;
  };
  const struct {
    const char* name;
    HistoryFilter filter;
    QStringList rows;
  } cases[] = {
      {"all, newest first",
       {},
       list({"run-3:31006", "run-3:31005", "run-3:31001", "run-4:31004", "run-4:31005",
             "run-2:31004", "run-2:31001", "run-1:31003", "run-1:31002", "run-1:31001"})},
      {"bench", filter([](HistoryFilter& f) { f.bench = QStringLiteral("B"); }),
       list({"run-4:31004", "run-4:31005", "run-2:31004", "run-2:31001"})},
      {"outcomes", filter([](HistoryFilter& f) {
         f.outcomes = {QStringLiteral("programming-failed"), QStringLiteral("not-reached")};
       }),
       list({"run-3:31006", "run-3:31001", "run-4:31005", "run-1:31001"})},
      {"run", filter([](HistoryFilter& f) { f.run = QStringLiteral("run-2"); }),
       list({"run-2:31004", "run-2:31001"})},
      {"name or serial",
       filter([](HistoryFilter& f) { f.nameOrSerial = QStringLiteral("COMPACT"); }),
       list({"run-4:31004", "run-2:31004", "run-1:31003"})},
      {"serial part", filter([](HistoryFilter& f) { f.nameOrSerial = QStringLiteral("1005"); }),
       list({"run-3:31005", "run-4:31005"})},
      {"since a time",
       filter([](HistoryFilter& f) { f.since = kDay1.addSecs(3600).toString(Qt::ISODate); }),
       list({"run-3:31006", "run-3:31005", "run-3:31001", "run-4:31004", "run-4:31005",
             "run-2:31004", "run-2:31001"})},
      {"until a time",
       filter([](HistoryFilter& f) { f.until = kDay1.addSecs(3599).toString(Qt::ISODate); }),
       list({"run-1:31003", "run-1:31002", "run-1:31001"})},
      {"between, oldest first", filter([](HistoryFilter& f) {
         f.since = kDay1.addSecs(1).toString(Qt::ISODate);
         f.until = kDay2.addSecs(-1).toString(Qt::ISODate);
         f.order = Qt::AscendingOrder;
         // Four rows lie between the bounds, two of run-2 and two of run-4. The limit cuts off the
         // last in ascending order, run-4:31004.
         f.limit = 3;
       }),
       list({"run-2:31001", "run-2:31004", "run-4:31005"})},
  };
  for (const auto& c : cases) EXPECT_EQ(selected(c.filter), c.rows) << c.name;
}

// Every column sorted either way, read two rows at a time, each page after the last row of the
// one before, gives the rows of one read: ties and unknown values neither repeat nor drop a row.
TEST_P(Queries, PagesFollowTheirLastRowInEveryOrder) {
  for (int column = 0; column < HistoryModel::kColumnCount; ++column) {
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      HistoryFilter filter;
      filter.sortColumn = column;
      filter.order = order;
      const QStringList whole = selected(filter);
      // Guards the fixed indexes 3 and 5 further down, as well as the comparison itself.
      ASSERT_EQ(whole.size(), qsizetype(std::size(kRows))) << whole.join(u' ').toStdString();
      QStringList paged;
      filter.limit = 2;
      // Ten rows at two a page make five full pages and an empty sixth that ends the loop. The
      // bound of ten stops a read that keeps returning the same page.
      for (int page = 0; page < 10; ++page) {
        QList<QVariantList> rows;
        ASSERT_EQ(reader->select(filter, [&](const QVariantList& row) { rows << row; }), QString());
        for (const QVariantList& row : rows)
          paged << row[HistoryModel::kRunId].toString() + u':' +
                       row[HistoryModel::Serial].toString();
        if (rows.size() < 2) break;
        // The key alone cannot mark the place, since rows tie: sorted by bench, six rows have the
        // key A. The row id says which of them came last, so both must be taken from the same row.
        filter.afterKey = rows.last()[HistoryModel::kSortKey];
        filter.afterId = rows.last()[HistoryModel::kRowId].toLongLong();
      }
      EXPECT_EQ(paged, whole) << "column " << column << " order " << order;
      // One page read again within its bounds.
      HistoryFilter again;
      again.sortColumn = column;
      again.order = order;
      QList<QVariantList> all;
      ASSERT_EQ(reader->select(again, [&](const QVariantList& row) { all << row; }), QString());
      // Both ends belong to the page: from index 3 through index 5 are three rows, hence mid(3,
      // 3). The bounds follow the sort order, so in a descending read the "from" row is still the
      // one that comes first.
      again.fromKey = all[3][HistoryModel::kSortKey];
      again.fromId = all[3][HistoryModel::kRowId].toLongLong();
      again.throughKey = all[5][HistoryModel::kSortKey];
      again.throughId = all[5][HistoryModel::kRowId].toLongLong();
      EXPECT_EQ(selected(again), whole.mid(3, 3)) << "column " << column << " order " << order;
    }
  }
}

TEST_P(Queries, TheNewestRowOfEachSerialAndVersionsComparedAsNumbers) {
  // Six serials, six rows. 31001, 31004 and 31005 have earlier rows, which must not appear.
  EXPECT_EQ(newest({}, {}), list({"run-3:31006", "run-3:31005", "run-3:31001", "run-4:31004",
                                  "run-1:31003", "run-1:31002"}));
  const struct {
    const char* below;
    // A unit's version is the one read after its newest update or, failing that, the one before
    // it. Parts compare as numbers, so 1.10 is above 1.9. 31002 at 1.9 is not below 1.9, and 31003
    // at 1.2.0 is not below 1.2. 31006 has no known version and is left out whenever a limit is
    // given.
    QStringList rows;
  } cases[] = {
      // 31001 runs 1.10 (before its failed try), 31005 1.10, 31004 1.10.1: none below 1.10.
      {"1.10", list({"run-1:31003", "run-1:31002"})},
      {"1.9.1", list({"run-1:31003", "run-1:31002"})},
      {"1.9", list({"run-1:31003"})},
      {"1.2", {}},
      {"1.10.2", list({"run-3:31005", "run-3:31001", "run-4:31004", "run-1:31003", "run-1:31002"})},
      {"2", list({"run-3:31005", "run-3:31001", "run-4:31004", "run-1:31003", "run-1:31002"})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(newest({}, QString::fromLatin1(c.below)), c.rows) << c.below;
  // On bench A the newest rows of 31001 and 31005 both stand at 1.10, so again only 31003 and
  // 31002 are below it.
  HistoryFilter onA;
  onA.bench = QStringLiteral("A");
  EXPECT_EQ(newest(onA, QStringLiteral("1.10")), list({"run-1:31003", "run-1:31002"}));
  EXPECT_FALSE(newest({}, QStringLiteral("1.x")).isEmpty());  // said, not taken for none
}

TEST_P(Queries, SummariesCountRetriesAndFirstPassesPerDay) {
  // Groups by day and hour are named in local time, while the rows are stored in UTC, so the
  // expected names are converted too.
  const QString day1 = kDay1.toLocalTime().date().toString(Qt::ISODate);
  const QString day2 = kDay2.toLocalTime().date().toString(Qt::ISODate);
  // The counts leave out no-package and not-reached: bench A has six rows, but 31003 and 31006 do
  // not count, which gives 4. A version-unchanged outcome counts as a success, as for 31004 in
  // run-4. A retry is an update of a serial already tried on the same day, on whatever bench.
  EXPECT_EQ(summary({}, HistoryGrouping::Bench),
            // A: 31001 failed, 31002, 31001 failed next day, 31005 next day: all first tries.
            // B: 31001 and 31004 tried again, 31004 first, 31005 failed first.
            list({"A 4 2 2 0 4 2", "B 4 3 1 2 2 1"}));
  EXPECT_EQ(
      summary({}, HistoryGrouping::Day),
      (QStringList{day1 + QStringLiteral(" 6 4 2 2 4 2"), day2 + QStringLiteral(" 2 1 1 0 2 1")}));
  // Grouped by the version read afterwards. The three failures have none and share the empty
  // group. The groups come in text order here, so 1.10 stands before 1.9.
  EXPECT_EQ(summary({}, HistoryGrouping::Firmware),
            list({" 3 0 3 0 3 0", "1.10 2 2 0 1 1 1", "1.10.1 2 2 0 1 1 1", "1.9 1 1 0 0 1 1"}));
  const QString hour1 = kDay1.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:00"));
  // The first hour holds only run-1: 31001 failed and 31002 was updated. value(0) gives an empty
  // string instead of crashing if there is no group.
  EXPECT_EQ(summary({}, HistoryGrouping::Hour).value(0), hour1 + QStringLiteral(" 2 1 1 0 2 1"));
  EXPECT_EQ(summary({}, HistoryGrouping::Device),
            list({"Vandrel Compact 2 2 0 1 1 1", "Vandrel Marvo 6 3 3 1 5 2"}));
  // A retry stays one when its first try is filtered out, by bench or by time.
  HistoryFilter onB;
  onB.bench = QStringLiteral("B");
  // The same line as without a filter: 31001 on B is still a retry, though its first try was on
  // bench A.
  EXPECT_EQ(summary(onB, HistoryGrouping::Bench), list({"B 4 3 1 2 2 1"}));
  HistoryFilter later;
  // Half an hour in, so run-1 is cut off. A keeps the two updates of run-3, and B still has both
  // its retries.
  later.since = kDay1.addSecs(1800).toString(Qt::ISODate);
  EXPECT_EQ(summary(later, HistoryGrouping::Bench), list({"A 2 1 1 0 2 1", "B 4 3 1 2 2 1"}));
  HistoryFilter none;
  none.serial = QStringLiteral("no such serial");
  // Nothing matched means no group at all, not a group of zeros.
  EXPECT_EQ(summary(none, HistoryGrouping::Bench), QStringList());
}

// The command line: a time is a time (a date alone the whole day), --device matches serials,
// and each form of output.
TEST_P(Queries, TheCommandLineAsksTheStore) {
  // Runs the real program on the fixture's store, passed by environment variable, and returns its
  // exit code with the non-empty lines of standard output. Error output is not captured in the
  // lines, so a refused command is expected to give none.
  const auto history = [&](const QStringList& arguments) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORVAFLASH_HISTORY"), address);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ZORVAFLASH_UPDATE),
              QStringList{QStringLiteral("history")} + arguments);
    cli.waitForFinished(60000);
    return std::pair{
        cli.exitCode(),
        QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)};
  };
  // One second before run-3, as local time without a zone. With --since it leaves the three rows
  // of run-3, with --until the seven others.
  const QString lastSecondOfDay1 =
      kDay2.addSecs(-1).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  const QString spaced = QString(lastSecondOfDay1).replace(u'T', u' ');
  const QString localDay1 = kDay1.toLocalTime().date().toString(Qt::ISODate);
  const struct {
    QStringList arguments;
    // 0 for an answer, 2 for arguments the program refuses: an hour of 25, an unknown outcome or
    // grouping, a version that is not numeric, or --summary together with --latest.
    int code;
    // The plain list has one line per row. The CSV and summary cases have a heading besides: two
    // units below 1.10 make 3 lines, and so do two days.
    int lines;
  } cases[] = {
      {{QStringLiteral("--since"), lastSecondOfDay1}, 0, 3},
      {{QStringLiteral("--until"), lastSecondOfDay1}, 0, 7},
      {{QStringLiteral("--since"), spaced}, 0, 3},
      {{QStringLiteral("--until"), localDay1}, 0, 7},
      {{QStringLiteral("--since"), localDay1, QStringLiteral("--until"), localDay1}, 0, 7},
      {{QStringLiteral("--device"), QStringLiteral("31004")}, 0, 2},
      {{QStringLiteral("--outcome"), QStringLiteral("failed"), QStringLiteral("--bench"),
        QStringLiteral("A")},
       0,
       2},
      {{QStringLiteral("--latest"), QStringLiteral("--firmware-below"), QStringLiteral("1.10"),
        QStringLiteral("--csv")},
       0,
       3},
      {{QStringLiteral("--summary"), QStringLiteral("--by"), QStringLiteral("day")}, 0, 3},
      {{QStringLiteral("--until"), QStringLiteral("2027-01-04T25:00")}, 2, 0},
      {{QStringLiteral("--outcome"), QStringLiteral("broken")}, 2, 0},
      {{QStringLiteral("--by"), QStringLiteral("week")}, 2, 0},
      {{QStringLiteral("--firmware-below"), QStringLiteral("1.x")}, 2, 0},
      {{QStringLiteral("--summary"), QStringLiteral("--latest")}, 2, 0},
  };
  for (const auto& c : cases) {
    const auto [code, lines] = history(c.arguments);
    EXPECT_EQ(code, c.code) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(lines.size(), c.lines) << c.arguments.join(u' ').toStdString() << "\n"
                                     << lines.join(u'\n').toStdString();
  }
  // JSON has no heading, so two lines are the two benches and lines[1] is B. Its yield is
  // first-pass successes over first passes, 1 / 2 = 0.5.
  const auto [code, lines] = history({QStringLiteral("--summary"), QStringLiteral("--json")});
  ASSERT_EQ(lines.size(), 2);
  const QJsonObject b = QJsonDocument::fromJson(lines[1].toUtf8()).object();
  EXPECT_EQ(b.value(QStringLiteral("group")).toString(), QStringLiteral("B"));
  EXPECT_EQ(b.value(QStringLiteral("retries")).toInt(), 2);
  EXPECT_DOUBLE_EQ(b.value(QStringLiteral("first_pass_yield")).toDouble(), 0.5);
  // Every row one JSON object, whatever its texts hold.
  const auto [dumpCode, dump] = history({QStringLiteral("--json")});
  ASSERT_EQ(dump.size(), qsizetype(std::size(kRows)));
  // The newest row comes first, which is 31006 with the awkward name. Its control characters must
  // be escaped in the output and come back unchanged after parsing.
  const QJsonObject odd = QJsonDocument::fromJson(dump[0].toUtf8()).object();
  EXPECT_EQ(odd.value(QStringLiteral("device")).toString(),
            QString::fromUtf8("Vandrel \"Marvo\"\t\x01 \xc3\xbc"));
  // The update's own fields too, null in rows that never had them.
  EXPECT_EQ(odd.size(), 14 + kRecordOnlyFieldCount + 1);
  EXPECT_TRUE(odd.value(QStringLiteral("firmware_before")).isNull());
  for (const char* unknown : {"started", "error", "package_sha256", "program_version"})
    EXPECT_TRUE(odd.value(QLatin1StringView(unknown)).isNull()) << unknown;
  const auto [jsonCode, rows] =
      history({QStringLiteral("--run"), QStringLiteral("run-4"), QStringLiteral("--json")});
  ASSERT_EQ(rows.size(), 2);
  const QJsonObject row = QJsonDocument::fromJson(rows[0].toUtf8()).object();
  EXPECT_EQ(row.value(QStringLiteral("run")).toString(), QStringLiteral("run-4"));
  EXPECT_EQ(row.value(QStringLiteral("bench")).toString(), QStringLiteral("B"));
}

// A file of a schema before runs had benches and ids is read as it is, every question answered.
TEST(OlderQueries, AFileWithoutRunsAnswersEveryQuestion) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  // Two tries of one serial an hour apart: the first failed at 1.0.0, the second reached 1.10.0.
  ASSERT_TRUE(writeReleasedHistory(
      path, 2,
      QStringLiteral("(1, '2025-01-02T08:00:00Z', '/a', 'Old', '1', 0, 'tolmi', '1.0.0', 'mzorva',"
                     " 'programming-failed', 3, '1.0.0'),"
                     " (2, '2025-01-02T09:00:00Z', '/a', 'Old', '1', 0, 'tolmi', '1.0.0', 'mzorva',"
                     " 'updated', 0, '1.10.0')")));
  QString problem;
  const std::unique_ptr<HistoryReader> reader =
      HistoryReader::open(StoreAddress::parse(path), &problem);
  ASSERT_TRUE(reader) << problem.toStdString();
  QList<QVariantList> rows;
  EXPECT_EQ(reader->select({}, [&](const QVariantList& row) { rows << row; }), QString());
  ASSERT_EQ(rows.size(), 2);
  // Columns the old schema lacks come back as null values, not as an error.
  EXPECT_TRUE(rows[0][HistoryModel::Bench].isNull());
  EXPECT_TRUE(rows[0][HistoryModel::kRunId].isNull());
  int latest = 0;
  EXPECT_EQ(reader->latest({}, QStringLiteral("1.9"), [&](const QVariantList&) { ++latest; }),
            QString());
  // The unit's newest version is 1.10.0, which is not below 1.9 by numbers. A comparison as text
  // would have counted it.
  EXPECT_EQ(latest, 0);
  QList<HistorySummaryRow> groups;
  EXPECT_EQ(reader->summarize({}, HistoryGrouping::Bench,
                              [&](const HistorySummaryRow& row) { groups << row; }),
            QString());
  // Without benches all updates fall into one group, and the second try still counts as a retry.
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0].updates, 2);
  EXPECT_EQ(groups[0].retries, 1);
}

// The TEST_P cases run only through this line, once for each entry of bothBackends(); the plain
// TEST above runs once regardless.
INSTANTIATE_TEST_SUITE_P(Both, Queries, bothBackends(), backendName);

}  // namespace query_test
