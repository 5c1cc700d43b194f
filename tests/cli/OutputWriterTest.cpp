// The command line's output never holds up its caller: a reader that has gone away fails the
// writes, one that does not read fills a bounded queue and the rest is dropped and counted.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cli/OutputWriter.h"

namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    closeRead();
    ::close(fds[1]);
  }
  void closeRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  QByteArray readAll() {
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  }
  int fds[2] = {-1, -1};
};

// SIGPIPE as the command line sets it: a closed reader is a failed write, not the end.
class OutputWriterTest : public testing::Test {
 protected:
  void SetUp() override { m_previous = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, m_previous); }

 private:
  void (*m_previous)(int) = nullptr;
};

TEST_F(OutputWriterTest, WritesInOrder) {
  Pipe pipe;
  {
    OutputWriter writer;
    for (int i = 0; i < 100; ++i) writer.write(pipe.fds[1], QByteArray::number(i).append(' '));
    writer.waitUntilWritten();
    EXPECT_EQ(writer.droppedBytes(), 0u);
    EXPECT_EQ(writer.failure(pipe.fds[1]), 0);
  }
  QByteArray expected;
  for (int i = 0; i < 100; ++i) expected.append(QByteArray::number(i)).append(' ');
  EXPECT_EQ(pipe.readAll(), expected);
}

TEST_F(OutputWriterTest, AClosedReaderFailsTheWritesWithoutEndingAnything) {
  Pipe pipe;
  pipe.closeRead();
  OutputWriter writer;
  writer.write(pipe.fds[1], "first line\n");
  writer.waitUntilWritten();
  EXPECT_EQ(writer.failure(pipe.fds[1]), EPIPE);
  writer.write(pipe.fds[1], "ignored from now on\n");
  writer.waitUntilWritten();
  EXPECT_EQ(writer.droppedBytes(), 0u);
}

TEST_F(OutputWriterTest, AReaderThatDoesNotReadDropsTheOverflowWithoutBlocking) {
  Pipe pipe;
  constexpr std::size_t kCapacity = 4096;
  const QByteArray line(100, 'x');
  OutputWriter writer(kCapacity);
  // Far more than the pipe and the queue hold: every write returns at once.
  auto writing = std::async(std::launch::async, [&] {
    for (int i = 0; i < 5000; ++i) writer.write(pipe.fds[1], line);
  });
  ASSERT_EQ(writing.wait_for(60s), std::future_status::ready) << "a write blocked";
  const std::size_t dropped = writer.droppedBytes();
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(dropped % line.size(), 0u) << "pieces are dropped whole";
  // The reader catches up: everything not dropped arrives, whole.
  std::size_t received = 0;
  auto finishing = std::async(std::launch::async, [&] { writer.waitUntilWritten(); });
  while (finishing.wait_for(0s) != std::future_status::ready) received += pipe.readAll().size();
  received += pipe.readAll().size();
  EXPECT_EQ(received + dropped, 5000 * line.size());
}

// What is queued while the writer is busy goes out in one write per descriptor, in order: a
// packet socket receives each write as one packet.
TEST_F(OutputWriterTest, WhatIsQueuedMeanwhileGoesOutInOneWrite) {
  Pipe stalled;
  // The pipe is full: the writer's first piece waits in its write until the pipe is read.
  ::fcntl(stalled.fds[1], F_SETFL, O_NONBLOCK);
  const QByteArray filler(4096, 'f');
  while (::write(stalled.fds[1], filler.constData(), filler.size()) > 0) {
  }
  ::fcntl(stalled.fds[1], F_SETFL, 0);
  int packets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, packets), 0);
  QByteArray fromPipe;
  {
    OutputWriter writer;
    writer.write(stalled.fds[1], "first\n");
    for (int i = 0; i < 50; ++i) writer.write(packets[1], QByteArray::number(i).append('\n'));
    writer.write(stalled.fds[1], "last\n");
    fromPipe = stalled.readAll();  // lets the writer go on
    writer.waitUntilWritten();
    EXPECT_EQ(writer.failure(packets[1]), 0);
  }
  QByteArray expected;
  for (int i = 0; i < 50; ++i) expected += QByteArray::number(i).append('\n');
  char packet[4096];
  const ssize_t size = ::recv(packets[0], packet, sizeof packet, MSG_DONTWAIT);
  EXPECT_EQ(QByteArray(packet, static_cast<qsizetype>(std::max<ssize_t>(size, 0))), expected);
  EXPECT_LT(::recv(packets[0], packet, sizeof packet, MSG_DONTWAIT), 0);  // no second packet
  // The pipe's pieces kept their order around the others.
  fromPipe += stalled.readAll();
  EXPECT_TRUE(fromPipe.endsWith("first\nlast\n")) << fromPipe.right(20).toStdString();
  ::close(packets[0]);
  ::close(packets[1]);
}

}  // namespace
