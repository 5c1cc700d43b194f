// Report-view device list on a QTreeWidget without tree decoration.
#include "devices/DeviceListWidget.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPalette>

namespace {

enum Column { DeviceColumn, IndexColumn, SerialColumn, FirmwareColumn, ColumnCount };

// Hidden per-row values, kept on the first column.
constexpr int kChannelRole = Qt::UserRole;
constexpr int kDriverNameRole = Qt::UserRole + 1;
constexpr int kImageIndexRole = Qt::UserRole + 2;

}  // namespace

DeviceListWidget::DeviceListWidget(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(ColumnCount);
  setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Index"), QStringLiteral("Serial"),
                   QStringLiteral("Firmware")});
  setColumnWidth(DeviceColumn, 250);
  setColumnWidth(IndexColumn, 50);
  setColumnWidth(SerialColumn, 100);
  setColumnWidth(FirmwareColumn, 100);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setIconSize(QSize(16, 16));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  // The selection stays as visible as with the focus when the focus moves elsewhere.
  QPalette pal = palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight,
               pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(pal);
}

void DeviceListWidget::setDeviceImages(const QList<QIcon>& images) { m_images = images; }

int DeviceListWidget::rowCount() const { return topLevelItemCount(); }

DeviceRow DeviceListWidget::row(int i) const {
  const QTreeWidgetItem* item = topLevelItem(i);
  DeviceRow row;
  if (!item) return row;
  row.caption = item->text(DeviceColumn);
  row.imageIndex = item->data(DeviceColumn, kImageIndexRole).toInt();
  row.index = item->text(IndexColumn);
  row.serial = item->text(SerialColumn);
  row.firmware = item->text(FirmwareColumn);
  row.driverName = item->data(DeviceColumn, kDriverNameRole).toString();
  row.channel = item->data(DeviceColumn, kChannelRole).toInt();
  return row;
}

bool DeviceListWidget::isSelected(int i) const {
  const QTreeWidgetItem* item = topLevelItem(i);
  return item && item->isSelected();
}

void DeviceListWidget::setSelected(int i, bool selected) {
  if (QTreeWidgetItem* item = topLevelItem(i)) item->setSelected(selected);
}

// One range over the whole list: row by row, the selection model would merge each row into a
// growing list of ranges, which costs time in proportion to the square of the rows.
void DeviceListWidget::setAllSelected(bool selected) {
  const int rows = topLevelItemCount();
  if (rows == 0) return;
  const QItemSelection all(model()->index(0, 0), model()->index(rows - 1, ColumnCount - 1));
  selectionModel()->select(
      all, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
               QItemSelectionModel::Rows);
}

int DeviceListWidget::selectedCount() const {
  int count = 0;
  for (int i = 0; i < topLevelItemCount(); ++i) count += topLevelItem(i)->isSelected() ? 1 : 0;
  return count;
}

void DeviceListWidget::removeAllRows() { clear(); }

void DeviceListWidget::appendRow(const DeviceRow& row) {
  auto* item = new QTreeWidgetItem(QStringList{row.caption, row.index, row.serial, row.firmware});
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
  if (row.imageIndex >= 0 && row.imageIndex < m_images.size())
    item->setIcon(DeviceColumn, m_images.at(row.imageIndex));
  item->setData(DeviceColumn, kImageIndexRole, row.imageIndex);
  item->setData(DeviceColumn, kDriverNameRole, row.driverName);
  item->setData(DeviceColumn, kChannelRole, row.channel);
  addTopLevelItem(item);
}

// The list repaints once, when the outermost bracket closes. The view lays its rows out on a
// timer of its own, after the repaint the bracket's end asks for, and that layout would paint the
// list a second time: so it is laid out here, before the repaint.
void DeviceListWidget::beginUpdate() {
  if (m_updateDepth++ == 0) setUpdatesEnabled(false);
}

void DeviceListWidget::endUpdate() {
  if (m_updateDepth == 0 || --m_updateDepth > 0) return;
  executeDelayedItemsLayout();
  setUpdatesEnabled(true);
}

void DeviceListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit listDoubleClicked();
}
