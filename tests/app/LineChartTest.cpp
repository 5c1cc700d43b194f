// The overview's chart painted offscreen with no bars, one bench, and more benches and hours
// than fit, down to a size too small for a plot: it draws without failing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/LineChart.h"

namespace {

QList<HistoryChartRow> rows(int benches, int hours) {
  QList<HistoryChartRow> list;
  for (int h = 0; h < hours; ++h)
    for (int b = 0; b < benches; ++b)
      list.append({QStringLiteral("bench-with-a-long-name-%1").arg(b),
                   QStringLiteral("2027-01-04 %1:00").arg(h % 24, 2, 10, QLatin1Char('0')),
                   (b + h) % 7, b % 3, h % 2});
  return list;
}

TEST(LineChartTest, PaintsAnyNumberOfBarsAtAnySize) {
  struct Case {
    int benches;
    int hours;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 24}, Case{40, 24}, Case{3, 720}}) {
    for (const QSize size : {QSize(600, 300), QSize(40, 20), QSize(1, 1)}) {
      LineChart chart;
      chart.resize(size);
      chart.setRows(rows(c.benches, c.hours), QStringLiteral("Updates per hour"));
      const QImage image = chart.grab().toImage();
      EXPECT_EQ(image.size(), size * chart.devicePixelRatioF())
          << c.benches << " benches, " << c.hours << " hours";
      EXPECT_EQ(chart.rows().size(), c.benches * c.hours);
    }
  }
  // Empty again after bars.
  LineChart chart;
  chart.resize(300, 200);
  chart.setRows(rows(2, 2), {});
  chart.setRows({}, {});
  EXPECT_FALSE(chart.grab().isNull());
}

// Time runs evenly: hours and days without updates have their place, in order.
TEST(LineChartTest, PeriodsWithoutUpdatesKeepTheirPlace) {
  LineChart chart;
  const auto periods = [&](std::initializer_list<const char*> given) {
    QList<HistoryChartRow> rows;
    for (const char* period : given)
      rows.append({QStringLiteral("A"), QString::fromLatin1(period)});
    chart.setRows(rows, {});
    return chart.periods().join(u',');
  };
  EXPECT_EQ(periods({"2027-01-04 06:00", "2027-01-04 09:00"}),
            QStringLiteral("2027-01-04 06:00,2027-01-04 07:00,2027-01-04 08:00,2027-01-04 09:00"));
  EXPECT_EQ(periods({"2027-01-30", "2027-02-02"}),
            QStringLiteral("2027-01-30,2027-01-31,2027-02-01,2027-02-02"));
  EXPECT_EQ(periods({"2027-01-04 23:00"}), QStringLiteral("2027-01-04 23:00"));
  EXPECT_EQ(periods({"2027-01-04 22:00", "2027-01-05 01:00"}),
            QStringLiteral("2027-01-04 22:00,2027-01-04 23:00,2027-01-05 00:00,2027-01-05 01:00"));
  EXPECT_EQ(periods({}), QString());
}

}  // namespace
