// Draws the device pictures with QPainter on a 16 x 16 pixel grid, without antialiasing so that
// they stay sharp at their real size: a plug-in board, the interface box and its variants, the
// wireless device and a board on a base. On a dark backdrop the outlines, the cable and the
// lettering are drawn light, so that the dark devices and their names stay legible.
#include "devices/DeviceImages.h"

#include <QPainter>
#include <QPolygonF>

#include <initializer_list>

namespace {

const QColor kBoxTop(0x4a, 0x50, 0x5a);
const QColor kBoxBody(0x2c, 0x30, 0x37);
const QColor kStripe(0x2f, 0x80, 0xe8);
const QColor kLed(0xe8, 0x1c, 0x1c);
const QColor kLedShine(0xff, 0xa8, 0xa0);
const QColor kBoard(0x1c, 0x8c, 0x3a);
const QColor kBoardDark(0x0d, 0x55, 0x22);
const QColor kBoardTrace(0x7c, 0xcc, 0x84);
const QColor kChip(0x1c, 0x1c, 0x20);
const QColor kGold(0xe6, 0xb4, 0x22);
const QColor kMetal(0xb8, 0xbd, 0xc4);
const QColor kMetalDark(0x6e, 0x74, 0x7c);
const QColor kRay(0xff, 0x4a, 0x2a);
const QColor kBase(0xf2, 0xc8, 0x2e);
const QColor kBaseDark(0xb8, 0x8c, 0x12);

// The colours that must contrast with the list's background rather than with the device.
struct Ink {
  QColor outline;
  QColor cable;
  QColor letters;
};
const Ink kInkOnLight{QColor(0x0e, 0x10, 0x14), QColor(0x60, 0x64, 0x6c), QColor(0x1a, 0x2a, 0x8c)};
const Ink kInkOnDark{QColor(0xb4, 0xba, 0xc4), QColor(0x9c, 0xa2, 0xac), QColor(0xa8, 0xc4, 0xff)};

void fill(QPainter& p, int x, int y, int w, int h, const QColor& colour) {
  p.fillRect(QRect(x, y, w, h), colour);
}

// A box with a one-pixel outline whose corners are left out, so it reads as rounded.
void roundedBox(QPainter& p, const Ink& ink, const QRect& r, const QColor& top,
                const QColor& body) {
  fill(p, r.left() + 1, r.top(), r.width() - 2, 1, ink.outline);
  fill(p, r.left() + 1, r.bottom(), r.width() - 2, 1, ink.outline);
  fill(p, r.left(), r.top() + 1, 1, r.height() - 2, ink.outline);
  fill(p, r.right(), r.top() + 1, 1, r.height() - 2, ink.outline);
  fill(p, r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2, body);
  fill(p, r.left() + 1, r.top() + 1, r.width() - 2, 1, top);
}

void led(QPainter& p, int x, int y) {
  fill(p, x, y, 2, 2, kLed);
  fill(p, x, y, 1, 1, kLedShine);
}

// The interface box: dark, a blue stripe across, the red light at its lower right, and its
// cable leaving on the left.
void interfaceBox(QPainter& p, const Ink& ink, const QRect& box) {
  const int cableY = box.top() + box.height() / 2;
  fill(p, box.left() - 2, cableY, 2, 1, ink.cable);
  fill(p, box.left() - 3, cableY + 1, 1, 16 - cableY, ink.cable);
  roundedBox(p, ink, box, kBoxTop, kBoxBody);
  fill(p, box.left() + 1, box.top() + 2, box.width() - 2, 2, kStripe);
  led(p, box.right() - 3, box.bottom() - 3);
}

// Lettering in a three-pixel-wide font; each glyph is five rows of '#' and '.'.
struct Glyph {
  char letter;
  const char* rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'p', {"##.", "#.#", "#.#", "##.", "#.."}}, {'r', {"#.#", "##.", "#..", "#..", "..."}},
    {'o', {".#.", "#.#", "#.#", ".#.", "..."}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
};

void letters(QPainter& p, const Ink& ink, int x, int y, const char* text) {
  for (; *text; ++text, x += 4)
    for (const Glyph& glyph : kGlyphs)
      if (glyph.letter == *text)
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (glyph.rows[row][col] == '#') fill(p, x + col, y + row, 1, 1, ink.letters);
}

// 0: a plug-in circuit board with its bracket and a gold edge connector.
void plugInBoard(QPainter& p) {
  fill(p, 0, 1, 2, 14, kMetalDark);
  fill(p, 0, 1, 1, 14, kMetal);
  fill(p, 2, 3, 13, 8, kBoardDark);
  fill(p, 3, 4, 11, 6, kBoard);
  fill(p, 4, 5, 4, 3, kChip);
  fill(p, 9, 5, 3, 2, kChip);
  fill(p, 4, 8, 9, 1, kBoardTrace);
  fill(p, 8, 6, 1, 1, kBoardTrace);
  for (int x = 4; x <= 12; x += 2) fill(p, x, 11, 1, 3, kGold);
}

// 3: a dark oblong device whose red light sends out short rays.
void wirelessDevice(QPainter& p, const Ink& ink) {
  roundedBox(p, ink, QRect(1, 8, 14, 6), kBoxTop, kBoxBody);
  led(p, 7, 10);
  fill(p, 7, 2, 2, 4, kRay);
  for (int i = 0; i < 3; ++i) {
    fill(p, 3 + i, 3 + i, 1, 1, kRay);
    fill(p, 12 - i, 3 + i, 1, 1, kRay);
  }
  fill(p, 0, 6, 2, 1, kRay);
  fill(p, 14, 6, 2, 1, kRay);
}

// 4: a circuit board lying on a yellow base, seen in perspective. Slanted edges need
// antialiasing to read as straight at this size.
void boardOnBase(QPainter& p) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  auto polygon = [&p](std::initializer_list<QPointF> points, const QColor& colour) {
    p.setBrush(colour);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
  };
  // Base: its top face and, below the two front edges, its thickness.
  polygon({{0, 10}, {9, 14.5}, {16, 11}, {16, 12.5}, {9, 16}, {0, 11.5}}, kBaseDark);
  polygon({{0, 10}, {7, 6.5}, {16, 11}, {9, 14.5}}, kBase);
  // Board, raised above the base, with its edge and a chip.
  polygon({{2, 8}, {9, 11.5}, {14, 9}, {14, 10.5}, {9, 13}, {2, 9.5}}, kBoardDark);
  polygon({{2, 8}, {7, 5.5}, {14, 9}, {9, 11.5}}, kBoard);
  polygon({{5.5, 8}, {8, 6.75}, {10.5, 8}, {8, 9.25}}, kChip);
  p.setBrush(kGold);
  p.drawRect(QRectF(11, 9.5, 1, 1));
  p.drawRect(QRectF(12, 9, 1, 1));
  p.restore();
}

