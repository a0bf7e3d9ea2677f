#pragma once
// The current parameter values: what the parameter windows (and "@P" command
// links) collected, one entry per parameter control, in control order. Each
// entry holds the data set it belongs to ("(主表)" for the node's master data
// set, a detail table's name or statement, or empty), the parameter name
// without its colon (empty for an unbound control) and the value text.
//
// One process-wide table, `ParameterTable`, touched from the GUI thread only.
// It starts empty; a writer always replaces the whole table, and opening
// another node leaves it as it is.
#include <QList>
#include <QString>
#include <QVariant>

struct ParameterEntry {
    QString DataSet;
    QString Name;
    QString Value;
    // The value as its control typed it (a date picker's QDate); invalid: the
    // text Value is the value. Statements bind this one.
    QVariant Typed = {};
    // A masked control's value: a secret, never put into a web address.
    bool Secret = false;
};

class TParameterTable {
public:
    // The data set name of the node's master data set.
    static QString MasterDataSet() { return QStringLiteral("(主表)"); }

    int Count() const { return int(entries_.size()); }
    bool IsEmpty() const { return entries_.isEmpty(); }
    const ParameterEntry& Entry(int i) const { return entries_.at(i); }
    const QList<ParameterEntry>& Entries() const { return entries_; }

    void Clear() { entries_.clear(); }
    // Replaces the whole table, as every writer does.
    void Assign(QList<ParameterEntry> entries) { entries_ = std::move(entries); }
    void Append(const QString& dataSet, const QString& name, const QString& value);

    // True when the entry belongs to `dataSet`: names compared trimmed and
    // without regard to case.
    static bool BelongsTo(const ParameterEntry& entry, const QString& dataSet);
    // The entries of `dataSet` that name a parameter, in table order.
    QList<ParameterEntry> EntriesOf(const QString& dataSet) const;
    // The first entry of `dataSet` for parameter `name` (names compared trimmed
    // and without regard to case), or nullptr.
    const ParameterEntry* Find(const QString& dataSet, const QString& name) const;

private:
    QList<ParameterEntry> entries_;
};

extern TParameterTable ParameterTable;
