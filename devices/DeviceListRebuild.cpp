// Device list rebuild: enumeration, the per-channel tests and the row texts.
#include "devices/DeviceListRebuild.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstring>
#include <utility>

#include "devices/BusyScope.h"
#include "platform/AnsiText.h"

namespace {

// Channel-data items, in the order a channel is read.
constexpr int32_t kItemChannelOnDevice = 6;
constexpr int32_t kItemTypeCode = 4;
constexpr int32_t kItemDriverName = 27;
constexpr int32_t kItemDeviceName = 26;
constexpr int32_t kItemDeviceIndex = 5;
constexpr int32_t kItemSerial = 7;
constexpr int32_t kItemFirmware = 9;

constexpr int kNameSize = 65;
using NameBuffer = std::array<char, kNameSize>;
using VersionBuffer = std::array<unsigned char, 8>;

struct TypeImage {
  int32_t typeCode;
  int image;
};
constexpr std::array<TypeImage, 12> kListedTypes{{{48, 1},
                                                  {54, 2},
                                                  {56, 2},
                                                  {58, 3},
                                                  {60, 2},
                                                  {62, 5},
                                                  {64, 3},
                                                  {66, 0},
                                                  {68, 1},
                                                  {70, 3},
                                                  {72, 1},
                                                  {74, 2}}};

const TypeImage* findType(int32_t typeCode) {
  for (const auto& entry : kListedTypes)
    if (entry.typeCode == typeCode) return &entry;
  return nullptr;
}

// The library's texts end at the first zero byte, or after the whole buffer when it has none.
QString nameText(const NameBuffer& name) {
  const void* zero = std::memchr(name.data(), 0, name.size());
  const auto length = zero ? static_cast<const char*>(zero) - name.data() : kNameSize;
  return fromAnsi(QByteArrayView(name.data(), length));
}

// Four unsigned 16-bit little-endian words w0..w3, shown as "w3.w2.w0".
QString versionText(const VersionBuffer& item) {
  auto word = [&item](int i) { return item[2 * i] | (item[2 * i + 1] << 8); };
  return QStringLiteral("%1.%2.%3").arg(word(3)).arg(word(2)).arg(word(0));
}

}  // namespace

int GetDeviceImageIndex(int32_t typeCode) {
  const TypeImage* type = findType(typeCode);
  return type ? type->image : 0;
}

DeviceListRebuild::DeviceListRebuild(DriverLibrary& library, DeviceRows& list, ScreenCursor& cursor,
                                     const DriverNames& names)
    : m_library(library), m_list(list), m_cursor(cursor), m_names(names) {}

void DeviceListRebuild::UpdateDeviceList() {
  if (m_doNotUpdateList) return;

  m_shownListGeneration = m_changeGeneration;
  const int32_t count = enumerateChannels();
  m_list.removeAllRows();
  BusyScope busy(m_cursor, &m_list);
  for (int32_t channel = 0; channel < count; ++channel) {
    DeviceRow row;
    if (readDeviceOfChannel(channel, row)) m_list.appendRow(row);
  }
}

QList<DeviceRow> DeviceListRebuild::readAttachedDevices() {
  const int32_t count = enumerateChannels();
  QList<DeviceRow> rows;
  for (int32_t channel = 0; channel < count; ++channel) {
    DeviceRow row;
    if (readDeviceOfChannel(channel, row)) rows.append(row);
  }
  return rows;
}

int32_t DeviceListRebuild::enumerateChannels() {
  // No result code is examined: the count is zeroed first so that a failed call lists nothing.
  m_library.qelUnloadLibrary();
  m_library.qelInitializeLibrary();
  int32_t count = 0;
  m_library.qelGetNumberOfChannels(&count);
  return count;
}

bool DeviceListRebuild::readDeviceOfChannel(int32_t channel, DeviceRow& row) {
  // Every buffer is zeroed before its read, so a failed read gives a value that fails the
  // channel's tests or shows as 0, never a value left over from another item or channel.
  auto readInt = [&](int32_t item) {
    int32_t value = 0;
    m_library.qelGetChannelData(channel, item, &value, sizeof value);
    return value;
  };
  auto readName = [&](int32_t item) {
    NameBuffer name{};
    m_library.qelGetChannelData(channel, item, name.data(), kNameSize);
    return name;
  };

  // A device with several channels is listed once, under its first channel.
  if (readInt(kItemChannelOnDevice) != 0) return false;
  const int32_t typeCode = readInt(kItemTypeCode);
  if (!findType(typeCode)) return false;
  const NameBuffer reportedDriver = readName(kItemDriverName);
  QString driverName = m_names.canonicalDriverName(
      QByteArrayView(reportedDriver.data(), static_cast<qsizetype>(reportedDriver.size())));
  if (driverName.isEmpty()) return false;

  row.caption = nameText(readName(kItemDeviceName));
  row.imageIndex = GetDeviceImageIndex(typeCode);
  row.index = readInt(kItemDeviceIndex);
  row.serial = QString::number(readInt(kItemSerial));
  VersionBuffer version{};
  m_library.qelGetChannelData(channel, kItemFirmware, version.data(),
                              static_cast<int32_t>(version.size()));
  row.firmware = versionText(version);
  row.driverName = std::move(driverName);
  row.channel = channel;
  return true;
}
