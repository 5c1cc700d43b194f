// The release-notes buttons as widgets: created on the page as asked, and only ours removed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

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
