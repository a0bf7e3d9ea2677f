/*
 * Brings the system tables of a library up to the definitions kept here, working entirely through
 * a SchemaTarget. Upgrade::run first settles a left-over scratch table, then creates what is
 * missing, adds or converts single columns, and rebuilds `Template` and `SysOptions` by copying
 * them out and back. UpdateLibrary runs it over a target that remembers table and column lists
 * until the next statement. LibraryNeedsUpdate runs the same steps over a target whose execute
 * throws, so the answer comes from the very tests the upgrade makes. SchemaTransaction guards the
 * steps that would be wrong when half done, and DescribeSchemaChange words the error of a failed
 * statement.
 */
#include "core/schema.h"
#include "core/schema_sql.h"

#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QHash>
#include <QRegularExpression>
#include <functional>
#include <utility>

// ---------------------------------------------------------------------------
// Table definitions

namespace {

// The same constant is used by addAutoIdIfMissing, so a key made together with its table and one
// added to an older table are declared alike.
constexpr const char* Id = IdentityKeyType;

// A column added to `Template` or `SysOptions` here makes existing libraries rebuild that table at
// the next upgrade. For the other tables the list only takes effect when the table is created; an
// existing one gets a new column only through a step of its own in Upgrade::run.
const QList<SchemaTableDef>& tableDefs()
{
    // Built on the first call and never changed afterwards, so the pointers that FindSchemaTable
    // hands out stay valid.
    static const QList<SchemaTableDef> defs = {
        {"Decision",
         {{"ID", "int NULL"},
          {"DecisionName", "varchar(50) NULL"},
          {"DecisionExplain", "varchar(255) NULL"},
          {"DecisionGrid", "image NULL"},
          {"DecisionChart", "image NULL"},
          {"AutoID", Id}}},
        {"DocTblStr",
         {{"ID", Id},
          {"SortID", "money NULL"},
          {"CurFieldName", "varchar(64) NULL"},
          {"CurType", "varchar(8) NULL"},
          {"CurLength", "int NULL"},
          {"CurDecimal", "int NULL"},
          {"OldField", "bit NULL"},
          {"OldFieldName", "varchar(64) NULL"},
          {"OldType", "varchar(8) NULL"},
          {"OldLength", "int NULL"},
          {"OldDecimal", "int NULL"},
          {"Edited", "bit NULL"}}},
        {"FieldValueMove",
         {{"ParentID", "integer"},
          {"STable", "varchar(50)"},
          {"SField", "varchar(50)"},
          {"SFilt", "varchar(50)"},
          {"DTable", "varchar(50)"},
          {"DField", "varchar(50)"},
          {"DFilt", "varchar(50)"}}},
        {"InputType",
         {{"ID", "int NULL"},
          {"InputTypeName", "varchar(50) NULL"},
          {"InputTypeExplain", "varchar(255) NULL"},
          {"InputType", "image NULL"},
          {"AutoID", Id}}},
        {"QuickRep",
         {{"ID", "int NULL"},
          {"QRName", "varchar(50) NULL"},
          {"QRExplain", "varchar(255) NULL"},
          {"QRep", "Image NULL"},
          {"AutoID", Id}}},
        {"SQLParams",
         {{"FieldOptionID", "integer"},
          {"Param", "varchar(50)"},
          {"Type", "varchar(50)"},
          {"TableName", "varchar(50)"},
          {"FieldName", "varchar(50)"},
          {"Filt", "varchar(50)"}}},
        {"FieldOption",
         {{"ID", "integer"},
          {"ParentID", "INTEGER"},
          {"OptionGroup", "varchar(50)"},
          {"OptionName", "varchar(50)"},
          {"OptionType", "varchar(4)"},
          {"SQL", "Text"},
          {"SQLConn", "Text"},
          {"STable", "varchar(50)"},
          {"SField", "varchar(50)"},
          {"SFielt", "varchar(50)"},
          {"ResourceConn", "Text"},
          {"DTable", "varchar(50)"},
          {"DField", "varchar(50)"},
          {"DFielt", "varchar(50)"},
          {"TargetConn", "Text"}}},
        {"SysLog",
         {{"ID", Id},
          {"LogTime", "datetime"},
          {"User", "varchar(50)"},
          {"OptionName", "varchar(50)"},
          {"Item", "varchar(255)"},
          {"Detail", "Text"},
          {"NodeID", "integer"}}},
        {"AutoExe",
         {{"ID", Id},
          {"AutoName", "varchar(50)"},
          {"Explain", "varchar(50)"},
          {"AutoType", "varchar(10)"},
          {"HintText", "varchar(50)"},
          {"SQLList", "Text"},
          {"UserList", "Text"},
          {"Interval", "integer"},
          {"ExeText", "varchar(225)"},
          {"IsEnabled", "bit NULL"}}},
        {"RecSQLListCV",
         {{"AutoID", Id},
          {"ID", "integer"},
          {"CVName", "varchar(50)"},
          {"Explain", "varchar(50)"},
          {"CVType", "varchar(10)"},
          {"SQLList", "Text"},
          {"CSQLRepFieldList", "Text"},
          {"VRecEmptyHint", "Integer"},
          {"VHintText", "Text"},
          {"UsedForTable", "Text"},
          {"TouchTable", "Text"},
          {"ExeTache", "varchar(50)"},
          {"CRecAutoPost", "Bit"},
          {"ExeSort", "money NULL"}}},
        {"Template",
         {{"ID", "Integer"},
          {"ParentID", "Integer"},
          {"Name", "varchar(200)"},
          {"IsTemplate", "bit"},
          {"Connection", "text"},
          {"TableName", "text"},
          {"ReType", "Integer"},
          {"ServerSide", "bit"},
          {"CompFieldExp", "text"},
          {"FieldFilt", "text"},
          {"RecordFilt", "text"},
          {"RecC", "text"},
          {"RecV", "text"},
          {"ReadOnly", "bit"},
          {"NodeVisible", "bit"},
          {"GridReadOnly", "bit"},
          {"Panel", "bit"},
          {"PanelReadOnly", "bit"},
          {"Replort", "bit"},
          {"Chart", "bit"},
          {"ChartCanEdit", "bit"},
          {"InputHlp", "image"},
          {"SelHelp", "text"},
          {"GridVisible", "bit"},
          {"DetailTable", "image"},
          {"InputTypeID", "Integer"},
          {"QuickRepID", "Integer"},
          {"DecisionID", "Integer"},
          {"CurNodeInfo", "text"},
          {"TreeDBGridPro", "image"},
          {"NoDelete", "bit"},
          {"NoAppend", "bit"},
          {"SQLProcBefore", "text"},
          {"SQLProcAfter", "text"},
          {"SQLProcDeleteBefore", "text"},
          {"SQLProcBeforeFields", "text"},
          {"SQLProcAfterFields", "text"},
          {"SQLProcBeforeRefresh", "text"},
          {"SQLProcAfterRefresh", "text"},
          {"SQLProcDeleteBeforeRefresh", "text"},
          {"SQLProcBeforeOpen", "text"},
          {"SQLProcAfterClose", "text"},
          {"ParaForm", "image"},
          {"TableHeight", "Integer"},
          {"SortID", "Integer"},
          {"GroupShow", "text"}}},
        {"SysOptions",
         {{"SysName", "varchar(255)"},
          {"Net", "varchar(255)"},
          {"Email", "varchar(255)"},
          {"TreeHide", "bit NULL"},
          {"HidePP", "bit NULL"},
          {"CreateMenu", "bit NULL"},
          {"NoDesign", "bit NULL"},
          {"CurUser", "varchar(255)"},
          {"RootProc", "text"},
          {"RootProcParaForm", "image NULL"},
          {"LoginInfo", "varchar(255)"},
          {"LoginType", "int NULL"},
          {"OutLoginString", "text"},
          {"EndBackup", "bit NULL"},
          {"ShowUsersList", "bit NULL"},
          {"HideIRD", "bit NULL"},
          {"LoginOut", "bit NULL"},
          {"NodeOption", "bit NULL"},
          {"InfoEdit", "bit NULL"},
          {"IRDOption", "bit NULL"},
          {"SQLAccount", "bit NULL"},
          {"SQLWnd", "bit NULL"},
          {"SkinStyle", "varchar(255)"},
          {"AutoEdit", "bit default 1"},
          {"AutoOpen", "bit NULL"},
          {"UpdateID", "Integer"},
          {"PPType", "Integer"},
          {"VersionSize", "money NULL"}}},
        {"SQLList", {{"ID", "int"}, {"SQL", "Text"}}},
    };
    return defs;
}

} // namespace

