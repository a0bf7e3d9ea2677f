#include "inputdesign/help_source.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "core/schema.h"
#include "dataview/grid_input_help.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "rules/sql_text.h"

#include <QRegularExpression>

namespace {

QStringList fieldNamesOf(const TDataSet& ds)
{
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields[i]->FieldName();
    return names;
}

TADODataSet& resetHelpRows(const QString& connection)
{
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    if (other.Connected())
        other.Close();
    other.setConnectionString(connection.isEmpty() ? DataMdl->ADOConnectionOut->ConnectionString() : connection);
    TADODataSet& rows = *DataMdl->ADODataSetother;
    rows.Close();
    rows.setFiltered(false);
    rows.setFilter(QString());
    rows.setCommandText(QString());
    return rows;
}

}  // namespace

bool IsSelectSource(const QString& text)
{
    return text.trimmed().left(7).toUpper() == QLatin1String("SELECT ");
}

QStringList OpenHelpSourceTable(const QString& table)
{
    // The node row of that table says which connection holds it (an exact name, bound).
    QString connection;
    TADOQuery& q = *DataMdl->ADOQuery;
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT Connection FROM Template WHERE TableName = :T"));
    q.Parameters.ParamByName(QStringLiteral("T"))->setValue(table);
    q.Open();
    if (!q.IsEmpty())
        connection = q.FieldByName(QStringLiteral("Connection"))->AsString();
    q.Close();
    TADODataSet& rows = resetHelpRows(connection);
    rows.setCommandText(QStringLiteral("SELECT * FROM ") + BracketName(table));
    rows.Open();
    return fieldNamesOf(rows);
}

bool OpenHelpSourceStatement(const QString& text, TDataSet* own, QStringList& fields)
{
    TADODataSet& rows = resetHelpRows(QString());
    const QString trimmed = text.trimmed();
    const QStringList lines = trimmed.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.first().trimmed().toUpper() == QLatin1String("<SCRIPT>")) {
        QStringList body;
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].trimmed().toUpper() != QLatin1String("</SCRIPT>"))
                body << lines[i];
        // The script gives the help data set its statement.
        DataMdl->RunScript(body.join(QStringLiteral("\r\n")).trimmed());
    } else {
        rows.setCommandText(trimmed);
    }
    const QString command = rows.CommandText();
    if (command.isEmpty())
        return false;
    // Every value is bound, never written into the statement.
    QList<TDataSet*> lookup{own, DataMdl->Tabledoc};
    if (MainForm)
        for (int i = 0, n = MainForm->GetCurDetailTablesCount(); i < n; ++i)
            lookup << DataMdl->FindDetailAdoTable(MainForm->GetCurDetailTablesName(i));
    BoundHelpStatement bound = BindHelpStatement(command, lookup);
    if (!bound.ok()) {
        rows.setCommandText(QString());
        MessageBox(MissingHelpParameterMessage(bound.missingName), MissingHelpParameterCaption(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (MainForm)
        MainForm->UpdateSQLConstValue(bound.statement);
    rows.setCommandText(bound.statement.sql);
    ApplyBoundValues(rows.Parameters, bound.statement);
    rows.Open();
    fields = fieldNamesOf(rows);
    return true;
}
