/*
 * Turns the definition tree into points on a series, and edited definitions back into the tree.
 * RefillSeries finds the series' key node, lets ReadSeriesDefinition turn its children into a
 * SeriesDefinition, resolves the data set through ChartDataAccess, then binds or plots.
 * WriteSeriesDefinition is the reverse and must lay the children down in the order the reader
 * walks them. Both pass stored texts through GetChartNodeSQL or SetChartNodeSQL, so a node's text
 * can be a mere marker for a row elsewhere.
 */
#include "reports/charts.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/chart/chart.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"
#include "core/sql_store.h"

namespace {

const QString kStoredMarker = QStringLiteral(":SQL");

QString modeText(TChartDataMode mode)
{
    switch (mode) {
    case TChartDataMode::Horizontal: return QStringLiteral("Horizontal");
    case TChartDataMode::Vertical: return QStringLiteral("Vertical");
    case TChartDataMode::Random: break;
    }
    return QStringLiteral("Random");
}

TDataSet* gridDataSet(TDBGridEh* grid)
{
    // A null grid or a model of another class ends as nullptr, which callers take as "no data
    // set".
    auto* model = grid ? qobject_cast<DataSetGridModel*>(grid->model()) : nullptr;
    return model ? model->dataSet() : nullptr;
}

// The data-set text of a data-set node: its own text, or the stored text.
QString dataSetText(const ChartDataAccess& access, const TTreeNode* node)
{
    if (!node)
        return QString();
    if (node->Text == kStoredMarker)
        return access.library ? GetChartNodeSQL(*access.library, node) : QString();
    return node->Text;
}

int recordNumberOf(const QString& text)
{
    // toInt gives 0 on failure, and 0 means the current record, so without the flag bad text would
    // plot the wrong record. " 12 " gives 12; "" and "1.5" throw.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' 不是有效的记录号").arg(text));
    return n;
}

}  // namespace

TDataSet* ChartDataAccess::DataSetOf(const QString& name) const
{
    if (name == kMasterTableName)
        return master;
    return detail ? detail(name) : nullptr;
}

ChartDataAccess CurrentNodeChartAccess(MainFrame& form)
{
    ChartDataAccess access;
    if (DataMdl) {
        access.library = DataMdl->ADOConnection;
        // The data set shown in the document grid comes first; Tabledoc is taken only when the
        // grid has none.
        access.master = gridDataSet(form.DBGridDocs);
        if (!access.master)
            access.master = DataMdl->Tabledoc;
    }
    // The lambda holds a reference to the form, so the access must not outlive it. The grid is
    // looked up at each call, not here.
    access.detail = [&form](const QString& name) { return gridDataSet(DataPageOf(form).GetCurDetailTablesDBGrid(name)); };
    return access;
}

TTreeNode* FindSeriesKeyNode(TTreeNodes& items, const QString& internalName)
{
    // Only top-level nodes are compared, so a field node that happens to carry the series' name is
    // not taken for its key.
    for (int i = 0; i < items.TopCount(); ++i)
        if (items.TopItem(i)->Text == internalName)
            return items.TopItem(i);
    return nullptr;
}

