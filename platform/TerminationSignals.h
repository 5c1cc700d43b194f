// SIGTERM, SIGHUP and SIGINT as a Qt signal on the UI thread, so that a logout or Ctrl+C during
// a run can end it as a close request would, instead of killing the process part-way.
#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Catches the three signals from now on. One object at a time: a signal handler has no
  // user-data pointer, so it reaches the object through process-wide state.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Gives the signals back to the handlers they had before.
  ~TerminationSignals() override;

  // The signals caught.
  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

  // Emits received() now for each signal that has come and not been delivered yet, for code
  // that must know before its next step rather than when the event loop next runs.
  void deliverPending();
  // Whether one of the signals has come since the object was made, true from the moment its
  // handler ran on whichever thread took it, or while one is still waiting to be taken: for the
  // last check before a step that must not follow a stop, which cannot wait for the event loop.
  // Safe to call on any thread.
  static bool stopSignalled();

 signals:
  // On the thread that made the object, once per signal delivered.
  void received(int signal);

 private:
  std::unique_ptr<QSocketNotifier> m_notifier;
};

// Ends the process as `signal` would have by default (exit status "killed by signal"), for a
// signal that came while no run was going on.
[[noreturn]] void endAsSignalWould(int signal);
