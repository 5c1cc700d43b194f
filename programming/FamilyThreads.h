// The workers of the two device families: each programs through its family's flashing library.
#pragma once

#include "firmware/FlashLibraries.h"
#include "programming/ProgramThread.h"

// Older family: DoProgram(Index).
class TDunroThread : public TProgramThread {
 public:
  TDunroThread(DunroFlashLibrary& library, const QString& dn, int32_t i)
      : TProgramThread(dn, i), m_library(library) {}

 protected:
  void ProgramBlocking() override { Status = m_library.DoProgram(Index); }

 private:
  DunroFlashLibrary& m_library;
};

// Newer family: DoProgramZorva(DriverName, Index).
class TZorvaThread : public TProgramThread {
 public:
  TZorvaThread(ZorvaFlashLibrary& library, const QString& dn, int32_t i)
      : TProgramThread(dn, i), m_library(library) {}

 protected:
  void ProgramBlocking() override { Status = m_library.DoProgramZorva(DriverName, Index); }

 private:
  ZorvaFlashLibrary& m_library;
};
