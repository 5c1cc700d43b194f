// The wizard's Start Upgrade and `zorvaflash-update update` over the same devices make the same
// library calls in the same order, on the same threads and in the same folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/WizardWindow.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RunPrinter.h"
#include "devices/DeviceModel.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/RecordingFlashLibraries.h"
#include "platform/UiThread.h"
#include "programming/UpdateCore.h"

namespace {

using Journal = std::vector<std::string>;

// Both flashing libraries, recording every call with its arguments, the thread and the folder.
// Device packages: index 0 of the newer family fits "mzorva", index 1 of the older the working
// folder; the others fit nothing.
class JournalLibraries : public RecordingFlashLibraries {
 public:
  explicit JournalLibraries(CurrentFolder& folder) {
    record = [this, &folder](const std::string& call) {
      std::lock_guard lock(m_mutex);
      m_journal.push_back(call + " in " + folder.get().toStdString() +
                          (isUiThread() ? "" : " [worker]"));
    };
    identify = [](int32_t index, int32_t* v1, int32_t* v2, int32_t* v3) {
      *v1 = index, *v2 = 2, *v3 = 3;
    };
    match = [](const QString& ini, int32_t v1) {
      return (ini == u"dunroflash.ini" && v1 == 1) || (ini == u"mzorva\\zorvaflash.ini" && v1 == 0)
                 ? 0
                 : 1;
    };
    program = [](int32_t index) {
      if (index == 0) PrintfCallback("programming\n");  // the newer family's device
      return 0;
    };
  }

  // Empties the journal as it returns it, so each call yields just the entries since the one
  // before.
  Journal take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_journal, {});
  }

 private:
  std::mutex m_mutex;
  Journal m_journal;
};

// One side's libraries and services, with the same three devices attached.
struct Bench {
  // The body runs after all members are built, core included, so the devices are attached to a
  // finished core.
  Bench() {
    driver.devices = {{"tolmi", 0, "Vandrel USB-CAN Compact", 104217},
                      {"tolmu", 1, "Vandrel Marvo", 310552},
                      {"tolmir", 2, "Vandrel PCIe-CAN Dual", 208841}};
  }
  FakeDriverLibrary driver;
  FakeCurrentFolder folder;
  JournalLibraries libraries{folder};
  FakeTones tones;
  FakeScreenCursor cursor;
  FakeDocumentOpener opener;
  FakeRunServices run;
  // One object serves as both libraries, so calls to the two families share one journal and their
  // relative order is kept. Members are built in the order declared, so core has to stay below
  // everything it is given.
  UpdateCore core{driver, {libraries, libraries}, folder, tones, cursor, run.services()};
};

TEST(SameRun, WizardAndCommandLineMakeTheSameLibraryCalls) {
  QTemporaryDir workdir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(workdir.path());

  Bench wizardBench;
  WizardWindow window(wizardBench.core, {wizardBench.driver,
                                         {wizardBench.libraries, wizardBench.libraries},
                                         wizardBench.folder,
                                         wizardBench.opener,
                                         wizardBench.cursor,
                                         wizardBench.run.history,
                                         QString()});
  window.show();
  wizardBench.core.devices.setSelected(0, true);
  wizardBench.core.devices.setSelected(1, true);
  for (int page = 0; page < 3; ++page) window.NextBtnClick();
  wizardBench.libraries.take();  // the release-notes page resolved every device
  window.findChild<QPushButton*>(QStringLiteral("programButton"))->click();
  const Journal fromWizard = wizardBench.libraries.take();

  Bench cliBench;
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int exitCode;
  {
    Console console(false, discard, discard);
    RunPrinter printer(cliBench.core.engine, console, false);
    CommandContext context{cliBench.core, QString()};
    exitCode =
        updateDevices(context, printer, {QStringLiteral("104217"), QStringLiteral("310552")}, true);
  }
  ::close(discard);
  const Journal fromCommandLine = cliBench.libraries.take();
  QDir::setCurrent(previous);

  EXPECT_EQ(exitCode, kAllProgrammed);
  EXPECT_EQ(fromCommandLine, fromWizard);
  // The journal holds the run, not nothing: both devices programmed on a worker and restarted.
  const Journal expectedSteps = {
      "DoProgramZorva(tolmi, 0) in /firmware/mzorva [worker]", "DoProgram(1) in /firmware [worker]",
      "cleanup_and_reset_zorva(tolmi, 0) in /firmware", "cleanup_and_reset(1) in /firmware"};
  for (const std::string& step : expectedSteps)
    EXPECT_NE(std::find(fromWizard.begin(), fromWizard.end(), step), fromWizard.end()) << step;
}

}  // namespace
