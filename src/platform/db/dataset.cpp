// The client data set's life cycle, events and notifications, the row
// access of controls and TDataSource. Opening, closing and reloading are in
// dataset_open.cpp, fields in dataset_fields.cpp, moving and searching in
// dataset_navigation.cpp, editing, posting and batches in
// dataset_editing.cpp, filters and sorts in dataset_views.cpp, master links
// in dataset_master_detail.cpp.
#include "platform/db/dataset_internal.h"

#include <QSignalBlocker>

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

namespace qdb::dataset_detail {

// Orders two values by the storage class of the field type, with null below every value and two
// nulls equal. Only the sign of the result counts, as the text branch passes on what
// QString::compare returns. Case folding affects that branch alone.
int compareVariants(const QVariant& a, const QVariant& b, TFieldType t, bool caseInsensitive)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (qdb::storageFor(t)) {
    case Storage::Int: case Storage::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::DateTime: {
        const qint64 x = qdb::dateTimeToMs(a.toDateTime()), y = qdb::dateTimeToMs(b.toDateTime());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::Bytes: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

// Trims each name and takes off enclosing brackets: "[First Name]; Id" gives "First Name" and
// "Id". Parts left empty are dropped, so the result can be shorter than the number of separators
// suggests.
QStringList splitFieldList(const QString& names)
{
    QStringList out;
    for (QString n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            n = n.mid(1, n.size() - 2);
        if (!n.isEmpty())
            out << n;
    }
    return out;
}

}  // namespace qdb::dataset_detail

TDataSet::TDataSet(QObject* owner) : QObject(owner) { Fields.owner_ = this; }

TDataSet::~TDataSet()
{
    closeQuietly();
    unlinkMaster();
}

// Handlers, field callbacks and record writers are cleared before Close, because closing would
// otherwise run them, and their owners may already be going away. The blocker keeps the signals of
// this object from reaching the views. Exceptions end here, since the destructor calls this and
// one leaving a destructor terminates the program.
void TDataSet::closeQuietly()
{
    BeforeOpen = AfterOpen = BeforeClose = AfterClose = nullptr;
    BeforeInsert = AfterInsert = BeforeEdit = AfterEdit = nullptr;
    BeforePost = AfterPost = BeforeCancel = AfterCancel = nullptr;
    BeforeDelete = AfterDelete = BeforeScroll = AfterScroll = nullptr;
    OnNewRecord = BeforeRefresh = AfterRefresh = nullptr;
    OnPostError = OnDeleteError = OnEditError = nullptr;
    for (const auto& f : Fields)
        f->OnChange = nullptr;
    recordWriters_.clear();
    const QSignalBlocker block(this);
    try {
        Close();
    } catch (...) {
    }
}

QString TDataSet::displayName() const
{
    return objectName().isEmpty() ? QStringLiteral("Data set") : QStringLiteral("Data set '%1'").arg(objectName());
}

void TDataSet::DatabaseError(const QString& message) const
{
    throw EDatabaseError(displayName() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive)
        DatabaseError(QStringLiteral("cannot perform this operation on a closed data set"));
}

void TDataSet::fire(const TDataSetNotifyEvent& ev)
{
    if (ev)
        ev(this);
}

void TDataSet::setState(TDataSetState s)
{
    if (state_ == s)
        return;
    // Rows read but not announced yet are reported under the old state, because rowCount() counts
    // one row more in insert state and the positions would shift.
    announceFetched();
    state_ = s;
    // While controls are disabled the change is only noted; EnableControls then emits the state
    // reached last, not each one in between.
    if (!ControlsDisabled())
        emit stateChanged(int(s));
    else
        pendingReset_ = true;
}

void TDataSet::notifyReset()
{
    if (ControlsDisabled()) {
        pendingReset_ = true;
        return;
    }
    // A reset makes the views read the whole layout anew, so every row now in the view counts as
    // announced. It goes out before the current row, whose position refers to the new layout.
    announced_ = view_.size();
    emit layoutReset();
    emit currentChanged(currentRow());
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() { ++disableCount_; }

// Calls nest, and only the one that brings the count to zero notifies; a surplus call leaves it at
// zero. However many changes were held back, the views get one state, one reset and one current
// row. The flag is cleared before emitting, so a handler that disables and enables controls again
// does not repeat the notifications.
void TDataSet::EnableControls()
{
    if (disableCount_ > 0)
        --disableCount_;
    if (disableCount_ == 0 && pendingReset_) {
        pendingReset_ = false;
        announced_ = view_.size();
        emit stateChanged(int(state_));
        emit layoutReset();
        emit currentChanged(currentRow());
    }
}

QVariant TDataSet::valueAt(int row, int fieldIndex) const
{
    if (state_ == dsInactive || fieldIndex < 0 || fieldIndex >= int(columns_.size()))
        return QVariant();
    // The pending record takes a visible row that view_ does not have, so rows below it map one
    // up. With insertPos_ 2, row 1 reads view_[1], row 2 reads the buffer and row 3 reads
    // view_[2].
    if (state_ == dsInsert) {
        if (row == insertPos_)
            return buf_[size_t(fieldIndex)];
        if (row > insertPos_)
            --row;
    } else if (state_ == dsEdit && row == cur_) {
        // The record in edit shows its unposted values; other rows still come from the store.
        return buf_[size_t(fieldIndex)];
    }
    if (row < 0 || row >= int(view_.size()))
        return QVariant();
    // view_ translates the visible position into a stored row, which is how filters and sorts take
    // effect without moving any data.
    return store_.cols[size_t(fieldIndex)].get(view_[size_t(row)]);
}

bool TDataSet::isNullAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    return !v.isValid() || v.isNull();
}

// Formats by the type of the value itself, not the field's declared type. Fifteen digits hide
// binary rounding, so 0.1 + 0.2 shows as 0.3. A time of exactly midnight is left out, so such a
// value looks like a plain date.
QString TDataSet::textAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // The old connections are cut first, or the previous data set would go on notifying through
    // this source.
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        // Four signals end in this one handler; the field is nullptr unless a single field
        // changed. Enabled is read at each signal, so switching it needs no reconnecting, but
        // changes that arrive while it is off are not repeated later.
        auto data = [this](TField* f) {
            if (!Enabled)
                return;
            emit DataChange(f);
            if (OnDataChange)
                OnDataChange(this, f);
        };
        connections_.push_back(connect(dataSet, &TDataSet::layoutReset, this, [data] { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::currentChanged, this, [data](int) { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::rowChanged, this, [data](int) { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::fieldChanged, this, [data](TField* f) { data(f); }));
        // State changes pass on even while Enabled is false.
        connections_.push_back(connect(dataSet, &TDataSet::stateChanged, this, [this](int) {
            emit StateChange();
            if (OnStateChange)
                OnStateChange(this);
        }));
    }
    // Emitted once the new connections stand, and also when the data set was set to nullptr.
    emit DataSetChanged();
}

bool TDataSource::EditForControl()
{
    TDataSet* ds = dataSet_;
    if (!ds || !ds->Active())
        return false;
    // An edit or insert already open is enough, whatever AutoEdit says; that flag only governs
    // starting a new one.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        return true;
    if (!AutoEdit || !ds->CanModify())
        return false;
    ds->Edit();
    // The state is asked again rather than assumed, so the control is told true only if the data
    // set really is in edit or insert afterwards.
    return ds->State() == dsEdit || ds->State() == dsInsert;
}
