// The line at a glance, read on a thread of its own that follows the store: each bench's updates
// per hour or day by outcome class, what each bench is doing now, and today's first-pass yield.
// The thread runs an event loop, on which the store's announcements (a line's server) or its
// file's changes (SQLite) arrive; each is passed on as changed().
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "history/HistoryReader.h"
#include "history/StoreAddress.h"

// What one read of the overview found.
struct LineOverviewData {
  QList<HistoryChartRow> chart;
  QList<BenchNow> benches;
  QList<HistorySummaryRow> today;  // per bench, since local midnight
  QString problem;                 // empty, or why the store cannot be read
};

class LineOverview : public QObject {
  Q_OBJECT

 public:
  explicit LineOverview(QObject* parent = nullptr);
  ~LineOverview() override;

  // Opens `address` on the reading thread and follows it; read() follows.
  void setStore(const StoreAddress& address);
  // Reads the overview again: per hour over the last `days` days (today only when 1), or per
  // day. Returns at once; loaded() follows. A read asked for while one runs follows it once.
  void read(bool hourly, int days);
  // Whether the store is followed (known once the first read has answered).
  bool following() const { return m_following; }

 signals:
  void loaded(const LineOverviewData& data);
  // The store may have been written by any program.
  void changed();

 private:
  class Worker;
  void answered(const LineOverviewData& data, bool following);

  std::unique_ptr<QThread> m_thread;
  Worker* m_worker = nullptr;  // lives on m_thread
  bool m_reading = false;
  bool m_again = false;
  bool m_following = false;
  bool m_hourly = true;
  int m_days = 1;
};
