// The history window over a long history: how long opening it, filtering it and sorting it
// hold the event loop, against a reference that loads every row into a table model and filters
// and sorts it in memory, as a window over a small history might. With "scroll", how long the
// window's model takes to read every page to the end, its memory after it and its longest hold of
// the event loop, against reading every row in the same order in one query.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/HistoryDialog.h"
#include "history/HistoryModel.h"
#include "history/JournalledHistory.h"

namespace {

// `rows` rows in runs of six devices, written as the program writes them (schema and all) and
// then copied in bulk.
bool writeHistory(const QString& path, int rows) {
  {
    // Recording one run without devices gets the tables made by the program's own code; the block
    // then ends this object before the bulk fill opens its own connection to the same file.
    JournalledHistory history(StoreAddress::parse(path), path + QStringLiteral(".journal"));
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"), {});
    history.endRun({});
    if (!history.waitUntilWritten(std::chrono::seconds(30))) return false;
  }
  bool done = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (!db.open()) return false;
    // One transaction around the whole fill: without it SQLite would commit, and sync to disk,
    // once per row.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,"
        " firmware_before, package, outcome, library_code, firmware_after)"
        " VALUES (?, ?, ?, '/home/tech/firmware', ?, ?, ?, 'tolmu', '1.8.40', 'marvo', ?, 0,"
        " '1.9.2')"));
    // One name of the six contains "Light", so that filter keeps a sixth of the rows: 50,000 of
    // 300,000.
    const char* const names[] = {"Vandrel Marvo",         "Vandrel Marvo II",
                                 "Vandrel USB-CAN Light", "Vandrel USB-CAN Compact",
                                 "Vandrel PCIe-CAN Dual", "Vandrel Marvo PCI"};
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
    done = true;
    for (int i = 0; i < rows && done; ++i) {
      // The values bind by position, so their order must follow the question marks in the
      // statement. Row 13, for example, gets run 13 / 6 + 2 = 4, position 1 and a time 1,200
      // seconds after the start; numbering from 2 leaves 1 free for the empty run recorded above.
      insert.addBindValue(i / 6 + 2);
      insert.addBindValue(i % 6);
      // The long long factor keeps the product from overflowing an int when very many rows are
      // asked for.
      insert.addBindValue(start.addSecs(600LL * (i / 6)).toString(Qt::ISODate));
      insert.addBindValue(QString::fromUtf8(names[i % 6]));
      insert.addBindValue(QString::number(100000 + i));
      insert.addBindValue(i % 6);
      insert.addBindValue(i % 17 == 0 ? QStringLiteral("programming-failed")
                                      : QStringLiteral("updated"));
      done = insert.exec();
    }
    // A failed insert ends the loop with `done` false, and the commit is then skipped, so no
    // partial fill is reported as a success.
    done = done && db.commit();
  }
  // A connection may be removed once no handle or query uses it, which is why both live in the
  // block above.
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  return done;
}

// The reference: every row in a QSqlTableModel, filtered and sorted by a proxy in memory.
class NameOrSerialFilter : public QSortFilterProxyModel {
 public:
  // Invalidating the filter makes the proxy ask filterAcceptsRow() again for the rows of the
  // source; that pass is the cost being measured.
  void setText(const QString& text) {
    m_text = text;
    invalidateFilter();
  }

 protected:
  // Accepts a row when its device name or its serial contains the text, in either case of letters;
  // an empty text accepts all rows.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (m_text.isEmpty()) return true;
    for (int column : {m_device, m_serial})
      if (sourceModel()
              ->index(row, column, parent)
              .data()
              .toString()
              .contains(m_text, Qt::CaseInsensitive))
        return true;
    return false;
  }

 public:
  // Column positions in the source model, looked up by name in reference(); they must be set
  // before a text is, since an empty text never reads them.
  int m_device = 0;
  int m_serial = 0;

 private:
  QString m_text;
};

// Milliseconds `step` and the repaint after it took.
qint64 timed(const std::function<void()>& step) {
  QElapsedTimer clock;
  clock.start();
  step();
  // Handles what is pending now and returns without waiting, so work that arrives later is not in
  // the figure.
  QApplication::processEvents();
  return clock.elapsed();
}

// The milliseconds of one round, one field per step; main() picks the fields through member
// pointers.
struct Figures {
  qint64 open = 0, filterSome = 0, filterNone = 0, sort = 0, clear = 0;
};

Figures reference(const QString& path) {
  Figures f;
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ref"));
  db.setDatabaseName(path);
  db.open();
  {
    QSqlTableModel model(nullptr, db);
    NameOrSerialFilter filter;
    QTableView view;
    f.open = timed([&] {
      model.setTable(QStringLiteral("updates"));
      // For SQLite, select() fetches just a first batch of rows; the loop after it fetches the
      // rest, so that the proxy filters and sorts the whole table.
      model.select();
      while (model.canFetchMore()) model.fetchMore();
      filter.m_device = model.record().indexOf(QStringLiteral("device"));
      filter.m_serial = model.record().indexOf(QStringLiteral("serial"));
      filter.setSourceModel(&model);
      view.setModel(&filter);
      view.setSortingEnabled(true);
      view.sortByColumn(0, Qt::DescendingOrder);
      view.resize(900, 400);
      view.show();
    });
    f.filterSome = timed([&] { filter.setText(QStringLiteral("Light")); });
    f.filterNone = timed([&] { filter.setText(QStringLiteral("no such device")); });
    // The filter is cleared before the sort is timed, so that the sort covers all rows and not the
    // empty result of the filter before it; window() keeps the same order.
    f.clear = timed([&] { filter.setText(QString()); });
    f.sort = timed([&] { view.sortByColumn(filter.m_device, Qt::AscendingOrder); });
  }
  // The model and the view are gone with their block; dropping this last handle lets the
  // connection be removed and its name be used again in the next round.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("ref"));
  return f;
}

