// The wizard's first page: the update instructions from readme.txt.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;

class ReadmePage : public QWidget {
  Q_OBJECT

 public:
  explicit ReadmePage(QWidget* parent = nullptr);

  // Adds text at the end of the readme; a line feed starts a new line.
  void appendText(const QString& text);

  QFrame* header = nullptr;
  QLabel* titleLabel = nullptr;
  QPlainTextEdit* readmeView = nullptr;
};
