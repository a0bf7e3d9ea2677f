/*
 * Converts an Access file into a new library in one pass. Table names are checked first, then an
 * empty library is made under a reserved temporary name. Inside one transaction each table is
 * created and filled, the system tables are brought up to date, and one node per table is added;
 * the nodes come last because they are rows of Template. The file gets the target's name only
 * after commit and close. An exception after the name was reserved removes the temporary file and
 * goes on to the caller.
 */
#include "dataview/access_conversion.h"

#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Being a function-local static, the hook is constructed on first use, so it can be set whatever
// the initialisation order. An empty hook means none is installed.
ConversionStageHook& stageHook()
{
    static ConversionStageHook hook;
    return hook;
}

void stage(const QString& what, const std::function<void(const QString&)>& status)
{
    // The caller's status function hears the step before the hook does. An exception from either
    // one leaves through here and ends the conversion.
    if (status)
        status(what);
    if (stageHook())
        stageHook()(what);
}

// The table with its columns, NOT NULL where the Access column requires a
// value, its primary key and its indexes. An auto-number stays the table's
// numbering key when it is the primary key (or there is none); otherwise it
// keeps its values as a plain number beside the Access key.
void createTable(TADOConnection& db, const AccessTable& table)
{
    const AccessIndex* primary = nullptr;
    for (const AccessIndex& index : table.indexes)
        if (index.primaryKey)
            primary = &index;
    // With a primary key on ID alone, an auto-number ID qualifies; with a key on (ID, Line) it
    // does not, because the numbering key must be the whole key.
    auto isAutoNumberKey = [&](const AccessColumn& c) {
        return c.autoNumber && (!primary || (primary->columns.size() == 1 && primary->columns.front() == c.name));
    };
    // Lets at most one column become the numbering key. Once it is set, a further auto-number is
    // written as a plain column and the separate PRIMARY KEY clause is left out.
    bool keyInColumns = false;
    QStringList columns;
    for (const AccessColumn& c : table.columns) {
        QString def = BracketName(c.name) + QLatin1Char(' ');
        if (isAutoNumberKey(c) && !keyInColumns) {
            def += AccessColumnSqlType(c);
            keyInColumns = true;
        } else {
            // The copy has autoNumber cleared so that a LongInteger column comes out as integer
            // instead of the identity key type.
            AccessColumn plain = c;
            plain.autoNumber = false;
            def += AccessColumnSqlType(plain);
            // A key column always has a value, as in Access.
            const bool key = primary && primary->columns.contains(c.name);
            if (c.required || key)
                def += QStringLiteral(" NOT NULL");
        }
        columns << def;
    }
    if (primary && !keyInColumns) {
        QStringList keys;
        for (const QString& k : primary->columns)
            keys << BracketName(k);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    db.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(BracketName(table.name), columns.join(QStringLiteral(", "))));
    // Index names are one name space in the library: each takes its table's name.
    int n = 0;
    // The primary key is already part of CREATE TABLE, so it is skipped and not counted. For a
    // table Orders whose first other index is ByDate, the name becomes Orders_ByDate_1.
    for (const AccessIndex& index : table.indexes) {
        if (index.primaryKey)
            continue;
        QStringList keys;
        for (const QString& k : index.columns)
            keys << BracketName(k);
        db.Execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                            BracketName(QStringLiteral("%1_%2_%3").arg(table.name, index.name).arg(++n)),
                            BracketName(table.name), keys.join(QStringLiteral(", "))));
    }
}

void copyRows(TADOConnection& db, const AccessFile& file, const AccessTable& table)
{
    // Parameters are named by position (p0, p1, ...) and not after the columns, so a column name
    // with spaces or symbols cannot break a marker.
    QStringList names, markers;
    for (int i = 0; i < table.columns.size(); ++i) {
        names << BracketName(table.columns[i].name);
        markers << QStringLiteral(":p%1").arg(i);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(BracketName(table.name), names.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));
    SqlParams params;
    for (int i = 0; i < table.columns.size(); ++i)
        params.append({QStringLiteral("p%1").arg(i), QVariant()});
    // One parameter list serves all rows and only its values change. The values must come in the
    // order of table.columns; value(i) gives an invalid QVariant for a missing one, so nothing is
    // carried over from the row before.
    file.ReadRows(table.name, [&](const QVariantList& values) {
        for (int i = 0; i < params.size(); ++i)
            params[i].value = values.value(i);
        db.Execute(insert, params);
    });
}

// One top-level node per table, numbered after the highest existing ID.
void addNodes(TADOConnection& db, const QStringList& tables)
{
    TADOQuery q;
    q.setConnection(&db);
    q.SQL.setText(QStringLiteral("SELECT MAX([ID]) AS M FROM [Template]"));
    q.Open();
    // MAX over an empty table returns one row holding NULL, which counts as 0, so numbering starts
    // at 1. With a highest ID of 7, two tables get 8 and 9.
    int id = q.IsEmpty() || q.Fields[0]->IsNull() ? 0 : q.Fields[0]->AsInteger();
    q.Close();
    for (const QString& t : tables) {
        ++id;
        // The new ID also fills InputTypeID, QuickRepID and DecisionID, and the table's name
        // serves as both the node's name and its TableName. ParentID 0 puts the node at the top
        // level.
        db.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[TableName],[InputTypeID],"
                                  "[QuickRepID],[DecisionID],[GridVisible],[Panel],[Replort],[Chart],[ChartCanEdit]) "
                                  "VALUES (:ID,0,:Name,:Yes,:Table,:ID,:ID,:ID,:Yes,:Yes,:Yes,:Yes,:Yes)"),
                   {{QStringLiteral("ID"), id}, {QStringLiteral("Name"), t}, {QStringLiteral("Table"), t},
                    {QStringLiteral("Yes"), true}});
    }
}

