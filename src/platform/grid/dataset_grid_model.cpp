/*
 * Presents a dataset to Qt views as a flat table, with rows as records and columns as fields. Row
 * and column counts are cached in the model and changed only between Qt's begin and end calls,
 * driven by the dataset's signals, while cell values are read from the dataset on demand. Edits go
 * the other way: setData moves the dataset to the row, opens the record and writes the field, and
 * submit or revert ends the edit. A shared flag mutes the current-record signal while the model
 * itself moves the dataset.
 */
#include "platform/grid/dataset_grid_model.h"

#include "platform/exception_path.h"
#include "platform/db/ado.h"
#include "platform/errors.h"

#include <QDateTime>

// Groups field types by how a grid treats them, so several types share one kind: ftSmallint and
// ftWord both give SmallInt, and ftGuid is shown as a string. A type without a case here becomes
// Unknown. headerData hands the result to views as an int under FieldTypeRole.
TGridFieldKind GridFieldKindOf(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
        return TGridFieldKind::String;
    case ftMemo: case ftFmtMemo: case ftWideMemo: case ftOraClob:
        return TGridFieldKind::Memo;
    case ftSmallint: case ftWord:
        return TGridFieldKind::SmallInt;
    case ftInteger:
        return TGridFieldKind::Integer;
    case ftLargeint:
        return TGridFieldKind::LargeInt;
    case ftAutoInc:
        return TGridFieldKind::AutoInc;
    case ftFloat:
        return TGridFieldKind::Float;
    case ftCurrency:
        return TGridFieldKind::Currency;
    case ftBCD: case ftFMTBcd:
        return TGridFieldKind::BCD;
    case ftBoolean:
        return TGridFieldKind::Boolean;
    case ftDate:
        return TGridFieldKind::Date;
    case ftTime:
        return TGridFieldKind::Time;
    case ftDateTime: case ftTimeStamp:
        return TGridFieldKind::DateTime;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
        return TGridFieldKind::Blob;
    default:
        return TGridFieldKind::Unknown;
    }
}

DataSetGridModel::DataSetGridModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetGridModel::~DataSetGridModel()
{
    disconnectDataSet();
    QObject::disconnect(sourceConnection_);
}

// The old source is disconnected first, otherwise its later DataSetChanged would still switch this
// model. The dataset is also set at once, because the signal only tells of changes after this
// call. A null source leaves the model empty.
void DataSetGridModel::setDataSource(TDataSource* source)
{
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (source)
        sourceConnection_ = connect(source, &TDataSource::DataSetChanged, this,
                                    [this] { setDataSet(source_ ? source_->DataSet() : nullptr); });
    setDataSet(source ? source->DataSet() : nullptr);
}

void DataSetGridModel::setDataSet(TDataSet* dataSet)
{
    beginResetModel();
    // Must run before dataSet_ is replaced, since it takes the record writer off the dataset that
    // member still points to.
    disconnectDataSet();
    dataSet_ = dataSet;
    connectDataSet();
    endResetModel();
}

void DataSetGridModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    // Both signals are skipped when there is nothing to span: with no columns the last section
    // would be -1. The header is included because FieldReadOnlyRole depends on readOnly_.
    if (columns_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void DataSetGridModel::disconnectDataSet()
{
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    if (dataSet_)
        dataSet_->RemoveRecordWriter(this);
}

void DataSetGridModel::connectDataSet()
{
    TDataSet* ds = dataSet_;
    // An inactive dataset counts as empty, so the grid shows neither rows nor columns until it
    // opens. These counts are set without model signals because setDataSet has the reset bracket
    // around this call.
    rows_ = ds && ds->Active() ? ds->rowCount() : 0;
    columns_ = ds && ds->Active() ? ds->FieldCount() : 0;
    if (!ds)
        return;
    ds->AddRecordWriter(this, [this] { writeOpenEditor(); });
    auto reset = [this] {
        beginResetModel();
        TDataSet* d = dataSet_;
        rows_ = d && d->Active() ? d->rowCount() : 0;
        columns_ = d && d->Active() ? d->FieldCount() : 0;
        endResetModel();
        // A model reset makes views drop their current index, so the dataset's position is
        // announced again. Row 4 is sent as 4; row 0 or no current row sends nothing.
        if (d && d->Active() && d->currentRow() > 0)
            emit currentRecordChanged(d->currentRow());
    };
    connections_.push_back(connect(ds, &TDataSet::layoutReset, this, reset));
    connections_.push_back(connect(ds, &TDataSet::stateChanged, this, [this, reset](int state) {
        // Opening and closing change the shape; the other states do not.
        const bool active = state != int(dsInactive);
        // Going from open to edit with five columns on both sides does nothing, which keeps the
        // view's selection and open editor. Opening from zero columns to five, or closing while
        // any rows or columns are cached, resets.
        if ((!active && (rows_ || columns_)) || (active && dataSet_ && columns_ != dataSet_->FieldCount()))
            reset();
    }));
    connections_.push_back(connect(ds, &TDataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        rows_ = dataSet_ ? dataSet_->rowCount() : 0;
        endInsertRows();
    }));
    connections_.push_back(connect(ds, &TDataSet::rowRemoved, this, [this](int row) {
        // Checked before beginRemoveRows, because a row the model never announced would break the
        // views' own bookkeeping.
        if (row < 0 || row >= rows_)
            return;
        beginRemoveRows({}, row, row);
        rows_ = dataSet_ ? dataSet_->rowCount() : 0;
        endRemoveRows();
    }));
    // Rows read later come behind every row the model knows.
    connections_.push_back(connect(ds, &TDataSet::rowsFetched, this, [this](int, int) {
        const int now = dataSet_ ? dataSet_->rowCount() : 0;
        if (now <= rows_)
            return;
        // With 50 known rows and 80 now in the dataset, rows 50 to 79 are announced. The signal's
        // own arguments are ignored, so a repeated signal finds nothing new and returns above.
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }));
    // A read that failed part of the way is reported like any failed
    // command; the rows read so far stay.
    connections_.push_back(connect(ds, &TDataSet::fetchFinished, this, [](const QString& error) {
        if (!error.isEmpty())
            HandleApplicationException(EDatabaseError(error));
    }));
    connections_.push_back(connect(ds, &TDataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rows_ && columns_ > 0)
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
    }));
    connections_.push_back(connect(ds, &TDataSet::fieldChanged, this, [this](TField* f) {
        const int row = dataSet_ ? dataSet_->currentRow() : -1;
        if (row < 0 || row >= rows_ || columns_ == 0)
            return;
        // A field within the known columns repaints one cell; a null field, or one beyond them,
        // repaints the whole current row.
        if (f && f->Index() < columns_)
            emit dataChanged(index(row, f->Index()), index(row, f->Index()));
        else
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
    }));
    connections_.push_back(connect(ds, &TDataSet::currentChanged, this, [this](int row) {
        if (!moving_)
            emit currentRecordChanged(row);
    }));
    // Only the handles are dropped here, as Qt itself cuts the connections of a destroyed sender.
    // Zeroing the counts keeps views from asking for cells that no longer exist.
    connections_.push_back(connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        connections_.clear();
        rows_ = columns_ = 0;
        endResetModel();
    }));
}

int DataSetGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

bool DataSetGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataSet_ && dataSet_->isFetching();
}

void DataSetGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !dataSet_)
        return;
    // Views call this from inside Qt's own code, which exceptions must not pass through, so they
    // end here.
    try {
        dataSet_->fetchMore();
    } catch (const std::exception&) {
        // Reported through fetchFinished; the rows read stay.
    }
}

int DataSetGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

TField* DataSetGridModel::fieldAt(int column) const
{
    // Both limits are needed: columns_ is a cached count and can differ from the dataset's until
    // the next reset. Callers take null as "no such column", and a non-null result also tells them
    // dataSet_ is set.
    if (!dataSet_ || column < 0 || column >= columns_ || column >= dataSet_->FieldCount())
        return nullptr;
    return dataSet_->Fields[column];
}

QVariant DataSetGridModel::data(const QModelIndex& index, int role) const
{
    ++dataCalls;
    if (!index.isValid() || !dataSet_ || index.row() >= rows_ || index.column() >= columns_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return dataSet_->textAt(index.row(), index.column());
    case Qt::EditRole: {
        // Date-times are edited with their time part.
        const QVariant v = dataSet_->valueAt(index.row(), index.column());
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dataSet_->textAt(index.row(), index.column());
    }
    case RawValueRole: {
        // Null comes back as an invalid QVariant, so a caller can tell it from an empty text or a
        // zero.
        if (dataSet_->isNullAt(index.row(), index.column()))
            return {};
        return dataSet_->valueAt(index.row(), index.column());
    }
    default:
        return {};
    }
}

