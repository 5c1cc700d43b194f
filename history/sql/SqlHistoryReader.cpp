// The history's queries for people and scripts, in either store's dialect, over a read-only
// connection: the rows, the newest row per serial and the summary, each one statement that the
// store runs, read row by row as the store answers.
#include "history/sql/SqlHistoryReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>

#include "history/HistoryModel.h"
#include "history/record/DeviceRecord.h"
#include "history/sql/PostgresStore.h"
#include "history/sql/SqlStore.h"
#include "history/sql/SqliteStore.h"
#include "platform/LogCategories.h"

namespace {

// The text of a LIKE pattern that matches `text` anywhere, its wildcards taken literally.
QString containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'%', QStringLiteral("\\%"));
  escaped.replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

bool isPostgres(const QSqlDatabase& db) { return db.driverName() == u"QPSQL"; }

// What a reading error means, in plain words.
QString historyProblem(const QSqlDatabase& db, const QSqlError& error) {
  if (!isPostgres(db)) return SqliteStore::sqliteProblem(error);
  // A server whose history has no table yet has recorded nothing.
  if (error.nativeErrorCode() == u"42P01") return nothingRecordedText();
  return PostgresStore::postgresProblem(error);
}

// A list of fixed outcome codes (never a user's text) as SQL.
QString sqlList(const QStringList& outcomes) {
  return QStringLiteral("('") + outcomes.join(QStringLiteral("', '")) + QStringLiteral("')");
}

// How many dotted parts of a version are compared.
constexpr int kVersionParts = 4;

// One dialect's SQL, for a store whose runs are known or not.
class Sql {
 public:
  Sql(bool postgres, bool runs, bool record)
      : m_postgres(postgres), m_runs(runs), m_record(record) {}

  QString from() const {
    return m_runs ? QStringLiteral(" FROM updates u LEFT JOIN runs r ON r.id = u.run")
                  : QStringLiteral(" FROM updates u");
  }
  QString bench() const { return m_runs ? QStringLiteral("r.bench") : QStringLiteral("NULL"); }
  QString runId() const { return m_runs ? QStringLiteral("r.uuid") : QStringLiteral("NULL"); }

  // The stored value of `column` as it sorts: NULL as the lowest value, so that the order is
  // one on both stores and a page can follow any row.
  QString sortValue(int column) const {
    switch (column) {
      case HistoryModel::kRowId:
        return QString();  // the order the rows were stored in
      case HistoryModel::Time:
        // A per-user file holds its rows in the order of its runs, so the row id sorts it by
        // time without sorting; a line's server gets rows from many benches, late ones too.
        return m_postgres ? QStringLiteral("u.time") : QString();
      case HistoryModel::Bench:
        return m_runs ? QStringLiteral("COALESCE(r.bench, '')") : QString();
      case HistoryModel::Code:
        return QStringLiteral("COALESCE(u.library_code, -2147483649)");
      case HistoryModel::Before:
      case HistoryModel::After:
      case HistoryModel::Package:
        return QStringLiteral("COALESCE(u.%1, '')")
            .arg(QLatin1StringView(HistoryModel::field(column)));
      default:
        return QStringLiteral("u.") + QLatin1StringView(HistoryModel::field(column));
    }
  }

  // Every column select() hands on, for HistoryModel::Column and after.
  QStringList columns(int sortColumn) const {
    QStringList list;
    for (int c = 0; c < HistoryModel::Bench; ++c)
      list << QStringLiteral("u.") + QLatin1StringView(HistoryModel::field(c));
    const QString key = sortValue(sortColumn);
    list << bench() << QStringLiteral("u.id") << runId()
         << (key.isEmpty() ? QStringLiteral("NULL") : key);
    for (const DeviceRecordField& field : recordOnlyFields())
      list << (m_record ? QStringLiteral("u.") + field.column : QStringLiteral("NULL"));
    list << (m_record && m_runs ? QStringLiteral("r.program_version") : QStringLiteral("NULL"));
    list << (m_runs ? QStringLiteral("r.state") : QStringLiteral("NULL"));
    return list;
  }

