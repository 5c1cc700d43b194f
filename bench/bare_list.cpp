// Bench-only: the reference of the command line's start. A bare QCoreApplication program that
// makes the library calls `zorvaflash-update list` makes (the channel enumeration, then each
// listed device's identity and package matching) and prints one line per device, with nothing
// else: no option parsing, no model, no services.
#include <QCoreApplication>

#include <strings.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"

namespace {

// Starts from 0, so an item the library does not fill in reads as 0.
int32_t readInt(int32_t channel, int32_t item) {
  int32_t value = 0;
  qelGetChannelData(channel, item, &value, sizeof value);
  return value;
}

// The first match wins and 0 means a match, so a package in the current folder hides one in the
// subfolder.
const char* packageOfNewer(const char* driver, int32_t index) {
  int32_t v1 = 0, v2 = 0;
  GetEanZorva(driver, index, &v1, &v2);
  if (matchIniZorva("zorvaflash.ini", v1, v2) == 0) return "currentdir";
  if (matchIniZorva("mzorva\\zorvaflash.ini", v1, v2) == 0) return "mzorva";
  return "(none)";
}

// Same search as for the newer driver, but the device is identified by three numbers and there are
// two subfolders, tried in this order.
const char* packageOfOlder(int32_t index) {
  int32_t v1 = 0, v2 = 0, v3 = 0;
  GetEan(index, &v1, &v2, &v3);
  if (matchIni("dunroflash.ini", v1, v2, v3) == 0) return "currentdir";
  if (matchIni("marvo\\dunroflash.ini", v1, v2, v3) == 0) return "marvo";
  if (matchIni("marvov2\\dunroflash.ini", v1, v2, v3) == 0) return "marvov2";
  return "(none)";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qelUnloadLibrary();
  qelInitializeLibrary();
  // Stays 0 if the enumeration fills in nothing; then the heading is the whole output.
  int32_t count = 0;
  qelGetNumberOfChannels(&count);
  std::printf("INDEX SERIAL FIRMWARE DRIVER PACKAGE DEVICE\n");
  for (int32_t channel = 0; channel < count; ++channel) {
    if (readInt(channel, 6) != 0) continue;
    const int32_t type = readInt(channel, 4);
    constexpr int32_t kListed[] = {48, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74};
    // Exact values, not a range: type 48 goes on, type 50 is skipped.
    if (std::find(std::begin(kListed), std::end(kListed), type) == std::end(kListed)) continue;
    // One byte longer than the 65 the library is told of, and zeroed, so the text stays terminated
    // even when all 65 are filled.
    std::array<char, 66> driver{}, name{};
    qelGetChannelData(channel, 27, driver.data(), 65);
    const bool newer = strncasecmp(driver.data(), "tolmi", 5) == 0;
    if (!newer && strncasecmp(driver.data(), "tolmu", 5) != 0) continue;
    // The longer name is tested first, because "tolmir" also begins with "tolmi".
    const char* canonical = std::strncmp(driver.data(), "tolmir", 6) == 0 ? "tolmir"
                            : newer                                       ? "tolmi"
                                                                          : "tolmu";
    qelGetChannelData(channel, 26, name.data(), 65);
    const int32_t index = readInt(channel, 5);
    const int32_t serial = readInt(channel, 7);
    std::array<unsigned char, 8> firmware{};
    qelGetChannelData(channel, 9, firmware.data(), 8);
    const char* package = newer ? packageOfNewer(canonical, index) : packageOfOlder(index);
    // Each part is two bytes, low byte first: 44 and 1 give 44 + 256 = 300. Bytes 2 and 3 are not
    // printed.
    std::printf("%d %d %d.%d.%d %s %s %s\n", index, serial, firmware[6] | firmware[7] << 8,
                firmware[4] | firmware[5] << 8, firmware[0] | firmware[1] << 8, canonical, package,
                name.data());
  }
  return 0;
}
