/*
 * Passes statement runs and detail data set calls on to DataMdl and the SQL procedure runners.
 * Only the library run has logic of its own: it chooses between the plain list runner and a
 * piecewise run that carries bound values along.
 */
#include "core/node_staging.h"

#include "core/data_module.h"
#include "core/sql_proc_list.h"
#include "platform/db/ado.h"

void RunTabledocStatements(const BoundSql& statement)
{
    RunTabledocSQLProcList(statement);
}

void RunLibraryStatements(const BoundSql& statement)
{
    if (statement.params.isEmpty() && statement.literalParts.isEmpty()) {
        RunLibrarySQLProcList(statement.sql);
        return;
    }
    // Values from the parameter window are bound already: each statement of
    // the list gets its part of them.
    RunSQLProcList(statement.sql, [&statement](const QString& piece) {
        // Each piece asks for its missing values before it runs. A false answer leaves only this
        // call of the lambda, so that piece is skipped.
        BoundSql part = boundSqlPart(statement, piece);
        if (!PromptSQLParams(part))
            return;
        TADOQuery q;
        q.setConnection(DataMdl->ADOConnection);
        ApplyBoundSql(q, part);
        // A query is opened only to make it run; its rows are dropped at once.
        if (IsQueryStatement(part.sql)) {
            q.Open();
            q.Close();
        } else {
            q.ExecSQL();
        }
    });
}

TDataSet* AddDetailDataSet(const QString& name, const QString& connectionString, const QString& masterFields,
                           const QString& indexFieldNames)
{
    return DataMdl->AddNewTable(name, connectionString, masterFields, indexFieldNames);
}

TDataSet* FindDetailDataSet(const QString& name)
{
    return DataMdl->FindDetailAdoTable(name);
}

TDataSource* DetailDataSourceOf(const QString& name)
{
    return DataMdl->GetDetailDataSource(name);
}

void DeleteDetailDataSet(const QString& name)
{
    DataMdl->DelDetailTable(name);
}

QList<TDataSet*> DetailDataSets()
{
    QList<TDataSet*> out;
    // Gives an empty list while there is no data module.
    if (DataMdl)
        for (TADODataSet* ds : DataMdl->DetailDataSets())
            out << ds;
    return out;
}
