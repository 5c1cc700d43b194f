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
