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
    for (size_t i = 0; i < columns_.size(); ++i) {
        const auto& c = columns_[i];
        auto f = std::make_unique<TField>(this, int(i), c.name, c.type, c.size);
        f->precision_ = c.precision;
        f->origin_ = c.table.isEmpty() ? QString() : c.table + QLatin1Char('.') + (c.origin.isEmpty() ? c.name : c.origin);
        f->key_ = c.primaryKey;
        f->ReadOnly = c.type == ftAutoInc;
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

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    store_.clear();
    columns_.clear();
    try {
        InternalOpen();
        createFields();
        state_ = dsBrowse;
        compileFilter();
        linkToMaster();
        rebuildView(false);
    } catch (...) {
        state_ = dsInactive;
        unlinkMaster();
        Fields.items_.clear();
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
    store_.clear();
    columns_.clear();
    try {
        InternalOpen();
    } catch (...) {
        // Keep the data set usable: it is closed cleanly.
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
    rebuildView(false);
    int pos = -1;
    if (!key.empty()) {
        for (size_t r = 0; r < view_.size() && pos < 0; ++r) {
            bool eq = true;
            for (size_t k = 0; k < keyCols.size() && eq; ++k)
                eq = compareVariants(store_.cols[size_t(keyCols[k])].get(view_[r]), key[k], columns_[size_t(keyCols[k])].type, false) == 0;
            if (eq)
                pos = int(r);
        }
    }
    if (pos < 0)
        pos = view_.empty() ? -1 : std::clamp(oldPos, 0, int(view_.size()) - 1);
    cur_ = pos;
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    notifyReset();
    fire(AfterRefresh);
    if (!IsEmpty())
        fire(AfterScroll);
}
