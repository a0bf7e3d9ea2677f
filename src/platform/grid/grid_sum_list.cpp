/*
 * Keeps a running sum and count for each requested model column in a map of entries, updated from
 * the model's signals. Get and TryGet create an entry; scan fills it, in one go for Get or in
 * slices for Advance, and marks it valid. From then on the signal handlers pass single values to
 * add with a sign, or call restart when the difference isn't known. The entries share one current
 * row, so code that moves or rereads that row must keep currentRow_, keptValid_ and the kept
 * values in step.
 */
#include "platform/grid/grid_sum_list.h"

#include "platform/grid/grid_roles.h"

#include <algorithm>

// The connected lambdas capture this and have no context object, so Qt won't drop them by itself;
// left connected, a later model signal would call into a destroyed object.
TGridSumList::~TGridSumList() { disconnectModel(); }

void TGridSumList::disconnectModel()
{
    for (const auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
}

void TGridSumList::SetModel(QAbstractItemModel* model)
{
    disconnectModel();
    model_ = model;
    // A row number of the old model means nothing in the new one, so the current row has to be set
    // again after this.
    currentRow_ = -1;
    Invalidate();
    if (!model)
        return;
    using M = QAbstractItemModel;
    auto invalidate = [this] { Invalidate(); };
    connections_ << QObject::connect(model, &M::modelReset, invalidate)
                 << QObject::connect(model, &M::layoutChanged, invalidate)
                 << QObject::connect(model, &M::columnsInserted, invalidate)
                 << QObject::connect(model, &M::columnsRemoved, invalidate)
                 << QObject::connect(model, &M::columnsMoved, invalidate)
                 << QObject::connect(model, &M::rowsMoved, invalidate)
                 << QObject::connect(model, &M::rowsInserted,
                                     [this](const QModelIndex& p, int first, int last) {
                                         // Only top-level rows are counted; a valid parent means
                                         // child rows of a tree.
                                         if (!p.isValid())
                                             RowsInserted(first, last);
                                     })
                 << QObject::connect(model, &M::rowsAboutToBeRemoved,
                                     [this](const QModelIndex& p, int first, int last) {
                                         if (!p.isValid())
                                             RowsAboutToBeRemoved(first, last);
                                     })
                 << QObject::connect(model, &M::dataChanged,
                                     [this](const QModelIndex& tl, const QModelIndex& br) { DataChanged(tl, br); });
}

void TGridSumList::Invalidate()
{
    entries_.clear();
    keptValid_ = false;
}

// Returns false for values that take no part in a total: null, bool and text that isn't a number.
// Types not listed go through their text, so " 12.5 " counts as 12.5 and "abc" is skipped.
bool TGridSumList::numeric(const QVariant& v, long double& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
        out = static_cast<long double>(v.toLongLong());
        return true;
    // Apart from the signed types because toLongLong can't hold values above 2^63 - 1.
    case QMetaType::ULongLong:
        out = static_cast<long double>(v.toULongLong());
        return true;
    case QMetaType::Double: case QMetaType::Float:
        out = static_cast<long double>(v.toDouble());
        return true;
    case QMetaType::Bool:
        return false;
    default: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        out = d;
        return ok;
    }
    }
}

void TGridSumList::add(Entry& e, const QVariant& v, int sign)
{
    long double x = 0;
    if (!numeric(v, x))
        return;
    e.total.sum += sign * x;
    e.total.count += sign;
    if (e.total.count == 0)
        e.total.sum = 0;  // no rounding residue once every value is gone
}

void TGridSumList::restart(Entry& e)
{
    e.valid = false;
    e.scanned = 0;
    e.total = {};
}

void TGridSumList::scan(int column, Entry& e, int rows)
{
    QAbstractItemModel* m = model_.data();
    // A model still reading its rows: a total asked for now waits for all
    // of them; one counted in steps is known when the last row has come.
    if (rows < 0)
        while (m->canFetchMore({}))
            m->fetchMore({});
    const int end = m->rowCount();
    // Resumes at e.scanned: with 250 rows, 200 of them scanned and a step of 100, stop is min(250,
    // 300) = 250.
    const int stop = rows < 0 ? end : std::min(end, e.scanned + rows);
    for (int r = e.scanned; r < stop; ++r)
        add(e, m->data(m->index(r, column), RawValueRole), 1);
    e.scanned = stop;
    // Reaching the last loaded row isn't enough while the model can fetch more: the entry then
    // stays invalid, with scanned at that end, and the next call goes on from there.
    if (stop >= end && !m->canFetchMore({})) {
        ++scans_;
        e.valid = true;
        e.scanned = 0;
        // keepCurrent may have run before this column had an entry, so the current row's value is
        // stored here too.
        if (currentRow_ >= 0 && currentRow_ < end)
            e.kept = m->data(m->index(currentRow_, column), RawValueRole);
        keptValid_ = currentRow_ >= 0 && currentRow_ < end;
    }
}

