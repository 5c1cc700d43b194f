// The self-pipe: the handler only sets a lock-free flag and writes the signal's number to a
// pipe, which the event loop reads; nothing else would be safe inside a signal handler.
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/LogCategories.h"

namespace {

constexpr std::size_t kSignalCount = std::size(TerminationSignals::kSignals);

// The pipe's write end for the handler (a lock-free atomic is safe to read there), and what the
// handlers were before.
std::atomic<int> s_writeEnd{-1};
// Set by the handler before anything else, so that a check on another thread sees the signal
// as soon as any thread has taken it.
std::atomic<bool> s_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int s_readEnd = -1;
struct sigaction s_previous[kSignalCount];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  s_signalled.store(true);
  const int fd = s_writeEnd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds signals enough to end the run; losing this one is harmless.
    [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
  }
  errno = savedErrno;
}

sigset_t setOf(std::initializer_list<int> numbers) {
  sigset_t set;
  sigemptyset(&set);
  for (int number : numbers) sigaddset(&set, number);
  return set;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (s_readEnd >= 0) {
    qCWarning(lcDesktop) << "termination signals are already caught by another object";
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(lcDesktop) << "cannot catch termination signals: no pipe:" << std::strerror(errno);
    return;
  }
  s_readEnd = fds[0];
  s_writeEnd = fds[1];
  s_signalled = false;
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // system calls of other code go on as if nothing had come
  for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &s_previous[i]);
  // A mask inherited from the parent process would hold them back for ever.
  const sigset_t caught = setOf({SIGTERM, SIGHUP, SIGINT});
  ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
  m_notifier = std::make_unique<QSocketNotifier>(s_readEnd, QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::deliverPending);
}

TerminationSignals::~TerminationSignals() {
  if (m_notifier == nullptr) return;
  m_notifier.reset();
  for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &s_previous[i], nullptr);
  const int writeEnd = s_writeEnd.exchange(-1);
  ::close(writeEnd);
  ::close(s_readEnd);
  s_readEnd = -1;
}

void TerminationSignals::deliverPending() {
  if (s_readEnd < 0 || m_notifier == nullptr) return;
  unsigned char numbers[16];
  ssize_t count;
  while ((count = ::read(s_readEnd, numbers, sizeof numbers)) > 0)
    for (ssize_t i = 0; i < count; ++i) {
      qCDebug(lcDesktop) << "signal" << numbers[i] << "received";
      emit received(numbers[i]);
    }
}

bool TerminationSignals::stopSignalled() {
  if (s_writeEnd.load() < 0) return false;  // no object catches them
  if (s_signalled.load()) return true;
  // A signal sent to the process that no thread has taken yet (all of them were stopped, or
  // each is between two instructions) is pending: it counts as come.
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  for (int number : kSignals)
    if (sigismember(&pending, number)) return true;
  return false;
}

void endAsSignalWould(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  const sigset_t set = setOf({signal});
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Only a signal whose default is to be ignored gets here; these three end the process.
  std::_Exit(128 + signal);
}
