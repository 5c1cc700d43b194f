// Small helpers the wizard's pages share to lay out their controls at the designed geometry.
#pragma once

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

class QFrame;
class QWidget;

// The designed fonts; the substitutions the window installs map them to fonts of this system.
inline const QString kTahoma = QStringLiteral("Tahoma");
inline const QString kCourierNew = QStringLiteral("Courier New");

QLabel* label(const QString& text, const QFont& font);
// `widget` placed `down` pixels below the top of its row.
QLayout* loweredBy(int down, QWidget* widget);
QBoxLayout* boxLayout(QBoxLayout::Direction direction, QWidget* parent, const QMargins& margins,
                      int spacing = 0);
// The band at the top of a page that holds its caption.
QFrame* headerPanel(QLabel* caption, int minimumHeight, int margin);

// A plain-text label that keeps its text on one line where the page has room for the line, and
// wraps it where the page has not (a long translation at a large font). Placed at the left of
// its row, it is as wide as its line.
class LineLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LineLabel(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
};
