// The readme page's controls and layout.
#include "app/ReadmePage.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/DesignScale.h"
#include "app/PageLayout.h"

ReadmePage::ReadmePage(QWidget* parent) : QWidget(parent) {
  const DesignScale scale;
  setWindowTitle(tr("Readme"));
  titleLabel = label(tr("Firmware Update Instructions"), scale.font(kTahoma, 13, true));
  header = headerPanel(titleLabel, scale(41), scale(8));
  readmeView = new QPlainTextEdit;
  readmeView->setFont(scale.font(kCourierNew, 12));
  readmeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  readmeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  readmeView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  readmeView->setTabChangesFocus(true);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addWidget(header);
  page->addWidget(readmeView, 1);
}

void ReadmePage::appendText(const QString& text) {
  QTextCursor end(readmeView->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}
