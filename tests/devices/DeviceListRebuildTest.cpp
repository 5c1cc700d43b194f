// Device list rebuild against a simulated channel enumeration: the order of library calls and
// item reads, which channels become rows, the row texts, and the cursor and update bracket.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "devices/DeviceListRebuild.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/MockDriverLibrary.h"
#include "mocks/QtPrinters.h"
#include "programming/DeviceFamilies.h"

using testing::_;
using testing::ElementsAre;
using testing::Invoke;
using testing::IsEmpty;
using testing::NiceMock;
using testing::StrictMock;

namespace {

// What the library reports for one channel. An item listed in `failing` is not written.
struct Channel {
  int32_t channelOnDevice = 0;
  int32_t typeCode = 48;
  QByteArray driverName = "tolmi";
  QByteArray deviceName = "USB box";
  int32_t deviceIndex = 3;
  int32_t serial = 12345;
  std::array<unsigned char, 8> firmware{1, 0, 0, 0, 2, 0, 3, 0};
  std::vector<int32_t> failing;
};

// Library calls, list operations and cursor changes, in one trace.
using Trace = QStringList;

class TracingListView : public FakeDeviceListView {
 public:
  explicit TracingListView(Trace& trace) : m_trace(trace) {}
  void removeAllRows() override {
    m_trace << QStringLiteral("remove rows");
    FakeDeviceListView::removeAllRows();
  }
  void appendRow(const DeviceRow& row) override {
    m_trace << QStringLiteral("append");
    FakeDeviceListView::appendRow(row);
  }
  void beginUpdate() override {
    m_trace << QStringLiteral("begin update");
    FakeDeviceListView::beginUpdate();
  }
  void endUpdate() override {
    m_trace << QStringLiteral("end update");
    FakeDeviceListView::endUpdate();
  }

 private:
  Trace& m_trace;
};

class TracingCursor : public FakeScreenCursor {
 public:
  explicit TracingCursor(Trace& trace) : m_trace(trace) {}
  void showHourglass() override {
    m_trace << QStringLiteral("hourglass");
    FakeScreenCursor::showHourglass();
  }
  void showDefault() override {
    m_trace << QStringLiteral("default cursor");
    FakeScreenCursor::showDefault();
  }

 private:
  Trace& m_trace;
};

QString readOf(int channel, int item, int size) {
  return QStringLiteral("read %1:%2/%3").arg(channel).arg(item).arg(size);
}

class Rebuild : public testing::Test {
 protected:
  // Serves `channels` through the mock; `count` overrides the channel count reported.
  void attach(std::vector<Channel> channels, std::optional<int32_t> count = std::nullopt) {
    m_channels = std::move(channels);
    const int32_t reported = count.value_or(static_cast<int32_t>(m_channels.size()));
    ON_CALL(library, qelUnloadLibrary()).WillByDefault(Invoke([this] {
      trace << QStringLiteral("unload");
      return 0;
    }));
    ON_CALL(library, qelInitializeLibrary()).WillByDefault(Invoke([this] {
      trace << QStringLiteral("initialize");
      return 0;
    }));
    ON_CALL(library, qelGetNumberOfChannels(_)).WillByDefault(Invoke([this, reported](int32_t* n) {
      trace << QStringLiteral("count");
      *n = reported;
      return 0;
    }));
    ON_CALL(library, qelGetChannelData(_, _, _, _))
        .WillByDefault(Invoke([this](int32_t channel, int32_t item, void* buffer, int32_t size) {
          trace << readOf(channel, item, size);
          return serve(m_channels.at(static_cast<size_t>(channel)), item, buffer, size);
        }));
  }

  static int32_t serve(const Channel& c, int32_t item, void* buffer, int32_t size) {
    for (int32_t f : c.failing)
      if (f == item) return -1;
    auto put = [&](const void* data, size_t length) {
      std::memcpy(buffer, data, std::min(length, static_cast<size_t>(size)));
    };
    switch (item) {
      case 6:
        put(&c.channelOnDevice, 4);
        break;
      case 4:
        put(&c.typeCode, 4);
        break;
      case 27:
        put(c.driverName.constData(), static_cast<size_t>(c.driverName.size()));
        break;
      case 26:
        put(c.deviceName.constData(), static_cast<size_t>(c.deviceName.size()));
        break;
      case 5:
        put(&c.deviceIndex, 4);
        break;
      case 7:
        put(&c.serial, 4);
        break;
      case 9:
        put(c.firmware.data(), 8);
        break;
      default:
        return -1;
    }
    return 0;
  }

