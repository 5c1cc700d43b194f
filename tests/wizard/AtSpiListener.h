// A listener on the accessibility bus, as a screen reader is one: it registers for events,
// records the signals the program's bridge sends, and reads the program's objects over the bus.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AtSpiListener : public QObject {
  Q_OBJECT

 public:
  // Connects to the session's accessibility bus and registers for `events` ("focus:",
  // "object:", ...); false where there is no such bus.
  bool listen(const QStringList& events) {
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) return false;
    m_bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(),
                                          QStringLiteral("zorvaflash-atspi-listener"));
    if (!m_bus.isConnected()) return false;
    for (const char* kind : {"Focus", "Object", "Window"}) {
      m_bus.connect(QString(), QString(),
                    QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind), QString(), this,
                    SLOT(record(QDBusMessage)));
    }
    for (const QString& event : events) {
      QDBusMessage reply = m_bus.call(
          QDBusMessage::createMethodCall(
              QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
              QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"))
          << event << QStringList() << QString());
      if (reply.type() != QDBusMessage::ReplyMessage) return false;
    }
    return true;
  }

  ~AtSpiListener() override {
    if (m_bus.isConnected()) QDBusConnection::disconnectFromBus(m_bus.name());
  }

  // A property of the org.a11y.atspi.Accessible interface of the object at `path` of the program
  // that sent `from`. The program answers on its own thread, so the call waits with the event
  // loop running.
  QVariant property(const QDBusMessage& from, const QString& path, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        from.service(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.atspi.Accessible") << name;
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, 5000);
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
  }
  // The role of the object at `path` (an AT-SPI role number).
  uint role(const QDBusMessage& from, const QString& path) {
    QDBusMessage get = QDBusMessage::createMethodCall(from.service(), path,
                                                      QStringLiteral("org.a11y.atspi.Accessible"),
                                                      QStringLiteral("GetRole"));
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, 5000);
    return reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt();
  }

  QList<QDBusMessage> received;

 public slots:
  void record(const QDBusMessage& message) { received << message; }

 private:
  QDBusConnection m_bus{QString()};
};
