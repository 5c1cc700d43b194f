// The worker's handshake: ready, wait for the start, program, done.
#include "programming/ProgramThread.h"

#include "platform/UiThread.h"

TProgramThread::TProgramThread(const QString& dn, int32_t i) : Index(i), DriverName(dn) {}

TProgramThread::~TProgramThread() {
  if (!m_thread.joinable()) return;
  cancelStart();
  m_thread.join();
}

void TProgramThread::Resume() {
  m_thread = std::thread([this] {
    Execute();
    m_ended = true;
    // The UI thread may be blocked waiting for events; without this it would notice *done*
    // only when some other event arrives.
    wakeUiThread();
  });
}

void TProgramThread::cancelStart() {
  m_cancelled = true;
  StartEvent.set();
}

void TProgramThread::Execute() {
  DoneEvent.set();  // ready
  StartEvent.wait();
  if (!m_cancelled) ProgramBlocking();
  DoneEvent.set();  // done
}