  // The reads of one channel, up to and including item `lastItem`.
  static QStringList readsOf(int channel, int lastItem) {
    const int items[][2] = {{6, 4}, {4, 4}, {27, 65}, {26, 65}, {5, 4}, {7, 4}, {9, 8}};
    QStringList reads;
    for (const auto& item : items) {
      reads << readOf(channel, item[0], item[1]);
      if (item[0] == lastItem) break;
    }
    return reads;
  }

  void rebuild() {
    DeviceListRebuild(library, list, cursor, DeviceFamilies::builtIn()).UpdateDeviceList();
  }

  Trace trace;
  NiceMock<MockDriverLibrary> library;
  TracingListView list{trace};
  TracingCursor cursor{trace};

 private:
  std::vector<Channel> m_channels;
};

const QStringList kPrologue = {QStringLiteral("unload"),    QStringLiteral("initialize"),
                               QStringLiteral("count"),     QStringLiteral("remove rows"),
                               QStringLiteral("hourglass"), QStringLiteral("begin update")};
const QStringList kEpilogue = {QStringLiteral("default cursor"), QStringLiteral("end update")};

TEST_F(Rebuild, ReadsAListedChannelInOrderAndFillsItsRow) {
  Channel c;
  c.typeCode = 62;
  c.deviceName = "Dual CAN box";
  c.deviceIndex = 7;
  c.serial = 40017;
  attach({c});
  rebuild();

  EXPECT_EQ(trace, kPrologue + readsOf(0, 9) + QStringList{QStringLiteral("append")} + kEpilogue);
  ASSERT_EQ(list.rowCount(), 1);
  DeviceRow expected;
  expected.caption = QStringLiteral("Dual CAN box");
  expected.imageIndex = 5;
  expected.index = 7;
  expected.serial = QStringLiteral("40017");
  expected.firmware = QStringLiteral("3.2.1");
  expected.driverName = QStringLiteral("tolmi");
  expected.channel = 0;
  EXPECT_EQ(list.row(0), expected);
  EXPECT_FALSE(list.isSelected(0));
}

struct RejectCase {
  const char* name;
  Channel channel;
  int lastItemRead;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class RejectedChannel : public Rebuild, public testing::WithParamInterface<RejectCase> {};

// A channel that fails a test is read no further, and the channel after it is still listed.
TEST_P(RejectedChannel, IsReadNoFurtherAndGetsNoRow) {
  const RejectCase& c = GetParam();
  Channel good;
  good.deviceName = "after";
  attach({c.channel, good});
  rebuild();

  EXPECT_EQ(trace, kPrologue + readsOf(0, c.lastItemRead) + readsOf(1, 9) +
                       QStringList{QStringLiteral("append")} + kEpilogue);
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.row(0).caption, u"after");
  EXPECT_EQ(list.row(0).channel, 1);
}

Channel rejected(int32_t onDevice, int32_t typeCode, const char* driverName) {
  Channel c;
  c.channelOnDevice = onDevice;
  c.typeCode = typeCode;
  c.driverName = driverName;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Tests, RejectedChannel,
    testing::Values(RejectCase{"SecondChannelOfADevice", rejected(1, 48, "tolmi"), 6},
                    RejectCase{"NegativeChannelOnDevice", rejected(-1, 48, "tolmi"), 6},
                    RejectCase{"UnlistedTypeCode", rejected(0, 50, "tolmi"), 4},
                    RejectCase{"UnknownDriverName", rejected(0, 48, "tolm"), 27}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  QByteArray driverName;
  QString canonical;  // empty: no row
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.driverName.constData() << '"'; }

class DriverName : public Rebuild, public testing::WithParamInterface<NameCase> {};

TEST_P(DriverName, IsClassifiedInOrderWithItsOwnCaseRule) {
  Channel c;
  c.driverName = GetParam().driverName;
  attach({c});
  rebuild();
  if (GetParam().canonical.isEmpty()) {
    EXPECT_EQ(list.rowCount(), 0);
  } else {
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0).driverName, GetParam().canonical);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverName,
    testing::Values(
        // Exactly "tolmir", case-sensitive, over six characters; more characters play no part.
        NameCase{"tolmir", QStringLiteral("tolmir")},
        NameCase{"tolmir2 and more", QStringLiteral("tolmir")},
        // Any other case of "tolmir" fails that test but passes the case-blind "tolmi".
        NameCase{"TOLMIR", QStringLiteral("tolmi")}, NameCase{"tolmiR", QStringLiteral("tolmi")},
        NameCase{"tolmi", QStringLiteral("tolmi")}, NameCase{"ToLmI_x", QStringLiteral("tolmi")},
        NameCase{"Tolmu", QStringLiteral("tolmu")}, NameCase{"TOLMUSB", QStringLiteral("tolmu")},
        NameCase{"tolm", QString()}, NameCase{" tolmi", QString()}, NameCase{"", QString()},
        // Only ASCII letters fold: a dotless i (UTF-8 C4 B1) is not an "i".
        NameCase{"tolm\xC4\xB1", QString()},
        // A name padded to all 65 bytes, without a zero byte.
        NameCase{QByteArray("tolmu").append(60, 'x'), QStringLiteral("tolmu")}));

struct TypeCase {
  int32_t typeCode;
  int image;  // -1: no row
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.typeCode; }

class TypeCode : public Rebuild, public testing::WithParamInterface<TypeCase> {};

TEST_P(TypeCode, DecidesWhetherAndWithWhichPictureTheDeviceIsListed) {
  Channel c;
  c.typeCode = GetParam().typeCode;
  attach({c});
  rebuild();
  if (GetParam().image < 0) {
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(GetDeviceImageIndex(GetParam().typeCode), 0);
  } else {
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0).imageIndex, GetParam().image);
    EXPECT_EQ(GetDeviceImageIndex(GetParam().typeCode), GetParam().image);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TypeCode,
                         testing::Values(TypeCase{48, 1}, TypeCase{54, 2}, TypeCase{56, 2},
                                         TypeCase{58, 3}, TypeCase{60, 2}, TypeCase{62, 5},
                                         TypeCase{64, 3}, TypeCase{66, 0}, TypeCase{68, 1},
                                         TypeCase{70, 3}, TypeCase{72, 1}, TypeCase{74, 2},
                                         TypeCase{0, -1}, TypeCase{49, -1}, TypeCase{50, -1},
                                         TypeCase{52, -1}, TypeCase{76, -1}, TypeCase{-48, -1}));

