// Malformed bench and package files: every library refuses them with a non-zero result and
// one message on standard error per file, however often it is asked.
#include <gmock/gmock.h>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"

namespace simtest {
namespace {

using testing::HasSubstr;

using MalformedInputTest = SimulatorTest;

// Counts occurrences, not lines: a text found twice in one line counts twice. The search resumes
// one character after each hit.
size_t countLines(const std::string& text, const std::string& containing) {
  size_t count = 0;
  for (size_t at = text.find(containing); at != std::string::npos;
       at = text.find(containing, at + 1))
    ++count;
  return count;
}

// The keys every device needs, with one of them set to another value or, for "", left out.
std::string keys(const std::string& key = "", const std::string& value = "-") {
  const std::pair<std::string, std::string> all[] = {{"driver", "tolmi"},
                                                     {"type", "48"},
                                                     {"index", "0"},
                                                     {"serial", "1"},
                                                     {"firmware", "1 0 0 1"}};
  std::string text;
  // With the default arguments no name equals the empty key, so all five lines keep their normal
  // values. keys("firmware", "") drops the firmware line, and keys("type", "48x") replaces only
  // the type.
  for (const auto& [name, normal] : all)
    if (name != key || !value.empty()) text += name + " = " + (name == key ? value : normal) + "\n";
  return text;
}

TEST_F(MalformedInputTest, MalformedBenchIsRefusedByEveryLibrary) {
  // Each text has one defect in an otherwise complete bench. 2147483648 is one more than a signed
  // 32-bit number holds, and 70000 exceeds the 65535 of a 16-bit word. In the reopened section
  // case, [b] gets index 1 so that it does not clash with [a] first. The NUL case passes the
  // length 18 because a plain literal would end at the zero byte.
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"key outside a section", "serial = 1\n[a]\n" + keys(), "outside"},
      {"not an ini line", "[a]\n" + keys() + "just words\n", "line 7"},
      {"key given twice", "[a]\n" + keys() + "serial = 2\n", "twice"},
      {"indented continuation", "[a]\n" + keys() + "  plugged = no\n", "twice"},
      {"section reopened", "[a]\n" + keys() + "[b]\n" + keys("index", "1") + "[a]\nchannels = 2\n",
       "appears twice"},
      {"required key missing", "[a]\n" + keys("firmware", ""), "'firmware' is missing"},
      {"serial beyond 32 bits", "[a]\n" + keys("serial", "2147483648"), "serial"},
      {"not a number", "[a]\n" + keys("type", "48x"), "type"},
      {"no channels", "[a]\n" + keys() + "channels = 0\n", "channels"},
      {"three firmware words", "[a]\n" + keys("firmware", "1 0 1"), "firmware"},
      {"firmware word too big", "[a]\n" + keys("firmware", "1 0 70000 1"), "firmware"},
      {"name of 66 bytes", "[a]\n" + keys("driver", std::string(66, 'n')), "65 bytes"},
      {"bad escape", "[a]\n" + keys() + "device_name = bad \\q\n", "escape"},
      {"four ean values", "[a]\n" + keys() + "ean = 1 2 3 4\n", "ean"},
      {"odd piece setting", "[a]\n" + keys() + "pieces = some\n", "pieces"},
      {"same index twice", "[a]\n" + keys() + "[b]\n" + keys(), "both plugged"},
      {"line too long", "[a]\n" + keys() + "device_name = " + std::string(190, 'n') + "\n",
       "longer than"},
      {"NUL byte", "[a]\n" + keys() + std::string("device_name = a\0b\n", 18), "NUL"},
      // Found by fuzzing: such a section was read under a shortened name, so no change of it
      // could be written back.
      {"section name of 50 bytes", "[" + std::string(50, 's') + "]\n" + keys(),
       "section longer than 49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case expects its own messages, so nothing remembered from the previous bench may carry
    // over.
    startOver();
    useBench(c.text);
    testing::internal::CaptureStderr();
    // Starts at -1 so that the later check for 0 shows that the failing channel count call did
    // write its output, unlike the identity calls, which leave -7 in place.
    int32_t count = -1;
    int32_t v1 = -7, v2 = -7, v3 = -7;
    // Three rounds of four failing calls and the restart below make 13 refusals, yet only three
    // messages may appear.
    for (int call = 0; call < 3; ++call) {
      EXPECT_NE(qelInitializeLibrary(), 0);
      EXPECT_NE(qelGetNumberOfChannels(&count), 0);
      EXPECT_NE(GetEan(0, &v1, &v2, &v3), 0);
      EXPECT_NE(GetEanZorva("tolmi", 0, &v1, &v2), 0);
    }
    EXPECT_NE(cleanup_and_reset_zorva("tolmi", 0), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(v1, -7);
    // One message per library: the driver library and each flashing library load on their own.
    EXPECT_EQ(countLines(errors, "zorvaflash simulator: bench file '" + benchFile() + "'"), 3u)
        << errors;
    // The message must also name the actual defect, not just the file.
    EXPECT_THAT(errors, HasSubstr(c.says));
  }
}

TEST_F(MalformedInputTest, MalformedPackageIsReportedOncePerFileVersion) {
  // The bench is valid and the device fits the identity listed below, so only the checksum text
  // stands in the way.
  useBench(device("dev", "tolmi", 0, "7301 2"));
  write("pkg/zorvaflash.ini",
        "[package]\nfamily = zorva\nfirmware = 1 0 0 1\nimage = x.bin\n"
        "crc32 = nothex\n[identities]\na = 7301 2\n");
  testing::internal::CaptureStderr();
  for (int call = 0; call < 3; ++call) EXPECT_NE(matchIniZorva("pkg\\zorvaflash.ini", 7301, 2), 0);
  // Selecting a package succeeds even though the file is malformed; the file is judged when
  // programming starts.
  ASSERT_EQ(SetFilenameZorva("pkg\\zorvaflash.ini"), 0);
  EXPECT_NE(DoProgramZorva("tolmi", 0), 0);
  // Now the firmware key is missing, so the new message differs from the first and the two can be
  // counted apart.
  write("pkg/zorvaflash.ini", "[package]\nfamily = zorva\n");  // a new version, a new message
  EXPECT_NE(matchIniZorva("pkg\\zorvaflash.ini", 7301, 2), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  // Four calls met the first version, three matches and one programming run, but standard error
  // has one message. It shows the path with a forward slash although the callers passed a
  // backslash.
  EXPECT_EQ(countLines(errors, "package 'pkg/zorvaflash.ini': crc32"), 1u) << errors;
  EXPECT_EQ(countLines(errors, "package 'pkg/zorvaflash.ini': [package] has no 'firmware'"), 1u)
      << errors;
  // The callback output still gets the error for the programming run, even though standard error
  // stays quiet on repeats.
  EXPECT_THAT(printedText(), HasSubstr("Error: package 'pkg/zorvaflash.ini': crc32"));
}

}  // namespace
}  // namespace simtest
