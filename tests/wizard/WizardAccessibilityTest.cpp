// The window as assistive tools see it, in Qt and on the accessibility bus: a named frame and
// controls, the labelled status line, its changes announced, the focus on a run's result.
#include <QAccessible>
#include <QTest>

#include <optional>
#include <vector>

#include "tests/wizard/AtSpiListener.h"
#include "tests/wizard/WizardFixture.h"

namespace {

// Roles that a user reaches or reads; containers and their inner parts need no name.
bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::EditableText:
    case QAccessible::StaticText:
    case QAccessible::ProgressBar:
    case QAccessible::LayeredPane:
      return true;
    default:
      return false;
  }
}

// Every visible control below `node`, without descending into a control.
void collectControls(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& controls) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (!child || child->state().invisible) continue;
    if (isControl(child->role())) controls.push_back(child);
    // The page stack is named, and holds the showing page's controls.
    if (!isControl(child->role()) || child->role() == QAccessible::LayeredPane)
      collectControls(child, controls);
  }
}

struct Announcement {
  QAccessible::Event type;
  QObject* object;
  QString value;
};
std::vector<Announcement> announcements;
void record(QAccessibleEvent* event) {
  QString value;
  if (event->type() == QAccessible::ValueChanged)
    value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
  announcements.push_back({event->type(), event->object(), value});
}

}  // namespace

class Accessibility : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    announcements.clear();
    QAccessible::installUpdateHandler(record);
    // The first query creates the platform's bridge, which turns itself on in the next turn of
    // the event loop when a session bus says that assistive tools are on.
    if (!QAccessible::isActive()) QTest::qWait(100);
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(nullptr);
    WizardFixture::TearDown();
  }
  std::vector<QString> announced(QObject* object, QAccessible::Event type) {
    std::vector<QString> values;
    for (const Announcement& a : announcements)
      if (a.object == object && a.type == type) values.push_back(a.value);
    return values;
  }
};

TEST_F(Accessibility, EveryControlOnEveryPageHasANameFreeOfMnemonicsAndArrows) {
  WizardWindow& window = show();
  const QStringList expected[] = {
      {QStringLiteral("Firmware Update Instructions"),
       QStringLiteral("Firmware update instructions")},
      {QStringLiteral("Available Vandrel hardware"), QStringLiteral("Refresh"),
       QStringLiteral("Select All"), QStringLiteral("Select None")},
      {QStringLiteral("Release Notes"),
       QStringLiteral("Click a button to view firmware release notes.")},
      {QStringLiteral("Start Upgrade"), QStringLiteral("Status:"),
       QStringLiteral("Programming log"), QStringLiteral("Devices finished")}};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    std::vector<QAccessibleInterface*> controls;
    collectControls(QAccessible::queryAccessibleInterface(&window), controls);
    QStringList names;
    for (QAccessibleInterface* control : controls) {
      const QString name = control->text(QAccessible::Name);
      EXPECT_FALSE(name.trimmed().isEmpty()) << control->object()->metaObject()->className();
      EXPECT_FALSE(name.contains(u'&') || name.contains(QStringLiteral("<<")))
          << name.toStdString();
      names << name;
    }
    for (const QString& name :
         expected[page] +
             QStringList{QStringLiteral("Back"), QStringLiteral("Next"), QStringLiteral("Close")})
      EXPECT_TRUE(names.contains(name))
          << name.toStdString() << " not in " << names.join(QStringLiteral(", ")).toStdString();
    window.NextBtnClick();
  }
}

TEST_F(Accessibility, TheStatusLineIsLabelledAndDescribed) {
  show();
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(ui.update.statusLabel);
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(status->text(QAccessible::Description).isEmpty());
  const auto labels = status->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.first().first->object(), ui.update.statusCaption);
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui.devices.deviceList, ui.readme.readmeView, ui.update.logView, ui.update.programButton,
           ui.devices.refreshButton})
    EXPECT_FALSE(control->accessibleDescription().isEmpty()) << control->objectName().toStdString();
}

TEST_F(Accessibility, StatusChangesAndTheRunsResultAreAnnounced) {
  // Events reach assistive tools only on a platform that has a bridge to them (X11, not the
  // offscreen platform): ctest runs this case again under Xvfb, with a bus for them.
  if (!QAccessible::isActive()) {
    ASSERT_FALSE(qEnvironmentVariableIsSet("ZORVAFLASH_REQUIRE_ACCESSIBILITY"))
        << "the accessibility bridge did not come on";
    GTEST_SKIP() << "no accessibility bridge on this platform";
  }
  WizardWindow& window = show();
  window.NextBtnClick();
  window.NextBtnClick();
  window.NextBtnClick();
  EXPECT_EQ(announced(ui.update.statusLabel, QAccessible::ValueChanged),
            std::vector<QString>{QStringLiteral("No devices are selected.")});

  window.BackBtnClick();
  ui.devices.page->SelectAllBtnClick();
  window.NextBtnClick();
  announcements.clear();
  ui.update.page->ProgramBtnClick();
  const std::vector<QString> statuses = announced(ui.update.statusLabel, QAccessible::ValueChanged);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), QStringLiteral("Programming..."));
  EXPECT_EQ(statuses.back(), QStringLiteral("Success!"));
  // The result is announced once, after the last status, when the run is over.
  EXPECT_EQ(announced(ui.update.statusLabel, QAccessible::Alert).size(), 1u);
  const auto alert =
      std::find_if(announcements.begin(), announcements.end(),
                   [&](const Announcement& a) { return a.type == QAccessible::Alert; });
  const auto success =
      std::find_if(announcements.begin(), announcements.end(), [&](const Announcement& a) {
        return a.type == QAccessible::ValueChanged && a.value == QStringLiteral("Success!");
      });
  EXPECT_TRUE(success < alert);
  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
}