  // The conditions of `filter`, with its values to bind in order.
  void where(const HistoryFilter& filter, QStringList* conditions, QVariantList* values) const {
    // Every text of the user's is bound as a value, never made part of the statement.
    const QString like =
        m_postgres ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'");
    if (!filter.nameOrSerial.isEmpty()) {
      *conditions << QStringLiteral("(u.device") + like + QStringLiteral(" OR u.serial") + like +
                         u')';
      *values << containsPattern(filter.nameOrSerial) << containsPattern(filter.nameOrSerial);
    }
    if (!filter.serial.isEmpty()) {
      *conditions << QStringLiteral("u.serial = ?");
      *values << filter.serial;
    }
    if (!filter.device.isEmpty()) {
      *conditions << QStringLiteral("u.device") + like;
      *values << containsPattern(filter.device);
    }
    if (!filter.bench.isEmpty()) {
      *conditions << bench() + QStringLiteral(" = ?");
      *values << filter.bench;
    }
    if (!filter.run.isEmpty()) {
      *conditions << runId() + QStringLiteral(" = ?");
      *values << filter.run;
    }
    if (!filter.outcomes.isEmpty()) {
      QStringList marks;
      for (const QString& outcome : filter.outcomes) {
        marks << QStringLiteral("?");
        *values << outcome;
      }
      *conditions << QStringLiteral("u.outcome IN (") + marks.join(u',') + u')';
    }
    times(filter.since, filter.until, conditions, values);
  }

  static void times(const QString& since, const QString& until, QStringList* conditions,
                    QVariantList* values) {
    if (!since.isEmpty()) {
      *conditions << QStringLiteral("u.time >= ?");
      *values << since;
    }
    if (!until.isEmpty()) {
      *conditions << QStringLiteral("u.time <= ?");
      *values << until;
    }
  }

  // The keyset conditions of a page: after one row, or from one row through another.
  void page(const HistoryFilter& filter, QStringList* conditions, QVariantList* values) const {
    const bool descending = filter.order == Qt::DescendingOrder;
    const QString key = sortValue(filter.sortColumn);
    const auto beyond = [&](const QString& op, const QVariant& value, qint64 id) {
      if (key.isEmpty()) {
        *conditions << QStringLiteral("u.id %1 ?").arg(op);
      } else {
        *conditions << QStringLiteral("(%1, u.id) %2 (?, ?)").arg(key, op);
        *values << value;
      }
      *values << id;
    };
    if (filter.afterId != 0)
      beyond(descending ? QStringLiteral("<") : QStringLiteral(">"), filter.afterKey,
             filter.afterId);
    if (filter.fromId != 0)
      beyond(descending ? QStringLiteral("<=") : QStringLiteral(">="), filter.fromKey,
             filter.fromId);
    if (filter.throughId != 0)
      beyond(descending ? QStringLiteral(">=") : QStringLiteral("<="), filter.throughKey,
             filter.throughId);
  }

  QString orderBy(int sortColumn, Qt::SortOrder order) const {
    const QString direction =
        order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString key = sortValue(sortColumn);
    return QStringLiteral(" ORDER BY ") +
           (key.isEmpty() ? QString() : key + direction + QStringLiteral(", ")) +
           QStringLiteral("u.id") + direction;
  }

  // The local day or hour of a stored time: SQLite runs in this process, and the server is
  // told this process's zone.
  QString localTime(bool hour) const {
    if (!m_postgres)
      return hour ? QStringLiteral("strftime('%Y-%m-%d %H:00', u.time, 'localtime')")
                  : QStringLiteral("date(u.time, 'localtime')");
    return QStringLiteral("to_char(u.time::timestamptz AT TIME ZONE '%1', '%2')")
        .arg(zone(), hour ? QStringLiteral("YYYY-MM-DD HH24:00") : QStringLiteral("YYYY-MM-DD"));
  }

  QString groupValue(HistoryGrouping grouping) const {
    switch (grouping) {
      case HistoryGrouping::Bench:
        return QStringLiteral("COALESCE(%1, '')").arg(bench());
      case HistoryGrouping::Day:
        return localTime(false);
      case HistoryGrouping::Hour:
        return localTime(true);
      case HistoryGrouping::Firmware:
        return QStringLiteral("COALESCE(u.firmware_after, '')");
      case HistoryGrouping::Device:
        return QStringLiteral("u.device");
    }
    return {};
  }

