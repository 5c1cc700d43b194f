// Finding devices again after the restart, the counts, and the log's results block.
#include "programming/RunResults.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace {

// The channel is left out on purpose of the comparison: rows that differ only in channel count as
// the same device here, which is what verify() matches by.
bool sameDevice(const DeviceResult& result, const DeviceRow& row) {
  return result.driverName == row.driverName && result.serial == row.serial;
}

// Adds the channel, so two channels with one driver name and serial keep separate results in
// find() and positionOf().
bool sameRow(const DeviceResult& result, const DeviceRow& row) {
  return sameDevice(result, row) && result.channel == row.channel;
}

int countOf(const QList<DeviceResult>& devices, bool (DeviceResult::*test)() const) {
  return static_cast<int>(std::count_if(devices.begin(), devices.end(), std::mem_fn(test)));
}

}  // namespace

// The reference points into m_devices, so a later add() may move the list's storage and leave it
// dangling; use it before adding the next row.
DeviceResult& RunResults::add(const DeviceRow& row) {
  DeviceResult result;
  result.name = row.caption;
  result.serial = row.serial;
  result.driverName = row.driverName;
  result.deviceIndex = row.index;
  result.channel = row.channel;
  result.firmwareBefore = row.firmware;
  m_devices.append(result);
  return m_devices.last();
}

// The pointer goes into m_devices too and holds only until the list next grows.
DeviceResult* RunResults::find(const DeviceRow& row) {
  const qsizetype position = positionOf(row);
  return position < 0 ? nullptr : &m_devices[position];
}

// If a row was added twice, the first entry is the one found.
qsizetype RunResults::positionOf(const DeviceRow& row) const {
  const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                               [&row](const DeviceResult& r) { return sameRow(r, row); });
  return it == m_devices.end() ? -1 : it - m_devices.begin();
}

// Outcomes already settled stay as they are, so calling this after a complete run changes nothing.
void RunResults::settleUnfinished(DeviceOutcome outcome) {
  for (DeviceResult& result : m_devices)
    if (result.outcome == DeviceOutcome::Pending || result.outcome == DeviceOutcome::Programming)
      result.outcome = outcome;
}

void RunResults::verify(const DeviceRows& rebuilt) {
  for (DeviceResult& result : m_devices) {
    // Starting from Missing with no firmware lets verify() run again on a newer list without
    // keeping an old match.
    result.afterRestart = AfterRestart::Missing;
    result.firmwareAfter.clear();
    for (int i = 0; i < rebuilt.rowCount(); ++i) {
      const DeviceRow row = rebuilt.row(i);
      if (!sameDevice(result, row)) continue;
      result.afterRestart = AfterRestart::Found;
      result.firmwareAfter = row.firmware;
      // The first matching row decides, whatever its channel.
      break;
    }
  }
}

int RunResults::programmed() const { return countOf(m_devices, &DeviceResult::programmed); }

int RunResults::changedVersion() const { return countOf(m_devices, &DeviceResult::changedVersion); }

int RunResults::missingAfterRestart() const {
  // verify() marks unprogrammed devices Missing as well, so the count asks for both conditions.
  return static_cast<int>(std::count_if(m_devices.begin(), m_devices.end(), [](const auto& r) {
    return r.programmed() && r.missingAfterRestart();
  }));
}

QStringList RunResults::block() const {
  QStringList lines{QCoreApplication::translate("RunResults", "Results: %1").arg(summary())};
  // The log is shown in a fixed-pitch font: padded columns line up under each other.
  struct Columns {
    QString name, serial, before, after;
  };
  // Two passes are needed: no line can be padded before the widest text of each column is known.
  QList<Columns> rows;
  qsizetype width[4] = {};
  for (const DeviceResult& r : m_devices) {
    // The question mark also takes part in the width, so an unknown version still fills its
    // column.
    const QString after =
        r.afterRestart == AfterRestart::Found ? r.firmwareAfter : QStringLiteral("?");
    rows.append({r.name, r.serial, r.firmwareBefore, after});
    width[0] = std::max(width[0], r.name.size());
    width[1] = std::max(width[1], r.serial.size());
    width[2] = std::max(width[2], r.firmwareBefore.size());
    width[3] = std::max(width[3], after.size());
  }
  for (qsizetype i = 0; i < m_devices.size(); ++i) {
    const DeviceResult& r = m_devices[i];
    const Columns& c = rows[i];
    // With serials of 2 and 5 characters the width is 5: the shorter gets three spaces of padding,
    // then the two-space gap.
    lines << (r.needsAttention() ? QStringLiteral("! ") : QStringLiteral("  ")) +
                 c.name.leftJustified(width[0]) + QStringLiteral("  ") +
                 c.serial.leftJustified(width[1]) + QStringLiteral("  ") +
                 c.before.leftJustified(width[2]) + QStringLiteral(" -> ") +
                 c.after.leftJustified(width[3]) + QStringLiteral("  ") + r.outcomeText();
  }
  return lines;
}

QString RunResults::summary() const {
  QString text =
      QCoreApplication::translate("RunResults", "%1 of %2 programmed; %3 changed version")
          .arg(programmed())
          .arg(m_devices.size())
          .arg(changedVersion());
  // With 6 devices, 5 programmed, 4 changed and 1 missing, the text is "5 of 6 programmed; 4
  // changed version; 1 missing after the restart"; with none missing the last part is left off.
  if (const int missing = missingAfterRestart(); missing > 0)
    text +=
        QCoreApplication::translate("RunResults", "; %1 missing after the restart").arg(missing);
  return text;
}
