// Opening, closing and reloading a client data set: the driver's rows are
// read into the row store (InternalOpen), the fields are made from the
// columns, and the view is built over the rows.
#include "platform/db/dataset_internal.h"

#include <algorithm>

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

void TDataSet::InternalOpen() {}

void TDataSet::setColumns(std::vector<qdb::ColumnMeta> columns) { columns_ = std::move(columns); }

void TDataSet::createFields()
{
    Fields.items_.clear();
    ++Fields.revision_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const auto& c = columns_[i];
        auto f = std::make_unique<TField>(this, int(i), c.name, c.type, c.size);
        f->precision_ = c.precision;
        f->origin_ = c.table.isEmpty() ? QString() : c.table + QLatin1Char('.') + (c.origin.isEmpty() ? c.name : c.origin);
        f->key_ = c.primaryKey;
        f->ReadOnly = c.type == ftAutoInc && !c.autoIncTakesValues;
        Fields.items_.push_back(std::move(f));
    }
}

void TDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

namespace {
// Marks the view as being built for the time of a scope.
struct Building {
    bool& flag;
    bool was;
    explicit Building(bool& f) : flag(f), was(f) { flag = true; }
    ~Building() { flag = was; }
};
}  // namespace

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    stopFetch();
    store_.clear();
    columns_.clear();
    {
        Building building(building_);
        try {
            InternalOpen();
            createFields();
            state_ = dsBrowse;
            compileFilter();
            linkToMaster();
            rebuildFromStore(false);
            // The first row the view shows is there, or every row is read.
            ensureRows(1);
        } catch (...) {
            stopFetch();
            state_ = dsInactive;
            unlinkMaster();
            Fields.items_.clear();
            ++Fields.revision_;
            store_.clear();
            columns_.clear();
            view_.clear();
            compiled_.reset();
            throw;
        }
        cur_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
        state_ = dsInactive;
        setState(dsBrowse);
        notifyReset();
    }
    fetchInIdleTime();
    announceFetchEnd();
    fire(AfterOpen);
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    try {
        UpdateRecord();
    } catch (const Exception&) {
        // A refused value was reported; the record goes with the data anyway.
    }
    fire(BeforeClose);
    stopFetch();
    buf_.clear();
    changed_.clear();
    modified_ = false;
    unlinkMaster();
    InternalClose();
    state_ = dsBrowse;  // so fields read nothing while being removed
    view_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    store_.clear();
    Fields.items_.clear();
    ++Fields.revision_;
    columns_.clear();
    compiled_.reset();
    sortKeys_.clear();  // parsed again from the sort text on the next open
    setState(dsInactive);
    notifyReset();
    fire(AfterClose);
}

void TDataSet::Requery()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    // Remember the current record by its key values, else by position.
    std::vector<int> keyCols;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].primaryKey)
            keyCols.push_back(int(i));
    std::vector<QVariant> key;
    const int oldPos = cur_;
    if (cur_ >= 0)
        for (int c : keyCols)
            key.push_back(store_.cols[size_t(c)].get(view_[size_t(cur_)]));
    const auto oldColumns = columns_;
    stopFetch();
    {
        Building building(building_);
        store_.clear();
        columns_.clear();
        try {
            InternalOpen();
        } catch (...) {
            // Keep the data set usable: it is closed cleanly.
            stopFetch();
            columns_ = oldColumns;
            Close();
            throw;
        }
        bool sameLayout = columns_.size() == oldColumns.size();
        for (size_t i = 0; sameLayout && i < columns_.size(); ++i)
            sameLayout = columns_[i].name == oldColumns[i].name && columns_[i].type == oldColumns[i].type;
        if (!sameLayout) {
            createFields();
            sortKeys_.clear();
        }
        compileFilter();
        rebuildFromStore(false);
        // The record that was current, found again by its key: among the
        // rows read, reading on until it comes or every row is read.
        int pos = -1;
        if (!key.empty()) {
            size_t r = 0;
            for (;;) {
                for (; r < view_.size() && pos < 0; ++r) {
                    bool eq = true;
                    for (size_t k = 0; k < keyCols.size() && eq; ++k)
                        eq = compareVariants(store_.cols[size_t(keyCols[k])].get(view_[r]), key[k],
                                             columns_[size_t(keyCols[k])].type, false) == 0;
                    if (eq)
                        pos = int(r);
                }
                if (pos >= 0 || !isFetching())
                    break;
                ensureRows(view_.size() + 1);
            }
        }
        ensureRows(size_t(std::max(oldPos, 0)) + 1);
        if (pos < 0)
            pos = view_.empty() ? -1 : std::clamp(oldPos, 0, int(view_.size()) - 1);
        cur_ = pos;
        bof_ = cur_ <= 0;
        eof_ = view_.empty();
        notifyReset();
    }
    fetchInIdleTime();
    announceFetchEnd();
    fire(AfterRefresh);
    if (!IsEmpty())
        fire(AfterScroll);
}
