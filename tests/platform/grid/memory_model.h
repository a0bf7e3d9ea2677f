/*
 * Keeps a table in memory behind Qt's item model interface, so a test can steer and watch whatever
 * reads and edits it. Cells live in rows and the columns are described by fields_; data and
 * setData index both without a range check, so each row needs a value for every field. Reads go
 * through data and headerData, edits through setData, which stores a typed value and announces it.
 * Counters record the calls, and the refuse members make an operation answer false. The methods
 * that add, remove or replace rows and columns tell the views; changing rows directly does not.
 */
#pragma once
// A small in-memory table model that follows the grid's model contract
// (platform/grid/README.md): field names and kinds on the horizontal header,
// typed values in RawValueRole, text in DisplayRole/EditRole, setData with
// text converting to the field's type. It counts the calls the grid makes.
#include "platform/grid/grid_roles.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSet>
#include <QVariant>
#include <vector>

struct MemoryField {
    QString name;
    TGridFieldKind kind = TGridFieldKind::String;
    // Reported only by headerData: flags marks a read-only cell editable too, and setData still
    // writes to it.
    bool readOnly = false;
};

class MemoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemoryModel(std::vector<MemoryField> fields, QObject* parent = nullptr)
        : QAbstractTableModel(parent), fields_(std::move(fields)) {}

    std::vector<std::vector<QVariant>> rows;
    // Mutable because data and flags are const and still have to count. Calls with an invalid
    // index are counted as well.
    mutable long long dataCalls = 0;
    mutable long long flagsCalls = 0;
    // Counts calls that pass the role and index check, including those then refused or given text
    // that does not convert.
    int setDataCalls = 0;
    int submits = 0;
    int reverts = 0;
    QSet<int> refuseColumns;  // setData fails for these columns

    // A valid parent has no rows, since the table is flat and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(fields_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        ++dataCalls;
        if (!index.isValid())
            return {};
        const QVariant& v = rows[size_t(index.row())][size_t(index.column())];
        switch (role) {
        case RawValueRole:
            return v;
        case Qt::DisplayRole:
            // Only the shown text is replaced, even for an empty memo; EditRole falls outside this
            // test and gives the real text.
            if (fields_[size_t(index.column())].kind == TGridFieldKind::Memo)
                return QStringLiteral("(MEMO)");
            [[fallthrough]];
        case Qt::EditRole:
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return v.isNull() ? QString() : v.toString();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= int(fields_.size()))
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case FieldNameRole:
            return fields_[size_t(section)].name;
        case FieldTypeRole:
            return int(fields_[size_t(section)].kind);
        case FieldReadOnlyRole:
            return fields_[size_t(section)].readOnly;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        ++flagsCalls;
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        ++setDataCalls;
        if (refuseColumns.contains(index.column()))
            return false;
        // Kinds without a case below store the value just as it was given.
        QVariant typed = value;
        const QString text = value.toString();
        switch (fields_[size_t(index.column())].kind) {
        case TGridFieldKind::Integer:
        case TGridFieldKind::SmallInt: {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            // A null value clears the cell, but text that is no whole number leaves it unchanged
            // and emits nothing. "12" is stored as the number 12; "2.5" and an empty text return
            // false.
            if (!value.isNull() && !ok)
                return false;
            typed = value.isNull() ? QVariant() : QVariant(n);
            break;
        }
        case TGridFieldKind::Float: {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (!value.isNull() && !ok)
                return false;
            typed = value.isNull() ? QVariant() : QVariant(d);
            break;
        }
        default:
            break;
        }
        rows[size_t(index.row())][size_t(index.column())] = typed;
        emit dataChanged(index, index);
        return true;
    }

    bool refuseSubmit = false;
    bool submit() override { ++submits; return !refuseSubmit; }

    // The data set's cursor: moved by the grid, refused while refuseMove is set.
    int currentRecord = -1;
    bool refuseMove = false;
    // Emits no currentRecordChanged, unlike moveRecord, which stands for a move from the data
    // set's side and ignores refuseMove.
    Q_INVOKABLE bool setCurrentRecord(int row)
    {
        if (refuseMove)
            return false;
        currentRecord = row;
        return true;
    }
    void moveRecord(int row)
    {
        currentRecord = row;
        emit currentRecordChanged(row);
    }
    // Records the grid put into edit when typing started; refused while refuseEdit is set.
    std::vector<int> editedRecords;
    bool refuseEdit = false;
    Q_INVOKABLE bool editRecord(int row)
    {
        // Recorded before the answer, so a refused attempt shows up too.
        editedRecords.push_back(row);
        return !refuseEdit;
    }
    // The data set is about to post: the grid writes its open editor.
    void askForEditor() { emit commitEditorRequested(); }
signals:
    void currentRecordChanged(int row);
    void commitEditorRequested();

public:
    void revert() override { ++reverts; }

    void appendRow(std::vector<QVariant> row)
    {
        // The new row's number is the size before push_back: with three rows, first and last are
        // both 3.
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.push_back(std::move(row));
        endInsertRows();
    }
    void removeRowAt(int r)
    {
        beginRemoveRows({}, r, r);
        rows.erase(rows.begin() + r);
        endRemoveRows();
    }
    // Fields added behind the others (the rows get empty values for them).
    void appendFields(const std::vector<MemoryField>& more)
    {
        // The last column is inclusive: three fields and two more give 3 to 4. An empty list would
        // put last before first, so pass at least one field.
        beginInsertColumns({}, int(fields_.size()), int(fields_.size() + more.size()) - 1);
        fields_.insert(fields_.end(), more.begin(), more.end());
        for (auto& row : rows)
            row.resize(fields_.size());
        endInsertColumns();
    }
    void resetWith(std::vector<MemoryField> fields, std::vector<std::vector<QVariant>> newRows)
    {
        // Counters, refuse members and currentRecord keep their values through a reset.
        beginResetModel();
        fields_ = std::move(fields);
        rows = std::move(newRows);
        endResetModel();
    }

private:
    std::vector<MemoryField> fields_;
};
