// The update page's controls, layout and log, and how they follow a run.
#include "app/UpdatePage.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "app/CloseDeferral.h"
#include "app/DesignScale.h"
#include "app/FittedButton.h"
#include "app/PageLayout.h"
#include "app/PlainTextLog.h"
#include "app/ThemeColours.h"
#include "programming/LogFile.h"
#include "programming/UpdateCore.h"

using namespace Qt::StringLiterals;

UpdatePage::UpdatePage(UpdateCore& core, QWidget* parent) : WizardPage(parent), m_core(core) {
  const DesignScale scale;
  setWindowTitle(tr("Update Firmware"));
  m_programButton = new FittedButton(tr("&Start Upgrade"), scale(80, 30));
  m_statusCaption = label(tr("Status:"), scale.font(kTahoma, 11));
  m_statusLabel = new QLabel;
  m_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A status may name a file of the folder: its name is never taken for markup.
  m_statusLabel->setTextFormat(Qt::PlainText);
  m_statusLabel->setFont(scale.font(kTahoma, 13, true));
  // Of a fixed width: it does not size itself to its text. It ends where the progress bar ends
  // (350 at the design's button width), and gives up what a longer caption of the button takes.
  m_statusLabel->setFixedWidth(scale(350));
  m_statusLabel->setMinimumHeight(std::max(scale(20), m_statusLabel->sizeHint().height()));
  // A status longer than the box (a translation, a larger font) goes on in a second line
  // rather than being cut.
  m_statusLabel->setWordWrap(true);
  m_progressBar = new QProgressBar;
  m_progressBar->setRange(0, 1);
  m_progressBar->setValue(0);
  m_progressBar->setFixedWidth(scale(498));
  m_progressBar->setFixedHeight(std::max(scale(20), m_progressBar->fontMetrics().height() + 4));
  m_logView = new QPlainTextEdit;
  m_logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_logView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_logView->setTabChangesFocus(true);
  m_logView->setMinimumHeight(scale(237));
  m_log = new PlainTextLog(m_logView);
  auto* historyAction = new QAction(tr("Update &History..."), this);
  m_log->addMenuAction(historyAction);
  connect(historyAction, &QAction::triggered, this, &UpdatePage::historyRequested);
  m_log->setSaveHeader([this] { return saveHeader(); });
  colourLog();

  QBoxLayout* status = boxLayout(QBoxLayout::LeftToRight, nullptr, {}, 0);
  status->addWidget(m_programButton, 0, Qt::AlignTop);
  m_gapAfterButton = scale(24);
  status->addSpacing(m_gapAfterButton);
  status->addLayout(loweredBy(scale(8), m_statusCaption));
  m_captionRoom = std::max(scale(168) - scale(124), m_statusCaption->sizeHint().width());
  status->addSpacing(scale(168) - scale(124) - m_statusCaption->sizeHint().width());
  status->addLayout(loweredBy(scale(6), m_statusLabel));
  status->addStretch(1);
  QBoxLayout* top =
      boxLayout(QBoxLayout::TopToBottom, nullptr, {scale(20), scale(28), scale(8), scale(8)}, 0);
  top->addLayout(status);
  top->addSpacing(scale(85) - scale(28) - m_programButton->sizeHint().height());
  top->addWidget(m_progressBar, 0, Qt::AlignLeft);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addLayout(top);
  page->addStretch(1);
  page->addWidget(m_logView);

  m_programButton->setObjectName(u"programButton"_s);
  m_statusCaption->setObjectName(u"statusCaption"_s);
  m_statusLabel->setObjectName(u"statusLabel"_s);
  m_progressBar->setObjectName(u"progressBar"_s);
  m_logView->setObjectName(u"logView"_s);
  m_log->setObjectName(u"log"_s);
  historyAction->setObjectName(u"historyAction"_s);
  describeForAssistiveTools();
  fitStatusLabel(m_programButton->sizeHint().width());
  m_programButton->installEventFilter(this);
  connect(m_programButton, &QPushButton::clicked, this, &UpdatePage::ProgramBtnClick);
  follow(core.engine);
}

// The log's face is drawn by no first frame: it is loaded once that frame is on screen.
void UpdatePage::finishAfterFirstFrame() {
  m_logView->setFont(DesignScale().font(kCourierNew, 11));
}

void UpdatePage::follow(UpdateEngine& engine) {
  connect(&engine, &UpdateEngine::statusChanged, this, &UpdatePage::setStatusText);
  connect(&engine, &UpdateEngine::workerStarting, this, [this] { setProgramEnabled(false); });
  connect(&engine, &UpdateEngine::output, this, &UpdatePage::appendOutput);
  connect(&engine, &UpdateEngine::ownLine, this, &UpdatePage::appendOwnLine);
  connect(&engine, &UpdateEngine::runRefused, this, &UpdatePage::appendOwnLine);
  connect(&engine, &UpdateEngine::deviceFinished, this, &UpdatePage::showOutputSoFar);
  connect(&engine, &UpdateEngine::progressChanged, this, &UpdatePage::setProgress);
  connect(&engine, &UpdateEngine::progressTextChanged, this, &UpdatePage::setProgressText);
  connect(&engine, &UpdateEngine::succeeded, this, [this] { m_programButton->setDefault(false); });
}

