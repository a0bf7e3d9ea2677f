/*
 * Moves rows between a node's data set and a package file opened through ADO. Opening tries one
 * connection string after another on the caller's connection, which export and import then use.
 * Export makes its checks and builds the CREATE TABLE text before it begins a transaction, then
 * creates and fills the table inside it. Import has no transaction around the whole run: each row
 * is posted by itself, so a failure keeps the earlier ones.
 */
#include "exchange/transfer_package.h"

#include "platform/db/ado.h"
#include "platform/errors.h"

const char* const kPackageFilter = "传送包(*.Pak)|*.Pak|信息库(*.Qel)|*.Qel|所有文件(*.*)|*.*";

QStringList PackageConnectionStrings(const QString& path)
{
    // The path is set as a value, so a ";" or a quote in it stays part of it.
    QStringList out;
    for (const char* provider : {"Microsoft.Jet.OLEDB.4.0", "Microsoft.Jet.OLEDB.3.51"}) {
        ConnectionString cs;
        cs.setValue(QStringLiteral("Provider"), QString::fromLatin1(provider));
        cs.setValue(QStringLiteral("Data Source"), path);
        cs.setValue(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
        out << cs.text();
    }
    return out;
}

bool OpenPackage(TADOConnection& connection, const QString& path)
{
    for (const QString& cs : PackageConnectionStrings(path)) {
        // Each attempt starts from a closed connection, whatever the caller or the failed attempt
        // before it left open.
        connection.Close();
        connection.setConnectionString(cs);
        try {
            connection.Open();
            return true;
        } catch (const EDatabaseError&) {
        }
    }
    connection.Close();
    return false;
}

QStringList PackageTableNames(TADOConnection& connection) { return connection.TableNames(); }

QString PackageFileName(const QString& chosen)
{
    // Only the part after the last "/" is searched, so a dot in a folder does not count:
    // "/a.b/out" becomes "/a.b/out.Pak". Without a "/", lastIndexOf gives -1 and the whole text is
    // the name.
    const QString name = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('.')) ? chosen : chosen + QStringLiteral(".Pak");
}

int ExportToPackage(TADOConnection& package, const QString& table, TDataSet& node, const QList<CopyColumn>& columns,
                    ExportKind kind)
{
    const QString name = table.trimmed();
    CheckTransferTableName(name);
    if (!node.Active())
        throw EDatabaseError(QStringLiteral("当前信息节点没有打开的数据，不能导出。"));
    if (kind == ExportKind::CurrentRecord && node.currentRow() < 0)
        throw EDatabaseError(QStringLiteral("当前信息节点没有记录，不能导出当前记录。"));
    const QString create = CreateTableSql(name, columns, TypeMapForm::Outward);
    TransactionGuard tx(package);
    package.Execute(create);
    const int n = AppendRows(node, package, name, kind == ExportKind::CurrentRecord);
    tx.commit();
    return n;
}

int ImportFromPackage(TADOConnection& package, const QString& table, TDataSet& node, const RowProgress& progress)
{
    if (!node.Active())
        throw EDatabaseError(QStringLiteral("当前信息节点没有打开的数据，不能导入。"));
    TADOQuery rows;
    rows.setConnection(&package);
    // Keeps a ":" in the table name from being parsed as a parameter.
    rows.ParamCheck = false;
    // A "]" is doubled to stay inside the brackets: a]b gives [a]]b].
    rows.SQL.setText(QStringLiteral("SELECT * FROM [%1]").arg(QString(table).replace(QLatin1String("]"), QLatin1String("]]"))));
    rows.Open();
    rows.fetchAll();
    // Source field index and node field of each value that goes over.
    QList<QPair<int, TField*>> map;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        TField* target = node.FindField(rows.Fields[i]->FieldName());
        if (target && target->DataType() != ftAutoInc && !target->ReadOnly)
            map.append({i, target});
    }
    const int total = rows.rowCount();
    int done = 0;
    for (int row = 0; row < total; ++row) {
        try {
            node.Append();
            for (const auto& [index, field] : map) {
                // A null is written too, so it replaces anything the new record already holds in
                // that field.
                if (rows.isNullAt(row, index))
                    field->Clear();
                else
                    field->setAsVariant(rows.valueAt(row, index));
            }
            node.Post();
        } catch (const std::exception& e) {
            // An error from Cancel is swallowed so that the first error is the one reported.
            if (node.State() == dsInsert || node.State() == dsEdit) {
                try {
                    node.Cancel();
                } catch (...) {
                }
            }
            const auto* ex = dynamic_cast<const Exception*>(&e);
            QString why = ex ? ex->message() : QString::fromUtf8(e.what());
            if (dynamic_cast<const EAbort*>(&e))
                why = QStringLiteral("记录未能保存。");
            // A failure at row index 4 reports record 5 and 4 imported. The message goes in last,
            // so a "%1" within it is not replaced.
            throw EDatabaseError(QStringLiteral("导入第%1条记录时中止（之前的%2条记录已导入）：\n%3").arg(row + 1).arg(done).arg(why));
        }
        ++done;
        // Runs outside the try: an exception from the callback leaves unchanged, with this row
        // already posted.
        if (progress)
            progress(done, total);
    }
    return done;
}
