// Reading the history's address from the environment, the line's settings files and libpq's
// connection strings.
#include "history/StoreAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// The texts arrive here as variables, which the translation tools cannot collect. Each caller
// therefore marks its literal with QT_TRANSLATE_NOOP under the same "StoreAddress" context, or the
// lookup would find no translation.
QString addressText(const char* text) { return QCoreApplication::translate("StoreAddress", text); }

// The default database and the default journal both sit under this folder, so setting
// XDG_STATE_HOME moves them together. Unset, it gives ~/.local/state/zorvaflash.
QString stateFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/zorvaflash");
}

bool isPlainWord(const QString& text) {
  static const QRegularExpression word(QStringLiteral("^[A-Za-z_]{1,40}$"));
  return word.match(text).hasMatch();
}

// A key as an error message may show it: a secret typed in the wrong place stays unshown.
QString shownKey(const QString& key) { return isPlainWord(key) ? key : QStringLiteral("…"); }

// --- libpq's "key=value" form ---

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Splits "host=db port = 5432" into (host, db) and (port, 5432), keeping order and repeats. An
// empty text also gives an empty list, so only `error` tells a failure from nothing to read.
Pairs keywordPairs(const QString& text, QString* error) {
  Pairs pairs;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipSpace = [&] {
    while (i < n && isSpace(text[i])) ++i;
  };
  for (;;) {
    skipSpace();
    // The one successful way out: the text may end only between two settings.
    if (i >= n) return pairs;
    QString key;
    while (i < n && !isSpace(text[i]) && text[i] != u'=') key += text[i++];
    skipSpace();
    // In "host db" the key stops at the space and the next character is "d", not "=", so the text
    // is refused. An empty key, as in "=x", passes here and is refused later by postgres(),
    // because it is not in kPostgresKeys.
    if (i >= n || text[i] != u'=') {
      *error = addressText(QT_TRANSLATE_NOOP("StoreAddress", "a setting has no \"=\""));
      return {};
    }
    ++i;
    skipSpace();
    QString value;
    // Quotes let a value hold spaces or be empty. The quotes themselves are not part of the value.
    if (i < n && text[i] == u'\'') {
      ++i;
      for (;;) {
        if (i >= n) {
          *error =
              addressText(QT_TRANSLATE_NOOP("StoreAddress", "a quoted value has no closing quote"));
          return {};
        }
        if (text[i] == u'\'') {
          ++i;
          break;
        }
        // A backslash is dropped and the character after it taken as it is, so \' does not end the
        // value. The bounds check keeps the read of text[i] below inside the text when a backslash
        // comes last.
        if (text[i] == u'\\' && i + 1 < n) ++i;
        value += text[i++];
      }
    } else {
      while (i < n && !isSpace(text[i])) {
        if (text[i] == u'\\' && i + 1 < n) ++i;
        value += text[i++];
      }
    }
    pairs.append({key, value});
  }
}

// --- the postgresql:// URI ---

// Percent-decoding as libpq does it: "%" takes two hex digits, and "%00" is refused.
bool percentDecoded(const QString& part, QString* out) {
  // Decoding works on bytes because one character may span several escapes: "%C3%A9" becomes two
  // bytes, which only together make "é".
  const QByteArray bytes = part.toUtf8();
  QByteArray decoded;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      decoded += bytes[i];
      continue;
    }
    bool ok = false;
    // When fewer than two characters follow the "%", `ok` stays false, so a cut-off escape such as
    // "%4" at the end is refused by the same test as "%00".
    const int value = i + 2 < bytes.size() ? bytes.mid(i + 1, 2).toInt(&ok, 16) : 0;
    if (!ok || value == 0) return false;
    decoded += static_cast<char>(value);
    // Passes the two digits; the loop's own step passes one more. In "%41b" i goes from 0 to 2,
    // then to 3, the "b".
    i += 2;
  }
  *out = QString::fromUtf8(decoded);
  return true;
}

