// The two rules of `update` that a script relies on: only a yes word confirms the question (in
// the user's language too), and exit 0 only when every device was programmed and came back.
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "cli/Commands.h"
#include "history/record/DeviceResult.h"

using namespace Qt::StringLiterals;

namespace {

TEST(UpdateQuestion, OnlyAYesWordConfirms) {
  // Case is ignored, and so is white space around the word, including a carriage return left at
  // the end of the line.
  for (const QString& yes : {u"y"_s, u"Y"_s, u"yes"_s, u"YES"_s, u"Yes"_s, u" y \r"_s})
    EXPECT_TRUE(confirmsUpdate(yes)) << yes.toStdString();
  // The whole answer has to match, so "yy" and "yes please" are refused although they start like a
  // yes. An empty answer is a no. "j" and "ja" are refused here because no German translation is
  // installed.
  for (const QString& no : {u""_s, u" "_s, u"n"_s, u"no"_s, u"N"_s, u"j"_s, u"ja"_s, u"yy"_s,
                            u"y es"_s, u"yes please"_s, u"\x1b[A"_s, u"0"_s})
    EXPECT_FALSE(confirmsUpdate(no)) << no.toStdString();
}

TEST(UpdateQuestion, GermanYesWordsConfirmBesideTheEnglishOnes) {
  // Held in a variable so that it lives through the checks below.
  const auto translations = installTranslations(QLocale(QLocale::German, QLocale::Germany));
  for (const QString& yes : {u"j"_s, u"J"_s, u"ja"_s, u"JA"_s, u"y"_s, u"yes"_s})
    EXPECT_TRUE(confirmsUpdate(yes)) << yes.toStdString();
  // "jein" starts with the "j" that confirms alone, which shows that the first letter is not
  // enough.
  for (const QString& no : {u""_s, u"n"_s, u"nein"_s, u"jein"_s})
    EXPECT_FALSE(confirmsUpdate(no)) << no.toStdString();
}

// Sets just the two fields these cases vary; the others keep their defaults.
DeviceResult device(DeviceOutcome outcome, AfterRestart after) {
  DeviceResult result;
  result.outcome = outcome;
  result.afterRestart = after;
  return result;
}

TEST(UpdateExitCode, ZeroOnlyWhenEveryDeviceWasProgrammedAndCameBack) {
  const DeviceResult good = device(DeviceOutcome::Updated, AfterRestart::Found);
  // A device counts as good only with `Updated` and `Found` together: either one alone gives
  // `kSomeFailed`. A missing serial does the same even when every listed device is good. An
  // interruption outranks the devices' results: `{good}` alone gives `kAllProgrammed`, but with
  // `interrupted` set it gives `kInterrupted`.
  const struct {
    const char* what;
    QList<DeviceResult> devices;
    bool interrupted;
    bool serialMissing;
    int code;
  } cases[] = {
      {"all back", {good, good}, false, false, kAllProgrammed},
      {"missing after restart",
       {good, device(DeviceOutcome::Updated, AfterRestart::Missing)},
       false,
       false,
       kSomeFailed},
      {"not checked",
       {device(DeviceOutcome::Updated, AfterRestart::NotChecked)},
       false,
       false,
       kSomeFailed},
      {"failed",
       {device(DeviceOutcome::ProgrammingFailed, AfterRestart::Found), good},
       false,
       false,
       kSomeFailed},
      {"no longer attached",
       {good, device(DeviceOutcome::NotAttached, AfterRestart::Missing)},
       false,
       false,
       kSomeFailed},
      {"no package",
       {device(DeviceOutcome::NoPackage, AfterRestart::Found)},
       false,
       false,
       kSomeFailed},
      {"a serial named was missing", {good}, false, true, kSomeFailed},
      {"interrupted",
       {good, device(DeviceOutcome::Stopped, AfterRestart::Found)},
       true,
       false,
       kInterrupted},
      {"interrupted after every device", {good}, true, false, kInterrupted},
  };
  for (const auto& c : cases)
    EXPECT_EQ(updateExitCode(c.devices, c.interrupted, c.serialMissing), c.code) << c.what;
}

}  // namespace
