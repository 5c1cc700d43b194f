// The window as it is laid out at 96 dpi with the default font: where every control sits, its
// font, the focus and tab order, the captions and their mnemonics, and the state after a run.
#include <QFontInfo>
#include <QSignalSpy>
#include <QTimer>

#include <thread>

#include "tests/mainform/MainFormFixture.h"

namespace {

using testing::Return;

// Compares the window with fixed tables and then changes fonts, captions and timing to see how it
// reacts. Placement is one row of the geometry table, and goToPage() brings up the page a row or
// caption belongs to, since a control is checked on the page that shows it. Runs are started
// through ProgramBtnClick(), which returns when the run has ended, so results are read straight
// after it. LargerFont repeats the size checks under other default fonts and puts the
// application's font back afterwards, because that font is shared by all tests in the process.
struct Placement {
  const char* name;
  QWidget* control;
  int page;        // the page that must show; -1 for the bottom bar
  QRect geometry;  // in window coordinates
  const char* family;
  int pixelSize;
  bool bold;
};

// Both families must be installed where the tests run, since the checks look at the font actually
// used and a substitute would fail them.
const char* const kSans = "DejaVu Sans";
const char* const kMono = "Liberation Mono";

// Steps through the window's own handlers, so from page 0 to page 3 it makes three Next clicks.
// The page must be one they can reach, or the loop does not end.
void goToPage(WizardWindow& window, int page) {
  while (window.pages->currentIndex() < page) window.NextBtnClick();
  while (window.pages->currentIndex() > page) window.BackBtnClick();
}

}  // namespace

TEST_F(MainFormFixture, EveryControlKeepsItsPlaceAndFontAtNinetySixDpi) {
  WizardWindow& window = show();
  // The pixel values below hold at this resolution only, so the test stops here at any other
  // instead of reporting every row as wrong.
  ASSERT_EQ(window.logicalDpiY(), 96);
  EXPECT_EQ(window.size(), QSize(800, 433));
  // Rows are sorted by page, so the walk only moves forward, and the bottom bar's rows are checked
  // while page 3 still shows. The numbers fit together: the pages are 377 high and the bar 56,
  // which makes the window's 433.
  const Placement placements[] = {
      {"pages", window.pages, 0, {0, 0, 800, 377}, kSans, 11, false},
      {"readmePage->header", window.readmePage->header, 0, {4, 4, 792, 41}, kSans, 11, false},
      {"readmePage->titleLabel",
       window.readmePage->titleLabel,
       0,
       {12, 12, 220, 16},
       kSans,
       13,
       true},
      {"readmeView", window.readmePage->readmeView, 0, {4, 45, 792, 328}, kMono, 12, false},
      {"devicePage->header", window.devicePage->header, 1, {4, 4, 792, 41}, kSans, 11, false},
      {"devicePage->titleLabel",
       window.devicePage->titleLabel,
       1,
       {12, 12, 329, 16},
       kSans,
       13,
       true},
      {"deviceList", window.devicePage->deviceList, 1, {4, 45, 792, 233}, kSans, 11, false},
      {"refreshButton", window.devicePage->refreshButton, 1, {16, 292, 75, 25}, kSans, 11, false},
      {"selectAllButton",
       window.devicePage->selectAllButton,
       1,
       {110, 292, 75, 25},
       kSans,
       11,
       false},
      {"selectNoneButton",
       window.devicePage->selectNoneButton,
       1,
       {204, 292, 75, 25},
       kSans,
       11,
       false},
      {"devicePage->hintLabel",
       window.devicePage->hintLabel,
       1,
       {301, 297, 370, 13},
       kSans,
       11,
       false},
      {"releaseNotesPage->titleLabel",
       window.releaseNotesPage->titleLabel,
       2,
       {12, 12, 105, 16},
       kSans,
       13,
       true},
      {"releaseNotesPage->hintLabel",
       window.releaseNotesPage->hintLabel,
       2,
       {12, 36, 299, 16},
       kSans,
       13,
       false},
      {"programButton", window.updatePage->programButton, 3, {24, 32, 80, 30}, kSans, 11, false},
      {"statusCaption", window.updatePage->statusCaption, 3, {128, 40, 39, 13}, kSans, 11, false},
      {"statusLabel", window.updatePage->statusLabel, 3, {172, 38, 350, 20}, kSans, 13, true},
      {"progressBar", window.updatePage->progressBar, 3, {24, 89, 498, 20}, kSans, 11, false},
      {"logView", window.updatePage->logView, 3, {4, 136, 792, 237}, kMono, 11, false},
      {"buttonBar", window.buttonBar, -1, {0, 377, 800, 56}, kSans, 11, false},
      {"backButton", window.backButton, -1, {488, 393, 80, 25}, kSans, 11, false},
      {"nextButton", window.nextButton, -1, {584, 393, 80, 25}, kSans, 11, false},
      {"closeButton", window.closeButton, -1, {704, 393, 80, 25}, kSans, 11, false},
  };

  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    if (placement.page >= 0) goToPage(window, placement.page);
    QWidget* control = placement.control;
    // A control's own position is relative to its parent, so it is mapped to the window before it
    // is compared with the table.
    EXPECT_EQ(QRect(control->mapTo(&window, QPoint(0, 0)), control->size()), placement.geometry);
    // QFontInfo reports the font that was really matched, where QFont would only repeat what was
    // requested.
    const QFontInfo font(control->font());
    EXPECT_EQ(font.family(), QString::fromLatin1(placement.family));
    EXPECT_EQ(font.pixelSize(), placement.pixelSize);
    EXPECT_EQ(font.bold(), placement.bold);
  }
}

