// The window under a dark theme: the log and the device list stay readable, measured from the
// pixels the window paints.
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include "app/ThemeColours.h"
#include "devices/DeviceImages.h"

#include "tests/wizard/WizardFixture.h"

namespace {

QPalette darkFusionPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  // What a desktop theme may set: a dull inactive selection that the list must not take over.
  dark.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x40, 0x40, 0x40));
  dark.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x60, 0x60, 0x60));
  return dark;
}

// The background is the commonest colour of the area; the text is as readable as its most
// contrasting pixel, a fully covered stroke of a glyph.
double textContrast(const QImage& image, const QRect& area) {
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), background = it.key();
  double best = 1.0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    best = std::max(best, contrastRatio(QColor(background), QColor(it.key())));
  return best;
}

}  // namespace

class DarkTheme : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    m_style = QApplication::style()->name();
    m_palette = QApplication::palette();
  }
  void TearDown() override {
    WizardFixture::TearDown();
    QApplication::setStyle(m_style);
    QApplication::setPalette(m_palette);
  }
  static void switchToDark() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkFusionPalette());
  }

 private:
  QString m_style;
  QPalette m_palette;
};

// The theme changes while the window is open, as when the desktop switches to dark.
TEST_F(DarkTheme, TheLogAndTheDeviceListKeepAContrastOfAtLeastFourAndAHalf) {
  WizardWindow& window = show();
  EXPECT_EQ(ui.update.logView->palette().color(QPalette::Text), QColor(0, 0, 128));
  switchToDark();
  window.NextBtnClick();
  ui.devices.deviceList->devices().setSelected(1, true);
  ui.devices.refreshButton->setFocus();  // the selection shows while the list has no focus
  QApplication::processEvents();
  const QImage list = ui.devices.deviceList->viewport()->grab().toImage();
  const qreal ratio = ui.devices.deviceList->viewport()->devicePixelRatioF();
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    QRect text = ui.devices.deviceList->rowRect(row);
    text.setLeft(24);  // after the picture
    text.setRight(ui.devices.deviceList->columnWidth(0) - 1);
    const QRect pixels(text.topLeft() * ratio, text.size() * ratio);
    EXPECT_GE(textContrast(list, pixels), 4.5);
  }

  window.NextBtnClick();
  window.NextBtnClick();
  ui.update.logView->appendPlainText(
      QStringLiteral("Programming device 0... block 17 of 64 written"));
  QApplication::processEvents();
  const QImage log = ui.update.logView->viewport()->grab().toImage();
  const QRect firstLine(0, 0, log.width() - 1, log.height() / 8);
  EXPECT_GE(textContrast(log, firstLine), 4.5);
  EXPECT_NE(ui.update.logView->palette().color(QPalette::Text), QColor(0, 0, 128));
}

// The pictures' lettering ("pro", the model name) and outlines against either background.
TEST(DeviceImagesOnBackdrops, LetteringStaysReadableOnLightAndDark) {
  for (const QColor& backdrop : {QColor(Qt::white), QColor(0x1e, 0x1e, 0x1e)}) {
    for (int index : {2, 5}) {
      SCOPED_TRACE(backdrop.name().toStdString() + " image " + std::to_string(index));
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(backdrop);
      QPainter painter(&image);
      painter.drawPixmap(0, 0, deviceImagePixmap(index, 16, backdrop));
      painter.end();
      EXPECT_GE(textContrast(image, QRect(0, 9, 16, 7)), 4.5);  // the lettering rows
    }
  }
}
