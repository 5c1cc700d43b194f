// The choice of the working folder on the readme page: offered where the folder holds no
// firmware, with the folders chosen before that would help; a chosen folder is entered, or the
// page says why it cannot be.
#pragma once

#include <QObject>
#include <QString>

class FirmwareFolder;
class ReadmePage;

class WorkingFolderChoice : public QObject {
  Q_OBJECT

 public:
  // Both must outlive this object.
  WorkingFolderChoice(FirmwareFolder& firmware, ReadmePage& page, QObject* parent = nullptr);

  // Offers the choice where the working folder holds no firmware, else hides it.
  void offer();
  // Makes `folder` the working folder; when it cannot be entered, the page says so and nothing
  // else changes.
  void choose(const QString& folder);

 signals:
  // The chosen folder is now the working folder: the wizard starts over in it.
  void entered();

 private:
  FirmwareFolder& m_firmware;
  ReadmePage& m_page;
};