TEST_F(Rebuild, FormatsTheRowTexts) {
  Channel plain;
  plain.firmware = {0x07, 0x00, 0x09, 0x00, 0x02, 0x00, 0x05, 0x00};
  plain.serial = -1;  // FF FF FF FF
  plain.deviceIndex = -12;
  // The words are unsigned: FFFF is 65535, and w1 (here 1234) is not shown.
  Channel wide;
  wide.firmware = {0xFF, 0xFF, 0x34, 0x12, 0x00, 0x01, 0xFF, 0xFF};
  wide.deviceName = QByteArray(65, 'N');  // no zero byte: all 65 characters
  wide.serial = 2147483647;
  Channel eightBit;
  eightBit.deviceName = "Ger\xC3\xA4t";
  attach({plain, wide, eightBit});
  rebuild();

  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.row(0).firmware, u"5.2.7");
  EXPECT_EQ(list.row(0).serial, u"-1");
  EXPECT_EQ(list.row(0).index, -12);
  EXPECT_EQ(list.row(1).firmware, u"65535.256.65535");
  EXPECT_EQ(list.row(1).caption, QString(65, u'N'));
  EXPECT_EQ(list.row(1).serial, u"2147483647");
  EXPECT_EQ(list.row(2).caption, QStringLiteral("Ger\u00e4t"));
}

// Two devices of two channels each: one row per device, under its first channel's number.
TEST_F(Rebuild, ListsAMultiChannelDeviceUnderItsFirstChannel) {
  Channel a0, a1, b0, b1;
  a0.deviceName = a1.deviceName = "A";
  b0.deviceName = b1.deviceName = "B";
  a1.channelOnDevice = b1.channelOnDevice = 1;
  attach({a0, a1, b0, b1});
  rebuild();
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.row(0).caption, u"A");
  EXPECT_EQ(list.row(0).channel, 0);
  EXPECT_EQ(list.row(1).caption, u"B");
  EXPECT_EQ(list.row(1).channel, 2);
}

