// The release-notes buttons as widgets: created on the page as asked, and only ours removed;
// their column at the design's places and growing with the font; a file that cannot be opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

#include "firmware/ReleaseNotesButton.h"
#include "firmware/WidgetReleaseNotesButtons.h"
#include "mocks/FakePlatform.h"

using namespace Qt::StringLiterals;

namespace {

TEST(WidgetReleaseNotesButtons, CreatesButtonsOnThePageAndReplacesOnlyThem) {
  QWidget page;
  page.resize(500, 300);
  auto* label = new QLabel(u"Release Notes"_s, &page);
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  WidgetReleaseNotesButtons view(&page, folder, opener);

  view.addButton(u"currentdir"_s, u"Release Notes"_s, QRect(8, 80, 250, 25));
  view.addButton(u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s, QRect(8, 112, 250, 25));
  const auto first = page.findChildren<TReleaseNotesButton*>();
  ASSERT_EQ(first.size(), 2);
  const QPointer<TReleaseNotesButton> old0 = first[0], old1 = first[1];
  EXPECT_EQ(first[1]->DeviceType, u"marvo");
  EXPECT_EQ(first[1]->text(), u"Vandrel Marvo/Rastel/Gorvin/Plexo");
  EXPECT_EQ(first[1]->geometry(), QRect(8, 112, 250, 25));
  EXPECT_FALSE(first[1]->isHidden());

  view.removeAllButtons();
  view.addButton(u"mzorva"_s, u"Vandrel Faldor/Gorvin v2/Nimbet"_s, QRect(8, 80, 250, 25));
  EXPECT_TRUE(old0.isNull());
  EXPECT_TRUE(old1.isNull());
  const auto second = page.findChildren<TReleaseNotesButton*>();
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(second[0]->DeviceType, u"mzorva");
  EXPECT_EQ(second[0]->geometry(), QRect(8, 80, 250, 25));
  EXPECT_EQ(label->parent(), &page);

  // A real click reaches the opener through the services the page's buttons were given.
  folder.folder = u"/fw"_s;
  page.show();
  QTest::mouseClick(second[0], Qt::LeftButton);
  EXPECT_EQ(opener.opened, QStringList{u"/fw/mzorva/ReleaseNotes.txt"_s});
}

}  // namespace

namespace {

// The page's folders in order, with their captions.
const std::pair<QString, QString> kFolders[] = {
    {u"currentdir"_s, u"Release Notes"_s},
    {u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s},
    {u"marvov2"_s, u"Vandrel Marvo v2/Plexo Light/Mini Tarn"_s},
    {u"mzorva"_s, u"Vandrel Faldor/Gorvin v2/Nimbet"_s},
};

// The application's font at `points` while it lives, as a desktop with a larger font sets it.
class ApplicationFont {
 public:
  explicit ApplicationFont(double points) : m_saved(QApplication::font()) {
    QFont font = m_saved;
    font.setPointSizeF(points);
    QApplication::setFont(font);
  }
  ~ApplicationFont() { QApplication::setFont(m_saved); }
  double factor() const { return std::max(1.0, QApplication::font().pointSizeF() / 9.0); }