const QList<SchemaTableDef>& SchemaTables() { return tableDefs(); }

// Gives nullptr for a table without a definition, which includes some system tables: `Users`,
// `UserPower`, `PanelPP` and the data exchange tables are in SystemTableNames but not in
// tableDefs.
const SchemaTableDef* FindSchemaTable(const QString& name)
{
    for (const SchemaTableDef& def : tableDefs())
        if (name.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

// Expects the bare name: `a]b` becomes `[a]]b]`, while a name that already has brackets would be
// quoted a second time, `[a]` becoming `[[a]]]`. DescribeSchemaChange undoes this quoting for its
// messages.
QString BracketName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

// Names are bracketed, but the type text goes in as it stands, with its NULL, default or key
// clause. `SQLList` gives `CREATE TABLE [SQLList] ([ID] int,[SQL] Text)`. An empty tableName means
// the definition's own name.
QString CreateTableStatement(const SchemaTableDef& def, const QString& tableName)
{
    QStringList cols;
    for (const SchemaColumnDef& c : def.columns)
        cols << BracketName(QString::fromUtf8(c.name)) + QLatin1Char(' ') + QString::fromUtf8(c.type);
    const QString name = tableName.isEmpty() ? QString::fromUtf8(def.name) : tableName;
    // Both values are passed in one arg call, so a `%` sequence inside a table or column name is
    // not taken for a marker.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(BracketName(name), cols.join(QLatin1Char(',')));
}

// Wider than tableDefs, because it also names tables that the upgrade extends or leaves alone but
// does not create. The scratch table is not in it, so FilterTableNames leaves that one in a list.
const QStringList& SystemTableNames()
{
    static const QStringList names = {
        QStringLiteral("Decision"),     QStringLiteral("DocTblStr"),   QStringLiteral("FieldOption"),
        QStringLiteral("FieldValueMove"), QStringLiteral("InputType"), QStringLiteral("QuickRep"),
        QStringLiteral("SQLParams"),    QStringLiteral("Template"),    QStringLiteral("Users"),
        QStringLiteral("UserPower"),    QStringLiteral("PanelPP"),     QStringLiteral("SysOptions"),
        QStringLiteral("SQLList"),      QStringLiteral("DataExchange"),
        QStringLiteral("DataExchangeForClient"), QStringLiteral("SysLog"), QStringLiteral("AutoExe"),
        QStringLiteral("RecSQLListCV"),
    };
    return names;
}

void FilterTableNames(QStringList& names)
{
    // Without a backend the names are compared in the spelling FoldIdentifier gives for SQLite.
    FilterTableNames(names, SqlBackend::SQLite);
}

void FilterTableNames(QStringList& names, SqlBackend backend)
{
    // Exact and case-sensitive, in the provider's spelling of each system
    // table (PostgreSQL lists them folded to lower case).
    for (const QString& system : SystemTableNames()) {
        // One entry is removed for each system name, which is enough for a list of distinct names.
        // A table whose name differs from the folded spelling only in letter case stays in the
        // list.
        const qsizetype i = names.indexOf(FoldIdentifier(backend, system));
        if (i >= 0)
            names.removeAt(i);
    }
}

// The result begins with a blank because copyBack appends it directly to the bracketed column
// name: a text column `Note` of size 50 gives ` VARCHAR(50)` and so `ADD [Note] VARCHAR(50)`.
QString FromEToC(const ColumnInfo& field)
{
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::FixedWideText:
        return QStringLiteral(" VARCHAR(%1)").arg(field.dataSize);
    case FieldKind::Integer: return QStringLiteral(" INTEGER");
    case FieldKind::Boolean: return QStringLiteral(" Bit");
    case FieldKind::Float: return QStringLiteral(" float");
    case FieldKind::BCD: return QStringLiteral(" MONEY");
    case FieldKind::DateTime: return QStringLiteral(" datetime");
    case FieldKind::AutoInc: return QStringLiteral(" int IDENTITY(1,1) PRIMARY KEY CLUSTERED");
    case FieldKind::Blob: return QStringLiteral(" Image");
    // The memo kinds and every kind without a counterpart above leave the switch and become
    // `text`.
    case FieldKind::Memo:
    case FieldKind::WideMemo:
    case FieldKind::Other: break;
    }
    return QStringLiteral(" text");
}

QString DefaultLoginInfo(bool adminPasswordEmpty)
{
    // Four ideographic spaces (U+3000) stand before the text in both cases; the flag only decides
    // whether the text also says that the password is empty.
    const QString spaces(4, QChar(0x3000));
    return spaces + (adminPasswordEmpty ? QStringLiteral("(默认用户为Admin,口令为空)")
                                        : QStringLiteral("(默认用户为Admin)"));
}

// ---------------------------------------------------------------------------
// Transactions

SchemaTransaction::SchemaTransaction(SchemaTarget& target) : target_(target)
{
    // On a target without transactions active_ stays false, and commit, rollback and the
    // destructor do nothing. Callers can therefore use the guard for both kinds of target, but on
    // such a target a failure leaves the statements already run in place.
    if (target_.supportsTransactions()) {
        target_.begin();
        active_ = true;
    }
}

SchemaTransaction::~SchemaTransaction()
{
    // Still active means that neither commit nor rollback was called, usually because an exception
    // is leaving the scope. A second exception thrown from here would end the program.
    if (active_) {
        try {
            target_.rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the failure on its next use.
        }
    }
}

void SchemaTransaction::commit()
{
    if (active_) {
        // Cleared before the call, so that a commit that throws is not followed by a rollback from
        // the destructor; the caller gets the error of the commit itself.
        active_ = false;
        target_.commit();
    }
}

void SchemaTransaction::rollback()
{
    if (active_) {
        // Cleared first for the same reason: a rollback that throws is not tried again by the
        // destructor.
        active_ = false;
        target_.rollback();
    }
}

// ---------------------------------------------------------------------------
// The upgrade

namespace {

// Both rebuildable tables use this one scratch name, so only one rebuild can be under way at a
// time. That is why run deals with a left-over copy before it starts a rebuild, and copyBack drops
// the table as its last act.
const QString TempTableName = QString::fromLatin1(WorkTableName);

// The pointer leads into cols. A caller that reads through it must keep the list in a variable of
// its own; a temporary list will do only where the result is just tested for null.
const ColumnInfo* findColumn(const QList<ColumnInfo>& cols, const QString& name)
{
    for (const ColumnInfo& c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Memo kinds do not count as text here, so a memo `Main` column of `PanelPP` is converted to
// varchar as well.
bool isTextKind(FieldKind k)
{
    return k == FieldKind::Text || k == FieldKind::WideText || k == FieldKind::FixedWideText;
}

// One pass over a library. The target and the options are held by reference and must outlive the
// object.
class Upgrade {
public:
    Upgrade(SchemaTarget& target, const UpdateLibOptions& options) : t_(target), options_(options) {}

    void run();

private:
    SchemaTarget& t_;
    const UpdateLibOptions& options_;
    // A snapshot: realName and exists answer from this list and not from the library. A table
    // created or dropped since the last refreshTables is not reflected, so a step that depends on
    // an earlier one has to refresh first.
    QStringList tables_;

    void refreshTables()
    {
        // Costs a query only after something was executed or rolled back; otherwise the caching
        // target answers from memory, so run can refresh freely.
        tables_ = t_.tableNames();
        tables_.sort(Qt::CaseInsensitive);
    }
    // The library's own spelling of a table, empty when it is not in the list.
    QString realName(const QString& name) const
    {
        for (const QString& n : tables_)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return n;
        return {};
    }
    bool exists(const QString& name) const { return !realName(name).isEmpty(); }

    // A failed statement is reported by what the upgrade was doing; the
    // statement itself is in the diagnostic log.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        // Only EDatabaseError is reworded. The ChangeNeeded thrown in a check run is of another
        // type and passes through untouched to LibraryNeedsUpdate.
        try {
            t_.execute(sql, params);
        } catch (const EDatabaseError& e) {
            // A failed creation of `Decision` reads `更新信息库的系统表时不能创建表Decision：` followed by the
            // database's own message.
            throw EDatabaseError(QStringLiteral("更新信息库的系统表时不能%1：%2").arg(DescribeSchemaChange(sql), e.message()));
        }
    }
    int rowCount(const QString& table)
    {
        const QueryResult r = t_.query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(BracketName(table)));
        // An answer without a row or without a column counts as zero rows.
        return r.rows.isEmpty() || r.rows.first().isEmpty() ? 0 : r.rows.first().first().toInt();
    }

    // The name must have an entry in tableDefs, since the lookup result is dereferenced without a
    // test.
    void createTable(const char* name) { exec(CreateTableStatement(*FindSchemaTable(QLatin1String(name)))); }
    void createIfMissing(const char* name)
    {
        // The test looks at the snapshot, and creating the table does not add it there. A second
        // call for the same name before a refresh would issue the CREATE again.
        if (!exists(QLatin1String(name)))
            createTable(name);
    }
    // cols must be the table's present columns, which is why callers ask the target for them at
    // each step and do not reuse a list from before an ALTER.
    void addIfMissing(const QString& table, const QList<ColumnInfo>& cols, const QString& column,
                      const QString& type)
    {
        if (!findColumn(cols, column))
            exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(BracketName(table), BracketName(column), type));
    }
    void alterIfNotInteger(const QString& table, const QList<ColumnInfo>& cols, const QString& column,
                           const QString& type)
    {
        const ColumnInfo* c = findColumn(cols, column);
        // A missing column is left missing; only one that exists with another kind is converted,
        // and it is named in the library's own spelling.
        if (c && c->kind != FieldKind::Integer)
            exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3")
                     .arg(BracketName(table), BracketName(c->name), type));
    }
    void addAutoIdIfMissing(const QString& table)
    {
        addIfMissing(table, t_.columns(table), QStringLiteral("AutoID"), QLatin1String(IdentityKeyType));
    }

    void restoreLeftOverTempTable();
    // Creates the table when it did not exist, rebuilds it when a required
    // column is missing. Returns false when a rebuild failed and the old
    // table was put back.
    bool checkAndRebuild(const SchemaTableDef& def, const QString& existing, bool& changed);
    void copyBack(const QString& table);
    void showRepairFailed(const QString& table);
    void readLogSwitches();
};