TEST_F(Rebuild, WithNoChannelsReadsNothingAndLeavesAClosedEmptyList) {
  for (int32_t count : {0, -3}) {
    SCOPED_TRACE(count);
    trace.clear();
    list.add(QStringLiteral("tolmi"), 1, true);
    attach({}, count);
    rebuild();
    EXPECT_EQ(trace, kPrologue + kEpilogue);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(cursor.hourglass);
    EXPECT_EQ(list.updateDepth, 0);
  }
}

// A failed count call leaves the count as it was set before the call: zero, so nothing is read.
TEST_F(Rebuild, AFailedCountListsNothing) {
  attach({Channel{}});
  ON_CALL(library, qelGetNumberOfChannels(_)).WillByDefault(testing::Return(-1));
  rebuild();
  EXPECT_EQ(list.rowCount(), 0);
  for (const QString& step : trace) EXPECT_FALSE(step.startsWith(u"read")) << step.toStdString();
}

// Failed item reads never show a value of another item or channel: each buffer is zeroed first.
TEST_F(Rebuild, AFailedItemReadCountsAsZero) {
  Channel first;
  first.deviceName = "tolmu lookalike";  // would pass as a driver name if it lingered
  first.deviceIndex = 9;
  first.serial = 77;
  Channel silent = first;
  silent.failing = {26, 5, 7, 9};
  Channel noDriverName = first;
  noDriverName.failing = {27};
  Channel noChannelOnDevice = first;
  noChannelOnDevice.channelOnDevice = 1;
  noChannelOnDevice.failing = {6};
  Channel noTypeCode = first;
  noTypeCode.failing = {4};
  attach({first, silent, noDriverName, noChannelOnDevice, noTypeCode});
  rebuild();

  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.row(0).serial, u"77");
  const DeviceRow blank = list.row(1);
  EXPECT_EQ(blank.caption, u"");
  EXPECT_EQ(blank.index, 0);
  EXPECT_EQ(blank.serial, u"0");
  EXPECT_EQ(blank.firmware, u"0.0.0");
  EXPECT_EQ(blank.channel, 1);
  // Item 6 read as 0 passes the channel test; the missing type code (0) fails its test.
  EXPECT_EQ(list.row(2).channel, 3);
}

TEST_F(Rebuild, DropsEveryRowAndSelection) {
  list.add(QStringLiteral("tolmi"), 1, true);
  list.add(QStringLiteral("tolmu"), 2, true);
  attach({Channel{}, Channel{}});
  rebuild();
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.selectedCount(), 0);
}

// While a programming run is in progress nothing at all happens; the flag is read at each call.
TEST_F(Rebuild, DoesNothingWhileUpdatesAreSuspended) {
  StrictMock<MockDriverLibrary> strict;
  list.add(QStringLiteral("tolmi"), 4, true);
  DeviceListRebuild rebuilder(strict, list, cursor, DeviceFamilies::builtIn());
  rebuilder.setDoNotUpdateList(true);
  rebuilder.UpdateDeviceList();
  EXPECT_THAT(trace, IsEmpty());
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_TRUE(list.isSelected(0));

  rebuilder.setDoNotUpdateList(false);
  EXPECT_CALL(strict, qelUnloadLibrary());
  EXPECT_CALL(strict, qelInitializeLibrary());
  EXPECT_CALL(strict, qelGetNumberOfChannels(_));
  rebuilder.UpdateDeviceList();
  EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(Rebuild, RestoresCursorAndClosesTheBracketWhenALibraryCallThrows) {
  Channel c;
  attach({c, c, c});
  ON_CALL(library, qelGetChannelData(1, 5, _, _))
      .WillByDefault(testing::Throw(std::runtime_error("library fault")));
  EXPECT_THROW(rebuild(), std::runtime_error);
  EXPECT_FALSE(cursor.hourglass);
  EXPECT_EQ(list.updateDepth, 0);
  EXPECT_EQ(trace.mid(trace.size() - 2), kEpilogue);
  // The rows appended before the fault stay.
  EXPECT_EQ(list.rowCount(), 1);
}

}  // namespace
