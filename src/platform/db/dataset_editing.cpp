// Editing a client data set: edit, insert, post, cancel and delete of the
// current record, the record buffer's values, and the cached updates of a
// batch data set.
#include "platform/db/dataset_internal.h"

#include <algorithm>

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

QString TDataSet::CannotModifyReason() const { return QStringLiteral("cannot modify a read-only data set"); }

// Edit, insertRecord and Delete ask this before they change any state, so a refusal leaves the
// cursor, the buffer and the stored rows as they were.
bool TDataSet::CanModify() const
{
    return Active() && !ReadOnly && lockType_ != ltReadOnly && ProviderCanModify();
}

// A second call during an edit or insert does nothing, so values already typed are kept. With no
// record to edit, the call becomes an insert.
void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    // Fired before the buffer is filled: a handler that throws leaves the state unchanged, and one
    // that changes the stored row has its values picked up below.
    fire(BeforeEdit);
    buf_ = store_.rowValues(currentStoredRow());
    // One flag for each column. setCurrentValue sets them, and writePost skips the write of an
    // edited record when none is set.
    changed_.assign(buf_.size(), 0);
    modified_ = false;
    setState(dsEdit);
    fire(AfterEdit);
}

void TDataSet::Insert() { insertRecord(false); }
void TDataSet::Append() { insertRecord(true); }

// The new record lives only in buf_ until writePost appends it to the store. Until then view_ does
// not contain it, although the views have been told of a row at insertPos_.
void TDataSet::insertRecord(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    // The end is where an appended record goes.
    if (append)
        fetchAll();
    // Must come before the state turns to dsInsert: from then on announceFetched numbers the rows
    // it announces one higher, to make room for the new record.
    announceFetched();
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (append && !view_.empty())
        cur_ = int(view_.size()) - 1;  // an append leaves the cursor on the last record
    // Cancel and a failing OnNewRecord put the cursor back here. For an append this is already the
    // last record, because the cursor was moved first.
    curBeforeInsert_ = cur_;
    // A position in the view, not a stored row number. With five rows and the cursor on 2, an
    // insert gets 2 and an append gets 5; in an empty view both get 0.
    insertPos_ = append ? int(view_.size()) : (cur_ < 0 ? 0 : cur_);
    buf_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), 0);
    modified_ = false;
    // A detail record starts with its link fields set from the master.
    if (masterLinked_) {
        // Link fields and master values are paired by position, and the loop ends with the shorter
        // list.
        const std::vector<int> idx = fieldIndexes(indexFieldNames_);
        for (size_t k = 0; k < idx.size() && k < masterValues_.size(); ++k) {
            bool ok = false;
            const QVariant c = qdb::coerceToFieldType(masterValues_[k], columns_[size_t(idx[k])].type, &ok);
            // A master value that is null or does not convert to the column's type leaves the
            // field null and unmarked.
            if (ok && !c.isNull()) {
                buf_[size_t(idx[k])] = c;
                changed_[size_t(idx[k])] = 1;
            }
        }
    }
    // The state changes before the signal, so a view that reads the current record on rowInserted
    // gets the new buffer from currentValue.
    setState(dsInsert);
    if (!ControlsDisabled())
        emit rowInserted(insertPos_);
    else
        pendingReset_ = true;
    try {
        // The handler can fill in defaults because setCurrentValue accepts values in dsInsert.
        fire(OnNewRecord);
    } catch (...) {
        // The insert is taken back: the data set stays as it was.
        state_ = dsBrowse;
        buf_.clear();
        changed_.clear();
        cur_ = curBeforeInsert_;
        // The row is taken from the views before they hear of the state. With the controls
        // disabled nothing is emitted, as pendingReset_ was set above.
        if (!ControlsDisabled()) {
            emit rowRemoved(insertPos_);
            emit stateChanged(int(dsBrowse));
        }
        throw;
    }
    // Defaults and link values do not count as the user's changes. Their flags in changed_ stay
    // set, so writePost still writes them.
    modified_ = false;
    if (!ControlsDisabled())
        emit currentChanged(insertPos_);
    fire(AfterInsert);
    fire(AfterScroll);
}

