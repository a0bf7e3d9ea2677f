#pragma once
// Sums and counts of model columns for the footers of the data grid.
// Totals are computed on first request and then kept up to date from the
// model's signals: inserted and removed rows are added or taken off; a change
// of the current row (whose old values are kept) is applied as a difference;
// any other change marks the column for a fresh count. Nothing is scanned
// while no footer asks for a column. A count can run in steps (Request, then
// Advance from idle time) so that painting never waits for it.
#include <QAbstractItemModel>
#include <QPointer>
#include <QVariant>
#include <map>
#include <vector>

class TGridSumList {
public:
    TGridSumList() = default;
    ~TGridSumList();
    TGridSumList(const TGridSumList&) = delete;
    TGridSumList& operator=(const TGridSumList&) = delete;

    struct Total {
        long double sum = 0;
        qint64 count = 0;  // non-null values
    };

    void SetModel(QAbstractItemModel* model);
    // Totals of a model column (computed now when not known).
    Total Get(int modelColumn);
    // Totals when known; otherwise the column is queued for Advance.
    bool TryGet(int modelColumn, Total& out);
    // Counts up to `rows` more records of queued columns; true when none is left.
    bool Advance(int rows);
    // True when the queued columns have counted every row there is and the
    // model is still reading more (counting goes on when they come).
    bool WaitingForRows() const;
    // Forget every total (model reset, layout change, column changes).
    void Invalidate();
    // The row whose values are kept so that an edit of it updates the totals
    // by difference; -1 for none.
    void SetCurrentRow(int row);

    // Full scans done so far (for tests and measurements).
    int Scans() const { return scans_; }

    // Model notifications (connected by SetModel).
    void RowsInserted(int first, int last);
    void RowsAboutToBeRemoved(int first, int last);
    void RowsRemoved(int first, int last);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    struct Entry {
        Total total;
        bool valid = false;
        int scanned = 0;  // records counted so far while not valid
        QVariant kept;    // value of the current row
    };
    static bool numeric(const QVariant& v, long double& out);
    void add(Entry& e, const QVariant& v, int sign);
    void restart(Entry& e);
    void scan(int column, Entry& e, int rows);
    void keepCurrent();

    void disconnectModel();
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> connections_;
    std::map<int, Entry> entries_;
    int currentRow_ = -1;
    bool keptValid_ = false;
    int scans_ = 0;
};
