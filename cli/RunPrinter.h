// Prints what the update engine reports: as text for a person at a terminal, or as one JSON
// object per line for a script.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>

#include "devices/DeviceRow.h"
#include "programming/DeviceResult.h"

class UpdateEngine;

class RunPrinter : public QObject {
 public:
  RunPrinter(UpdateEngine& engine, bool json, FILE* out = stdout);

  // The column titles above printDevice's lines; nothing in JSON.
  void printDeviceHeading();
  // A device of the list, with the folder of its package ("" when none fits).
  void printDevice(const DeviceRow& row, const QString& package);
  // A line for a person (text mode) or an event (JSON mode).
  void printNote(const QString& text, const char* event);
  void printSummary(const QList<DeviceResult>& devices, int exitCode);
  bool json() const { return m_json; }

  static QJsonObject resultObject(const DeviceResult& device);

 private:
  void write(const QJsonObject& event);
  void writeText(const QString& text);
  void endOpenLine();

  bool m_json;
  FILE* m_out;
  bool m_lineOpen = false;
};
