// The logind inhibitor through Qt D-Bus. Closing the descriptor is what ends the inhibition.
#include "platform/SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>

#include "platform/LogCategories.h"

LogindInhibitor::LogindInhibitor(std::function<QDBusConnection()> bus) : m_bus(std::move(bus)) {
  if (!m_bus) m_bus = [] { return QDBusConnection::systemBus(); };
}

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
  const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 5000);
  if (!reply.isValid() || !reply.value().isValid()) {
    qCWarning(lcDesktop) << "logind gave no inhibitor lock, the computer may sleep during the"
                         << "update:" << reply.error().message();
    return;
  }
  m_lock = reply.value();
  qCDebug(lcDesktop) << "inhibitor lock taken, descriptor" << m_lock.fileDescriptor();
}

void LogindInhibitor::release() {
  if (!m_lock.isValid()) return;
  qCDebug(lcDesktop) << "inhibitor lock released";
  m_lock = QDBusUnixFileDescriptor();
}
