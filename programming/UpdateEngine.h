// The update engine behind Start Upgrade and `zorvaflash-update update`: resolves, selects and
// programs the package of every chosen device, restarts them all, reports the result, rebuilds
// the device list and records the run. It owns no widget and reports through signals.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "devices/DeviceListRebuild.h"
#include "devices/DeviceRows.h"
#include "firmware/FlashLibraries.h"
#include "firmware/PackageResolver.h"
#include "firmware/ReleaseList.h"
#include "platform/CurrentFolder.h"
#include "platform/Tones.h"
#include "programming/DeviceFamilies.h"
#include "programming/OutputDecoder.h"
#include "programming/ProgressLog.h"
#include "programming/RunResults.h"
#include "programming/RunServices.h"

class ProgramThread;

class UpdateEngine : public QObject, private OutputReceiver {
  Q_OBJECT

 public:
  // `devices` is the model that `deviceList` rebuilds; after a run each device is looked up in it
  // again. Each device is programmed and restarted by the family of `families` that serves its
  // driver.
  UpdateEngine(DeviceListUpdater& deviceList, const DeviceRows& devices,
               const DeviceFamilies& families, FlashLibraries libraries, PackageResolver& resolver,
               CurrentFolder& folder, Tones& tones, RunServices services,
               QObject* parent = nullptr);
  // Over the program's own families.
  UpdateEngine(DeviceListUpdater& deviceList, const DeviceRows& devices, FlashLibraries libraries,
               PackageResolver& resolver, CurrentFolder& folder, Tones& tones, RunServices services,
               QObject* parent = nullptr)
      : UpdateEngine(deviceList, devices, DeviceFamilies::builtIn(), libraries, resolver, folder,
                     tones, services, parent) {}
  ~UpdateEngine() override;

  enum class Start { Ran, NothingChosen, AnotherRunActive, LockUnusable, ReleaseListRefused };

  // Programs `chosen` (rows of the device list, in list order): the selection is fixed here, and
  // nothing done meanwhile changes which devices the run programs. The rows are those of the
  // list's latest read, whose generation the run takes: a device change counted since then, while
  // a question waited or during the run, has each device confirmed again before its write. Runs on
  // the UI thread from beginning to end; handles events only while a device is programmed and once
  // in the report. An error ends the programming, but every chosen device is still restarted. When
  // the working folder holds a release list (SHA256SUMS), every file it names and the package INI
  // file of every chosen device are checked first, and any mismatch refuses the run before any
  // programming call (ReleaseListRefused).
  Start run(const QList<DeviceRow>& chosen);
  bool isRunning() const { return m_running; }
  // The device being written is finished, no further device is programmed, and the run ends as
  // it would (every chosen device restarted, the history written). For a signal or Ctrl+C.
  void stopAfterCurrentDevice();
  // Called right before each programming call, so that a stop asked for by a signal that has
  // not been handled yet (the run handles events only while a device is programmed) comes in
  // time: it delivers pending signals, whose handlers call stopAfterCurrentDevice().
  // `signalled`, safe on any thread, tells whether such a signal has come at all, delivered or
  // not: it is asked once more on the worker immediately before the library's call, and a stop
  // it reports prevents the call.
  void setPendingStopDelivery(std::function<void()> deliver, std::function<bool()> signalled = {}) {
    m_deliverPendingStops = std::move(deliver);
    m_stopSignalled = std::move(signalled);
  }

  // The results of the latest run.
  const RunResults& results() const { return m_results; }
  // The folder the latest run worked in; before the first, the current folder.
  QString workingFolder() const {
    return m_workingFolder.isEmpty() ? m_folder.get() : m_workingFolder;
  }

