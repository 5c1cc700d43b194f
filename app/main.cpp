// Process entry: the application object, the one window, the message loop.
#include <QApplication>

#include "app/MainForm.h"
#include "app/ProductionServices.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ProductionServices services;
  TMainForm form(services.services());
  form.show();  // runs FormShow before the window appears
  application.exec();
  MainForm = nullptr;
  return 0;
}
