// Which store keeps the update history: the per-user SQLite file, another SQLite file, or a
// production line's PostgreSQL server, as ZORVAFLASH_HISTORY or the line's settings file names
// it; and where the write journal and the bench's name come from.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

struct StoreAddress {
  enum Kind { Sqlite, Postgres };
  Kind kind = Sqlite;
  QString path;  // Sqlite: the database file
  // Postgres: empty parts are left to libpq's defaults (PGHOST, the user's name, ...).
  QString user;
  QString host;  // a name, an address, or a folder holding the server's socket
  int port = -1;
  QString database;
  // Postgres: the further connection settings the address gives (sslmode, sslrootcert, ...),
  // each of them one of kPostgresKeys and checked.
  QList<std::pair<QString, QString>> options;
  // As people read it: the file's path, or the server's address; never a password.
  QString text;
  // Not empty when the address cannot be used: why, in plain words (never a password).
  QString problem;
  // Where the address was configured: "ZORVAFLASH_HISTORY", a settings file's path, or empty
  // for the default file.
  QString source;

  // The connection settings an address may give. Passwords are never among them: libpq reads
  // ~/.pgpass (or the file PGPASSFILE names) itself.
  static const QStringList kPostgresKeys;

  // `text` is a postgresql:// (or postgres://) URI or libpq's "key=value ..." form, or else the
  // path of an SQLite file. An address that holds a password in any form is refused: it would be
  // shown in settings files and process lists.
  static StoreAddress parse(const QString& text);
  // ZORVAFLASH_HISTORY, else the setting history/database, else defaultSqlitePath().
  static StoreAddress configured();
  // $XDG_STATE_HOME/zorvaflash/history.sqlite, by default under ~/.local/state.
  static QString defaultSqlitePath();
  // $XDG_STATE_HOME/zorvaflash/journal: the writes the store has not acknowledged yet.
  static QString defaultJournalFolder();
  // The setting bench/name, else the computer's host name.
  static QString benchName();

  // libpq's connection string rules, as a pure function: `text` in the "key=value" form (values
  // unquoted or in single quotes, backslash escapes) or as a postgresql:// URI (user, host, port
  // and database, then ?key=value&... with percent-decoding), as key/value pairs in order (the
  // URI's parts as user, host, port and dbname). Empty with `error` set when `text` breaks the
  // rules; the error never repeats a value.
  static QList<std::pair<QString, QString>> connectionPairs(const QString& text, QString* error);
  // The system-wide setting history/required: a run that would not be recorded is refused.
  static bool recordRequired();
};

// The line's settings, read in one place: the user's file $XDG_CONFIG_HOME/Vandrel/zorvaflash.conf
// (by default under ~/.config), then each system file $XDG_CONFIG_DIRS/Vandrel/zorvaflash.conf (by
// default /etc/xdg). The first file that holds a key decides it.
struct LineSettings {
  struct Value {
    QVariant value;  // invalid when no file holds the key
    QString file;    // the file it came from
  };
  static Value value(const QString& key);
  // The same from the system files alone, for what a user's own file must not change.
  static Value systemValue(const QString& key);
  // The files read, in order: the user's first.
  static QStringList files();

 private:
  static Value valueIn(const QStringList& files, const QString& key);
};

// The bench's name and where it comes from: the setting bench/name, else the host name (`file`
// empty).
LineSettings::Value benchNameSetting();
