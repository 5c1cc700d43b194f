// The real libraries and services the command line works with: those of the wizard, less the
// display (no cursor, no tones: a terminal tool that beeps at each device would surprise).
#pragma once

#include <QFileInfo>
#include <QString>

#include "platform/ScreenCursor.h"
#include "platform/Tones.h"
#include "programming/LinkedServices.h"
#include "programming/UpdateCore.h"

class CliServices {
 public:
  UpdateCore& core() { return m_core; }
  // The bench the simulated libraries read: the one named in the environment, else bench.ini of
  // the firmware folder; watched for simulated plugs.
  QString benchFile() const {
    if (QString named = LinkedServices::benchFile(); !named.isEmpty()) return named;
    const QFileInfo local(QStringLiteral("bench.ini"));
    return local.isFile() ? local.absoluteFilePath() : QString();
  }
  void startHistory() { m_linked.startHistory(); }
  void finishHistory() { m_linked.finishHistory(); }

 private:
  class NoCursor : public ScreenCursor {
   public:
    void showHourglass() override {}
    void showDefault() override {}
  };
  class Silence : public Tones {
   public:
    void beep(int, int) override {}
  };

  LinkedServices m_linked;
  Silence m_tones;
  NoCursor m_cursor;
  UpdateCore m_core{m_linked.driver, m_linked.flash(), m_linked.folder,
                    m_tones,         m_cursor,         m_linked.run()};
};