namespace {
// Runs a write of a post or delete; when it fails, the data set's error event
// decides: retry the write, abort silently, or let the error through.
template <class Write>
void WriteWithErrorEvent(TDataSet* ds, const TDataSetErrorEvent& onError, Write write)
{
    // A retry runs the whole write again, so the write passed in must change nothing in the store
    // before the step that can fail.
    for (;;) {
        try {
            write();
            return;
        } catch (EDatabaseError& e) {
            // Without a handler, or with one that leaves the action alone, the error goes on to
            // the caller. Exceptions of other types never reach the event.
            TDataAction action = daFail;
            if (onError)
                onError(ds, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                Abort();
            throw;
        }
    }
}
}  // namespace

void TDataSet::Post()
{
    CheckActive();
    UpdateRecord();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    announceFetched();
    // Together the two flags tell where a failure happened. If written is false, the record was
    // not written and there is nothing to undo; if both are true, an after-event threw and the
    // record stays written; written alone means the failure came between the two.
    bool written = false;
    bool afterStarted = false;
    WriteUndo undo;
    const auto write = [&] {
        fire(BeforePost);
        if (state_ != dsEdit && state_ != dsInsert)
            return;  // a handler posted or cancelled already
        // Taken after BeforePost, so values set by its handler are restored too, and before
        // writePost clears the buffer.
        undo = writeUndoBefore(false);
        writePost();
        // A new record has a stored row and a view position only once writePost has run, so they
        // are filled in afterwards.
        if (undo.inserting) {
            undo.row = currentStoredRow();
            undo.viewPos = cur_;
        }
        written = true;
    };
    const auto after = [&] {
        afterStarted = true;
        if (written)
            fire(AfterPost);
    };
    try {
        runInWriteScope(write, after);
    } catch (...) {
        // Written, but the database did not keep it (its commit failed):
        // the record is in edit again with what was typed. A batch data set
        // wrote nothing yet: its change stays pending.
        if (written && !afterStarted && lockType_ != ltBatchOptimistic)
            undoWrite(undo);
        throw;
    }
}

TDataSet::WriteUndo TDataSet::writeUndoBefore(bool deleting) const
{
    WriteUndo u;
    u.deleting = deleting;
    u.inserting = !deleting && state_ == dsInsert;
    if (!u.inserting && cur_ >= 0 && cur_ < int(view_.size())) {
        u.row = view_[size_t(cur_)];
        u.viewPos = cur_;
        u.oldValues = store_.rowValues(u.row);
        u.oldStatus = store_.status[u.row];
        const auto it = store_.originals.find(u.row);
        // Remembered separately so that undoWrite knows whether to put the saved original back or
        // to erase one that the write added.
        u.hadOriginal = it != store_.originals.end();
        if (u.hadOriginal)
            u.oldOriginal = it->second;
    }
    u.state = state_;
    u.buf = buf_;
    u.changed = changed_;
    u.modified = modified_;
    u.cur = cur_;
    u.insertPos = insertPos_;
    u.curBeforeInsert = curBeforeInsert_;
    u.eof = eof_;
    u.bof = bof_;
    return u;
}

void TDataSet::undoWrite(const WriteUndo& u)
{
    // Read from the stored row, since u.buf was copied before the write and lacks what the
    // database filled in.
    std::vector<QVariant> givenByDatabase;
    if (u.inserting && WriteConnectionLost())
        givenByDatabase = store_.rowValues(u.row);
    if (u.inserting) {
        // The new record leaves the rows; the insert goes on where it was.
        if (u.viewPos >= 0 && u.viewPos < int(view_.size()) && view_[size_t(u.viewPos)] == u.row)
            view_.erase(view_.begin() + u.viewPos);
        // The row is only marked, not removed from the store, because view_ refers to rows by
        // number and those numbers must stay valid.
        store_.status[u.row] = kGone;
        if (fetch_)
            fetch_->added.erase(std::remove(fetch_->added.begin(), fetch_->added.end(), u.row), fetch_->added.end());
        announced_ = std::min(announced_, view_.size());
    } else {
        // The position may equal the size: when row 4 of five was deleted, four remain and it goes
        // back in at 4, the end.
        if (u.deleting && u.viewPos >= 0 && u.viewPos <= int(view_.size()))
            view_.insert(view_.begin() + u.viewPos, u.row);
        store_.setRow(u.row, u.oldValues);
        store_.status[u.row] = u.oldStatus;
        if (u.hadOriginal)
            store_.originals[u.row] = u.oldOriginal;
        else
            store_.originals.erase(u.row);
        if (u.deleting)
            announced_ = std::min(announced_ + 1, view_.size());
    }
    buf_ = u.buf;
    changed_ = u.changed;
    // The connection was lost at the commit, so the record may have been
    // kept: it keeps the auto-numbers the database gave it, and a retry then
    // writes the same key again, which a kept record refuses - the record is
    // never stored twice.
    for (size_t i = 0; i < givenByDatabase.size() && i < columns_.size(); ++i)
        if (columns_[i].type == ftAutoInc && !givenByDatabase[i].isNull()) {
            buf_[i] = givenByDatabase[i];
            // Without this mark writePost would replace the number with null on the next post.
            changed_[i] = 1;
        }
    modified_ = u.modified;
    cur_ = u.cur;
    insertPos_ = u.insertPos;
    curBeforeInsert_ = u.curBeforeInsert;
    eof_ = u.eof;
    bof_ = u.bof;
    setState(u.state);
    if (!ControlsDisabled()) {
        // Only a delete took a row away from the views, so only its undo adds one. After a post
        // they still show the record, and it is enough to report it changed.
        if (u.deleting)
            emit rowInserted(u.viewPos);
        else if (cur_ >= 0)
            emit rowChanged(u.inserting ? insertPos_ : cur_);
        emit currentChanged(u.inserting ? insertPos_ : cur_);
        emit fieldChanged(nullptr);
    } else {
        pendingReset_ = true;
    }
}

void TDataSet::runInWriteScope(const std::function<void()>& write, const std::function<void()>& after)
{
    // Without a scope nothing can fail between write and after, so the callers reach undoWrite
    // only when a scope is set.
    if (WriteScope) {
        const TWriteScope scope = WriteScope;  // a handler may replace it
        scope(this, write, after);
    } else {
        write();
        after();
    }
}

// Checks the required fields, writes to the database unless in batch mode, then updates the store
// and view, and only then leaves edit mode. An error on the way leaves the buffer and state for
// another try.
void TDataSet::writePost()
{
    for (const auto& f : Fields) {
        // Read-only fields are exempt, since setCurrentValue would refuse a value for them.
        if (f->Required && !f->ReadOnly && buf_[size_t(f->Index())].isNull())
            DatabaseError(QStringLiteral("field '%1' must have a value").arg(f->FieldName()));
    }
    const bool batch = lockType_ == ltBatchOptimistic;
    const bool inserting = state_ == dsInsert;
    WriteWithErrorEvent(this, OnPostError, [&] {
        if (inserting) {
            std::vector<QVariant> values = buf_;
            for (size_t i = 0; i < values.size(); ++i)
                if (!changed_[i])
                    values[i] = QVariant();
            // The database comes first: if it refuses, no row has been appended, and a retry
            // cannot add the record twice.
            if (!batch)
                WriteInsert(values);
            const uint32_t row = store_.appendRow(values);
            store_.status[row] = batch ? usInserted : usUnmodified;
            // Listed so that moveAddedRowsToEnd can put the record behind the rows still being
            // read once the fetch ends.
            if (fetch_)
                fetch_->added.push_back(row);
            const int pos = std::clamp(insertPos_, 0, int(view_.size()));
            // Done before the new row enters view_, so that only fetched rows are announced. The
            // state is still dsInsert, so their positions allow for the new record.
            announceFetched();
            view_.insert(view_.begin() + pos, row);
            announced_ = view_.size();  // the views had the new record already
            cur_ = pos;
        } else {
            const uint32_t row = currentStoredRow();
            bool any = false;
            for (uint8_t c : changed_)
                any = any || c;
            // Posting an edit in which no field was set writes nothing and leaves the row's status
            // alone, but still returns to browse.
            if (any) {
                std::vector<QVariant> oldValues = store_.rowValues(row);
                std::vector<QVariant> values = buf_;
                if (batch) {
                    // Only the first change since the last batch saves the original. A value
                    // edited from 5 to 7 and then to 9 keeps 5, which is what CancelBatch
                    // restores. An inserted row stays usInserted and needs no original.
                    if (store_.status[row] == usUnmodified) {
                        store_.originals[row] = oldValues;
                        store_.status[row] = usModified;
                    }
                } else {
                    const auto it = store_.originals.find(row);
                    WriteUpdate(it != store_.originals.end() ? it->second : oldValues, values, changed_);
                }
                store_.setRow(row, values);
            }
        }
    });
    buf_.clear();
    changed_.clear();
    modified_ = false;
    eof_ = bof_ = false;
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        emit rowChanged(cur_);
        emit fieldChanged(nullptr);
    } else {
        pendingReset_ = true;
    }
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    // While the state is still dsInsert the views hold the extra row, and announceFetched allows
    // for it; after the change the positions would be off by one.
    announceFetched();
    fire(BeforeCancel);
    const bool wasInsert = state_ == dsInsert;
    if (wasInsert)
        fire(BeforeScroll);
    buf_.clear();
    changed_.clear();
    modified_ = false;
    const int removedAt = insertPos_;
    if (wasInsert)
        moveTo(curBeforeInsert_);
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        if (wasInsert)
            emit rowRemoved(removedAt);
        else if (cur_ >= 0)
            emit rowChanged(cur_);
        emit currentChanged(cur_);
        emit fieldChanged(nullptr);
    } else {
        pendingReset_ = true;
    }
    fire(AfterCancel);
    if (wasInsert)
        fire(AfterScroll);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted is not in the store yet, so deleting it is just a cancel and fires
    // no delete events.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        DatabaseError(QStringLiteral("cannot perform this operation on an empty data set"));
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    bool written = false;
    bool afterStarted = false;
    WriteUndo undo;
    const auto write = [&] {
        fire(BeforeDelete);
        undo = writeUndoBefore(true);
        writeDelete();
        written = true;
    };
    const auto after = [&] {
        afterStarted = true;
        if (!written)
            return;
        fire(AfterDelete);
        fire(AfterScroll);
    };
    try {
        runInWriteScope(write, after);
    } catch (...) {
        // Deleted, but the database did not keep it: the record is back.
        if (written && !afterStarted && lockType_ != ltBatchOptimistic)
            undoWrite(undo);
        throw;
    }
}