// Each statement here stands behind a test, so that a library that is up to date sees no execute
// at all. LibraryNeedsUpdate depends on this: a step that executed without a test would make it
// answer true at every opening.
void Upgrade::run()
{
    // The library's tables; tests below ignore letter case.
    refreshTables();

    // A scratch table left behind by an interrupted rebuild.
    if (exists(TempTableName)) {
        restoreLeftOverTempTable();
        refreshTables();
    }
    // Still there after the restore step means that neither table needed its rows or that its
    // columns matched neither. The name has to be free before a rebuild can select into it.
    if (exists(TempTableName)) {
        try {
            exec(QStringLiteral("DROP TABLE %1").arg(BracketName(realName(TempTableName))));
        } catch (const Exception&) {
            // A scratch table that cannot be dropped does no harm here.
        }
        refreshTables();
    }

    // Existence of the two rebuildable tables.
    const QString sysOptionsName = realName(QStringLiteral("SysOptions"));
    const QString templateName = realName(QStringLiteral("Template"));

    // Plain tables.
    createIfMissing("Decision");
    if (const QString doc = realName(QStringLiteral("DocTblStr")); doc.isEmpty()) {
        createTable("DocTblStr");
    } else if (!findColumn(t_.columns(doc), QStringLiteral("SortID"))) {
        // The rows of the old `DocTblStr` are not carried over. The transaction only makes sure
        // that a failing CREATE does not leave the library without the table.
        SchemaTransaction tx(t_);
        exec(QStringLiteral("DROP TABLE %1").arg(BracketName(doc)));
        createTable("DocTblStr");
        tx.commit();
    }
    for (const char* name : {"FieldValueMove", "InputType", "QuickRep", "SQLParams", "FieldOption", "SysLog",
                             "AutoExe"})
        createIfMissing(name);

    // RecSQLListCV.
    if (const QString rec = realName(QStringLiteral("RecSQLListCV")); rec.isEmpty()) {
        createTable("RecSQLListCV");
    } else {
        // The column list is asked for anew in every step: after an ALTER the cache is empty and
        // the library is read again, otherwise the kept list is used.
        alterIfNotInteger(rec, t_.columns(rec), QStringLiteral("VRecEmptyHint"), QStringLiteral("Integer"));
        addIfMissing(rec, t_.columns(rec), QStringLiteral("CRecAutoPost"), QStringLiteral("Bit"));
        if (!findColumn(t_.columns(rec), QStringLiteral("ExeSort"))) {
            // Column and values have to arrive together. The test above looks only for the column,
            // so if it were added without its values, the next run would take the step as done and
            // the old rows would keep a null `ExeSort`.
            SchemaTransaction tx(t_);
            exec(QStringLiteral("ALTER TABLE %1 ADD [ExeSort] money NULL").arg(BracketName(rec)));
            // Takes the library's own spelling of `AutoID` and falls back to the plain name. The
            // list lives inside the lambda, so the name is copied out before the list goes away.
            const QString autoId = [&] {
                const QList<ColumnInfo> cols = t_.columns(rec);
                const ColumnInfo* c = findColumn(cols, QStringLiteral("AutoID"));
                return c ? c->name : QStringLiteral("AutoID");
            }();
            exec(QStringLiteral("UPDATE %1 SET [ExeSort]=%2").arg(BracketName(rec), BracketName(autoId)));
            tx.commit();
        }
    }

    // Users.
    if (const QString users = realName(QStringLiteral("Users")); !users.isEmpty()) {
        addIfMissing(users, t_.columns(users), QStringLiteral("AutoExchange"), QStringLiteral("Bit"));
        addIfMissing(users, t_.columns(users), QStringLiteral("AutoExchangeClient"), QStringLiteral("Bit"));
    }

    // Template.
    bool templateChanged = false;
    const bool templateOk = checkAndRebuild(*FindSchemaTable(QStringLiteral("Template")), templateName,
                                            templateChanged);
    // templateChanged is also true after a rebuild that failed. The old table is back then and may
    // lack the very columns that are filled here, hence the second condition. For a table just
    // created the updates simply meet no rows.
    if (templateChanged && templateOk) {
        // A null `InputTypeID` marks a row that has no links yet: the node with ID 7 gets 7 in all
        // three columns, whatever the other two held.
        exec(QStringLiteral("UPDATE [Template] SET [InputTypeID]=[ID],[QuickRepID]=[ID],[DecisionID]=[ID] "
                            "WHERE [InputTypeID] IS NULL"));
        exec(QStringLiteral("UPDATE [Template] SET [TableHeight]=100 WHERE [TableHeight] IS NULL"));
    }

    // Nodes without an ID are unusable; the delete runs only when there are
    // such rows, so an up-to-date library is not written.
    refreshTables();
    if (const QString tpl = realName(QStringLiteral("Template")); !tpl.isEmpty()) {
        const QList<ColumnInfo> cols = t_.columns(tpl);
        // The test is needed because a failed rebuild can leave an old `Template` in place that
        // has no `ID` column.
        if (const ColumnInfo* id = findColumn(cols, QStringLiteral("ID"))) {
            const QString where = QStringLiteral(" FROM %1 WHERE %2 IS NULL").arg(BracketName(tpl), BracketName(id->name));
            const QueryResult n = t_.query(QStringLiteral("SELECT COUNT(*)") + where);
            if (!n.rows.isEmpty() && n.rows.first().value(0).toLongLong() > 0)
                exec(QStringLiteral("DELETE") + where);
        }
    }

    // SysOptions.
    if (sysOptionsName.isEmpty()) {
        // The new table must not remain without its row: the next opening would find the table
        // present, take the other branch and never insert one.
        SchemaTransaction tx(t_);
        createTable("SysOptions");
        exec(QStringLiteral("INSERT INTO [SysOptions] ([CreateMenu]) VALUES (?)"), {true});
        exec(QStringLiteral("UPDATE [SysOptions] SET [LoginInfo]=?"), {options_.loginInfo});
        exec(QStringLiteral("UPDATE [SysOptions] SET [CreateMenu]=? WHERE [CreateMenu] IS NULL"), {true});
        tx.commit();
    } else {
        // The flag is only there for the call; unlike `Template`, this table needs no values
        // filled in after a rebuild.
        bool changed = false;
        checkAndRebuild(*FindSchemaTable(QStringLiteral("SysOptions")), sysOptionsName, changed);
    }

    // Log switches.
    readLogSwitches();

    // UserPower.
    refreshTables();
    if (const QString up = realName(QStringLiteral("UserPower")); !up.isEmpty()) {
        if (!findColumn(t_.columns(up), QStringLiteral("GridVisible"))) {
            // Existing rows get true. As with `ExeSort`, a later run tests only for the column, so
            // adding and filling it must succeed or fail together.
            SchemaTransaction tx(t_);
            exec(QStringLiteral("ALTER TABLE %1 ADD [GridVisible] Bit").arg(BracketName(up)));
            exec(QStringLiteral("UPDATE %1 SET [GridVisible]=? WHERE [GridVisible] IS NULL").arg(BracketName(up)),
                 {true});
            tx.commit();
        }
    }

    // Keys of the design tables.
    for (const char* name : {"InputType", "QuickRep", "Decision"}) {
        if (const QString real = realName(QLatin1String(name)); !real.isEmpty())
            addAutoIdIfMissing(real);
    }

    // SQLList.
    refreshTables();
    if (!exists(QStringLiteral("SQLList")))
        exec(QStringLiteral("CREATE TABLE [SQLList] ([ID] int,[SQL] Text)"));

    // DataExchange.
    refreshTables();
    if (const QString dx = realName(QStringLiteral("DataExchange")); !dx.isEmpty()) {
        addIfMissing(dx, t_.columns(dx), QStringLiteral("ExchangeGroup"), QStringLiteral("varchar(255)"));
        alterIfNotInteger(dx, t_.columns(dx), QStringLiteral("Append"), QStringLiteral("int"));
        addIfMissing(dx, t_.columns(dx), QStringLiteral("ServerSide"), QStringLiteral("Bit"));
    }
    refreshTables();
    if (const QString dx = realName(QStringLiteral("DataExchange")); !dx.isEmpty()) {
        // Reopened: a ServerSide just added as bit becomes int at once.
        alterIfNotInteger(dx, t_.columns(dx), QStringLiteral("ServerSide"), QStringLiteral("int"));
        addIfMissing(dx, t_.columns(dx), QStringLiteral("SameSkip"), QStringLiteral("int"));
    }

    // PanelPP.
    refreshTables();
    if (const QString pp = realName(QStringLiteral("PanelPP")); !pp.isEmpty()) {
        addAutoIdIfMissing(pp);
        // Read after the key was added, since that statement may have changed the table.
        const QList<ColumnInfo> cols = t_.columns(pp);
        const ColumnInfo* main = findColumn(cols, QStringLiteral("Main"));
        if (main && !isTextKind(main->kind)) {
            const QString m = BracketName(main->name);
            // The change of type and the rewriting of the values belong together: once the column
            // is text the test above no longer holds, and a later run would leave the raw digits
            // in it.
            SchemaTransaction tx(t_);
            exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 varchar(2)").arg(BracketName(pp), m));
            // The order of the two updates matters. A stored 0 has become `0` and turns into `否`;
            // then everything that is not `否`, such as `1`, turns into `是`. A null matches neither
            // comparison and stays null.
            exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(BracketName(pp), m),
                 {QStringLiteral("否"), QStringLiteral("0")});
            exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %2<>?").arg(BracketName(pp), m),
                 {QStringLiteral("是"), QStringLiteral("否")});
            tx.commit();
        }
    }
}

