// Wizard navigation and page rules over every page, selection and finished state, and the
// first page at start-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <set>

#include "app/WizardNavigation.h"
#include "mocks/QtPrinters.h"

namespace {

// Records what the logic did to the window; an unset optional is a control never touched.
class FakeWizardView : public WizardView {
 public:
  // The last index is 3, so Next on page 3 has nowhere to go and NextOnLastPageStays expects page
  // 3 again.
  int pageCount() const override { return 4; }
  int activePageIndex() const override { return page; }
  // Moves made through this call land in trace, so their order against the readme calls can be
  // checked; a test that assigns page directly leaves no entry.
  void setActivePageIndex(int index) override {
    page = index;
    trace << QStringLiteral("page %1").arg(index);
  }
  bool isUpdateSheetActive() const override { return page == 3; }
  // The release-notes page, the third, rebuilds its buttons when it is entered.
  void enterActivePage() override {
    // Counts by the page shown at the moment of the call, so the move has to come first: from page
    // 1, entering before setActivePageIndex(2) would leave the count at 0 where NextToReleaseNotes
    // expects 1.
    if (page == 2) ++rebuilds;
  }
  void setNextEnabled(bool enabled) override { next = enabled; }
  void setBackEnabled(bool enabled) override { back = enabled; }
  void setProgramEnabled(bool enabled) override { program = enabled; }
  void setStatusText(const QString& text) override { status = text; }
  int selectedDeviceCount() const override { return selected; }
  void clearReadme() override { trace << QStringLiteral("clear readme"); }
  // The prefix tells readme text from the other entries. ALargeReadmeFollowsWhileTheWindowRuns
  // cuts it off again by its 8 characters, so the two must change together.
  void appendReadmeText(const QString& text) override { trace << u"readme: " + text; }
  void closeWindow() override {
    // Closing is just a count here, so a step that goes on after closeWindow still acts on the
    // view: FinishedNextMovesOn expects one close and the move from page 1 to 2.
    ++closes;
    trace << QStringLiteral("close");
  }

