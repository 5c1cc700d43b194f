// The window's fitting from the page that shows: a page not showing is measured only when the
// window is told to fit every page, or when another page shows.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QStackedWidget>

#include "app/WindowFitting.h"
#include "app/WizardPage.h"

namespace {

// A window of two pages; the one not showing first needs more room than the designed size.
struct TwoPages {
  TwoPages() {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    new QVBoxLayout(shown);
    pages->addWidget(shown);
    pages->addWidget(large);
    auto* inside = new QVBoxLayout(large);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setMinimumSize(1000, 600);
    inside->addWidget(content);
  }

  QWidget window;
  QStackedWidget* pages = new QStackedWidget;
  WizardPage* shown = new WizardPage;
  WizardPage* large = new WizardPage;
};

}  // namespace

TEST(WindowFitting, FitsTheShownPageFirstAndGrowsForAPageNotShownOnceItIsMeasured) {
  for (const bool byShowingIt : {false, true}) {
    SCOPED_TRACE(byShowingIt ? "another page shows" : "told to fit every page");
    TwoPages window;
    WindowFitting fitting(window.window, *window.pages, {800, 433}, {});
    fitting.fit();
    EXPECT_FALSE(window.shown->isSizeHeldBack());
    EXPECT_TRUE(window.large->isSizeHeldBack());
    EXPECT_EQ(window.window.size(), QSize(800, 433));

    if (byShowingIt)
      window.pages->setCurrentIndex(1);
    else
      fitting.fitEveryPage();
    EXPECT_FALSE(window.large->isSizeHeldBack());
    EXPECT_EQ(window.window.size(), QSize(1000, 600));
    // Showing the first page again measures nothing anew and keeps the size.
    window.pages->setCurrentIndex(0);
    fitting.fit();
    EXPECT_EQ(window.window.size(), QSize(1000, 600));
  }
}
