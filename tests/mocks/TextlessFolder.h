// A folder whose name is not valid UTF-8 (Latin-1 "café", a space and a 0xFF byte), with a
// subfolder "sub", inside a temporary folder. When it ends, the process's working folder is put
// back as it was and the folder is removed with what it holds, which QTemporaryDir cannot do, as
// it cannot name it; so a test that stops part-way leaves neither behind.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/CurrentFolder.h"

class TextlessFolder {
 public:
  TextlessFolder() {
    m_path = QFile::encodeName(m_root.path()) + "/caf\xe9 \xff";
    m_made = m_root.isValid() && ::mkdir(m_path.constData(), 0755) == 0 &&
             ::mkdir(QByteArray(m_path + "/sub").constData(), 0755) == 0;
  }
  ~TextlessFolder() {
    if (ProcessCurrentFolder().native() != m_workingFolder)
      static_cast<void>(::chdir(m_workingFolder.constData()));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path.toStdString()), ignored);
  }
  TextlessFolder(const TextlessFolder&) = delete;
  TextlessFolder& operator=(const TextlessFolder&) = delete;

  bool made() const { return m_made; }
  const QByteArray& path() const { return m_path; }

 private:
  QByteArray m_workingFolder = ProcessCurrentFolder().native();
  QTemporaryDir m_root;
  QByteArray m_path;
  bool m_made = false;
};
