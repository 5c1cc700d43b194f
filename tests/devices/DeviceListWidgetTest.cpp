// The device list widget: rows in and out through the list interface, the hidden values,
// selection by mouse and by program, the update bracket, and the double click.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "devices/DeviceImages.h"
#include "devices/DeviceListWidget.h"
#include "mocks/QtPrinters.h"

namespace {

DeviceRow makeRow(int n, const QString& driverName) {
  DeviceRow row;
  row.caption = QStringLiteral("Device %1").arg(n);
  row.imageIndex = n % 6;
  row.index = QString::number(n);
  row.serial = QString::number(1000 + n);
  row.firmware = QStringLiteral("1.%1.0").arg(n);
  row.driverName = driverName;
  row.channel = 10 * n;
  return row;
}

class ListWidget : public testing::Test {
 protected:
  ListWidget() {
    widget.setDeviceImages(deviceImages());
    widget.resize(520, 233);
    rows = {makeRow(0, QStringLiteral("tolmi")), makeRow(1, QStringLiteral("tolmir")),
            makeRow(2, QStringLiteral("tolmu"))};
    for (const DeviceRow& row : rows) widget.appendRow(row);
  }

  QPoint rowCentre(int i) { return widget.visualItemRect(widget.topLevelItem(i)).center(); }

  DeviceListWidget widget;
  std::vector<DeviceRow> rows;
};

TEST_F(ListWidget, ShowsFourColumnsAndKeepsTheHiddenValues) {
  ASSERT_EQ(widget.columnCount(), 4);
  const QStringList titles{QStringLiteral("Device"), QStringLiteral("Index"),
                           QStringLiteral("Serial"), QStringLiteral("Firmware")};
  const int widths[] = {250, 50, 100, 100};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(widget.headerItem()->text(c), titles[c]);
    EXPECT_EQ(widget.columnWidth(c), widths[c]);
  }
  ASSERT_EQ(widget.rowCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(widget.row(i), rows[static_cast<size_t>(i)]);
    EXPECT_FALSE(widget.isSelected(i));
    const QTreeWidgetItem* item = widget.topLevelItem(i);
    EXPECT_FALSE(item->icon(0).isNull());
    // The driver name is in no visible column.
    for (int c = 0; c < 4; ++c) EXPECT_NE(item->text(c), rows[static_cast<size_t>(i)].driverName);
  }
}

TEST_F(ListWidget, SelectsSeveralWholeRowsWithTheMouseAndNeverEdits) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, rowCentre(0));
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
  EXPECT_EQ(widget.selectedCount(), 2);
  EXPECT_TRUE(widget.isSelected(0));
  EXPECT_FALSE(widget.isSelected(1));
  EXPECT_TRUE(widget.isSelected(2));
  // A click on the firmware column selects the whole row.
  QPoint firmwareCell = rowCentre(1);
  firmwareCell.setX(widget.header()->sectionViewportPosition(3) + 20);
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, firmwareCell);
  EXPECT_EQ(widget.selectedCount(), 1);
  EXPECT_EQ(widget.selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(widget.selectionModel()->isRowSelected(1, {}));

  // Neither a double click nor F2 opens a caption editor.
  QTest::mouseDClick(widget.viewport(), Qt::LeftButton, {}, rowCentre(1));
  QTest::keyClick(&widget, Qt::Key_F2);
  EXPECT_TRUE(widget.findChildren<QLineEdit*>().isEmpty());
}

TEST_F(ListWidget, SelectionByProgramAndRowsAppendedUnselected) {
  widget.setSelected(1, true);
  EXPECT_EQ(widget.selectedCount(), 1);
  widget.appendRow(makeRow(3, QStringLiteral("tolmu")));
  EXPECT_FALSE(widget.isSelected(3));
  widget.setAllSelected(true);
  EXPECT_EQ(widget.selectedCount(), 4);
  EXPECT_EQ(widget.selectionModel()->selection().size(), 1);  // one range, not one per row
  widget.setAllSelected(false);
  EXPECT_EQ(widget.selectedCount(), 0);
  widget.removeAllRows();
  EXPECT_EQ(widget.rowCount(), 0);
  widget.setAllSelected(true);  // nothing to select
  EXPECT_EQ(widget.selectedCount(), 0);
}

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// As a rebuild does: rows removed, then appended inside the bracket; the list repaints once.
TEST_F(ListWidget, RebuildRepaintsTheListOnce) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  PaintCounter counter;
  widget.viewport()->installEventFilter(&counter);
  QTest::qWait(50);  // paints of the first show
  counter.paints = 0;

  widget.removeAllRows();
  widget.beginUpdate();
  for (int i = 0; i < 5; ++i) widget.appendRow(makeRow(i, QStringLiteral("tolmi")));
  widget.endUpdate();

  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
  QTest::qWait(100);  // time for a second paint to show up
  EXPECT_EQ(counter.paints, 1);
}

TEST_F(ListWidget, UpdateBracketSuspendsPaintingUntilItCloses) {
  widget.beginUpdate();
  EXPECT_FALSE(widget.updatesEnabled());
  widget.appendRow(makeRow(4, QStringLiteral("tolmi")));
  widget.endUpdate();
  EXPECT_TRUE(widget.updatesEnabled());
  EXPECT_EQ(widget.rowCount(), 4);
}

// A double click acts as Next wherever it lands, below the rows as well.
TEST_F(ListWidget, ReportsADoubleClickOnARowAndBelowTheRows) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QSignalSpy spy(&widget, &DeviceListWidget::listDoubleClicked);
  QTest::mouseDClick(widget.viewport(), Qt::LeftButton, {}, rowCentre(0));
  QTest::mouseDClick(widget.viewport(), Qt::LeftButton, {},
                     QPoint(40, widget.viewport()->height() - 5));
  EXPECT_EQ(spy.count(), 2);
}

TEST(DeviceImages, AreSixDistinctSixteenPixelPicturesWithTransparency) {
  const QList<QIcon> icons = deviceImages();
  ASSERT_EQ(icons.size(), kDeviceImageCount);
  std::vector<QImage> images;
  for (int i = 0; i < kDeviceImageCount; ++i) {
    SCOPED_TRACE(i);
    const QImage image = icons[i].pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(16, 16));
    int opaque = 0;
    int transparent = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int alpha = qAlpha(image.pixel(x, y));
        opaque += alpha > 200 ? 1 : 0;
        transparent += alpha == 0 ? 1 : 0;
      }
    EXPECT_GT(opaque, 30);
    EXPECT_GT(transparent, 20);
    for (const QImage& other : images) EXPECT_NE(image, other);
    images.push_back(image);
  }
}

}  // namespace
