// The release-notes page without widgets: captions, the folder list, the buttons for the device
// list, and the file a button opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMap>

#include <vector>

#include "firmware/ReleaseNotes.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/FirmwarePackageResolver.h"

using testing::_;
using testing::NiceMock;

using namespace Qt::StringLiterals;

// Found by argument lookup: the type is in the global namespace.
void PrintTo(const ReleaseNotesButtonPlace& b, std::ostream* os) {
  *os << b.tag.toStdString() << " \"" << b.caption.toStdString() << "\" at " << b.geometry.x()
      << ',' << b.geometry.y() << ' ' << b.geometry.width() << 'x' << b.geometry.height();
}

namespace {

// Tags match whole and case-sensitively: "MZorva" and "marvo " with its trailing space get the
// same "unknown" as a null string, while "mzorva" and "marvo" have captions.
TEST(ReleaseNotesCaption, ExactTagsOnly) {
  NiceMock<MockDunroFlashLibrary> dunro;
  NiceMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  const FirmwarePackageResolver packages({dunro, zorva}, folder);
  const std::vector<std::pair<QString, QString>> cases = {
      {u"currentdir"_s, u"Release Notes"_s},
      {u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s},
      {u"marvov2"_s, u"Vandrel Marvo v2/Plexo Light/Mini Tarn"_s},
      {u"mzorva"_s, u"Vandrel Faldor/Gorvin v2/Nimbet"_s},
      {u"MZorva"_s, u"unknown"_s},
      {u"marvo "_s, u"unknown"_s},
      {u"unknown"_s, u"unknown"_s},
      {QString(), u"unknown"_s},
  };
  for (const auto& [tag, caption] : cases)
    EXPECT_EQ(packages.releaseNotesCaption(tag), caption) << tag.toStdString();
}

TEST(ReleaseNotesList, StaysSortedIgnoringCaseAndIgnoresDuplicates) {
  QStringList list;
  // An entry that differs only in case from one already present is dropped, so the first spelling
  // stays: "MZORVA" comes after "mzorva" and "B" after "b", and seven insertions leave five
  // entries.
  for (const QString& entry :
       {u"mzorva"_s, u"b"_s, u"currentdir"_s, u"A"_s, u"MZORVA"_s, u"marvo"_s, u"B"_s})
    addSortedIgnoringCase(list, entry);
  EXPECT_EQ(list, (QStringList{u"A"_s, u"b"_s, u"currentdir"_s, u"marvo"_s, u"mzorva"_s}));
}

// Without a resolver: the selection and the tags alone decide the buttons.
TEST(ReleaseNotesButtons, FromTheSelectedRowsTagsWithTheirCaptions) {
  // A stand-alone caption function, so the expected text shows which tag each button asked for.
  const auto caption = [](const QString& tag) { return u"caption of "_s + tag; };
  EXPECT_TRUE(releaseNotesButtons({}, caption).isEmpty());
  // Neither condition is enough alone: a selected row tagged "unknown" and an unselected row with
  // a real tag both give nothing.
  EXPECT_TRUE(releaseNotesButtons({{u"unknown"_s, true}, {u"marvo"_s, false}}, caption).isEmpty());
  const auto buttons = releaseNotesButtons({{u"mzorva"_s, true},
                                            {u"unknown"_s, true},
                                            {u"MZorva"_s, true},
                                            {u"marvov2"_s, false},
                                            {u"currentdir"_s, true}},
                                           caption);
  // Of the five rows, "unknown" and the unselected "marvov2" drop out, and "MZorva" merges into
  // the earlier "mzorva". Places follow the sorted order, not the row order: the top is 80 + 32 *
  // i, so 80 and 112, which leaves 7 pixels between buttons 25 high.
  EXPECT_THAT(buttons, testing::ElementsAre(
                           ReleaseNotesButtonPlace{u"currentdir"_s, u"caption of currentdir"_s,
                                                   QRect(8, 80, 250, 25)},
                           ReleaseNotesButtonPlace{u"mzorva"_s, u"caption of mzorva"_s,
                                                   QRect(8, 112, 250, 25)}));
}

// A bench of devices: each device's identity is its index, and it fits at most one INI path.
class ReleaseNotesRebuild : public testing::Test {
 protected:
  void SetUp() override {
    // The device index comes back as the first identity value, which is how the match calls below
    // tell which device is meant. A result of 0 stands for success.
    ON_CALL(zorva, GetEanZorva)
        .WillByDefault([](const QString&, int32_t index, int32_t* v1, int32_t*) {
          *v1 = index;
          return 0;
        });
    // Returns 0 for a match and 1 otherwise. A device missing from `fits` yields an empty string,
    // which equals no real path, so no package is found for it.
    ON_CALL(zorva, matchIniZorva).WillByDefault([this](const QString& path, int32_t v1, int32_t) {
      return fits.value(v1) == path ? 0 : 1;
    });
    ON_CALL(dunro, GetEan).WillByDefault([](int32_t index, int32_t* v1, int32_t*, int32_t*) {
      *v1 = index;
      return 0;
    });
    ON_CALL(dunro, matchIni)
        .WillByDefault([this](const QString& path, int32_t v1, int32_t, int32_t) {
          return fits.value(v1) == path ? 0 : 1;
        });
  }