void TDataSet::writeDelete()
{
    // Checked again because the BeforeDelete handler ran after the check in Delete and may have
    // changed the rows.
    if (view_.empty() || cur_ < 0)
        DatabaseError(QStringLiteral("cannot perform this operation on an empty data set"));
    fire(BeforeScroll);
    const bool batch = lockType_ == ltBatchOptimistic;
    const uint32_t row = currentStoredRow();
    WriteWithErrorEvent(this, OnDeleteError, [&] {
        if (!batch) {
            const auto it = store_.originals.find(row);
            WriteDelete(it != store_.originals.end() ? it->second : store_.rowValues(row));
        }
    });
    if (batch) {
        // Inserted and deleted within one batch, the record never reached the database, so
        // UpdateBatch must not see it.
        if (store_.status[row] == usInserted) {
            store_.status[row] = kGone;
        } else {
            // UpdateBatch passes the original to WriteDelete. A modified row already has one, and
            // its current values must not replace it.
            if (store_.status[row] == usUnmodified)
                store_.originals[row] = store_.rowValues(row);
            store_.status[row] = usDeleted;
        }
    } else {
        store_.status[row] = kGone;
        store_.originals.erase(row);
    }
    buf_.clear();
    changed_.clear();
    modified_ = false;
    const int pos = cur_;
    announceFetched();
    view_.erase(view_.begin() + pos);
    announced_ = view_.size();  // the views are told below
    // The next row moves up into the cursor's place. Deleting row 2 of five leaves the cursor on
    // 2; deleting row 4 moves it to 3 and sets eof_. Deleting the only row gives -1 with both eof_
    // and bof_ set.
    if (cur_ >= int(view_.size()))
        cur_ = int(view_.size()) - 1;
    eof_ = view_.empty() || pos >= int(view_.size());
    bof_ = view_.empty();
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        emit rowRemoved(pos);
        emit currentChanged(cur_);
    } else {
        pendingReset_ = true;
    }
}

