// The update page's controls, layout and log.
#include "app/UpdatePage.h"

#include <QAccessible>
#include <QAction>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>

#include "app/DesignScale.h"
#include "app/FittedButton.h"
#include "app/PageLayout.h"
#include "app/PlainTextLog.h"
#include "app/ThemeColours.h"

UpdatePage::UpdatePage(QWidget* parent) : QWidget(parent) {
  const DesignScale scale;
  setWindowTitle(tr("Update Firmware"));
  programButton = new FittedButton(tr("&Start Upgrade"), scale(80, 30));
  statusCaption = label(tr("Status:"), scale.font(kTahoma, 11));
  statusLabel = new QLabel;
  statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusLabel->setFont(scale.font(kTahoma, 13, true));
  // Of a fixed width: it does not size itself to its text.
  statusLabel->setFixedWidth(scale(350));
  statusLabel->setMinimumHeight(std::max(scale(20), statusLabel->sizeHint().height()));
  progressBar = new QProgressBar;
  progressBar->setRange(0, 1);
  progressBar->setValue(0);
  progressBar->setFixedWidth(scale(498));
  progressBar->setFixedHeight(std::max(scale(20), progressBar->fontMetrics().height() + 4));
  logView = new QPlainTextEdit;
  logView->setFont(scale.font(kCourierNew, 11));
  logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  logView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  logView->setTabChangesFocus(true);
  logView->setMinimumHeight(scale(237));
  log = new PlainTextLog(logView);
  historyAction = new QAction(tr("Update &History..."), this);
  log->addMenuAction(historyAction);
  colourLog();

  QBoxLayout* status = boxLayout(QBoxLayout::LeftToRight, nullptr, {}, 0);
  status->addWidget(programButton, 0, Qt::AlignTop);
  status->addSpacing(scale(24));
  status->addLayout(loweredBy(scale(8), statusCaption));
  status->addSpacing(scale(168) - scale(124) - statusCaption->sizeHint().width());
  status->addLayout(loweredBy(scale(6), statusLabel));
  status->addStretch(1);
  QBoxLayout* top =
      boxLayout(QBoxLayout::TopToBottom, nullptr, {scale(20), scale(28), scale(8), scale(8)}, 0);
  top->addLayout(status);
  top->addSpacing(scale(85) - scale(28) - programButton->sizeHint().height());
  top->addWidget(progressBar, 0, Qt::AlignLeft);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addLayout(top);
  page->addStretch(1);
  page->addWidget(logView);
}

void UpdatePage::setStatusText(const QString& text) {
  statusLabel->setText(text);
  QAccessibleValueChangeEvent changed(statusLabel, text);
  QAccessible::updateAccessibility(&changed);
}

void UpdatePage::setProgress(int finished, int count) {
  progressBar->setRange(0, count);
  progressBar->setValue(finished);
}

void UpdatePage::setProgressText(const QString& text) {
  progressBar->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
}

void UpdatePage::appendOutput(const QString& text) { log->appendOutput(text); }

void UpdatePage::startRun() { log->closeOutputLine(); }

void UpdatePage::showOutputSoFar() { log->writeSome(QDeadlineTimer(PlainTextLog::kWriteMs)); }

void UpdatePage::appendOwnLine(const QString& line) { log->appendOwnLine(line); }

// The log's text follows the theme: it is drawn for the log's background.
void UpdatePage::colourLog() {
  QPalette pal = logView->palette();
  pal.setColor(QPalette::Text, logTextColour(palette().color(QPalette::Base)));
  logView->setPalette(pal);
}

void UpdatePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && logView) colourLog();
}
