// The simulated interface-driver library: channel snapshot, identity items, buffer limits,
// channel handles and LEDs.
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"

namespace simtest {
namespace {

class QelDriverTest : public SimulatorTest {
 protected:
  // The odd start value shows up in a comparison if the call reports success without writing.
  static int32_t intItem(int32_t channel, int32_t item) {
    int32_t value = -12345;
    EXPECT_EQ(qelGetChannelData(channel, item, &value, sizeof value), 0) << "item " << item;
    return value;
  }
  // Returns all 65 bytes, zeros included, so comparisons also check the padding after a name.
  static std::string bytesItem(int32_t channel, int32_t item) {
    std::array<char, 65> buffer{};
    EXPECT_EQ(qelGetChannelData(channel, item, buffer.data(), 65), 0) << "item " << item;
    return {buffer.data(), buffer.size()};
  }
};

TEST_F(QelDriverTest, SnapshotListsEveryChannelOfThePluggedDevicesInOrder) {
  // The unplugged device in the middle adds no channels and leaves no gap: one from first and two
  // from dual make three.
  useBench(device("first", "tolmi", 0, "1 2", "serial = -5\ntype = 54\n") +
           device("away", "tolmi", 1, "1 3", "plugged = no\n") +
           device("dual", "tolmir", 4, "2 2", "channels = 2\nfirmware = 7 9 1 2\ntype = 60\n"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  ASSERT_EQ(qelInitializeLibrary(), 0);  // repeated calls are harmless
  int32_t count = -1;
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  ASSERT_EQ(count, 3);

  struct Expected {
    int32_t number, type, index, serial;
    std::vector<uint16_t> firmware;
  };
  // The first number restarts at 0 for each device, so channel 2 of the snapshot is number 1 of
  // dual. Type, index, serial and firmware are the same for both channels of a device.
  const Expected expected[] = {
      {0, 54, 0, -5, {1, 0, 0, 1}}, {0, 60, 4, 1000, {7, 9, 1, 2}}, {1, 60, 4, 1000, {7, 9, 1, 2}}};
  for (int32_t channel = 0; channel < 3; ++channel) {
    SCOPED_TRACE(channel);
    const Expected& e = expected[channel];
    EXPECT_EQ(intItem(channel, 6), e.number);
    EXPECT_EQ(intItem(channel, 4), e.type);
    EXPECT_EQ(intItem(channel, 5), e.index);
    EXPECT_EQ(intItem(channel, 7), e.serial);
    EXPECT_EQ(firmwareOf(channel), e.firmware);
  }
  // 6 letters and 59 zeros, or 13 characters and 52 zeros below, fill the 65 bytes.
  EXPECT_EQ(bytesItem(2, 27), std::string("tolmir") + std::string(59, '\0'));
  EXPECT_EQ(bytesItem(0, 26), "Vandrel first" + std::string(52, '\0'));
}

TEST_F(QelDriverTest, NamesAreRawBytesAndMayFillAll65WithoutZero) {
  // 63 letters plus two bytes make exactly 65, leaving no room for a closing zero; a reader of
  // this item must not rely on one.
  const std::string full = std::string(63, 'N') + "\xC3\xA9";
  useBench("[raw]\ndevice_name = " + std::string(63, 'N') +
           "\\xc3\\xA9\ndriver = tolmi\\x00junk\ntype = 48\nindex = 0\nserial = 1\n"
           "firmware = 1 0 0 1\n");
  ASSERT_EQ(qelInitializeLibrary(), 0);
  EXPECT_EQ(bytesItem(0, 26), full);
  // An escaped zero byte is part of the name: what follows it is delivered as well, 10 bytes and
  // then 55 of padding. The length is given because the literal would otherwise end at the zero.
  EXPECT_EQ(bytesItem(0, 27), std::string("tolmi\0junk", 10) + std::string(55, '\0'));
}

TEST_F(QelDriverTest, NeverWritesBeyondTheGivenSize) {
  useBench(device("one", "tolmu", 0, "1 2 3"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  // The exact number of bytes each item needs. One byte less must be refused, and the exact size
  // must be enough.
  const struct {
    int32_t item;
    int32_t size;
  } items[] = {{4, 4}, {5, 4}, {6, 4}, {7, 4}, {9, 8}, {26, 65}, {27, 65}};
  for (const auto& [item, size] : items) {
    SCOPED_TRACE(item);
    // 80 bytes leave at least 15 behind the largest item, where an overrun would disturb the 0xAA
    // pattern.
    std::array<unsigned char, 80> untouched;
    untouched.fill(0xAA);
    auto buffer = untouched;
    // Too small a size is refused as a whole; a shortened value may not be written.
    EXPECT_NE(qelGetChannelData(0, item, buffer.data(), size - 1), 0);
    EXPECT_EQ(buffer, untouched) << "written although too small";
    EXPECT_EQ(qelGetChannelData(0, item, buffer.data(), size), 0);
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xAA) << "byte " << i << " written beyond size " << size;
  }
}

TEST_F(QelDriverTest, BadArgumentsFailWithoutTouchingTheBuffer) {
  useBench(device("one", "tolmi", 0, "1 2"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  int32_t value = 77;
  EXPECT_NE(qelGetChannelData(1, 7, &value, 4), 0);   // no such channel
  EXPECT_NE(qelGetChannelData(-1, 7, &value, 4), 0);  // nor this
  // Numbers around and between the supported items, all of which must be refused rather than
  // answered with some other item.
  for (const int32_t item : {0, 3, 8, 10, 25, 28, -1})
    EXPECT_NE(qelGetChannelData(0, item, &value, 4), 0);
  // A negative size must fail too; converted to an unsigned type it would look like a huge buffer.
  EXPECT_NE(qelGetChannelData(0, 7, &value, -4), 0);
  EXPECT_NE(qelGetChannelData(0, 7, nullptr, 4), 0);
  EXPECT_EQ(value, 77);
  EXPECT_NE(qelGetNumberOfChannels(nullptr), 0);
}

TEST_F(QelDriverTest, WithoutSnapshotThereAreNoChannels) {
  useBench(device("one", "tolmi", 0, "1 2"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  ASSERT_EQ(qelUnloadLibrary(), 0);
  int32_t count = -1;
  EXPECT_NE(qelGetNumberOfChannels(&count), 0);
  // The count is set to 0 even though the call fails, so a caller that ignores the result loops
  // over nothing.
  EXPECT_EQ(count, 0);
  int32_t value = 0;
  EXPECT_NE(qelGetChannelData(0, 7, &value, 4), 0);
  // Failure of qelOpenChannel is a negative number, because positive ones are handles.
  EXPECT_LT(qelOpenChannel(0, 0), 0);
}

TEST_F(QelDriverTest, NoBenchOrAMissingFileIsAnEmptyBench) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile here.
  for (const char* bench : {static_cast<const char*>(nullptr), "", "absent/bench.ini"}) {
    SCOPED_TRACE(bench ? bench : "(unset)");
    if (bench)
      ::setenv("ZORVAFLASH_BENCH", bench, 1);
    else
      ::unsetenv("ZORVAFLASH_BENCH");
    // An absent bench is a success with zero channels, unlike a malformed one, which makes this
    // call fail.
    ASSERT_EQ(qelInitializeLibrary(), 0);
    int32_t count = -1;
    EXPECT_EQ(qelGetNumberOfChannels(&count), 0);
    EXPECT_EQ(count, 0);
  }
}

// Without ZORVAFLASH_BENCH, entering a folder is enough: its bench.ini is the bench, and a
// package's subfolder (where programming calls are made) uses its parent's.
TEST_F(QelDriverTest, WithoutTheVariableTheFolderBenchIsTheBench) {
  // The benches have one, two and three channels, so the count alone tells which was used, with 0
  // for none.
  write("bench.ini", device("root", "tolmi", 0, "1 2"));
  write("mzorva/zorvaflash.ini", "; a package folder\n");
  write("notes/readme.txt", "not a package folder\n");
  write("other/bench.ini", device("a", "tolmi", 0, "1 2") + device("b", "tolmu", 0, "1 2 3"));
  write("other/named.ini", device("n", "tolmi", 0, "1 2", "channels = 3\n"));
  // mzorva holds a package file and so uses the bench of its parent; notes holds none and gets
  // nothing. In other, its own bench.ini is used, until the variable names another file.
  const struct {
    const char* folder;
    const char* variable;
    int32_t channels;
  } cases[] = {
      {".", nullptr, 1},     {"mzorva", nullptr, 1},    {"notes", nullptr, 0},
      {"other", nullptr, 2}, {"other", "named.ini", 3}, {".", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + (c.variable ? c.variable : "(unset)"));
    if (c.variable)
      ::setenv("ZORVAFLASH_BENCH", c.variable, 1);
    else
      ::unsetenv("ZORVAFLASH_BENCH");
    // The relative name in the variable is looked up from this folder, so the change must come
    // before initialising.
    std::filesystem::current_path(folder() / c.folder);
    ASSERT_EQ(qelInitializeLibrary(), 0);
    int32_t count = -1;
    EXPECT_EQ(qelGetNumberOfChannels(&count), 0);
    EXPECT_EQ(count, c.channels);
  }
}

TEST_F(QelDriverTest, SnapshotChangesOnlyWhenInitialisedAgain) {
  useBench(device("one", "tolmi", 0, "1 2"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  // Rewriting the file does not touch the snapshot already taken; the new device appears only
  // after the next initialisation.
  useBench(device("one", "tolmi", 0, "1 2") + device("two", "tolmu", 0, "1 2 3"));
  int32_t count = 0;
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(qelInitializeLibrary(), 0);
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(QelDriverTest, OpenChannelGivesNewHandlesThatFlashLeds) {
  useBench(device("dual", "tolmir", 0, "1 2", "channels = 2\n"));
  ASSERT_EQ(qelInitializeLibrary(), 0);
  const int32_t first = qelOpenChannel(0, 0);
  const int32_t second = qelOpenChannel(1, 0);
  // Opening the same channel a second time must give a different handle, not the first one again.
  const int32_t again = qelOpenChannel(0, 0);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_NE(first, again);
  // Two channels exist, 0 and 1, so 2 is the first number out of range.
  EXPECT_LT(qelOpenChannel(2, 0), 0);
  EXPECT_LT(qelOpenChannel(-1, 0), 0);

  EXPECT_EQ(vdFlashLeds(first, 1, 500), 0);
  EXPECT_EQ(vdFlashLeds(second, 0, 0), 0);
  // The second argument may be 0 or 1 but not 2. The third may be 0 but not negative.
  EXPECT_NE(vdFlashLeds(first, 2, 500), 0);
  EXPECT_NE(vdFlashLeds(first, 1, -1), 0);
  // Zero, a negative number and a positive number that was not handed out by the calls above must
  // all be rejected.
  for (const int32_t bad : {0, -3, again + 1000}) EXPECT_NE(vdFlashLeds(bad, 1, 500), 0);
}

}  // namespace
}  // namespace simtest
