// The window's layout: each control's place, font, tab order and caption at 96 dpi and the
// default font, and at larger fonts a window that grows, stays on screen and cuts nothing off.
#include <QFontInfo>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <future>
#include <thread>
#include <tuple>

#include "app/Translations.h"
#include "tests/wizard/WizardFixture.h"

namespace {

using testing::_;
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

void goToPage(WizardWindow& window, int page) {
  const QStackedWidget* pages = named<QStackedWidget>(&window, "pages");
  while (pages->currentIndex() < page) window.NextBtnClick();
  while (pages->currentIndex() > page) window.BackBtnClick();
}

}  // namespace

TEST_F(WizardFixture, EveryControlKeepsItsPlaceAndFontAtNinetySixDpi) {
  WizardWindow& window = show();
  ASSERT_EQ(window.logicalDpiY(), 96);
  EXPECT_EQ(window.size(), QSize(800, 433));
  const Placement placements[] = {
      {"pages", ui.pages, 0, {0, 0, 800, 377}, kSans, 11, false},
      {"readmePage->header", ui.readme.header, 0, {4, 4, 792, 41}, kSans, 11, false},
      {"readmePage->titleLabel", ui.readme.titleLabel, 0, {12, 12, 220, 16}, kSans, 13, true},
      {"readmeView", ui.readme.readmeView, 0, {4, 45, 792, 328}, kMono, 12, false},
      {"devicePage->header", ui.devices.header, 1, {4, 4, 792, 41}, kSans, 11, false},
      {"devicePage->titleLabel", ui.devices.titleLabel, 1, {12, 12, 329, 16}, kSans, 13, true},
      {"deviceList", ui.devices.deviceList, 1, {4, 45, 792, 233}, kSans, 11, false},
      {"refreshButton", ui.devices.refreshButton, 1, {16, 292, 75, 25}, kSans, 11, false},
      {"selectAllButton", ui.devices.selectAllButton, 1, {110, 292, 75, 25}, kSans, 11, false},
      {"selectNoneButton", ui.devices.selectNoneButton, 1, {204, 292, 75, 25}, kSans, 11, false},
      {"devicePage->hintLabel", ui.devices.hintLabel, 1, {301, 297, 370, 13}, kSans, 11, false},
      {"releaseNotesPage->titleLabel",
       ui.releaseNotes.titleLabel,
       2,
       {12, 12, 105, 16},
       kSans,
       13,
       true},
      {"releaseNotesPage->hintLabel",
       ui.releaseNotes.hintLabel,
       2,
       {12, 36, 299, 16},
       kSans,
       13,
       false},
      {"programButton", ui.update.programButton, 3, {24, 32, 80, 30}, kSans, 11, false},
      {"statusCaption", ui.update.statusCaption, 3, {128, 40, 39, 13}, kSans, 11, false},
      {"statusLabel", ui.update.statusLabel, 3, {172, 38, 350, 20}, kSans, 13, true},
      {"progressBar", ui.update.progressBar, 3, {24, 89, 498, 20}, kSans, 11, false},
      {"logView", ui.update.logView, 3, {4, 136, 792, 237}, kMono, 11, false},
      {"buttonBar", ui.buttonBar, -1, {0, 377, 800, 56}, kSans, 11, false},
      {"backButton", ui.backButton, -1, {488, 393, 80, 25}, kSans, 11, false},
      {"nextButton", ui.nextButton, -1, {584, 393, 80, 25}, kSans, 11, false},
      {"closeButton", ui.closeButton, -1, {704, 393, 80, 25}, kSans, 11, false},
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

TEST_F(WizardFixture, StartsWithThePagesFocusedAndTabsThroughTheControlsInOrder) {
  show();
  EXPECT_EQ(QApplication::focusWidget(), ui.pages);
  const QList<QWidget*> expected = {ui.pages,
                                    ui.readme.readmeView,
                                    ui.devices.deviceList,
                                    ui.devices.refreshButton,
                                    ui.devices.selectAllButton,
                                    ui.devices.selectNoneButton,
                                    ui.update.logView,
                                    ui.update.programButton,
                                    ui.nextButton,
                                    ui.closeButton,
                                    ui.backButton};
  QList<QWidget*> chain;
  QWidget* widget = ui.pages;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != ui.pages && chain.size() < 50);
  EXPECT_EQ(chain, expected);
}

namespace {

// The window as it painted its first frame, and how often it was resized after that.
class FirstFrameRecord : public QObject {
 public:
  FirstFrameRecord(QWidget& window, const WizardControls& ui) : m_window(window), m_ui(ui) {
    window.installEventFilter(this);
  }

  bool painted = false;
  QSize size;
  QList<bool> heldBack;  // each page's size, held back at the first frame
  int resizesAfter = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Paint && !painted) {
      painted = true;
      size = m_window.size();
      for (const WizardPage* page : std::initializer_list<const WizardPage*>{
               m_ui.readme.page, m_ui.devices.page, m_ui.releaseNotes.page, m_ui.update.page})
        heldBack += page->isSizeHeldBack();
    } else if (watched == &m_window && event->type() == QEvent::Resize && painted) {
      ++resizesAfter;
    }
    return false;
  }

 private:
  QWidget& m_window;
  const WizardControls& m_ui;
};

}  // namespace

