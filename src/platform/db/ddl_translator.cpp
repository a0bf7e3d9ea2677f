/*
 * Rewrites one statement of the system's own SQL for the connected provider and runs it.
 * executeTranslated tries anchored patterns in a fixed order, and the first form that applies
 * decides what is sent; a statement that fits none goes out with only its bracketed names changed.
 * Definition lists are cut at top-level commas, names are unquoted and folded before being quoted
 * again, and types pass through the rule table. Where SQLite has no such statement, the table is
 * rebuilt from its stored CREATE text, or created and then filled, inside a DriverTransaction that
 * undoes everything unless commit is reached.
 */
#include "platform/db/ddl_translator.h"
#include "platform/db/sql_params.h"
#include "platform/errors.h"

#include <QRegularExpression>

namespace qdb {

namespace {

const QRegularExpression::PatternOption CI = QRegularExpression::CaseInsensitiveOption;

// A name as written: [bracketed], "quoted" or bare.
const QString kName = QStringLiteral("(\\[(?:[^\\]]|\\]\\])+\\]|\"(?:[^\"]|\"\")+\"|[^\\s,()\\[\\]\"]+)");

// Removes one layer of quoting and undoubles the closing character inside it: [a]]b] gives a]b and
// "a""b" gives a"b. A bare name comes back as it is.
QString unquoteName(const QString& n)
{
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        return n.mid(1, n.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
        return n.mid(1, n.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return n;
}

// Names as the provider stores them: PostgreSQL folds unquoted names to lower case.
QString providerName(const QString& written, const Dialect& d)
{
    const QString n = unquoteName(written);
    if (d.kind != Dialect::PostgreSQL)
        return n;
    // Only double quotes keep the case on PostgreSQL: "Orders" stays Orders, while Orders and
    // [Orders] both become orders. translateBrackets folds bracketed names the same way, so a
    // table created here is found by later statements that write its name in brackets.
    if (written.startsWith(QLatin1Char('"')))
        return n;
    QString folded;
    // Only A to Z are shifted, by 32; any other letter keeps its case.
    for (QChar c : n)
        folded += (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    return folded;
}

// Splits at commas outside parentheses and quotes.
QStringList splitTopLevel(const QString& s)
{
    // For example "a int, b decimal(10,2), check (c <> 'x,y')" gives three pieces, since the
    // second comma stands at depth 1 and the last one inside a quote.
    QStringList out;
    QString cur;
    int depth = 0;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Inside a quote everything is copied, commas and parentheses included. A doubled quote
        // such as 'it''s' closes the quote and opens it again at the next character, so the text
        // comes through whole.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // A trailing comma adds no empty piece and an empty text gives an empty list, but an empty
    // piece between two commas is kept.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Index of the parenthesis closing the one at `open`.
int closingParen(const QString& s, int open)
{
    // The parenthesis at `open` raises the depth to 1, and the one that brings it back to 0 is the
    // answer: for "(a (b) c)" from index 0 that is 8. Parentheses in quotes or brackets do not
    // count, and -1 means the text ended first.
    int depth = 0;
    QChar quote;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// Looks for the whole word anywhere in the type text, so "int IDENTITY(1,1) PRIMARY KEY" counts
// and a word such as identity_no does not.
bool isIdentityType(const QString& type)
{
    static const QRegularExpression re(QStringLiteral("\\bidentity\\b"), CI);
    return re.match(type).hasMatch();
}

// Tells constraints from columns in a definition list by their first words. "PRIMARY KEY (id)" is
// a constraint, but "primary_code int" is a column, and so is "[check] bit", because it starts
// with a bracket.
bool isTableConstraint(const QString& def)
{
    static const QRegularExpression re(QStringLiteral("^(constraint|primary\\s+key|foreign\\s+key|unique|check)\\b"), CI);
    return re.match(def.trimmed()).hasMatch();
}

// Undoes a transaction (or savepoint) of the driver unless committed.
class DriverTransaction {
public:
    explicit DriverTransaction(Driver& d) : d_(d)
    {
        // Inside a caller's transaction a savepoint is used, so undoing the change keeps the
        // caller's earlier work. An empty sp_ means this object began the transaction itself;
        // commit and the destructor choose their statement by it.
        if (d_.inTransaction()) {
            sp_ = QStringLiteral("qelor_ddl");
            d_.savepoint(sp_);
        } else {
            d_.begin();
        }
    }
    ~DriverTransaction()
    {
        if (done_)
            return;
        // The destructor may run while another exception is on its way up, and one leaving a
        // destructor would end the program, so a failed undo is dropped and the first error stays
        // the one reported.
        try {
            if (sp_.isEmpty())
                d_.rollback();
            else
                d_.rollbackToSavepoint(sp_);
        } catch (...) {
        }
    }
    void commit()
    {
        if (sp_.isEmpty())
            d_.commit();
        else
            d_.releaseSavepoint(sp_);
        // Set only after the driver accepted the commit; if that throws, the destructor still
        // tries to undo.
        done_ = true;
    }

private:
    Driver& d_;
    QString sp_;
    bool done_ = false;
};

// Must run before a statement that names qelor_bit. CREATE DOMAIN has no IF NOT EXISTS form, so
// the block swallows duplicate_object and the call can be repeated. The PostgreSQL driver
// recognises the domain by this name and reports such columns as boolean.
void ensureBitDomain(Driver& d)
{
    d.execScript(QStringLiteral("DO $$ BEGIN CREATE DOMAIN qelor_bit AS smallint; "
                                "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
}

// `name` must come unquoted, as the quotes are added here.
QString columnDef(const QString& name, const QString& type, const Dialect& d)
{
    return d.quote(name) + QLatin1Char(' ') + translateColumnType(type, d);
}

// ---- SQLite table rebuild -------------------------------------------------

QString textOf(Result& r, int c)
{
    const auto t = r.text(c);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Rebuilds table `table` on SQLite with the column definitions changed by
// `edit` (given the definitions of the stored CREATE TABLE statement). Rows
// are copied into the columns `copyColumns`. Foreign-key enforcement is off
// during the rebuild and the keys are checked afterwards, so dropping the old
// table never cascades into child tables.
void rebuildSqliteTable(Driver& d, const QString& table, const std::function<void(QStringList& defs)>& edit,
                        const QStringList& copyColumns)
{
    bool fkOn = false;
    {
        auto r = d.query(QStringLiteral("PRAGMA foreign_keys"), {});
        fkOn = r->next() && r->int64(0) != 0;
    }
    if (fkOn && d.inTransaction())
        throw EDatabaseError(QStringLiteral("SQLite: table '%1' cannot be rebuilt inside a transaction while foreign keys are enforced").arg(table));
    if (fkOn)
        d.execScript(QStringLiteral("PRAGMA foreign_keys=OFF"));
    struct Restore {
        Driver& d;
        bool on;
        ~Restore()
        {
            if (on) {
                try {
                    d.execScript(QStringLiteral("PRAGMA foreign_keys=ON"));
                } catch (...) {
                }
            }
        }
    } restore{d, fkOn};

    DriverTransaction tx(d);
    QString createSql, realName;
    QStringList extras;  // indexes and triggers
    {
        auto r = d.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
        if (!r->next())
            throw EDatabaseError(QStringLiteral("SQLite: table '%1' not found").arg(table));
        // The lookup ignores case, so the name as stored is taken for the statements that follow
        // and the table keeps its spelling.
        realName = textOf(*r, 0);
        createSql = textOf(*r, 1);
    }
    {
        // Read before the drop, which removes the table's indexes and triggers with it. Entries
        // without SQL are the automatic indexes behind UNIQUE and PRIMARY KEY; the new CREATE
        // TABLE makes those itself.
        auto r = d.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND tbl_name=? "
                                        "COLLATE NOCASE AND sql IS NOT NULL"),
                         {realName});
        while (r->next())
            extras << textOf(*r, 0);
    }
    const int open = int(createSql.indexOf(QLatin1Char('(')));
    const int close = open < 0 ? -1 : closingParen(createSql, open);
    if (close < 0)
        throw EDatabaseError(QStringLiteral("SQLite: cannot read the definition of table '%1'").arg(realName));
    QStringList defs = splitTopLevel(createSql.mid(open + 1, close - open - 1));
    edit(defs);
    const QString temp = QStringLiteral("qelor_rebuild_") + realName;
    const Dialect& dl = d.dialect();
    QStringList quoted;
    for (const QString& c : copyColumns)
        quoted << dl.quote(c);
    d.execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(dl.quote(temp)));
    d.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(dl.quote(temp), defs.join(QStringLiteral(", "))), {});
    // The same column list serves both sides, so values are matched by name and not by position. A
    // column that `edit` added is not in the list and gets its default, or its number if it is the
    // auto-number key.
    d.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(dl.quote(temp), quoted.join(QStringLiteral(", ")), dl.quote(realName)), {});
    d.exec(QStringLiteral("DROP TABLE %1").arg(dl.quote(realName)), {});
    // Views and triggers elsewhere may still name the table just dropped. In legacy mode the
    // rename neither checks nor rewrites them, and they find the table again once it has its old
    // name.
    d.execScript(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    d.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(dl.quote(temp), dl.quote(realName)), {});
    d.execScript(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    // Only now does the name in these statements exist again.
    for (const QString& sql : extras)
        d.execScript(sql);
    {
        auto r = d.query(QStringLiteral("PRAGMA foreign_key_check"), {});
        if (r->next())
            throw EDatabaseError(QStringLiteral("SQLite: rebuilding table '%1' would break a foreign key of table '%2'; nothing was changed")
                                     .arg(realName, textOf(*r, 0)));
    }
    tx.commit();
}

// Gives the leading name with its quotes still on, as providerName needs to see them; empty when
// the text starts with no name. "[Order No] int" gives [Order No].
QString firstToken(const QString& def)
{
    static const QRegularExpression re(QStringLiteral("^\\s*") + kName);
    const auto m = re.match(def);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The callers take an empty list to mean that there is no such table.
QStringList sqliteColumnNames(Driver& d, const QString& table)
{
    QStringList names;
    for (const auto& c : d.tableColumns(table))
        names << c.name;
    return names;
}

qint64 sqliteAlterColumn(Driver& d, const QString& table, const QString& column, const QString& type)
{
    const QStringList cols = sqliteColumnNames(d, table);
    if (cols.isEmpty())
        throw EDatabaseError(QStringLiteral("SQLite: table '%1' not found").arg(table));
    bool found = false;
    for (const QString& c : cols)
        found = found || c.compare(column, Qt::CaseInsensitive) == 0;
    if (!found)
        throw EDatabaseError(QStringLiteral("SQLite: table '%1' has no column '%2'").arg(table, column));
    rebuildSqliteTable(d, table, [&](QStringList& defs) {
        for (QString& def : defs) {
            if (isTableConstraint(def))
                continue;
            // The definition is replaced as a whole: the stored spelling of the name stays, and
            // what follows it is just `type`. All the old columns are copied, the changed one
            // included.
            if (unquoteName(firstToken(def)).compare(column, Qt::CaseInsensitive) == 0)
                def = columnDef(unquoteName(firstToken(def)), type, d.dialect());
        }
    }, cols);
    return 0;
}

// ALTER TABLE t ADD [CONSTRAINT n] PRIMARY KEY (...) / UNIQUE (...): SQLite
// adds no constraint to an existing table, so the table is rebuilt with it.
qint64 sqliteAddTableConstraint(Driver& d, const QString& table, const QString& constraint)
{
    const QStringList cols = sqliteColumnNames(d, table);
    if (cols.isEmpty())
        throw EDatabaseError(QStringLiteral("SQLite: table '%1' not found").arg(table));
    static const QRegularExpression primary(QStringLiteral("\\bprimary\\s+key\\b"), CI);
    // A table holds one primary key at most, so a second is refused by name before the rebuild
    // starts. UNIQUE needs no such test.
    if (primary.match(constraint).hasMatch())
        for (const auto& c : d.tableColumns(table))
            if (c.primaryKey)
                throw EDatabaseError(QStringLiteral("SQLite: table '%1' already has a primary key").arg(table));
    // Table constraints must follow the columns, hence the end of the list. If existing rows break
    // the new constraint, copying them fails and the rebuild is undone.
    rebuildSqliteTable(d, table, [&](QStringList& defs) { defs << translateBrackets(constraint, d.dialect()); }, cols);
    return 0;
}

qint64 sqliteAddIdentity(Driver& d, const QString& table, const QString& column, const QString& type)
{
    const QStringList cols = sqliteColumnNames(d, table);
    if (cols.isEmpty())
        throw EDatabaseError(QStringLiteral("SQLite: table '%1' not found").arg(table));
    // AUTOINCREMENT is allowed only on an INTEGER PRIMARY KEY, so the new column has to be the key
    // and a table that has one cannot take it.
    for (const auto& c : d.tableColumns(table))
        if (c.primaryKey)
            throw EDatabaseError(QStringLiteral("SQLite: table '%1' already has a primary key; cannot add '%2'").arg(table, column));
    rebuildSqliteTable(d, table, [&](QStringList& defs) {
        // The column goes before the first table constraint, as SQLite accepts no column after
        // one: with "a int, b text, UNIQUE (b)" it lands at index 2. `cols` was read without it,
        // so the copy leaves it out and SQLite numbers the rows.
        int at = int(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (isTableConstraint(defs[i])) {
                at = i;
                break;
            }
        defs.insert(at, columnDef(column, type, d.dialect()));
    }, cols);
    return 0;
}

qint64 sqliteSelectInto(Driver& d, const QString& list, const QString& target, const QString& rest, const QVariantList& params)
{
    const Dialect& dl = d.dialect();
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(list, rest);
    QStringList defs;
    {
        // LIMIT 0 yields the names and types of the columns without reading rows. A column without
        // a declared type, such as an expression, is created with its name alone, which SQLite
        // allows.
        auto r = d.query(select + QStringLiteral(" LIMIT 0"), params);
        for (const ColumnMeta& c : r->columns()) {
            if (c.autoInc)
                defs << dl.quote(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            else
                defs << (c.declType.isEmpty() ? dl.quote(c.name) : dl.quote(c.name) + QLatin1Char(' ') + c.declType);
        }
    }
    // Table and rows are one unit: if the insert fails, the new table goes too. The insert names
    // no columns and relies on the definitions being in the order of the select list.
    DriverTransaction tx(d);
    d.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(dl.quote(unquoteName(target)), defs.join(QStringLiteral(", "))), {});
    const qint64 n = d.exec(QStringLiteral("INSERT INTO %1 ").arg(dl.quote(unquoteName(target))) + select, params);
    tx.commit();
    return n;
}

}  // namespace

QString translateBrackets(const QString& sql, const Dialect& dialect)
{
    if (dialect.bracketsNative)
        return sql;
    QString out;
    ScanSql(sql, [&](SqlSegment kind, const QString& seg) {
        if (kind != SqlSegment::Bracketed) {
            out += seg;
            return;
        }
        // An unterminated name has no closing bracket to cut off, so only its first character
        // goes. On PostgreSQL [Order]]No] becomes "order]no".
        QString name = seg.mid(1, seg.endsWith(QLatin1Char(']')) ? seg.size() - 2 : seg.size() - 1);
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        QString folded;
        for (QChar c : name)
            folded += (dialect.kind == Dialect::PostgreSQL && c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
        out += QLatin1Char('"') + folded.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    });
    return out;
}

QString translateColumnType(const QString& type, const Dialect& dialect)
{
    QString t = type.trimmed();
    if (dialect.kind == Dialect::SQLite) {
        // SQLite takes nearly any words as a declared type, so only the identity form needs
        // rewriting, and it becomes the table's primary key.
        if (isIdentityType(t))
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return t;
    }
    if (dialect.kind != Dialect::PostgreSQL)
        return t;
    if (isIdentityType(t)) {
        static const QRegularExpression pk(QStringLiteral("\\bprimary\\s+key\\b"), CI);
        // BY DEFAULT lets an insert supply its own number. The whole type text is replaced, so of
        // its other words only PRIMARY KEY is carried over.
        return pk.match(t).hasMatch() ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                      : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    }
    struct Rule { const char* pattern; const char* replacement; };
    // Tried from the top, and the first match ends the search. Each pattern covers just the type
    // word, plus the length where bytea or double precision takes none, and the remaining text is
    // kept: "varbinary(16) NOT NULL" becomes "bytea NOT NULL", "nchar(5)" becomes "char(5)". A
    // type without a rule passes as written.
    static const Rule rules[] = {
        {"^image\\b", "bytea"},
        {"^(long)?binary\\b(\\s*\\(\\s*\\d+\\s*\\))?", "bytea"},
        {"^varbinary\\b(\\s*\\(\\s*(\\d+|max)\\s*\\))?", "bytea"},
        {"^oleobject\\b", "bytea"},
        {"^smallmoney\\b", "numeric(10,4)"},
        {"^(money|currency)\\b", "numeric(19,4)"},
        {"^(bit|yesno|logical)\\b", "qelor_bit"},
        {"^(small)?datetime2?\\b", "timestamp"},
        {"^float\\b(\\s*\\(\\s*\\d+\\s*\\))?", "double precision"},
        {"^(tinyint|byte)\\b", "smallint"},
        {"^(ntext|memo|longtext|longchar)\\b", "text"},
        {"^nvarchar\\b", "varchar"},
        {"^nchar\\b", "char"},
        {"^counter\\b", "integer GENERATED BY DEFAULT AS IDENTITY"},
        {"^uniqueidentifier\\b", "uuid"},
    };
    for (const Rule& r : rules) {
        const QRegularExpression re(QString::fromLatin1(r.pattern), CI);
        const auto m = re.match(t);
        if (m.hasMatch()) {
            t = QString::fromLatin1(r.replacement) + t.mid(m.capturedLength(0));
            break;
        }
    }
    static const QRegularExpression clustered(QStringLiteral("\\s+(non)?clustered\\b"), CI);
    t.replace(clustered, QString());
    return t;
}

qint64 executeTranslated(Driver& driver, const QString& sql, const QVariantList& params)
{
    const Dialect& d = driver.dialect();
    const QString s = sql.trimmed();

    // CREATE TABLE name ( column definitions )
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+TABLE\\s+") + kName + QStringLiteral("\\s*\\("), CI);
    if (const auto m = create.match(s); m.hasMatch() && d.kind != Dialect::ODBC) {
        const int open = int(m.capturedEnd(0)) - 1;
        const int close = closingParen(s, open);
        // Anything but semicolons after the closing parenthesis means a form not taken apart here;
        // the statement then falls through to the later patterns.
        if (close > open && s.mid(close + 1).trimmed().remove(QLatin1Char(';')).isEmpty()) {
            QStringList defs = splitTopLevel(s.mid(open + 1, close - open - 1));
            bool needsBit = false;
            for (QString& def : defs) {
                if (isTableConstraint(def))
                    continue;
                const QString name = firstToken(def);
                // The type is everything after the name, so "[Price] money NOT NULL" splits into
                // [Price] and "money NOT NULL" and reaches PostgreSQL as "price" numeric(19,4) NOT
                // NULL.
                const QString type = def.mid(def.indexOf(name) + name.size()).trimmed();
                const QString translated = translateColumnType(type, d);
                needsBit = needsBit || translated.startsWith(QLatin1String("qelor_bit"));
                def = d.quote(providerName(name, d)) + (translated.isEmpty() ? QString() : QLatin1Char(' ') + translated);
            }
            if (needsBit)
                ensureBitDomain(driver);
            return driver.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quote(providerName(m.captured(1), d)),
                                                                         translateBrackets(defs.join(QStringLiteral(", ")), d)),
                               params);
        }
    }

    // ALTER TABLE t ADD c1 type1, c2 type2, ...: one column at a time (in the
    // caller's transaction), as not every provider adds several at once.
    static const QRegularExpression addMany(QStringLiteral("^ALTER\\s+TABLE\\s+") + kName + QStringLiteral("\\s+ADD\\s+(.+?);?\\s*$"),
                                            CI | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = addMany.match(s); m.hasMatch() && d.kind != Dialect::ODBC) {
        const QStringList defs = splitTopLevel(m.captured(2));
        // One definition falls through to the patterns below, which also ends the recursion, since
        // each inner statement carries just one. The comma in "decimal(10,2)" does not make two. A
        // count of -1 is taken as 0 so that it cannot lower the total.
        if (defs.size() > 1) {
            qint64 total = 0;
            for (const QString& def : defs)
                total += qMax<qint64>(0, executeTranslated(driver, QStringLiteral("ALTER TABLE %1 ADD %2").arg(m.captured(1), def.trimmed()), params));
            return total;
        }
    }

    // ALTER TABLE t ADD [CONSTRAINT n] PRIMARY KEY (...) / UNIQUE (...)
    static const QRegularExpression addConstraint(
        QStringLiteral("^ALTER\\s+TABLE\\s+") + kName + QStringLiteral("\\s+ADD\\s+((?:CONSTRAINT\\s+") + kName +
            QStringLiteral("\\s+)?(?:PRIMARY\\s+KEY|UNIQUE)\\s*\\(.+\\))\\s*;?\\s*$"),
        CI | QRegularExpression::DotMatchesEverythingOption);
    if (d.kind == Dialect::SQLite) {
        if (const auto m = addConstraint.match(s); m.hasMatch())
            return sqliteAddTableConstraint(driver, providerName(m.captured(1), d), m.captured(2));
    }

    // ALTER TABLE t ADD [COLUMN] c type  /  ALTER TABLE t ALTER COLUMN c type
    static const QRegularExpression alter(
        QStringLiteral("^ALTER\\s+TABLE\\s+") + kName + QStringLiteral("\\s+(ADD(?:\\s+COLUMN)?|ALTER\\s+COLUMN)\\s+") + kName +
            QStringLiteral("\\s+(.+?);?\\s*$"),
        CI | QRegularExpression::DotMatchesEverythingOption);
    // Without this test "ADD CONSTRAINT n CHECK (...)" would read as a column named CONSTRAINT. A
    // bracketed [key] is a real column name and is let through.
    static const QRegularExpression constraintWord(QStringLiteral("^(constraint|primary|foreign|unique|check|index|key)$"), CI);
    if (const auto m = alter.match(s); m.hasMatch() && d.kind != Dialect::ODBC &&
                                       !(m.captured(3).at(0) != QLatin1Char('[') && constraintWord.match(m.captured(3)).hasMatch())) {
        const QString table = providerName(m.captured(1), d);
        const bool add = m.captured(2).startsWith(QLatin1String("ADD"), Qt::CaseInsensitive);
        const QString column = providerName(m.captured(3), d);
        const QString type = m.captured(4).trimmed();
        if (d.kind == Dialect::SQLite) {
            if (add && isIdentityType(type))
                return sqliteAddIdentity(driver, table, column, type);
            if (add)
                return driver.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(d.quote(table), columnDef(column, type, d)), params);
            return sqliteAlterColumn(driver, table, column, type);
        }
        const QString translated = translateColumnType(type, d);
        if (translated.startsWith(QLatin1String("qelor_bit")))
            ensureBitDomain(driver);
        if (add)
            return driver.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(d.quote(table), d.quote(column), translated), params);
        // A new type only: nullability and keys stay as they are.
        static const QRegularExpression nullWords(QStringLiteral("\\s+(NOT\\s+)?NULL\\s*$"), CI);
        // ALTER COLUMN ... TYPE accepts no nullability, so "varchar(50) NOT NULL" is cut to
        // "varchar(50)". The explicit cast in USING allows changes PostgreSQL would not make by
        // itself, such as text to integer.
        QString bare = translated;
        bare.remove(nullWords);
        return driver.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3").arg(d.quote(table), d.quote(column), bare),
                           params);
    }

    // SELECT list INTO target FROM rest
    static const QRegularExpression into(QStringLiteral("^SELECT\\s+(.+?)\\s+INTO\\s+") + kName + QStringLiteral("\\s+FROM\\s+(.+)$"),
                                         CI | QRegularExpression::DotMatchesEverythingOption);
    // PostgreSQL understands SELECT ... INTO itself and takes the last line instead.
    if (d.kind == Dialect::SQLite) {
        if (const auto m = into.match(s); m.hasMatch())
            return sqliteSelectInto(driver, m.captured(1), m.captured(2), m.captured(3), params);
    }
    return driver.exec(translateBrackets(sql, d), params);
}

}  // namespace qdb
