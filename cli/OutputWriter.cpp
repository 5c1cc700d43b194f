// The writer thread and its queue.
#include "cli/OutputWriter.h"

#include <cerrno>

#include <unistd.h>

// m_thread is declared last in the class, so the mutex, queue and flags that drain() uses are
// constructed before the thread starts. Keep it last.
OutputWriter::OutputWriter(std::size_t capacity)
    : m_capacity(capacity), m_thread([this] { drain(); }) {}

OutputWriter::~OutputWriter() {
  waitUntilWritten();
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void OutputWriter::write(int fd, QByteArray bytes) {
  if (bytes.isEmpty()) return;
  {
    const std::lock_guard lock(m_mutex);
    if (m_failures[slotOf(fd)] != 0) return;
    // With 1,048,570 bytes waiting at the default capacity of 1,048,576, a piece of 6 bytes still
    // fits and one of 10 is dropped.
    if (m_queuedBytes + static_cast<std::size_t>(bytes.size()) > m_capacity) {
      m_dropped += static_cast<std::size_t>(bytes.size());
      return;
    }
    m_queuedBytes += static_cast<std::size_t>(bytes.size());
    m_queue.push_back({fd, std::move(bytes)});
  }
  m_changed.notify_all();
}

void OutputWriter::waitUntilWritten() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

std::size_t OutputWriter::droppedBytes() const {
  const std::lock_guard lock(m_mutex);
  return m_dropped;
}

int OutputWriter::failure(int fd) const {
  const std::lock_guard lock(m_mutex);
  return m_failures[slotOf(fd)];
}

std::size_t OutputWriter::slotOf(int fd) {
  return fd == STDOUT_FILENO ? 0 : fd == STDERR_FILENO ? 1 : 2;
}

// Takes everything queued at once and writes each run of pieces for one descriptor in one
// write: a table of a thousand lines is one write, not a thousand.
void OutputWriter::drain() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
    if (m_queue.empty()) return;
    std::deque<Piece> batch;
    batch.swap(m_queue);
    m_writing = true;
    while (!batch.empty()) {
      const int fd = batch.front().fd;
      std::size_t taken = 0;
      QByteArray bytes;
      while (!batch.empty() && batch.front().fd == fd) {
        taken += static_cast<std::size_t>(batch.front().bytes.size());
        if (bytes.isEmpty())
          bytes = std::move(batch.front().bytes);
        else
          bytes += batch.front().bytes;
        batch.pop_front();
      }
      if (m_failures[slotOf(fd)] == 0) {
        // The batch counts against the capacity until it is written.
        lock.unlock();
        const int error = writeAll(fd, bytes);
        lock.lock();
        if (error != 0) m_failures[slotOf(fd)] = error;
      }
      m_queuedBytes -= taken;
    }
    m_writing = false;
    m_changed.notify_all();
  }
}

int OutputWriter::writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;  // EPIPE with SIGPIPE ignored: the reader has gone
    }
    data += written;
    left -= written;
  }
  return 0;
}
