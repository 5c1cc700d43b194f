// The text and the JSON printer, each over the events of a run and the commands' own, into
// files that stand for standard output and standard error.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <memory>

#include "cli/Console.h"
#include "cli/JsonRunPrinter.h"
#include "cli/TextRunPrinter.h"

namespace {

// A console over two files; `finish` hands back what each received.
class Streams {
 public:
  // The files are opened before the console is made: a QTemporaryFile has no handle until it is
  // open, and the console is given both handles to write to.
  Streams() {
    EXPECT_TRUE(m_out.open());
    EXPECT_TRUE(m_err.open());
    console = std::make_unique<Console>(false, m_out.handle(), m_err.handle());
  }
  // Call it once, after the last printer call. The console is finished first so that lines still
  // on their way reach the files. Both files are then read from their start, as writing has moved
  // the position to the end. Until this has run, `out` and `err` are empty.
  void finish() {
    console->finish();
    m_out.seek(0);
    m_err.seek(0);
    out = QString::fromUtf8(m_out.readAll());
    err = QString::fromUtf8(m_err.readAll());
  }
  // A pointer, because the files are declared further down and are not yet constructed when this
  // member is; the constructor's body fills it once their handles exist.
  std::unique_ptr<Console> console;
  QString out;
  QString err;

 private:
  QTemporaryFile m_out;
  QTemporaryFile m_err;
};

// The firmware after the run is left unset on purpose: the JSON test expects `firmware_after` to
// be absent from the finished event.
DeviceResult device() {
  DeviceResult result;
  result.name = QStringLiteral("Vandrel Marvo");
  result.serial = QStringLiteral("104217");
  result.driverName = QStringLiteral("tolmi");
  result.deviceIndex = 1;
  result.firmwareBefore = QStringLiteral("1.0.0");
  return result;
}

// An empty `package` stands for a device without one: the text table shows "(none)" and the JSON
// event holds null. Latin-1 conversion keeps each byte as one character, so a test can pass an
// escape character through the serial.
ListedDevice listed(const char* serial, const char* package) {
  DeviceRow row;
  row.index = 3;
  row.serial = QString::fromLatin1(serial);
  row.firmware = QStringLiteral("4.1.2");
  row.driverName = QStringLiteral("dunro");
  row.caption = QStringLiteral("Vandrel Marvo");
  return {row, QString::fromLatin1(package)};
}

// A run as the engine reports it: one device, whose library leaves its last line open, a
// warning while it is written, and the results.
void playRun(RunEventPrinter& printer) {
  // Sent before `runStarted`, so the JSON printer must leave it out, while the second status below
  // becomes its first event.
  printer.status(QStringLiteral("Checking the firmware files against SHA256SUMS..."));
  printer.runStarted();
  printer.status(QStringLiteral("Programming..."));
  printer.deviceStarted(device(), 0, 1);
  printer.deviceHeading(QStringLiteral("== Vandrel Marvo, serial 104217 =="));
  printer.programmingCallStarts();
  // The piece ends in the middle of a word. The text printer has to join it with the next to give
  // "erasing" and "writing", while the JSON printer reports two output events, split as they came.
  // No piece brings the line end after "writing", so the text printer must add it before the
  // results.
  printer.output(QStringLiteral("erasing\nwrit"));
  printer.output(QStringLiteral("ing"));
  printer.warning(QStringLiteral("This update will not be recorded: the disk is full."));
  printer.deviceFinished(device());
  printer.programmingEnded();
  printer.results({QStringLiteral("Results:"), QStringLiteral("  updated")});
  printer.runEnded();
}

// Each line is parsed on its own, as the JSON output is one object per line. A line that is not
// valid JSON becomes an empty object and is kept, so it shows up as an empty name in `eventNames`
// and fails the comparison.
QList<QJsonObject> events(const QString& out) {
  QList<QJsonObject> parsed;
  for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
    parsed.append(QJsonDocument::fromJson(line.toUtf8()).object());
  return parsed;
}

QStringList eventNames(const QList<QJsonObject>& events) {
  QStringList names;
  for (const QJsonObject& event : events) names.append(event.value(u"event").toString());
  return names;
}

TEST(TextRunPrinter, ARunsLinesGoWhereTheyBelong) {
  struct Case {
    Verbosity verbosity;
    const char* out;
  };
  // Quiet drops the device heading and the library's output but keeps the results block. The
  // status lines are expected in neither stream, whatever the verbosity.
  for (const Case& c : {
           Case{Verbosity::Normal,
                "== Vandrel Marvo, serial 104217 ==\nerasing\nwriting\nResults:\n  updated\n"},
           Case{Verbosity::Quiet, "Results:\n  updated\n"},
       }) {
    Streams streams;
    TextRunPrinter printer(*streams.console, c.verbosity);
    playRun(printer);
    streams.finish();
    EXPECT_EQ(streams.out, QString::fromLatin1(c.out));
    // A warning is said even with --quiet, and never among the results.
    EXPECT_EQ(streams.err, u"This update will not be recorded: the disk is full.\n");
  }
}

TEST(TextRunPrinter, TablesAreSizedToTheirEntries) {
  Streams streams;
  TextRunPrinter printer(*streams.console, Verbosity::Normal);
  // The serial 31055212345 has 11 characters, so this table's serial column grows from its usual 8
  // to 11, with two spaces after it.
  printer.devices({listed("120388", ""), listed("31055212345", "mzorva")}, TableStream::Results);
  // Widths are worked out for each table separately: this one goes back to 8 for the serial,
  // though the same printer has just used 11. As a question it goes to standard error.
  printer.devices({listed("120388", "currentdir")}, TableStream::Question);
  printer.devices({}, TableStream::Results);
  streams.finish();

  const QStringList lines = streams.out.split(u'\n');
  // Three lines of the first table, the titles of the empty one, and the empty part that `split`
  // leaves after the last line end make five. The assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 5) << streams.out.toStdString();
  // The serial column is as wide as its longest entry: the columns after it stay in line.
  EXPECT_EQ(lines[0], u"INDEX  SERIAL       FIRMWARE    DRIVER  PACKAGE     DEVICE");
  EXPECT_EQ(lines[1], u"    3  120388       4.1.2       dunro   (none)      Vandrel Marvo");
  EXPECT_EQ(lines[2], u"    3  31055212345  4.1.2       dunro   mzorva      Vandrel Marvo");
  // Short entries keep the familiar widths; a table without devices is its titles.
  EXPECT_EQ(lines[3], u"INDEX  SERIAL    FIRMWARE    DRIVER  PACKAGE     DEVICE");
  EXPECT_EQ(lines[4], u"");
  EXPECT_EQ(streams.err,
            u"INDEX  SERIAL    FIRMWARE    DRIVER  PACKAGE     DEVICE\n"
            u"    3  120388    4.1.2       dunro   currentdir  Vandrel Marvo\n");
}

// More than the writer's queue holds at once (1 MiB), to a reader that keeps up: nothing is
// dropped, in either format.
TEST(RunPrinters, ATableLargerThanTheQueueArrivesWhole) {
  QList<ListedDevice> many;
  // A text row is 62 characters and a line end, so 20000 rows make 1,260,000 bytes, above the
  // 1,048,576 of the queue.
  for (int i = 0; i < 20000; ++i) many.append(listed("120388", "mzorva"));
  for (const bool json : {false, true}) {
    Streams streams;
    std::unique_ptr<RunEventPrinter> printer;
    if (json)
      printer = std::make_unique<JsonRunPrinter>(*streams.console, Verbosity::Normal);
    else
      printer = std::make_unique<TextRunPrinter>(*streams.console, Verbosity::Normal);
    printer->devices(many, TableStream::Results);
    printer->devices(many, TableStream::Question);
    streams.finish();
    EXPECT_GT(streams.out.size(), 1 << 20);
    // The text table has a title line above its 20000 rows; the JSON output has one event per
    // device and no titles. The question is a text table in both formats, hence 20001 on standard
    // error each time.
    EXPECT_EQ(streams.out.count(u'\n'), json ? 20000 : 20001);
    EXPECT_EQ(streams.err.count(u'\n'), 20001);
    EXPECT_FALSE(streams.err.contains(u"dropped"));
  }
}

TEST(TextRunPrinter, EntriesAreMadeSafeForTheTerminal) {
  Streams streams;
  TextRunPrinter printer(*streams.console, Verbosity::Normal);
  printer.devices({listed("12\x1b[2J", "")}, TableStream::Results);
  printer.error(QStringLiteral("bad\x1b]0;title\x07"), "error");
  streams.finish();
  // Only the escape character is looked for; how the rest of the sequence is shown is not fixed
  // here.
  EXPECT_FALSE(streams.out.contains(u'\x1b')) << streams.out.toStdString();
  EXPECT_FALSE(streams.err.contains(u'\x1b')) << streams.err.toStdString();
}

TEST(JsonRunPrinter, ARunIsItsEventsWithTheirData) {
  Streams streams;
  JsonRunPrinter printer(*streams.console, Verbosity::Normal);
  playRun(printer);
  printer.summary({device()}, QStringLiteral("run-7"), 0);
  streams.finish();

  const QList<QJsonObject> all = events(streams.out);
  // No status before the run began, no heading, no results block: the summary holds them.
  EXPECT_EQ(
      eventNames(all),
      QStringList({QStringLiteral("status"), QStringLiteral("device-started"),
                   QStringLiteral("output"), QStringLiteral("output"), QStringLiteral("warning"),
                   QStringLiteral("device-finished"), QStringLiteral("summary")}))
      << streams.out.toStdString();
  // An assertion, since the checks below index up to `all[6]` and must not run on a shorter list.
  ASSERT_EQ(all.size(), 7);
  EXPECT_EQ(all[0].value(u"text").toString(), u"Programming...");
  EXPECT_EQ(all[1].value(u"count").toInt(), 1);
  // `playRun` passes position 0; the event counts from 1.
  EXPECT_EQ(all[1].value(u"position").toInt(), 1);
  EXPECT_EQ(all[1].value(u"firmware_before").toString(), u"1.0.0");
  // The line end inside the text is escaped in the JSON string, so the event still takes one line
  // of output.
  EXPECT_EQ(all[2].value(u"text").toString(), u"erasing\nwrit");
  EXPECT_FALSE(all[5].contains(u"firmware_after"));
  EXPECT_EQ(all[6].value(u"run").toString(), u"run-7");
  EXPECT_EQ(all[6].value(u"exit_code").toInt(), 0);
  for (const QJsonObject& event : all) {
    EXPECT_EQ(event.value(u"schema").toInt(), JsonRunPrinter::kSchema);
    EXPECT_TRUE(event.contains(u"time"));
  }
  // A warning is said to a person as well.
  EXPECT_EQ(streams.err, u"This update will not be recorded: the disk is full.\n");
}

// Unlike the quiet text printer, the quiet JSON printer keeps the status event; only the two
// output events go.
TEST(JsonRunPrinter, QuietLeavesOutTheOutputOnly) {
  Streams streams;
  JsonRunPrinter printer(*streams.console, Verbosity::Quiet);
  playRun(printer);
  // The second argument becomes the event's name, as the last entry expected below shows.
  printer.note(QStringLiteral("Waiting"), "waiting");
  streams.finish();
  EXPECT_EQ(eventNames(events(streams.out)),
            QStringList({QStringLiteral("status"), QStringLiteral("device-started"),
                         QStringLiteral("warning"), QStringLiteral("device-finished"),
                         QStringLiteral("waiting")}));
}

TEST(JsonRunPrinter, DevicesAreEventsAndTheQuestionIsText) {
  Streams streams;
  JsonRunPrinter printer(*streams.console, Verbosity::Normal);
  printer.devices({listed("120388", ""), listed("310552", "mzorva")}, TableStream::Results);
  printer.devices({listed("120388", "")}, TableStream::Question);
  streams.finish();

  const QList<QJsonObject> all = events(streams.out);
  ASSERT_EQ(all.size(), 2) << streams.out.toStdString();
  EXPECT_EQ(all[0].value(u"event").toString(), u"device");
  // The key must be there with a null value: for a missing key Qt gives an undefined value, for
  // which `isNull` is false.
  EXPECT_TRUE(all[0].value(u"package").isNull());
  EXPECT_EQ(all[1].value(u"package").toString(), u"mzorva");
  EXPECT_EQ(all[1].value(u"serial").toString(), u"310552");
  EXPECT_EQ(all[1].value(u"index").toInt(), 3);
  EXPECT_EQ(streams.err,
            u"INDEX  SERIAL    FIRMWARE    DRIVER  PACKAGE     DEVICE\n"
            u"    3  120388    4.1.2       dunro   (none)      Vandrel Marvo\n");
}

}  // namespace