  // The integer value of part `n` (from 1) of the dotted version `version`; 0 when it has none
  // or it does not begin with a digit.
  QString versionPart(const QString& version, int n) const {
    if (m_postgres)
      return QStringLiteral(
                 "COALESCE(substring(split_part(%1, '.', %2) from '^[0-9]{1,18}')::bigint, 0)")
          .arg(version)
          .arg(n);
    // What follows part n - 1, with a dot at the end.
    QString rest = QStringLiteral("(%1 || '.')").arg(version);
    for (int i = 1; i < n; ++i) rest = QStringLiteral("substr(%1, instr(%1, '.') + 1)").arg(rest);
    return QStringLiteral("CAST(substr(%1, 1, instr(%1, '.') - 1) AS INTEGER)").arg(rest);
  }

  // Whether `version` (an SQL text) is below `parts`, compared part by part as numbers.
  QString versionBelow(const QString& version, const QList<qint64>& parts) const {
    QString below = QStringLiteral("0 = 1");
    for (int n = kVersionParts; n >= 1; --n) {
      const QString part = versionPart(version, n);
      const qint64 limit = parts.value(n - 1, 0);
      below = QStringLiteral("(%1 < %2 OR (%1 = %2 AND %3))").arg(part).arg(limit).arg(below);
    }
    return below;
  }

 private:
  // This process's time zone by its name, which the server knows; UTC when it has none.
  static QString zone() {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_+/-]{1,64}$"));
    const QString id = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    return name.match(id).hasMatch() ? id : QStringLiteral("UTC");
  }

  bool m_postgres;
  bool m_runs;
  bool m_record;  // the store has what each update was (schema 5 and later)
};

QString limit(qint64 rows) { return rows >= 0 ? QStringLiteral(" LIMIT %1").arg(rows) : QString(); }

QString where(const QStringList& conditions) {
  return conditions.isEmpty()
             ? QString()
             : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// The parts of a dotted version, or none when it is not one.
QList<qint64> versionParts(const QString& version) {
  static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,18}(\\.[0-9]{1,18}){0,3}$"));
  QList<qint64> parts;
  if (!dotted.match(version).hasMatch()) return parts;
  for (const QString& part : version.split(u'.')) parts << part.toLongLong();
  return parts;
}

}  // namespace

std::unique_ptr<HistoryReader> SqlHistoryReader::open(const StoreAddress& address,
                                                      QString* problem) {
  QString why = address.problem;
  if (why.isEmpty()) why = SqlStore::missingDriver(address);
  const bool postgres = address.kind == StoreAddress::Postgres;
  // Nothing is created just to be looked at.
  if (why.isEmpty() && !postgres && !QFileInfo::exists(address.path)) why = nothingRecordedText();
  if (!why.isEmpty()) {
    if (problem != nullptr) *problem = why;
    return nullptr;
  }
  auto reader = std::unique_ptr<SqlHistoryReader>(new SqlHistoryReader);
  if (!postgres) reader->m_path = address.path;
  QSqlDatabase db = QSqlDatabase::addDatabase(
      postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), reader->m_connection);
  if (postgres) {
    PostgresStore::configureFor(db, address);
  } else {
    db.setDatabaseName(address.path);
    // A reader never waits long for a program that holds the database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
  }
  if (db.open()) return reader;
  if (problem != nullptr) *problem = historyProblem(db, db.lastError());
  db = QSqlDatabase();  // not in use when the reader removes it
  return nullptr;
}

SqlHistoryReader::SqlHistoryReader() : m_connection(SqlStore::newConnectionName()) {}

SqlHistoryReader::~SqlHistoryReader() {
  m_settle.reset();
  m_watcher.reset();
  QSqlDatabase::database(m_connection, false).close();
  QSqlDatabase::removeDatabase(m_connection);
}

bool SqlHistoryReader::hasRecord() {
  if (m_hasRecord < 0) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const bool known =
        query.exec(QStringLiteral("SELECT device_started, error_text FROM updates WHERE 0 = 1"));
    // A store that has no table yet is asked again when it may have one.
    if (known || query.lastError().nativeErrorCode() != u"42P01" ||
        QSqlDatabase::database(m_connection, false).driverName() != u"QPSQL")
      m_hasRecord = known ? 1 : 0;
    return known;
  }
  return m_hasRecord == 1;
}