TTreeNode* FindFirstNodeWithText(TTreeNodes& items, const QString& text)
{
    for (TTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        if (node->Text == text)
            return node;
    return nullptr;
}

void SetChartNodeSQL(TADOConnection& library, TTreeNode* node, const QString& text)
{
    // StoreNodeSQL works on copies; if it throws, the node keeps its old text and data.
    QString nodeText = node->Text;
    int data = node->Data;
    StoreNodeSQL(library, nodeText, data, text);
    node->Text = nodeText;
    node->Data = data;
    if (node->Owner())
        node->Owner()->NodesChanged();
}

QString GetChartNodeSQL(TADOConnection& library, const TTreeNode* node)
{
    return node ? ReadNodeSQL(library, node->Text, node->Data) : QString();
}

bool ReadSeriesDefinition(const ChartDataAccess& access, const TTreeNode* key, SeriesDefinition& out)
{
    // Reset first, so a false return leaves defaults and nothing from an earlier read.
    out = SeriesDefinition();
    const TTreeNode* mode = key ? key->getFirstChild() : nullptr;
    if (!mode)
        return false;
    if (mode->Text == QLatin1String("Random")) {
        out.mode = TChartDataMode::Random;
        return true;
    }
    if (mode->Text == QLatin1String("Horizontal"))
        out.mode = TChartDataMode::Horizontal;
    else if (mode->Text == QLatin1String("Vertical"))
        out.mode = TChartDataMode::Vertical;
    else
        return false;
    // The data set hangs below the mode node, while the remaining values are the mode node's
    // siblings.
    out.dataSet = dataSetText(access, mode->getFirstChild());
    const TTreeNode* next = mode->getNextSibling();
    if (out.mode == TChartDataMode::Horizontal) {
        // Filled in order; a short list leaves the rest empty. Siblings "Name", "Price" give label
        // Name, X Price and no Y.
        QString* targets[] = {&out.labelField, &out.xField, &out.yField};
        for (QString* target : targets) {
            if (!next)
                break;
            *target = next->Text;
            next = next->getNextSibling();
        }
        return true;
    }
    if (next) {
        // Siblings "3", "Price", "Qty" give record 3 and the fields Price and Qty. With no sibling
        // the record stays 0 and no field is plotted.
        out.recordNumber = recordNumberOf(next->Text);
        for (next = next->getNextSibling(); next; next = next->getNextSibling())
            out.fields << next->Text;
    }
    return true;
}

TTreeNode* WriteSeriesDefinition(const ChartDataAccess& access, TTreeNodes& items, const QString& internalName,
                                 const SeriesDefinition& definition)
{
    TTreeNode* key = FindFirstNodeWithText(items, internalName);
    if (!key)
        key = items.Add(nullptr, internalName);
    // The SQLList row of the definition's long data-set text goes on with it.
    int storedRow = 0;
    // Read before the old children are deleted below, since the row number goes with them.
    if (const TTreeNode* mode = key->getFirstChild())
        if (const TTreeNode* ds = mode->getFirstChild(); ds && ds->Text == kStoredMarker)
            storedRow = ds->Data;
    items.BeginUpdate();
    // Ends the update on each way out, the exceptions below included.
    struct End {
        TTreeNodes& items;
        ~End() { items.EndUpdate(); }
    } end{items};
    while (key->getFirstChild())
        items.Delete(key->getFirstChild());
    TTreeNode* mode = items.AddChild(key, modeText(definition.mode));
    if (definition.mode == TChartDataMode::Random)
        return key;
    TTreeNode* ds = items.AddChild(mode, QString());
    if (!BeginsWithSelect(definition.dataSet)) {
        ds->Text = definition.dataSet.trimmed();
    } else {
        if (!access.library)
            throw EDatabaseError(QStringLiteral("没有打开信息库，不能保存数据表的SQL语句。"));
        // Marked as stored before the call, so that SetChartNodeSQL writes over the old row.
        if (storedRow) {
            ds->Text = kStoredMarker;
            ds->Data = storedRow;
        }
        SetChartNodeSQL(*access.library, ds, definition.dataSet);
    }
    if (definition.mode == TChartDataMode::Horizontal) {
        items.AddChild(key, definition.labelField);
        items.AddChild(key, definition.xField);
        items.AddChild(key, definition.yField);
    } else {
        items.AddChild(key, QString::number(definition.recordNumber));
        for (const QString& field : definition.fields)
            items.AddChild(key, field);
    }
    return key;
}

void MoveToRecordNumber(TDataSet& dataSet, int recordNumber)
{
    // Tested before the range, so 0 is accepted even for an empty data set. With 5 records, 5 is
    // accepted while 6 and -1 throw.
    if (recordNumber == 0)
        return;
    const int count = dataSet.RecordCount();
    if (recordNumber < 1 || recordNumber > count)
        throw EDatabaseError(QStringLiteral("记录号%1超出了数据表的记录范围（共%2条记录）。").arg(recordNumber).arg(count));
    dataSet.setRecNo(recordNumber);
}

void PlotRecordFields(TChartSeries& series, TDataSet& dataSet, const QStringList& fields)
{
    for (const QString& name : fields) {
        const TField* field = dataSet.FieldByName(name);
        // A NULL still takes a point, so the points stay in step with the field list.
        if (field->IsNull())
            series.Add(0, name);
        else
            series.Add(field->AsFloat(), name);
    }
}

void RefillSeries(const ChartDataAccess& access, TTreeNodes& items, TChartSeries& series)
{
    if (items.Count() == 0)
        return;
    TTreeNode* key = FindSeriesKeyNode(items, series.Name());
    if (!key)
        return;
    // Cleared before the definition is read, so an unknown mode or a bad record number leaves no
    // old points. The two returns above leave the series untouched.
    series.Clear();
    SeriesDefinition definition;
    if (!ReadSeriesDefinition(access, key, definition))
        return;
    switch (definition.mode) {
    case TChartDataMode::Random:
        series.FillSampleValues(10);
        return;
    case TChartDataMode::Horizontal: {
        TDataSet* ds = access.DataSetOf(definition.dataSet);
        series.SetBinding(ds, definition.labelField, definition.xField, definition.yField);
        return;
    }
    case TChartDataMode::Vertical: {
        TDataSet* ds = access.DataSetOf(definition.dataSet);
        // Bound without field names; the points are added one by one below.
        series.SetBinding(ds, QString(), QString(), QString());
        if (!ds || !ds->Active())
            return;
        // Must come before plotting, which reads the current record. The data set stays on this
        // record afterwards.
        MoveToRecordNumber(*ds, definition.recordNumber);
        PlotRecordFields(series, *ds, definition.fields);
        return;
    }
    }
}
