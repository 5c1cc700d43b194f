// The overview's reading thread: a QThread with an event loop, which owns the reading
// connection and hears the store's announcements on it.
#include "history/LineOverview.h"

#include <QDateTime>
#include <QThread>

class LineOverview::Worker : public QObject {
 public:
  explicit Worker(LineOverview* owner) : m_owner(owner) {}
  ~Worker() override { m_reader.reset(); }

  void open(const StoreAddress& address) {
    m_reader.reset();
    m_following = false;
    m_problem.clear();
    m_reader = HistoryReader::open(address, &m_problem);
    if (!m_reader) return;
    LineOverview* owner = m_owner;
    m_following = m_reader->follow([owner] {
      QMetaObject::invokeMethod(owner, &LineOverview::changed, Qt::QueuedConnection);
    });
  }

  void read(bool hourly, int days) {
    LineOverviewData data;
    data.problem = m_problem;
    if (m_reader) {
      const QDateTime midnight = QDate::currentDate().startOfDay();
      HistoryFilter period;
      period.since = midnight.addDays(1 - std::max(days, 1)).toUTC().toString(Qt::ISODate);
      data.problem = m_reader->chart(period, hourly,
                                     [&](const HistoryChartRow& row) { data.chart.append(row); });
      if (data.problem.isEmpty())
        data.problem =
            m_reader->benchesNow([&](const BenchNow& bench) { data.benches.append(bench); });
      HistoryFilter today;
      today.since = midnight.toUTC().toString(Qt::ISODate);
      if (data.problem.isEmpty())
        data.problem =
            m_reader->summarize(today, HistoryGrouping::Bench,
                                [&](const HistorySummaryRow& row) { data.today.append(row); });
    }
    LineOverview* owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, data, following = m_following] { owner->answered(data, following); },
        Qt::QueuedConnection);
  }

 private:
  LineOverview* m_owner;
  std::unique_ptr<HistoryReader> m_reader;
  QString m_problem;
  bool m_following = false;
};

LineOverview::LineOverview(QObject* parent)
    : QObject(parent), m_thread(std::make_unique<QThread>()), m_worker(new Worker(this)) {
  m_thread->setObjectName(QStringLiteral("LineOverview"));
  m_worker->moveToThread(m_thread.get());
  connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread->start();
}

// The thread ends first, its worker deleted on it with the connection: nothing it sends
// afterwards reaches this object.
LineOverview::~LineOverview() {
  m_thread->quit();
  m_thread->wait();
}

void LineOverview::setStore(const StoreAddress& address) {
  Worker* worker = m_worker;
  QMetaObject::invokeMethod(worker, [worker, address] { worker->open(address); });
  read(m_hourly, m_days);
}

void LineOverview::read(bool hourly, int days) {
  m_hourly = hourly;
  m_days = days;
  if (m_reading) {
    m_again = true;
    return;
  }
  m_reading = true;
  Worker* worker = m_worker;
  QMetaObject::invokeMethod(worker, [worker, hourly, days] { worker->read(hourly, days); });
}

void LineOverview::answered(const LineOverviewData& data, bool following) {
  m_reading = false;
  m_following = following;
  if (m_again) {
    m_again = false;
    read(m_hourly, m_days);
  }
  emit loaded(data);
}
