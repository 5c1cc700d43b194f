// The worker's handshake: ready, wait for the start, program, done.
#include "programming/ProgramThread.h"

#include <utility>

#include "platform/UiThread.h"

ProgramThread::ProgramThread(std::function<int32_t()> program) : m_program(std::move(program)) {}

ProgramThread::~ProgramThread() {
  if (!m_thread.joinable()) return;
  cancelStart();
  m_thread.join();
}

void ProgramThread::Resume() {
  m_thread = std::thread([this] {
    execute();
    m_ended = true;
    // The UI thread may be blocked waiting for events; without this it would notice *done*
    // only when some other event arrives.
    wakeUiThread();
  });
}

void ProgramThread::waitUntilReady() { m_done.wait(); }

void ProgramThread::giveStart() { m_start.set(); }

bool ProgramThread::waitUntilDone(std::chrono::milliseconds timeout) {
  if (!m_doneSeen) m_doneSeen = m_done.waitFor(timeout);
  return m_doneSeen;
}

void ProgramThread::cancelStart() {
  m_cancelled = true;
  m_start.set();
}

void ProgramThread::execute() {
  m_done.set();  // ready
  m_start.wait();
  if (!m_cancelled) m_result = m_program();
  m_done.set();  // done
}
