// The device model and the list widget that shows it: rows in and out through the list
// interface, the hidden values, selection by mouse and by program, the update bracket, and the
// double click.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "devices/DeviceImages.h"
#include "devices/DeviceListTree.h"
#include "devices/DeviceModel.h"
#include "mocks/QtPrinters.h"
#include "mocks/WaitFor.h"

namespace {

DeviceRow makeRow(int n, const QString& driverName) {
  DeviceRow row;
  row.caption = QStringLiteral("Device %1").arg(n);
  row.imageIndex = n % 6;
  row.index = n;
  row.serial = QString::number(1000 + n);
  row.firmware = QStringLiteral("1.%1.0").arg(n);
  row.driverName = driverName;
  row.channel = 10 * n;
  return row;
}

class ListWidget : public testing::Test {
 protected:
  ListWidget() {
    widget.resize(520, 233);
    rows = {makeRow(0, QStringLiteral("tolmi")), makeRow(1, QStringLiteral("tolmir")),
            makeRow(2, QStringLiteral("tolmu"))};
    for (const DeviceRow& row : rows) devices.appendRow(row);
  }

  QPoint rowCentre(int i) { return widget.rowRect(i).center(); }

  DeviceModel devices;
  DeviceListTree widget{devices};
  std::vector<DeviceRow> rows;
};

TEST_F(ListWidget, ShowsFourColumnsAndKeepsTheHiddenValues) {
  ASSERT_EQ(widget.header()->count(), 4);
  const QStringList titles{QStringLiteral("Device"), QStringLiteral("Index"),
                           QStringLiteral("Serial"), QStringLiteral("Firmware")};
  const int widths[] = {250, 50, 100, 100};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(devices.headerData(c, Qt::Horizontal).toString(), titles[c]);
    EXPECT_EQ(widget.columnWidth(c), widths[c]);
  }
  ASSERT_EQ(devices.rowCount(), 3);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  const QImage shown = widget.viewport()->grab().toImage();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(devices.row(i), rows[static_cast<size_t>(i)]);
    EXPECT_FALSE(devices.isSelected(i));
    // Each row shows its picture before its caption.
    const QRect picture(widget.rowRect(i).topLeft() + QPoint(2, 1), QSize(16, 14));
    int drawn = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
      for (int x = picture.left(); x <= picture.right(); ++x)
        drawn += shown.pixelColor(x, y) != widget.palette().color(QPalette::Base) ? 1 : 0;
    EXPECT_GT(drawn, 20) << "row " << i;
    // The driver name is in no visible column.
    for (int c = 0; c < 4; ++c)
      EXPECT_NE(devices.index(i, c).data().toString(), rows[static_cast<size_t>(i)].driverName);
  }
}

TEST_F(ListWidget, SelectsSeveralWholeRowsWithTheMouseAndNeverEdits) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, rowCentre(0));
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
  EXPECT_EQ(devices.selectedCount(), 2);
  EXPECT_TRUE(devices.isSelected(0));
  EXPECT_FALSE(devices.isSelected(1));
  EXPECT_TRUE(devices.isSelected(2));
  // A click on the firmware column selects the whole row.
  QPoint firmwareCell = rowCentre(1);
  firmwareCell.setX(widget.header()->sectionViewportPosition(3) + 20);
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, firmwareCell);
  EXPECT_EQ(devices.selectedCount(), 1);
  EXPECT_EQ(widget.selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(widget.selectionModel()->isRowSelected(1, {}));

  // Neither a double click nor F2 opens a caption editor.
  QTest::mouseDClick(widget.viewport(), Qt::LeftButton, {}, rowCentre(1));
  QTest::keyClick(&widget, Qt::Key_F2);
  EXPECT_TRUE(widget.findChildren<QLineEdit*>().isEmpty());
}

TEST_F(ListWidget, SelectionByProgramAndRowsAppendedUnselected) {
  devices.setSelected(1, true);
  EXPECT_EQ(devices.selectedCount(), 1);
  EXPECT_EQ(devices.selectedRows(), QList<DeviceRow>{rows[1]});
  devices.appendRow(makeRow(3, QStringLiteral("tolmu")));
  EXPECT_FALSE(devices.isSelected(3));
  devices.setAllSelected(true);
  EXPECT_EQ(devices.selectedCount(), 4);
  EXPECT_EQ(widget.selectionModel()->selection().size(), 1);  // one range, not one per row
  devices.setAllSelected(false);
  EXPECT_EQ(devices.selectedCount(), 0);
  devices.setSelected(7, true);  // no such row
  EXPECT_EQ(devices.selectedCount(), 0);
  devices.removeAllRows();
  EXPECT_EQ(devices.rowCount(), 0);
  devices.setAllSelected(true);  // nothing to select
  EXPECT_EQ(devices.selectedCount(), 0);
  EXPECT_EQ(devices.row(0), DeviceRow());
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
  ASSERT_TRUE(waitForEventsPostedSoFar());  // the paints of the first show
  counter.paints = 0;

  devices.removeAllRows();
  devices.beginUpdate();
  for (int i = 0; i < 5; ++i) devices.appendRow(makeRow(i, QStringLiteral("tolmi")));
  devices.endUpdate();

  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
  ASSERT_TRUE(waitForEventsPostedSoFar());  // a second paint would have been asked for by now
  EXPECT_EQ(counter.paints, 1);
}

TEST_F(ListWidget, UpdateBracketSuspendsPaintingUntilItCloses) {
  devices.setSelected(0, true);
  devices.beginUpdate();
  EXPECT_FALSE(widget.updatesEnabled());
  devices.appendRow(makeRow(4, QStringLiteral("tolmi")));
  devices.endUpdate();
  EXPECT_TRUE(widget.updatesEnabled());
  EXPECT_EQ(devices.rowCount(), 4);
  // A rebuild leaves every row unselected.
  EXPECT_EQ(devices.selectedCount(), 0);
}

// A double click acts as Next wherever it lands, below the rows as well.
TEST_F(ListWidget, ReportsADoubleClickOnARowAndBelowTheRows) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QSignalSpy spy(&widget, &DeviceListTree::listDoubleClicked);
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
