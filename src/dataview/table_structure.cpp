/*
 * Turns an edited column list into a sequence of SQL statements and runs them as one transaction.
 * ChangeTableStructure reads the existing columns first, then builds three things from the edited
 * rows: column definitions, matching lists of new and old names for the row copy, and a key
 * constraint. WorkTableStatements packs the definitions into CREATE and ALTER batches, and run
 * passes each statement to the optional hook before executing it. The type-name functions
 * translate between field types, the names shown in the editor and SQL types; an empty SQL type
 * tells the rebuild to fall back on the old declared type.
 */
#include "dataview/table_structure.h"

#include "core/schema.h"
#include "platform/db/ado.h"
#include "platform/errors.h"

#include <QHash>
#include <algorithm>

namespace {

const char* const kWorkTable = "TempTable";
// Shared by the batching and by the checks for NOT NULL and key placement, so these must agree:
// index 50 is the last column inside CREATE, index 51 opens the first ALTER.
constexpr int kColumnsPerStatement = 51;

StructureStatementHook& statementHook()
{
    // One hook for the whole process, created on first use and kept until it is replaced.
    static StructureStatementHook hook;
    return hook;
}

void run(TADOConnection& db, const QString& sql)
{
    // An unset hook tests false and is skipped. Calling it before Execute means that a throwing
    // hook keeps its statement from reaching the database.
    if (statementHook())
        statementHook()(sql);
    db.Execute(sql);
}

// The result points into the caller's list, so it is valid only while that list lives unchanged.
// Null means that no column has the name; letter case and blanks around `name` do not matter.
const TTableColumnInfo* findColumn(const QList<TTableColumnInfo>& columns, const QString& name)
{
    for (const TTableColumnInfo& c : columns)
        if (c.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool isPostgres(const TADOConnection& db)
{
    return db.Provider().compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

// Doubling each quote keeps the text one literal: a'b becomes 'a''b'.
QString sqlLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// After rows were copied with their auto-numbers, the next automatic number
// follows the highest copied one (SQLite keeps its counter by itself).
void continueAutoNumbers(TADOConnection& db, const QString& table)
{
    if (!isPostgres(db))
        return;
    const QString quoted = db.providerSql(BracketName(table));
    for (const TTableColumnInfo& c : db.TableColumns(table)) {
        if (!c.AutoInc)
            continue;
        TADOQuery q;
        q.setConnection(&db);
        q.ParamCheck = false;
        // The third argument false makes the next number exactly the one given: a highest value of
        // 7 yields 8, and an empty table yields 0 + 1 = 1. The function parses its table argument
        // as an identifier, hence the quoted name inside a literal, but takes the column name as
        // plain text.
        q.SQL.setText(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE(MAX(%3), 0) + 1, false) FROM %4")
                          .arg(sqlLiteral(quoted), sqlLiteral(c.Name), db.providerSql(BracketName(c.Name)), quoted));
        if (statementHook())
            statementHook()(q.SQL.Text());
        q.Open();
        q.Close();
    }
}

}  // namespace

// Several field types share a name, so the name alone does not lead back to the exact type.
QString FieldTypeNameOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedWideChar: return QStringLiteral("文本");
    case ftMemo:
    case ftWideMemo: return QStringLiteral("备注");
    case ftInteger: return QStringLiteral("整型数字");
    case ftFloat: return QStringLiteral("精度数字");
    case ftDateTime: return QStringLiteral("日期");
    case ftBCD: return QStringLiteral("货币");
    case ftBoolean: return QStringLiteral("逻辑");
    case ftBlob: return QStringLiteral("二进制");
    case ftAutoInc: return QStringLiteral("自动编号");
    default: return QStringLiteral("其他");
    }
}

const QStringList& EditableFieldTypeNames()
{
    static const QStringList names = {QStringLiteral("文本"),     QStringLiteral("备注"), QStringLiteral("整型数字"),
                                      QStringLiteral("精度数字"), QStringLiteral("日期"), QStringLiteral("货币"),
                                      QStringLiteral("逻辑"),     QStringLiteral("二进制"), QStringLiteral("自动编号")};
    return names;
}

