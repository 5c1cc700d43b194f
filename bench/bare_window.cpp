// Bench-only: a bare Qt window of the wizard's size, the reference of the start-up figures; with
// `--label`, one line of text in it, which shows what starting the font system costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::Dialog);
  window.setFixedSize(800, 433);
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
    new QLabel(QStringLiteral("Firmware Update Instructions"), &window);
  window.show();
  return application.exec();
}
