// The flashing flow shared by both simulated families.
#include "simulator/core/FlashLibrary.h"

#include <chrono>
#include <thread>

#include "simulator/core/BenchStore.h"
#include "simulator/core/Progress.h"
#include "simulator/core/Results.h"
#include "simulator/core/Text.h"

namespace sim {

namespace {

// Gives only the middle of a sentence, since program adds the "Error: " prefix and full stop
// itself, while restart hands it on as the reason for a refused edit.
std::string noDevice(const DeviceAddress& address) {
  return "no " + escapeBytes(address.driver) + " device with index " +
         std::to_string(address.index) + " is connected";
}

// A null driver, as the older library's calls pass, is reported as the Other kind, because
// driverKind needs a name to look at.
std::string notServed(const char* driver) {
  return "Error: this library does not program " +
         std::string(kindName(driver ? driverKind(driver) : DriverKind::Other)) + " devices.";
}

}  // namespace

// Without a registered callback the text is dropped. The pointer handed over belongs to text, so
// it is good only until text changes or goes away.
void FlashLibrary::Output::print(const std::string& text) const {
  if (callback) callback(text.c_str());
}

// Copies the callback under the lock and lets the lock go before anything is printed. A callback
// may therefore call registerCallback or setFilename without deadlock, and a run keeps the
// callback it started with.
FlashLibrary::Output FlashLibrary::output() const {
  const std::lock_guard lock(mutex_);
  return Output{callback_};
}

int32_t FlashLibrary::registerCallback(printf_callback_t callback) {
  const std::lock_guard lock(mutex_);
  callback_ = callback;
  return kOk;
}

// Null is stored as an empty name, so a failing call still replaces the earlier selection.
int32_t FlashLibrary::setFilename(const char* name) {
  const std::lock_guard lock(mutex_);
  filename_ = name ? name : "";
  return filename_.empty() ? kBadArgument : kOk;
}

int32_t FlashLibrary::identity(const char* driver, int32_t index, std::vector<int32_t>& out) const {
  const BenchLoad load = loadBenchReported(benchPath());
  if (!load.ok) return kBadBench;
  const auto address = load.bench->addressOf(family_, driver, index);
  if (!address) return kBadArgument;
  const Device* device = load.bench->findPlugged(*address);
  // A plugged device whose identity has the wrong length for this family counts as not found, and
  // out is left untouched.
  if (!device || device->identity.size() != identitySize(family_)) return kNotFound;
  out = device->identity;
  return kOk;
}

// Prints nothing: a missing or malformed package, one of the other family and one that doesn't
// list the identity all give kNoMatch.
int32_t FlashLibrary::match(const char* iniPath, const std::vector<int32_t>& identity) const {
  if (!iniPath) return kBadArgument;
  const PackageLoad load = loadPackage(iniPath);
  const bool fits = load.status == PackageStatus::Ok && load.package.family == family_ &&
                    load.package.fits(identity);
  return fits ? kOk : kNoMatch;
}

int32_t FlashLibrary::program(const char* driver, int32_t index) {
  std::string filename;
  {
    // The inner block ends the lock before output() takes the same mutex, which is not recursive.
    const std::lock_guard lock(mutex_);
    filename = filename_;
  }
  const Output out = output();
  if (filename.empty()) {
    out.line("Error: no firmware package selected.");
    return kNoMatch;
  }
  // The path is worked out once, so the update after the run goes to the same bench that the
  // device was read from.
  const std::string benchFile = benchPath();
  const BenchLoad load = loadBenchReported(benchFile);
  if (!load.ok) {
    out.line("Error: the interface configuration cannot be read: " + load.error + ".");
    return kBadBench;
  }
  const auto address = load.bench->addressOf(family_, driver, index);
  if (!address) {
    out.line(notServed(driver));
    return kBadArgument;
  }
  // Points into load.bench, so load must outlive each use of device below.
  const Device* device = load.bench->findPlugged(*address);
  if (!device) {
    out.line("Error: " + noDevice(*address) + ".");
    return kNotFound;
  }

  // The package is read now, relative to the current folder of this call.
  const PackageLoad packageLoad = loadPackage(filename);
  if (packageLoad.status != PackageStatus::Ok) {
    out.line(packageLoad.status == PackageStatus::Missing
                 ? "Error: firmware package '" + filename + "' not found."
                 : "Error: " + packageLoad.error + ".");
    return kNoMatch;
  }
  const Package& package = packageLoad.package;
  if (package.family != family_) {
    out.line("Error: '" + filename + "' is a package of the " +
             std::string(familyName(package.family)) + " family.");
    return kNoMatch;
  }
  if (!package.fits(device->identity)) {
    out.line("Error: package '" + filename + "' does not fit " + device->displayName() +
             " (serial " + std::to_string(device->serial) + ").");
    return kNoMatch;
  }
  RunPlan plan{.family = family_,
               .device = device->displayName(),
               .serial = device->serial,
               .package = filename,
               .from = device->firmware,
               .to = package.firmware,
               .image = package.imageName,
               .crc = package.crc,
               .result = device->programming.result,
               .failAt = device->programming.failAt};
  std::string problem;
  // Must come before progressLines, which gets the plan with the image size filled in here.
  if (!checkImage(package, &plan.imageSize, &problem)) {
    out.line("Error: " + problem + ".");
    return kBadImage;
  }

  const auto pieces = cutIntoPieces(progressLines(plan), device->programming);
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds duration(device->programming.durationMs);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Each deadline counts from start, so time spent in the callback doesn't add up. With 3000 ms
    // and 4 pieces they go out at 0, 750, 1500 and 2250 ms.
    std::this_thread::sleep_until(start + duration * i / pieces.size());
    out.print(pieces[i]);
  }
  // Waits out the last share, up to 3000 ms in that example.
  std::this_thread::sleep_until(start + duration);
  // A failing run leaves before the bench is changed, so any earlier pending firmware stays.
  if (plan.result != 0) return plan.result;

