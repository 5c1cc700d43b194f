// The history table's query, the words it shows for stored values, and CSV.
#include "programming/HistoryTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "firmware/FirmwarePackages.h"
#include "programming/DeviceResult.h"
#include "programming/SqliteUpdateHistory.h"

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
};
static_assert(std::size(kHistoryColumns) == HistoryModel::kColumnCount);

// The text of a LIKE pattern that matches `text` anywhere, its wildcards taken literally.
QString containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'%', QStringLiteral("\\%"));
  escaped.replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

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

HistoryModel::HistoryModel(QObject* parent) : QSqlQueryModel(parent) {}

QString HistoryModel::setDatabase(const QSqlDatabase& db) {
  m_db = db;
  return refresh();
}

QString HistoryModel::setNameOrSerial(const QString& text) {
  const QString filter = text.trimmed();
  if (filter == m_filter) return {};
  m_filter = filter;
  return refresh();
}

void HistoryModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  m_sortColumn = column;
  m_order = order;
  refresh();
}

QSqlQuery HistoryModel::query(bool forwardOnly, QString* problem) const {
  QString sql = QStringLiteral("SELECT ");
  for (int c = 0; c < kColumnCount; ++c)
    sql +=
        (c > 0 ? QStringLiteral(", ") : QString()) + QString::fromLatin1(kHistoryColumns[c].field);
  sql += QStringLiteral(" FROM updates");
  // The user's text is bound as a value, never made part of the statement.
  if (!m_filter.isEmpty())
    sql += QStringLiteral(" WHERE device LIKE ? ESCAPE '\\' OR serial LIKE ? ESCAPE '\\'");
  const QString direction =
      m_order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  // Rows are stored in the order of their runs, so the row id sorts by time without sorting.
  const QString key = m_sortColumn == Time
                          ? QStringLiteral("id")
                          : QString::fromLatin1(kHistoryColumns[m_sortColumn].field);
  sql += QStringLiteral(" ORDER BY ") + key + direction;
  if (m_sortColumn != Time) sql += QStringLiteral(", id") + direction;

  QSqlQuery query(m_db);
  query.setForwardOnly(forwardOnly);
  if (query.prepare(sql)) {
    if (!m_filter.isEmpty()) {
      query.addBindValue(containsPattern(m_filter));
      query.addBindValue(containsPattern(m_filter));
    }
    if (query.exec()) return query;
  }
  if (problem != nullptr) *problem = SqliteUpdateHistory::problemText(query.lastError());
  return query;
}

QString HistoryModel::refresh() {
  QString problem;
  QSqlQuery rows = query(false, &problem);
  if (!problem.isEmpty()) {
    clear();
    return problem;
  }
  // Fetches the first rows only; the view fetches more as it scrolls.
  setQuery(std::move(rows));
  return {};
}

QVariant HistoryModel::raw(int row, int column) const {
  return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant HistoryModel::data(const QModelIndex& item, int role) const {
  if (role != Qt::DisplayRole || !item.isValid()) return QSqlQueryModel::data(item, role);
  // The outcome's words need the row's code and version after.
  QVariantList values(kColumnCount);
  for (int c : {item.column(), int(Code), int(After)}) values[c] = raw(item.row(), c);
  return shownValue(item.column(), values);
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < kColumnCount)
    return QCoreApplication::translate("HistoryModel", kHistoryColumns[section].title);
  return QSqlQueryModel::headerData(section, orientation, role);
}

QString HistoryModel::toCsv(QList<int> columns) const {
  if (columns.isEmpty())
    for (int c = 0; c < kColumnCount; ++c) columns.append(c);
  QStringList fields;
  for (int c : columns) fields << headerData(c, Qt::Horizontal).toString();
  QString csv = csvLine(fields);
  QSqlQuery rows = query(true, nullptr);
  QVariantList values(kColumnCount);
  while (rows.next()) {
    for (int c = 0; c < kColumnCount; ++c) values[c] = rows.value(c);
    fields.clear();
    for (int c : columns) fields << shownValue(c, values);
    csv += csvLine(fields);
  }
  return csv;
}