Pairs uriPairs(const QString& text, QString* error) {
  const QString badEncoding =
      addressText(QT_TRANSLATE_NOOP("StoreAddress", "it has an invalid percent-encoding"));
  // Relies on the caller having checked isUri(), so "://" is there to be found.
  const qsizetype schemeEnd = text.indexOf(QStringLiteral("://")) + 3;
  qsizetype netlocEnd = schemeEnd;
  while (netlocEnd < text.size() && text[netlocEnd] != u'/' && text[netlocEnd] != u'?') ++netlocEnd;
  QString netloc = text.mid(schemeEnd, netlocEnd - schemeEnd);
  Pairs pairs;
  auto add = [&](const char* key, const QString& raw) {
    QString value;
    if (!percentDecoded(raw, &value)) {
      *error = badEncoding;
      return false;
    }
    if (!value.isEmpty()) pairs.append({QString::fromLatin1(key), value});
    return true;
  };
  // The last "@" divides user from host, so an unescaped "@" in the user part does not spill into
  // the host name.
  if (const qsizetype at = netloc.lastIndexOf(u'@'); at >= 0) {
    const QString userInfo = netloc.left(at);
    netloc = netloc.mid(at + 1);
    const qsizetype colon = userInfo.indexOf(u':');
    // Without a colon the index is -1, for which left() returns the whole string: all of it is the
    // user.
    if (!add("user", userInfo.left(colon))) return {};
    // Added undecoded, and even when empty, so that postgres() sees that a password was given and
    // refuses the address.
    if (colon >= 0) pairs.append({QStringLiteral("password"), userInfo.mid(colon + 1)});
  }
  QString host = netloc;
  QString port;
  // The brackets keep an IPv6 address's own colons apart from the one before the port:
  // "[::1]:5432" gives host ::1 and port 5432. With nothing after the "]", the port stays empty
  // and is left out.
  if (netloc.startsWith(u'[')) {
    const qsizetype close = netloc.indexOf(u']');
    if (close < 0) {
      *error = addressText(
          QT_TRANSLATE_NOOP("StoreAddress", "its IPv6 address is missing the closing \"]\""));
      return {};
    }
    host = netloc.mid(1, close - 1);
    const QString rest = netloc.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(u':')) {
      *error = addressText(
          QT_TRANSLATE_NOOP("StoreAddress", "its IPv6 address is followed by more than a port"));
      return {};
    }
    port = rest.mid(1);
  } else if (const qsizetype colon = netloc.indexOf(u':'); colon >= 0) {
    host = netloc.left(colon);
    port = netloc.mid(colon + 1);
  }
  if (netloc.contains(u',')) {
    *error = addressText(QT_TRANSLATE_NOOP("StoreAddress", "it names more than one server"));
    return {};
  }
  if (!add("host", host) || !add("port", port)) return {};
  qsizetype queryStart = text.indexOf(u'?', netlocEnd);
  if (queryStart < 0) queryStart = text.size();
  // netlocEnd is below queryStart only when it stands on a "/". The name runs from after that
  // slash to the "?" or the end of the text.
  if (netlocEnd < queryStart && !add("dbname", text.mid(netlocEnd + 1, queryStart - netlocEnd - 1)))
    return {};
  if (queryStart >= text.size()) return pairs;
  for (const QString& item : text.mid(queryStart + 1).split(u'&')) {
    const qsizetype equals = item.indexOf(u'=');
    // Exactly one "=" is allowed, so one inside a value has to be written %3D. A "?" with nothing
    // after it yields one empty item and is refused here too.
    if (equals < 0 || item.indexOf(u'=', equals + 1) >= 0) {
      *error = addressText(
          QT_TRANSLATE_NOOP("StoreAddress", "a parameter after \"?\" is not one key=value pair"));
      return {};
    }
    QString key;
    QString value;
    if (!percentDecoded(item.left(equals), &key) || !percentDecoded(item.mid(equals + 1), &value)) {
      *error = badEncoding;
      return {};
    }
    // These pairs come after those of the authority and path, so in postgres() a parameter such as
    // ?host=/run/pg replaces a host given earlier.
    pairs.append({key, value});
  }
  return pairs;
}

