// The device rows, their columns and roles, and the shared selection.
#include "devices/DeviceModel.h"

// Holds the device rows in one list and serves them both to Qt views, through the item-model
// calls, and to the program's logic, through the DeviceRows calls. Both sides share one selection
// model built on this model, so a click in a view and a call of setSelected change the same state.
// Each change to the rows is announced on its own, unless beginUpdate has opened a bracket: then a
// single reset covers them all. A reset also clears the selection.
DeviceModel::DeviceModel(QObject* parent) : QAbstractTableModel(parent), m_selection(this) {}

QList<DeviceRow> DeviceModel::selectedRows() const {
  QList<DeviceRow> selected;
  for (int i = 0; i < rowCount(); ++i)
    if (isSelected(i)) selected.append(m_rows.at(i));
  return selected;
}

int DeviceModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is itself a row and has no children, so only the invalid
  // root index reports rows.
  return parent.isValid() ? 0 : rowCount();
}

int DeviceModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const DeviceRow& device = m_rows.at(index.row());
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case DeviceColumn:
        return device.caption;
      case IndexColumn:
        return QString::number(device.index);
      case SerialColumn:
        return device.serial;
      case FirmwareColumn:
        return device.firmware;
      default:
        return {};
    }
  }
  // The hidden values answer on the first column only; ChannelRole asked of the serial column
  // gives an invalid QVariant, which toInt() turns into 0.
  if (index.column() != DeviceColumn) return {};
  switch (role) {
    case ChannelRole:
      return device.channel;
    case DriverNameRole:
      return device.driverName;
    case ImageIndexRole:
      return device.imageIndex;
    default:
      return {};
  }
}

QVariant DeviceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case DeviceColumn:
      return tr("Device");
    case IndexColumn:
      return tr("Index");
    case SerialColumn:
      return tr("Serial");
    case FirmwareColumn:
      return tr("Firmware");
    default:
      return {};
  }
}

Qt::ItemFlags DeviceModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// value() returns a default DeviceRow when i is out of range, where at() would assert.
DeviceRow DeviceModel::row(int i) const { return m_rows.value(i); }

bool DeviceModel::isSelected(int i) const {
  return i >= 0 && i < rowCount() && m_selection.isRowSelected(i, {});
}

void DeviceModel::setSelected(int i, bool selected) {
  if (i < 0 || i >= rowCount()) return;
  // The Rows flag widens this one index to all columns; isRowSelected is true only for a row
  // selected as a whole.
  m_selection.select(index(i, 0),
                     (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                         QItemSelectionModel::Rows);
}

// One range over the whole list: row by row, the selection model would merge each row into a
// growing list of ranges, which costs time in proportion to the square of the rows.
void DeviceModel::setAllSelected(bool selected) {
  // Without rows the range would end at row -1, which has no valid index.
  if (m_rows.isEmpty()) return;
  const QItemSelection all(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  m_selection.select(all, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
}

int DeviceModel::selectedCount() const {
  int count = 0;
  for (int i = 0; i < rowCount(); ++i) count += m_selection.isRowSelected(i, {}) ? 1 : 0;
  return count;
}

void DeviceModel::removeAllRows() {
  if (m_updateDepth > 0) {
    // The open bracket has already begun a reset, so no second one may start here.
    m_rows.clear();
    return;
  }
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

void DeviceModel::appendRow(const DeviceRow& row) {
  if (m_updateDepth > 0) {
    m_rows.append(row);
    return;
  }
  // Announced before the append: with 3 rows held, the new one becomes row 3, so first and last
  // are both 3.
  beginInsertRows({}, rowCount(), rowCount());
  m_rows.append(row);
  endInsertRows();
}

void DeviceModel::beginUpdate() {
  if (m_updateDepth++ == 0) beginResetModel();
}

void DeviceModel::endUpdate() {
  // An unmatched call finds depth 0 and does nothing. With two nested brackets the inner call
  // takes the depth from 2 to 1 and returns; the outer one ends the reset.
  if (m_updateDepth == 0 || --m_updateDepth > 0) return;
  endResetModel();
}