QVariant DataSetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const TField* f = fieldAt(section);
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
    case FieldNameRole:
        return f->FieldName();
    case FieldTypeRole:
        return int(GridFieldKindOf(f->DataType()));
    case FieldReadOnlyRole:
        // The same conditions decide ItemIsEditable in flags, with the sense reversed; change both
        // together, or the header and the cells will disagree.
        return f->ReadOnly || f->DataType() == ftAutoInc || !dataSet_->CanModify() || readOnly_;
    default:
        return {};
    }
}

Qt::ItemFlags DataSetGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TField* f = fieldAt(index.column());
    if (f && !readOnly_ && !f->ReadOnly && f->DataType() != ftAutoInc && dataSet_->CanModify())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetGridModel::report(const std::function<void()>& action)
{
    return GuardedCall(action);
}

bool DataSetGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !dataSet_ || readOnly_)
        return false;
    TField* f = fieldAt(index.column());
    if (!f || f->ReadOnly || !dataSet_->CanModify())
        return false;
    const bool ok = report([&] {
        // The record must be current and in edit state before the field is touched, since the
        // field writes to the current record. An invalid value clears the field, while an empty
        // string is still passed on as text.
        editAt(index.row());
        if (!value.isValid())
            f->Clear();
        else
            f->setAsString(value.toString());
    });
    // Remembered only while writeOpenEditor is waiting for the view, which has no other way to
    // learn that the value was refused.
    if (!ok && writingEditor_)
        editorRefused_ = true;
    return ok;
}

void DataSetGridModel::editAt(int row)
{
    TDataSet* ds = dataSet_;
    if (ds->currentRow() != row) {
        // While a new record is being inserted, moving to another row is refused, so an edit can't
        // land elsewhere. The exception reaches the user through report in the callers.
        if (ds->State() == dsInsert)
            throw EDatabaseError(QStringLiteral("the new record is edited where it stands"));
        moving_ = true;
        // Clears the flag even when setRecNo throws; left set, it would mute currentRecordChanged
        // from then on.
        struct Restore { bool& b; ~Restore() { b = false; } } restore{moving_};
        // Model rows count from 0 and record numbers from 1, so row 0 is record 1.
        ds->setRecNo(row + 1);
    }
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
}

bool DataSetGridModel::editRecord(int row)
{
    TDataSet* ds = dataSet_;
    if (!ds || !ds->Active() || readOnly_ || !ds->CanModify() || row < 0 || row >= rows_)
        return false;
    return report([&] { editAt(row); });
}

void DataSetGridModel::writeOpenEditor()
{
    writingEditor_ = true;
    editorRefused_ = false;
    // The slot has to run directly, within this emit: it is expected to call setData while
    // writingEditor_ is set. A queued one would come after the check below and its refusal would
    // be missed.
    emit commitEditorRequested();
    writingEditor_ = false;
    // The refused value was reported; the grid gives the text back for correction.
    if (editorRefused_)
        Abort();
}

// Returns true when no move is needed or possible, including a row out of range; false means only
// that the dataset refused the move.
bool DataSetGridModel::setCurrentRecord(int row)
{
    TDataSet* ds = dataSet_;
    if (!ds || !ds->Active() || row < 0 || row >= rows_ || ds->currentRow() == row)
        return true;
    moving_ = true;
    const bool ok = report([&] {
        if (ds->State() == dsInsert && row == ds->currentRow())
            return;
        ds->setRecNo(row + 1);
    });
    moving_ = false;
    return ok;
}

bool DataSetGridModel::submit()
{
    TDataSet* ds = dataSet_;
    // With no edit open there is nothing to post, and that counts as success, so a caller may
    // submit on every row change.
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert))
        return true;
    return report([ds] { ds->Post(); });
}

void DataSetGridModel::revert()
{
    TDataSet* ds = dataSet_;
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        report([ds] { ds->Cancel(); });
}