QStringList UpdatePage::saveHeader() const {
  const QString program =
      QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
  return logFileHeaderLines({QDateTime::currentDateTime(), program, m_core.engine.workingFolder(),
                             m_core.engine.results().devices()});
}

// Names where a control has no caption of its own, and descriptions where the caption does not
// say what the control does. They keep their translations under the window's context.
void UpdatePage::describeForAssistiveTools() {
  setAccessibleName(QCoreApplication::translate("WizardWindow", "Update Firmware"));
  m_programButton->setAccessibleDescription(QCoreApplication::translate(
      "WizardWindow", "Programs every selected device with its firmware package"));
  m_statusLabel->setAccessibleDescription(
      QCoreApplication::translate("WizardWindow", "Status of the firmware update"));
  m_progressBar->setAccessibleName(QCoreApplication::translate("WizardWindow", "Devices finished"));
  m_progressBar->setAccessibleDescription(QCoreApplication::translate(
      "WizardWindow", "How many of the selected devices have been programmed"));
  m_logView->setAccessibleName(QCoreApplication::translate("WizardWindow", "Programming log"));
  m_logView->setAccessibleDescription(QCoreApplication::translate(
      "WizardWindow", "What the flashing libraries report while they program"));
  m_statusCaption->setBuddy(m_statusLabel);
}

void UpdatePage::ProgramBtnClick() {
  // A close request during the run is carried out when it has ended.
  CloseDeferral deferral(window());
  if (m_core.engine.run(m_core.devices.selectedRows()) == UpdateEngine::Start::NothingChosen)
    m_programButton->setEnabled(false);
}

void UpdatePage::setProgramEnabled(bool enabled) { m_programButton->setEnabled(enabled); }

void UpdatePage::showResult(bool takeFocus) {
  // An alert where the platform's bridge to assistive tools passes alerts on (Qt's AT-SPI bridge
  // drops them; there the focus speaks).
  QAccessibleEvent result(m_statusLabel, QAccessible::Alert);
  QAccessible::updateAccessibility(&result);
  // The result itself, which a screen reader then reads out, and from where Tab leads on to the
  // log that says what went wrong; Enter there ends nothing by accident.
  if (takeFocus) {
    m_statusLabel->setFocusPolicy(Qt::TabFocus);
    m_statusLabel->setFocus(Qt::OtherFocusReason);
  }
}

// The first output of a run starts a new line, whatever the previous run left open.
void UpdatePage::setRunning(bool running) {
  // The first output of a run starts a new line, whatever the previous run left open.
  if (running) m_log->closeOutputLine();
}

WizardPage::Yielding UpdatePage::yielding() const {
  return {{m_logView}, {m_statusLabel, m_progressBar}, {}};
}

QList<QWidget*> UpdatePage::tabChain() const { return {m_logView, m_programButton}; }

void UpdatePage::setStatusText(const QString& text) {
  m_statusLabel->setText(text);
  QAccessibleValueChangeEvent changed(m_statusLabel, text);
  QAccessible::updateAccessibility(&changed);
}

void UpdatePage::setProgress(int finished, int count) {
  m_progressBar->setRange(0, count);
  m_progressBar->setValue(finished);
}

void UpdatePage::setProgressText(const QString& text) {
  m_progressBar->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
}

void UpdatePage::appendOutput(const QString& text) { m_log->appendOutput(text); }

void UpdatePage::showOutputSoFar() { m_log->writeSome(QDeadlineTimer(PlainTextLog::kWriteMs)); }

void UpdatePage::appendOwnLine(const QString& line) { m_log->appendOwnLine(line); }

// The log's text follows the theme: it is drawn for the log's background.
void UpdatePage::colourLog() {
  QPalette pal = m_logView->palette();
  pal.setColor(QPalette::Text, logTextColour(palette().color(QPalette::Base)));
  m_logView->setPalette(pal);
}

void UpdatePage::fitStatusLabel(int buttonWidth) {
  const int room = m_progressBar->minimumWidth() - buttonWidth - m_gapAfterButton - m_captionRoom;
  // Never narrower than a short status needs; a caption that long is cut in the button instead.
  const int width = std::max(room, m_progressBar->minimumWidth() / 3);
  if (m_statusLabel->width() != width || m_statusLabel->minimumWidth() != width)
    m_statusLabel->setFixedWidth(width);
}

bool UpdatePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_programButton && event->type() == QEvent::Resize)
    fitStatusLabel(m_programButton->width());
  return WizardPage::eventFilter(watched, event);
}

void UpdatePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && m_logView) colourLog();
}
