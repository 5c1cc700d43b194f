// Process-wide font substitutions and the accessible role of the wizard's window.
#include "app/ProcessSetup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>

#include "app/PageLayout.h"
#include "app/WizardWindow.h"

namespace {

void installFontSubstitutions() {
  QFont::insertSubstitutions(kTahoma,
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(kCourierNew, {QStringLiteral("Liberation Mono")});
}

// A plain widget reads as a filler to assistive tools; the wizard is the application's frame.
QAccessibleInterface* accessibleWizardWindow(const QString& className, QObject* object) {
  if (className == QLatin1String(WizardWindow::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

void setUpWizardProcess() {
  static const bool done = [] {
    installFontSubstitutions();
    QAccessible::installFactory(accessibleWizardWindow);
    return true;
  }();
  Q_UNUSED(done);
}