QString SqlTypeOfFieldTypeName(const QString& typeName, int length)
{
    const QString t = typeName.trimmed();
    // A missing or negative length falls back to 10 characters, while 50 gives " VARCHAR(50)".
    if (t == QStringLiteral("文本"))
        return QStringLiteral(" VARCHAR(%1)").arg(length > 0 ? length : 10);
    const struct {
        const char* name;
        const char* sql;
    } types[] = {
        {"备注", " text"},   {"整型数字", " INTEGER"}, {"精度数字", " float"},
        {"日期", " datetime"}, {"货币", " MONEY"},        {"逻辑", " Bit"},
        {"二进制", " Image"}, {"自动编号", " int IDENTITY(1,1) PRIMARY KEY CLUSTERED"},
    };
    for (const auto& e : types)
        if (t == QString::fromUtf8(e.name))
            return QString::fromLatin1(e.sql);
    return {};
}

QStringList WorkTableStatements(const QStringList& columnDefinitions, const QStringList& tableConstraints)
{
    QStringList statements;
    // mid stops at the end of the list, so short tables need no special case. With 120 columns the
    // batches hold 51, 51 and 18; the constraints follow the columns of the first.
    QStringList first = columnDefinitions.mid(0, kColumnsPerStatement);
    first << tableConstraints;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(kWorkTable), first.join(QLatin1Char(',')));
    for (int i = kColumnsPerStatement; i < columnDefinitions.size(); i += kColumnsPerStatement)
        statements << QStringLiteral("ALTER TABLE %1 ADD ").arg(QString::fromLatin1(kWorkTable)) +
                          columnDefinitions.mid(i, kColumnsPerStatement).join(QLatin1Char(','));
    return statements;
}

void SetStructureStatementHook(StructureStatementHook hook)
{
    statementHook() = std::move(hook);
}

QString StructureWorkTableName()
{
    return QString::fromLatin1(kWorkTable);
}

bool WorkTableExists(TADOConnection& db)
{
    return db.TableNames().contains(QString::fromLatin1(kWorkTable), Qt::CaseInsensitive);
}

