// The window as it is laid out at 96 dpi with the default font: where every control sits, its
// font, the focus and tab order, the captions and their mnemonics, and the state after a run.
#include <QFontInfo>
#include <QSignalSpy>
#include <QTimer>

#include <thread>

#include "tests/mainform/MainFormFixture.h"

namespace {

using testing::Return;

struct Placement {
  const char* name;
  QWidget* control;
  int page;        // the page that must show; -1 for the bottom bar
  QRect geometry;  // in window coordinates
  const char* family;
  int pixelSize;
  bool bold;
};

const char* const kSans = "DejaVu Sans";
const char* const kMono = "Liberation Mono";

void goToPage(TMainForm& window, int page) {
  while (window.PageControl->currentIndex() < page) window.NextBtnClick();
  while (window.PageControl->currentIndex() > page) window.BackBtnClick();
}

}  // namespace

TEST_F(MainFormFixture, EveryControlKeepsItsPlaceAndFontAtNinetySixDpi) {
  TMainForm& window = show();
  ASSERT_EQ(window.logicalDpiY(), 96);
  EXPECT_EQ(window.size(), QSize(800, 433));
  const Placement placements[] = {
      {"PageControl", window.PageControl, 0, {0, 0, 800, 377}, kSans, 11, false},
      {"Panel4", window.Panel4, 0, {4, 4, 792, 41}, kSans, 11, false},
      {"Label5", window.Label5, 0, {12, 12, 220, 16}, kSans, 13, true},
      {"ReadmeMemo", window.ReadmeMemo, 0, {4, 45, 792, 328}, kMono, 12, false},
      {"Panel1", window.Panel1, 1, {4, 4, 792, 41}, kSans, 11, false},
      {"Label1", window.Label1, 1, {12, 12, 329, 16}, kSans, 13, true},
      {"ListView", window.ListView, 1, {4, 45, 792, 233}, kSans, 11, false},
      {"RefreshBtn", window.RefreshBtn, 1, {16, 292, 75, 25}, kSans, 11, false},
      {"SelectAllBtn", window.SelectAllBtn, 1, {110, 292, 75, 25}, kSans, 11, false},
      {"SelectNoneBtn", window.SelectNoneBtn, 1, {204, 292, 75, 25}, kSans, 11, false},
      {"Label2", window.Label2, 1, {301, 297, 370, 13}, kSans, 11, false},
      {"Label4", window.Label4, 2, {12, 12, 105, 16}, kSans, 13, true},
      {"Label6", window.Label6, 2, {12, 36, 299, 16}, kSans, 13, false},
      {"ProgramBtn", window.ProgramBtn, 3, {24, 32, 80, 30}, kSans, 11, false},
      {"Label3", window.Label3, 3, {128, 40, 39, 13}, kSans, 11, false},
      {"StatusText", window.StatusText, 3, {172, 38, 350, 20}, kSans, 13, true},
      {"ProgressBar", window.ProgressBar, 3, {24, 89, 498, 20}, kSans, 11, false},
      {"Memo1", window.Memo1, 3, {4, 136, 792, 237}, kMono, 11, false},
      {"Panel2", window.Panel2, -1, {0, 377, 800, 56}, kSans, 11, false},
      {"BackBtn", window.BackBtn, -1, {488, 393, 80, 25}, kSans, 11, false},
      {"NextBtn", window.NextBtn, -1, {584, 393, 80, 25}, kSans, 11, false},
      {"CloseBtn", window.CloseBtn, -1, {704, 393, 80, 25}, kSans, 11, false},
  };

  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    if (placement.page >= 0) goToPage(window, placement.page);
    QWidget* control = placement.control;
    EXPECT_EQ(QRect(control->mapTo(&window, QPoint(0, 0)), control->size()), placement.geometry);
    const QFontInfo font(control->font());
    EXPECT_EQ(font.family(), QString::fromLatin1(placement.family));
    EXPECT_EQ(font.pixelSize(), placement.pixelSize);
    EXPECT_EQ(font.bold(), placement.bold);
  }
}

TEST_F(MainFormFixture, StartsWithThePagesFocusedAndTabsThroughTheControlsInOrder) {
  TMainForm& window = show();
  EXPECT_EQ(QApplication::focusWidget(), window.PageControl);
  const QList<QWidget*> expected = {window.PageControl, window.ReadmeMemo,   window.ListView,
                                    window.RefreshBtn,  window.SelectAllBtn, window.SelectNoneBtn,
                                    window.Memo1,       window.ProgramBtn,   window.NextBtn,
                                    window.CloseBtn,    window.BackBtn};
  QList<QWidget*> chain;
  QWidget* widget = window.PageControl;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != window.PageControl && chain.size() < 50);
  EXPECT_EQ(chain, expected);
}

// The icon comes from the built-in resources at the sizes a window manager is handed.
TEST_F(MainFormFixture, CarriesItsIconAtEverySizeTheWindowManagerIsHanded) {
  const QIcon icon = show().windowIcon();
  const QList<QSize> expected = {{16, 16}, {32, 32}, {64, 64}, {128, 128}};
  EXPECT_EQ(icon.availableSizes(), expected);
  for (const QSize& size : expected) {
    const QImage image = icon.pixmap(size).toImage();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaque, size.width() * size.height() / 4) << size.width() << " px";
  }
}

