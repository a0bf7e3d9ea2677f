#pragma once
// The table model that TDBGridEh shows over a data set (the grid's contract,
// platform/grid/README.md): rows are the data set's visible records (the
// record being inserted included), columns its fields. Values are read from
// the data set's own storage on each call; nothing is copied.
//
// Besides the data set's own checks, the model can be made read-only (the
// node's rights): then no cell is editable and setData refuses, whatever the
// grid's settings are.
#include "platform/db/dataset.h"
#include "platform/grid/grid_roles.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

class TDataSource;

class DataSetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetGridModel(QObject* parent = nullptr);
    ~DataSetGridModel() override;

    // Shows the data set of a data source (followed when the source changes
    // its data set), or a data set directly.
    void setDataSource(TDataSource* source);
    void setDataSet(TDataSet* dataSet);
    TDataSet* dataSet() const { return dataSet_; }
    TField* fieldAt(int column) const;

    // Read-only by right: no cell is editable, setData refuses.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // While the data set is still reading its rows: one more slice now
    // (the grid asks when it shows the last row read).
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The grid moved to another record: the data set moves there (posting a
    // pending edit first). A refused move is reported and gives false.
    Q_INVOKABLE bool setCurrentRecord(int row);
    // The user started typing into a cell of this record: it goes into edit
    // (the navigator's post button is offered at once). A refused edit is
    // reported and gives false.
    Q_INVOKABLE bool editRecord(int row);
    bool submit() override;
    void revert() override;

    // Model calls since the last reset of the counter (for the benchmark:
    // the cost of a scroll step).
    mutable long long dataCalls = 0;

signals:
    // The data set's cursor moved in code.
    void currentRecordChanged(int row);
    // The data set is about to post, move, refresh or close: the grid writes
    // its open cell editor through setData and closes it.
    void commitEditorRequested();

private:
    void connectDataSet();
    void disconnectDataSet();
    bool report(const std::function<void()>& action);
    // Moves to the record of a row when needed and puts it into edit (throws).
    void editAt(int row);
    // The data set's record writer: the open editor's text goes to the field.
    void writeOpenEditor();

    QPointer<TDataSource> source_;
    QPointer<TDataSet> dataSet_;
    std::vector<QMetaObject::Connection> connections_;
    QMetaObject::Connection sourceConnection_;
    bool readOnly_ = false;
    bool moving_ = false;
    bool writingEditor_ = false;
    bool editorRefused_ = false;
    int columns_ = 0;
    int rows_ = 0;
};

// The grid's field kind of a data-set field type.
TGridFieldKind GridFieldKindOf(TFieldType type);
