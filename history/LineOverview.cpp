// The overview's reading thread: a QThread with an event loop, which owns the reading
// connection and hears the store's announcements on it.
#include "history/LineOverview.h"

#include <QDateTime>
#include <QThread>

#include <mutex>

namespace {

// How long the overview's end waits for a read in progress; one that a server keeps waiting
// is let go, and its thread ends on its own once the read answers.
constexpr int kLetGoAfterMs = 1000;

}  // namespace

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
    m_following =
        m_reader->follow([this] { toOwner([](LineOverview* owner) { emit owner->changed(); }); });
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
    toOwner(
        [data, following = m_following](LineOverview* owner) { owner->answered(data, following); });
  }

  // From now on nothing reaches the overview.
  void letGo() {
    std::lock_guard lock(m_ownerMutex);
    m_owner = nullptr;
  }

 private:
  // Queues `call` to the overview's thread while the overview is there to take it.
  void toOwner(std::function<void(LineOverview*)> call) {
    std::lock_guard lock(m_ownerMutex);
    if (LineOverview* owner = m_owner)
      QMetaObject::invokeMethod(
          owner, [owner, call] { call(owner); }, Qt::QueuedConnection);
  }

  std::mutex m_ownerMutex;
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

// The thread ends first, its worker deleted on it with the connection; nothing it sends
// afterwards reaches this object. A thread kept in a read by a server that does not answer is
// let go, and deletes itself once it has ended.
LineOverview::~LineOverview() {
  m_worker->letGo();
  m_thread->quit();
  if (m_thread->wait(kLetGoAfterMs)) return;
  QThread* thread = m_thread.release();
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // (Ended meanwhile: its queued deletion, if any, goes with it.)
  if (thread->isFinished()) delete thread;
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
