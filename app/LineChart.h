// The overview's chart: each bench's updates per hour or day as bars stacked by outcome
// (succeeded, failed, other), drawn with QPainter from the store's grouped rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "history/HistoryReader.h"

class LineChart : public QWidget {
 public:
  explicit LineChart(QWidget* parent = nullptr);

  // The bars to draw, as the store grouped them (in time order); `caption` goes above them.
  void setRows(const QList<HistoryChartRow>& rows, const QString& caption);
  const QList<HistoryChartRow>& rows() const { return m_rows; }
  // The hours or days along the chart: every one from the first row's to the last row's, those
  // without updates too, so that time runs evenly.
  const QStringList& periods() const { return m_periods; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<HistoryChartRow> m_rows;
  QStringList m_periods;  // in order, each once
  QStringList m_benches;  // sorted, each once
  QString m_caption;
};