// A `TempTable` that outlived an interrupted rebuild holds the only copy of
// the old `Template` or `SysOptions` when that table is missing or empty: it
// is put back under its name instead of being dropped.
void Upgrade::restoreLeftOverTempTable()
{
    const QString temp = realName(TempTableName);
    const QList<ColumnInfo> tempCols = t_.columns(temp);
    const int tempRows = rowCount(temp);

    const SchemaTableDef* best = nullptr;
    int bestScore = 0;
    for (const char* name : {"Template", "SysOptions"}) {
        const SchemaTableDef* def = FindSchemaTable(QLatin1String(name));
        const QString real = realName(QLatin1String(name));
        // Follows the points where a rebuild without transactions can stop. After the DROP the
        // table is absent; after the CREATE it is empty while the copy has rows; both call for a
        // restore. Before the DROP or after the INSERT the table holds its rows itself, and the
        // copy can go.
        const bool needsRestore = real.isEmpty() || (tempRows > 0 && rowCount(real) == 0);
        if (!needsRestore)
            continue;
        int score = 0;
        for (const SchemaColumnDef& c : def->columns)
            if (findColumn(tempCols, QLatin1String(c.name)))
                ++score;
        // The copy of an older version may lack newer columns; three of the
        // table's own columns tell it from an unrelated scratch table (the two
        // tables share no column name).
        if (score >= 3 && score > bestScore) {
            best = def;
            bestScore = score;
        }
    }
    if (!best)
        return;

    const QString target = QString::fromUtf8(best->name);
    const QString existing = realName(target);
    SchemaTransaction tx(t_);
    // A table found here is empty, as tested above, so dropping it loses no rows; it has to go
    // because SELECT INTO creates its target.
    if (!existing.isEmpty())
        exec(QStringLiteral("DROP TABLE %1").arg(BracketName(existing)));
    // The restored table has the columns of the old one. Those added to the definition since then
    // are supplied later in the same run, when checkAndRebuild finds them missing.
    exec(QStringLiteral("SELECT %1.* INTO %2 FROM %1").arg(BracketName(temp), BracketName(target)));
    exec(QStringLiteral("DROP TABLE %1").arg(BracketName(temp)));
    tx.commit();
}

