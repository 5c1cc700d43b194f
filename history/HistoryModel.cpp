// The history table's reading thread, the words it shows for stored values, and CSV.
#include "history/HistoryModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "firmware/FirmwarePackages.h"
#include "history/record/DeviceResult.h"

namespace {

struct HistoryColumn {
  const char* field;  // the stored column: a fixed name, never a user's text
  const char* title;
};
// In the order of HistoryModel::Column.
constexpr HistoryColumn kHistoryColumns[] = {
    {"time", QT_TRANSLATE_NOOP("HistoryModel", "Time")},
    {"device", QT_TRANSLATE_NOOP("HistoryModel", "Device")},
    {"serial", QT_TRANSLATE_NOOP("HistoryModel", "Serial")},
    {"device_index", QT_TRANSLATE_NOOP("HistoryModel", "Index")},
    {"firmware_before", QT_TRANSLATE_NOOP("HistoryModel", "Before")},
    {"firmware_after", QT_TRANSLATE_NOOP("HistoryModel", "After")},
    {"outcome", QT_TRANSLATE_NOOP("HistoryModel", "Outcome")},
    {"library_code", QT_TRANSLATE_NOOP("HistoryModel", "Code")},
    {"package", QT_TRANSLATE_NOOP("HistoryModel", "Package")},
    {"folder", QT_TRANSLATE_NOOP("HistoryModel", "Folder")},
    {"bench", QT_TRANSLATE_NOOP("HistoryModel", "Bench")},  // of the run
};
static_assert(std::size(kHistoryColumns) == HistoryModel::kColumnCount);

QString packageShown(const QString& tag) {
  if (tag == FirmwareTag::currentDir)
    return QCoreApplication::translate("HistoryModel", "(working folder)");
  if (tag == FirmwareTag::unknown) return QCoreApplication::translate("HistoryModel", "(none)");
  return tag;  // a subfolder of the working folder, named as it is
}

QString timeShown(const QString& stored) {
  const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
  return time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::ShortFormat) : stored;
}

// Spreadsheets take a cell that begins with =, +, -, @, a tab or a CR for a formula. Such a
// cell gets a single quote in front, which they show as text, unless it is a plain number
// (such as the serial -1): that is read as the number it is, and a quote would change it.
QString csvField(const QString& value) {
  static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
  QString field = value;
  if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()) &&
      !plainNumber.match(field).hasMatch())
    field.prepend(u'\'');
  const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                     field.contains(u'\r') || field.startsWith(u' ') || field.endsWith(u' ');
  if (!quote) return field;
  field.replace(u'"', QStringLiteral("\"\""));
  return u'"' + field + u'"';
}

}  // namespace

QString shownValue(int column, const QVariantList& row) {
  const QVariant& value = row.value(column);
  if (value.isNull()) return {};
  switch (column) {
    case HistoryModel::Time:
      return timeShown(value.toString());
    case HistoryModel::Outcome:
      return outcomeWords(value.toString(), row.value(HistoryModel::Code),
                          row.value(HistoryModel::After).toString());
    case HistoryModel::Package:
      return packageShown(value.toString());
    default:
      return value.toString();
  }
}

QString csvLine(const QStringList& fields) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += u',';
    line += csvField(fields[i]);
  }
  return line + QStringLiteral("\r\n");
}

// Runs jobs in order on a thread of its own, which owns the reading connection. A job that a
// newer request has made pointless is skipped before it runs. The thread holds the reader while
// it runs: a read kept waiting by a server that does not answer is let go at the model's end
// rather than waited for, and ends on its own, its answer dropped.
class HistoryModel::Reader {
 public:
  // How long the model's end waits for a read in progress.
  static constexpr std::chrono::seconds kLetGoAfter{1};

  static std::shared_ptr<Reader> start() {
    auto reader = std::make_shared<Reader>();
    reader->m_thread = std::thread([reader] { reader->run(); });
    return reader;
  }
  // At the model's end: no further job runs and no answer reaches the model.
  void stop() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_changed.notify_all();
    const bool ended = m_changed.wait_for(lock, kLetGoAfter, [&] { return m_finished; });
    lock.unlock();
    if (ended)
      m_thread.join();
    else
      m_thread.detach();
  }
  void post(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    m_changed.notify_all();
  }
  // Queues `call` to `model`'s thread while the model is there to take it.
  void answer(QObject* model, std::function<void()> call) {
    std::lock_guard lock(m_mutex);
    if (!m_stopping) QMetaObject::invokeMethod(model, std::move(call), Qt::QueuedConnection);
  }

  // The reading thread's own.
  std::unique_ptr<HistoryReader> m_store;
  QString m_openProblem;
  std::atomic<quint64> m_latest{0};

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
        if (m_stopping) break;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      job();
    }
    m_store.reset();
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  bool m_stopping = false;
  bool m_finished = false;
  std::thread m_thread;
};