  // `iniPath` empty: no package fits the device.
  void addDevice(const QString& driver, int index, const QString& iniPath, bool selected) {
    // `fits` is keyed by index alone and serves both libraries, so devices within one test need
    // different indexes even when their drivers differ.
    devices.add(driver, index, selected);
    if (!iniPath.isEmpty()) fits.insert(index, iniPath);
  }

  void rebuild() {
    // The whole list is assigned anew, so nothing from an earlier call survives. Call this after
    // the rows, selection and expectations are set up.
    buttons = releaseNotesButtons(resolveEveryRow(devices, packages), [this](const QString& tag) {
      return packages.releaseNotesCaption(tag);
    });
  }

  QMap<int32_t, QString> fits;
  NiceMock<MockDunroFlashLibrary> dunro;
  NiceMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  // Built from the two mocks and the folder, so it has to be declared after them: members are
  // initialised in declaration order.
  FirmwarePackageResolver packages{{dunro, zorva}, folder};
  FakeDeviceListView devices;
  QList<ReleaseNotesButtonPlace> buttons;
};

TEST_F(ReleaseNotesRebuild, OneButtonPerFolderInTagOrderWhateverTheRowOrder) {
  // The rows arrive as mzorva, currentdir, marvo, the reverse of no sorted order, so a list left
  // in row order would fail. A path without a folder part counts as "currentdir".
  addDevice(u"tolmi"_s, 1, u"mzorva\\zorvaflash.ini"_s, true);
  addDevice(u"tolmu"_s, 2, u"dunroflash.ini"_s, true);
  addDevice(u"tolmu"_s, 3, u"marvo\\dunroflash.ini"_s, true);
  rebuild();
  using B = ReleaseNotesButtonPlace;
  EXPECT_THAT(buttons,
              testing::ElementsAre(
                  B{u"currentdir"_s, u"Release Notes"_s, QRect(8, 80, 250, 25)},
                  B{u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s, QRect(8, 112, 250, 25)},
                  B{u"mzorva"_s, u"Vandrel Faldor/Gorvin v2/Nimbet"_s, QRect(8, 144, 250, 25)}));
}

TEST_F(ReleaseNotesRebuild, DevicesSharingAFolderShareOneButton) {
  // The first device is matched through the other library than the two after it, yet all three
  // paths have no folder part and so share the tag "currentdir".
  addDevice(u"tolmir"_s, 1, u"zorvaflash.ini"_s, true);
  addDevice(u"tolmu"_s, 2, u"dunroflash.ini"_s, true);
  addDevice(u"tolmu"_s, 3, u"dunroflash.ini"_s, true);
  rebuild();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0].tag, u"currentdir");
}

// Every row is resolved, selected or not; only selected rows with a package give a button.
TEST_F(ReleaseNotesRebuild, ResolvesUnselectedRowsButGivesThemNoButton) {
  addDevice(u"tolmi"_s, 1, QString(), true);                      // selected, no package
  addDevice(u"tolmu"_s, 2, u"marvov2\\dunroflash.ini"_s, false);  // unselected
  addDevice(u"tolmir"_s, 3, u"zorvaflash.ini"_s, false);          // unselected
  // Without an action of its own, each expectation falls back to the default from SetUp, so
  // identities still reach the match calls. It also demands exactly one call, and a call with
  // other arguments fails the test.
  EXPECT_CALL(zorva, GetEanZorva(u"tolmi"_s, 1, _, _));
  EXPECT_CALL(zorva, GetEanZorva(u"tolmir"_s, 3, _, _));
  EXPECT_CALL(dunro, GetEan(2, _, _, _));
  // One identity read for device 2 leads to three path comparisons.
  EXPECT_CALL(dunro, matchIni(_, 2, _, _)).Times(3);
  rebuild();
  EXPECT_TRUE(buttons.empty());
}

TEST_F(ReleaseNotesRebuild, ASecondArrivalReplacesButtonsAndList) {
  addDevice(u"tolmi"_s, 1, u"mzorva\\zorvaflash.ini"_s, true);
  addDevice(u"tolmu"_s, 2, u"marvo\\dunroflash.ini"_s, false);
  rebuild();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0].tag, u"mzorva");

  // These numbers are row positions, not device indexes: row 0 is device 1 and row 1 is device 2.
  devices.setSelected(0, false);
  devices.setSelected(1, true);
  rebuild();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0].tag, u"marvo");
  // Places are counted from the top on each rebuild, so "marvo" takes the first place at 80 that
  // "mzorva" held before.
  EXPECT_EQ(buttons[0].geometry, QRect(8, 80, 250, 25));
}

}  // namespace
