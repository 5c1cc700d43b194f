// Filtering the history table and writing it as CSV.
#include "programming/HistoryTable.h"

#include <QAbstractItemModel>

HistoryFilter::HistoryFilter(int nameColumn, int serialColumn, QObject* parent)
    : QSortFilterProxyModel(parent), m_nameColumn(nameColumn), m_serialColumn(serialColumn) {
  setSortCaseSensitivity(Qt::CaseInsensitive);
}

void HistoryFilter::setNameOrSerial(const QString& text) {
  m_text = text.trimmed();
  invalidateFilter();
}

bool HistoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (m_text.isEmpty()) return true;
  const QAbstractItemModel* model = sourceModel();
  for (int column : {m_nameColumn, m_serialColumn}) {
    const QString value = model->index(sourceRow, column, sourceParent).data().toString();
    if (value.contains(m_text, Qt::CaseInsensitive)) return true;
  }
  return false;
}

namespace {

QString csvField(const QString& value) {
  const bool quote = value.contains(u',') || value.contains(u'"') || value.contains(u'\n') ||
                     value.contains(u'\r') || value.startsWith(u' ') || value.endsWith(u' ');
  if (!quote) return value;
  QString doubled = value;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

}  // namespace

QString toCsv(const QAbstractItemModel& model, QList<int> columns) {
  if (columns.isEmpty())
    for (int c = 0; c < model.columnCount(); ++c) columns.append(c);
  QString csv;
  auto line = [&](auto valueOf) {
    for (qsizetype i = 0; i < columns.size(); ++i) {
      if (i > 0) csv += u',';
      csv += csvField(valueOf(columns[i]));
    }
    csv += QStringLiteral("\r\n");
  };
  line([&](int c) { return model.headerData(c, Qt::Horizontal).toString(); });
  for (int r = 0; r < model.rowCount(); ++r)
    line([&](int c) { return model.index(r, c).data().toString(); });
  return csv;
}