const char* HistoryModel::field(int column) { return kHistoryColumns[column].field; }

HistoryModel::HistoryModel(QObject* parent)
    : QAbstractTableModel(parent), m_reader(Reader::start()) {}

// The reader goes first: a read that answers meanwhile is dropped.
HistoryModel::~HistoryModel() { m_reader->stop(); }

void HistoryModel::setStore(const StoreAddress& address) {
  Reader* reader = m_reader.get();
  reader->post([reader, address] {
    reader->m_store.reset();
    reader->m_openProblem.clear();
    reader->m_store = HistoryReader::open(address, &reader->m_openProblem);
  });
  request(true);
}

void HistoryModel::setNameOrSerial(const QString& text) {
  const QString filter = text.trimmed();
  if (filter == m_filter.nameOrSerial) return;
  m_filter.nameOrSerial = filter;
  request(true);
}

void HistoryModel::setBench(const QString& bench) {
  if (bench == m_filter.bench) return;
  m_filter.bench = bench;
  request(true);
}

void HistoryModel::setOutcomes(const QStringList& outcomes) {
  if (outcomes == m_filter.outcomes) return;
  m_filter.outcomes = outcomes;
  request(true);
}

void HistoryModel::setDays(QDate from, QDate through) {
  const auto utc = [](const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
  };
  const QString since = utc(from.isValid() ? from.startOfDay() : QDateTime());
  const QString until = utc(through.isValid() ? through.endOfDay() : QDateTime());
  if (since == m_filter.since && until == m_filter.until) return;
  m_filter.since = since;
  m_filter.until = until;
  request(true);
}

void HistoryModel::setCachedPages(int pages) { m_cachedPages = std::max(2, pages); }

void HistoryModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  m_filter.sortColumn = column;
  m_filter.order = order;
  request(true);
}

// A fresh request drops the rows shown and every read still waiting; a further page follows the
// last row read, so that rows stored meanwhile neither repeat nor hide one.
void HistoryModel::request(bool fresh) {
  if (fresh) {
    beginResetModel();
    m_pageEnds.clear();
    m_pages.clear();
    m_used.clear();
    m_rereading.clear();
    m_rowCount = 0;
    m_atEnd = true;
    endResetModel();
    ++m_generation;
    m_reader->m_latest = m_generation;
  }
  m_loading = true;
  HistoryFilter filter = m_filter;
  if (!m_pageEnds.isEmpty()) {
    filter.afterKey = m_pageEnds.last().lastKey;
    filter.afterId = m_pageEnds.last().lastId;
  }
  // A long table grows by more pages at a time, up to as many as are kept: a view does work for
  // every row already in the table at each insertion.
  filter.limit = qint64(kPageSize) * std::clamp(m_rowCount / (8 * kPageSize), 1, m_cachedPages);
  const quint64 generation = m_generation;
  Reader* reader = m_reader.get();
  reader->post([this, reader, filter, generation] {
    if (reader->m_latest != generation) return;
    QList<QVariantList> rows;
    QString problem = reader->m_openProblem;
    if (reader->m_store)
      problem = reader->m_store->select(filter, [&](const QVariantList& row) { rows.append(row); });
    reader->answer(this, [this, generation, asked = filter.limit, rows = std::move(rows), problem] {
      receive(generation, asked, rows, problem);
    });
  });
}

void HistoryModel::receive(quint64 generation, qint64 asked, QList<QVariantList> rows,
                           const QString& problem) {
  if (generation != m_generation) return;  // an answer to a question no longer asked
  m_loading = false;
  m_atEnd = rows.size() < asked || !problem.isEmpty();
  if (!rows.isEmpty()) {
    const int first = m_rowCount;
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (qsizetype start = 0; start < rows.size(); start += kPageSize) {
      QList<QVariantList> page = rows.mid(start, kPageSize);
      m_pageEnds.append({page.first().value(kSortKey), page.first().value(kRowId).toLongLong(),
                         page.last().value(kSortKey), page.last().value(kRowId).toLongLong()});
      m_rowCount += static_cast<int>(page.size());
      keep(static_cast<int>(m_pageEnds.size()) - 1, std::move(page));
    }
    endInsertRows();
  }
  emit loaded(problem);
}

