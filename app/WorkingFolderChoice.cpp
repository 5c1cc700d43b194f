// Offering and entering another working folder.
#include "app/WorkingFolderChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include "app/FirmwareFolder.h"
#include "app/ReadmePage.h"

namespace {

// The system's words for why `folder` could not be entered.
QString whyNotEnterable(const QString& folder, const FolderError& error) {
  const QFileInfo info(folder);
  if (!info.exists()) return QString::fromLocal8Bit(std::strerror(ENOENT));
  if (!info.isDir()) return QString::fromLocal8Bit(std::strerror(ENOTDIR));
  if (!info.isExecutable()) return QString::fromLocal8Bit(std::strerror(EACCES));
  return QString::fromLocal8Bit(error.what());
}

}  // namespace

WorkingFolderChoice::WorkingFolderChoice(FirmwareFolder& firmware, ReadmePage& page,
                                         QObject* parent)
    : QObject(parent), m_firmware(firmware), m_page(page) {
  m_page.addFolderChoice();
  connect(&m_page, &ReadmePage::folderChosen, this, &WorkingFolderChoice::choose);
}

void WorkingFolderChoice::offer() {
  if (m_firmware.currentHoldsFirmware()) {
    m_page.hideFolderChoice();
    return;
  }
  // Only folders that would help: not this one, and none that lost its firmware meanwhile.
  const QString current = m_firmware.current();
  QStringList recent;
  for (const QString& folder : m_firmware.recentFolders())
    if (folder != current && FirmwareFolder::holdsFirmware(folder)) recent << folder;
  m_page.offerFolders(current, recent);
}

void WorkingFolderChoice::choose(const QString& folder) {
  try {
    m_firmware.choose(folder);
  } catch (const FolderError& error) {
    // Its translation is kept under the window's context.
    m_page.showFolderProblem(
        QCoreApplication::translate("WizardWindow", "Cannot open the folder %1: %2")
            .arg(QDir::toNativeSeparators(folder), whyNotEnterable(folder, error)));
    return;
  }
  emit entered();
}
