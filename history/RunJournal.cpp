// Appending, syncing, locking and reading the journal's files with the plain POSIX calls, which
// say exactly when a record is on the disk.
#include "history/RunJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString journalFileText(const char* text) {
  return QCoreApplication::translate("RunJournal", text);
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// A new file's name is on the disk only once its folder is synced too.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool RunJournal::create(const QString& path, QString* problem) {
  close();
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    *problem = journalFileText(QT_TRANSLATE_NOOP("RunJournal", "the folder %1 cannot be created"))
                   .arg(folder);
    return false;
  }
  // Only the user reads what the journal holds, as the history file.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    *problem = journalFileText(QT_TRANSLATE_NOOP("RunJournal", "%1 cannot be created: %2"))
                   .arg(path, systemError());
    return false;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);  // a new file: nobody else can hold it
  m_fd = fd;
  m_path = path;
  syncFolder(folder);
  return true;
}

bool RunJournal::claim(const QString& path) {
  close();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // A record cut short by the crash must not run into the next one.
  struct stat status {};
  char last = '\n';
  if (::fstat(fd, &status) == 0 && status.st_size > 0 &&
      ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
    writeAll(fd, QByteArrayLiteral("\n"));
  m_fd = fd;
  m_path = path;
  return true;
}

bool RunJournal::append(const QJsonObject& record, QString* problem) {
  if (m_fd < 0) {
    *problem = journalFileText(QT_TRANSLATE_NOOP("RunJournal", "the journal is not open"));
    return false;
  }
  QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
  line += '\n';
  if (!writeAll(m_fd, line) || ::fsync(m_fd) != 0) {
    *problem = journalFileText(QT_TRANSLATE_NOOP("RunJournal", "%1 cannot be written: %2"))
                   .arg(m_path, systemError());
    return false;
  }
  return true;
}

bool RunJournal::remove() {
  if (m_fd < 0) return false;
  const bool removed = ::unlink(QFile::encodeName(m_path).constData()) == 0;
  close();
  return removed;
}

void RunJournal::close() {
  if (m_fd >= 0) ::close(m_fd);  // gives the lock back
  m_fd = -1;
}

QList<QJsonObject> RunJournal::read(const QString& path) {
  QList<QJsonObject> records;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return records;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    if (!line.endsWith('\n')) break;  // cut short: never acknowledged, so never relied on
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (document.isObject()) records.append(document.object());
  }
  return records;
}

QStringList RunJournal::files(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
}

QString RunJournal::fileName(const QString& started, const QString& runId) {
  QString stamp = started;
  stamp.remove(u':');
  return stamp + u'-' + runId + QStringLiteral(".journal");
}
