// Reading the history's address from the environment, the settings and a URI.
#include "history/StoreAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString addressText(const char* text) { return QCoreApplication::translate("StoreAddress", text); }

QString stateFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/zorvaflash");
}

// The settings every face of the program shares; an administrator's system-wide file
// (/etc/xdg/Vandrel/zorvaflash.conf) is read where the user's own has no value.
QVariant sharedSetting(const QString& key, QSettings::Scope scope = QSettings::UserScope) {
  return QSettings(QSettings::IniFormat, scope, QStringLiteral("Vandrel"),
                   QStringLiteral("zorvaflash"))
      .value(key);
}

QString decoded(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

StoreAddress postgres(const QString& text) {
  StoreAddress address;
  address.kind = StoreAddress::Postgres;
  address.text = text;
  static const QRegularExpression uri(QStringLiteral(
      "^postgres(?:ql)?://(?:([^@/]*)@)?(\\[[^\\]]*\\]|[^/:?]*)(?::([0-9]*))?(?:/([^?]*))?"
      "(?:\\?(.*))?$"));
  const QRegularExpressionMatch match = uri.match(text);
  if (!match.hasMatch()) {
    address.problem =
        addressText(
            QT_TRANSLATE_NOOP("StoreAddress",
                              "the address %1 is not a postgresql://user@host:port/database URI"))
            .arg(text);
    return address;
  }
  const QString userInfo = match.captured(1);
  const QString password = addressText(QT_TRANSLATE_NOOP(
      "StoreAddress",
      "the address holds a password, which would be readable in settings and process lists; "
      "remove it and put the password in ~/.pgpass or the file PGPASSFILE names"));
  if (userInfo.contains(u':')) {
    address.problem = password;
    address.text = text.left(match.capturedStart(1)) + userInfo.section(u':', 0, 0) +
                   QStringLiteral(":***") + text.mid(match.capturedEnd(1));
    return address;
  }
  address.user = decoded(userInfo);
  address.host = decoded(match.captured(2));
  if (!match.captured(3).isEmpty()) address.port = match.captured(3).toInt();
  address.database = decoded(match.captured(4));
  const QUrlQuery query(match.captured(5));
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (key == u"host")
      address.host = value;
    else if (key == u"port")
      address.port = value.toInt();
    else if (key == u"sslmode")
      address.sslMode = value;
    else if (key == u"password") {
      address.problem = password;
      address.text = text.left(text.indexOf(u'?')) + QStringLiteral("?...");
      return address;
    } else {
      address.problem =
          addressText(
              QT_TRANSLATE_NOOP("StoreAddress",
                                "the address %1 has the parameter %2, which is not supported"))
              .arg(text, key);
      return address;
    }
  }
  return address;
}

}  // namespace

StoreAddress StoreAddress::parse(const QString& text) {
  if (text.startsWith(QStringLiteral("postgres"), Qt::CaseInsensitive) && text.contains(u"://"))
    return postgres(text);
  StoreAddress address;
  address.path = text;
  address.text = text;
  return address;
}

StoreAddress StoreAddress::configured() {
  QString text = qEnvironmentVariable("ZORVAFLASH_HISTORY");
  if (text.isEmpty()) text = sharedSetting(QStringLiteral("history/database")).toString();
  if (text.isEmpty()) text = defaultSqlitePath();
  return parse(text);
}

QString StoreAddress::defaultSqlitePath() {
  return stateFolder() + QStringLiteral("/history.sqlite");
}

QString StoreAddress::defaultJournalFolder() { return stateFolder() + QStringLiteral("/journal"); }

QString StoreAddress::benchName() {
  const QString named = sharedSetting(QStringLiteral("bench/name")).toString().trimmed();
  return named.isEmpty() ? QSysInfo::machineHostName() : named;
}

bool StoreAddress::recordRequired() {
  // The administrator's alone: a user's own file cannot lift it.
  return sharedSetting(QStringLiteral("history/required"), QSettings::SystemScope).toBool();
}
