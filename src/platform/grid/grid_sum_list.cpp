#include "platform/grid/grid_sum_list.h"

#include "platform/grid/grid_roles.h"

void TGridSumList::SetModel(QAbstractItemModel* model)
{
    model_ = model;
    currentRow_ = -1;
    Invalidate();
}

void TGridSumList::Invalidate()
{
    entries_.clear();
    keptValid_ = false;
}

bool TGridSumList::numeric(const QVariant& v, long double& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
        out = static_cast<long double>(v.toLongLong());
        return true;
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

TGridSumList::Total TGridSumList::Get(int modelColumn)
{
    if (!model_ || modelColumn < 0 || modelColumn >= model_->columnCount())
        return {};
    Entry& e = entries_[modelColumn];
    if (!e.valid) {
        ++scans_;
        e.total = {};
        const int rows = model_->rowCount();
        for (int r = 0; r < rows; ++r)
            add(e, model_->data(model_->index(r, modelColumn), RawValueRole), 1);
        e.valid = true;
        keepCurrent();
    }
    return e.total;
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
    if (currentRow_ >= first)
        currentRow_ += last - first + 1;
    for (auto& [col, e] : entries_) {
        if (!e.valid)
            continue;
        for (int r = first; r <= last; ++r)
            add(e, model_->data(model_->index(r, col), RawValueRole), 1);
    }
}

void TGridSumList::RowsAboutToBeRemoved(int first, int last)
{
    for (auto& [col, e] : entries_) {
        if (!e.valid)
            continue;
        for (int r = first; r <= last; ++r)
            add(e, model_->data(model_->index(r, col), RawValueRole), -1);
    }
    if (currentRow_ >= first && currentRow_ <= last) {
        currentRow_ = -1;
        keptValid_ = false;
    } else if (currentRow_ > last) {
        currentRow_ -= last - first + 1;
    }
}

void TGridSumList::RowsRemoved(int, int) {}

void TGridSumList::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!model_ || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const bool currentOnly = keptValid_ && topLeft.row() == currentRow_ && bottomRight.row() == currentRow_;
    for (auto& [col, e] : entries_) {
        if (col < topLeft.column() || col > bottomRight.column() || !e.valid)
            continue;
        if (currentOnly) {
            add(e, e.kept, -1);
            e.kept = model_->data(model_->index(currentRow_, col), RawValueRole);
            add(e, e.kept, 1);
        } else {
            e.valid = false;
        }
    }
    if (!currentOnly && topLeft.row() <= currentRow_ && currentRow_ <= bottomRight.row())
        keepCurrent();
}
