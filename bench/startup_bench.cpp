// Start-up of the wizard against a bare Qt window of the same size: time from exec to the first
// frame on screen and peak memory, both programs started the same way, runs interleaved. With
// `list`, `zorvaflash-update list` against a bare QCoreApplication program making the same
// library calls, each from exec to its end; `list RUNS DEVICES` over a generated bench of that
// many devices instead of the demo's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time of the process: less swayed by other load
  double peakMiB = 0;
};

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Starts `program` with the probe preloaded and waits for it; false when it reported no frame.
bool startOnce(const std::vector<std::string>& command, Sample& sample) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // ZORVAFLASH_PRELOAD_OURS (colon-separated libraries) is loaded into our programs alone, to
  // compare with a start that loaded those libraries itself.
  std::string preload = ZORVAFLASH_STARTUP_PROBE;
  const char* ours = getenv("ZORVAFLASH_PRELOAD_OURS");
  if (ours != nullptr && (command[0] == ZORVAFLASH_GUI || command[0] == ZORVAFLASH_UPDATE))
    preload = preload + ":" + ours;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  const long long start = monotonicNs();
  setenv("ZORVAFLASH_START_NS", std::to_string(start).c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, command[0].c_str(), &actions, nullptr, argv.data(), environ);
  unsetenv("LD_PRELOAD");
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  long long ns = 0;
  if (std::sscanf(text.c_str(), "first-frame-ns %lld", &ns) != 1) return false;
  sample.seconds = static_cast<double>(ns) / 1e9;
  const auto secondsOf = [](const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
  };
  sample.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  sample.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return true;
}

// Starts `command` with its output discarded and waits for its end; false when it failed.
bool runToEnd(const std::vector<std::string>& command, Sample& sample) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const char* ours = getenv("ZORVAFLASH_PRELOAD_OURS");
  const bool preloaded = ours != nullptr && command[0] == ZORVAFLASH_UPDATE;
  if (preloaded) setenv("LD_PRELOAD", ours, 1);
  const long long start = monotonicNs();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, command[0].c_str(), &actions, nullptr, argv.data(), environ);
  if (preloaded) unsetenv("LD_PRELOAD");
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  sample.seconds = static_cast<double>(monotonicNs() - start) / 1e9;
  const auto secondsOf = [](const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
  };
  sample.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  sample.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A bench of `devices` single-channel devices of the three driver names in turn, each with the
// identity of a demo package (as list_bench.cpp generates it).
bool writeBench(const std::string& path, int devices) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const char* const drivers[] = {"tolmi", "tolmir", "tolmu"};
  for (int i = 0; i < devices; ++i)
    std::fprintf(file,
                 "[device%d]\ndevice_name = Bench device %d\ndriver = %s\ntype = 48\n"
                 "index = %d\nserial = %d\nfirmware = 1 0 2 3\nean = %s\n\n",
                 i, i, drivers[i % 3], i, 100000 + i, i % 3 == 2 ? "3 1042 1" : "7301 2");
  return std::fclose(file) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc > 1 && std::string(argv[1]) == "list";
  if (list) --argc, ++argv;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const int devices = list && argc > 2 ? std::atoi(argv[2]) : 0;
  if (!list && getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "needs a display: run it under xvfb-run\n");
    return 1;
  }
  // Both programs start in a copy of the demo with its bench, as scripts/run starts the wizard.
  std::string folder =
      (std::filesystem::temp_directory_path() / "zorvaflash-startup.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  std::filesystem::copy(ZORVAFLASH_DEMO_DIR, folder, std::filesystem::copy_options::recursive);
  if (chdir(folder.c_str()) != 0) return 1;
  setenv("ZORVAFLASH_BENCH", (folder + "/bench.ini").c_str(), 1);
  if (devices > 0 && !writeBench(folder + "/bench.ini", devices)) return 1;

  std::vector<std::vector<std::string>> programs =
      list ? std::vector<std::vector<std::string>>{{ZORVAFLASH_UPDATE, "list"},
                                                   {ZORVAFLASH_BARE_LIST}}
           : std::vector<std::vector<std::string>>{{ZORVAFLASH_GUI},
                                                   {ZORVAFLASH_BARE_WINDOW},
                                                   {ZORVAFLASH_BARE_WINDOW, "--label"},
                                                   {ZORVAFLASH_BARE_WINDOW, "--readme"}};
  std::vector<const char*> names =
      list ? std::vector<const char*>{"zorvaflash-update list", "bare list, same calls"}
           : std::vector<const char*>{"wizard (demo bench)", "bare window, same size",
                                      "bare window with one label", "readme window (fair anchor)"};
  // ZORVAFLASH_COMPARE_GUI names another build of the wizard (an earlier commit's), started in
  // the same rotation, so that before and after are measured in the same minutes.
  const char* compared = getenv("ZORVAFLASH_COMPARE_GUI");
  if (!list && compared != nullptr) {
    programs.push_back({compared});
    names.push_back("wizard, compared build");
  }
  const auto start = [list](const std::vector<std::string>& program, Sample& sample) {
    return list ? runToEnd(program, sample) : startOnce(program, sample);
  };
  const size_t count = programs.size();
  std::vector<std::vector<double>> seconds(count), cpu(count), peaks(count);
  Sample warm;
  for (const auto& program : programs) start(program, warm);  // caches warm
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < count; ++p) {
      const size_t which = (p + static_cast<size_t>(run)) % count;  // rotate which starts first
      Sample sample;
      if (!start(programs[which], sample)) {
        std::fprintf(stderr, "%s failed or showed no frame\n", names[which]);
        return 1;
      }
      seconds[which].push_back(sample.seconds);
      cpu[which].push_back(sample.cpuSeconds);
      peaks[which].push_back(sample.peakMiB);
    }
  }
  std::filesystem::remove_all(folder);

  std::printf("medians of %d interleaved runs\n", runs);
  std::printf("%-28s %10s %12s %9s\n", "", list ? "to its end" : "first frame", "peak memory",
              "CPU");
  for (size_t p = 0; p < count; ++p)
    std::printf("%-28s %9.3fs %9.1f MiB %8.3fs\n", names[p], median(seconds[p]), median(peaks[p]),
                median(cpu[p]));
  if (list) {
    std::printf("%-28s %9.2fx %+9.1f MiB %8.2fx   (goal: at most %s)\n", "list against bare",
                median(seconds[0]) / median(seconds[1]), median(peaks[0]) - median(peaks[1]),
                median(cpu[0]) / median(cpu[1]), devices > 0 ? "1.2x" : "1.5x");
    return 0;
  }
  const char* const against[] = {"", "wizard against bare", "wizard against one label",
                                 "wizard against readme window"};
  const char* const goals[] = {"", "", "", "   (goals: at most 1.05x, at most +3 MiB)"};
  for (size_t reference : {size_t{1}, size_t{2}, size_t{3}})
    std::printf("%-28s %9.2fx %+9.1f MiB %8.2fx%s\n", against[reference],
                median(seconds[0]) / median(seconds[reference]),
                median(peaks[0]) - median(peaks[reference]),
                median(cpu[0]) / median(cpu[reference]), goals[reference]);
  if (count > 4)
    std::printf("%-28s %9.2fx %+9.1f MiB %8.2fx\n", "compared against readme",
                median(seconds[4]) / median(seconds[3]), median(peaks[4]) - median(peaks[3]),
                median(cpu[4]) / median(cpu[3]));
  return 0;
}