// Keeps `rows` as page `page`, dropping the page used longest ago when too many are kept.
void HistoryModel::keep(int page, QList<QVariantList> rows) const {
  m_pages.insert(page, std::move(rows));
  m_used.insert(page, ++m_clock);
  while (m_pages.size() > m_cachedPages) {
    auto oldest = m_used.cbegin();
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
      if (it.value() < oldest.value()) oldest = it;
    m_pages.remove(oldest.key());
    m_used.remove(oldest.key());
  }
}

void HistoryModel::reread(int page) const {
  if (m_rereading.contains(page)) return;
  m_rereading.insert(page);
  HistoryFilter filter = m_filter;
  filter.fromKey = m_pageEnds[page].firstKey;
  filter.fromId = m_pageEnds[page].firstId;
  filter.throughKey = m_pageEnds[page].lastKey;
  filter.throughId = m_pageEnds[page].lastId;
  filter.limit = kPageSize;
  const quint64 generation = m_generation;
  Reader* reader = m_reader.get();
  auto* self = const_cast<HistoryModel*>(this);
  reader->post([self, reader, filter, generation, page] {
    if (reader->m_latest != generation) return;
    QList<QVariantList> rows;
    if (reader->m_store)
      reader->m_store->select(filter, [&](const QVariantList& row) { rows.append(row); });
    reader->answer(self, [self, generation, page, rows = std::move(rows)] {
      self->rereadAnswered(generation, page, rows);
    });
  });
}

void HistoryModel::rereadAnswered(quint64 generation, int page, QList<QVariantList> rows) {
  if (generation != m_generation) return;
  m_rereading.remove(page);
  const int first = page * kPageSize;
  const int size = std::min(kPageSize, m_rowCount - first);
  // The page keeps its rows: one stored meanwhile within its bounds pushes its last row out,
  // and a row that cannot be read again stays empty.
  rows.resize(size);
  keep(page, std::move(rows));
  emit dataChanged(index(first, 0), index(first + size - 1, kColumnCount - 1));
}

const QVariantList* HistoryModel::row(int row) const {
  const int page = row / kPageSize;
  const auto found = m_pages.constFind(page);
  if (found == m_pages.cend()) {
    reread(page);
    return nullptr;
  }
  m_used[page] = ++m_clock;
  const qsizetype offset = row % kPageSize;
  return offset < found->size() ? &(*found)[offset] : nullptr;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_rowCount;
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

bool HistoryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !m_atEnd && !m_loading;
}

void HistoryModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) request(false);
}

QVariant HistoryModel::data(const QModelIndex& item, int role) const {
  if (!item.isValid() || item.row() >= m_rowCount) return {};
  if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
  const QVariantList* values = row(item.row());
  if (values == nullptr) return {};  // read again, dataChanged() follows
  if (role == Qt::DisplayRole) return shownValue(item.column(), *values);
  // The serial and the code sort and compare as they are stored.
  return values->value(item.column());
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < kColumnCount)
    return QCoreApplication::translate("HistoryModel", kHistoryColumns[section].title);
  return QAbstractTableModel::headerData(section, orientation, role);
}

void HistoryModel::exportCsv(QList<int> columns, const QObject* context, CsvDone done) {
  if (columns.isEmpty())
    for (int c = 0; c < kColumnCount; ++c) columns.append(c);
  QStringList titles;
  for (int c : columns) titles << headerData(c, Qt::Horizontal).toString();
  Reader* reader = m_reader.get();
  reader->post([self = this, reader, filter = m_filter, columns, titles,
                context = QPointer<const QObject>(context), done = std::move(done)] {
    QString csv = csvLine(titles);
    QString why = reader->m_openProblem;
    if (reader->m_store) {
      QStringList fields;
      why = reader->m_store->select(filter, [&](const QVariantList& values) {
        fields.clear();
        for (int c : columns) fields << shownValue(c, values);
        csv += csvLine(fields);
      });
    }
    if (!why.isEmpty()) csv.clear();
    // The context is looked at on the model's thread, which is its own.
    reader->answer(self, [context, done, csv = std::move(csv), why] {
      if (context) done(csv, why);
    });
  });
}
