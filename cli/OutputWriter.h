// The command line's output, written by a thread of its own through a bounded queue, so that a
// terminal or pipe that does not read never holds up the caller (and with it a library inside
// its output callback).
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

class OutputWriter {
 public:
  // At most `capacity` bytes wait to be written; what would go beyond is dropped.
  explicit OutputWriter(std::size_t capacity = kDefaultCapacity);
  // Waits until everything queued is written or cannot be (see waitUntilWritten).
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Queues `bytes` for `fd` and returns at once; dropped whole when the queue is full, and
  // ignored once `fd` has failed.
  void write(int fd, QByteArray bytes);
  // Blocks until every queued piece is written or its descriptor has failed. A reader that
  // never reads keeps it waiting; a termination signal's default action still ends the process.
  void waitUntilWritten();

  // Bytes dropped because the queue was full.
  std::size_t droppedBytes() const;
  // The errno of the first write that failed on `fd`, 0 while none has.
  int failure(int fd) const;

  static constexpr std::size_t kDefaultCapacity = 1 << 20;

 private:
  struct Piece {
    int fd;
    QByteArray bytes;
  };
  void drain();
  int writeAll(int fd, const QByteArray& bytes);
  static std::size_t slotOf(int fd);

  const std::size_t m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Piece> m_queue;
  std::size_t m_queuedBytes = 0;
  bool m_writing = false;
  bool m_stopping = false;
  std::size_t m_dropped = 0;
  // Failures of standard output, standard error and any other descriptor.
  int m_failures[3] = {0, 0, 0};
  std::thread m_thread;
};