bool isUri(const QString& text) {
  return text.startsWith(QStringLiteral("postgresql://")) ||
         text.startsWith(QStringLiteral("postgres://"));
}

// Whether `text` begins as "key = ...". Read by hand: every start parses the address, and a
// regular expression would cost the start its compiler.
bool isKeywordForm(const QString& text) {
  qsizetype at = 0;
  auto skipSpaces = [&] {
    while (at < text.size() && isSpace(text[at])) ++at;
  };
  skipSpaces();
  const qsizetype keyStart = at;
  auto isKeyLetter = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
  };
  while (at < text.size() && isKeyLetter(text[at])) ++at;
  // No letter or underscore at the start means a file path. "a=b.sqlite" is read as a connection
  // string, while "./a=b.sqlite" is a path because of its leading dot.
  if (at == keyStart) return false;
  skipSpaces();
  return at < text.size() && text[at] == u'=';
}

// --- checking the pairs ---

bool assignsPassword(const QString& text) {
  // Not anchored, so longer keys that end in the word, such as sslpassword=, match as well.
  static const QRegularExpression assignment(QStringLiteral("password\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
  return assignment.match(text).hasMatch();
}

// The form user:secret@host has no "password=" in its text; it is caught here by the key
// uriPairs() gives it.
bool holdsPassword(const std::pair<QString, QString>& pair) {
  return pair.first.contains(QStringLiteral("password"), Qt::CaseInsensitive) ||
         assignsPassword(pair.second);
}

// Both bounds are included. Empty text and numbers too large for an int fail the conversion; a
// leading "+" would pass it and is refused separately.
bool isNumber(const QString& text, int low, int high) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && !text.startsWith(u'+') && value >= low && value <= high;
}

// Why `value` cannot be `key`'s value; empty when it can. The value is never repeated.
QString badValue(const QString& key, const QString& value) {
  static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f;]"));
  if (control.match(value).hasMatch())
    return addressText(QT_TRANSLATE_NOOP("StoreAddress",
                                         "the value of %1 holds a control character or \";\""))
        .arg(key);
  if (key == u"sslmode" && !QStringList{QStringLiteral("disable"), QStringLiteral("allow"),
                                        QStringLiteral("prefer"), QStringLiteral("require"),
                                        QStringLiteral("verify-ca"), QStringLiteral("verify-full")}
                                .contains(value))
    return addressText(QT_TRANSLATE_NOOP("StoreAddress",
                                         "sslmode must be one of disable, allow, prefer, "
                                         "require, verify-ca and verify-full"));
  if (key == u"port" && !isNumber(value, 1, 65535))
    return addressText(
        QT_TRANSLATE_NOOP("StoreAddress", "the port is not a number from 1 to 65535"));
  // A connection attempt cannot be broken off: a longer one would hold the program's end.
  if (key == u"connect_timeout" && !isNumber(value, 1, 10))
    return addressText(QT_TRANSLATE_NOOP("StoreAddress",
                                         "connect_timeout is not a number of seconds from 1 to "
                                         "10"));
  // The remaining keys have no rule of their own: whether a host or certificate file exists is not
  // checked here.
  return {};
}

QString shownValue(const QString& text) {
  return QString::fromUtf8(QUrl::toPercentEncoding(text, "/:[]"));
}

