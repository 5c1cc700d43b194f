// The registry of device families: a family added to it takes part in the whole run (its
// callback, its package found and selected, its device programmed on the worker and restarted)
// without the engine or the resolver naming it; and which family answers for a driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/KeptDeviceList.h"
#include "mocks/MockFlashLibraries.h"
#include "platform/UiThread.h"
#include "programming/DeviceFamilies.h"
#include "programming/FirmwarePackageResolver.h"
#include "programming/ProgressLog.h"
#include "programming/UpdateEngine.h"

using namespace Qt::StringLiterals;
using testing::_;

namespace {

// A third flashing library, which records every call it is given.
class RecordingLibrary : public FlashLibraryAdapter {
 public:
  // Only a reference to the folder is kept, so the folder has to outlive the library; the tests
  // declare it first for that reason.
  explicit RecordingLibrary(const CurrentFolder& folder) : m_folder(folder) {}

  // Compares the pointer it is given with PrintfCallback, so that the log tells whether the run
  // registered that very function and not merely some callback.
  void registerOutputCallback(FlashLibraries&, printf_callback_t callback) const override {
    record(callback == PrintfCallback ? u"register PrintfCallback"_s : u"register other"_s);
  }
  // Goes through the packages in the order given and stops at the first tagged "mvdcan", so the
  // "match" records show both the order and where the search ended. With no such package the
  // result is "unknown".
  QString findPackage(FlashLibraries&, const DeviceRow& row,
                      const QList<PackageLocation>& packages) const override {
    record(u"identify "_s + QString::number(row.index));
    for (const PackageLocation& package : packages) {
      record(u"match "_s + package.iniPath);
      if (package.tag == u"mvdcan") return package.tag;
    }
    return u"unknown"_s;
  }
  // The folder is read at the moment of the call, so the record also proves that the package's
  // folder was already current when its ini file was selected.
  void selectPackage(FlashLibraries&, const QString& iniName) const override {
    record(u"select "_s + iniName + u" in "_s + m_folder.get());
  }
  // Marks the record when the call comes from a thread other than the UI thread, then prints a
  // line through PrintfCallback, as a flashing library does, so that the test can follow the text
  // to the engine's output signal. The result 0 ends up as the outcome Updated.
  int32_t program(FlashLibraries&, const DeviceRow& row) const override {
    record(u"program "_s + QString::number(row.index) + (isUiThread() ? u""_s : u" [worker]"_s));
    PrintfCallback("vdcan written\n");
    return 0;
  }
  void restart(FlashLibraries&, const DeviceRow& row) const override {
    record(u"restart "_s + QString::number(row.index));
  }

  // Returns a copy taken under the lock, because program() adds its record from the worker thread
  // while the other thread may be reading.
  QStringList calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

 private:
  // Const because the adapter's methods are const; this is why the mutex and the list are mutable.
  void record(const QString& call) const {
    std::lock_guard lock(m_mutex);
    m_calls << call;
  }

