// Master/detail links of a client data set: the master source and fields,
// and following the master's current record.
#include "platform/db/dataset_internal.h"

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

// Null both without a source and with a source that has no data set, so callers must check.
TDataSet* TDataSet::MasterDataSet() const { return masterSource_ ? masterSource_->DataSet() : nullptr; }

void TDataSet::setMasterSource(TDataSource* source)
{
    // Tested before anything changes, so a refused source leaves the old link in place.
    if (source && source->DataSet() == this)
        DatabaseError(QStringLiteral("a data set cannot be its own master"));
    unlinkMaster();
    masterSource_ = source;
    // On a closed data set the source is only stored; Open makes the link. On an open one a
    // pending edit is posted or cancelled before the view is rebuilt.
    if (Active()) {
        CheckBrowseMode();
        linkToMaster();
        rebuildAtFirst(false);
    }
}

void TDataSet::setMasterFields(const QString& fields)
{
    masterFields_ = fields;
    if (Active()) {
        unlinkMaster();
        linkToMaster();
        rebuildView(false);
        // The old position means nothing in the rebuilt view, so the cursor goes to the first row,
        // or to -1 when no row is left.
        cur_ = view_.empty() ? -1 : 0;
        notifyReset();
    }
}

// These are the detail's own fields of the link, where the master fields name those of the master.
// An open data set is linked and rebuilt at once.
void TDataSet::setIndexFieldNames(const QString& fields)
{
    indexFieldNames_ = fields;
    if (Active()) {
        unlinkMaster();
        linkToMaster();
        rebuildView(false);
        cur_ = view_.empty() ? -1 : 0;
        notifyReset();
    }
}

void TDataSet::unlinkMaster()
{
    // The connections are cut before their handles are dropped; otherwise the old master would go
    // on calling masterChanged with no way left to stop it.
    for (auto& c : masterConnections_)
        QObject::disconnect(c);
    masterConnections_.clear();
    masterLinked_ = false;
    masterValues_.clear();
}

void TDataSet::linkToMaster()
{
    unlinkMaster();
    TDataSource* src = masterSource_;
    if (!src || splitFieldList(masterFields_).isEmpty())
        return;
    // Without index fields the detail's fields of the same names are used.
    if (splitFieldList(indexFieldNames_).isEmpty())
        indexFieldNames_ = masterFields_;
    linkCols_ = fieldIndexes(indexFieldNames_);  // throws for an unknown detail field
    // Set only after the detail fields were resolved, so an unknown name leaves the data set
    // unlinked and without connections.
    masterLinked_ = true;
    auto refresh = [this] { masterChanged(); };
    masterConnections_.push_back(connect(src, &TDataSource::DataSetChanged, this, [this] {
        unlinkMaster();
        linkToMaster();
        masterChanged();
    }));
    if (TDataSet* m = src->DataSet()) {
        // Moves, resets, row changes and state changes of the master all end in masterChanged,
        // which sorts out those that leave the link values alone.
        masterConnections_.push_back(connect(m, &TDataSet::currentChanged, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::layoutReset, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::rowChanged, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::stateChanged, this, refresh));
        masterConnections_.push_back(connect(m, &QObject::destroyed, this, [this] { unlinkMaster(); }));
    }
    // Current master values.
    masterValues_.clear();
    const QStringList mf = splitFieldList(masterFields_);
    TDataSet* m = src->DataSet();
    for (const QString& name : mf) {
        QVariant v;
        // With a closed or inserting master the value stays null, yet an entry is still added, so
        // masterValues_ keeps one entry for each master field, in the order of the list.
        if (m && m->Active() && m->State() != dsInsert) {
            TField* f = m->FindField(name);
            if (!f)
                DatabaseError(QStringLiteral("master field '%1' not found").arg(name));
            v = f->AsVariant();
        }
        masterValues_.push_back(v);
    }
}

void TDataSet::masterChanged()
{
    if (!Active() || !masterLinked_)
        return;
    std::vector<QVariant> values;
    TDataSet* m = MasterDataSet();
    for (const QString& name : splitFieldList(masterFields_)) {
        QVariant v;
        if (m && m->Active() && m->State() != dsInsert) {
            // Unlike in linkToMaster, a missing master field gives null here instead of an error.
            if (TField* f = m->FindField(name))
                v = f->AsVariant();
        }
        values.push_back(v);
    }
    // Null flags are compared as well, so a null is not taken for an equal empty or zero value.
    bool same = values.size() == masterValues_.size();
    for (size_t i = 0; same && i < values.size(); ++i)
        same = values[i] == masterValues_[i] && values[i].isNull() == masterValues_[i].isNull();
    // This return spares the detail a rebuild, and its pending edit a post, when the master
    // changes in fields outside the link.
    if (same)
        return;
    // The pending detail record is settled while masterValues_ still holds the old master's
    // values. If posting throws, they stay, and the next signal tries again.
    CheckBrowseMode();
    masterValues_ = values;
    rebuildAtFirst(true);
}