void drawImage(QPainter& p, const Ink& ink, int index) {
  switch (index) {
    case 0:
      plugInBoard(p);
      break;
    case 1:
      interfaceBox(p, ink, QRect(4, 3, 11, 9));
      break;
    case 2:
      interfaceBox(p, ink, QRect(4, 0, 11, 8));
      letters(p, ink, 3, 10, "pro");
      break;
    case 3:
      wirelessDevice(p, ink);
      break;
    case 4:
      boardOnBase(p);
      break;
    case 5:
      interfaceBox(p, ink, QRect(4, 0, 11, 8));
      letters(p, ink, 5, 10, "FD");
      break;
    default:
      break;
  }
}

}  // namespace

QPixmap deviceImagePixmap(int index, int size, const QColor& backdrop) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.scale(size / 16.0, size / 16.0);
  drawImage(painter, backdrop.lightness() < 128 ? kInkOnDark : kInkOnLight, index);
  return pixmap;
}

QList<QIcon> deviceImages(const QColor& backdrop) {
  QList<QIcon> icons;
  for (int i = 0; i < kDeviceImageCount; ++i) {
    QIcon icon;
    icon.addPixmap(deviceImagePixmap(i, 16, backdrop));
    icon.addPixmap(deviceImagePixmap(i, 32, backdrop));
    icons << icon;
  }
  return icons;
}