  int page = 0;
  int selected = 0;
  std::optional<bool> next, back, program;
  std::optional<QString> status;
  int closes = 0;
  int rebuilds = 0;
  QStringList trace;
};

enum class Step { Next, Back, DoubleClick };

struct StepCase {
  const char* name;
  Step step;
  int fromPage;
  int selected;
  bool finished;
  int toPage;
  bool nextEnabled;
  bool backEnabled;
  int releaseNotesRebuilds;
  std::optional<QString> status;  // unset: the update page's controls are left alone
  int closes;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Navigation : public testing::TestWithParam<StepCase> {};

TEST_P(Navigation, StepsWithinThePagesAndAppliesThePageRules) {
  const StepCase& c = GetParam();
  FakeWizardView view;
  view.page = c.fromPage;
  view.selected = c.selected;
  WizardNavigation navigation(view);
  if (c.finished) navigation.setFinished();

  switch (c.step) {
    case Step::Next:
      navigation.NextBtnClick();
      break;
    case Step::Back:
      navigation.BackBtnClick();
      break;
    case Step::DoubleClick:
      navigation.ListViewDblClick();
      break;
  }

  EXPECT_EQ(view.page, c.toPage);
  // An unset optional equals neither true nor false, so this and the next check also fail when the
  // step never touched the button.
  EXPECT_EQ(view.next, c.nextEnabled);
  EXPECT_EQ(view.back, c.backEnabled);
  EXPECT_EQ(view.rebuilds, c.releaseNotesRebuilds);
  EXPECT_EQ(view.status, c.status);
  // The program button is expected to follow the selection: 2 devices give true, 0 give false. In
  // a case without a status it must not have been touched at all, which is more than being
  // disabled.
  if (c.status) {
    EXPECT_EQ(view.program, c.selected > 0);
  } else {
    EXPECT_FALSE(view.program.has_value());
  }
  EXPECT_EQ(view.closes, c.closes);
}

const QString kReady = QStringLiteral("Ready to start programming...");
const QString kNoDevices = QStringLiteral("No devices are selected.");

// Steps that cannot move still expect the page rules to be applied: NextOnLastPageStays gets its
// status and a disabled Next, BackOnFirstPageStays an enabled Next and a disabled Back.
INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    testing::Values(
        StepCase{"NextFromReadme", Step::Next, 0, 0, false, 1, true, true, 0, {}, 0},
        StepCase{"NextToReleaseNotes", Step::Next, 1, 1, false, 2, true, true, 1, {}, 0},
        StepCase{"NextToUpdateWithoutSelection", Step::Next, 2, 0, false, 3, false, true, 0,
                 kNoDevices, 0},
        StepCase{"NextToUpdateWithSelection", Step::Next, 2, 2, false, 3, false, true, 0, kReady,
                 0},
        StepCase{"NextOnLastPageStays", Step::Next, 3, 1, false, 3, false, true, 0, kReady, 0},
        StepCase{
            "BackToReleaseNotesRebuildsThem", Step::Back, 3, 1, false, 2, true, true, 1, {}, 0},
        StepCase{"BackToDeviceList", Step::Back, 2, 1, false, 1, true, true, 0, {}, 0},
        StepCase{"BackToReadme", Step::Back, 1, 0, false, 0, true, false, 0, {}, 0},
        StepCase{"BackOnFirstPageStays", Step::Back, 0, 0, false, 0, true, false, 0, {}, 0},
        StepCase{"DoubleClickActsAsNext", Step::DoubleClick, 1, 0, false, 2, true, true, 1, {}, 0},
        // After a successful run Next closes the window and still takes its step.
        StepCase{"FinishedNextOnUpdatePage", Step::Next, 3, 0, true, 3, false, true, 0, kNoDevices,
                 1},
        StepCase{"FinishedNextMovesOn", Step::Next, 1, 0, true, 2, true, true, 1, {}, 1},
        StepCase{"FinishedDoubleClick", Step::DoubleClick, 1, 0, true, 2, true, true, 1, {}, 1},
        StepCase{"FinishedDoesNotAffectBack", Step::Back, 3, 0, true, 2, true, true, 1, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationClose, ClosesTheWindowFromAnyPageAndChangesNothingElse) {
  for (int page = 0; page < 4; ++page) {
    FakeWizardView view;
    view.page = page;
    WizardNavigation navigation(view);
    navigation.CloseBtnClick();
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(view.page, page);
    // Unset means that the page rules did not run; a comparison with true or false could not show
    // that.
    EXPECT_FALSE(view.next.has_value());
  }
}

// A run that succeeds after the window has opened makes Next close it.
TEST(NavigationClose, ReadsTheFinishedFlagAtEveryNext) {
  FakeWizardView view;
  WizardNavigation navigation(view);
  navigation.NextBtnClick();
  EXPECT_EQ(view.closes, 0);
  // Set between two steps of the same object, so a flag read once at construction or at the first
  // step would leave closes at 0.
  navigation.setFinished();
  navigation.NextBtnClick();
  EXPECT_EQ(view.closes, 1);
}

class FirstPage : public testing::Test {
 protected:
  // The navigation ends with this call and the helper runs no event loop, so a test sees what
  // ShowFirstPage hands over before it returns. That suits short readmes; a long one needs a
  // navigation that stays alive.
  void show(const std::optional<QString>& readme = std::nullopt) {
    // Starting away from page 0 makes the later check for page 0 prove a move.
    view.page = 2;
    WizardNavigation navigation(view);
    if (readme)
      navigation.ShowFirstPage(*readme);
    else
      navigation.ShowFirstPage();
  }

  FakeWizardView view;
};

TEST_F(FirstPage, ShowsPageZeroAndLoadsTheReadme) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("readme.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Step one\r\nStep two\r\n");
  file.close();
  show(path);

  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(view.next, true);
  EXPECT_EQ(view.back, false);
  EXPECT_FALSE(view.status.has_value());
  EXPECT_EQ(view.rebuilds, 0);
  // Both lines are expected in one append, with a single line feed between them and none after the
  // last. The order counts too: the page changes and the box is emptied before text arrives.
  EXPECT_EQ(view.trace, (QStringList{QStringLiteral("page 0"), QStringLiteral("clear readme"),
                                     QStringLiteral("readme: Step one\nStep two")}));
}

TEST_F(FirstPage, NamesAMissingReadme) {
  QTemporaryDir dir;
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before dir is deleted at the end of the test.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  show();  // the readme of the working folder
  QDir::setCurrent(previous);
  EXPECT_EQ(view.trace.mid(1),
            (QStringList{QStringLiteral("clear readme"),
                         QStringLiteral("readme: No instructions were found - cannot find "
                                        "readme.txt")}));
}

// A readme of any size: its start is there when the window appears, the rest follows while the
// event loop runs, in the same lines.
TEST_F(FirstPage, ALargeReadmeFollowsWhileTheWindowRuns) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("readme.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QString expected;
  // The numbers 0 to 199999 have 1,088,890 digits, so the file takes 2,488,890 bytes and expected
  // holds 2,288,889 characters, 199,999 of them line feeds.
  for (int i = 0; i < 200000; ++i) {
    const QByteArray line = "line " + QByteArray::number(i);
    file.write(line + "\r\n");
    expected += (i ? u"\n" : u"") + QString::fromLatin1(line);
  }
  file.close();

  WizardNavigation navigation(view);
  navigation.ShowFirstPage(path);
  // Had everything been loaded at once, the loop below would end without a turn and prove nothing
  // about the event loop.
  ASSERT_TRUE(navigation.isLoadingReadme());
  // Counts the page and clear entries and the prefixes as well, so the figure is slightly high and
  // the check against half of expected, 1,144,444, slightly stricter.
  const qsizetype shownAtOnce = view.trace.join(QString()).size();
  while (navigation.isLoadingReadme()) QCoreApplication::processEvents();

  QString shown;
  // The pieces are joined without a separator, so a line feed lost or doubled between two appends
  // shows up in the comparison.
  for (const QString& entry : view.trace)
    if (entry.startsWith(u"readme: ")) shown += entry.sliced(8);
  EXPECT_LT(shownAtOnce, expected.size() / 2);
  EXPECT_EQ(shown, expected);
}

}  // namespace
