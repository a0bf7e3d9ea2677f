#include "core/sql_store.h"

#include "platform/db/ado.h"
#include "platform/text/text.h"

namespace {

const QString kStoredMarker = QStringLiteral(":SQL");

} // namespace

bool BeginsWithSelect(const QString& text)
{
    return text.trimmed().left(7).compare(QLatin1String("SELECT "), Qt::CaseInsensitive) == 0;
}

void StoreNodeSQL(TADOConnection& library, QString& nodeText, int& nodeData, const QString& sql)
{
    if (GbkByteLength(sql) <= kInlineSqlBytes && nodeText != kStoredMarker && BeginsWithSelect(sql)) {
        nodeText = sql;
        return;
    }
    TransactionGuard guard(library);
    TADOQuery query;
    query.setConnection(&library);
    query.SQL.setText(QStringLiteral("SELECT [ID] FROM [SQLList] WHERE [ID]=:ID"));
    query.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeData);
    query.Open();
    const bool exists = !query.IsEmpty();
    query.Close();
    if (exists) {
        library.Execute(QStringLiteral("UPDATE [SQLList] SET [SQL]=:SQL WHERE [ID]=:ID"),
                        {{QStringLiteral("SQL"), sql}, {QStringLiteral("ID"), nodeData}});
    } else {
        // A new row under the highest ID plus one, taken inside the transaction.
        query.SQL.setText(QStringLiteral("SELECT MAX([ID]) AS [MaxID] FROM [SQLList]"));
        query.Open();
        const int newId = query.Fields[0]->IsNull() ? 1 : query.Fields[0]->AsInteger() + 1;
        query.Close();
        library.Execute(QStringLiteral("INSERT INTO [SQLList] ([ID], [SQL]) VALUES (:ID, :SQL)"),
                        {{QStringLiteral("ID"), newId}, {QStringLiteral("SQL"), sql}});
        guard.commit();
        nodeData = newId;
        nodeText = kStoredMarker;
        return;
    }
    guard.commit();
    nodeText = kStoredMarker;
}

QString ReadNodeSQL(TADOConnection& library, const QString& nodeText, int nodeData)
{
    if (BeginsWithSelect(nodeText))
        return nodeText;
    TADOQuery query;
    query.setConnection(&library);
    query.SQL.setText(QStringLiteral("SELECT [SQL] FROM [SQLList] WHERE [ID]=:ID"));
    query.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeData);
    query.Open();
    QString result;
    if (!query.IsEmpty()) {
        query.Last();
        result = query.Fields[0]->AsString();
    }
    query.Close();
    return result;
}

void DeleteNodeSQL(TADOConnection& library, int& nodeData)
{
    library.Execute(QStringLiteral("DELETE FROM [SQLList] WHERE [ID]=:ID"), {{QStringLiteral("ID"), nodeData}});
    nodeData = 0;
}