// A new file name in the target's folder, reserved so that no other
// conversion takes it.
QString reserveWorkFile(const QString& target)
{
    // The work file lies in the target's own folder, so the final rename does not have to cross
    // file systems. For Data.lib the name is .Data.lib. followed by six random characters and
    // .part.
    const QFileInfo info(target);
    QTemporaryFile work(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX.part")));
    // Without this the QTemporaryFile destructor would delete the file on return and give up the
    // name. From here on the caller must rename or remove it.
    work.setAutoRemove(false);
    if (!work.open())
        throw EInOutError(QStringLiteral("不能在%1中创建临时文件：%2").arg(QDir::toNativeSeparators(info.absolutePath()),
                                                                            work.errorString()));
    const QString path = work.fileName();
    work.close();
    return path;
}

void removeWorkFiles(const QString& path)
{
    // The results are ignored: either file may be missing, and a failure here must not hide the
    // exception that led to the cleanup.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

void CheckAccessTableName(const QString& name)
{
    CheckNewUserTableName(name);
    // The name is trimmed for the comparison but quoted untrimmed in the message, as it stands in
    // the Access file.
    for (const QString& system : SystemTableNames())
        if (system.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            throw EDatabaseError(
                QStringLiteral("Access数据库中的表“%1”与信息库的系统表同名，不能转换。请先在Access中为该表改名。").arg(name));
}

void SetConversionStageHook(ConversionStageHook hook)
{
    stageHook() = std::move(hook);
}

QString ConversionTargetExistsMessage()
{
    return QStringLiteral("欲生成的信息库已经存在！");
}

QString AccessColumnSqlType(const AccessColumn& c)
{
    // Sizes are forced into range: Text of size 0 becomes varchar(1), and Numeric with precision
    // 50 and scale 4 becomes numeric(38,4). Memo and Other leave the switch and get text. Only
    // LongInteger looks at autoNumber.
    switch (c.type) {
    case AccessType::Boolean: return QStringLiteral("bit");
    case AccessType::Byte: return QStringLiteral("tinyint");
    case AccessType::Integer: return QStringLiteral("smallint");
    case AccessType::LongInteger:
        return c.autoNumber ? QString::fromLatin1(IdentityKeyType) : QStringLiteral("integer");
    case AccessType::Money: return QStringLiteral("money");
    case AccessType::Single:
    case AccessType::Double: return QStringLiteral("float");
    case AccessType::DateTime: return QStringLiteral("datetime");
    case AccessType::Binary:
    case AccessType::Ole: return QStringLiteral("image");
    case AccessType::Text: return QStringLiteral("varchar(%1)").arg(qMax(c.size, 1));
    case AccessType::ReplicationId: return QStringLiteral("varchar(38)");
    case AccessType::Numeric:
        return QStringLiteral("numeric(%1,%2)").arg(qBound(1, c.precision, 38)).arg(qBound(0, c.scale, 38));
    case AccessType::Memo:
    case AccessType::Other: break;
    }
    return QStringLiteral("text");
}

QStringList ConvertAccessDatabase(const QString& source, const QString& target,
                                  const std::function<void(const QString&)>& status)
{
    if (QFileInfo::exists(target))
        throw EInOutError(ConversionTargetExistsMessage());
    // Read (and check) the Access file before anything is written.
    AccessFile file(source);
    // This order decides the order of creation, the node IDs and the returned list.
    const QStringList tables = file.TableNames();
    for (const QString& t : tables)
        CheckAccessTableName(t);

    const QString work = reserveWorkFile(target);
    try {
        CreateEmptyLibrary(work);
        {
            // The inner block ends the connection's life before the file is renamed or, on an
            // exception, removed. The guard is declared after db and so is destroyed before it.
            TADOConnection db;
            ConnectionString cs;
            cs.setValue(QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
            cs.setValue(QStringLiteral("Data Source"), work);
            db.setConnectionString(cs.text());
            db.Open();
            TransactionGuard transaction(db);
            for (const QString& name : tables) {
                stage(QStringLiteral("表 ") + name, status);
                const AccessTable table = file.Table(name);
                createTable(db, table);
                copyRows(db, file, table);
            }
            stage(QStringLiteral("系统表"), status);
            {
                // The schema update uses the same connection, so it belongs to the same
                // transaction as the copied tables.
                ConnectionSchemaTarget schema(db);
                UpdateLibrary(schema);
            }
            stage(QStringLiteral("节点"), status);
            addNodes(db, tables);
            transaction.commit();
            db.Close();
        }
        // The target may have appeared meanwhile: never replace it.
        if (QFileInfo::exists(target))
            throw EInOutError(ConversionTargetExistsMessage());
        // QFile::rename refuses to overwrite, so a target created just after the check above ends
        // in this error and is not replaced.
        if (!QFile::rename(work, target))
            throw EInOutError(QStringLiteral("不能把新的信息库保存为%1。").arg(QDir::toNativeSeparators(target)));
        // The new library is the user's file, not a private work file.
        SetNormalFilePermissions(target);
    } catch (...) {
        removeWorkFiles(work);
        throw;
    }
    return tables;
}