Figures window(const QString& path) {
  Figures f;
  // Declared outside the timed step so that the dialog stays open for the later steps; it closes
  // on return, and each round opens a new one.
  std::unique_ptr<HistoryDialog> dialog;
  f.open = timed([&] {
    dialog = std::make_unique<HistoryDialog>(path);
    dialog->show();
  });
  f.filterSome = timed([&] { dialog->filterEdit()->setText(QStringLiteral("Light")); });
  f.filterNone = timed([&] { dialog->filterEdit()->setText(QStringLiteral("no such device")); });
  f.clear = timed([&] { dialog->filterEdit()->setText(QString()); });
  f.sort = timed([&] { dialog->table()->sortByColumn(1, Qt::AscendingOrder); });
  return f;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; 40, 12, 15
// gives 15, and an even count gives the upper of the two middle values.
qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The resident memory of this process, MiB.
double residentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  // The line gives a number in kB after the label's six characters: 204800 kB becomes 200 MiB. The
  // result is 0 where the file or the line does not exist.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// Every page to the end, as a view scrolled to its end asks for them, newest first.
int scroll(const QString& path, int rows) {
  QElapsedTimer clock;
  clock.start();
  // Counts the rows whose first column is above zero, which also makes the loop fetch a value from
  // each row.
  qint64 read = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("all"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery all(db);
    // Forward-only keeps Qt from caching the rows already passed, which would slow the reference
    // and swell the memory figure taken after it.
    all.setForwardOnly(true);
    all.exec(
        QStringLiteral("SELECT u.*, r.bench, r.uuid FROM updates u LEFT JOIN runs r ON r.id = "
                       "u.run ORDER BY u.id DESC"));
    while (all.next()) read += all.value(0).toLongLong() > 0;
  }
  QSqlDatabase::removeDatabase(QStringLiteral("all"));
  const qint64 reference = clock.elapsed();
  const double before = residentMiB();
  HistoryModel model;
  QTableView view;
  view.setModel(&model);
  view.resize(900, 400);
  view.show();
  // Restarted once the empty view is up, so that making the widgets is not charged to the model.
  clock.restart();
  model.setStore(StoreAddress::parse(path));
  qint64 longest = 0;
  QElapsedTimer hold;
  // Runs the event loop until the model has stopped loading and keeps the longest single pass. A
  // pass takes up no further events after about 5 ms, so a much larger figure means that handling
  // some events held the loop.
  const auto settle = [&] {
    while (model.isLoading()) {
      hold.start();
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      longest = std::max(longest, hold.elapsed());
    }
  };
  settle();
  // Each page is settled before the next is asked for, so the pages come one after another. The
  // scroll counts in the total time but runs before the hold timer starts.
  while (model.canFetchMore({})) {
    view.scrollToBottom();
    hold.start();
    model.fetchMore({});
    QApplication::processEvents();
    longest = std::max(longest, hold.elapsed());
    settle();
  }
  const qint64 window = clock.elapsed();
  std::printf("%d rows (%lld read by the reference), newest first\n", rows,
              static_cast<long long>(read));
  std::printf("one query reading every row: %lld ms\n", static_cast<long long>(reference));
  std::printf("the model, every page to the end: %lld ms (%.2fx), %d rows\n",
              static_cast<long long>(window),
              double(window) / double(std::max<qint64>(reference, 1)), model.rowCount());
  // The second memory figure is taken while the model and the view are still alive, so it includes
  // the rows they hold.
  std::printf(
      "memory: %.1f MiB before, %.1f MiB at the end; longest hold of the event loop %lld ms\n",
      before, residentMiB(), static_cast<long long>(longest));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which chooses its platform when it is made; a
  // platform set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const bool scrolling = argc > 1 && qstrcmp(argv[1], "scroll") == 0;
  // Drops the word "scroll", so that the row count is the first argument in both modes.
  if (scrolling) {
    --argc;
    ++argv;
  }
  // Text that is not a number gives 0 rows, and the benchmark then runs over an empty table.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;
  constexpr int kRounds = 3;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  if (!writeHistory(path, rows)) {
    std::fprintf(stderr, "cannot write the history\n");
    return 1;
  }
  if (scrolling) return scroll(path, rows);
  std::vector<Figures> before, after;
  // The two sides take turns within each round, so a slow spell of the machine is less likely to
  // fall on one side alone.
  for (int round = 0; round < kRounds; ++round) {
    before.push_back(reference(path));
    after.push_back(window(path));
  }
  std::printf("%d rows, median of %d rounds, ms (reference / window / ratio)\n", rows, kRounds);
  const struct {
    const char* name;
    qint64 Figures::*field;
  } steps[] = {{"open", &Figures::open},
               {"filter, some rows", &Figures::filterSome},
               {"filter, no row", &Figures::filterNone},
               {"filter cleared", &Figures::clear},
               {"sort by device", &Figures::sort}};
  for (const auto& step : steps) {
    std::vector<qint64> b, a;
    for (const Figures& f : before) b.push_back(f.*step.field);
    for (const Figures& f : after) a.push_back(f.*step.field);
    const qint64 mb = median(b), ma = median(a);
    // The ratio is reference over window, so above 1 the window is quicker: 120 ms against 8 ms
    // prints 15.0. A window median under one millisecond reads as 0, and 0.0 is printed instead of
    // dividing by it.
    std::printf("%-18s %8lld %8lld %8.1f\n", step.name, static_cast<long long>(mb),
                static_cast<long long>(ma), ma > 0 ? double(mb) / double(ma) : 0.0);
  }
  return 0;
}