bool SqlHistoryReader::hasRuns() {
  if (m_hasRuns < 0) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const bool known = query.exec(QStringLiteral("SELECT uuid, bench FROM runs WHERE 0 = 1"));
    // A store that has no table yet is asked again when it may have one.
    if (known || query.lastError().nativeErrorCode() != u"42P01" ||
        QSqlDatabase::database(m_connection, false).driverName() != u"QPSQL")
      m_hasRuns = known ? 1 : 0;
    return known;
  }
  return m_hasRuns == 1;
}

QString SqlHistoryReader::stream(const QString& sql, const QVariantList& values,
                                 const std::function<void(const QSqlQuery& query)>& row) {
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  qCDebug(lcHistory).noquote() << "reading:" << sql;
  QSqlQuery query(db);
  // Forward only: the rows are handed on as the store answers, none kept.
  query.setForwardOnly(true);
  if (query.prepare(sql)) {
    for (const QVariant& value : values) query.addBindValue(value);
    if (query.exec()) {
      while (query.next()) row(query);
      if (!query.lastError().isValid()) return {};
    }
  }
  return historyProblem(db, query.lastError());
}

namespace {

std::function<void(const QSqlQuery&)> rowsTo(
    const std::function<void(const QVariantList& row)>& row) {
  return [&row, values = QVariantList(HistoryModel::kReadColumns)](const QSqlQuery& query) mutable {
    for (int c = 0; c < HistoryModel::kReadColumns; ++c) values[c] = query.value(c);
    row(values);
  };
}

}  // namespace

QString SqlHistoryReader::select(const HistoryFilter& filter,
                                 const std::function<void(const QVariantList& row)>& row) {
  const Sql sql(isPostgres(QSqlDatabase::database(m_connection, false)), hasRuns(), hasRecord());
  QStringList conditions;
  QVariantList values;
  sql.where(filter, &conditions, &values);
  sql.page(filter, &conditions, &values);
  const QString statement = QStringLiteral("SELECT ") +
                            sql.columns(filter.sortColumn).join(QStringLiteral(", ")) + sql.from() +
                            where(conditions) + sql.orderBy(filter.sortColumn, filter.order) +
                            limit(filter.limit);
  return stream(statement, values, rowsTo(row));
}

