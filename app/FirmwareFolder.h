// The folder the wizard works in: whether it holds firmware, the folders the user chose before,
// entering a chosen one, and how the window's title names it.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include "platform/CurrentFolder.h"

class FirmwareFolder {
 public:
  static constexpr qsizetype kRecentCount = 5;

  // Both must outlive this object. The remembered folders live in `settings`.
  FirmwareFolder(CurrentFolder& current, QSettings& settings);

  // Whether `folder` holds a package INI of any device family, directly or in a family subfolder,
  // or the update instructions ("readme.txt").
  static bool holdsFirmware(const QString& folder);
  bool currentHoldsFirmware() const;
  QString current() const { return m_current.get(); }

  // The folders chosen before, most recent first, without those that no longer exist.
  QStringList recentFolders() const;

  // The process was started in a folder named on its command line: the title names it and it
  // is remembered like a chosen one.
  void adoptGivenFolder();
  // Enters `folder` (relative to the current folder if not absolute) and remembers it. Throws
  // FolderError when it cannot be entered; then nothing changes.
  void choose(const QString& folder);

  // `caption` alone, or preceded by the folder's name once a folder was given or chosen.
  QString windowTitle(const QString& caption) const;
  bool isNamed() const { return !m_named.isEmpty(); }

 private:
  void remember(const QString& folder);

  CurrentFolder& m_current;
  QSettings& m_settings;
  QString m_named;  // absolute path of the folder given or chosen; empty when neither
};
