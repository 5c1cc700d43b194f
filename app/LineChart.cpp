// Bars per period, one per bench side by side, each stacked by outcome class; a legend of the
// classes, a scale at the left and the periods below.
#include "app/LineChart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

QString chartText(const char* text) { return QCoreApplication::translate("LineChart", text); }

// Succeeded, failed, other: colours told apart also by people who do not see red and green well
// (blue, orange, grey).
const QColor kClassColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xe6, 0x6a, 0x00),
                                QColor(0x9a, 0x9a, 0x9a)};

// A step for the scale's lines that gives at most about five of them.
qint64 scaleStep(qint64 highest) {
  qint64 step = 1;
  while (highest / step > 5) {
    if (highest / (step * 2) <= 5) return step * 2;
    if (highest / (step * 5) <= 5) return step * 5;
    step *= 10;
  }
  return step;
}

// The short form of a period under its bars: the hour of "YYYY-MM-DD HH:00", else "MM-DD".
QString periodLabel(const QString& period) {
  if (period.size() == 16) return period.mid(11, 5);
  if (period.size() == 10) return period.mid(5);
  return period;
}

// Every hour ("YYYY-MM-DD HH:00") or day ("YYYY-MM-DD") from the first of `periods` to the last,
// in local time; `periods` as they are when they are neither, or too far apart to draw.
QStringList everyPeriod(const QStringList& periods) {
  if (periods.size() < 2) return periods;
  const bool hourly = periods.first().size() == 16;
  const QString format = hourly ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd");
  const QDateTime first = QDateTime::fromString(periods.first(), format);
  const QDateTime last = QDateTime::fromString(periods.last(), format);
  if (!first.isValid() || !last.isValid() || last < first) return periods;
  const qint64 steps = hourly ? first.secsTo(last) / 3600 : first.daysTo(last);
  if (steps > 24 * 400) return periods;
  QStringList every;
  for (QDateTime t = first; t <= last; t = hourly ? t.addSecs(3600) : t.addDays(1)) {
    const QString period = t.toString(format);
    if (every.isEmpty() || every.last() != period) every.append(period);
  }
  // A period the clock cannot step onto (a shifted hour) is kept all the same.
  for (const QString& period : periods)
    if (!every.contains(period)) return periods;
  return every;
}

}  // namespace

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LineChart::setRows(const QList<HistoryChartRow>& rows, const QString& caption) {
  m_rows = rows;
  m_caption = caption;
  m_periods.clear();
  m_benches.clear();
  for (const HistoryChartRow& row : rows) {
    if (m_periods.isEmpty() || m_periods.last() != row.period) m_periods.append(row.period);
    if (!m_benches.contains(row.bench)) m_benches.append(row.bench);
  }
  m_periods = everyPeriod(m_periods);
  std::sort(m_benches.begin(), m_benches.end());
  update();
}

QSize LineChart::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.averageCharWidth() * 70, metrics.height() * 16};
}

QSize LineChart::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.averageCharWidth() * 30, metrics.height() * 8};
}

void LineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const QFontMetrics metrics(font());
  const int line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  painter.setPen(text);

  // The caption, then the legend of the classes.
  QRect area = rect().adjusted(line / 2, line / 4, -line / 2, -line / 4);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, m_caption);
  area.setTop(area.top() + line + line / 4);
  const QString classes[] = {chartText(QT_TRANSLATE_NOOP("LineChart", "Succeeded")),
                             chartText(QT_TRANSLATE_NOOP("LineChart", "Failed")),
                             chartText(QT_TRANSLATE_NOOP("LineChart", "Other"))};
  int x = area.left();
  for (int c = 0; c < 3; ++c) {
    painter.fillRect(QRect(x, area.top() + line / 4, line / 2, line / 2), kClassColours[c]);
    x += line * 3 / 4;
    painter.drawText(QRect(x, area.top(), metrics.horizontalAdvance(classes[c]) + 1, line),
                     Qt::AlignLeft | Qt::AlignVCenter, classes[c]);
    x += metrics.horizontalAdvance(classes[c]) + line;
  }
  area.setTop(area.top() + line * 3 / 2);

  if (m_rows.isEmpty()) {
    painter.drawText(area, Qt::AlignCenter,
                     chartText(QT_TRANSLATE_NOOP("LineChart", "No updates in this period.")));
    return;
  }

  qint64 highest = 1;
  for (const HistoryChartRow& row : m_rows)
    highest = std::max(highest, row.succeeded + row.failed + row.other);
  const qint64 step = scaleStep(highest);
  const qint64 top = (highest + step - 1) / step * step;

  // The scale at the left, the periods (and, where they fit, the benches) below.
  const int scaleWidth = metrics.horizontalAdvance(QString::number(top)) + line / 2;
  const bool benchLabels = m_benches.size() > 1;
  QRect plot = area.adjusted(scaleWidth, line / 2, 0, -line * (benchLabels ? 2 : 1) - line / 4);
  if (plot.width() < 4 || plot.height() < 4) return;
  const QColor grid = palette().color(QPalette::Mid);
  for (qint64 value = 0; value <= top; value += step) {
    const int y = plot.bottom() - static_cast<int>(value * plot.height() / top);
    painter.setPen(grid);
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(text);
    painter.drawText(QRect(area.left(), y - line / 2, scaleWidth - line / 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
  }

  const double slot = double(plot.width()) / m_periods.size();
  const double barWidth = std::max(1.0, slot * 0.8 / m_benches.size());
  // Benches whose names do not fit under their bars are numbered, the numbers named in the
  // legend's line.
  bool numbered = false;
  for (const QString& bench : std::as_const(m_benches))
    numbered = numbered || metrics.horizontalAdvance(bench) > barWidth;
  if (benchLabels && numbered) {
    const int legendTop = area.top() - line * 3 / 2;
    for (int b = 0; b < m_benches.size(); ++b) {
      const QString key = QStringLiteral("%1 %2").arg(b + 1).arg(m_benches[b]);
      const int width = metrics.horizontalAdvance(key);
      if (x + width > area.right()) break;
      painter.drawText(QRect(x, legendTop, width + 1, line), Qt::AlignLeft | Qt::AlignVCenter, key);
      x += width + line;
    }
  }
  for (const HistoryChartRow& row : m_rows) {
    const auto period = m_periods.indexOf(row.period);
    const auto bench = m_benches.indexOf(row.bench);
    const double left = plot.left() + period * slot + slot * 0.1 + bench * barWidth;
    const qint64 parts[] = {row.succeeded, row.failed, row.other};
    qint64 below = 0;
    for (int c = 0; c < 3; ++c) {
      if (parts[c] <= 0) continue;
      const double y0 = plot.bottom() - double(below) * plot.height() / top;
      const double y1 = plot.bottom() - double(below + parts[c]) * plot.height() / top;
      painter.fillRect(QRectF(left, y1, std::max(1.0, barWidth - 1), y0 - y1), kClassColours[c]);
      below += parts[c];
    }
    if (benchLabels) {
      const QRectF label(left, plot.bottom() + 2, barWidth, line);
      painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                       numbered ? QString::number(bench + 1) : row.bench);
    }
  }
  // As many period labels as fit side by side.
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00-00 ")) + 1;
  const int every = std::max(1, int(labelWidth / std::max(1.0, slot)) + 1);
  const int labelTop = plot.bottom() + 2 + (benchLabels ? line : 0);
  for (int p = 0; p < m_periods.size(); p += every)
    painter.drawText(QRectF(plot.left() + p * slot, labelTop, slot * every, line),
                     Qt::AlignHCenter | Qt::AlignTop, periodLabel(m_periods[p]));
}
