/*
 * Builds CREATE TABLE text from the fields of an open data set and moves rows between databases
 * through parameterised inserts. CopyWholeTable chains the steps: it opens the source, builds the
 * statement, then creates and fills the table in one transaction of the target. AppendRows can
 * also fill an existing table by itself. The other functions check names and compare connection
 * strings.
 */
#include "exchange/type_map.h"

#include "core/column_types.h"
#include "core/schema.h"
#include "platform/db/ado.h"
#include "platform/errors.h"

#include <QFileInfo>

QString SQLTypeMap(TFieldType type, int size, TypeMapForm form)
{
    return ColumnTypeOfField(type, size, form == TypeMapForm::Inward);
}

QList<CopyColumn> CopyColumnsOf(const TDataSet& dataSet)
{
    QList<CopyColumn> out;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* f = dataSet.Fields[i];
        out.append({f->FieldName(), f->DataType(), f->Size()});
    }
    return out;
}

QString CreateTableSql(const QString& table, const QList<CopyColumn>& columns, TypeMapForm form)
{
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("信息表%1没有字段，不能建立。").arg(table));
    QStringList defs;
    for (const CopyColumn& c : columns) {
        const QString type = SQLTypeMap(c.type, c.size, form);
        if (type.isEmpty())
            throw EDatabaseError(QStringLiteral("信息表%1的字段%2的数据类型（%3）不能在其它数据库中建立。")
                                     .arg(table, c.name, FieldTypeName(c.type)));
        // No separator is added because the type text brings its own leading blank.
        defs << BracketName(c.name) + type;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(BracketName(table), defs.join(QLatin1Char(',')));
}

void CheckTransferTableName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("请输入信息表的名称。"));
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            throw EDatabaseError(QStringLiteral("信息表名称中不能含有控制字符。"));
}

int AppendRows(TDataSet& source, TADOConnection& target, const QString& table, bool currentOnly, const RowProgress& progress)
{
    // The target's columns drive the matching, so source fields without a column there are left
    // out of the copy.
    const QList<TTableColumnInfo> columns = target.TableColumns(table);
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("找不到信息表%1。").arg(table));
    QStringList names, markers, autoNumbers;
    QList<int> fieldIndex;
    for (const TTableColumnInfo& c : columns) {
        const TField* f = source.FindField(c.Name);
        if (!f)
            continue;
        // Numbered by the fields matched so far, so skipped columns leave no gap: if the second of
        // three columns has no source field, the third gets :v1.
        markers << QStringLiteral(":v%1").arg(fieldIndex.size());
        names << BracketName(c.Name);
        fieldIndex << f->Index();
        if (c.AutoInc)
            autoNumbers << c.Name;
    }
    // With no column in common, each source row still yields one row made of defaults.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(BracketName(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(BracketName(table), names.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));

    // The rows must all be loaded before they are counted, or the loop and the progress total
    // would stop short.
    source.fetchAll();
    int first = 0, end = source.rowCount();
    if (currentOnly) {
        first = source.currentRow();
        end = first + 1;
    }
    const int total = qMax(0, end - first);
    SqlParams params;
    for (int i = 0; i < fieldIndex.size(); ++i)
        params.append({QStringLiteral("v%1").arg(i), QVariant()});
    int done = 0;
    for (int row = first; row < end; ++row) {
        for (int i = 0; i < fieldIndex.size(); ++i) {
            // A typed null is replaced by a plain invalid QVariant, so nulls reach the insert in
            // one form.
            const QVariant v = source.isNullAt(row, fieldIndex[i]) ? QVariant() : source.valueAt(row, fieldIndex[i]);
            params[i].value = v.isNull() ? QVariant() : v;
        }
        target.Execute(sql, params);
        ++done;
        // Reports at each hundredth row and at the last: 250 rows give 100, 200 and 250. With no
        // rows there is no call.
        if (progress && (done % 100 == 0 || done == total))
            progress(done, total);
    }
    for (const QString& c : autoNumbers)
        target.MoveAutoNumberPast(table, c);
    return done;
}

int CopyWholeTable(TADOConnection& source, const QString& sourceTable, TADOConnection& target, const QString& targetTable,
                   TypeMapForm form, const RowProgress& progress)
{
    TADOQuery rows;
    rows.setConnection(&source);
    // Keeps a colon inside the table name from being parsed as a parameter.
    rows.ParamCheck = false;
    rows.SQL.setText(QStringLiteral("SELECT * FROM %1").arg(BracketName(sourceTable)));
    rows.Open();
    // Built before the transaction begins, so an unsupported field type fails without touching the
    // target.
    const QString create = CreateTableSql(targetTable, CopyColumnsOf(rows), form);
    TransactionGuard tx(target);
    target.Execute(create);
    const int n = AppendRows(rows, target, targetTable, false, progress);
    tx.commit();
    return n;
}

QString FindTableName(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

bool SameDatabase(const QString& connectionStringA, const QString& connectionStringB)
{
    const ConnectionString a(connectionStringA), b(connectionStringB);
    const QString pa = a.value(QStringLiteral("Provider")), pb = b.value(QStringLiteral("Provider"));
    if (IsJetProvider(pa) || IsJetProvider(pb)) {
        if (!IsJetProvider(pa) || !IsJetProvider(pb))
            return false;
        // Canonical paths resolve links and relative parts. They are empty for a file that does
        // not exist, hence the test below: two missing files do not count as the same.
        const QString fa = QFileInfo(a.value(QStringLiteral("Data Source")).trimmed()).canonicalFilePath();
        const QString fb = QFileInfo(b.value(QStringLiteral("Data Source")).trimmed()).canonicalFilePath();
        return !fa.isEmpty() && fa == fb;
    }
    if (pa.compare(pb, Qt::CaseInsensitive) != 0)
        return false;
    auto same = [&](const char* key, const QString& fallback = QString()) {
        const QString k = QString::fromLatin1(key);
        return a.value(k, fallback).trimmed().compare(b.value(k, fallback).trimmed(), Qt::CaseInsensitive) == 0;
    };
    // A missing host or port counts as the default, so a string without them matches one naming
    // localhost and 5432. The database name is compared with case, because PostgreSQL
    // distinguishes it.
    if (pa.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return same("Host", QStringLiteral("localhost")) && same("Port", QStringLiteral("5432")) &&
               a.value(QStringLiteral("Database")) == b.value(QStringLiteral("Database"));
    return same("DSN") && same("Driver") && same("Database");
}
