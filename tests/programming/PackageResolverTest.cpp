// Package resolution: the calls each family makes, in order, and the tag they lead to; and
// selecting a resolved package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "mocks/FakePlatform.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/FirmwarePackageResolver.h"

using testing::_;
using testing::DoAll;
using testing::InSequence;
using testing::Return;
using testing::SetArgPointee;
using testing::StrictMock;

using namespace Qt::StringLiterals;

namespace {

// The paths are in the order the resolver tries them, and a case's n-th result belongs to the n-th
// path. The part before the backslash is the tag expected on a match; a bare file name stands for
// "currentdir".
const QStringList newerPaths = {u"zorvaflash.ini"_s, u"mzorva\\zorvaflash.ini"_s};
const QStringList olderPaths = {u"dunroflash.ini"_s, u"marvo\\dunroflash.ini"_s,
                                u"marvov2\\dunroflash.ini"_s};

DeviceRow deviceRow(const QString& driverName, int deviceIndex) {
  DeviceRow row;
  row.caption = u"Device"_s;
  row.index = deviceIndex;
  row.driverName = driverName;
  return row;
}

// A result of 0 is a match; other values, positive or negative, are not. The length of
// matchResults is also the number of matching calls allowed: {1, 0} means the second path matched,
// and {0} that the second path must not be tried.
struct ResolveCase {
  const char* name;
  QString driverName;
  std::vector<int32_t> matchResults;  // of the matching calls expected, in package-table order
  QString tag;
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class Resolution : public testing::TestWithParam<ResolveCase> {
 protected:
  // StrictMock turns a call without an expectation into a failure. The resolver is built from the
  // mocks and the folder, so they are declared first and outlive it.
  StrictMock<MockDunroFlashLibrary> dunro;
  StrictMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  FirmwarePackageResolver resolver{{dunro, zorva}, folder};
};

// The identity call's result is not examined (it fails here), and its values reach every
// matching call as it left them; no call beyond those listed is allowed.
TEST_P(Resolution, MakesTheFamilysCallsInOrderUpToTheFirstMatch) {
  const ResolveCase& c = GetParam();
  // Enough for the names used in the cases: tolmi and tolmir go to the zorva library, tolmu to
  // dunro.
  const bool newer = c.driverName != u"tolmu";
  // While this object lives, the expectations declared in its scope must be met in the order they
  // are written, so the identity call has to come before the first match.
  InSequence order;
  if (newer) {
    // SetArgPointee counts arguments from zero, so the values go through the last two pointers.
    // The -7 would show a lost sign on the way to the matching call, and 90001, being above 65535,
    // a cut to 16 bits.
    EXPECT_CALL(zorva, GetEanZorva(c.driverName, 42, _, _))
        .WillOnce(DoAll(SetArgPointee<2>(-7), SetArgPointee<3>(90001), Return(-1)));
    for (size_t i = 0; i < c.matchResults.size(); ++i)
      EXPECT_CALL(zorva, matchIniZorva(newerPaths.at(i), -7, 90001))
          .WillOnce(Return(c.matchResults[i]));
  } else {
    // This family writes three values and takes no driver name, so the pointers are arguments 1 to
    // 3.
    EXPECT_CALL(dunro, GetEan(42, _, _, _))
        .WillOnce(
            DoAll(SetArgPointee<1>(11), SetArgPointee<2>(-22), SetArgPointee<3>(33), Return(-1)));
    for (size_t i = 0; i < c.matchResults.size(); ++i)
      EXPECT_CALL(dunro, matchIni(olderPaths.at(i), 11, -22, 33))
          .WillOnce(Return(c.matchResults[i]));
  }
  EXPECT_EQ(resolver.resolve(deviceRow(c.driverName, 42)), c.tag);
}

// In OlderMarvoBeforeMarvov2 the working folder gives 2, marvo gives 0, and the search ends there
// with marvov2 not asked. When each path gives a nonzero result, the tag is unknown.
INSTANTIATE_TEST_SUITE_P(
    Families, Resolution,
    testing::Values(ResolveCase{"NewerInWorkingFolder", u"tolmi"_s, {0}, u"currentdir"_s},
                    ResolveCase{"NewerInSubfolder", u"tolmir"_s, {1, 0}, u"mzorva"_s},
                    ResolveCase{"NewerNoMatch", u"tolmi"_s, {1, -3}, u"unknown"_s},
                    ResolveCase{"OlderInWorkingFolder", u"tolmu"_s, {0}, u"currentdir"_s},
                    ResolveCase{"OlderMarvoBeforeMarvov2", u"tolmu"_s, {2, 0}, u"marvo"_s},
                    ResolveCase{"OlderMarvov2", u"tolmu"_s, {1, 1, 0}, u"marvov2"_s},
                    ResolveCase{"OlderNoMatch", u"tolmu"_s, {1, 1, -1}, u"unknown"_s}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

TEST(ResolutionOfUnknownDriver, GivesUnknownWithoutAnyLibraryCall) {
  StrictMock<MockDunroFlashLibrary> dunro;
  StrictMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  FirmwarePackageResolver resolver({dunro, zorva}, folder);
  // The comparison is exact: a null name, upper case, a trailing blank and a shortened name each
  // miss. The strict mocks have no expectations here, so even an identity call would fail the
  // test.
  for (const QString& name : {QString(), u"TOLMI"_s, u"tolmu "_s, u"tolm"_s, u"vandrel"_s})
    EXPECT_EQ(resolver.resolve(deviceRow(name, 1)), u"unknown") << name.toStdString();
}

// Values left over from the previous resolution must not leak into the next one.
TEST(ResolutionIdentity, StartsFromZeroWhenTheIdentityCallWritesNothing) {
  StrictMock<MockDunroFlashLibrary> dunro;
  StrictMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  FirmwarePackageResolver resolver({dunro, zorva}, folder);
  // Checks what the pointers hold on entry and writes nothing, so the zeros must come from the
  // resolver itself.
  const auto expectZeros = [](int32_t, int32_t* v1, int32_t* v2, int32_t* v3) {
    EXPECT_EQ(*v1, 0);
    EXPECT_EQ(*v2, 0);
    EXPECT_EQ(*v3, 0);
    return 0;
  };
  InSequence order;
  // The first resolution leaves 5, 6 and 7 behind. Were they reused, expectZeros and the match
  // with 0, 0, 0 would both fail in the second.
  EXPECT_CALL(dunro, GetEan(1, _, _, _))
      .WillOnce(DoAll(SetArgPointee<1>(5), SetArgPointee<2>(6), SetArgPointee<3>(7), Return(0)));
  EXPECT_CALL(dunro, matchIni(olderPaths.at(0), 5, 6, 7)).WillOnce(Return(0));
  EXPECT_CALL(dunro, GetEan(2, _, _, _)).WillOnce(testing::Invoke(expectZeros));
  EXPECT_CALL(dunro, matchIni(olderPaths.at(0), 0, 0, 0)).WillOnce(Return(0));
  EXPECT_CALL(zorva, GetEanZorva(u"tolmir"_s, 3, _, _)).WillOnce(Return(-1));
  EXPECT_CALL(zorva, matchIniZorva(newerPaths.at(0), 0, 0)).WillOnce(Return(0));

  EXPECT_EQ(resolver.resolve(deviceRow(u"tolmu"_s, 1)), u"currentdir");
  EXPECT_EQ(resolver.resolve(deviceRow(u"tolmu"_s, 2)), u"currentdir");
  EXPECT_EQ(resolver.resolve(deviceRow(u"tolmir"_s, 3)), u"currentdir");
}

struct ApplyCase {
  const char* name;
  QString tag;
  QString driverName;
  QString folderAtSelection;  // empty: no package selected
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyTag : public testing::TestWithParam<ApplyCase> {
 protected:
  StrictMock<MockDunroFlashLibrary> dunro;
  StrictMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;  // starts in "/firmware"
  FirmwarePackageResolver resolver{{dunro, zorva}, folder};
};

// The package is selected by its bare family name only after its folder has been entered.
TEST_P(ApplyTag, EntersThePackagesFolderThenSelectsTheFamilyIni) {
  const ApplyCase& c = GetParam();
  QString folderAtSelection;
  // Runs inside the selecting call and so sees the folder at that moment; a look after apply()
  // could not tell whether the folder was entered before or after the selection.
  const auto recordFolder = [&](const QString&) {
    folderAtSelection = folder.get();
    return 0;
  };
  // With no folder named no expectation is set, and the strict mocks then fail the test on any
  // selecting call.
  const bool selects = !c.folderAtSelection.isEmpty();
  if (selects && c.driverName == u"tolmi")
    EXPECT_CALL(zorva, SetFilenameZorva(u"zorvaflash.ini"_s))
        .WillOnce(testing::Invoke(recordFolder));
  if (selects && c.driverName == u"tolmu")
    EXPECT_CALL(dunro, SetFilename(u"dunroflash.ini"_s)).WillOnce(testing::Invoke(recordFolder));

  EXPECT_EQ(resolver.apply(deviceRow(c.driverName, 1), c.tag), selects);
  EXPECT_EQ(folderAtSelection, c.folderAtSelection);
  // Restoring the folder is left to the caller.
  EXPECT_EQ(folder.get(), selects ? c.folderAtSelection : u"/firmware"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ApplyTag,
    testing::Values(ApplyCase{"NewerWorkingFolder", u"currentdir"_s, u"tolmi"_s, u"/firmware"_s},
                    ApplyCase{"OlderWorkingFolder", u"currentdir"_s, u"tolmu"_s, u"/firmware"_s},
                    ApplyCase{"Mzorva", u"mzorva"_s, u"tolmi"_s, u"/firmware/mzorva"_s},
                    ApplyCase{"Marvo", u"marvo"_s, u"tolmu"_s, u"/firmware/marvo"_s},
                    ApplyCase{"Marvov2", u"marvov2"_s, u"tolmu"_s, u"/firmware/marvov2"_s},
                    ApplyCase{"NewerUnknown", u"unknown"_s, u"tolmi"_s, QString()},
                    ApplyCase{"OlderUnknown", u"unknown"_s, u"tolmu"_s, QString()},
                    ApplyCase{"NotAFolderTag", u"zorvaflash.ini"_s, u"tolmi"_s, QString()},
                    ApplyCase{"NoFamily", u"currentdir"_s, u"vdcan"_s, QString()}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return info.param.name; });

TEST(ApplyTagFolderFailure, PropagatesWithNoPackageSelected) {
  StrictMock<MockDunroFlashLibrary> dunro;
  StrictMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  FirmwarePackageResolver resolver({dunro, zorva}, folder);
  // The fake refuses to enter this folder. The exception has to leave apply() with no SetFilename
  // call made, which the strict mocks check, and with the folder unchanged.
  folder.failOn = u"marvo"_s;
  EXPECT_THROW(resolver.apply(deviceRow(u"tolmu"_s, 1), u"marvo"_s), FolderError);
  EXPECT_EQ(folder.get(), u"/firmware");
}

}  // namespace