  const std::string section = device->section;
  const bool saved = updateBench(
      benchFile,
      [&](const Bench& now, std::vector<BenchChange>& changes, std::string& why) {
        const Device* current = now.find(section);
        // The bench may have changed during the run. The section must still exist, be plugged and
        // have the address the call began with, or nothing is recorded.
        if (!current || !current->plugged || current->address() != address) {
          why = "the device was disconnected during the update";
          return false;
        }
        // Only pending is set; the firmware entry keeps its old value until restart.
        changes.push_back({section, "pending", firmwareValue(package.firmware)});
        return true;
      },
      &problem);
  if (!saved) {
    out.line("Error: the new firmware could not be recorded: " + problem + ".");
    return kNotSaved;
  }
  return kOk;
}

int32_t FlashLibrary::restart(const char* driver, int32_t index) {
  const Output out = output();
  const std::string benchFile = benchPath();
  const BenchLoad load = loadBenchReported(benchFile);
  if (!load.ok) return kBadBench;
  // An early check for a wrong argument only; the device itself is looked up in the edit, from the
  // bench read under the lock.
  if (!load.bench->addressOf(family_, driver, index)) return kBadArgument;
  bool found = false;
  std::string name;
  Firmware active{};
  std::string problem;
  const bool done = updateBench(
      benchFile,
      [&](const Bench& now, std::vector<BenchChange>& changes, std::string& why) {
        const auto address = now.addressOf(family_, driver, index);
        const Device* device = address ? now.findPlugged(*address) : nullptr;
        if (!device) {
          why = address ? noDevice(*address) : "the device's library changed";
          return false;
        }
        // From here on a failure means the update could not be written, which gives kNotSaved
        // instead of kNotFound. The name and version are copied out for the messages printed after
        // the edit.
        found = true;
        name = device->displayName();
        // With nothing pending the restart still succeeds, changes no entry and reports the
        // current firmware.
        active = device->pending.value_or(device->firmware);
        if (device->pending) {
          // Both changes belong to one edit, and the file is replaced by a rename, so other
          // processes see both or neither.
          changes.push_back({device->section, "firmware", firmwareValue(*device->pending)});
          changes.push_back({device->section, "pending", ""});
        }
        return true;
      },
      &problem);
  if (!done) {
    out.line("Error: " + problem + ".");
    return found ? kNotSaved : kNotFound;
  }
  out.line("Resetting " + name + "...");
  // Words 5 0 2 1 are shown here as "1.2.5".
  out.line("Device restarted, firmware " + showFirmware(active) + " active.");
  return kOk;
}

}  // namespace sim
