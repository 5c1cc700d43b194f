// The logind inhibitor through Qt D-Bus, asked asynchronously. Closing the descriptor is what
// ends the inhibition.
#include "platform/logind/LogindInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/LogCategories.h"

LogindInhibitor::LogindInhibitor(std::function<QDBusConnection()> bus) : m_bus(std::move(bus)) {
  if (!m_bus) m_bus = [] { return QDBusConnection::systemBus(); };
}

LogindInhibitor::~LogindInhibitor() { release(); }

void LogindInhibitor::acquire(const QString& why) {
  release();
  const QDBusConnection bus = m_bus();
  if (!bus.isConnected()) {
    qCWarning(lcDesktop) << "no system bus, the computer may sleep during the update:"
                         << bus.lastError().message();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:shutdown:idle") << QStringLiteral("Vandrel Firmware update") << why
       << QStringLiteral("block");
  m_pending = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
  QObject::connect(m_pending.get(), &QDBusPendingCallWatcher::finished,
                   [this](QDBusPendingCallWatcher* watcher) { answered(watcher); });
}

void LogindInhibitor::answered(QDBusPendingCallWatcher* watcher) {
  if (watcher != m_pending.get()) return;
  // Not deleted here: it is in the middle of emitting.
  m_pending.release()->deleteLater();
  const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
  if (reply.isError() || !reply.value().isValid()) {
    qCWarning(lcDesktop) << "logind gave no inhibitor lock, the computer may sleep during the"
                         << "update:" << reply.error().message();
    return;
  }
  m_lock = reply.value();
  qCDebug(lcDesktop) << "inhibitor lock taken, descriptor" << m_lock.fileDescriptor();
}

void LogindInhibitor::release() {
  // An answer still to come is dropped with its call, and the descriptor in it closed.
  m_pending.reset();
  if (!m_lock.isValid()) return;
  qCDebug(lcDesktop) << "inhibitor lock released";
  m_lock = QDBusUnixFileDescriptor();
}
