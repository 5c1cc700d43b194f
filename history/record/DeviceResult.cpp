// A device's outcome as a stable code and in words; the history window reads the same words
// back from the stored code.
#include "history/record/DeviceResult.h"

#include <QCoreApplication>

// A device that was programmed but not checked after a restart counts as needing attention, as
// does one that went missing. The firmware versions are not compared, so an unchanged version
// alone does not raise it.
bool DeviceResult::needsAttention() const {
  return !(programmed() && afterRestart == AfterRestart::Found);
}

// The codes are stored and later looked up in kWords by outcomeWords(), so a code renamed here no
// longer finds its words, and rows already stored keep the old spelling. A new code needs an entry
// there.
QString DeviceResult::outcomeKey() const {
  switch (outcome) {
    case DeviceOutcome::Pending:
      return QStringLiteral("pending");
    case DeviceOutcome::Programming:
      return QStringLiteral("programming");
    case DeviceOutcome::Updated:
      // Updated says only that programming succeeded; the restart check decides which of four
      // codes is recorded.
      switch (afterRestart) {
        case AfterRestart::NotChecked:
          return QStringLiteral("programmed");
        case AfterRestart::Missing:
          return QStringLiteral("missing-after-restart");
        case AfterRestart::Found:
          // A plain string comparison: "2.1" before and after gives "version-unchanged", while an
          // empty version before and "2.1" after gives "updated".
          return firmwareAfter == firmwareBefore ? QStringLiteral("version-unchanged")
                                                 : QStringLiteral("updated");
      }
      break;
    case DeviceOutcome::ProgrammingFailed:
      return QStringLiteral("programming-failed");
    case DeviceOutcome::NoPackage:
      return QStringLiteral("no-package");
    case DeviceOutcome::EarlierDeviceFailed:
      return QStringLiteral("earlier-device-failed");
    case DeviceOutcome::EndedByError:
      return QStringLiteral("ended-by-error");
    case DeviceOutcome::Stopped:
      return QStringLiteral("stopped");
    case DeviceOutcome::Interrupted:
      return QStringLiteral("interrupted");
    case DeviceOutcome::NotReached:
      return QStringLiteral("not-reached");
    case DeviceOutcome::NotAttached:
      return QStringLiteral("not-attached");
  }
  // Reached only by a value that no case names; the code is then empty.
  return {};
}

// NotAttached is worded here because outcomeWords() is not given the device's index; words looked
// up by the stored code alone use the kWords text without a number.
QString DeviceResult::outcomeText() const {
  if (outcome == DeviceOutcome::NotAttached)
    return QCoreApplication::translate("RunResults",
                                       "not programmed: it is no longer attached at index %1")
        .arg(deviceIndex);
  // A null QVariant marks a code that is not known, which a plain 0 could not do.
  return outcomeWords(outcomeKey(), programmingReturned() ? QVariant(libraryCode) : QVariant(),
                      firmwareAfter);
}

namespace {

struct Words {
  const char* key;
  const char* text;
};
// QT_TRANSLATE_NOOP only marks the texts for the translation tools; outcomeWords() translates them
// at each call, so they follow the translator installed by then.
constexpr Words kWords[] = {
    {"updated", QT_TRANSLATE_NOOP("RunResults", "updated")},
    // Programming succeeded, so this is no fault: the package's version is the maker library's
    // to know, and the device may simply have had it already.
    {"version-unchanged", QT_TRANSLATE_NOOP("RunResults",
                                            "programmed; reports %1 as before; it "
                                            "may already have had this firmware")},
    {"programmed", QT_TRANSLATE_NOOP("RunResults", "programmed; not checked after a restart")},
    {"missing-after-restart",
     QT_TRANSLATE_NOOP("RunResults", "programmed, but missing after the restart")},
    {"programming-failed", QT_TRANSLATE_NOOP("RunResults", "programming failed (code %1)")},
    {"no-package", QT_TRANSLATE_NOOP("RunResults", "no package for it in this folder")},
    {"earlier-device-failed",
     QT_TRANSLATE_NOOP("RunResults", "not programmed: an earlier device failed")},
    {"ended-by-error",
     QT_TRANSLATE_NOOP("RunResults", "not programmed: the run was ended by an error")},
    // Only in runs recorded before the selection was fixed at Start.
    {"selected-late", QT_TRANSLATE_NOOP("RunResults", "not programmed: selected after its turn")},
    {"stopped", QT_TRANSLATE_NOOP("RunResults", "not programmed: the update was stopped")},
    {"pending", QT_TRANSLATE_NOOP("RunResults", "waiting for its turn")},
    {"programming", QT_TRANSLATE_NOOP("RunResults", "being programmed")},
    {"interrupted", QT_TRANSLATE_NOOP("RunResults", "interrupted while being programmed")},
    {"not-reached", QT_TRANSLATE_NOOP("RunResults", "not reached: the run was interrupted")},
    {"not-attached",
     QT_TRANSLATE_NOOP("RunResults", "not programmed: it was no longer attached at its index")},
};

}  // namespace

// Takes the stored values rather than a DeviceResult, so words can be made from a row of the
// history as well as from a live device.
QString outcomeWords(const QString& key, const QVariant& libraryCode,
                     const QString& firmwareAfter) {
  for (const Words& words : kWords) {
    if (key != QLatin1StringView(words.key)) continue;
    QString text = QCoreApplication::translate("RunResults", words.text);
    // Only the two texts picked out here hold a %1; arg() on one without it makes Qt print a
    // warning.
    if (key == u"version-unchanged") return text.arg(firmwareAfter);
    // Code 7 gives "programming failed (code 7)", an unknown one "programming failed (code ?)".
    if (key == u"programming-failed")
      return text.arg(libraryCode.isNull() ? QStringLiteral("?") : libraryCode.toString());
    return text;
  }
  // A code without an entry is shown as it stands, so an unfamiliar row still says something.
  return key;
}