// The address as people are shown it, rebuilt from its parts.
QString shownAddress(const StoreAddress& a) {
  QString text = QStringLiteral("postgresql://");
  if (!a.user.isEmpty()) text += shownValue(a.user) + u'@';
  const bool socketFolder = a.host.startsWith(u'/');
  if (!socketFolder) text += a.host.contains(u':') ? u'[' + a.host + u']' : shownValue(a.host);
  if (a.port > 0) text += u':' + QString::number(a.port);
  text += u'/' + shownValue(a.database);
  QStringList query;
  if (socketFolder) query << QStringLiteral("host=") + shownValue(a.host);
  for (const auto& [key, value] : a.options) query << key + u'=' + shownValue(value);
  if (!query.isEmpty()) text += u'?' + query.join(u'&');
  return text;
}

// Runs all checks before it fills in any connection field. A refused address therefore carries
// only its kind, `problem` and a masked text, and callers have to look at `problem` before using
// it.
StoreAddress postgres(const QString& text) {
  StoreAddress address;
  address.kind = StoreAddress::Postgres;
  QString error;
  const Pairs pairs = StoreAddress::connectionPairs(text, &error);
  // The text is replaced by a fixed placeholder, since what was typed may hold a secret.
  auto refused = [&](const QString& why) {
    address.problem = why;
    address.text = isUri(text) ? QStringLiteral("postgresql://…") : QStringLiteral("host=…");
    return address;
  };
  const QString password = addressText(QT_TRANSLATE_NOOP(
      "StoreAddress",
      "the address holds a password, which would be readable in settings and process lists; "
      "remove it and put the password in ~/.pgpass or the file PGPASSFILE names"));
  // Before the syntax: a password that breaks it is still named as what it is.
  if (assignsPassword(text) || assignsPassword(QUrl::fromPercentEncoding(text.toUtf8())))
    return refused(password);
  if (!error.isEmpty())
    return refused(
        addressText(QT_TRANSLATE_NOOP("StoreAddress", "the server's address cannot be read: %1"))
            .arg(error));
  // A pass of its own, so that a password anywhere in the list is reported ahead of an unsupported
  // key or a bad value.
  for (const auto& pair : pairs)
    if (holdsPassword(pair)) return refused(password);
  for (const auto& [key, value] : pairs) {
    // Keys are compared with their case: "Host" is refused. The message shows the key through
    // shownKey(), as it may be a misplaced secret.
    if (!StoreAddress::kPostgresKeys.contains(key))
      return refused(
          addressText(QT_TRANSLATE_NOOP("StoreAddress",
                                        "the address has the setting %1, which is not "
                                        "supported (supported: %2)"))
              .arg(shownKey(key), StoreAddress::kPostgresKeys.join(QStringLiteral(", "))));
    if (QString why = badValue(key, value); !why.isEmpty())
      return refused(
          addressText(QT_TRANSLATE_NOOP("StoreAddress", "the server's address cannot be used: %1"))
              .arg(why));
  }
  // Later pairs overwrite earlier ones for the four fields as well. port's conversion cannot fail
  // here, because badValue() has already held it to 1 to 65535.
  for (const auto& [key, value] : pairs) {
    if (key == u"host")
      address.host = value;
    else if (key == u"port")
      address.port = value.toInt();
    else if (key == u"user")
      address.user = value;
    else if (key == u"dbname")
      address.database = value;
    else {
      // A later setting of a key replaces an earlier one, as in libpq.
      address.options.removeIf([&key = key](const auto& option) { return option.first == key; });
      address.options.append({key, value});
    }
  }
  address.text = shownAddress(address);
  return address;
}

QString settingsFile(const QString& folder) {
  return folder + QStringLiteral("/Vandrel/zorvaflash.conf");
}

}  // namespace

// The order is the one the error message lists. A key added here without a branch in postgres()
// lands in `options`, and its value is then shown in the address text.
const QStringList StoreAddress::kPostgresKeys{QStringLiteral("host"),
                                              QStringLiteral("hostaddr"),
                                              QStringLiteral("port"),
                                              QStringLiteral("dbname"),
                                              QStringLiteral("user"),
                                              QStringLiteral("sslmode"),
                                              QStringLiteral("sslrootcert"),
                                              QStringLiteral("sslcert"),
                                              QStringLiteral("sslkey"),
                                              QStringLiteral("sslcrl"),
                                              QStringLiteral("connect_timeout"),
                                              QStringLiteral("application_name")};

