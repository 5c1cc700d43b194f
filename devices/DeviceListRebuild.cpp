// Device list rebuild: enumeration, the per-channel tests and the row texts.
#include "devices/DeviceListRebuild.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstring>
#include <utility>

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

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringAsciiCase(const NameBuffer& name, const char (&prefix)[6]) {
  for (int i = 0; i < 5; ++i)
    if (asciiLower(name[i]) != prefix[i]) return false;
  return true;
}

// The "tolmir" test is exact over six characters and comes first, since such a name also
// passes the case-blind "tolmi" test.
QString canonicalDriverName(const NameBuffer& name) {
  if (std::memcmp(name.data(), "tolmir", 6) == 0) return QStringLiteral("tolmir");
  if (startsWithIgnoringAsciiCase(name, "tolmi")) return QStringLiteral("tolmi");
  if (startsWithIgnoringAsciiCase(name, "tolmu")) return QStringLiteral("tolmu");
  return {};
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

// Restores the cursor and closes the update bracket on every way out, an exception included.
class BusyListScope {
 public:
  BusyListScope(ScreenCursor& cursor, DeviceListView& list) : m_cursor(cursor), m_list(list) {
    m_cursor.showHourglass();
    m_list.beginUpdate();
  }
  ~BusyListScope() {
    m_cursor.showDefault();
    m_list.endUpdate();
  }
  BusyListScope(const BusyListScope&) = delete;
  BusyListScope& operator=(const BusyListScope&) = delete;

 private:
  ScreenCursor& m_cursor;
  DeviceListView& m_list;
};

}  // namespace

int GetDeviceImageIndex(int32_t typeCode) {
  const TypeImage* type = findType(typeCode);
  return type ? type->image : 0;
}

DeviceListRebuild::DeviceListRebuild(DriverLibrary& library, DeviceListView& list,
                                     ScreenCursor& cursor)
    : m_library(library), m_list(list), m_cursor(cursor) {}

void DeviceListRebuild::UpdateDeviceList() {
  if (m_doNotUpdateList) return;

  // No result code is examined: the count is zeroed first so that a failed call lists nothing.
  m_library.qelUnloadLibrary();
  m_library.qelInitializeLibrary();
  int32_t count = 0;
  m_library.qelGetNumberOfChannels(&count);

  m_list.removeAllRows();
  BusyListScope busy(m_cursor, m_list);
  for (int32_t channel = 0; channel < count; ++channel) appendDeviceOfChannel(channel);
}

void DeviceListRebuild::appendDeviceOfChannel(int32_t channel) {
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
  if (readInt(kItemChannelOnDevice) != 0) return;
  const int32_t typeCode = readInt(kItemTypeCode);
  if (!findType(typeCode)) return;
  QString driverName = canonicalDriverName(readName(kItemDriverName));
  if (driverName.isEmpty()) return;

  DeviceRow row;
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
  m_list.appendRow(row);
}
