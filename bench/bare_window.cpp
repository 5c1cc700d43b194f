// Bench-only: the references of the start-up figures. A bare Qt window of the wizard's size;
// with `--label`, one line of text in it, which shows what starting the font system costs; with
// `--readme`, the fair anchor: the wizard's first page drawn plainly, a caption and readme.txt of
// the current folder in a QPlainTextEdit, in the wizard's fonts, with the three bottom buttons.
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstring>

namespace {

// The wizard's design sizes are pixels at 96 dpi, at the toolkit's default font size.
QFont designFont(const char* family, int pixels, bool bold = false) {
  QFont font(QLatin1String{family});
  font.setPointSizeF(pixels * 0.75);
  font.setBold(bold);
  return font;
}

void addReadmePage(QWidget& window) {
  window.setFont(designFont("Tahoma", 11));
  auto* caption = new QLabel(QStringLiteral("Firmware Update Instructions"));
  caption->setFont(designFont("Tahoma", 13, true));
  auto* readme = new QPlainTextEdit;
  readme->setFont(designFont("Courier New", 12));
  readme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  readme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFile file(QStringLiteral("readme.txt"));
  if (file.open(QIODevice::ReadOnly)) readme->setPlainText(QString::fromLocal8Bit(file.readAll()));
  auto* bar = new QFrame;
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* buttons = new QHBoxLayout(bar);
  buttons->addStretch(1);
  auto* back = new QPushButton(QStringLiteral("<< &Back"));
  back->setEnabled(false);
  for (QPushButton* button : {back, new QPushButton(QStringLiteral("&Next >>")),
                              new QPushButton(QStringLiteral("Close"))})
    buttons->addWidget(button);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(caption);
  layout->addWidget(readme, 1);
  layout->addWidget(bar);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::Dialog);
  window.setFixedSize(800, 433);
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
    new QLabel(QStringLiteral("Firmware Update Instructions"), &window);
  if (argc > 1 && std::strcmp(argv[1], "--readme") == 0) addReadmePage(window);
  window.show();
  return application.exec();
}