// changed is only ever set to true, so the caller must start it at false. It tells that something
// was done, even when the rebuild failed; success is the return value alone.
bool Upgrade::checkAndRebuild(const SchemaTableDef& def, const QString& existing, bool& changed)
{
    const QString name = QString::fromUtf8(def.name);
    if (existing.isEmpty()) {
        exec(CreateTableStatement(def));
        changed = true;
        return true;
    }
    const QList<ColumnInfo> cols = t_.columns(existing);
    bool missing = false;
    // Names alone are compared: a column of another type does not cause a rebuild, and neither do
    // extra columns that users have added.
    for (const SchemaColumnDef& c : def.columns) {
        if (!findColumn(cols, QLatin1String(c.name))) {
            missing = true;
            break;
        }
    }
    if (!missing)
        return true;

    changed = true;
    const QString temp = BracketName(TempTableName);
    if (t_.supportsTransactions()) {
        // The whole rebuild is one transaction: whatever fails, the old table
        // is still there afterwards.
        SchemaTransaction tx(t_);
        exec(QStringLiteral("SELECT %1.* INTO %2 FROM %1").arg(BracketName(existing), temp));
        exec(QStringLiteral("DROP TABLE %1").arg(BracketName(existing)));
        exec(CreateTableStatement(def));
        // Only a failure while copying back is answered with a message and false. An error in the
        // three statements before it leaves as an exception, and the guard's destructor rolls
        // back.
        try {
            copyBack(name);
        } catch (const Exception&) {
            // Rolled back before the message box opens, so the old table is in place and no
            // transaction is held while the user reads.
            tx.rollback();
            showRepairFailed(name);
            return false;
        }
        tx.commit();
        return true;
    }

    // Without transactions: the copy stays in TempTable until the new table
    // holds every row, so an interruption leaves it for the next opening to
    // restore.
    exec(QStringLiteral("SELECT %1.* INTO %2 FROM %1").arg(BracketName(existing), temp));
    exec(QStringLiteral("DROP TABLE %1").arg(BracketName(existing)));
    exec(CreateTableStatement(def));
    try {
        copyBack(name);
    } catch (const Exception&) {
        // The way back: the new table goes, the old one is copied under its former spelling, and
        // the scratch copy is dropped last. If one of these statements fails as well, the rows are
        // still in the scratch table for restoreLeftOverTempTable.
        exec(QStringLiteral("DROP TABLE %1").arg(BracketName(name)));
        exec(QStringLiteral("SELECT %1.* INTO %2 FROM %1").arg(temp, BracketName(existing)));
        exec(QStringLiteral("DROP TABLE %1").arg(temp));
        showRepairFailed(name);
        return false;
    }
    return true;
}