// During an edit or insert the value comes from the buffer, otherwise from the stored row under
// the cursor. With no current row the result is an invalid QVariant.
QVariant TDataSet::currentValue(int col) const
{
    if (state_ == dsInactive)
        return QVariant();
    if ((state_ == dsEdit || state_ == dsInsert) && size_t(col) < buf_.size())
        return buf_[size_t(col)];
    if (cur_ < 0 || cur_ >= int(view_.size()))
        return QVariant();
    return store_.cols[size_t(col)].get(view_[size_t(cur_)]);
}

void TDataSet::setCurrentValue(TField* field, const QVariant& value)
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        DatabaseError(QStringLiteral("not in edit or insert mode (field '%1')").arg(field->FieldName()));
    if (field->ReadOnly)
        DatabaseError(QStringLiteral("field '%1' cannot be modified").arg(field->FieldName()));
    bool ok = false;
    // Converted before the buffer is touched, so a refused value leaves the field as it was.
    const QVariant c = qdb::coerceToFieldType(value, field->DataType(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid value for field '%2' of type %3")
                                .arg(value.toString(), field->FieldName(), typeLabel(field->DataType())));
    const size_t i = size_t(field->Index());
    buf_[i] = c;
    // Set even when the new value equals the old one, so assigning the same value still makes
    // writePost write the record.
    changed_[i] = 1;
    modified_ = true;
    announceFetched();
    if (!ControlsDisabled())
        emit fieldChanged(field);
    // Called last, so the handler already reads the new value through currentValue.
    if (field->OnChange)
        field->OnChange(field);
}

