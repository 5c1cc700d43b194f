// The history as a table for people: outcomes in words, times in the user's own form, packages
// as folders. Rows are read by a thread of its own, a page at a time as the view scrolls, each
// page after the last row of the one before (never by counting rows), filtered and sorted by the
// store, so that neither a long history nor a keystroke in the filter ever waits for a scan.
// Only the pages seen last are kept; one scrolled back to is read again. And CSV of what the
// table shows.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

#include "history/HistoryReader.h"
#include "history/StoreAddress.h"
#include "history/record/DeviceRecord.h"

class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Time, Device, Serial, Index, Before, After, Outcome, Code, Package, Folder, Bench };
  static constexpr int kColumnCount = Bench + 1;
  // What a read hands on after the columns: the row id, the run id and the row's sort value.
  static constexpr int kRowId = kColumnCount;
  static constexpr int kRunId = kColumnCount + 1;
  static constexpr int kSortKey = kColumnCount + 2;
  // Then the fields of recordOnlyFields() and the run's program version, null in a store of an
  // older schema.
  static constexpr int kRecordFields = kSortKey + 1;
  static constexpr int kProgramVersion = kRecordFields + kRecordOnlyFieldCount;
  // The run's state ("started" while it goes on); null in a store without runs.
  static constexpr int kRunState = kProgramVersion + 1;
  static constexpr int kReadColumns = kRunState + 1;
  // How many rows one read fetches, and how many pages are kept.
  static constexpr int kPageSize = 256;
  static constexpr int kCachedPages = 64;
  // The stored column of `column`: a fixed name, never a user's text.
  static const char* field(int column);

  explicit HistoryModel(QObject* parent = nullptr);
  ~HistoryModel() override;

  // Reads the store at `address` (whatever its schema version), without changing it; loaded()
  // tells when the first rows are there, or why there are none.
  void setStore(const StoreAddress& address);
  // Keeps the rows whose device name or serial contains `text`; letters A to Z match in either
  // case. Returns at once; loaded() follows.
  void setNameOrSerial(const QString& text);
  // Keeps the rows of this bench PC only; all when empty.
  void setBench(const QString& bench);
  // Keeps the rows with one of these stored outcomes; all when empty.
  void setOutcomes(const QStringList& outcomes);
  // Keeps the rows of runs begun on these local days, from and through; a null date leaves
  // that side open.
  void setDays(QDate from, QDate through);
  // How many pages are kept at most (at least 2).
  void setCachedPages(int pages);
  // Sorts in the store; the time column sorts in the order the runs were stored.
  void sort(int column, Qt::SortOrder order) override;
  // Reads the rows again from the first, as the store holds them now (rows recorded since).
  void refresh() { request(true); }
  // Whether a read asked for has not answered yet.
  bool isLoading() const { return m_loading; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // Every row the filter keeps, in the shown order, with the given columns as they are shown
  // (all when none are given), as CSV with a header line. Returns at once: the rows are read
  // on the reading thread, and `done` gets the text, or an empty text and why the rows cannot
  // be read, on the model's thread, unless `context` or the model has gone by then.
  using CsvDone = std::function<void(const QString& csv, const QString& problem)>;
  void exportCsv(QList<int> columns, const QObject* context, CsvDone done);

 signals:
  // A read has answered: `problem` is empty, or why the rows cannot be read.
  void loaded(const QString& problem);

 private:
  class Reader;
  // Where a page begins and ends: the sort values and row ids of its first and last rows.
  struct PageBounds {
    QVariant firstKey;
    qint64 firstId = 0;
    QVariant lastKey;
    qint64 lastId = 0;
  };
  void refilter();
  void request(bool fresh);
  void receive(quint64 generation, qint64 asked, QList<QVariantList> rows, const QString& problem);
  // Reads page `page` again, as it was bounded.
  void reread(int page) const;
  void rereadAnswered(quint64 generation, int page, QList<QVariantList> rows);
  void keep(int page, QList<QVariantList> rows) const;
  const QVariantList* row(int row) const;

  std::shared_ptr<Reader> m_reader;
  HistoryFilter m_filter;
  QList<PageBounds> m_pageEnds;  // of every page read, in order
  int m_rowCount = 0;
  // The pages kept, by number, and when each was last used.
  mutable QHash<int, QList<QVariantList>> m_pages;
  mutable QHash<int, quint64> m_used;
  mutable QSet<int> m_rereading;
  mutable quint64 m_clock = 0;
  int m_cachedPages = kCachedPages;
  quint64 m_generation = 0;
  bool m_loading = false;
  bool m_atEnd = true;
};

// How a value stored in `column` is shown; `row` holds the row's stored values by Column.
QString shownValue(int column, const QVariantList& row);

// One line of CSV, ended by CR LF: fields separated by commas, and a field quoted (its quotes
// doubled) when it holds a comma, a quote or a line break, or begins or ends with a space.
// A field that a spreadsheet would take for a formula is defused first (see csvField).
QString csvLine(const QStringList& fields);
