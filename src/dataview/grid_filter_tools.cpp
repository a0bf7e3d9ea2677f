/*
 * Works on the data sets of the shared data module: it swaps filters with a rollback, reads a
 * field's distinct values over a second connection, and turns calculator lines into UPDATE
 * statements run one by one. A calculator run takes its source from the current template, builds a
 * statement per line, has the user answer the markers left in it, and executes it on ADOQueryOut.
 * The answer typed last is handed on as the default of the next question. Tabledoc supplies the
 * field types; it is reopened when a run ends early after writing, while a completed run returns
 * without reopening it.
 */
#include "dataview/grid_filter_tools.h"
#include "core/node_memo.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "dataview/node_statement.h"
#include "platform/db/ado.h"
#include "platform/db/sql_params.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"

namespace {
// LIMIT on the library's engines, TOP elsewhere.
bool usesTopSyntax(const TADOConnection& connection)
{
    const QString provider = connection.Provider().trimmed();
    return !(IsJetProvider(provider) || provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0);
}

void reopen(TDataSet& ds)
{
    ds.Close();
    ds.Open();
}
}  // namespace

void ApplyFilterText(TDataSet& ds, const QString& text)
{
    const QString oldText = ds.Filter();
    const FilterNode oldNode = ds.FilterNodeInUse();
    const bool oldOn = ds.Filtered();
    try {
        ds.setFilter(text);
        ds.setFiltered(true);
    } catch (...) {
        // A failure while restoring is swallowed, so the caller receives the error that the new
        // text raised and not a second one.
        try {
            ds.setFiltered(false);
            // A filter may be held as a node without a text. Only then is the node put back; in
            // the other cases the old text is, even when it is empty.
            if (oldText.isEmpty() && !oldNode.isEmpty())
                ds.setFilterNode(oldNode);
            else
                ds.setFilter(oldText);
            ds.setFiltered(oldOn);
        } catch (...) {
        }
        throw;
    }
}

FilterNode FilterInEffect(const TDataSet& ds)
{
    return ds.Filtered() ? ds.FilterNodeInUse() : FilterNode();
}

FieldTypeFn FieldTypesOf(const TDataSet& ds)
{
    // The returned function holds `ds` by reference and looks the field up at each call, so it
    // must not outlive the data set.
    return [&ds](const QString& name) {
        TField* f = ds.FindField(name);
        return f ? f->DataType() : ftUnknown;
    };
}

QStringList TabledocFieldValues(const QString& field, int limit)
{
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    const QString fieldText = field.trimmed();
    // A blank name, a closed Tabledoc and an unknown field all end in an empty list before the
    // second connection is touched.
    TField* f = !fieldText.isEmpty() && doc->Active() ? doc->FindField(fieldText) : nullptr;
    if (!f)
        return {};
    dm.ADOConnectionOther->Close();
    dm.ADOConnectionOther->setConnectionString(dm.ADOConnectionOut->ConnectionString());
    dm.ADOConnectionOther->Open();
    const BoundSql source = CurrentStatement(*doc);
    BoundSql values(DistinctValuesQuery(source.sql, f->FieldName(), limit, usesTopSyntax(*dm.ADOConnectionOther)));
    // The distinct query is built from the current statement's text, so that statement's bound
    // values have to come along for its placeholders.
    values.params = source.params;
    TADOQuery& q = *dm.ADOQueryOther;
    q.Close();
    q.Parameters.Clear();
    ApplyBoundSql(q, values);
    q.Open();
    QStringList items;
    for (q.First(); !q.Eof(); q.Next())
        items << q.Fields[0]->AsString();
    q.Close();
    return items;
}

// A cancel can leave the statement partly bound, so the caller has to discard it; answers given
// before the cancel stay in `lastText`.
bool AskCalculatorParameters(BoundSql& statement, QString& lastText)
{
    for (const QString& name : SqlMarkerNames(statement.sql)) {
        QString value = lastText;
        if (!InputQuery(QStringLiteral("请确定条件"), QLatin1Char('"') + name + QStringLiteral("\"的值为：    "), value))
            return false;
        lastText = value;
        bindMarker(statement, name, value);
    }
    return true;
}

void RunCalculatorStatement(TADOQuery& query, const BoundSql& statement)
{
    query.Close();
    query.SQL.Clear();
    query.Parameters.Clear();
    ApplyBoundSql(query, statement);
    query.ExecSQL();
}

bool RunNodeCalculators(const QString& calculators, const FilterNode& filter, QString& paramDefault)
{
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    const FieldTypeFn types = FieldTypesOf(*doc);
    const QString tableName = CurrentTemplateText(QStringLiteral("TableName"));
    // A ReType of 0, or one that is no number, goes through TableNodeStatement; with other values
    // the TableName text itself is the source.
    BoundSql source(CurrentTemplateValue(QStringLiteral("ReType")).toInt() == 0 ? TableNodeStatement(tableName) : tableName);
    ::UpdateSQLConstValue(source, SystemInfo.UserName);
    // Counts executed statements. With three lines and a cancel at the second one's question it is
    // 1: the first update stands and Tabledoc is reopened.
    int ran = 0;
    try {
        for (const QString& line : NodeMemoLines(calculators)) {
            if (line.trimmed().isEmpty())
                continue;
            BoundSql statement = CalculatorUpdate(source, line, filter, types);
            if (!AskCalculatorParameters(statement, paramDefault)) {
                if (ran > 0)
                    reopen(*doc);
                return false;
            }
            RunCalculatorStatement(*dm.ADOQueryOut, statement);
            ++ran;
        }
    } catch (...) {
        if (ran > 0) {
            try {
                reopen(*doc);
            } catch (...) {
            }
        }
        throw;
    }
    return true;
}

void ShowGridFields(TDBGridEh& grid, TDataSet& ds, const QStringList& fields, bool plainFormats)
{
    grid.Columns.Clear();
    for (const QString& fieldName : fields) {
        TField* f = ds.FindField(fieldName);
        if (!f)
            continue;
        TColumnEh* c = grid.Columns.Add();
        c->SetFieldName(f->FieldName());
        if (plainFormats) {
            // Mask and format belong to the data set's field and not to the grid column, so
            // clearing them outlasts this set of columns.
            f->EditMask.clear();
            switch (f->DataType()) {
            case ftInteger: case ftBCD: case ftFloat: case ftAutoInc: case ftDateTime: f->DisplayFormat.clear(); break;
            default: break;
            }
        }
        if (c->Width() > 200)
            c->SetWidth(200);
    }
}