// ---------------------------------------------------------------- batch

bool TDataSet::HasPendingUpdates() const
{
    for (uint8_t s : store_.status)
        if (s == usModified || s == usInserted || s == usDeleted)
            return true;
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (cur_ < 0 || cur_ >= int(view_.size()))
        return usUnmodified;
    const uint8_t s = store_.status[view_[size_t(cur_)]];
    // A row status beyond usDeleted has no counterpart in TUpdateStatus and is reported as
    // unmodified.
    return s <= usDeleted ? TUpdateStatus(s) : usUnmodified;
}

void TDataSet::UpdateBatch(TAffectRecords affect)
{
    CheckActive();
    CheckBrowseMode();
    (void)affect;
    if (!HasPendingUpdates())
        return;
    // New values coming back from the database are applied only when every
    // row was written, so a failed batch leaves the data set as it was.
    std::vector<std::pair<uint32_t, std::vector<QVariant>>> written;
    WriteBatch([&] {
        // Starts empty on each run of the block, so a repeated run does not collect rows twice.
        written.clear();
        for (uint32_t r = 0; r < store_.rowCount(); ++r) {
            const uint8_t s = store_.status[r];
            if (s == usInserted) {
                std::vector<QVariant> values = store_.rowValues(r);
                WriteInsert(values);
                written.emplace_back(r, values);
            } else if (s == usModified) {
                const std::vector<QVariant>& old = store_.originals[r];
                std::vector<QVariant> values = store_.rowValues(r);
                std::vector<uint8_t> changed(values.size(), 0);
                for (size_t i = 0; i < values.size(); ++i)
                    changed[i] = (values[i] != old[i] || values[i].isNull() != old[i].isNull()) ? 1 : 0;
                WriteUpdate(old, values, changed);
                written.emplace_back(r, values);
            } else if (s == usDeleted) {
                WriteDelete(store_.originals[r]);
            }
        }
    });
    for (auto& [r, values] : written)
        store_.setRow(r, values);
    for (uint32_t r = 0; r < store_.rowCount(); ++r) {
        uint8_t& s = store_.status[r];
        if (s == usDeleted)
            s = kGone;
        else if (s == usInserted || s == usModified)
            s = usUnmodified;
    }
    // The values just written are the new baseline; the next edit of a row saves its original
    // afresh.
    store_.originals.clear();
    notifyReset();
}

void TDataSet::CancelBatch(TAffectRecords affect)
{
    CheckActive();
    (void)affect;
    // An open edit is dropped first, so its buffer cannot be posted over the restored values.
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    for (uint32_t r = 0; r < store_.rowCount(); ++r) {
        uint8_t& s = store_.status[r];
        if (s == usInserted) {
            s = kGone;
        } else if (s == usModified || s == usDeleted) {
            const auto it = store_.originals.find(r);
            if (it != store_.originals.end())
                store_.setRow(r, it->second);
            s = usUnmodified;
        }
    }
    store_.originals.clear();
    // view_ still lists the inserts taken back and lacks the deleted rows that count again, so it
    // is built anew.
    rebuildView(true);
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    notifyReset();
}
