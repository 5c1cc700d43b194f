// Document opening through the desktop's opener program, watched asynchronously by QProcess.
#include "platform/DocumentOpener.h"

#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <utility>

namespace {

// The end of the opener's error output is enough to say why; a chatty viewer that the opener
// runs in its place must not fill the memory.
constexpr qsizetype kKeptErrorBytes = 4096;

QString lastWords(const QByteArray& errorOutput) {
  return QString::fromLocal8Bit(errorOutput).trimmed();
}

}  // namespace

DesktopDocumentOpener::DesktopDocumentOpener(QString program) : m_program(std::move(program)) {}

void DesktopDocumentOpener::open(const QString& path, Done done) {
  // The desktop's opener reports a missing file only in its own words: asked first, the user
  // can be told plainly.
  if (!QFileInfo(path).isFile()) {
    done({Result::Missing, {}});
    return;
  }
  // Not parented: a viewer that the opener keeps running outlives the page that asked, and the
  // process object deletes itself when the opener has ended.
  auto* process = new QProcess;
  process->setProgram(m_program);
  process->setArguments({path});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  auto errorOutput = std::make_shared<QByteArray>();
  QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errorOutput] {
    errorOutput->append(process->readAllStandardError());
    if (errorOutput->size() > kKeptErrorBytes)
      errorOutput->remove(0, errorOutput->size() - kKeptErrorBytes);
  });
  QObject::connect(
      process, &QProcess::errorOccurred, process,
      [program = m_program, process, done](QProcess::ProcessError error) {
        // Every other error ends in finished() as well, which answers then.
        if (error != QProcess::FailedToStart) return;
        done({Result::NoViewer, program + QStringLiteral(": ") + process->errorString()});
        process->deleteLater();
      });
  QObject::connect(process, &QProcess::finished, process,
                   [process, done, errorOutput](int exitCode, QProcess::ExitStatus status) {
                     errorOutput->append(process->readAllStandardError());
                     if (status == QProcess::NormalExit && exitCode == 0)
                       done({Result::Opened, {}});
                     else
                       done({Result::NoViewer, lastWords(*errorOutput)});
                     process->deleteLater();
                   });
  process->start(QIODevice::ReadOnly);
}