void ChangeTableStructure(TADOConnection& db, const QString& table, QList<StructureColumn> columns,
                          bool dropLeftOverWorkTable)
{
    // Rows with equal sortId keep the order they came in. The list is the function's own copy, so
    // the caller's order is untouched.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const StructureColumn& a, const StructureColumn& b) { return a.sortId < b.sortId; });
    // The `old` pointers below point into this list, so it has to stay unchanged until the
    // definitions are done.
    const QList<TTableColumnInfo> existing = db.TableColumns(table);
    const bool sqlServer = db.ConnectionString().toUpper().contains(QLatin1String("SQLOLEDB"));

    // Column definitions: the type of each row's type name; a column of a
    // type the editor has no name for keeps its declared type; a kept column
    // of an unchanged type keeps its default and its NOT NULL.
    QStringList definitions, newNames, oldNames;
    bool hasIdentity = false;
    QHash<QString, QString> newNameOfOld;  // old name (lower case) -> new name
    for (const StructureColumn& c : columns) {
        // Null marks a new column; an old name that the table does not have is treated the same
        // way, and nothing is copied into it.
        const TTableColumnInfo* old = c.oldName.trimmed().isEmpty() ? nullptr : findColumn(existing, c.oldName);
        QString type = SqlTypeOfFieldTypeName(c.type, c.length);
        if (type.isEmpty() && old && c.type == c.oldType)
            type = QLatin1Char(' ') + old->DeclaredType;
        const bool identity = c.type.trimmed() == QStringLiteral("自动编号");
        hasIdentity = hasIdentity || identity;
        // A default counts as kept only if the type is unchanged. One starting with "nextval("
        // draws on a sequence of the old column and is left behind.
        const bool keepsDefault = old && !identity && !old->AutoInc && c.type == c.oldType && !old->DefaultValue.isEmpty() &&
                                  !old->DefaultValue.startsWith(QLatin1String("nextval("), Qt::CaseInsensitive);
        if (keepsDefault)
            type += QStringLiteral(" DEFAULT ") + old->DefaultValue;
        // A kept column that refused empty values goes on refusing them. A
        // column added after the CREATE statement can refuse them only with a
        // default (SQLite adds no such column without one).
        const bool inCreate = definitions.size() < kColumnsPerStatement;
        if (old && !identity && !old->AutoInc && !old->PrimaryKey && old->NotNull && c.type == c.oldType &&
            (inCreate || keepsDefault))
            type += QStringLiteral(" NOT NULL");
        definitions << BracketName(c.name.trimmed()) + type;
        if (old) {
            newNameOfOld.insert(old->Name.toLower(), c.name.trimmed());
            // Both lists grow together, since position i of the INSERT takes its value from
            // position i of the SELECT. SQL Server by default refuses explicit values for an
            // identity column, so there it is left out and numbered anew.
            if (!(identity && sqlServer)) {
                newNames << BracketName(c.name.trimmed());
                oldNames << BracketName(old->Name);
            }
        }
    }
    // The primary key of kept columns. An auto-number is the primary key of
    // its own; a key of other columns then stays as a unique key.
    QStringList key;
    // Stays -1 when no key column is collected; the empty constraint text then keeps a key out of
    // the statements.
    int lastKeyPosition = -1;
    for (const TTableColumnInfo& c : existing) {
        if (!c.PrimaryKey)
            continue;
        const QString n = newNameOfOld.value(c.Name.toLower());
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const StructureColumn& s) { return s.name.trimmed() == n; });
        if (n.isEmpty() || at == columns.end()) {
            // A key column was deleted: what is left is no key.
            key.clear();
            break;
        }
        if (hasIdentity && at->type.trimmed() == QStringLiteral("自动编号"))
            continue;  // the auto-number is the key already
        key << BracketName(n);
        // Each sorted column gave one definition, so this position is also its definition index.
        // The highest one decides: key columns at 3 and 60 have to wait for the ALTER that adds
        // column 60.
        lastKeyPosition = qMax(lastKeyPosition, int(at - columns.begin()));
    }
    QString keyConstraint;
    if (!key.isEmpty())
        keyConstraint = (hasIdentity ? QStringLiteral("UNIQUE (%1)") : QStringLiteral("PRIMARY KEY (%1)")).arg(key.join(QLatin1Char(',')));
    // The key goes into the CREATE statement when its columns are there;
    // otherwise it is added once every column exists.
    const bool keyInCreate = lastKeyPosition < kColumnsPerStatement;
    QStringList statements = WorkTableStatements(definitions, keyInCreate && !keyConstraint.isEmpty() ? QStringList{keyConstraint} : QStringList{});
    if (!keyInCreate && !keyConstraint.isEmpty())
        statements << QStringLiteral("ALTER TABLE %1 ADD %2").arg(QString::fromLatin1(kWorkTable), keyConstraint);

    // Up to here the database was only read. Leaving the function by an exception from now on
    // skips the commit.
    TransactionGuard transaction(db);
    if (WorkTableExists(db)) {
        if (!dropLeftOverWorkTable)
            throw EDatabaseError(QStringLiteral("信息库中已有工作表%1，结构修改没有进行。").arg(StructureWorkTableName()));
        run(db, QStringLiteral("DROP TABLE ") + BracketName(StructureWorkTableName()));
    }
    for (const QString& statement : statements)
        run(db, statement);
    // With no kept column there is nothing to copy, and the rebuilt table starts empty.
    if (!newNames.isEmpty())
        run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;")
                    .arg(BracketName(StructureWorkTableName()), newNames.join(QLatin1Char(',')),
                         oldNames.join(QLatin1Char(',')), BracketName(table)));
    // The order matters: the rows must be copied before the old table goes, and its name must be
    // free before the work table can take it.
    run(db, QStringLiteral("DROP TABLE ") + BracketName(table));
    run(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(BracketName(StructureWorkTableName()), BracketName(table)));
    // Runs after the rename because it looks up the columns and their sequences under the final
    // table name.
    continueAutoNumbers(db, table);
    transaction.commit();
}
