// Updating the bench file: edits that keep the rest of the file, refusal of edits that would
// break it, and no lost update when two processes change it at once.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SimulatorFixture.h"
#include "simulator/core/BenchStore.h"
#include "simulator/core/IniText.h"

namespace simtest {
namespace {

using BenchStoreTest = SimulatorTest;

// Sets one key of one section under the lock.
bool setKey(const std::string& path, const std::string& section, const std::string& key,
            const std::string& value, std::string* error = nullptr) {
  return sim::updateBench(
      path,
      [&](const sim::Bench&, std::vector<sim::BenchChange>& changes, std::string&) {
        // Only queues the change and never fails, so a refusal seen through setKey comes from
        // updateBench itself.
        changes.push_back({section, key, value});
        return true;
      },
      error);
}

TEST(IniEditTest, SetValueReplacesOrAddsOneLineAndKeepsTheRest) {
  // The key is spelled "Key" but looked up as "key", and the text ends without a newline, so
  // adding to [c] must first end the line "y = 3".
  const std::string text = "; head\n[a]\nKey = 1 ; why\n\n[b]\n# about b\nx = 2\n\n[c]\ny = 3";
  const struct {
    const char* section;
    const char* key;
    const char* value;
    // nullopt marks a refused edit: a section that does not exist, or a value whose line break
    // would smuggle in a second key.
    std::optional<std::string> expected;
  } cases[] = {
      {"a", "key", "9", "; head\n[a]\nKey = 9\n\n[b]\n# about b\nx = 2\n\n[c]\ny = 3"},
      {"b", "z", "new",
       "; head\n[a]\nKey = 1 ; why\n\n[b]\n# about b\nx = 2\nz = new\n\n[c]\ny = 3"},
      {"c", "z", "", "; head\n[a]\nKey = 1 ; why\n\n[b]\n# about b\nx = 2\n\n[c]\ny = 3\nz =\n"},
      {"d", "x", "1", std::nullopt},
      {"a", "key", "1\nevil = 1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "." + c.key);
    EXPECT_EQ(sim::setIniValue(text, c.section, c.key, c.value), c.expected);
  }
  // An added line takes over the CRLF ending of the text around it.
  EXPECT_EQ(sim::setIniValue("[a]\r\nx = 1\r\n", "a", "y", "2"), "[a]\r\nx = 1\r\ny = 2\r\n");
  // The INI reader trims a form feed or vertical tab as it trims a space: such a key is the same
  // key, replaced in place rather than added a second time (which the bench would refuse).
  const auto edited = sim::setIniValue("[a]\nx\f = 1\n\vy = 3\n", "a", "x", "2");
  ASSERT_TRUE(edited.has_value());
  // The text holds a single x, so a second "x = 2" line would make the count 2.
  EXPECT_EQ(std::count(edited->begin(), edited->end(), 'x'), 1) << *edited;
  EXPECT_NE(edited->find("= 2"), std::string::npos) << *edited;
}

TEST_F(BenchStoreTest, UpdateKeepsCommentsAndUnknownKeys) {
  const std::string before = "; my bench\n" + device("one", "tolmi", 0, "1 2", "colour = red\n") +
                             "\n; second\n" + device("two", "tolmu", 0, "1 2 3");
  useBench(before);
  ASSERT_TRUE(setKey(benchFile(), "one", "pending", "3 0 2 1"));
  const std::string after = read("bench.ini");
  std::string expected = before;
  // 13 is the length of "colour = red\n", so the new key is expected directly below that line,
  // ahead of the second device's comment.
  expected.insert(expected.find("colour = red\n") + 13, "pending = 3 0 2 1\n");
  EXPECT_EQ(after, expected);
  const auto entries = std::filesystem::directory_iterator(folder());
  // A temporary file left behind by the update would make this 3.
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 2) << "only bench.ini and its lock";
}

TEST_F(BenchStoreTest, RefusesEditsThatWouldBreakTheBench) {
  useBench(device("one", "tolmi", 0, "1 2") + device("two", "tolmi", 1, "1 3"));
  const std::string before = read("bench.ini");
  const struct {
    const char* section;
    const char* key;
    const char* value;
    // Part of the message the refusal must give; index 0 for "two" collides with "one", which
    // already holds it.
    const char* why;
  } cases[] = {
      {"one", "serial", "twelve", "serial"},
      {"one", "firmware", "1 2 3", "firmware"},
      {"two", "index", "0", "both plugged"},
      {"nobody", "serial", "1", "nobody"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string error;
    EXPECT_FALSE(setKey(benchFile(), c.section, c.key, c.value, &error));
    EXPECT_THAT(error, testing::HasSubstr(c.why));
    // Checked after each refusal, so the next case also starts from the unchanged bench.
    EXPECT_EQ(read("bench.ini"), before);
  }
  EXPECT_FALSE(setKey((folder() / "absent.ini").string(), "one", "serial", "1"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "absent.ini"));
}

TEST_F(BenchStoreTest, TwoProcessesUpdatingAtOnceLoseNothing) {
  useBench(device("one", "tolmi", 0, "1 2", "counter = 0\n") + device("two", "tolmu", 0, "1 2 3"));
  constexpr int kRounds = 40;
  // The counter is read inside the callback, while updateBench holds the lock, so reading and
  // writing form one step. Read outside it, both processes could see 7 and both write 8, losing
  // one increment.
  auto increment = [&](const std::string& section) {
    return sim::updateBench(
        benchFile(),
        [&](const sim::Bench&, std::vector<sim::BenchChange>& changes, std::string& error) {
          const auto document = sim::parseIni(read("bench.ini"), &error);
          if (!document) return false;
          const int count = std::stoi(*document->find("one")->find("counter"));
          changes.push_back({"one", "counter", std::to_string(count + 1)});
          // Each child also writes a section of its own, so edits of different devices compete as
          // well as those of the shared counter.
          changes.push_back({section, "serial", std::to_string(count)});
          return true;
        },
        nullptr);
  };
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    // The child must leave through _exit: returning would run the rest of the test program a
    // second time. Its exit status is how the parent learns of a failed update.
    if (children[child] == 0) {
      bool ok = true;
      // increment stands left of &&, so a failed round does not skip the later ones.
      for (int round = 0; round < kRounds; ++round) ok = increment(child ? "two" : "one") && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal counts as a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto bench = sim::parseIni(read("bench.ini"), nullptr);
  ASSERT_TRUE(bench);
  // Two children of 40 rounds each must reach 80; every lost update would leave the counter one
  // lower.
  EXPECT_EQ(*bench->find("one")->find("counter"), std::to_string(2 * kRounds));
}

}  // namespace
}  // namespace simtest