// Adds the columns of TempTable that the new table lacks (so user columns
// survive with their types), copies every row, drops TempTable.
void Upgrade::copyBack(const QString& table)
{
    const QList<ColumnInfo> tempCols = t_.columns(TempTableName);
    QList<ColumnInfo> newCols = t_.columns(table);
    bool added = false;
    for (const ColumnInfo& c : tempCols) {
        if (!findColumn(newCols, c.name)) {
            exec(QStringLiteral("ALTER TABLE %1 ADD %2%3").arg(BracketName(table), BracketName(c.name), FromEToC(c)));
            added = true;
        }
    }
    // Read again so that the added columns are found below in the library's own spelling.
    if (added)
        newCols = t_.columns(table);
    QStringList into, from;
    for (const ColumnInfo& c : tempCols) {
        // The two lists are filled in step, pairing source and target by name, so the order of the
        // columns in the two tables may differ. Columns that only the new table has are not named
        // and take their default: `AutoEdit` becomes 1 in rows copied from a table without it,
        // `GroupShow` stays null.
        const ColumnInfo* target = findColumn(newCols, c.name);
        into << BracketName(target ? target->name : c.name);
        from << BracketName(c.name);
    }
    exec(QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4")
             .arg(BracketName(table), into.join(QLatin1Char(',')), from.join(QLatin1Char(',')),
                  BracketName(TempTableName)));
    // Comes after the INSERT because the scratch table is the only copy of the rows until then.
    exec(QStringLiteral("DROP TABLE %1").arg(BracketName(TempTableName)));
}

