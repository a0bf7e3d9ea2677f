#pragma once
// The system's own tables of a data library: their definitions, the list of
// their names, and the upgrade that creates missing tables and columns each
// time a library is opened (`UpdateLibrary`, which `TMainForm::UpdateLib`
// forwards to).
//
// Every statement is written in the system's one DDL dialect (bracketed
// names, "int IDENTITY(1,1) PRIMARY KEY CLUSTERED", image, money, bit, text,
// varchar(n), datetime, "SELECT T.* INTO U FROM T", "ALTER TABLE ... ADD" and
// "ALTER COLUMN") and handed to a `SchemaTarget`, which translates it for its
// back end. Values are bound as positional "?" parameters.
#include <QHash>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

// Kinds of field a column is read back as; the data-access layer maps its
// own field types onto these.
enum class FieldKind {
    Text,           // ANSI string (varchar, char)
    WideText,       // wide string (nvarchar)
    FixedWideText,  // fixed wide string (nchar)
    Integer,
    Boolean,
    Float,
    BCD,            // decimal / money
    DateTime,
    AutoInc,        // identity / auto-number
    Blob,           // image / bytea / blob
    Memo,           // text
    WideMemo,       // ntext
    Other,
};

// One column of an existing table as a "SELECT * FROM t WHERE 1=2" shows it.
struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::Other;
    int size = 0;      // declared length in characters (text kinds), else 0
    int dataSize = 0;  // bytes of the field's buffer, terminator included (text kinds)
};

// Rows of a query, values in column order.
struct QueryResult {
    QStringList columns;
    QList<QVariantList> rows;
};

// The library the upgrade works on. Statements are in the system's DDL
// dialect; the implementation translates them for its database.
class SchemaTarget {
public:
    virtual ~SchemaTarget() = default;
    // Names of the user tables (the database engine's own tables excluded).
    virtual QStringList tableNames() = 0;
    // Columns of an existing table in table order; throws EDatabaseError when
    // the table cannot be read.
    virtual QList<ColumnInfo> columns(const QString& table) = 0;
    // Runs a statement that returns no rows; throws EDatabaseError on failure.
    virtual void execute(const QString& sql, const QVariantList& params = {}) = 0;
    virtual QueryResult query(const QString& sql, const QVariantList& params = {}) = 0;
    // True when schema changes can be rolled back (transactional DDL).
    virtual bool supportsTransactions() const = 0;
    // Nestable: an inner begin is a savepoint.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Begins a transaction (when the target has them) and rolls it back on
// destruction unless commit() was called.
class SchemaTransaction {
public:
    explicit SchemaTransaction(SchemaTarget& target);
    ~SchemaTransaction();
    SchemaTransaction(const SchemaTransaction&) = delete;
    SchemaTransaction& operator=(const SchemaTransaction&) = delete;
    void commit();
    // Rolls back now (no-op when already finished).
    void rollback();
    bool active() const { return active_; }

private:
    SchemaTarget& target_;
    bool active_ = false;
};

// A column of a system table: name and its type text in the system's DDL.
struct SchemaColumnDef {
    const char* name;
    const char* type;
};

struct SchemaTableDef {
    const char* name;
    QList<SchemaColumnDef> columns;
};

// The identity key of the system's DDL.
inline constexpr const char* IdentityKeyType = "int IDENTITY(1,1) PRIMARY KEY CLUSTERED";

// Definitions of the tables the upgrade creates, by name (case-insensitive):
// Decision, DocTblStr, FieldValueMove, InputType, QuickRep, SQLParams,
// FieldOption, SysLog, AutoExe, RecSQLListCV, SQLList, Template, SysOptions.
const SchemaTableDef* FindSchemaTable(const QString& name);
// The 13 tables the upgrade creates, in creation order.
const QList<SchemaTableDef>& SchemaTables();
// "CREATE TABLE [name] ([col] type, ...)" for a definition, under `tableName`
// when given.
QString CreateTableStatement(const SchemaTableDef& def, const QString& tableName = {});

// The 18 system tables in their fixed order.
const QStringList& SystemTableNames();
// Removes, for each of the SystemTableNames in order, the first entry of
// `names` equal to it (exact, case-sensitive); later equal entries stay.
void FilterTableNames(QStringList& names);
// The same for a list read from a provider that spells names its own way
// (PostgreSQL lists them folded to lower case).
enum class SqlBackend;
void FilterTableNames(QStringList& names, SqlBackend backend);

// The column type text (beginning with a blank) that recreates an existing
// column of the given kind.
QString FromEToC(const ColumnInfo& field);

// A bracketed SQL name: "[name]" with "]" doubled.
QString BracketName(const QString& name);

// The text shown in the login window of a new library: four ideographic
// spaces and the default user. The password part is only stated when the
// Admin's initial password is empty.
QString DefaultLoginInfo(bool adminPasswordEmpty = true);

struct UpdateLibOptions {
    // `LoginInfo` of the first `SysOptions` row of a new library.
    QString loginInfo = DefaultLoginInfo();
    // When set, the log switches are read through it (the columns of the
    // first `SysOptions` row that are not null, by the names asked for), so
    // a caller that keeps the row reads it once for the check and itself.
    std::function<QMap<QString, QVariant>(const QStringList& columns)> readOptions;
};

// Brings the system tables of the open library up to date, as every opening
// of a library does: creates missing tables, adds and converts columns, and
// rebuilds `Template` and `SysOptions` when a required column is missing
// (every row and user column kept; each rebuild is one transaction where the
// target allows it). Sets the log switches of SystemInfo from `SysOptions`.
// A failed copy during a rebuild restores the old table and shows
// "系统表%s修正失败，这可能导致系统不能正常运行！"; every other failure throws.
void UpdateLibrary(SchemaTarget& target, const UpdateLibOptions& options = {});
// Runs the upgrade's checks without writing anything: true when UpdateLibrary
// would change the library (so only then a write lock is needed).
bool LibraryNeedsUpdate(SchemaTarget& target, const UpdateLibOptions& options = {});
// What a statement of the system's DDL does, in words for a message
// ("给表Users增加列AutoExchange").
QString DescribeSchemaChange(const QString& statement);

// The name of the system's work table, which every opening drops. No new
// user table may take it.
inline constexpr const char* WorkTableName = "TempTable";
// True for a name that a new user table may not have (the work table, in
// any letter case, blanks around it ignored).
bool IsReservedTableName(const QString& name);
// Throws EDatabaseError with the refusal when `name` is reserved; every
// place that creates a user table from a name the user gives calls it.
void CheckNewUserTableName(const QString& name);
