/*
 * Shows a data set as a flat Qt table and turns its signals into model announcements. Values are
 * read from the data set on demand; the model keeps just rows_, the row count the views have been
 * told. That count may differ from the data set's own until a handler announces the change, so it
 * is altered only between a begin call and its end call. Edits go the other way, through setData
 * into the data set's current record.
 */
#include "platform/db/table_model.h"

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetTableModel::setDataSource(TDataSource* source)
{
    // The old source is let go first, or its later changes would still replace the data set shown.
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (source)
        sourceConnection_ = connect(source, &TDataSource::DataSetChanged, this, [this] { setDataSet(source_ ? source_->DataSet() : nullptr); });
    setDataSet(source ? source->DataSet() : nullptr);
}

// The old connections are cut before the switch, so signals of the former data set cannot alter
// the rows of the new one. Doing it all within one reset makes the views drop their old indexes. A
// null data set leaves an empty table.
void DataSetTableModel::setDataSet(TDataSet* dataSet)
{
    beginResetModel();
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    connectDataSet();
    countRows();
    endResetModel();
}

void DataSetTableModel::connectDataSet()
{
    TDataSet* ds = dataSet_;
    if (!ds)
        return;
    connections_.push_back(connect(ds, &TDataSet::layoutReset, this, [this] {
        beginResetModel();
        countRows();
        endResetModel();
    }));
    // Other state changes, such as going into edit mode, pass without a reset, which would cost
    // the views their selection.
    connections_.push_back(connect(ds, &TDataSet::stateChanged, this, [this](int) {
        // Closing empties the model without a reset of its own.
        if (rows_ && !(dataSet_ && dataSet_->Active())) {
            beginResetModel();
            countRows();
            endResetModel();
        }
    }));
    // The new count is read from the data set instead of adding one, so the data set must already
    // count the row when it sends this signal.
    connections_.push_back(connect(ds, &TDataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        countRows();
        endInsertRows();
    }));
    connections_.push_back(connect(ds, &TDataSet::rowRemoved, this, [this](int row) {
        // A row the views were never told of cannot be announced as removed.
        if (row < 0 || row >= rows_)
            return;
        beginRemoveRows({}, row, row);
        countRows();
        endRemoveRows();
    }));
    // Rows read later come behind every row the model knows.
    connections_.push_back(connect(ds, &TDataSet::rowsFetched, this, [this](int, int) {
        // The signal's own numbers are ignored in favour of the difference in counts: with 200
        // rows known and 300 now present, rows 200 to 299 are announced. If the rows are already
        // counted, nothing is announced twice.
        const int now = dataSet_ && dataSet_->Active() ? dataSet_->rowCount() : 0;
        if (now <= rows_)
            return;
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }));
    connections_.push_back(connect(ds, &TDataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }));
    connections_.push_back(connect(ds, &TDataSet::fieldChanged, this, [this](TField* f) {
        // The change is taken to be in the current record. A null field means that the whole row
        // is repainted.
        const int row = dataSet_ ? dataSet_->currentRow() : -1;
        if (row < 0 || columnCount() == 0)
            return;
        if (f)
            emit dataChanged(index(row, f->Index()), index(row, f->Index()));
        else
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }));
    connections_.push_back(connect(ds, &TDataSet::currentChanged, this, [this](int row) { emit currentRowChanged(row); }));
    // When this signal comes, the TDataSet part of the object is already destroyed, so the count
    // is set to 0 without asking it. Clearing the list only drops the handles; Qt removes the
    // connections itself.
    connections_.push_back(connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        connections_.clear();
        rows_ = 0;
        endResetModel();
    }));
}

void DataSetTableModel::countRows()
{
    rows_ = dataSet_ && dataSet_->Active() ? dataSet_->rowCount() : 0;
}

bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the root has rows, so a valid parent never has more to fetch.
    return !parent.isValid() && dataSet_ && dataSet_->isFetching();
}

void DataSetTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !dataSet_)
        return;
    // The views call this from their own event handling, and an exception must not travel through
    // Qt's code.
    try {
        dataSet_->fetchMore();
    } catch (const std::exception&) {
        // The data set announced the failure (fetchFinished); the rows read stay.
    }
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataSet_)
        return 0;
    return rows_;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataSet_ || !dataSet_->Active())
        return 0;
    return dataSet_->FieldCount();
}

TField* DataSetTableModel::fieldAt(int column) const
{
    // Columns out of range give null, which the callers here test for before they use the field.
    if (!dataSet_ || column < 0 || column >= dataSet_->FieldCount())
        return nullptr;
    return dataSet_->Fields[column];
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataSet_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return dataSet_->textAt(index.row(), index.column());
    case Qt::EditRole:
        return dataSet_->valueAt(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const TField* f = fieldAt(index.column());
        if (f && (IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField* f = fieldAt(section);
    return f ? QVariant(f->DisplayLabel) : QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TField* f = fieldAt(index.column());
    // A field was found only if dataSet_ is set, so the pointer needs no test of its own.
    if (f && !f->ReadOnly && dataSet_->CanModify())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Cleared before any return, so the text belongs to the latest call; a refusal without an
    // exception leaves it empty.
    lastError_.clear();
    if (!index.isValid() || role != Qt::EditRole || !dataSet_)
        return false;
    TDataSet* ds = dataSet_;
    TField* f = fieldAt(index.column());
    if (!f)
        return false;
    try {
        // The cursor has to stand on the row before Edit, because the field writes to the current
        // record.
        if (ds->currentRow() != index.row()) {
            if (ds->State() == dsInsert)
                return false;  // the new record is edited where it stands
            // Record numbers start at 1 and model rows at 0, so row 4 is record 5.
            ds->setRecNo(index.row() + 1);
        }
        // A record already being edited or inserted stays in that state, so several cells can be
        // filled before it is posted.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        f->setAsVariant(value);
        return true;
    } catch (const Exception& e) {
        lastError_ = e.message();
        return false;
    }
}