void Upgrade::showRepairFailed(const QString& table)
{
    // The text marks its gap with `%s`, which arg does not know, hence the replace. The upgrade
    // goes on with its next step after the message.
    MessageBox(QStringLiteral("系统表%s修正失败，这可能导致系统不能正常运行！").replace(QLatin1String("%s"), table),
               QStringLiteral("检查系统表"), MB_OK);
}

// Changes no table but does set the global SystemInfo flags, and it does so in a check run too
// when that run gets this far.
void Upgrade::readLogSwitches()
{
    const std::pair<const char*, bool*> switches[] = {
        {"LoginOut", &SystemInfo.LoginOut},     {"NodeOption", &SystemInfo.NodeOption},
        {"InfoEdit", &SystemInfo.InfoEdit},     {"IRDOption", &SystemInfo.IRDOption},
        {"SQLAccount", &SystemInfo.SQLAccount}, {"SQLWnd", &SystemInfo.SQLWnd}};
    QStringList columns;
    for (const auto& s : switches)
        columns << QString::fromLatin1(s.first);
    // The first row's values by the names asked for; a column that is
    // missing or null reads false, as when there is no row.
    QMap<QString, QVariant> values;
    // When the callback is set it takes the place of the query. Its map is looked up below by the
    // exact names passed in, so a key in another letter case counts as missing.
    if (options_.readOptions) {
        values = options_.readOptions(columns);
    } else {
        // All columns are selected, because naming one that an old `SysOptions` lacks would make
        // the whole query fail; after a failed rebuild such a table can still be in use.
        const QueryResult r = t_.query(QStringLiteral("SELECT * FROM [SysOptions]"));
        if (!r.rows.isEmpty())
            for (const QString& column : columns)
                for (qsizetype i = 0; i < r.columns.size(); ++i)
                    if (r.columns[i].compare(column, Qt::CaseInsensitive) == 0) {
                        // Stored under the name asked for and not under the library's spelling,
                        // since the lookup below is case-sensitive.
                        values.insert(column, r.rows.first().value(i));
                        break;
                    }
    }
    for (const auto& s : switches) {
        const QVariant v = values.value(QString::fromLatin1(s.first));
        *s.second = !v.isNull() && v.toBool();
    }
}

} // namespace

namespace {

// The upgrade asks for the same tables' columns and the same table list many
// times; each answer is a query of the library. Answers are kept until a
// statement or a rollback may have changed the tables.
class CachedSchemaTarget : public SchemaTarget {
public:
    explicit CachedSchemaTarget(SchemaTarget& target) : t_(target) {}
    QStringList tableNames() override
    {
        if (!tablesRead_) {
            tables_ = t_.tableNames();
            tablesRead_ = true;
        }
        return tables_;
    }
    // Only the tables asked about are read: a library's own tables may be
    // many, and the check looks at the system tables.
    QList<ColumnInfo> columns(const QString& table) override
    {
        // The key is the spelling used by the caller. Two spellings of one table give two entries,
        // which does no harm because all entries are dropped together.
        auto it = columns_.constFind(table);
        if (it == columns_.constEnd())
            it = columns_.insert(table, t_.columns(table));
        return it.value();
    }
    void execute(const QString& sql, const QVariantList& params) override
    {
        // Forgotten before the statement runs, so that the lists are also gone when it throws
        // after changing something.
        forget();
        t_.execute(sql, params);
    }
    // Leaves the kept lists alone, so only statements that read may go through here; anything that
    // alters a table belongs in execute.
    QueryResult query(const QString& sql, const QVariantList& params) override { return t_.query(sql, params); }
    bool supportsTransactions() const override { return t_.supportsTransactions(); }
    void begin() override { t_.begin(); }
    void commit() override { t_.commit(); }
    void rollback() override
    {
        // Lists read inside the transaction may describe tables that the rollback takes away
        // again.
        forget();
        t_.rollback();
    }

private:
    SchemaTarget& t_;
    bool tablesRead_ = false;
    QStringList tables_;
    QHash<QString, QList<ColumnInfo>> columns_;

