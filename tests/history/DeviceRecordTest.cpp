// A device's record: unknown values stay unknown in every form, and the error text keeps the
// newest output within its bounds, without control characters.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "history/record/DeviceRecord.h"

using namespace Qt::StringLiterals;

namespace {

TEST(DeviceRecord, UnknownValuesAreNullAndEveryFieldHasBothNames) {
  // The outcome, restart check and times decide which fields are known, not whether a member holds
  // a value: the 5 and "1.9.2" set below must still come out as null.
  DeviceResult device;
  device.name = u"Vandrel Marvo"_s;
  device.serial = u"310552"_s;
  device.outcome = DeviceOutcome::NoPackage;
  device.libraryCode = 5;             // never returned by a programming call
  device.firmwareAfter = u"1.9.2"_s;  // not listed again after the restart
  const QJsonObject journal = journalRecord(device);
  const QJsonObject json = jsonRecord(device);
  // A field left out, or two sharing one name, would make the object smaller than the field list.
  EXPECT_EQ(journal.size(), deviceRecordFields().size());
  EXPECT_EQ(json.size(), deviceRecordFields().size());
  // A missing key reads as undefined, which isNull() does not accept, so each name must be present
  // and hold null.
  for (const char* unknown : {"library_code", "firmware_after", "firmware_before", "device_started",
                              "duration_ms", "error_text", "package_sha256"})
    EXPECT_TRUE(journal.value(QLatin1StringView(unknown)).isNull()) << unknown;
  EXPECT_EQ(journal.value("device"_L1).toString(), u"Vandrel Marvo");
  EXPECT_EQ(json.value("name"_L1).toString(), u"Vandrel Marvo");
  EXPECT_TRUE(json.value("library_code"_L1).isNull());
  EXPECT_EQ(json.value("outcome"_L1).toString(), u"no-package");

  // The same 5 now shows, because this outcome follows a programming call.
  device.outcome = DeviceOutcome::ProgrammingFailed;
  device.started = QDateTime(QDate(2027, 1, 4), QTime(4, 12, 0, 5), Qt::UTC);
  device.ended = device.started.addMSecs(1500);
  EXPECT_EQ(jsonRecord(device).value("library_code"_L1).toInt(), 5);
  EXPECT_EQ(jsonRecord(device).value("started"_L1).toString(), u"2027-01-04T04:12:00.005Z");
  EXPECT_EQ(jsonRecord(device).value("duration_ms"_L1).toInteger(), 1500);
}

TEST(DeviceRecord, TheErrorTextIsTheNewestOutputWithinItsBounds) {
  QString many;
  for (int i = 1; i <= 30; ++i) many += u"line "_s + QString::number(i) + u'\n';
  const QString wide = QString(2000, u'\u20ac');  // three bytes each in UTF-8
  struct Case {
    const char* what;
    QString output;
    QString text;
  };
  // For the wide text, 4095 / 3 gives 1365 characters, 4095 bytes; one more would make 4098. In
  // the last case the newest 4096 of 6009 bytes begin inside the first long line, so its remainder
  // is dropped and the text starts at "new".
  const Case cases[] = {
      {"nothing", QString(), QString()},
      {"control characters", u"Error:\x1b[2J\x07 no\tanswer\r\n"_s, u"Error:[2J no answer"_s},
      {"a redrawn line keeps what it shows", u"block 1\rblock 2\rfailed at 2\n"_s,
       u"failed at 2"_s},
      {"the last 20 lines", many, many.section(u'\n', 10, 29)},
      {"at most 4 KiB, cut at a whole character", wide, wide.right(4095 / 3)},
      {"cut at a whole line where one begins",
       u"old\n"_s + wide.left(1000) + u"\nnew\n"_s + wide.left(1000), u"new\n"_s + wide.left(1000)},
  };
  for (const Case& c : cases) {
    const QString text = boundedErrorText(c.output);
    // The bound counts UTF-8 bytes, not QString's UTF-16 units.
    EXPECT_LE(text.toUtf8().size(), 4096) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

}  // namespace
