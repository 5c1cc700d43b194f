// The line's settings and store checked for a technician, in the order they are set up.
#include "cli/HistoryCheck.h"

#include <QCoreApplication>

#include "history/HistoryStore.h"
#include "history/RunJournal.h"
#include "history/StoreAddress.h"

namespace {

// Goes through the history's set-up step by step and says what it finds. A failed step does not
// end the check: it clears one shared flag, which picks the closing line and the exit status. So
// the journal is still counted when the address cannot be used or the write fails.
QString checkText(const char* text) { return QCoreApplication::translate("HistoryCheck", text); }

// The text is an argument, not the format, so a percent sign in a path prints as it is. Flushing
// each time keeps the order of the lines when both streams reach one terminal.
void say(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

QString sourceOf(const StoreAddress& address) {
  if (address.source.isEmpty())
    return checkText(QT_TRANSLATE_NOOP("HistoryCheck", "the default, no setting names a store"));
  if (address.source == u"ZORVAFLASH_HISTORY")
    return checkText(QT_TRANSLATE_NOOP("HistoryCheck", "the environment variable %1"))
        .arg(address.source);
  return checkText(QT_TRANSLATE_NOOP("HistoryCheck", "%1, history/database")).arg(address.source);
}

}  // namespace

int historyCheck(FILE* out, FILE* err) {
  bool well = true;
  auto problem = [&](const QString& line) {
    well = false;
    say(out, line + u'\n');
    say(err, QStringLiteral("zorvaflash-update: ") + line + u'\n');
  };
  const StoreAddress address = StoreAddress::configured();
  // Both values go in with one call: with chained ones, a %2 inside the address would be replaced
  // by the source.
  say(out, checkText(QT_TRANSLATE_NOOP("HistoryCheck", "Store: %1 (from %2)\n"))
               .arg(address.text, sourceOf(address)));
  const LineSettings::Value bench = benchNameSetting();
  say(out,
      checkText(QT_TRANSLATE_NOOP("HistoryCheck", "Bench: %1 (from %2)\n"))
          .arg(bench.value.toString(),
               bench.file.isEmpty() ? checkText(QT_TRANSLATE_NOOP("HistoryCheck", "the host name"))
                                    : checkText(QT_TRANSLATE_NOOP("HistoryCheck", "%1, bench/name"))
                                          .arg(bench.file)));
  // The list must not be empty before first() is called. This is a note only and leaves the exit
  // status alone.
  if (!bench.file.isEmpty() && !LineSettings::files().isEmpty() &&
      bench.file != LineSettings::files().first())
    say(out, checkText(QT_TRANSLATE_NOOP("HistoryCheck",
                                         "Note: the bench name comes from a system-wide file; "
                                         "every PC given the same file gets the same name.\n")));
  if (!address.problem.isEmpty()) {
    problem(checkText(QT_TRANSLATE_NOOP("HistoryCheck", "The store cannot be used: %1"))
                .arg(address.problem));
  } else {
    // Created only for an address without a problem; a result other than Done counts as a failure
    // and brings its reason.
    const std::unique_ptr<HistoryStore> store = HistoryStore::create(address);
    const HistoryStore::Result written = store->checkWritable();
    if (written.kind == HistoryStore::Result::Done)
      say(out, checkText(QT_TRANSLATE_NOOP(
                   "HistoryCheck", "The store was reached and takes a write (rolled back).\n")));
    else
      problem(checkText(QT_TRANSLATE_NOOP("HistoryCheck", "The store cannot be written: %1"))
                  .arg(written.why));
  }
  const QString folder = StoreAddress::defaultJournalFolder();
  // Each file counts as one waiting run. With 3 files, translate() fills in %n, arg() then fills
  // in the folder, and the status is 1 even if the store took the write.
  const qsizetype waiting = RunJournal::files(folder).size();
  if (waiting == 0)
    say(out, checkText(QT_TRANSLATE_NOOP("HistoryCheck", "No update waits in the journal %1.\n"))
                 .arg(folder));
  else
    problem(QCoreApplication::translate(
                "HistoryCheck", "%n run(s) wait in the journal %1 to be written to the store.",
                nullptr, int(waiting))
                .arg(folder));
  say(out, well ? checkText(QT_TRANSLATE_NOOP("HistoryCheck", "All is well.\n"))
                : checkText(QT_TRANSLATE_NOOP("HistoryCheck", "Not all is well.\n")));
  return well ? 0 : 1;
}