TGridSumList::Total TGridSumList::Get(int modelColumn)
{
    if (!model_ || modelColumn < 0 || modelColumn >= model_->columnCount())
        return {};
    Entry& e = entries_[modelColumn];
    if (!e.valid)
        scan(modelColumn, e, -1);
    return e.total;
}

bool TGridSumList::TryGet(int modelColumn, Total& out)
{
    if (!model_ || modelColumn < 0 || modelColumn >= model_->columnCount()) {
        out = {};
        return true;
    }
    // The lookup creates a missing entry, and that is what queues the column for Advance. While it
    // is invalid, out holds the partial total.
    Entry& e = entries_[modelColumn];
    out = e.total;
    return e.valid;
}

bool TGridSumList::Advance(int rows)
{
    if (!model_)
        return true;
    for (auto& [col, e] : entries_) {
        if (e.valid)
            continue;
        scan(col, e, rows);
        if (!e.valid)
            return false;
        // Each column finished in this call halves the step for the next, but never below one row:
        // 1000, then 500, then 250.
        rows = std::max(1, rows / 2);
    }
    return true;
}

bool TGridSumList::WaitingForRows() const
{
    if (!model_ || !model_->canFetchMore({}))
        return false;
    const int end = model_->rowCount();
    for (const auto& [col, e] : entries_)
        if (!e.valid && e.scanned < end)
            return false;
    return true;
}

void TGridSumList::SetCurrentRow(int row)
{
    if (row == currentRow_ && keptValid_)
        return;
    currentRow_ = row;
    keepCurrent();
}

void TGridSumList::keepCurrent()
{
    keptValid_ = false;
    if (!model_ || currentRow_ < 0 || currentRow_ >= model_->rowCount())
        return;
    for (auto& [col, e] : entries_)
        e.kept = model_->data(model_->index(currentRow_, col), RawValueRole);
    keptValid_ = true;
}

void TGridSumList::RowsInserted(int first, int last)
{
    // The current row moves down with its record: at row 5, inserting rows 2 to 4 makes it 8. The
    // kept values stay right, and -1 is never shifted.
    if (currentRow_ >= first)
        currentRow_ += last - first + 1;
    for (auto& [col, e] : entries_) {
        if (!e.valid) {
            // Rows the count has not reached yet (rows read at the end) are
            // counted when it gets there.
            if (first < e.scanned)
                restart(e);
            continue;
        }
        for (int r = first; r <= last; ++r)
            add(e, model_->data(model_->index(r, col), RawValueRole), 1);
    }
}

// Works before the removal because the values to subtract can still be read from the model then. A
// partial count starts again, wherever the removed rows lie.
void TGridSumList::RowsAboutToBeRemoved(int first, int last)
{
    for (auto& [col, e] : entries_) {
        if (!e.valid) {
            restart(e);
            continue;
        }
        for (int r = first; r <= last; ++r)
            add(e, model_->data(model_->index(r, col), RawValueRole), -1);
    }
    if (currentRow_ >= first && currentRow_ <= last) {
        currentRow_ = -1;
        keptValid_ = false;
    } else if (currentRow_ > last) {
        // At row 9, removing rows 2 to 4 makes it 6.
        currentRow_ -= last - first + 1;
    }
}

void TGridSumList::RowsRemoved(int, int) {}

void TGridSumList::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!model_ || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // The model already holds the new values here, so a difference is possible only for the one
    // row whose old values were kept.
    const bool currentOnly = keptValid_ && topLeft.row() == currentRow_ && bottomRight.row() == currentRow_;
    for (auto& [col, e] : entries_) {
        if (col < topLeft.column() || col > bottomRight.column())
            continue;
        if (!e.valid) {
            // Rows the count hasn't reached will be read with their new values anyway.
            if (e.scanned > topLeft.row())
                restart(e);
            continue;
        }
        if (currentOnly) {
            // With a sum of 100 and a kept 10 edited to 12, the sum goes to 90 and then 102. A
            // null on either side changes the count as well.
            add(e, e.kept, -1);
            e.kept = model_->data(model_->index(currentRow_, col), RawValueRole);
            add(e, e.kept, 1);
        } else {
            restart(e);
        }
    }
    // A wider change may have altered the current row too; stale kept values would make its next
    // edit subtract the wrong amount.
    if (!currentOnly && topLeft.row() <= currentRow_ && currentRow_ <= bottomRight.row())
        keepCurrent();
}