// Before the first frame only the readme page is laid out; the others are measured after it,
// and at the default font none of them changes the window's size, in either language.
TEST_F(WizardFixture, AtTheDefaultFontTheFirstFrameHasTheSettledSizeAndLaysOutOnlyTheReadme) {
  for (const QLocale::Language language : {QLocale::English, QLocale::German}) {
    SCOPED_TRACE(QLocale::languageToString(language).toStdString());
    const auto translations = installTranslations(QLocale(language));
    FirstFrameRecord first(create(), ui);
    WizardWindow& window = show();
    ASSERT_TRUE(first.painted);
    EXPECT_EQ(first.heldBack, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(first.size, QSize(800, 433));
    EXPECT_EQ(window.size(), QSize(800, 433));
    EXPECT_EQ(first.resizesAfter, 0);
    ui = WizardControls();
    form.reset();
  }
}

// The icon comes from the built-in resources at the sizes a window manager is handed.
TEST_F(WizardFixture, CarriesItsIconAtEverySizeTheWindowManagerIsHanded) {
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

TEST_F(WizardFixture, CaptionsAndTheirMnemonicsClickTheButtonsOfTheShowingPage) {
  WizardWindow& window = show();
  struct Caption {
    QPushButton* button;
    const char* text;
    Qt::Key mnemonic;
    int page;
  };
  const Caption captions[] = {
      {ui.devices.refreshButton, "&Refresh", Qt::Key_R, 1},
      {ui.devices.selectAllButton, "Select &All", Qt::Key_A, 1},
      {ui.devices.selectNoneButton, "Select N&one", Qt::Key_O, 1},
      {ui.update.programButton, "&Start Upgrade", Qt::Key_S, 3},
      {ui.backButton, "<< &Back", Qt::Key_B, 1},
      {ui.nextButton, "&Next >>", Qt::Key_N, 1},
  };
  EXPECT_EQ(ui.closeButton->text(), QStringLiteral("Close"));
  EXPECT_EQ(ui.devices.flashLedsAction->text(), QStringLiteral("Flash LEDs"));
  for (const Caption& caption : captions) {
    SCOPED_TRACE(caption.text);
    ui.devices.page->SelectAllBtnClick();  // Start Upgrade is enabled only with a selection
    QPushButton* button = caption.button;
    EXPECT_EQ(button->text(), QString::fromLatin1(caption.text));
    goToPage(window, caption.page);
    QSignalSpy clicks(button, &QPushButton::clicked);
    // A mnemonic presses its button at once and clicks it when the press animation ends.
    QSignalSpy presses(button, &QPushButton::pressed);
    // Not from another page: page 0 shows neither the list's buttons nor Start Upgrade.
    if (caption.page != 1 || button->parentWidget() != ui.buttonBar) {
      goToPage(window, 0);
      QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
      EXPECT_EQ(presses.count(), 0);
      EXPECT_FALSE(button->isDown());
      EXPECT_EQ(clicks.count(), 0);
      goToPage(window, caption.page);
    }
    // Start Upgrade is only watched: a run would leave the page.
    if (caption.button == ui.update.programButton)
      QObject::disconnect(button, nullptr, ui.update.page, nullptr);
    QTest::keyClick(&window, caption.mnemonic, Qt::AltModifier);
    EXPECT_TRUE(clicks.count() == 1 || clicks.wait(1000));
  }
}

TEST_F(WizardFixture, AfterASuccessfulRunBackAndNextAreHiddenAndCloseIsTheFocusedDefault) {
  WizardWindow& window = show();
  ui.devices.page->SelectAllBtnClick();
  goToPage(window, 3);
  ui.update.page->ProgramBtnClick();
  ASSERT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
  EXPECT_TRUE(ui.backButton->isHidden());
  EXPECT_TRUE(ui.nextButton->isHidden());
  EXPECT_TRUE(ui.closeButton->isDefault());
  EXPECT_EQ(QApplication::focusWidget(), ui.closeButton);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WizardFixture, ACloseRequestDuringARunTakesEffectWhenTheRunHasEnded) {
  WizardWindow& window = show();
  bool visibleAfterTheRequest = false;
  // The request comes while a device is written: its call returns once the window has taken it.
  ON_CALL(zorva, DoProgramZorva).WillByDefault([&](const QString&, int32_t) {
    std::promise<void> requested;
    QMetaObject::invokeMethod(&window, [&] {
      window.close();
      visibleAfterTheRequest = window.isVisible();
      requested.set_value();
    });
    requested.get_future().wait();
    return 0;
  });
  ui.devices.page->SelectAllBtnClick();
  goToPage(window, 3);
  ui.update.page->ProgramBtnClick();
  EXPECT_TRUE(visibleAfterTheRequest);
  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
  EXPECT_FALSE(window.isVisible());
}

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

TEST_F(WizardFixture, ALongerCaptionGrowsItsButtonAndMovesItsNeighbours) {
  WizardWindow& window = show();
  goToPage(window, 3);
  const int statusLeft = ui.update.statusLabel->x();
  ui.update.programButton->setText(QStringLiteral("Aktualisierung &starten"));
  QApplication::processEvents();
  expectCaptionFits(ui.update.programButton);
  EXPECT_GT(ui.update.statusLabel->x(), statusLeft);
  // The status box still ends where the progress bar ends: inside the page's frame.
  EXPECT_EQ(ui.update.statusLabel->geometry().right(), ui.update.progressBar->geometry().right());
  // A status longer than the box goes on in a second line, shown whole, above the progress bar.
  ui.update.page->setStatusText(
      QStringLiteral("Auf diesem Computer l\u00e4uft bereits eine Aktualisierung."));
  QApplication::processEvents();
  QLabel* status = ui.update.statusLabel;
  EXPECT_GE(status->contentsRect().height(), 2 * status->fontMetrics().lineSpacing());
  EXPECT_LT(status->geometry().bottom(), ui.update.progressBar->y());
  ui.nextButton->setText(QStringLiteral("&Weiter zur n\u00e4chsten Seite >>"));
  QApplication::processEvents();
  expectCaptionFits(ui.nextButton);
  EXPECT_GE(ui.closeButton->x(), ui.nextButton->geometry().right() + 1);
}

// The window under larger fonts, in English and German: on every page each text shows in full
// inside its control, every control lies inside the window, and the framed window lies inside
// the screen's work area. ctest runs these on a large screen and again on 1024 x 768.
namespace {

std::string describe(const QWidget* widget) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (auto* label = qobject_cast<const QLabel*>(widget)) name += u' ' + label->text();
  return name.toStdString();
}

QString shownCaption(QString text) {
  // "&&" shows one ampersand, a single one marks the shortcut letter.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// A label's text needs the label's own minimum: one line at full length, or for a wrapping label
// the height of its wrapped lines at its width.
void expectLabelFits(const QLabel* label) {
  SCOPED_TRACE(label->text().toStdString());
  if (label->wordWrap()) {
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  } else {
    EXPECT_GE(label->width(), label->minimumSizeHint().width());
    EXPECT_GE(label->height(), label->minimumSizeHint().height());
  }
}

// The caption inside the rectangle the style draws it in, less a menu's arrow.
void expectButtonCaptionFits(const QPushButton* button) {
  const QString caption = shownCaption(button->text());
  SCOPED_TRACE(caption.toStdString());
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (button->menu()) option.features |= QStyleOptionButton::HasMenu;
  const QStyle* style = button->style();
  int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  if (button->menu()) room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
  EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), room);
  EXPECT_GE(button->height(), button->fontMetrics().height());
}

void expectHeaderCaptionsFit(const QHeaderView* header) {
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int section = 0; section < header->count(); ++section) {
    const QString caption = header->model()->headerData(section, header->orientation()).toString();
    SCOPED_TRACE(caption.toStdString());
    EXPECT_LE(header->fontMetrics().horizontalAdvance(caption) + 2 * margin,
              header->sectionSize(section));
  }
}

