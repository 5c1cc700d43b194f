// Opens a document with the desktop's association for its type, and says afterwards whether the
// desktop could.
#pragma once

#include <QString>

#include <functional>

class DocumentOpener {
 public:
  enum class Result {
    Opened,    // the desktop's opener took it; whether a viewer shows it is the desktop's affair
    Missing,   // no such file: nothing was started
    NoViewer,  // the opener could not be started, or it said it could not open the document
  };
  struct Outcome {
    Result result = Result::Opened;
    // The opener's own words on a failure (its error output, or why it could not be started);
    // empty when it said nothing.
    QString detail;
  };
  using Done = std::function<void(const Outcome&)>;

  virtual ~DocumentOpener() = default;
  // Calls `done` once on the calling thread, at once or from its event loop when the opener has
  // ended; never waits for the viewer, and never blocks the event loop meanwhile.
  virtual void open(const QString& path, Done done) = 0;
};

// Starts the desktop's opener program with the file's path as its one argument, never through a
// shell command line, and learns its answer from its exit status.
class DesktopDocumentOpener : public DocumentOpener {
 public:
  // `program` is looked up on PATH unless it names a path.
  explicit DesktopDocumentOpener(QString program = QStringLiteral("xdg-open"));
  void open(const QString& path, Done done) override;

 private:
  QString m_program;
};
