// Page layout helpers.
#include "app/PageLayout.h"

#include <QFrame>
#include <QLabel>

QLabel* label(const QString& text, const QFont& font) {
  auto* result = new QLabel(text);
  result->setFont(font);
  return result;
}

QLayout* loweredBy(int down, QWidget* widget) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, down, 0, 0);
  column->setSpacing(0);
  column->addWidget(widget);
  column->addStretch();
  return column;
}

QBoxLayout* boxLayout(QBoxLayout::Direction direction, QWidget* parent, const QMargins& margins,
                      int spacing) {
  auto* layout = new QBoxLayout(direction, parent);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

QFrame* headerPanel(QLabel* caption, int minimumHeight, int margin) {
  auto* panel = new QFrame;
  panel->setFrameShape(QFrame::NoFrame);
  panel->setMinimumHeight(minimumHeight);
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  QBoxLayout* layout = boxLayout(QBoxLayout::TopToBottom, panel, {margin, margin, margin, margin});
  layout->addWidget(caption, 0, Qt::AlignLeft | Qt::AlignTop);
  return panel;
}

LineLabel::LineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

// A wrapping label would otherwise prefer a narrow block of two lines to one long line.
QSize LineLabel::sizeHint() const {
  // Measured as the label wraps its text, so that at this width the text takes one line; the
  // room is wide enough for any line and far from the limits of the text layout's fixed point.
  constexpr int kRoomy = 1 << 16;
  const QRect whole = fontMetrics().boundingRect(QRect(0, 0, kRoomy, kRoomy),
                                                 Qt::AlignLeft | Qt::TextWordWrap, text());
  const QMargins margins = contentsMargins();
  const int line = whole.width() + margins.left() + margins.right() + 2 * margin();
  return {line, heightForWidth(line)};
}
