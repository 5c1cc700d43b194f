// Fuzzes building the device list from whatever the interface-driver library reports: random
// channel counts, item buffers and result codes give rows of known drivers only, one at most
// per channel, with the list's update bracket closed.
#include <QSet>
#include <QString>

#include "FuzzInput.h"
#include "devices/DeviceListRebuild.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "programming/DeviceFamilies.h"

namespace {

// Serves every item from the fuzzer's bytes.
class RandomDriverLibrary : public DriverLibrary {
 public:
  explicit RandomDriverLibrary(FuzzInput& input) : m_input(input) {}
  int32_t qelInitializeLibrary() override { return result(); }
  int32_t qelUnloadLibrary() override { return result(); }
  int32_t qelGetNumberOfChannels(int32_t* count) override {
    channels = static_cast<int32_t>(m_input.below(259)) - 2;
    *count = channels;
    return result();
  }
  int32_t qelGetChannelData(int32_t channel, int32_t, void* buffer, int32_t size) override {
    FUZZ_CHECK(channel >= 0 && channel < channels);
    FUZZ_CHECK(size > 0 && size <= 4096);
    // Some bytes of the buffer, or all, as a library might fill it.
    m_input.take(buffer, m_input.below(static_cast<size_t>(size) + 1));
    return result();
  }
  int32_t qelOpenChannel(int32_t, int32_t) override { return result(); }
  int32_t vdFlashLeds(int32_t, int32_t, int32_t) override { return result(); }

  int32_t channels = 0;

 private:
  int32_t result() { return static_cast<int32_t>(m_input.below(4)) - 2; }
  FuzzInput& m_input;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  RandomDriverLibrary library(input);
  FakeDeviceListView list;
  FakeScreenCursor cursor;
  DeviceListRebuild(library, list, cursor, DeviceFamilies::builtIn()).UpdateDeviceList();

  FUZZ_CHECK(list.updateDepth == 0);
  FUZZ_CHECK(list.rowCount() <= std::max(library.channels, 0));
  QSet<int32_t> channels;
  for (int i = 0; i < list.rowCount(); ++i) {
    const DeviceRow row = list.row(i);
    FUZZ_CHECK(row.driverName == u"tolmi" || row.driverName == u"tolmir" ||
               row.driverName == u"tolmu");
    FUZZ_CHECK(row.channel >= 0 && row.channel < library.channels);
    FUZZ_CHECK(!channels.contains(row.channel));
    channels.insert(row.channel);
    FUZZ_CHECK(row.caption.size() <= 65);
  }
  return 0;
}