TEST_F(MainFormFixture, CaptionsAndTheirMnemonicsClickTheButtonsOfTheShowingPage) {
  TMainForm& window = show();
  struct Caption {
    QPushButton* TMainForm::*button;
    const char* text;
    Qt::Key mnemonic;
    int page;
  };
  const Caption captions[] = {
      {&TMainForm::RefreshBtn, "&Refresh", Qt::Key_R, 1},
      {&TMainForm::SelectAllBtn, "Select &All", Qt::Key_A, 1},
      {&TMainForm::SelectNoneBtn, "Select N&one", Qt::Key_O, 1},
      {&TMainForm::ProgramBtn, "&Start Upgrade", Qt::Key_S, 3},
      {&TMainForm::BackBtn, "<< &Back", Qt::Key_B, 1},
      {&TMainForm::NextBtn, "&Next >>", Qt::Key_N, 1},
  };
  EXPECT_EQ(window.CloseBtn->text(), QStringLiteral("Close"));
  EXPECT_EQ(window.FlashLEDs1->text(), QStringLiteral("Flash LEDs"));
  for (const Caption& caption : captions) {
    SCOPED_TRACE(caption.text);
    window.SelectAllBtnClick();  // Start Upgrade is enabled only with a selection
    QPushButton* button = window.*caption.button;
    EXPECT_EQ(button->text(), QString::fromLatin1(caption.text));
    goToPage(window, caption.page);
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Not from another page: page 0 shows neither the list's buttons nor Start Upgrade.
    if (caption.page != 1 || button->parentWidget() != window.Panel2) {
      goToPage(window, 0);
      QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
      QTest::qWait(200);
      EXPECT_EQ(clicks.count(), 0);
      goToPage(window, caption.page);
    }
    // Start Upgrade is only watched: a run would leave the page.
    if (caption.button == &TMainForm::ProgramBtn)
      QObject::disconnect(button, nullptr, &window, nullptr);
    QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
    EXPECT_TRUE(clicks.count() == 1 || clicks.wait(1000));
  }
}

TEST_F(MainFormFixture, AfterASuccessfulRunBackAndNextAreHiddenAndCloseIsTheFocusedDefault) {
  TMainForm& window = show();
  window.SelectAllBtnClick();
  goToPage(window, 3);
  window.ProgramBtnClick();
  ASSERT_EQ(window.StatusText->text(), QStringLiteral("Success!"));
  EXPECT_TRUE(window.BackBtn->isHidden());
  EXPECT_TRUE(window.NextBtn->isHidden());
  EXPECT_TRUE(window.CloseBtn->isDefault());
  EXPECT_EQ(QApplication::focusWidget(), window.CloseBtn);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainFormFixture, ACloseRequestDuringARunTakesEffectWhenTheRunHasEnded) {
  ON_CALL(zorva, DoProgramZorva).WillByDefault([](const QString&, int32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return 0;
  });
  TMainForm& window = show();
  window.SelectAllBtnClick();
  goToPage(window, 3);
  bool visibleAfterTheRequest = false;
  QTimer::singleShot(50, &window, [&] {
    window.close();
    visibleAfterTheRequest = window.isVisible();
  });
  window.ProgramBtnClick();
  EXPECT_TRUE(visibleAfterTheRequest);
  EXPECT_EQ(window.StatusText->text(), QStringLiteral("Success!"));
  EXPECT_FALSE(window.isVisible());
}

// The window under the user's default font of `points`.
class LargerFont : public MainFormFixture, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    m_font = QApplication::font();
    QFont larger = m_font;
    larger.setPointSizeF(GetParam());
    QApplication::setFont(larger);
    MainFormFixture::SetUp();
  }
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
  caption.remove(u'&');
  EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption) + 2)
      << caption.toStdString();
  EXPECT_GE(button->height(), button->fontMetrics().height()) << caption.toStdString();
}

}  // namespace

TEST_P(LargerFont, GrowsTheControlsAndTheWindowButNeverBeyondTheScreen) {
  TMainForm& window = show();
  const QRect available = window.screen()->availableGeometry();
  EXPECT_LE(window.frameGeometry().width(), available.width());
  EXPECT_LE(window.frameGeometry().height(), available.height());
  EXPECT_GT(window.width(), 800);
  EXPECT_GT(QFontInfo(window.Label1->font()).pixelSize(), 13);
  EXPECT_GT(QFontInfo(window.Memo1->font()).pixelSize(), 11);
  for (QPushButton* button : {window.RefreshBtn, window.SelectAllBtn, window.SelectNoneBtn,
                              window.ProgramBtn, window.BackBtn, window.NextBtn, window.CloseBtn}) {
    if (window.width() < available.width()) expectCaptionFits(button);
  }
}

INSTANTIATE_TEST_SUITE_P(Points, LargerFont, testing::Values(14.0, 24.0));

TEST_F(MainFormFixture, ALongerCaptionGrowsItsButtonAndMovesItsNeighbours) {
  TMainForm& window = show();
  goToPage(window, 3);
  const int statusLeft = window.StatusText->x();
  window.ProgramBtn->setText(QStringLiteral("Aktualisierung &starten"));
  QApplication::processEvents();
  expectCaptionFits(window.ProgramBtn);
  EXPECT_GT(window.StatusText->x(), statusLeft);
  window.NextBtn->setText(QStringLiteral("&Weiter zur n\u00e4chsten Seite >>"));
  QApplication::processEvents();
  expectCaptionFits(window.NextBtn);
  EXPECT_GE(window.CloseBtn->x(), window.NextBtn->geometry().right() + 1);
}
