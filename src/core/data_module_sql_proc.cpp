// The data module's statement runners of SQL procedure lists: the record
// runner of the data-set procedures and the runner of the SQL rules.
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/system_info.h"
#include "core/sql_proc_list.h"

namespace {

bool fieldValue(TDataSet* d, const QString& name, QVariant& value)
{
    if (!d || !d->Active())
        return false;
    TField* f = d->FindField(name);
    if (!f)
        return false;
    value = f->IsNull() ? QVariant() : f->AsVariant();
    return true;
}

// The value of `name` in the open node's master record, else in the current
// record of one of its detail data sets.
bool openNodeValue(const TDataMdl& dm, const QString& name, QVariant& value)
{
    if (fieldValue(dm.Tabledoc, name, value))
        return true;
    const int n = dm.Node().GetCurDetailTablesCount();
    for (int i = 0; i < n; ++i)
        if (fieldValue(dm.FindDetailAdoTable(dm.Node().GetCurDetailTablesName(i)), name, value))
            return true;
    return false;
}

QString connectionStringOf(TDataSet* d)
{
    auto* ado = qobject_cast<TCustomADODataSet*>(d);
    if (!ado)
        throw EDatabaseError(QStringLiteral("the data set has no database connection"));
    QString cs = ado->ConnectionString();
    if (cs.isEmpty() && ado->Connection())
        cs = ado->Connection()->ConnectionString();
    return cs;
}

void reconnect(TADOConnection& c, const QString& connectionString)
{
    // Pointed at the same database already: nothing to do (the connection
    // shares the session of the data set's connection either way).
    if (c.Connected() && c.ConnectionString() == connectionString)
        return;
    c.Close();
    c.setConnectionString(connectionString);
    c.Open();
}

}  // namespace

void TDataMdl::ExeSQLProcList(TDataSet* DataSet, const QString& List)
{
    RunSQLProcList(List, [&](const QString& s) { ExeSQLProc(DataSet, s); });
}

void TDataMdl::ExeSQLProc(TDataSet* DataSet, const QString& Statement)
{
    reconnect(*ADOConnectionForSQLProc, connectionStringOf(DataSet));
    BoundSql b(Statement);
    auto lookup = [&](const QString& name, QVariant& value) {
        if (fieldValue(DataSet, name, value)) {
            if (OnStatusText)
                OnStatusText(QStringLiteral("准备"));
            return true;
        }
        return openNodeValue(*this, name, value);
    };
    if (!BindRecordParams(b, lookup, true))
        return;
    UpdateSQLConstValue(b, SystemInfo.UserName);
    ApplyBoundSql(*ADOCommandForSQLProc, b);
    // The placeholders the database itself reads take the firing record's
    // field of the same name.
    ADOCommandForSQLProc->RefreshParameters();
    FillReportedParams(ADOCommandForSQLProc->Parameters,
                       [&](const QString& name, QVariant& value) { return fieldValue(DataSet, name, value); });
    ADOCommandForSQLProc->Execute();
}

void TDataMdl::ExeCVSQLProcList(TDataSet* DataSet, const QString& List)
{
    RunSQLProcList(List, [&](const QString& s) { ExeCVSQLProc(DataSet, s); });
}

void TDataMdl::ExeCVSQLProc(TDataSet* DataSet, const QString& Statement)
{
    reconnect(*ADOConnectionSQLCV, ADOConnectionOut->ConnectionString());
    ADOQuerySQLCV->Close();
    BoundSql b(Statement);
    UpdateSQLConstValue(b, SystemInfo.UserName);
    auto lookup = [&](const QString& name, QVariant& value) {
        if (DelRecord.Held && DataSet && DataSet->FindField(name)) {
            for (int i = 0; i < DelRecord.FieldNames.size(); ++i)
                if (DelRecord.FieldNames[i].compare(name, Qt::CaseInsensitive) == 0) {
                    const QString v = DelRecord.Values.value(i);
                    value = v.isNull() ? QVariant() : QVariant(v);
                    return true;
                }
        }
        if (fieldValue(DataSet, name, value))
            return true;
        return openNodeValue(*this, name, value);
    };
    BindRecordParams(b, lookup, false);
    ADOQuerySQLCV->Parameters.Clear();
    ApplyBoundSql(*ADOQuerySQLCV, b);
    ADOQuerySQLCV->RefreshParameters();
    FillReportedParams(ADOQuerySQLCV->Parameters, [&](const QString& name, QVariant& value) {
        return DataSet && DataSet->FindField(name) && lookup(name, value);
    });
    if (IsQueryStatement(b.sql))
        ADOQuerySQLCV->Open();
    else
        ADOQuerySQLCV->ExecSQL();
}
