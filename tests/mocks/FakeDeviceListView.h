// A device list held in memory, for logic tests: rows, selection and update-bracket depth.
#pragma once

#include <vector>

#include "devices/DeviceRows.h"

// Implements the row interface over a plain vector, so list logic can run without a widget. Tests
// fill it through add() or appendRow() and read entries directly. An index outside the rows throws
// from at() instead of reading past the end.
class FakeDeviceListView : public DeviceRows {
 public:
  struct Entry {
    DeviceRow row;
    bool selected = false;
  };

  int rowCount() const override { return static_cast<int>(entries.size()); }
  DeviceRow row(int i) const override { return entries.at(static_cast<size_t>(i)).row; }
  bool isSelected(int i) const override { return entries.at(static_cast<size_t>(i)).selected; }
  void setSelected(int i, bool selected) override {
    entries.at(static_cast<size_t>(i)).selected = selected;
  }
  void setAllSelected(bool selected) override {
    for (auto& e : entries) e.selected = selected;
  }
  int selectedCount() const override {
    int n = 0;
    for (const auto& e : entries) n += e.selected ? 1 : 0;
    return n;
  }
  void removeAllRows() override { entries.clear(); }
  void appendRow(const DeviceRow& row) override { entries.push_back({row, false}); }
  void beginUpdate() override { ++updateDepth; }
  // The depth is not clamped: zero means that begin and end calls balanced, and a negative value
  // that one end was too many.
  void endUpdate() override { --updateDepth; }

  // Test setup: a row with the given driver name and device index, optionally selected.
  void add(const QString& driverName, int deviceIndex, bool selected = false, int channel = -1) {
    DeviceRow r;
    r.caption = QStringLiteral("Device ") + QString::number(deviceIndex);
    r.index = deviceIndex;
    r.driverName = driverName;
    // The row is not yet stored, so without an explicit channel the first row gets 0 and the next
    // 1.
    r.channel = channel < 0 ? rowCount() : channel;
    entries.push_back({r, selected});
  }

  std::vector<Entry> entries;
  int updateDepth = 0;
};
