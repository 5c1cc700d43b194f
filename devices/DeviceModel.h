// The attached devices as a table model with its selection: what the device list widget shows,
// what a programming run and the command line read. Qt Core only.
#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QList>

#include "devices/DeviceRows.h"

class DeviceModel : public QAbstractTableModel, public DeviceRows {
  Q_OBJECT

 public:
  enum Column { DeviceColumn, IndexColumn, SerialColumn, FirmwareColumn, ColumnCount };
  // Values of a row that no column shows, on the first column.
  enum Role { ChannelRole = Qt::UserRole, DriverNameRole, ImageIndexRole };

  explicit DeviceModel(QObject* parent = nullptr);

  // The selection that views of this model share.
  QItemSelectionModel* selection() { return &m_selection; }

  // The selected rows, in list order.
  QList<DeviceRow> selectedRows() const;

  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // DeviceRows
  int rowCount() const override { return static_cast<int>(m_rows.size()); }
  DeviceRow row(int i) const override;
  bool isSelected(int i) const override;
  void setSelected(int i, bool selected) override;
  void setAllSelected(bool selected) override;
  int selectedCount() const override;
  void removeAllRows() override;
  void appendRow(const DeviceRow& row) override;
  // Rows changed inside the bracket reach the views as one reset when it closes.
  void beginUpdate() override;
  void endUpdate() override;

 private:
  QList<DeviceRow> m_rows;
  QItemSelectionModel m_selection;
  int m_updateDepth = 0;
};