 private:
  QFont m_saved;
};

// A page as the window builds it: the two labels in a column with the design's margins, fonts
// that grow with the application's, and a closing stretch.
struct ReleaseNotesPage {
  explicit ReleaseNotesPage(double factor) {
    const auto font = [&](int designPixels, bool bold) {
      QFont result(u"DejaVu Sans"_s);
      result.setPointSizeF(designPixels * 0.75 * factor);
      result.setBold(bold);
      return result;
    };
    const auto scaled = [&](int pixels) { return qRound(pixels * factor); };
    page.setFont(font(11, false));
    page.resize(scaled(792), scaled(369));
    title = new QLabel(u"Release Notes"_s);
    title->setFont(font(13, true));
    hint = new QLabel(u"Click a button to view firmware release notes."_s);
    hint->setFont(font(13, false));
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    column->setSpacing(0);
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(scaled(32) - scaled(8) - title->sizeHint().height());
    column->addWidget(hint, 0, Qt::AlignLeft);
    column->addStretch(1);
    view = std::make_unique<WidgetReleaseNotesButtons>(&page, folder, opener);
  }
  // A button for every folder at its designed place, on the page as shown.
  void showAllButtons() {
    int i = 0;
    for (const auto& [tag, caption] : kFolders)
      view->addButton(tag, caption, QRect(8, 80 + 32 * i++, 250, 25));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  QList<TReleaseNotesButton*> buttons() const {
    return page.findChildren<TReleaseNotesButton*>(Qt::FindDirectChildrenOnly);
  }
  QWidget page;
  QLabel* title;
  QLabel* hint;
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  std::unique_ptr<WidgetReleaseNotesButtons> view;
};

TEST(WidgetReleaseNotesButtons, KeepTheDesignedPlacesAtTheDefaultFont) {
  ASSERT_EQ(QApplication::font().pointSizeF(), 9.0);
  ReleaseNotesPage page(1.0);
  page.showAllButtons();
  const auto buttons = page.buttons();
  ASSERT_EQ(buttons.size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(buttons[i]->geometry(), QRect(8, 80 + 32 * i, 250, 25)) << i;
  // What the page shows above them stays where it was.
  EXPECT_EQ(page.hint->geometry().topLeft(), QPoint(8, 32));
}

TEST(WidgetReleaseNotesButtons, GrowWithTheFontWithoutClippingOrTouchingTheHint) {
  for (const double points : {14.0, 16.0, 24.0}) {
    SCOPED_TRACE(points);
    const ApplicationFont larger(points);
    ReleaseNotesPage page(larger.factor());
    page.showAllButtons();

    int above = page.hint->geometry().bottom();
    for (TReleaseNotesButton* button : page.buttons()) {
      SCOPED_TRACE(button->text().toStdString());
      const QFontMetrics metrics = button->fontMetrics();
      EXPECT_GT(button->width(), metrics.horizontalAdvance(button->text()));
      EXPECT_GT(button->height(), metrics.height());
      EXPECT_GE(button->width(), qRound(250 * larger.factor()));
      EXPECT_GE(button->height(), qRound(25 * larger.factor()));
      EXPECT_GT(button->y(), above);
      EXPECT_LE(button->geometry().right(), page.page.width());
      above = button->geometry().bottom();
    }
  }
}

TEST(WidgetReleaseNotesButtons, SayWhichFileCouldNotBeOpenedUntilTheNextSuccessOrRebuild) {
  ReleaseNotesPage page(1.0);
  page.folder.folder = u"/fw/<b>new</b>"_s;
  page.showAllButtons();
  QLabel* problem = page.view->problemLabel();
  TReleaseNotesButton* button = page.buttons().at(1);  // marvo
  EXPECT_TRUE(problem->isHidden());

  struct Case {
    DocumentOpener::Result result;
    const char* detail;  // the opener's own words
    const char* says;    // empty when the line is to be hidden
  };
  const Case cases[] = {
      {DocumentOpener::Result::NoViewer, "xdg-open: no method available",
       "no program to open it with"},
      {DocumentOpener::Result::Opened, "", ""},
      {DocumentOpener::Result::Missing, "", "there is no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    page.opener.result = c.result;
    page.opener.detail = QString::fromLatin1(c.detail);
    QTest::mouseClick(button, Qt::LeftButton);
    if (*c.says == '\0') {
      EXPECT_TRUE(problem->isHidden());
      continue;
    }
    EXPECT_TRUE(problem->isVisible());
    // The file is named as it is, markup and all, under the button.
    EXPECT_TRUE(problem->text().contains(u"/fw/<b>new</b>/marvo/ReleaseNotes.txt"_s))
        << problem->text().toStdString();
    EXPECT_TRUE(problem->text().contains(QLatin1String(c.says))) << problem->text().toStdString();
    // A desktop that could not open the notes: in its own words, and what would let it.
    const bool noViewer = c.result == DocumentOpener::Result::NoViewer;
    EXPECT_TRUE(problem->text().contains(QLatin1String(c.detail)));
    EXPECT_EQ(problem->text().contains(u"install xdg-utils"_s), noViewer)
        << problem->text().toStdString();
    EXPECT_EQ(problem->textFormat(), Qt::PlainText);
    EXPECT_GT(problem->y(), button->geometry().bottom());
  }
  EXPECT_EQ(page.opener.opened.size(), 3);

  // A path too long for the page does not make the page wider.
  const int width = page.page.minimumSizeHint().width();
  page.folder.folder = u"/"_s + QString(300, u'x');
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(problem->isVisible());
  page.page.layout()->activate();
  EXPECT_EQ(page.page.minimumSizeHint().width(), width);

  page.view->removeAllButtons();
  EXPECT_TRUE(problem->isHidden());
  EXPECT_TRUE(problem->text().isEmpty());
}

// Answers only when told to, as the desktop's opener does once it has ended.
class LateOpener : public DocumentOpener {
 public:
  void open(const QString&, Done done) override { pending.append(std::move(done)); }
  QList<Done> pending;
};

TEST(WidgetReleaseNotesButtons, ShowTheOpenersAnswerWhenItComesAndOnlyWhileTheButtonLives) {
  QWidget page;
  FakeCurrentFolder folder;
  LateOpener opener;
  WidgetReleaseNotesButtons view(&page, folder, opener);
  view.addButton(u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s, QRect(8, 80, 250, 25));
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* button = page.findChild<TReleaseNotesButton*>();
  button->setFocus();
  ASSERT_EQ(page.focusWidget(), button);
  QTest::mouseClick(button, Qt::LeftButton);
  // Enter no longer reaches the button, which would open the notes again.
  EXPECT_EQ(page.focusWidget(), &page);
  ASSERT_EQ(opener.pending.size(), 1);
  EXPECT_TRUE(view.problemLabel()->isHidden());

  opener.pending.takeFirst()({DocumentOpener::Result::NoViewer, u"no viewer here"_s});
  EXPECT_TRUE(view.problemLabel()->isVisible());
  EXPECT_TRUE(view.problemLabel()->text().contains(u"no viewer here"_s));

  // An answer for a button the page has since replaced changes nothing, and does not crash.
  QTest::mouseClick(button, Qt::LeftButton);
  view.removeAllButtons();
  ASSERT_EQ(opener.pending.size(), 1);
  opener.pending.takeFirst()({DocumentOpener::Result::NoViewer, u"too late"_s});
  EXPECT_TRUE(view.problemLabel()->isHidden());
}

}  // namespace