TEST_F(MainFormFixture, StartsWithThePagesFocusedAndTabsThroughTheControlsInOrder) {
  WizardWindow& window = show();
  EXPECT_EQ(QApplication::focusWidget(), window.pages);
  // Controls of pages that do not show are part of the order too, and Back comes last, after Next
  // and Close, although it stands to their left.
  const QList<QWidget*> expected = {window.pages,
                                    window.readmePage->readmeView,
                                    window.devicePage->deviceList,
                                    window.devicePage->refreshButton,
                                    window.devicePage->selectAllButton,
                                    window.devicePage->selectNoneButton,
                                    window.updatePage->logView,
                                    window.updatePage->programButton,
                                    window.nextButton,
                                    window.closeButton,
                                    window.backButton};
  QList<QWidget*> chain;
  QWidget* widget = window.pages;
  // The focus chain is a ring, so the walk ends when it is back at the start; the limit of 50
  // keeps a broken ring from looping forever.
  do {
    // TabFocus is a single bit that StrongFocus also contains, so a widget that takes focus by
    // click alone is left out.
    if (widget->focusPolicy() & Qt::TabFocus) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != window.pages && chain.size() < 50);
  EXPECT_EQ(chain, expected);
}

// The icon comes from the built-in resources at the sizes a window manager is handed.
TEST_F(MainFormFixture, CarriesItsIconAtEverySizeTheWindowManagerIsHanded) {
  const QIcon icon = show().windowIcon();
  const QList<QSize> expected = {{16, 16}, {32, 32}, {64, 64}, {128, 128}};
  EXPECT_EQ(icon.availableSizes(), expected);
  for (const QSize& size : expected) {
    const QImage image = icon.pixmap(size).toImage();
    // Counts fully opaque pixels, so an empty or transparent image fails: at 16 by 16, more than
    // 64 of the 256 must be opaque.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaque, size.width() * size.height() / 4) << size.width() << " px";
  }
}

TEST_F(MainFormFixture, CaptionsAndTheirMnemonicsClickTheButtonsOfTheShowingPage) {
  WizardWindow& window = show();
  struct Caption {
    QPushButton* button;
    const char* text;
    Qt::Key mnemonic;
    int page;
  };
  // Back and Next are tried on page 1, from where both directions are possible.
  const Caption captions[] = {
      {window.devicePage->refreshButton, "&Refresh", Qt::Key_R, 1},
      {window.devicePage->selectAllButton, "Select &All", Qt::Key_A, 1},
      {window.devicePage->selectNoneButton, "Select N&one", Qt::Key_O, 1},
      {window.updatePage->programButton, "&Start Upgrade", Qt::Key_S, 3},
      {window.backButton, "<< &Back", Qt::Key_B, 1},
      {window.nextButton, "&Next >>", Qt::Key_N, 1},
  };
  EXPECT_EQ(window.closeButton->text(), QStringLiteral("Close"));
  EXPECT_EQ(window.devicePage->flashLedsAction->text(), QStringLiteral("Flash LEDs"));
  for (const Caption& caption : captions) {
    SCOPED_TRACE(caption.text);
    // Repeated in each pass, because the pass for Select None comes before the one for Start
    // Upgrade.
    window.SelectAllBtnClick();  // Start Upgrade is enabled only with a selection
    QPushButton* button = caption.button;
    EXPECT_EQ(button->text(), QString::fromLatin1(caption.text));
    // The previous pass may have clicked Back or Next and so left another page showing.
    goToPage(window, caption.page);
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Not from another page: page 0 shows neither the list's buttons nor Start Upgrade.
    if (caption.page != 1 || button->parentWidget() != window.buttonBar) {
      goToPage(window, 0);
      QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
      // A mnemonic presses the button at once but releases it about 100 ms later, and clicked
      // comes with the release. Counting without this wait would find zero even if the key had
      // worked.
      QTest::qWait(200);
      EXPECT_EQ(clicks.count(), 0);
      goToPage(window, caption.page);
    }
    // Start Upgrade is only watched: a run would leave the page.
    if (caption.button == window.updatePage->programButton)
      QObject::disconnect(button, nullptr, &window, nullptr);
    // The disconnect above removes only the connections to the window, so the spy still counts the
    // click on Start Upgrade.
    QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
    // The click may already have been counted, and wait() would then sit out its full second for
    // another one, so the count is looked at first.
    EXPECT_TRUE(clicks.count() == 1 || clicks.wait(1000));
  }
}

