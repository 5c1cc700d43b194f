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

}  // namespace