  const CurrentFolder& m_folder;
  mutable std::mutex m_mutex;
  mutable QStringList m_calls;
};

// The built-in families followed by `added`.
QList<DeviceFamily> builtInAnd(const QList<DeviceFamily>& added) {
  // Builds a new list, leaving the built-in registry as it was. The added families stand last,
  // which the tests on order and on the longest prefix rely on.
  return DeviceFamilies::builtIn().all() + added;
}

// A family on a library of its own: one adapter and one entry.
DeviceFamily vdcanFamily(const FlashLibraryAdapter& library) {
  // The entry stores the library's address without owning it, so the library must outlive each
  // registry made from this family.
  return {.drivers = {{"vdcan", Qt::CaseInsensitive, u"vdcan"_s}},
          .iniName = u"vdcanflash.ini"_s,
          .folders = {{u"mvdcan"_s, u"Vandrel VD-CAN"_s}},
          .library = &library};
}

// A family on the newer library: one entry, whose prefix also begins with the newer family's.
const DeviceFamily kTolmixFamily = {.drivers = {{"tolmix", Qt::CaseInsensitive, u"tolmix"_s}},
                                    .iniName = u"tolmixflash.ini"_s,
                                    .folders = {{u"mtolmix"_s, u"Vandrel Tolmix"_s}},
                                    .library = &zorvaLibrary()};

TEST(DeviceFamilies, AFamilyAddedToTheRegistryIsResolvedProgrammedAndRestartedByTheRun) {
  FakeCurrentFolder folder;  // "/firmware"
  RecordingLibrary third(folder);
  const DeviceFamilies families(builtInAnd({vdcanFamily(third)}));
  testing::NiceMock<MockDunroFlashLibrary> dunro;
  testing::NiceMock<MockZorvaFlashLibrary> zorva;
  FakeDeviceListView list;
  list.add(u"tolmi"_s, 1, true);
  list.add(u"vdcan"_s, 2, true);
  list.add(u"tolmu"_s, 3, true);
  list.add(u"nobody"_s, 4, true);  // no family serves it: no library may be asked about it
  {
    // The registrations must follow the order of the families. The third library is no mock and
    // stands outside this sequence; its own log is checked after the run.
    testing::InSequence registration;
    EXPECT_CALL(zorva, register_printf_callback_zorva(PrintfCallback));
    EXPECT_CALL(dunro, register_printf_callback(PrintfCallback));
  }
  EXPECT_CALL(zorva, DoProgramZorva(u"tolmi"_s, 1));
  EXPECT_CALL(dunro, DoProgram(3));
  EXPECT_CALL(zorva, cleanup_and_reset_zorva(u"tolmi"_s, 1));
  EXPECT_CALL(dunro, cleanup_and_reset(3));
  // NiceMock lets calls pass only for methods without an expectation. As tolmi's restart is
  // expected above, a restart with other arguments would fail anyway; these two lines spell out
  // which ones must not happen.
  EXPECT_CALL(zorva, cleanup_and_reset_zorva(u"nobody"_s, _)).Times(0);
  EXPECT_CALL(zorva, cleanup_and_reset_zorva(u"vdcan"_s, _)).Times(0);
  KeptDeviceList updater;
  FakeTones tones;
  FakeRunServices run;
  FirmwarePackageResolver resolver({dunro, zorva}, folder, families);
  UpdateEngine engine(updater, list, families, {dunro, zorva}, resolver, folder, tones,
                      run.services());
  QStringList output;
  QObject::connect(&engine, &UpdateEngine::output, [&](const QString& text) { output << text; });
  QList<DeviceRow> chosen;
  // The results come in this order, counted from 0, whereas the row indices here start at 1:
  // devices[1] is vdcan with row index 2.
  for (const FakeDeviceListView::Entry& entry : list.entries) chosen << entry.row;

  ASSERT_EQ(engine.run(chosen), UpdateEngine::Start::Ran);

  // The whole log is compared, so an extra call fails too, such as "identify 4" for the driver
  // without a family. The ini file in the current folder is tried first and does not carry the
  // wanted tag; the one under mvdcan does, and is selected from there.
  EXPECT_EQ(third.calls(),
            (QStringList{u"register PrintfCallback"_s, u"identify 2"_s, u"match vdcanflash.ini"_s,
                         u"match mvdcan\\vdcanflash.ini"_s,
                         u"select vdcanflash.ini in /firmware/mvdcan"_s, u"program 2 [worker]"_s,
                         u"restart 2"_s}));
  EXPECT_TRUE(output.contains(u"vdcan written\n"_s)) << output.join(u'|').toStdString();
  const QList<DeviceResult>& devices = engine.results().devices();
  ASSERT_EQ(devices.size(), 4);
  EXPECT_EQ(devices[1].tag, u"mvdcan");
  EXPECT_EQ(devices[1].outcome, DeviceOutcome::Updated);
  EXPECT_EQ(devices[2].outcome, DeviceOutcome::Updated);  // the run went on past the third family
  EXPECT_EQ(devices[3].outcome, DeviceOutcome::NoPackage);
  // The run moved to /firmware/mvdcan on the way and has to leave the current folder as it found
  // it.
  EXPECT_EQ(folder.get(), u"/firmware");
}

TEST(DeviceFamilies, EachDriverIsAnsweredByTheFamilyOfItsLongestPrefix) {
  FakeCurrentFolder folder;
  RecordingLibrary third(folder);
  // The new families come last: the longest prefix decides, not the order of the table.
  const DeviceFamilies families(builtInAnd({vdcanFamily(third), kTolmixFamily}));
  // Gives null where no family answers, so that the table can expect "no library" in the same way
  // as a library.
  const auto libraryOf = [&](const QString& canonical) -> const FlashLibraryAdapter* {
    const DeviceFamily* family = families.of(canonical);
    return family ? family->library : nullptr;
  };
  struct Case {
    QByteArray reported;
    QString canonical;
    const FlashLibraryAdapter* library;
  };
  // Both "tolmi" and "tolmix" begin "Tolmix2"; the six letters win over the five although that
  // family was added last. "tolm" is shorter than the prefixes it resembles and matches none.
  const Case cases[] = {
      {"tolmir", u"tolmir"_s, &zorvaLibrary()},
      {"TOLMIR", u"tolmi"_s, &zorvaLibrary()},  // "tolmir" is matched with its case only
      {"tolmi_usb", u"tolmi"_s, &zorvaLibrary()},
      {"Tolmix2", u"tolmix"_s, &zorvaLibrary()},
      {"Tolmu2", u"tolmu"_s, &dunroLibrary()},
      {"VDCAN_usb", u"vdcan"_s, &third},
      {"tolm", QString(), nullptr},
      {QByteArray(65, '\0'), QString(), nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(families.canonicalDriverName(c.reported), c.canonical) << c.reported.data();
    // Looks up the expected name, not the one just computed, so a wrong canonical name does not
    // also show up as a wrong library.
    EXPECT_EQ(libraryOf(c.canonical), c.library) << c.reported.data();
  }
  EXPECT_EQ(families.of(u"TOLMI"_s), nullptr);  // only canonical names have a family
  // Each library once, in the order of the families: its callback is registered once.
  EXPECT_EQ(families.libraries(),
            (QList<const FlashLibraryAdapter*>{&zorvaLibrary(), &dunroLibrary(), &third}));

  for (const QString& folderTag :
       {u"mzorva"_s, u"marvo"_s, u"marvov2"_s, u"mvdcan"_s, u"mtolmix"_s})
    EXPECT_TRUE(families.isPackageFolder(folderTag)) << folderTag.toStdString();
  // "currentdir" is the tag of a package lying directly in the current folder, not the name of a
  // subfolder, and "MARVO" shows that case counts here, unlike in most driver prefixes above.
  for (const QString& notAFolder : {u"currentdir"_s, u"unknown"_s, u"MARVO"_s, QString()})
    EXPECT_FALSE(families.isPackageFolder(notAFolder)) << notAFolder.toStdString();
  EXPECT_FALSE(DeviceFamilies::builtIn().isPackageFolder(u"mvdcan"_s));
  // A new family's package folder brings its release-notes caption.
  EXPECT_EQ(families.folderCaption(u"mvdcan"_s), u"Vandrel VD-CAN");
  EXPECT_EQ(families.folderCaption(u"currentdir"_s), QString());
  EXPECT_EQ(DeviceFamilies::builtIn().folderCaption(u"mvdcan"_s), QString());
}

TEST(DeviceFamilies, AFamilyOnAnExistingLibraryIsOneEntryAndSharesItsLibrarysCallback) {
  FakeCurrentFolder folder;  // "/firmware"
  const DeviceFamilies families(builtInAnd({kTolmixFamily}));
  testing::NiceMock<MockDunroFlashLibrary> dunro;
  testing::NiceMock<MockZorvaFlashLibrary> zorva;
  FakeDeviceListView list;
  list.add(u"tolmix"_s, 0, true);
  list.add(u"tolmi"_s, 1, true);
  // Two families share this library, so registering once per family would call it twice and fail
  // here.
  EXPECT_CALL(zorva, register_printf_callback_zorva(PrintfCallback)).Times(1);
  EXPECT_CALL(dunro, register_printf_callback(PrintfCallback)).Times(1);
  // Here 1 means no match and 0 a match. Of several ON_CALLs that fit, the latest wins, so the
  // general answer has to come before the two exceptions.
  ON_CALL(zorva, matchIniZorva(_, _, _)).WillByDefault(testing::Return(1));
  ON_CALL(zorva, matchIniZorva(u"mtolmix\\tolmixflash.ini"_s, _, _))
      .WillByDefault(testing::Return(0));
  ON_CALL(zorva, matchIniZorva(u"zorvaflash.ini"_s, _, _)).WillByDefault(testing::Return(0));
  {
    // These expectations set no action of their own, so the matches still answer as laid down
    // above. For tolmix the file in the current folder gives 1 and the one under mtolmix gives 0.
    // Only after it has been programmed is tolmi identified, whose first file already gives 0,
    // hence no search in subfolders and the tag "currentdir".
    testing::InSequence order;
    EXPECT_CALL(zorva, GetEanZorva(u"tolmix"_s, 0, _, _));
    EXPECT_CALL(zorva, matchIniZorva(u"tolmixflash.ini"_s, _, _));
    EXPECT_CALL(zorva, matchIniZorva(u"mtolmix\\tolmixflash.ini"_s, _, _));
    EXPECT_CALL(zorva, SetFilenameZorva(u"tolmixflash.ini"_s));
    EXPECT_CALL(zorva, DoProgramZorva(u"tolmix"_s, 0));
    EXPECT_CALL(zorva, GetEanZorva(u"tolmi"_s, 1, _, _));
    EXPECT_CALL(zorva, matchIniZorva(u"zorvaflash.ini"_s, _, _));
    EXPECT_CALL(zorva, SetFilenameZorva(u"zorvaflash.ini"_s));
    EXPECT_CALL(zorva, DoProgramZorva(u"tolmi"_s, 1));
  }
  KeptDeviceList updater;
  FakeTones tones;
  FakeRunServices run;
  FirmwarePackageResolver resolver({dunro, zorva}, folder, families);
  UpdateEngine engine(updater, list, families, {dunro, zorva}, resolver, folder, tones,
                      run.services());
  QList<DeviceRow> chosen;
  for (const FakeDeviceListView::Entry& entry : list.entries) chosen << entry.row;

  ASSERT_EQ(engine.run(chosen), UpdateEngine::Start::Ran);

  const QList<DeviceResult>& devices = engine.results().devices();
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].tag, u"mtolmix");
  EXPECT_EQ(devices[0].outcome, DeviceOutcome::Updated);
  EXPECT_EQ(devices[1].tag, u"currentdir");
  EXPECT_EQ(folder.get(), u"/firmware");
}

}  // namespace
