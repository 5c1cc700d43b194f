// The wizard's third page: one button per firmware family among the selected devices, each
// opening that family's release notes. The buttons are made by the release-notes rebuild.
#pragma once

#include <QWidget>

class QLabel;

class ReleaseNotesPage : public QWidget {
  Q_OBJECT

 public:
  explicit ReleaseNotesPage(QWidget* parent = nullptr);

  QLabel* titleLabel = nullptr;
  QLabel* hintLabel = nullptr;
};
