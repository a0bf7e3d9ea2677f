/*
 * Runs bound statements on the data module's connections and keeps a list of the open node's
 * detail data sets. IsQueryStatement decides whether a text is opened for its rows or executed as
 * a command. The list holds guarded pointers, and each function that uses it first drops the
 * entries whose query has been deleted elsewhere. DataMdl must exist before statements are run or
 * detail data sets added, as it supplies the connections and owns the new objects.
 */
#include "dataview/node_staging.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/db/ado.h"

#include <memory>

namespace {
// The name is kept as the caller gave it and is the lookup key. The pointers turn null by
// themselves when their objects are deleted.
struct DetailEntry {
    QString name;
    QPointer<TADOQuery> query;
    QPointer<TDataSource> source;
};
QList<DetailEntry>& entries()
{
    static QList<DetailEntry> list;
    return list;
}
void dropFreed()
{
    // Runs backwards so that removing an entry does not shift those still to be checked. Only the
    // query decides; an entry whose source alone is gone remains.
    QList<DetailEntry>& l = entries();
    for (int i = l.size() - 1; i >= 0; --i)
        if (!l[i].query)
            l.removeAt(i);
}
// Takes the lowest free number: with prefix0 and prefix2 present the result is prefix1.
QString nextName(const QString& prefix)
{
    for (int n = 0;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!DataMdl->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return name;
    }
}
}  // namespace

void RunTabledocStatements(const BoundSql& statement)
{
    TADOQuery* doc = DataMdl->Tabledoc;
    doc->Close();
    if (IsQueryStatement(statement.sql)) {
        doc->setConnection(DataMdl->ADOConnectionOut);
        ApplyBoundSql(*doc, statement);
        doc->Open();
        return;
    }
    // A command gets its own temporary query, so Tabledoc keeps its previous statement and
    // connection.
    TADOQuery command;
    command.setConnection(DataMdl->ADOConnectionOut);
    ApplyBoundSql(command, statement);
    command.ExecSQL();
}

void RunLibraryStatements(const BoundSql& statement)
{
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    ApplyBoundSql(q, statement);
    if (IsQueryStatement(statement.sql)) {
        // The rows are not wanted, only the effect of running the statement.
        q.Open();
        q.Close();
    } else {
        q.ExecSQL();
    }
}

// The name may also be a whole query, which is then used as it stands. Duplicate names are not
// refused; lookups return the earliest entry.
TDataSet* AddDetailDataSet(const QString& name, const QString& connectionString, const QString& masterFields,
                           const QString& indexFieldNames)
{
    dropFreed();
    auto* q = new TADOQuery(DataMdl);
    q->setName(nextName(QStringLiteral("DetailTableTADODataSet")));
    q->DesignerData = name;
    if (connectionString.trimmed().isEmpty())
        q->setConnection(DataMdl->ADOConnectionOut);
    else
        q->setConnectionString(connectionString);
    // A closing bracket in a table name is doubled: a]b becomes [a]]b].
    BoundSql sql(IsQueryStatement(name) ? name : QStringLiteral("SELECT * FROM [%1]").arg(QString(name).replace(QLatin1Char(']'), QStringLiteral("]]"))));
    UpdateSQLConstValue(sql, SystemInfo.UserName);
    ApplyBoundSql(*q, sql);
    auto* source = new TDataSource(DataMdl);
    source->setObjectName(nextName(QStringLiteral("DetailTableDataSource")));
    source->setDataSet(q);
    entries().append({name, q, source});
    // The link to the master needs both field lists, and is set before opening so that the first
    // load already follows it.
    if (!masterFields.trimmed().isEmpty() && !indexFieldNames.trimmed().isEmpty()) {
        q->setMasterSource(DataMdl->DocSource);
        q->setMasterFields(masterFields);
        q->setIndexFieldNames(indexFieldNames);
    }
    q->Open();
    return q;
}

TDataSet* FindDetailDataSet(const QString& name)
{
    dropFreed();
    for (const DetailEntry& e : entries())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.query;
    return nullptr;
}

TDataSource* DetailDataSourceOf(const QString& name)
{
    dropFreed();
    for (const DetailEntry& e : entries())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.source;
    return nullptr;
}

// Removes at most one entry, the first whose name matches without regard to case; an unknown name
// does nothing.
void DeleteDetailDataSet(const QString& name)
{
    dropFreed();
    QList<DetailEntry>& l = entries();
    for (int i = 0; i < l.size(); ++i) {
        if (l[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        DetailEntry e = l.takeAt(i);
        // The source goes before the query it points to.
        delete e.source.data();
        delete e.query.data();
        // Empties the whole list of pending posts, not just those of this data set.
        if (DataMdl)
            DataMdl->PendingDetailPosts.clear();
        return;
    }
}

QList<TDataSet*> DetailDataSets()
{
    dropFreed();
    QList<TDataSet*> out;
    for (const DetailEntry& e : entries())
        out << e.query.data();
    return out;
}
