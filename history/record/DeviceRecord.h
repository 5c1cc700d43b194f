// A device's record in every form it is written: the journal's object, the store's row (whose
// columns carry the journal's names, bound by name) and the command line's JSON. Each field is
// named here once, with what it holds when it is unknown.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>

#include "history/record/DeviceResult.h"

struct DeviceRecordField {
  QLatin1StringView column;   // the journal's key and the store's column of `updates`
  QLatin1StringView jsonKey;  // the command line's key, in the results and in `history --json`
  QJsonValue (*value)(const DeviceResult& device);  // null when unknown
  bool notNull;  // a column that holds "" (or 0) rather than NULL for an unknown value
  bool number;   // an integer column
  int schema;    // the store's schema version that added the column
};

// Every field of a device's record, in the order of the store's columns.
const QList<DeviceRecordField>& deviceRecordFields();
// The fields that the rows of `history` have had from the start are read as the history
// window's columns; these are the others, which stores of schema 5 and later hold.
const QList<DeviceRecordField>& recordOnlyFields();
constexpr int kRecordOnlyFieldCount = 7;
// The field whose column is `column`; null for none.
const DeviceRecordField* deviceRecordField(QLatin1StringView column);

// The journal's object of a device: every field by its column name.
QJsonObject journalRecord(const DeviceResult& device);
// The command line's object of a device: every field by its JSON key.
QJsonObject jsonRecord(const DeviceResult& device);

// The error text as it is recorded: the last 20 lines and at most 4 KiB of `output`, without
// control characters but the line feed.
QString boundedErrorText(const QString& output);
