/*
 * Turns one statement of the system's DDL dialect into the statements PostgreSQL or SQLite runs.
 * TranslateSchemaSql tries CREATE TABLE, ALTER TABLE and the "SELECT s.* INTO d FROM s" copy in
 * that order, and hands everything else to TranslatePlainSql. A Cursor walks the text, parseType
 * takes a column type apart and columnType writes it again for the back end. Where SQLite cannot
 * change a table in place, the table is rebuilt from its own CREATE text, which the caller's
 * lookup supplies. Nothing is executed here: the result is a list of statements with a `rebuild`
 * flag, and a CREATE or ALTER TABLE that cannot be read throws EDatabaseError.
 */
#include "core/schema_sql.h"

#include "platform/errors.h"

#include <QRegularExpression>

namespace {

// The text must outlive the cursor, which keeps only a reference to it. A reader that fails leaves
// `pos` before the token it looked for, having skipped at most blanks, so the next alternative can
// be tried from there.
struct Cursor {
    const QString& s;
    int pos = 0;
    bool atEnd() const { return pos >= s.size(); }
    // The null character returned at the end equals none of the expected characters, so expectChar
    // needs no bounds check.
    QChar peek() const { return atEnd() ? QChar() : s[pos]; }
};

void skipWs(Cursor& c)
{
    while (!c.atEnd() && c.peek().isSpace())
        ++c.pos;
}

// Letters of any script count, so a bare Chinese table name is read whole.
bool isWordChar(QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$'); }

bool keyword(Cursor& c, const char* kw)
{
    skipWs(c);
    const QLatin1String k(kw);
    if (c.s.mid(c.pos, k.size()).compare(k, Qt::CaseInsensitive) != 0)
        return false;
    // The word must end here: "ADD" is found in "add [x]" but not in "ADDRESS", where the R after
    // it is a word character.
    const int end = c.pos + int(k.size());
    if (end < c.s.size() && isWordChar(c.s[end]))
        return false;
    c.pos = end;
    return true;
}

// A bracketed, double-quoted, back-quoted or bare name.
bool readName(Cursor& c, QString& out, bool* quoted = nullptr)
{
    skipWs(c);
    if (c.atEnd())
        return false;
    const QChar open = c.peek();
    QChar close;
    if (open == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (open == QLatin1Char('"'))
        close = QLatin1Char('"');
    else if (open == QLatin1Char('`'))
        close = QLatin1Char('`');
    if (!close.isNull()) {
        out.clear();
        int i = c.pos + 1;
        while (i < c.s.size()) {
            if (c.s[i] == close) {
                // A doubled closing character is one character of the name, so "[a]]b]" yields
                // a]b.
                if (i + 1 < c.s.size() && c.s[i + 1] == close) {
                    out += close;
                    i += 2;
                    continue;
                }
                c.pos = i + 1;
                if (quoted)
                    *quoted = true;
                return true;
            }
            out += c.s[i++];
        }
        // The quote was never closed. `pos` has not moved, but `out` may hold part of the name, so
        // callers must test the result before using it.
        return false;
    }
    int i = c.pos;
    while (i < c.s.size() && isWordChar(c.s[i]))
        ++i;
    if (i == c.pos)
        return false;
    out = c.s.mid(c.pos, i - c.pos);
    c.pos = i;
    if (quoted)
        *quoted = false;
    return true;
}

bool expectChar(Cursor& c, QChar ch)
{
    skipWs(c);
    if (c.peek() != ch)
        return false;
    ++c.pos;
    return true;
}

// Index just past the quoted section that starts at `i` (', ", [ or `); a
// doubled closing character stands for itself.
int skipQuoted(const QString& s, int i)
{
    // `i` must stand on the opening character. An unclosed section runs to the end of the text,
    // which also ends the callers' loops.
    const QChar close = s[i] == QLatin1Char('[') ? QLatin1Char(']') : s[i];
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

bool isQuoteStart(QChar ch)
{
    return ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('[') || ch == QLatin1Char('`');
}

// Pieces of a list separated by commas outside parentheses and quotes.
QStringList splitTopLevel(const QString& s)
{
    // In "a int, b numeric(19,4)" the second comma is met at depth 1 and does not split, so the
    // pieces are "a int" and "b numeric(19,4)".
    QStringList parts;
    int depth = 0, start = 0;
    for (int i = 0; i < s.size();) {
        const QChar ch = s[i];
        if (isQuoteStart(ch)) {
            i = skipQuoted(s, i);
            continue;
        }
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch == QLatin1Char(',') && depth == 0) {
            parts << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    const QString last = s.mid(start).trimmed();
    // An empty text gives no pieces, but a trailing comma gives an empty last one, which
    // translateCreate rejects because it has no column name.
    if (!last.isEmpty() || !parts.isEmpty())
        parts << last;
    return parts;
}

// The parenthesised body of a CREATE TABLE text and what follows it.
bool splitCreateBody(const QString& sql, QString& body, QString& suffix)
{
    int i = 0;
    // Quoted parts are skipped so that a parenthesis inside the table name is not taken for the
    // start of the body.
    while (i < sql.size() && sql[i] != QLatin1Char('(')) {
        if (isQuoteStart(sql[i]))
            i = skipQuoted(sql, i);
        else
            ++i;
    }
    if (i >= sql.size())
        return false;
    const int open = i;
    int depth = 0;
    while (i < sql.size()) {
        const QChar ch = sql[i];
        if (isQuoteStart(ch)) {
            i = skipQuoted(sql, i);
            continue;
        }
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')') && --depth == 0) {
            // The parenthesis that brings the depth back to 0 ends the body: "(a varchar(5))
            // WITHOUT ROWID" gives the body "a varchar(5)" and the suffix " WITHOUT ROWID".
            body = sql.mid(open + 1, i - open - 1);
            suffix = sql.mid(i + 1);
            return true;
        }
        ++i;
    }
    return false;
}

// Tells a table constraint from a column by its first word. A quoted word is taken as a column
// name, so a column written as [check] is not mistaken for a CHECK constraint.
bool isTableConstraint(const QString& item)
{
    Cursor c{item};
    QString word;
    bool quoted = false;
    if (!readName(c, word, &quoted) || quoted)
        return false;
    for (const char* kw : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (word.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString itemColumnName(const QString& item)
{
    Cursor c{item};
    QString name;
    readName(c, name);
    return name;
}

struct ParsedType {
    QString base;      // lower-case type word
    QString args;      // "(50)" or "(19,4)" or empty
    bool identity = false;
    bool primaryKey = false;
    bool notNull = false;
    // Kept as written, quotes included, so that columnType can put it back into SQL unchanged.
    QString defaultValue;
};

// Reads "varchar(50) NOT NULL DEFAULT 'Ab'" as base varchar, args (50), notNull set and the
// default 'Ab'. The options may come in any order because each is searched for separately after
// the type; words not looked for, such as CLUSTERED, are dropped.
ParsedType parseType(const QString& ddlType)
{
    ParsedType t;
    static const QRegularExpression baseRe(QStringLiteral(R"(^\s*([A-Za-z]+)\s*(\(\s*\d+\s*(?:,\s*\d+\s*)?\))?)"));
    const QRegularExpressionMatch m = baseRe.match(ddlType);
    if (!m.hasMatch())
        throw EDatabaseError(QStringLiteral("Unknown column type \"%1\"").arg(ddlType));
    t.base = m.captured(1).toLower();
    t.args = m.captured(2).remove(QLatin1Char(' '));
    const QString rest = ddlType.mid(m.capturedEnd()).toUpper();
    static const QRegularExpression identityRe(QStringLiteral(R"(\bIDENTITY\b)"));
    static const QRegularExpression pkRe(QStringLiteral(R"(\bPRIMARY\s+KEY\b)"));
    static const QRegularExpression notNullRe(QStringLiteral(R"(\bNOT\s+NULL\b)"));
    t.identity = identityRe.match(rest).hasMatch();
    t.primaryKey = pkRe.match(rest).hasMatch();
    t.notNull = notNullRe.match(rest).hasMatch();
    static const QRegularExpression defaultRe(
        QStringLiteral(R"(\bDEFAULT\s+('(?:[^']|'')*'|[-+]?\d+(?:\.\d+)?|\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Matched against the original text and not the upper-cased `rest`, so that a default string
    // keeps its letter case.
    const QRegularExpressionMatch d = defaultRe.match(ddlType.mid(m.capturedEnd()));
    if (d.hasMatch())
        t.defaultValue = d.captured(1);
    return t;
}

// Gives the type alone, without key, NOT NULL or default. Length arguments are kept for the
// character and numeric types and dropped for the others. A type word that is not listed throws
// instead of reaching the database untranslated.
QString baseType(const ParsedType& t, SqlBackend b)
{
    const bool pg = b == SqlBackend::PostgreSQL;
    const QString& n = t.base;
    if (n == QLatin1String("int") || n == QLatin1String("integer"))
        return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    if (n == QLatin1String("smallint") || n == QLatin1String("bigint"))
        return n.toUpper();
    if (n == QLatin1String("varchar") || n == QLatin1String("nvarchar"))
        return t.args.isEmpty() ? (pg ? QStringLiteral("varchar") : QStringLiteral("VARCHAR"))
                                : (pg ? QStringLiteral("varchar") : QStringLiteral("VARCHAR")) + t.args;
    if (n == QLatin1String("char") || n == QLatin1String("nchar"))
        return QStringLiteral("CHAR") + t.args;
    if (n == QLatin1String("text") || n == QLatin1String("ntext") || n == QLatin1String("memo"))
        return pg ? QStringLiteral("text") : QStringLiteral("TEXT");
    if (n == QLatin1String("image"))
        return pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    if (n == QLatin1String("money"))
        return QStringLiteral("NUMERIC(19,4)");
    if (n == QLatin1String("numeric") || n == QLatin1String("decimal"))
        return QStringLiteral("NUMERIC") + t.args;
    if (n == QLatin1String("bit"))
        return pg ? QStringLiteral("boolean") : QStringLiteral("BOOLEAN");
    if (n == QLatin1String("float"))
        return pg ? QStringLiteral("double precision") : QStringLiteral("FLOAT");
    if (n == QLatin1String("real"))
        return QStringLiteral("REAL");
    if (n == QLatin1String("datetime"))
        return pg ? QStringLiteral("timestamp") : QStringLiteral("DATETIME");
    throw EDatabaseError(QStringLiteral("Unknown column type \"%1\"").arg(t.base));
}

QString columnType(const ParsedType& t, SqlBackend b)
{
    const bool pg = b == SqlBackend::PostgreSQL;
    // An identity column is complete as it stands, so base type, NOT NULL and default are ignored.
    // SQLite accepts AUTOINCREMENT only on a column typed INTEGER PRIMARY KEY; BY DEFAULT lets
    // PostgreSQL take explicit key values.
    if (t.identity)
        return pg ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    QString out = baseType(t, b);
    if (t.primaryKey)
        out += QStringLiteral(" PRIMARY KEY");
    if (t.notNull)
        out += QStringLiteral(" NOT NULL");
    if (!t.defaultValue.isEmpty()) {
        QString v = t.defaultValue;
        // PostgreSQL refuses an integer default on a boolean column, so "bit DEFAULT 1" becomes
        // "boolean DEFAULT true" there, while SQLite gets "BOOLEAN DEFAULT 1".
        if (pg && t.base == QLatin1String("bit") && (v == QLatin1String("0") || v == QLatin1String("1")))
            v = v == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
        out += QStringLiteral(" DEFAULT ") + v;
    }
    return out;
}

// Quotes without folding the case, which suits both callers: they build SQLite statements.
QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << QuoteIdentifier(n);
    return q.join(QStringLiteral(", "));
}

// Needed for pg_get_serial_sequence, which takes its names as text. It parses the first as a table
// name, so that one is quoted as an identifier inside the literal; the second is a plain column
// name.
QString sqlTextLiteral(const QString& s)
{
    QString v = s;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Holds the new table between its creation and the rename. A table already bearing this name would
// make the CREATE fail.
const QString RebuildScratch = QStringLiteral("qelor_rebuild_scratch");

// SQLite: the table recreated from its own definition with one column
// replaced (`replaceColumn`) or one column appended (`appendColumn`).
TranslatedSql sqliteRebuild(const QString& table, const NativeTable& nt, const QString& replaceColumn,
                            const QString& newColumnDef)
{
    QString body, suffix;
    if (!splitCreateBody(nt.createSql, body, suffix))
        throw EDatabaseError(QStringLiteral("Cannot read the definition of table \"%1\"").arg(table));
    QStringList items = splitTopLevel(body);
    if (replaceColumn.isEmpty()) {
        // The new column must come after the last column but before the table constraints. With "a
        // int", "b text" and "PRIMARY KEY (a)", lastColumn ends as 1 and the definition is
        // inserted at 2.
        int lastColumn = -1;
        for (int i = 0; i < items.size(); ++i)
            if (!isTableConstraint(items[i]))
                lastColumn = i;
        items.insert(lastColumn + 1, newColumnDef);
    } else {
        bool found = false;
        for (QString& item : items) {
            if (!isTableConstraint(item) && itemColumnName(item).compare(replaceColumn, Qt::CaseInsensitive) == 0) {
                // The whole old item goes, so a default or constraint written with the column
                // survives only if the new definition repeats it.
                item = newColumnDef;
                found = true;
                break;
            }
        }
        if (!found)
            throw EDatabaseError(QStringLiteral("Table \"%1\" has no column \"%2\"").arg(table, replaceColumn));
    }
    // These are the old table's columns. An appended column is not among them, so the INSERT
    // leaves it to its default or, for an identity, to a newly generated number.
    const QString cols = quotedList(nt.columns);
    TranslatedSql out;
    out.rebuild = true;
    // The old table is dropped before the rename because its name must be free by then. Passing
    // the values in one arg call substitutes them together, so a "%2" inside the old definition is
    // left alone.
    out.statements << QStringLiteral("CREATE TABLE %1 (%2)%3")
                          .arg(QuoteIdentifier(RebuildScratch), items.join(QStringLiteral(", ")), suffix)
                   << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                          .arg(QuoteIdentifier(RebuildScratch), cols, QuoteIdentifier(table))
                   << QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(table))
                   // Keeps references of other tables, views and triggers as they are written.
                   << QStringLiteral("PRAGMA legacy_alter_table=ON")
                   << QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                          .arg(QuoteIdentifier(RebuildScratch), QuoteIdentifier(table))
                   << QStringLiteral("PRAGMA legacy_alter_table=OFF");
    // SQLite's DROP TABLE also removes the table's indexes and triggers, so dependentSql comes
    // last, when the rebuilt table bears the old name again.
    out.statements << nt.dependentSql;
    return out;
}

TranslatedSql translateCreate(Cursor& c, SqlBackend b)
{
    QString table;
    if (!readName(c, table) || !expectChar(c, QLatin1Char('(')))
        throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
    // The last closing parenthesis ends the column list, and text after it is not carried over.
    // Each item must be a name and a type: "PRIMARY KEY (a)" throws, as KEY is no known type.
    const int close = c.s.lastIndexOf(QLatin1Char(')'));
    if (close < c.pos)
        throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
    QStringList defs;
    for (const QString& item : splitTopLevel(c.s.mid(c.pos, close - c.pos))) {
        Cursor ic{item};
        QString col;
        if (!readName(ic, col))
            throw EDatabaseError(QStringLiteral("Cannot translate column \"%1\"").arg(item));
        defs << QuoteIdentifier(b, col) + QLatin1Char(' ') + columnType(parseType(item.mid(ic.pos)), b);
    }
    TranslatedSql out;
    out.statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(b, table), defs.join(QStringLiteral(", ")));
    return out;
}

TranslatedSql translateAlter(Cursor& c, SqlBackend b, const NativeTableLookup& lookup)
{
    QString table, column;
    if (!readName(c, table))
        throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
    const bool pg = b == SqlBackend::PostgreSQL;
    TranslatedSql out;
    if (keyword(c, "ADD")) {
        // COLUMN is optional after ADD, so the result is not tested.
        keyword(c, "COLUMN");
        if (!readName(c, column))
            throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
        const ParsedType t = parseType(c.s.mid(c.pos));
        const QString def = QuoteIdentifier(b, column) + QLatin1Char(' ') + columnType(t, b);
        // SQLite's ADD COLUMN cannot add a primary key, hence the rebuild. A plain ADD never calls
        // `lookup`.
        if (!pg && (t.identity || t.primaryKey))
            return sqliteRebuild(table, lookup(table), {}, def);
        out.statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteIdentifier(b, table), def);
        return out;
    }
    if (keyword(c, "ALTER") && keyword(c, "COLUMN")) {
        if (!readName(c, column))
            throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
        const ParsedType t = parseType(c.s.mid(c.pos));
        // SQLite has no statement that changes a column's type, so every such change is a rebuild.
        if (!pg)
            return sqliteRebuild(table, lookup(table), column,
                                 QuoteIdentifier(b, column) + QLatin1Char(' ') + columnType(t, b));
        const QString type = baseType(t, b);
        // A boolean becomes 1/0 first, as a bit column converts elsewhere
        // (a direct cast to text would give "true"/"false").
        bool fromBoolean = false;
        for (const QString& c : lookup(table).booleanColumns)
            fromBoolean = fromBoolean || c.compare(column, Qt::CaseInsensitive) == 0;
        // A boolean "b" changed to varchar(5) gets USING "b"::integer::varchar(5), which stores
        // true as 1. For an integer target the single cast is enough, and other columns are cast
        // directly.
        out.statements << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%4%3")
                              .arg(QuoteIdentifier(b, table), QuoteIdentifier(b, column), type,
                                   fromBoolean && type != QLatin1String("integer") ? QStringLiteral("integer::")
                                                                                    : QString());
        // TYPE takes a bare type, so NOT NULL needs a statement of its own.
        if (t.notNull)
            out.statements << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL")
                                  .arg(QuoteIdentifier(b, table), QuoteIdentifier(b, column));
        out.rebuild = out.statements.size() > 1;
        return out;
    }
    throw EDatabaseError(QStringLiteral("Cannot translate: %1").arg(c.s));
}

// "SELECT [s].* INTO [d] FROM [s]": a new table with the source's columns
// (types, defaults, key) and all its rows.
bool translateSelectInto(const QString& sql, SqlBackend b, const NativeTableLookup& lookup, TranslatedSql& out)
{
    // A statement of another shape returns false with `out` untouched; a copy with a WHERE clause
    // thus goes to TranslatePlainSql. The name before ".*" is read but not compared with the
    // source.
    Cursor c{sql};
    QString star, dest, source;
    if (!keyword(c, "SELECT") || !readName(c, star) || !expectChar(c, QLatin1Char('.')) ||
        !expectChar(c, QLatin1Char('*')) || !keyword(c, "INTO") || !readName(c, dest) || !keyword(c, "FROM") ||
        !readName(c, source))
        return false;
    skipWs(c);
    if (!c.atEnd())
        return false;
    const NativeTable nt = lookup(source);
    out.rebuild = true;
    if (b == SqlBackend::PostgreSQL) {
        // The new table gets an identity counter of its own, which the copied rows do not advance,
        // and OVERRIDING SYSTEM VALUE keeps the source's key values even for a GENERATED ALWAYS
        // column. With a highest value of 7, setval(..., 8, false) makes 8 the next number; an
        // empty table gives 0 + 1 and starts at 1.
        out.statements << QStringLiteral("CREATE TABLE %1 (LIKE %2 INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING INDEXES)")
                              .arg(QuoteIdentifier(b, dest), QuoteIdentifier(b, source))
                       << QStringLiteral("INSERT INTO %1 OVERRIDING SYSTEM VALUE SELECT * FROM %2")
                              .arg(QuoteIdentifier(b, dest), QuoteIdentifier(b, source));
        // Identity counters continue after the copied values.
        for (const QString& col : nt.identityColumns)
            out.statements << QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE(MAX(%3), 0) + 1, false) FROM %4")
                                  .arg(sqlTextLiteral(QuoteIdentifier(b, dest)), sqlTextLiteral(col),
                                       QuoteIdentifier(b, col), QuoteIdentifier(b, dest));
        return true;
    }
    QString body, suffix;
    if (!splitCreateBody(nt.createSql, body, suffix))
        throw EDatabaseError(QStringLiteral("Cannot read the definition of table \"%1\"").arg(source));
    const QString cols = quotedList(nt.columns);
    // Reusing the source's own body brings its key, defaults and table constraints along. Indexes
    // and triggers made by separate statements are not copied. SQLite advances an AUTOINCREMENT
    // counter from the inserted keys, so no counter step follows.
    out.statements << QStringLiteral("CREATE TABLE %1 (%2)%3").arg(QuoteIdentifier(b, dest), body, suffix)
                   << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                          .arg(QuoteIdentifier(b, dest), cols, QuoteIdentifier(b, source));
    return true;
}

} // namespace

QString FoldIdentifier(SqlBackend backend, const QString& name)
{
    if (backend != SqlBackend::PostgreSQL)
        return name;
    QString folded = name;
    // Only A to Z change, by adding 32 to the code: T (84) becomes t (116). Letters outside ASCII
    // stay as they are.
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return folded;
}

QString QuoteIdentifier(SqlBackend backend, const QString& name)
{
    // PostgreSQL folds unquoted names to lower case; quoted names are folded
    // the same way, so "[Template]", "Template" and template all name one
    // table there, as they do on SQLite.
    return QuoteIdentifier(FoldIdentifier(backend, name));
}

QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    // An inner quote is doubled so that it cannot end the name: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString TranslateColumnType(const QString& ddlType, SqlBackend backend)
{
    return columnType(parseType(ddlType), backend);
}

QString TranslatePlainSql(const QString& sql, SqlBackend backend)
{
    // For PostgreSQL, "SELECT [Name] FROM T WHERE a=? AND b='?'" becomes SELECT "name" FROM T
    // WHERE a=$1 AND b='?'. SQLite keeps the "?" and the case of the name.
    QString out;
    out.reserve(sql.size() + 16);
    int param = 0;
    for (int i = 0; i < sql.size();) {
        const QChar ch = sql[i];
        if (ch == QLatin1Char('[')) {
            Cursor c{sql, i};
            QString name;
            // A bracket that is never closed fails here and is copied as an ordinary character
            // below.
            if (readName(c, name)) {
                out += QuoteIdentifier(backend, name);
                i = c.pos;
                continue;
            }
        }
        // Literals and double-quoted names are copied whole, so a "?" or "[" inside them is not
        // translated.
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const int end = skipQuoted(sql, i);
            out += sql.mid(i, end - i);
            i = end;
            continue;
        }
        if (ch == QLatin1Char('?') && backend == SqlBackend::PostgreSQL) {
            // Numbers follow the order of the question marks, so positional parameters bind
            // unchanged.
            out += QLatin1Char('$') + QString::number(++param);
            ++i;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

TranslatedSql TranslateSchemaSql(const QString& sql, SqlBackend backend, const NativeTableLookup& lookup)
{
    Cursor c{sql};
    if (keyword(c, "CREATE") && keyword(c, "TABLE"))
        return translateCreate(c, backend);
    // The first test may have consumed CREATE without finding TABLE, so reading starts over.
    c.pos = 0;
    if (keyword(c, "ALTER") && keyword(c, "TABLE"))
        return translateAlter(c, backend, lookup);
    TranslatedSql out;
    if (translateSelectInto(sql, backend, lookup, out))
        return out;
    out.statements << TranslatePlainSql(sql, backend);
    return out;
}
