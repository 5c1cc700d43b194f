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
  // Only the user reads what the journal holds, as the history file. O_EXCL follows no link.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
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

RunJournal::Claim RunJournal::claim(const QString& path, QString* problem) {
  close();
  // Never a link, and never blocking on a pipe someone put there.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    *problem = systemError();
    switch (error) {
      case ENOENT:
        return Claim::Live;  // gone meanwhile: another start has sent it
      case ELOOP:
      case EISDIR:
      case EACCES:
      case EPERM:
      case ENXIO:
      case ETXTBSY:
        return Claim::NotOurs;
      default:
        return Claim::Failed;
    }
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    *problem = systemError();
    ::close(fd);
    return Claim::Failed;
  }
  // Only the user's own plain files, with no other name that a write would reach.
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1) {
    ::close(fd);
    return Claim::NotOurs;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Claim::Live;
    errno = error;
    *problem = systemError();
    return Claim::Failed;
  }
  // A record cut short by the crash must not run into the next one.
  char last = '\n';
  if (status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
    writeAll(fd, QByteArrayLiteral("\n"));
  m_fd = fd;
  m_path = path;
  return Claim::Taken;
}

RunJournal::Contents RunJournal::read(QList<QJsonObject>* records, QString* problem) const {
  records->clear();
  QByteArray bytes;
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = systemError();
      return Contents::Failed;
    }
    if (n == 0) break;
    bytes.append(buffer, n);
    offset += n;
  }
  qsizetype start = 0;
  for (qsizetype end = bytes.indexOf('\n'); end >= 0;
       start = end + 1, end = bytes.indexOf('\n', start)) {
    // An empty line is the line feed claim() adds after a record cut short.
    if (end == start) continue;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.mid(start, end - start));
    if (!document.isObject()) return Contents::Damaged;
    records->append(document.object());
  }
  // What follows the last line feed was cut short: never acknowledged, so never relied on.
  if (records->isEmpty()) return Contents::Empty;
  const QJsonObject& first = records->first();
  if (first.value(QStringLiteral("kind")).toString() != u"begin" ||
      first.value(QStringLiteral("run")).toString().isEmpty())
    return Contents::Damaged;
  return Contents::Records;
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

bool RunJournal::moveAside(QString* newPath) {
  if (m_fd < 0) return false;
  *newPath = m_path + QStringLiteral(".damaged");
  const bool moved =
      ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(*newPath).constData()) == 0;
  close();
  return moved;
}

void RunJournal::close() {
  if (m_fd >= 0) ::close(m_fd);  // gives the lock back
  m_fd = -1;
}

QStringList RunJournal::files(const QString& folder) {
  // Links and folders too: the scan names what it leaves alone.
  return QDir(folder).entryList(
      {QStringLiteral("*.journal")},
      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString RunJournal::fileName(const QString& started, const QString& runId) {
  QString stamp = started;
  stamp.remove(u':');
  return stamp + u'-' + runId + QStringLiteral(".journal");
}
