// The release-notes page as widgets: its buttons created as asked, and only they removed; their
// column at the design's places and growing with the font; what a click opens; a file that
// cannot be opened.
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

#include "app/ReleaseNotesPage.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/FirmwarePackageResolver.h"

using namespace Qt::StringLiterals;

namespace {

// The page with what it is built over; its devices and libraries answer nothing unless told.
template <typename Opener = FakeDocumentOpener>
struct PageUnderTest {
  FakeDeviceListView devices;
  testing::NiceMock<MockDunroFlashLibrary> dunro;
  testing::NiceMock<MockZorvaFlashLibrary> zorva;
  FakeCurrentFolder folder;
  FirmwarePackageResolver packages{{dunro, zorva}, folder};
  Opener opener;
  ReleaseNotesPage page{devices, packages, folder, opener};
};

TEST(ReleaseNotesPage, CreatesButtonsOnThePageAndReplacesOnlyThem) {
  PageUnderTest<> under;
  ReleaseNotesPage& page = under.page;
  FakeCurrentFolder& folder = under.folder;
  FakeDocumentOpener& opener = under.opener;
  page.resize(792, 369);
  auto* label = page.findChild<QLabel*>(u"titleLabel"_s);
  ASSERT_NE(label, nullptr);

  page.showButtons({{u"currentdir"_s, u"Release Notes"_s, QRect(8, 80, 250, 25)},
                    {u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s, QRect(8, 112, 250, 25)}});
  const auto first = page.findChildren<TReleaseNotesButton*>();
  ASSERT_EQ(first.size(), 2);
  const QPointer<TReleaseNotesButton> old0 = first[0], old1 = first[1];
  EXPECT_EQ(first[1]->DeviceType, u"marvo");
  EXPECT_EQ(first[1]->text(), u"Vandrel Marvo/Rastel/Gorvin/Plexo");
  EXPECT_EQ(first[1]->geometry(), QRect(8, 112, 250, 25));
  EXPECT_FALSE(first[1]->isHidden());

  page.showButtons({{u"mzorva"_s, u"Vandrel Faldor/Gorvin v2/Nimbet"_s, QRect(8, 80, 250, 25)}});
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

// Entering the page resolves the list afresh and shows its selected folders' buttons only.
TEST(ReleaseNotesPage, EnteringShowsTheSelectedDevicesFoldersAndForgetsTheOldOnes) {
  PageUnderTest<> under;
  ON_CALL(under.dunro, GetEan).WillByDefault([](int32_t index, int32_t* v1, int32_t*, int32_t*) {
    *v1 = index;
    return 0;
  });
  // Device 2's package lies in marvo, device 3's in the working folder.
  ON_CALL(under.dunro, matchIni)
      .WillByDefault([](const QString& path, int32_t v1, int32_t, int32_t) {
        return (v1 == 2 && path == u"marvo\\dunroflash.ini") ||
                       (v1 == 3 && path == u"dunroflash.ini")
                   ? 0
                   : 1;
      });
  under.devices.add(u"tolmu"_s, 2, true);
  under.devices.add(u"tolmu"_s, 3, false);
  under.page.enter();
  ASSERT_EQ(under.page.buttons().size(), 1);
  const QPointer<TReleaseNotesButton> first = under.page.buttons().at(0);
  EXPECT_EQ(first->DeviceType, u"marvo");
  EXPECT_EQ(first->text(), u"Vandrel Marvo/Rastel/Gorvin/Plexo");

  under.devices.setSelected(0, false);
  under.devices.setSelected(1, true);
  under.page.enter();
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(under.page.buttons().size(), 1);
  EXPECT_EQ(under.page.buttons().at(0)->DeviceType, u"currentdir");
  EXPECT_EQ(under.page.buttons().at(0)->text(), u"Release Notes");
}

TEST(ReleaseNotesButtonClick, OpensTheNotesOfItsFolder) {
  struct Case {
    QString folder;
    QString tag;
    QString opened;
  };
  const std::vector<Case> cases = {
      {u"/fw"_s, u"currentdir"_s, u"/fw/ReleaseNotes.txt"_s},
      {u"/fw"_s, u"mzorva"_s, u"/fw/mzorva/ReleaseNotes.txt"_s},
      {u"/fw/x y"_s, u"marvov2"_s, u"/fw/x y/marvov2/ReleaseNotes.txt"_s},
      // At the root a doubled separator would turn the first name into a network host.
      {u"/"_s, u"currentdir"_s, u"/ReleaseNotes.txt"_s},
      {u"/"_s, u"marvo"_s, u"/marvo/ReleaseNotes.txt"_s},
  };
  for (const Case& c : cases) {
    FakeCurrentFolder folder;
    folder.folder = c.folder;
    FakeDocumentOpener opener;
    TReleaseNotesButton button(folder, opener, nullptr);
    button.DeviceType = c.tag;
    button.click();
    EXPECT_EQ(opener.opened, QStringList{c.opened}) << c.folder.toStdString();
  }
}

TEST(ReleaseNotesButtonClick, UsesTheFolderCurrentAtTheClick) {
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  TReleaseNotesButton button(folder, opener, nullptr);
  button.DeviceType = u"marvo"_s;
  folder.folder = u"/elsewhere"_s;
  button.click();
  folder.folder = u"/later"_s;
  button.click();
  EXPECT_EQ(opener.opened, (QStringList{u"/elsewhere/marvo/ReleaseNotes.txt"_s,
                                        u"/later/marvo/ReleaseNotes.txt"_s}));
}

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

// The page at the design's size for the application's font, with a button for every folder.
struct ShownPage {
  explicit ShownPage(double factor) {
    page.resize(qRound(792 * factor), qRound(369 * factor));
    hint = page.findChild<QLabel*>(u"hintLabel"_s);
  }
  void showAllButtons() {
    QList<ReleaseNotesButtonPlace> places;
    int i = 0;
    for (const auto& [tag, caption] : kFolders)
      places.append({tag, caption, QRect(8, 80 + 32 * i++, 250, 25)});
    page.showButtons(places);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  QList<TReleaseNotesButton*> buttons() const { return page.buttons(); }
  PageUnderTest<> under;
  ReleaseNotesPage& page = under.page;
  FakeCurrentFolder& folder = under.folder;
  FakeDocumentOpener& opener = under.opener;
  QLabel* hint = nullptr;
};

TEST(ReleaseNotesPage, KeepTheDesignedPlacesAtTheDefaultFont) {
  ASSERT_EQ(QApplication::font().pointSizeF(), 9.0);
  ShownPage page(1.0);
  page.showAllButtons();
  const auto buttons = page.buttons();
  ASSERT_EQ(buttons.size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(buttons[i]->geometry(), QRect(8, 80 + 32 * i, 250, 25)) << i;
  // What the page shows above them stays where it was.
  EXPECT_EQ(page.hint->geometry().topLeft(), QPoint(8, 32));
}

TEST(ReleaseNotesPage, GrowWithTheFontWithoutClippingOrTouchingTheHint) {
  for (const double points : {14.0, 16.0, 24.0}) {
    SCOPED_TRACE(points);
    const ApplicationFont larger(points);
    ShownPage page(larger.factor());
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

TEST(ReleaseNotesPage, SayWhichFileCouldNotBeOpenedUntilTheNextSuccessOrRebuild) {
  ShownPage page(1.0);
  page.folder.folder = u"/fw/<b>new</b>"_s;
  page.showAllButtons();
  QLabel* problem = page.page.problemLabel();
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

  page.page.showButtons({});
  EXPECT_TRUE(problem->isHidden());
  EXPECT_TRUE(problem->text().isEmpty());
}

// Answers only when told to, as the desktop's opener does once it has ended.
class LateOpener : public DocumentOpener {
 public:
  void open(const QString&, Done done) override { pending.append(std::move(done)); }
  QList<Done> pending;
};

TEST(ReleaseNotesPage, ShowTheOpenersAnswerWhenItComesAndOnlyWhileTheButtonLives) {
  PageUnderTest<LateOpener> under;
  ReleaseNotesPage& page = under.page;
  LateOpener& opener = under.opener;
  page.showButtons({{u"marvo"_s, u"Vandrel Marvo/Rastel/Gorvin/Plexo"_s, QRect(8, 80, 250, 25)}});
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* button = page.findChild<TReleaseNotesButton*>();
  button->setFocus();
  ASSERT_EQ(page.focusWidget(), button);
  QTest::mouseClick(button, Qt::LeftButton);
  // Enter no longer reaches the button, which would open the notes again.
  EXPECT_EQ(page.focusWidget(), &page);
  ASSERT_EQ(opener.pending.size(), 1);
  EXPECT_TRUE(page.problemLabel()->isHidden());

  opener.pending.takeFirst()({DocumentOpener::Result::NoViewer, u"no viewer here"_s});
  EXPECT_TRUE(page.problemLabel()->isVisible());
  EXPECT_TRUE(page.problemLabel()->text().contains(u"no viewer here"_s));

  // An answer for a button the page has since replaced changes nothing, and does not crash.
  QTest::mouseClick(button, Qt::LeftButton);
  page.showButtons({});
  ASSERT_EQ(opener.pending.size(), 1);
  opener.pending.takeFirst()({DocumentOpener::Result::NoViewer, u"too late"_s});
  EXPECT_TRUE(page.problemLabel()->isHidden());
}

}  // namespace
