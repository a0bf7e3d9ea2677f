// Moving through a client data set's view, locating and looking up
// records, bookmarks and field names.
#include "platform/db/dataset_internal.h"

#include <algorithm>

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

// Both need rows not read yet; reading them changes nothing a caller sees.
bool TDataSet::IsEmpty() const
{
    if (view_.empty() && isFetching())
        const_cast<TDataSet*>(this)->ensureRows(1);
    // A record being inserted counts as content, even over an empty view.
    return view_.empty() && state_ != dsInsert;
}

// An exact count needs every row, so this reads the rest of the result. To test only for rows,
// IsEmpty is cheaper, as it asks for a single one.
int TDataSet::RecordCount() const
{
    if (isFetching())
        const_cast<TDataSet*>(this)->fetchAll();
    return state_ == dsInactive ? 0 : int(view_.size());
}

// Counts from 1, with 0 for no record; currentRow gives the same place counted from 0, with -1 for
// none.
int TDataSet::RecNo() const
{
    if (state_ == dsInsert)
        return insertPos_ + 1;
    return cur_ < 0 ? 0 : cur_ + 1;
}

int TDataSet::currentRow() const
{
    if (state_ == dsInsert)
        return insertPos_;
    return cur_;
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Typed input still held by controls is written first, since it can set modified_ and so
    // decide between Post and Cancel. An edit in which nothing changed is cancelled, not posted.
    // An exception from either step stops the caller before it moves the cursor.
    UpdateRecord();
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::CheckBrowseModeForNavigation() { CheckBrowseMode(); }

void TDataSet::moveTo(int pos)
{
    // An empty view has no valid position, and std::clamp must not be called with an upper bound
    // of -1 below its lower bound of 0.
    if (view_.empty()) {
        cur_ = -1;
        return;
    }
    // With 5 rows, 9 becomes 4 and -2 becomes 0.
    cur_ = std::clamp(pos, 0, int(view_.size()) - 1);
}

// The common end of every move; cur_, bof_ and eof_ must be set before it, because handlers read
// them. With controls disabled the signal is replaced by a pending reset, but AfterScroll still
// fires.
void TDataSet::afterMove()
{
    announceFetched();
    if (!ControlsDisabled())
        emit currentChanged(cur_);
    else
        pendingReset_ = true;
    fire(AfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseModeForNavigation();
    fire(BeforeScroll);
    moveTo(0);
    bof_ = true;
    // An empty view is at its beginning and its end at once, so a loop that runs until Eof does
    // not start.
    eof_ = view_.empty();
    afterMove();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseModeForNavigation();
    // Which row is last is known only when all are read, so the fetch comes before the position is
    // taken.
    fetchAll();
    fire(BeforeScroll);
    moveTo(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
    afterMove();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Returns the distance really moved, negative for backwards. With 5 rows and cur_ 3, MoveBy(4)
// asks for 8 rows while reading is still on, stops at row 4, sets eof_ and returns 1.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseModeForNavigation();
    // Moving forward reads the rows it passes over first, so Eof comes only
    // at the last row of the result.
    if (distance > 0 && isFetching())
        ensureRows(size_t(std::max(cur_, 0)) + size_t(distance) + 1);
    fire(BeforeScroll);
    // Both flags are cleared on each call and set again only by an attempt to pass an end.
    bof_ = eof_ = false;
    int moved = 0;
    const int n = int(view_.size());
    if (n == 0) {
        bof_ = eof_ = true;
    } else if (distance > 0) {
        const int target = cur_ + distance;
        // Landing exactly on the last row leaves eof_ false, so a loop over Next still handles
        // that row; the next call moves by 0 and sets eof_.
        if (target > n - 1) {
            moved = n - 1 - cur_;
            cur_ = n - 1;
            eof_ = true;
        } else {
            moved = distance;
            cur_ = target;
        }
    } else if (distance < 0) {
        const int target = cur_ + distance;
        if (target < 0) {
            // From position 2, a distance of -5 ends at 0 and returns -2.
            moved = -cur_;
            cur_ = 0;
            bof_ = true;
        } else {
            moved = distance;
            cur_ = target;
        }
    }
    afterMove();
    return moved;
}

void TDataSet::setRecNo(int recNo)
{
    CheckActive();
    CheckBrowseModeForNavigation();
    if (recNo > 0)
        ensureRows(size_t(recNo));
    // A number out of range is ignored without an error, but a pending edit was already posted or
    // cancelled by then.
    if (recNo < 1 || recNo > int(view_.size()))
        return;
    fire(BeforeScroll);
    moveTo(recNo - 1);
    bof_ = cur_ == 0;
    eof_ = false;
    afterMove();
}

// The indexes follow the order of the list, duplicates included; an unknown name throws through
// FieldByName.
std::vector<int> TDataSet::fieldIndexes(const QString& names) const
{
    std::vector<int> out;
    for (const QString& n : splitFieldList(names))
        out.push_back(FieldByName(n)->Index());
    return out;
}

// Searches from the first row of the view, not from the current record, and moves the cursor only
// on a match.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const std::vector<int> cols = fieldIndexes(keyFields);
    if (cols.empty())
        return false;
    QVariantList values;
    // A list is taken apart only for several key fields; with one field the value is used whole.
    if (cols.size() > 1 && keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != int(cols.size()))
        DatabaseError(QStringLiteral("Locate: %1 field(s) but %2 value(s)").arg(cols.size()).arg(values.size()));
    // Key values in the fields' types; a value that cannot be converted matches nothing.
    std::vector<QVariant> keys;
    for (size_t k = 0; k < cols.size(); ++k) {
        const TFieldType t = columns_[size_t(cols[k])].type;
        // The start of a text need not be a full value of the field, so a partial key stays plain
        // text and skips the conversion.
        if ((options & loPartialKey) && (IsTextFieldType(t) || IsMemoFieldType(t))) {
            keys.push_back(values[int(k)].toString());
            continue;
        }
        bool ok = false;
        QVariant c = qdb::coerceToFieldType(values[int(k)], t, &ok);
        if (!ok)
            return false;
        keys.push_back(c);
    }
    const bool ci = options & loCaseInsensitive;
    // The rows read first; while rows are still being read, on through them.
    for (size_t r = 0;; ++r) {
        if (r >= view_.size()) {
            if (!isFetching())
                break;
            ensureRows(view_.size() + 1);
            // No growth after ensureRows means the result has no further row to show, so the
            // search ends.
            if (r >= view_.size())
                break;
        }
        bool match = true;
        for (size_t k = 0; k < cols.size() && match; ++k) {
            const Column& col = store_.cols[size_t(cols[k])];
            const QVariant v = col.get(view_[r]);
            const TFieldType t = col.type;
            if ((options & loPartialKey) && (IsTextFieldType(t) || IsMemoFieldType(t)) && !keys[k].isNull()) {
                // The key "Sm" finds "Smith"; a null column value does not match here, not even an
                // empty key.
                match = !v.isNull() && v.toString().startsWith(keys[k].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                // The null test goes with the comparison so that a null and a value that compares
                // equal to it do not count as a match.
                match = compareVariants(v, keys[k], t, ci) == 0 &&
                        (v.isNull() == (keys[k].isNull() || !keys[k].isValid()));
            }
        }
        if (match) {
            fire(BeforeScroll);
            cur_ = int(r);
            // Both flags are cleared even when the match is the first or last row.
            bof_ = eof_ = false;
            afterMove();
            return true;
        }
    }
    return false;
}

// Borrows the cursor: Locate moves it, the result fields are read there, and the old position is
// put back. As Locate calls CheckBrowseMode, a lookup can post a pending edit.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    const int saved = cur_;
    const bool sBof = bof_, sEof = eof_;
    const auto savedAfter = AfterScroll;
    const auto savedBefore = BeforeScroll;
    QVariant result;
    // A lookup does not move the cursor visibly: scroll events are held.
    AfterScroll = nullptr;
    BeforeScroll = nullptr;
    ++disableCount_;
    try {
        if (Locate(keyFields, keyValues, 0)) {
            const std::vector<int> cols = fieldIndexes(resultFields);
            // One result field gives its bare value, several give a list in the order asked for,
            // and no match gives an invalid variant.
            if (cols.size() == 1) {
                result = currentValue(cols[0]);
            } else {
                QVariantList l;
                for (int c : cols)
                    l << currentValue(c);
                result = l;
            }
        }
    } catch (...) {
        // An unknown field name or a failed post throws out of the block, so handlers, disable
        // count and position are restored here as well.
        AfterScroll = savedAfter;
        BeforeScroll = savedBefore;
        --disableCount_;
        cur_ = saved;
        throw;
    }
    cur_ = saved;
    bof_ = sBof;
    eof_ = sEof;
    AfterScroll = savedAfter;
    BeforeScroll = savedBefore;
    --disableCount_;
    return result;
}

TBookmark TDataSet::GetBookmark() const
{
    if (state_ == dsInactive || cur_ < 0 || cur_ >= int(view_.size()))
        return -1;
    // A bookmark is the stored row's number, not its place in the view: with view_ {4, 7} and cur_
    // 1 it is 7.
    return TBookmark(view_[size_t(cur_)]);
}

// The position of a bookmark's row in the view (-1: not shown), reading the
// rest of the rows when it is not among those read.
int TDataSet::bookmarkPosition(TBookmark bookmark) const
{
    // Tested before the cast, which would turn -1 into 4294967295.
    if (bookmark < 0)
        return -1;
    auto it = std::find(view_.begin(), view_.end(), uint32_t(bookmark));
    if (it == view_.end() && isFetching()) {
        const_cast<TDataSet*>(this)->fetchAll();
        // Searched afresh, because reading rows can grow view_ and invalidate the earlier
        // iterator.
        it = std::find(view_.begin(), view_.end(), uint32_t(bookmark));
    }
    return it == view_.end() ? -1 : int(it - view_.begin());
}

// Can read all remaining rows when the bookmark is not among those already read.
bool TDataSet::BookmarkValid(TBookmark bookmark) const { return bookmarkPosition(bookmark) >= 0; }

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    // Looked up only after CheckBrowseMode, since posting can change the view and with it the
    // position. A failed lookup throws before the cursor moves.
    const int pos = bookmarkPosition(bookmark);
    if (pos < 0)
        DatabaseError(QStringLiteral("record not found (bookmark)"));
    fire(BeforeScroll);
    cur_ = pos;
    bof_ = eof_ = false;
    afterMove();
}

void TDataSet::GetFieldNames(QStringList& list) const
{
    // The list is replaced, not added to.
    list.clear();
    for (const auto& f : Fields)
        list << f->FieldName();
}

QStringList TDataSet::FieldNames() const
{
    QStringList l;
    GetFieldNames(l);
    return l;
}
