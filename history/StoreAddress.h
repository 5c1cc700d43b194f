// Which store keeps the update history: the per-user SQLite file, another SQLite file, or a
// production line's PostgreSQL server, as ZORVAFLASH_HISTORY or the setting history/database
// names it; and where the write journal and the bench's name come from.
#pragma once

#include <QString>

struct StoreAddress {
  enum Kind { Sqlite, Postgres };
  Kind kind = Sqlite;
  QString path;  // Sqlite: the database file
  // Postgres: empty parts are left to libpq's defaults (PGHOST, the user's name, ...).
  QString user;
  QString host;  // a name, an address, or a folder holding the server's socket
  int port = -1;
  QString database;
  QString sslMode;
  // As people read it: the file's path, or the URI as given.
  QString text;
  // Not empty when the address cannot be used: why, in plain words.
  QString problem;

  // `text` is a postgresql:// (or postgres://) URI, or else the path of an SQLite file. A URI
  // with a password is refused: it would be shown in settings files and process lists, where
  // libpq reads ~/.pgpass (or the file PGPASSFILE names) itself.
  static StoreAddress parse(const QString& text);
  // ZORVAFLASH_HISTORY, else the setting history/database, else defaultSqlitePath().
  static StoreAddress configured();
  // $XDG_STATE_HOME/zorvaflash/history.sqlite, by default under ~/.local/state.
  static QString defaultSqlitePath();
  // $XDG_STATE_HOME/zorvaflash/journal: the writes the store has not acknowledged yet.
  static QString defaultJournalFolder();
  // The setting bench/name, else the computer's host name.
  static QString benchName();
  // The system-wide setting history/required: a run that would not be recorded is refused.
  static bool recordRequired();
};
