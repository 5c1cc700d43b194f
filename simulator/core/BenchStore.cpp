// Locked read-modify-write of the bench file.
#include "simulator/core/BenchStore.h"

#include "simulator/core/Files.h"
#include "simulator/core/IniText.h"

namespace sim {

// Rewrites the bench file through an edit callback, holding the lock from before the read until
// after the replacement so that no other updater's change is lost. The edit sees a freshly parsed
// bench, never the loadBench cache. Any failure before the final replacement leaves the file
// untouched.
bool updateBench(const std::string& path, const BenchEdit& edit, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (path.empty()) return fail("no bench file (ZORVAFLASH_BENCH is not set)");
  // A separate file is locked because replaceFile puts a new inode at path, and a lock on the old
  // one would no longer exclude anybody.
  const FileLock lock(path + ".lock");
  if (!lock.locked()) return fail(lock.error());
  const FileRead file = readFile(path);
  if (file.status == ReadStatus::Missing) return fail("bench file '" + path + "' does not exist");
  if (file.status == ReadStatus::Failed) return fail(file.error);
  std::string problem;
  const auto bench = parseBench(file.content, &problem);
  if (!bench) return fail("bench file '" + path + "': " + problem);

  std::vector<BenchChange> changes;
  if (!edit(*bench, changes, problem)) return fail(problem);
  std::string text = file.content;
  for (const auto& change : changes) {
    auto changed = setIniValue(text, change.section, change.key, change.value);
    if (!changed)
      return fail("cannot set " + change.key + " in [" + change.section + "] of '" + path + "'");
    text = std::move(*changed);
  }
  if (!parseBench(text, &problem))
    return fail("refused, the bench would become invalid: " + problem);
  // When the edits change nothing, the file is not rewritten and keeps its version.
  return text == file.content || replaceFile(path, text, error);
}

}  // namespace sim
