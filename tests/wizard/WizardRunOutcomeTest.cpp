// The wizard's buttons and status line during a run and after each way a run ends, read off the
// real window as a user finds them: by their captions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "WizardFixture.h"

namespace {

QPushButton* buttonCaptioned(QWidget& window, const QString& caption) {
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text().remove(u'&') == caption) return button;
  ADD_FAILURE() << "no button captioned " << caption.toStdString();
  return nullptr;
}

// The status line is the buddy of its caption, as assistive tools find it.
QString statusLine(QWidget& window) {
  for (const QLabel* label : window.findChildren<QLabel*>())
    if (label->text() == u"Status:" && label->buddy())
      if (const auto* status = qobject_cast<const QLabel*>(label->buddy())) return status->text();
  ADD_FAILURE() << "no status line";
  return {};
}

// "Back disabled, Next hidden, ..." for the four buttons below the pages and Start Upgrade.
std::string buttonStates(QWidget& window) {
  std::string states;
  for (const char* caption : {"<< Back", "Next >>", "Start Upgrade", "Close"}) {
    const QPushButton* button = buttonCaptioned(window, QString::fromUtf8(caption));
    if (button == nullptr) return {};
    if (!states.empty()) states += ", ";
    states += std::string(caption) + (!button->isVisible()  ? " hidden"
                                      : button->isEnabled() ? " enabled"
                                                            : " disabled");
    // The button Enter clicks: only an enabled one can be.
    if (button->isVisible() && button->isEnabled() && button->isDefault()) states += " default";
  }
  return states;
}

struct OutcomeCase {
  const char* name;
  int32_t programResult;   // of every programming call
  bool packagesFit;        // every device has a package in the folder
  bool lockHeldElsewhere;  // another run holds the computer's run lock
  const char* status;
  const char* buttons;
  bool listSpoilt = false;  // the folder's release list has another sum for its INI file
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

const char* const kBeforeRun =
    "<< Back enabled, Next >> disabled, Start Upgrade enabled, Close enabled";

class RunOutcome : public WizardFixture, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(RunOutcome, ButtonsAndStatusSayWhatTheUserMayDoNext) {
  const OutcomeCase& c = GetParam();
  WizardWindow& window = show();
  ON_CALL(zorva, matchIniZorva).WillByDefault(testing::Return(c.packagesFit ? 0 : 1));
  ON_CALL(dunro, matchIni).WillByDefault(testing::Return(c.packagesFit ? 0 : 1));
  runServices.lock.heldElsewhere = c.lockHeldElsewhere;
  if (c.listSpoilt) {
    folder.folder = QDir::currentPath();
    QFile list(QStringLiteral("SHA256SUMS"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QByteArray(64, '0') + "  zorvaflash.ini\n");
    QFile ini(QStringLiteral("zorvaflash.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  }
  // Each programming call reads the window while the device is written.
  std::vector<std::string> whileProgramming;
  const auto readWindow = [&] {
    std::promise<void> read;
    QMetaObject::invokeMethod(&window, [&] {
      whileProgramming.push_back(buttonStates(window));
      read.set_value();
    });
    read.get_future().wait();
  };
  ON_CALL(zorva, DoProgramZorva).WillByDefault([&](const QString&, int32_t) {
    readWindow();
    return c.programResult;
  });
  ON_CALL(dunro, DoProgram).WillByDefault([&](int32_t) {
    readWindow();
    return c.programResult;
  });

  buttonCaptioned(window, QStringLiteral("Select All"))->click();
  for (int page = 1; page <= 3; ++page) buttonCaptioned(window, QStringLiteral("Next >>"))->click();
  ASSERT_EQ(buttonStates(window), kBeforeRun);

  buttonCaptioned(window, QStringLiteral("Start Upgrade"))->click();

  EXPECT_EQ(statusLine(window), QString::fromUtf8(c.status));
  EXPECT_EQ(buttonStates(window), c.buttons);
  for (const std::string& states : whileProgramming)
    EXPECT_EQ(states,
              "<< Back disabled, Next >> disabled, Start Upgrade disabled, "
              "Close disabled");
  EXPECT_EQ(whileProgramming.empty(), !c.packagesFit || c.lockHeldElsewhere || c.listSpoilt);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunOutcome,
    testing::Values(
        // Close is the one way on, and Enter takes it.
        OutcomeCase{
            "Success", 0, true, false, "Success!",
            "<< Back hidden, Next >> hidden, Start Upgrade disabled, Close enabled default"},
        // A device was written and failed: no second run over a half-updated set, no way back.
        OutcomeCase{"ProgrammingFailed", 3, true, false, "Failure!",
                    "<< Back disabled, Next >> disabled, Start Upgrade disabled, Close enabled"},
        // Nothing was written: the user may choose other devices or another folder and retry.
        OutcomeCase{"NoPackage", 0, false, false, "Failure!", kBeforeRun},
        OutcomeCase{"AnotherRunHoldsTheComputer", 0, true, true,
                    "Another update is running on this computer.", kBeforeRun},
        // Nothing was written: the folder can be mended and the run started again.
        OutcomeCase{"FolderDoesNotMatchItsReleaseList", 0, true, false,
                    "Not started: zorvaflash.ini differs from SHA256SUMS.", kBeforeRun, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A close request while a device is programmed: the window stays, the run goes on to its end,
// and then the window closes and the application's loop ends with code 0. (A quit request
// closes the windows first, so it is held back as well.)
struct CloseCase {
  const char* name;
  bool closeBox;  // else a quit request
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDuringRun : public WizardFixture, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringRun, RunGoesOnToItsEndThenTheProgramEnds) {
  using namespace std::chrono_literals;
  WizardWindow& window = show();
  std::atomic<int> programmed{0};
  // Asked for from the worker thread, as a user's click arrives while a device is written.
  const auto program = [&] {
    if (programmed++ > 0) return 0;
    if (GetParam().closeBox)
      QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
    else
      QCoreApplication::quit();
    return 0;
  };
  ON_CALL(zorva, DoProgramZorva).WillByDefault([&](const QString&, int32_t) { return program(); });
  ON_CALL(dunro, DoProgram).WillByDefault([&](int32_t) { return program(); });
  std::vector<bool> visibleWhileRestarting;
  ON_CALL(zorva, cleanup_and_reset_zorva).WillByDefault([&](const QString&, int32_t) {
    visibleWhileRestarting.push_back(window.isVisible());
    return 0;
  });
  ON_CALL(dunro, cleanup_and_reset).WillByDefault([&](int32_t) {
    visibleWhileRestarting.push_back(window.isVisible());
    return 0;
  });
  buttonCaptioned(window, QStringLiteral("Select All"))->click();
  for (int page = 1; page <= 3; ++page) buttonCaptioned(window, QStringLiteral("Next >>"))->click();
  QPushButton* start = buttonCaptioned(window, QStringLiteral("Start Upgrade"));
  ASSERT_NE(start, nullptr);
  bool runEnded = false;
  QTimer::singleShot(0, start, [&] {
    start->click();
    runEnded = true;
  });
  QTimer lostEnd;  // only if the end was lost
  lostEnd.setSingleShot(true);
  QObject::connect(&lostEnd, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  lostEnd.start(120s);

  const int exitCode = QCoreApplication::exec();

  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(runEnded);
  EXPECT_EQ(programmed, 3);
  EXPECT_EQ(visibleWhileRestarting, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseDuringRun,
                         testing::Values(CloseCase{"CloseBox", true}, CloseCase{"Quit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