using Sizes = std::tuple<double, QLocale::Language>;

}  // namespace

class FontSizes : public WizardFixture, public testing::WithParamInterface<Sizes> {
 protected:
  void SetUp() override {
    m_font = QApplication::font();
    QFont larger = m_font;
    larger.setPointSizeF(std::get<0>(GetParam()));
    QApplication::setFont(larger);
    m_translations = installTranslations(QLocale(std::get<1>(GetParam())));
    WizardFixture::SetUp();
    ASSERT_TRUE(m_root.isValid());

    // Every device has a package in a family subfolder, so that the release-notes page shows the
    // longest caption of each family.
    ON_CALL(zorva, matchIniZorva(QStringLiteral("zorvaflash.ini"), _, _)).WillByDefault(Return(1));
    ON_CALL(dunro, matchIni(QStringLiteral("dunroflash.ini"), _, _, _)).WillByDefault(Return(1));
    ON_CALL(dunro, matchIni(QStringLiteral("marvo\\dunroflash.ini"), _, _, _))
        .WillByDefault(Return(1));

    // A working folder without firmware and one chosen before: the readme page offers both
    // the dialog and the recent folder.
    const QString recent = m_root.filePath(QStringLiteral("firmware"));
    QDir().mkpath(recent);
    QFile readme(recent + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    m_settings.setValue(QStringLiteral("recentFolders"), QStringList{recent});
    folder.folder = m_root.filePath(QStringLiteral("home/operator"));
    firmwareFolder = &m_firmwareFolder;
  }
  void TearDown() override {
    WizardFixture::TearDown();
    m_translations.clear();
    QApplication::setFont(m_font);
  }

  void expectPageFits(WizardWindow& window) {
    const QRect inside = window.rect();
    QWidget* page = ui.pages->currentWidget();
    int checked = 0;
    for (QWidget* area : {page, static_cast<QWidget*>(ui.buttonBar)}) {
      for (QWidget* control : area->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window)) continue;
        SCOPED_TRACE(describe(control));
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty()) {
          expectLabelFits(label);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
          expectButtonCaptionFits(button);
        } else if (auto* header = qobject_cast<QHeaderView*>(control)) {
          expectHeaderCaptionsFit(header);
        } else {
          continue;
        }
        ++checked;
        EXPECT_TRUE(inside.contains(QRect(control->mapTo(&window, QPoint()), control->size())))
            << "reaches out of the window";
      }
    }
    EXPECT_GE(checked, 4);
    // Nothing on the page is squeezed below its least size.
    EXPECT_GE(page->height(), page->minimumSizeHint().height());
    EXPECT_GE(page->width(), page->minimumSizeHint().width());
  }

 private:
  QFont m_font;
  std::vector<std::unique_ptr<QTranslator>> m_translations;
  QTemporaryDir m_root;
  QSettings m_settings{m_root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
  FirmwareFolder m_firmwareFolder{folder, m_settings};
};

