// A push button of at least its designed size that grows, rather than clipping, when its
// caption needs more room (a larger font, a longer translation).
#pragma once

#include <QPushButton>

class FittedButton : public QPushButton {
  Q_OBJECT

 public:
  FittedButton(const QString& text, const QSize& designSize, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QSize m_designSize;
};