    void forget()
    {
        tablesRead_ = false;
        tables_.clear();
        columns_.clear();
    }
};

} // namespace

void UpdateLibrary(SchemaTarget& target, const UpdateLibOptions& options)
{
    // The cache lives for this one call, so changes made to the library between two calls are
    // always seen.
    CachedSchemaTarget cached(target);
    Upgrade(cached, options).run();
}

namespace {

// The first change the upgrade would make; not an Exception, so no handler
// of the upgrade takes it for a failed statement.
struct ChangeNeeded {};

// Reads through to the library; every change stops the run.
class CheckOnlyTarget : public SchemaTarget {
public:
    explicit CheckOnlyTarget(SchemaTarget& target) : t_(target) {}
    QStringList tableNames() override { return t_.tableNames(); }
    QList<ColumnInfo> columns(const QString& table) override { return t_.columns(table); }
    // Thrown before anything is passed on, so the library is not touched. It ends the run at the
    // first change, and later steps are not looked at.
    void execute(const QString&, const QVariantList&) override { throw ChangeNeeded(); }
    QueryResult query(const QString& sql, const QVariantList& params) override { return t_.query(sql, params); }
    // Passed through so that the check takes the same branch of checkAndRebuild as the upgrade
    // itself would.
    bool supportsTransactions() const override { return t_.supportsTransactions(); }
    // The guards still call these during a check, but the library must not get a transaction for a
    // run that writes nothing.
    void begin() override {}
    void commit() override {}
    void rollback() override {}

private:
    SchemaTarget& t_;
};

} // namespace

bool IsReservedTableName(const QString& name)
{
    // Letter case and surrounding blanks are ignored, because run also finds its scratch table
    // without regard to case.
    return name.trimmed().compare(QLatin1String(WorkTableName), Qt::CaseInsensitive) == 0;
}

void CheckNewUserTableName(const QString& name)
{
    // A user's table of this name would be taken for a left-over copy at the next run and be
    // dropped, or put in the place of a system table.
    if (IsReservedTableName(name))
        throw EDatabaseError(QStringLiteral("“%1”是系统自用的工作表名，每次打开信息库时都会被删除，不能用作新表的名称。")
                                 .arg(name.trimmed()));
}

bool LibraryNeedsUpdate(SchemaTarget& target, const UpdateLibOptions& options)
{
    CachedSchemaTarget cached(target);
    // The check wraps the cache and not the other way round: reads go through to the cache, while
    // an execute stops here at the outer layer.
    CheckOnlyTarget check(cached);
    try {
        Upgrade(check, options).run();
    } catch (const ChangeNeeded&) {
        return true;
    }
    return false;
}

QString DescribeSchemaChange(const QString& statement)
{
    // Matches one name as one capture: either in brackets, where `]]` stands for a literal `]`, or
    // a plain run of word characters and dots.
    static const QString name = QStringLiteral(R"((\[(?:[^\]]|\]\])*\]|[\w.]+))");
    auto unbracket = [](QString n) {
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            n = n.mid(1, n.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
        return n;
    };
    const struct {
        const char* pattern;
        const char* text;
    } forms[] = {
        {R"(^\s*CREATE\s+TABLE\s+%1)", "创建表%1"},
        {R"(^\s*ALTER\s+TABLE\s+%1\s+ALTER\s+COLUMN\s+%1)", "修改表%1的列%2"},
        {R"(^\s*ALTER\s+TABLE\s+%1\s+ADD\s+%1)", "给表%1增加列%2"},
        {R"(^\s*DROP\s+TABLE\s+%1)", "删除表%1"},
        {R"(^\s*SELECT\s+%1\.\*\s+INTO\s+%1)", "把表%1复制为%2"},
        {R"(^\s*INSERT\s+INTO\s+%1)", "向表%1写入行"},
        {R"(^\s*UPDATE\s+%1)", "更新表%1"},
        {R"(^\s*DELETE\s+FROM\s+%1)", "删除表%1中的行"},
    };
    for (const auto& f : forms) {
        // `%1` in a pattern is the place for the name pattern, and every occurrence is filled, so
        // a form with two names yields two captures.
        const QRegularExpression re(QString::fromLatin1(f.pattern).replace(QLatin1String("%1"), name),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(statement);
        if (!m.hasMatch())
            continue;
        QString text = QString::fromUtf8(f.text).arg(unbracket(m.captured(1)));
        // The first arg filled `%1`, this one fills `%2`: `ALTER TABLE [Users] ADD [AutoExchange]
        // Bit` becomes `给表Users增加列AutoExchange`. Forms with a single name have no second capture
        // and skip this.
        if (m.lastCapturedIndex() >= 2)
            text = text.arg(unbracket(m.captured(2)));
        return text;
    }
    // Reached by a statement that fits none of the forms, so the error message still has a phrase
    // to put in.
    return QStringLiteral("修改系统表");
}