TEST_F(MainFormFixture, AfterASuccessfulRunBackAndNextAreHiddenAndCloseIsTheFocusedDefault) {
  WizardWindow& window = show();
  window.SelectAllBtnClick();
  goToPage(window, 3);
  window.ProgramBtnClick();
  ASSERT_EQ(window.updatePage->statusLabel->text(), QStringLiteral("Success!"));
  // isHidden() is true only for a widget that was itself hidden, whereas isVisible() would also be
  // false because of a hidden parent.
  EXPECT_TRUE(window.backButton->isHidden());
  EXPECT_TRUE(window.nextButton->isHidden());
  EXPECT_TRUE(window.closeButton->isDefault());
  EXPECT_EQ(QApplication::focusWidget(), window.closeButton);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainFormFixture, ACloseRequestDuringARunTakesEffectWhenTheRunHasEnded) {
  ON_CALL(zorva, DoProgramZorva).WillByDefault([](const QString&, int32_t) {
    // Keeps the run going well past the 50 ms after which the close request is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return 0;
  });
  WizardWindow& window = show();
  window.SelectAllBtnClick();
  goToPage(window, 3);
  // Starts as false and is set only by the timer, so the later check also proves that the timer
  // fired before ProgramBtnClick() returned.
  bool visibleAfterTheRequest = false;
  // Has to be armed before the run starts, because the next call comes back only after the run.
  // The request therefore arrives through the events handled during the run.
  QTimer::singleShot(50, &window, [&] {
    window.close();
    visibleAfterTheRequest = window.isVisible();
  });
  window.ProgramBtnClick();
  EXPECT_TRUE(visibleAfterTheRequest);
  EXPECT_EQ(window.updatePage->statusLabel->text(), QStringLiteral("Success!"));
  EXPECT_FALSE(window.isVisible());
}

// The window under the user's default font of `points`.
class LargerFont : public MainFormFixture, public testing::WithParamInterface<double> {
 protected:
  // The font is changed before the base class sets up, so that whatever the fixture creates
  // already sees the larger one.
  void SetUp() override {
    m_font = QApplication::font();
    QFont larger = m_font;
    larger.setPointSizeF(GetParam());
    QApplication::setFont(larger);
    MainFormFixture::SetUp();
  }
  // Runs in the reverse order of SetUp(), so the fixture is taken down before the font changes
  // back.
  void TearDown() override {
    MainFormFixture::TearDown();
    QApplication::setFont(m_font);
  }

 private:
  QFont m_font;
};

namespace {

// Every caption of `button` shows in full inside its frame.
void expectCaptionFits(QPushButton* button) {
  QString caption = button->text();
  // The ampersand marks the mnemonic and is not drawn, so "&Start Upgrade" is measured as "Start
  // Upgrade".
  caption.remove(u'&');
  EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption) + 2)
      << caption.toStdString();
  EXPECT_GE(button->height(), button->fontMetrics().height()) << caption.toStdString();
}

}  // namespace

TEST_P(LargerFont, GrowsTheControlsAndTheWindowButNeverBeyondTheScreen) {
  WizardWindow& window = show();
  const QRect available = window.screen()->availableGeometry();
  // The frame includes the window manager's border and title bar, which must fit on the screen as
  // well.
  EXPECT_LE(window.frameGeometry().width(), available.width());
  EXPECT_LE(window.frameGeometry().height(), available.height());
  EXPECT_GT(window.width(), 800);
  EXPECT_GT(QFontInfo(window.devicePage->titleLabel->font()).pixelSize(), 13);
  EXPECT_GT(QFontInfo(window.updatePage->logView->font()).pixelSize(), 11);
  for (QPushButton* button : {window.devicePage->refreshButton, window.devicePage->selectAllButton,
                              window.devicePage->selectNoneButton, window.updatePage->programButton,
                              window.backButton, window.nextButton, window.closeButton}) {
    // Once the window is as wide as the screen allows, the buttons can grow no further, so their
    // captions are checked only below that width.
    if (window.width() < available.width()) expectCaptionFits(button);
  }
}

INSTANTIATE_TEST_SUITE_P(Points, LargerFont, testing::Values(14.0, 24.0));

TEST_F(MainFormFixture, ALongerCaptionGrowsItsButtonAndMovesItsNeighbours) {
  WizardWindow& window = show();
  goToPage(window, 3);
  // Read before the caption changes, as the label's later position is judged against it.
  const int statusLeft = window.updatePage->statusLabel->x();
  window.updatePage->programButton->setText(QStringLiteral("Aktualisierung &starten"));
  // A new caption only posts a layout request; until it is handled, the button and its neighbours
  // keep their old geometry.
  QApplication::processEvents();
  expectCaptionFits(window.updatePage->programButton);
  EXPECT_GT(window.updatePage->statusLabel->x(), statusLeft);
  window.nextButton->setText(QStringLiteral("&Weiter zur n\u00e4chsten Seite >>"));
  QApplication::processEvents();
  expectCaptionFits(window.nextButton);
  // QRect::right() is the last pixel inside the button, so one more is the first free one: with x
  // 584 and width 80, right() is 663 and Close may start at 664.
  EXPECT_GE(window.closeButton->x(), window.nextButton->geometry().right() + 1);
}
