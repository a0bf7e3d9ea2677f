/*
 * Carries records into and out of the data sets behind grids. For an import, a FieldMap pairs
 * target with source fields, MapEqualNames can prefill it, and ImportRecords appends one target
 * record per source record. ImportRecords does not consult ImportRefusal, so permission has to be
 * asked for beforehand. ExportGridToCsv goes the other way, from a grid's visible columns to a
 * file, and shares no state with the import.
 */
#include "exchange/grid_import.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "core/node_power.h"
#include "platform/grid/dataset_grid_model.h"
#include "exchange/csv_dataset.h"
#include "platform/db/dataset.h"
#include "platform/grid/db_grid_eh.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

// Only an exact match counts here, so target "Name" is not paired with source "name". Rows without
// a match keep whatever Source they had.
void MapEqualNames(FieldMap& map, const QStringList& sourceNames)
{
    for (FieldMapRow& row : map)
        if (sourceNames.contains(row.Target, Qt::CaseSensitive))
            row.Source = row.Target;
}

ImportResult ImportRecords(TDataSet& source, TDataSet& target, const FieldMap& map,
                           const std::function<bool(int, int)>& progress)
{
    ImportResult result;
    // The pairs of fields, found once: the source by its name without regard
    // to case, the target as the map names it.
    struct Pair {
        int source;
        int target;
        bool text;
    };
    std::vector<Pair> pairs;
    for (const FieldMapRow& row : map) {
        if (row.Source.isEmpty())
            continue;
        TField* from = source.FindField(row.Source);
        TField* to = target.FindField(row.Target);
        // Pairs with an unknown field are dropped without a message, and auto-increment targets
        // are left for the database to number.
        if (!from || !to || to->DataType() == ftAutoInc)
            continue;
        pairs.push_back({from->Index(), to->Index(), IsTextFieldType(to->DataType()) || IsMemoFieldType(to->DataType())});
    }
    const int count = source.RecordCount();
    // The target may go away while events run between records (the node
    // closed from elsewhere): it is checked before every record.
    QPointer<TDataSet> guard(&target);
    source.First();
    int position = 0;
    while (!source.Eof()) {
        ++position;
        // Called before the record is written, with a count starting at 1. A false at position 5
        // therefore ends with imported = 4, and those four records stay in the target.
        if (progress && !progress(position, count)) {
            result.cancelled = true;
            break;
        }
        // Has to follow the progress call, because the callback may run events that close or
        // destroy the target.
        if (!guard || !guard->Active())
            throw EDatabaseError(QStringLiteral("导入的目标表格已经关闭，已导入%1条记录。").arg(result.imported));
        target.Append();
        try {
            if (target.State() != dsInsert && target.State() != dsEdit)
                target.Edit();
            for (const Pair& p : pairs) {
                TField* from = source.Fields[p.source];
                TField* to = target.Fields[p.target];
                // Null is handled first so that it stays null; read as text, it would end up as an
                // empty string in a text field.
                if (from->IsNull())
                    to->Clear();
                else if (p.text)
                    to->setAsString(from->AsString());
                else
                    to->setAsVariant(from->AsVariant());
            }
            target.Post();
        } catch (...) {
            // Drops the half-filled record before passing the error on; records posted earlier
            // remain. The guard is tested again because the target itself may have gone during the
            // edit.
            if (guard && (guard->State() == dsInsert || guard->State() == dsEdit))
                guard->Cancel();
            throw;
        }
        ++result.imported;
        source.Next();
    }
    return result;
}

// Returns the message to show, or an empty string when the import may go ahead. The right and the
// data set's state are tested first; then the main table follows the template's NoAppend, while a
// detail table follows its read-only setting and the visibility of its insert button.
QString ImportRefusal(TDataSet& target, const QString& gridName)
{
    const QString noInsert = QStringLiteral("本信息禁止更新");
    if (!CanDo(NodeAction::EditGrid, CurrentNodeId()) || !target.Active() || !target.CanModify())
        return RefusedActionMessage(NodeAction::EditGrid);
    if (gridName == QStringLiteral("(主表)")) {
        if (CurrentTemplateValue(QStringLiteral("NoAppend")).toBool())
            return noInsert;
    } else if (DataMdl) {
        CurrentNode& node = DataMdl->Node();
        if (node.GetCurDetailTablesReadOnly(gridName))
            return RefusedActionMessage(NodeAction::EditGrid);
        if (!node.GetCurDetailTablesDBNavigatorButtonsVisible(gridName, QStringLiteral("nbInsert")))
            return noInsert;
    }
    return {};
}

void ExportGridToCsv(TDBGridEh& grid, const QString& path, const std::function<bool(int, int)>& progress)
{
    auto* model = qobject_cast<DataSetGridModel*>(grid.model());
    TDataSet* data = model ? model->dataSet() : nullptr;
    if (!data || !data->Active())
        throw EDatabaseError(QStringLiteral("表格没有数据。"));
    // Loads the remaining records first, so that the row count below covers the whole data set.
    data->fetchAll();
    // The records are gathered in a work file beside the target; the target
    // is replaced only by the finished file.
    const QFileInfo info(path);
    // For "a.csv" the work file is ".a.csv." plus six generated characters, in the same folder.
    // QTemporaryFile deletes it when this function ends, also after an error or a cancel.
    QTemporaryFile work(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!work.open())
        throw EInOutError(QStringLiteral("不能写入文件%1：%2").arg(QDir::toNativeSeparators(path), work.errorString()));
    // Only the reserved name is needed from here on; closing lets the CSV data set open the file
    // itself.
    work.close();
    // The visible columns whose field the data set has.
    std::vector<int> fields;
    TCSVDataSet csv;
    csv.setFileName(work.fileName());
    for (int i = 0; i < grid.Columns.Count(); ++i) {
        const TColumnEh* column = grid.Columns[i];
        if (!column->Visible())
            continue;
        TField* f = data->FindField(column->FieldName());
        if (!f)
            continue;
        // Entry k of this vector and CSV field k are added together and must stay in step. With
        // columns A, B, C at data set indexes 0, 1, 2 and B hidden, the vector is {0, 2} and the
        // CSV has fields 0 and 1.
        fields.push_back(f->Index());
        csv.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    }
    csv.CreateCSVFile();
    const int rows = data->rowCount();
    for (int r = 0; r < rows; ++r) {
        // Cancelling leaves before SaveToFile, so an existing file at the target path keeps its
        // old contents.
        if (progress && !progress(r + 1, rows))
            Abort();
        csv.Append();
        for (size_t k = 0; k < fields.size() && int(k) < csv.FieldCount(); ++k) {
            const QString text = FieldValueText(data->valueAt(r, fields[k]));
            if (!text.isEmpty())
                csv.Fields[int(k)]->setAsString(text);
        }
        csv.Post();
    }
    csv.SaveToFile(path);
    csv.Close();
}