TEST_F(Accessibility, TheWindowIsAFrame) {
  WizardWindow& window = show();
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), window.windowTitle());
  // Still the frame of every control in it.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ui.pages)->parent(), frame);
}

namespace {

// What is said after the run depends on where the focus lands.
struct Outcome {
  int programResult;
  const char* status;
  bool focusOnStatus;  // else on Close
};

}  // namespace

TEST_F(Accessibility, AfterARunTheFocusIsOnCloseOrOnTheFailureThatTheStatusLineNames) {
  for (const Outcome& outcome : {Outcome{0, "Success!", false}, Outcome{1, "Failure!", true}}) {
    SCOPED_TRACE(outcome.status);
    ON_CALL(zorva, DoProgramZorva).WillByDefault(testing::Return(outcome.programResult));
    WizardWindow& window = show();
    ui.devices.page->SelectAllBtnClick();
    for (int page = 0; page < 3; ++page) window.NextBtnClick();
    ui.update.programButton->setFocus();
    ui.update.page->ProgramBtnClick();
    QLabel* status = ui.update.statusLabel;
    ASSERT_EQ(status->text(), QString::fromLatin1(outcome.status));
    QWidget* expected = outcome.focusOnStatus ? static_cast<QWidget*>(status) : ui.closeButton;
    EXPECT_EQ(window.focusWidget(), expected);
    if (outcome.focusOnStatus) {
      // Tab leads on from the result and back to it; a click elsewhere does not stop at it.
      QTest::keyClick(&window, Qt::Key_Tab);
      EXPECT_NE(window.focusWidget(), status);
      QTest::keyClick(&window, Qt::Key_Backtab);
      EXPECT_EQ(window.focusWidget(), status);
      EXPECT_EQ(status->focusPolicy(), Qt::TabFocus);
      // Enter on the result ends nothing: Next is the default button and is disabled here.
      QTest::keyClick(&window, Qt::Key_Return);
      EXPECT_TRUE(window.isVisible());
    }
    form.reset();
    core.reset();
  }
}

// As a screen reader hears it: over the accessibility bus, from the program's bridge.
class AccessibilityOnTheBus : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    if (!m_listener.listen(
            {QStringLiteral("focus:"), QStringLiteral("object:"), QStringLiteral("window:")})) {
      ASSERT_FALSE(qEnvironmentVariableIsSet("ZORVAFLASH_REQUIRE_ACCESSIBILITY"))
          << "no accessibility bus";
      GTEST_SKIP() << "no accessibility bus in this session";
    }
  }

  static QString pathOf(QObject* object) {
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(object)));
  }
  // The latest signal of `interface`.`member` for `path`, after waiting up to two seconds.
  std::optional<QDBusMessage> waitForSignal(const QString& interface, const QString& member,
                                            const QString& path) {
    std::optional<QDBusMessage> found;
    (void)QTest::qWaitFor(
        [&] {
          for (const QDBusMessage& message : m_listener.received)
            if (message.interface() == interface && message.member() == member &&
                message.path() == path)
              found = message;
          return found.has_value();
        },
        2000);
    return found;
  }

  AtSpiListener m_listener;
};

TEST_F(AccessibilityOnTheBus, TheFrameIsActivatedAndTheFocusCarriesAFailedRunsResult) {
  ON_CALL(zorva, DoProgramZorva).WillByDefault(testing::Return(1));
  WizardWindow& window = show();
  const std::optional<QDBusMessage> activated = waitForSignal(
      QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Activate"), pathOf(&window));
  ASSERT_TRUE(activated.has_value()) << "the bridge sent no window activation";
  constexpr uint kAtSpiFrame = 23;
  EXPECT_EQ(m_listener.role(*activated, pathOf(&window)), kAtSpiFrame);

  ui.devices.page->SelectAllBtnClick();
  for (int page = 0; page < 3; ++page) window.NextBtnClick();
  m_listener.received.clear();
  ui.update.page->ProgramBtnClick();
  QLabel* status = ui.update.statusLabel;
  ASSERT_EQ(status->text(), QStringLiteral("Failure!"));
  const std::optional<QDBusMessage> focused = waitForSignal(
      QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"), pathOf(status));
  ASSERT_TRUE(focused.has_value()) << "the focus on the result did not reach the bus";
  EXPECT_EQ(m_listener.property(*focused, pathOf(status), QStringLiteral("Name")).toString(),
            QStringLiteral("Failure!"));
}