// Checks syntax only: unknown keys, bad values and even a password come back as pairs. The rules
// about them are applied by parse().
QList<std::pair<QString, QString>> StoreAddress::connectionPairs(const QString& text,
                                                                 QString* error) {
  error->clear();
  return isUri(text) ? uriPairs(text, error) : keywordPairs(text, error);
}

// Whatever is neither a URI nor "key = ..." is taken as a database file's path, unchecked, with
// `kind` left at its default.
StoreAddress StoreAddress::parse(const QString& text) {
  if (isUri(text) || isKeywordForm(text)) return postgres(text);
  StoreAddress address;
  address.path = text;
  address.text = text;
  return address;
}

// The environment variable wins over the settings files, and these over the default path. `source`
// names where the address came from and is not set for the default.
StoreAddress StoreAddress::configured() {
  if (const QString text = qEnvironmentVariable("ZORVAFLASH_HISTORY"); !text.isEmpty()) {
    StoreAddress address = parse(text);
    address.source = QStringLiteral("ZORVAFLASH_HISTORY");
    return address;
  }
  const LineSettings::Value setting = LineSettings::value(QStringLiteral("history/database"));
  const QString text = setting.value.toString().trimmed();
  // A blank entry counts as no address and leads to the default path. It still hides an entry in a
  // later file, because the search stops at the first file that has the key.
  if (text.isEmpty()) return parse(defaultSqlitePath());
  StoreAddress address = parse(text);
  address.source = setting.file;
  return address;
}

QString StoreAddress::defaultSqlitePath() {
  return stateFolder() + QStringLiteral("/history.sqlite");
}

QString StoreAddress::defaultJournalFolder() { return stateFolder() + QStringLiteral("/journal"); }

QString StoreAddress::benchName() { return benchNameSetting().value.toString(); }

QStringList LineSettings::files() {
  // QStandardPaths applies the base-directory rules (defaults, relative entries ignored).
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  QStringList files;
  for (const QString& folder : folders) files << settingsFile(folder);
  // The first occurrence is kept. Were the user's folder also listed among the system ones, a
  // second entry would bring the user's file back into systemValue().
  files.removeDuplicates();
  return files;
}

LineSettings::Value LineSettings::value(const QString& key) { return valueIn(files(), key); }

LineSettings::Value LineSettings::systemValue(const QString& key) {
  // Leaves out the first file, which is the user's own: standardLocations() puts the user's
  // writable folder first.
  return valueIn(files().mid(1), key);
}

// The first file that has the key decides, even with an empty value; files are not merged beyond
// that. With no match, both value and file come back empty.
LineSettings::Value LineSettings::valueIn(const QStringList& files, const QString& key) {
  for (const QString& file : files) {
    if (!QFileInfo(file).isFile()) continue;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.contains(key)) return {settings.value(key), file};
  }
  return {};
}

LineSettings::Value benchNameSetting() {
  LineSettings::Value named = LineSettings::value(QStringLiteral("bench/name"));
  named.value = named.value.toString().trimmed();
  // The empty file tells the caller that the name is the computer's and was not set in any file.
  if (named.value.toString().isEmpty()) return {QSysInfo::machineHostName(), {}};
  return named;
}

// Without the entry the value is invalid and reads as false, so a record is not required by
// default. Text follows QVariant's rule: empty, "0" and "false" are false, other text is true.
bool StoreAddress::recordRequired() {
  // The administrator's alone: a user's own file cannot lift it.
  return LineSettings::systemValue(QStringLiteral("history/required")).value.toBool();
}
