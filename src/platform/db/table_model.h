#pragma once
// A table model for grids over a data set: rows and values are read from the
// data set's own storage (no copies), so a grid over a million rows costs
// nothing extra. Follows the data set's change notifications.
#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetTableModel(QObject* parent = nullptr);
    // Shows the data set of a data source (followed when it changes), or a data set directly.
    void setDataSource(TDataSource* source);
    void setDataSet(TDataSet* dataSet);
    TDataSet* dataSet() const { return dataSet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // While the data set is still reading its rows: one more slice now
    // (the views ask when they show the last row read).
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's text; EditRole: its value; TextAlignmentRole: numbers right.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, puts the data set into edit mode and assigns the
    // value (the record is posted when the cursor leaves it, or by Post).
    // A value that does not fit gives false and leaves the record unchanged.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The field shown in a column.
    TField* fieldAt(int column) const;
    // Last error of setData, for the grid to show.
    QString lastError() const { return lastError_; }

signals:
    // The data set's current record moved to this row (-1: none).
    void currentRowChanged(int row);

private:
    void connectDataSet();
    // The row count the views know: changed only inside the model's
    // announcements, as views require.
    void countRows();
    int rows_ = 0;
    QPointer<TDataSource> source_;
    QPointer<TDataSet> dataSet_;
    std::vector<QMetaObject::Connection> connections_;
    QMetaObject::Connection sourceConnection_;
    QString lastError_;
};
