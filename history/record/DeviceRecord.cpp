// The fields of a device's record, once; the journal, the store and the command line take
// their names and values from here.
#include "history/record/DeviceRecord.h"

#include <QStringList>

namespace {

// A null and an empty string both come out as JSON null, so a reader meets one form of "unknown"
// and never has to test for "" as well.
QJsonValue textOrNull(const QString& value) {
  return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// Converting to UTC before formatting makes times from benches in different zones comparable:
// 14:30:05.250 at UTC+2 is written as 12:30:05.250Z. An invalid time becomes null.
QJsonValue timeOrNull(const QDateTime& time) {
  return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

using namespace Qt::StringLiterals;

// The order here is the order of the store's columns. The last three values of an entry are
// notNull, number and schema; an entry with notNull set must not go through textOrNull() or
// timeOrNull(), since its column takes no NULL. The lambdas capture nothing, which lets them
// convert to the plain function pointer `value`.
const QList<DeviceRecordField> kFields = {
    {"device"_L1, "name"_L1, [](const DeviceResult& d) { return QJsonValue(d.name); }, true, false,
     1},
    {"serial"_L1, "serial"_L1, [](const DeviceResult& d) { return QJsonValue(d.serial); }, true,
     false, 1},
    {"device_index"_L1, "index"_L1, [](const DeviceResult& d) { return QJsonValue(d.deviceIndex); },
     true, true, 1},
    {"driver"_L1, "driver"_L1, [](const DeviceResult& d) { return QJsonValue(d.driverName); }, true,
     false, 1},
    {"firmware_before"_L1, "firmware_before"_L1,
     [](const DeviceResult& d) { return textOrNull(d.firmwareBefore); }, false, false, 1},
    {"package"_L1, "package"_L1, [](const DeviceResult& d) { return textOrNull(d.tag); }, false,
     false, 1},
    {"outcome"_L1, "outcome"_L1, [](const DeviceResult& d) { return QJsonValue(d.outcomeKey()); },
     true, false, 1},
    // Known only once the programming call has returned.
    {"library_code"_L1, "library_code"_L1,
     [](const DeviceResult& d) {
       // Without this test, whatever number `libraryCode` holds before the call returns would be
       // recorded as the library's answer.
       return d.programmingReturned() ? QJsonValue(d.libraryCode) : QJsonValue();
     },
     false, true, 1},
    // Known only when the device was listed again after its restart.
    {"firmware_after"_L1, "firmware_after"_L1,
     [](const DeviceResult& d) {
       return d.afterRestart == AfterRestart::Found ? textOrNull(d.firmwareAfter) : QJsonValue();
     },
     false, false, 1},
    {"device_started"_L1, "started"_L1, [](const DeviceResult& d) { return timeOrNull(d.started); },
     false, false, 5},
    {"device_ended"_L1, "ended"_L1, [](const DeviceResult& d) { return timeOrNull(d.ended); },
     false, false, 5},
    {"duration_ms"_L1, "duration_ms"_L1,
     [](const DeviceResult& d) {
       // A negative duration stands for an unknown one; 0 is kept as a real measurement.
       const qint64 ms = d.durationMs();
       return ms >= 0 ? QJsonValue(ms) : QJsonValue();
     },
     false, true, 5},
    {"error_text"_L1, "error"_L1, [](const DeviceResult& d) { return textOrNull(d.errorText); },
     false, false, 5},
    {"package_ini"_L1, "package_ini"_L1,
     [](const DeviceResult& d) { return textOrNull(d.packageIni); }, false, false, 5},
    {"package_sha256"_L1, "package_sha256"_L1,
     [](const DeviceResult& d) { return textOrNull(d.packageDigest); }, false, false, 5},
    {"release_list_sha256"_L1, "release_list_sha256"_L1,
     [](const DeviceResult& d) { return textOrNull(d.releaseListDigest); }, false, false, 5},
};

constexpr int kErrorLines = 20;
// Counted in UTF-8 bytes, not characters, and applied after the line limit.
constexpr qsizetype kErrorBytes = 4096;

}  // namespace

const QList<DeviceRecordField>& deviceRecordFields() { return kFields; }

const QList<DeviceRecordField>& recordOnlyFields() {
  static const QList<DeviceRecordField> fields = [] {
    QList<DeviceRecordField> later;
    for (const DeviceRecordField& field : kFields)
      if (field.schema >= 5) later << field;
    // An entry added above with schema 5 or later must raise kRecordOnlyFieldCount too. Only
    // builds with assertions on notice a mismatch.
    Q_ASSERT(later.size() == kRecordOnlyFieldCount);
    return later;
  }();
  return fields;
}

// Matches the column name, not the JSON key: "device_index" finds its field, "index" gives null.
// The pointer leads into kFields and stays valid while the program runs.
const DeviceRecordField* deviceRecordField(QLatin1StringView column) {
  for (const DeviceRecordField& field : kFields)
    if (field.column == column) return &field;
  return nullptr;
}

// An unknown value keeps its key, with null behind it, so every record has the same set of keys.
QJsonObject journalRecord(const DeviceResult& device) {
  QJsonObject object;
  for (const DeviceRecordField& field : kFields) object.insert(field.column, field.value(device));
  return object;
}

QJsonObject jsonRecord(const DeviceResult& device) {
  QJsonObject object;
  for (const DeviceRecordField& field : kFields) object.insert(field.jsonKey, field.value(device));
  return object;
}

// Lines are cleaned and blank ones dropped before the limits apply, so blank output cannot push a
// real message out of the last 20 lines.
QString boundedErrorText(const QString& output) {
  QStringList lines;
  for (QStringView line : QStringView(output).split(u'\n')) {
    // A carriage return redraws the line: what stands after the last one is what it shows.
    const qsizetype redraw = line.trimmed().isEmpty() ? -1 : line.lastIndexOf(u'\r');
    // "10%\r55%\r90%" is kept as "90%". In "done\r", as a CRLF ending leaves it, nothing follows
    // the return, so the whole line is kept and the loop below drops the return.
    QStringView shown =
        redraw >= 0 && !line.mid(redraw + 1).trimmed().isEmpty() ? line.mid(redraw + 1) : line;
    QString clean;
    for (const QChar c : shown) {
      // A tab is itself a control character; replaced by a space first, it still separates words:
      // "a\tb" becomes "a b", not "ab".
      if (c == u'\t')
        clean += u' ';
      else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
        clean += c;
    }
    if (!clean.trimmed().isEmpty()) lines << clean;
  }
  if (lines.size() > kErrorLines) lines = lines.mid(lines.size() - kErrorLines);
  QByteArray bytes = lines.join(u'\n').toUtf8();
  if (bytes.size() > kErrorBytes) {
    // The newest output matters most: the start is cut, at a whole character, and at a whole
    // line where one begins in what is kept.
    qsizetype start = bytes.size() - kErrorBytes;
    while (start < bytes.size() && (static_cast<uchar>(bytes[start]) & 0xC0) == 0x80) ++start;
    // For 5000 bytes the cut starts at 904, then moves past any UTF-8 continuation bytes
    // (10xxxxxx), so the rest is at most 4096 bytes and begins with a whole character.
    bytes = bytes.mid(start);
    // With no line feed in the kept part, one long line fills it, and its tail is kept rather than
    // nothing.
    const qsizetype lineStart = bytes.indexOf('\n');
    if (lineStart >= 0 && lineStart + 1 < bytes.size()) bytes = bytes.mid(lineStart + 1);
  }
  return QString::fromUtf8(bytes);
}