TEST_P(FontSizes, EveryPageShowsItsTextsInFullAndTheFramedWindowStaysOnTheScreen) {
  // Until the window manager frames it, the window has no frame to measure: it leaves room for
  // a title bar all the same.
  WizardWindow& built = create();
  const QRect available = built.screen()->availableGeometry();
  ASSERT_EQ(built.frameGeometry(), built.geometry());
  const QStyle* style = built.style();
  const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &built);
  EXPECT_LE(built.height() + titleBar, available.height());

  WizardWindow& window = show();
  // Where nothing frames the window, it must still leave room for a frame.
  QSize frame = window.frameGeometry().size() - window.size();
  if (frame.isNull()) frame = {0, titleBar};
  EXPECT_TRUE(available.contains(QRect(window.frameGeometry().topLeft(), window.size() + frame)))
      << "window " << window.size().width() << " x " << window.size().height() << " at "
      << window.x() << ", " << window.y() << "; screen " << available.width() << " x "
      << available.height();

  EXPECT_GT(window.width(), 800);
  EXPECT_GT(QFontInfo(ui.devices.titleLabel->font()).pixelSize(), 13);
  EXPECT_GT(QFontInfo(ui.update.logView->font()).pixelSize(), 11);

  ASSERT_TRUE(ui.readme.folderChoice->isVisibleTo(&window));
  ASSERT_TRUE(ui.readme.recentFoldersButton->isVisibleTo(&window));
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    if (page == 2) ui.devices.page->SelectAllBtnClick();
    goToPage(window, page);
    if (page == 2) {
      ASSERT_EQ(ui.releaseNotes.page->findChildren<QPushButton*>().size(), 2);
    }
    expectPageFits(window);
  }
  // The results at the end of a run.
  ui.update.page->ProgramBtnClick();
  ASSERT_EQ(ui.update.statusLabel->text(), QCoreApplication::translate("UpdateEngine", "Success!"));
  expectPageFits(window);
}

// Measured after the first frame, the pages not shown make the window grow once at most, to the
// size of a window that measured them all before it was shown (another page showing first makes
// it measure them at once).
TEST_P(FontSizes, AfterItsFirstFrameTheWindowGrowsAtMostOnceToWhatEveryPageNeeds) {
  create();
  ui.pages->setCurrentIndex(3);
  ui.pages->setCurrentIndex(0);
  const QSize everyPage = show().size();
  ui = WizardControls();
  form.reset();

  FirstFrameRecord first(create(), ui);
  WizardWindow& window = show();
  ASSERT_TRUE(first.painted);
  EXPECT_EQ(first.heldBack, (QList<bool>{false, true, true, true}));
  EXPECT_EQ(window.size(), everyPage);
  EXPECT_LE(first.resizesAfter, 1);
}

INSTANTIATE_TEST_SUITE_P(Points, FontSizes,
                         testing::Combine(testing::Values(14.0, 16.0, 24.0),
                                          testing::Values(QLocale::English, QLocale::German)),
                         [](const testing::TestParamInfo<Sizes>& info) {
                           return (std::get<1>(info.param) == QLocale::German ? "German"
                                                                              : "English") +
                                  std::to_string(static_cast<int>(std::get<0>(info.param)));
                         });
