// The words the bash completion offers.
#include "cli/Completion.h"

#include <QRegularExpression>

#include "devices/DeviceListRebuild.h"
#include "devices/DeviceModel.h"
#include "programming/DeviceFamilies.h"

namespace {

class NoBusyCursor : public ScreenCursor {
 public:
  void showHourglass() override {}
  void showDefault() override {}
};

}  // namespace

QStringList completionCommands() {
  return {QStringLiteral("list"), QStringLiteral("update"), QStringLiteral("watch"),
          QStringLiteral("history")};
}

QStringList completionOptions(const QString& helpText) {
  // "  -y, --yes   update: ..." or "  --folder <DIR>   The ...": an option's line starts with
  // two blanks and a dash; its names end where two blanks begin its description.
  static const QRegularExpression optionLine(QStringLiteral("^  (-\\S.*?)(?:  |$)"));
  QStringList options;
  for (const QString& line : helpText.split(u'\n')) {
    const QRegularExpressionMatch match = optionLine.match(line);
    if (!match.hasMatch()) continue;
    const QString names = match.captured(1);
    const bool takesValue = names.contains(u'<');
    for (const QString& name : names.section(u'<', 0, 0).split(u',', Qt::SkipEmptyParts))
      options.append(name.trimmed() + (takesValue ? QStringLiteral("=") : QString()));
  }
  return options;
}

QStringList completionSerials(DriverLibrary& library) {
  DeviceModel unused;
  NoBusyCursor cursor;
  DeviceListRebuild rebuild(library, unused, cursor, DeviceFamilies::builtIn());
  QStringList serials;
  for (const DeviceRow& row : rebuild.readAttachedDevices()) serials.append(row.serial);
  return serials;
}
