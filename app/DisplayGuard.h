// Creating the application object when the display may be out of reach: a display that cannot
// be opened ends the process with one line and exit code 1 instead of the toolkit's abort.
#pragma once

#include <QApplication>
#include <QString>

#include <memory>

// Creates the application. When its window system cannot be started (no server at the display,
// no permission to use it), writes `failure` to standard error, followed by the reason the
// system gave, as one line, and ends the process with exit code 1. What the toolkit and the
// system libraries print while the application starts is held back until it has started, and
// then written as usual. `argc` must outlive the application.
std::unique_ptr<QApplication> createApplicationOrExit(int& argc, char** argv,
                                                      const QString& failure);