 signals:
  // The run was not started, for the reason given in plain words (a line for the log).
  void runRefused(const QString& why);
  // True when the run has begun (the list is held, the window should show that it is busy);
  // false when its work is done, before the device list is rebuilt.
  void runningChanged(bool running);
  void statusChanged(const QString& text);
  // A worker is about to start programming a device.
  void workerStarting();
  // A stop was asked for during the run (each time it is asked): the device being written is
  // finished, no further device is programmed, and every chosen device is restarted.
  void stopRequested();
  // The device at `position` (0-based) of `count` chosen devices is next.
  void deviceStarted(const DeviceResult& device, int position, int count);
  // Output of the programming call in progress, decoded; a piece may hold part of a line.
  void output(const QString& text);
  // A line of the program's own: a device's heading, a warning, a line of the results. Each is
  // also reported as what it is, right before: deviceHeading, warning or resultsReported.
  void ownLine(const QString& line);
  // The heading of the device whose programming call comes next.
  void deviceHeading(const QString& line);
  // An error or a warning of the run: the run goes on, or ends as an error ends it.
  void warning(const QString& text);
  // The results block of the run, each device checked after its restart: a line each.
  void resultsReported(const QStringList& lines);
  void deviceFinished(const DeviceResult& device);
  void progressChanged(int finished, int count);
  // The device in hand, and at the end what the run achieved.
  void progressTextChanged(const QString& text);
  // After the success tones: from now on the run's work is done.
  void succeeded();
  // The run is over: the list is rebuilt, each device checked and the results written.
  void runFinished(bool allOk);

 private:
  void thread_display_string(const QByteArray& piece) override;
  void runGuarded();
  // The release list's check; why the run may not start, if it may not.
  std::optional<QString> checkReleaseList(const QList<DeviceRow>& chosen);
  QString packageDigest(const DeviceFamily& family, const QString& tag);
  void setUp();
  void programChosenDevices();
  void programDevice(const DeviceRow& row, const DeviceFamily& family, DeviceResult& result,
                     int position);
  bool mayProgram(const DeviceRow& row, DeviceResult& result, int position);
  bool stopAsked();
  bool stillAttached(int position);
  void stopWorkerAndRestoreFolder();
  std::optional<QString> restartChosenDevices();
  void report(bool allOk);
  void cleanUp();
  void writeResults();
  // Says a warning; any output of the call before is reported first.
  void say(const QString& line);
  void flushOutput();

  DeviceListUpdater& m_deviceList;
  const DeviceRows& m_devices;
  const DeviceFamilies& m_families;
  FlashLibraries m_libraries;
  PackageResolver& m_resolver;
  CurrentFolder& m_folder;
  Tones& m_tones;
  RunServices m_services;

  // State of the run in progress, for the cleanup after an error.
  bool m_running = false;
  // Read by the worker right before its call, too.
  std::atomic<bool> m_stopRequested{false};
  // Whether the worker went past its last look and made the programming call.
  std::atomic<bool> m_callMade{false};
  bool m_allOk = true;
  QList<DeviceRow> m_chosen;
  // The family serving each chosen device (null: none), looked up once for the whole run.
  QList<const DeviceFamily*> m_chosenFamilies;
  // Per chosen device: the device-change generation of the latest read that it was confirmed
  // against, and whether that read had it at its index. Starts with the read it was chosen from.
  struct Confirmation {
    quint64 generation = 0;
    bool attached = true;
  };
  QList<Confirmation> m_confirmations;
  RunResults m_results;
  QDateTime m_started;
  QString m_workingFolder;
  QByteArray m_workingFolderNative;
  // The release list's check, and the package tags it resolved (by position) when there is one.
  ReleaseCheck m_release;
  QList<QString> m_resolvedTags;
  QHash<QByteArray, QString> m_packageDigests;  // without a list: by the INI file's path
  std::optional<QByteArray> m_folderToRestore;
  std::unique_ptr<ProgramThread> m_worker;
  OutputDecoder m_decoder;
  // The output of the device being programmed, its start let go past twice kKeptOutput.
  QString m_deviceOutput;
  static constexpr qsizetype kKeptOutput = 16 * 1024;
  std::function<void()> m_deliverPendingStops;
  std::function<bool()> m_stopSignalled;
};
