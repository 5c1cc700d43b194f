// The programming run behind Start Upgrade: resolves, selects and programs the package of every
// selected device, restarts them all, reports the result and rebuilds the device list.
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "devices/DeviceListView.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/ScreenCursor.h"
#include "platform/Tones.h"
#include "programming/PackageResolver.h"
#include "programming/RunResults.h"
#include "programming/RunServices.h"
#include "programming/RunView.h"

class QWidget;
class TProgramThread;

class ProgrammingRun {
 public:
  // `window`, if given, stays on screen while a run goes on: a request to close it is carried
  // out when the run has ended.
  ProgrammingRun(DeviceListView& list, FlashLibraries libraries, PackageResolver& resolver,
                 CurrentFolder& folder, Tones& tones, ScreenCursor& cursor, RunView& view,
                 RunServices services, QWidget* window = nullptr);
  ~ProgrammingRun();
  ProgrammingRun(const ProgrammingRun&) = delete;
  ProgrammingRun& operator=(const ProgrammingRun&) = delete;

  // Runs on the UI thread from beginning to end; handles events only while a device is
  // programmed and once in the report. An error ends the programming, but every selected
  // device is still restarted and the run reports "Failure!".
  void ProgramBtnClick();

  // The results of the latest run.
  const RunResults& results() const { return m_results; }

 private:
  void run();
  void setUp();
  void programSelectedDevices(const QDateTime& started, const QString& workingFolder);
  void programDevice(const DeviceRow& row, DeviceFamily family, DeviceResult& result, int position);
  void stopWorkerAndRestoreFolder();
  std::optional<QString> restartSelectedDevices(bool endedByError);
  void report(bool allOk);
  void cleanUp();
  void writeResults();

  DeviceListView& m_list;
  FlashLibraries m_libraries;
  PackageResolver& m_resolver;
  CurrentFolder& m_folder;
  Tones& m_tones;
  ScreenCursor& m_cursor;
  RunView& m_view;
  RunServices m_services;
  QWidget* m_window;

  // State of the run in progress, for the cleanup after an error.
  bool m_allOk = true;
  RunResults m_results;
  std::optional<QString> m_folderToRestore;
  std::unique_ptr<TProgramThread> m_worker;
  int m_finished = 0;
  int m_selected = 0;
};