QString SqlHistoryReader::latest(const HistoryFilter& filter, const QString& firmwareBelow,
                                 const std::function<void(const QVariantList& row)>& row) {
  const Sql sql(isPostgres(QSqlDatabase::database(m_connection, false)), hasRuns(), hasRecord());
  QStringList conditions;
  QVariantList values;
  sql.where(filter, &conditions, &values);
  // The newest is the last begun; of one run's rows, the last stored.
  const QString newest = QStringLiteral(
      "ROW_NUMBER() OVER (PARTITION BY u.serial ORDER BY u.time DESC, u.id DESC) AS newest");
  QString outer = QStringLiteral(" WHERE l.newest = 1");
  if (!firmwareBelow.isEmpty()) {
    const QList<qint64> parts = versionParts(firmwareBelow);
    if (parts.isEmpty()) return QStringLiteral("'%1' is not a dotted version").arg(firmwareBelow);
    // What the unit runs: the firmware after the update, else the one it had before.
    const QString version = QStringLiteral("COALESCE(l.firmware_after, l.firmware_before)");
    outer += QStringLiteral(" AND %1 <> '' AND %2").arg(version, sql.versionBelow(version, parts));
  }
  QStringList names;
  for (int c = 0; c < HistoryModel::Bench; ++c) names << QLatin1StringView(HistoryModel::field(c));
  names << QStringLiteral("bench") << QStringLiteral("row_id") << QStringLiteral("run_id")
        << QStringLiteral("sort_key");
  for (const DeviceRecordField& field : recordOnlyFields()) names << field.column;
  names << QStringLiteral("program_version") << QStringLiteral("run_state");
  QStringList picked;
  for (const QString& name : names) picked << QStringLiteral("l.") + name;
  QStringList aliased = sql.columns(HistoryModel::Time);
  for (int i = 0; i < aliased.size(); ++i) aliased[i] += QStringLiteral(" AS ") + names[i];
  const QString direction =
      filter.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  const QString statement = QStringLiteral("SELECT ") + picked.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM (SELECT ") + aliased.join(QStringLiteral(", ")) +
                            QStringLiteral(", ") + newest + sql.from() + where(conditions) +
                            QStringLiteral(") l") + outer + QStringLiteral(" ORDER BY l.time") +
                            direction + QStringLiteral(", l.row_id") + direction +
                            limit(filter.limit);
  return stream(statement, values, rowsTo(row));
}

QString SqlHistoryReader::summarize(const HistoryFilter& filter, HistoryGrouping grouping,
                                    const std::function<void(const HistorySummaryRow& row)>& row) {
  const Sql sql(isPostgres(QSqlDatabase::database(m_connection, false)), hasRuns(), hasRecord());
  // Which attempt of its unit's day each one was is counted over every attempt of those days,
  // whatever else the filter keeps: a retry stays a retry when the first try is filtered out.
  QStringList inner{QStringLiteral("u.outcome IN ") + sqlList(attemptedOutcomes())};
  QVariantList values;
  QString dayStart = filter.since;
  if (!dayStart.isEmpty()) {
    // From the local midnight of the first day, by the same clock as the days.
    const QDateTime since = QDateTime::fromString(filter.since, Qt::ISODate);
    dayStart = since.toLocalTime().date().startOfDay().toUTC().toString(Qt::ISODate);
  }
  Sql::times(dayStart, filter.until, &inner, &values);
  const QString day = sql.localTime(false);
  const QString attempts =
      QStringLiteral("SELECT u.id, u.time, u.device, u.serial, u.outcome, u.firmware_after, ") +
      (hasRuns() ? QStringLiteral("u.run, ") : QString()) +
      QStringLiteral(
          "ROW_NUMBER() OVER (PARTITION BY u.serial, %1 ORDER BY u.time, u.id) AS attempt")
          .arg(day) +
      QStringLiteral(" FROM updates u") + where(inner);
  QStringList conditions;
  sql.where(filter, &conditions, &values);
  const QString statement =
      QStringLiteral("SELECT ") + sql.groupValue(grouping) +
      QStringLiteral(
          " AS grp, COUNT(*),"
          " SUM(CASE WHEN u.outcome IN %1 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.outcome IN %2 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.attempt > 1 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.attempt = 1 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.attempt = 1 AND u.outcome IN %1 THEN 1 ELSE 0 END)")
          .arg(sqlList(succeededOutcomes()), sqlList(failedOutcomes())) +
      QStringLiteral(" FROM (") + attempts + QStringLiteral(") u") +
      (hasRuns() ? QStringLiteral(" LEFT JOIN runs r ON r.id = u.run") : QString()) +
      where(conditions) + QStringLiteral(" GROUP BY 1 ORDER BY 1") + limit(filter.limit);
  return stream(statement, values, [&row](const QSqlQuery& query) {
    HistorySummaryRow summary;
    summary.group = query.value(0).toString();
    summary.updates = query.value(1).toLongLong();
    summary.successes = query.value(2).toLongLong();
    summary.failures = query.value(3).toLongLong();
    summary.retries = query.value(4).toLongLong();
    summary.firstPasses = query.value(5).toLongLong();
    summary.firstPassSuccesses = query.value(6).toLongLong();
    row(summary);
  });
}

namespace {

// Rows whose device is still to be programmed or under way: not finished yet.
constexpr auto kUnfinishedOutcomes = "('pending', 'programming')";

}  // namespace

QString SqlHistoryReader::chart(const HistoryFilter& filter, bool hourly,
                                const std::function<void(const HistoryChartRow& row)>& row) {
  const Sql sql(isPostgres(QSqlDatabase::database(m_connection, false)), hasRuns(), hasRecord());
  QStringList conditions{QStringLiteral("u.outcome NOT IN ") +
                         QLatin1StringView(kUnfinishedOutcomes)};
  QVariantList values;
  sql.where(filter, &conditions, &values);
  const QString statement =
      QStringLiteral(
          "SELECT COALESCE(%1, ''), %2,"
          " SUM(CASE WHEN u.outcome IN %3 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.outcome IN %4 THEN 1 ELSE 0 END),"
          " SUM(CASE WHEN u.outcome IN %3 OR u.outcome IN %4 THEN 0 ELSE 1 END)")
          .arg(sql.bench(), sql.localTime(hourly), sqlList(succeededOutcomes()),
               sqlList(failedOutcomes())) +
      sql.from() + where(conditions) + QStringLiteral(" GROUP BY 2, 1 ORDER BY 2, 1") +
      limit(filter.limit);
  return stream(statement, values, [&row](const QSqlQuery& query) {
    HistoryChartRow bar;
    bar.bench = query.value(0).toString();
    bar.period = query.value(1).toString();
    bar.succeeded = query.value(2).toLongLong();
    bar.failed = query.value(3).toLongLong();
    bar.other = query.value(4).toLongLong();
    row(bar);
  });
}

QString SqlHistoryReader::benchesNow(const std::function<void(const BenchNow& bench)>& bench) {
  if (!hasRuns()) return {};  // a store of no benches
  const QString since = hasRecord() ? QStringLiteral("COALESCE(p.device_started, l.started)")
                                    : QStringLiteral("l.started");
  // Each bench's newest run; the device it programs while it runs; the bench's newest finished
  // row, found from the newest row back.
  const QString statement =
      QStringLiteral(
          "SELECT l.bench, l.state, p.device, p.serial, %1,"
          " f.device, f.serial, f.outcome, f.library_code, f.firmware_after, f.time"
          " FROM (SELECT r.id, r.bench, r.state, r.started, ROW_NUMBER() OVER"
          " (PARTITION BY r.bench ORDER BY r.started DESC, r.id DESC) AS newest"
          " FROM runs r WHERE r.bench IS NOT NULL AND r.bench <> '') l"
          " LEFT JOIN updates p ON p.id = (SELECT u.id FROM updates u WHERE u.run = l.id"
          " AND l.state = 'started' AND u.outcome = 'programming' ORDER BY u.position LIMIT 1)"
          " LEFT JOIN updates f ON f.id = (SELECT u.id FROM updates u JOIN runs r ON r.id = u.run"
          " WHERE r.bench = l.bench AND u.outcome NOT IN %2 ORDER BY u.id DESC LIMIT 1)"
          " WHERE l.newest = 1 ORDER BY l.bench")
          .arg(since, QLatin1StringView(kUnfinishedOutcomes));
  return stream(statement, {}, [&bench](const QSqlQuery& query) {
    const auto text = [&query](int c) {
      return query.isNull(c) ? QString() : query.value(c).toString();
    };
    BenchNow now;
    now.bench = text(0);
    now.running = text(1) == u"started";
    now.device = text(2);
    now.serial = text(3);
    now.since = now.device.isEmpty() ? QString() : text(4);
    now.lastDevice = text(5);
    now.lastSerial = text(6);
    now.lastOutcome = text(7);
    now.lastCode = query.value(8);
    now.lastAfter = text(9);
    now.lastTime = text(10);
    bench(now);
  });
}

bool SqlHistoryReader::follow(const std::function<void()>& changed) {
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  if (isPostgres(db)) {
    // The server tells every listener after each transaction that wrote the history commits.
    QSqlDriver* driver = db.driver();
    if (!driver->subscribeToNotification(QString::fromLatin1(kHistoryChannel))) return false;
    QObject::connect(driver, &QSqlDriver::notification, driver, [changed](const QString& name) {
      if (name == QLatin1StringView(kHistoryChannel)) changed();
    });
    return true;
  }
  if (m_path.isEmpty()) return false;
  m_settle = std::make_unique<QTimer>();
  m_settle->setSingleShot(true);
  m_settle->setInterval(100);
  QObject::connect(m_settle.get(), &QTimer::timeout, m_settle.get(), changed);
  m_watcher = std::make_unique<QFileSystemWatcher>();
  const auto seen = [this] {
    watchFile();  // a file replaced or a log made anew is watched again
    m_settle->start();
  };
  QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_settle.get(), seen);
  QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_settle.get(), seen);
  watchFile();
  return true;
}

void SqlHistoryReader::watchFile() {
  const QStringList paths{m_path, m_path + QStringLiteral("-wal"),
                          QFileInfo(m_path).absolutePath()};
  const QStringList watched = m_watcher->files() + m_watcher->directories();
  for (const QString& path : paths)
    if (!watched.contains(path) && QFileInfo::exists(path)) m_watcher->addPath(path);
}
