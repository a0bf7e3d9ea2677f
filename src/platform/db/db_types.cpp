/*
 * Sorts field types into families and turns the type text a database declares for a column into a
 * field type with size, precision and scale. FieldTypeOfDeclared answers from a cache of its
 * thread and hands new texts to readDeclaredType. That one works from the special to the general:
 * auto-numbers, then names of several words, then a table looked up by the first word, and last
 * the sizes. The order matters, because an earlier step catches texts that a later one would read
 * differently. A text that nothing recognises keeps the type a DeclaredType starts with.
 */
#include "platform/db/db_types.h"

#include <QHash>

// Memo types are not included; code that wants every kind of text has to ask IsMemoFieldType as
// well.
bool IsTextFieldType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar || t == ftGuid;
}

bool IsMemoFieldType(TFieldType t) { return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob; }

bool IsBlobFieldType(TFieldType t)
{
    return t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes || t == ftTypedBinary ||
           t == ftParadoxOle || t == ftDBaseOle || t == ftOraBlob;
}

// Auto-numbers count as integers. ftBoolean belongs to none of these families.
bool IsIntegerFieldType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}

bool IsFloatFieldType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }

bool IsDateTimeFieldType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

QString FieldTypeName(TFieldType t)
{
    // Indexed by the numeric value of the type, so the names must stand in the order of the
    // enumeration; a type inserted there needs its name at the same place here.
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
        "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
        "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
        "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
        "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo"};
    const int n = int(sizeof(names) / sizeof(names[0]));
    return (t >= 0 && t < n) ? QString::fromLatin1(names[t]) : QStringLiteral("ftUnknown");
}

namespace {
// Declared ahead because the cache below calls it before its definition; both unnamed namespaces
// of a source file are the same one.
DeclaredType readDeclaredType(const QString& declared);
}  // namespace

// A library declares few distinct types, each for many columns: each text is
// read once (per thread; results are made on more than one).
DeclaredType FieldTypeOfDeclared(const QString& declared)
{
    // One cache per thread needs no lock. The key is the text as given, so "INT" and "int" are two
    // entries with equal results.
    thread_local QHash<QString, DeclaredType> known;
    if (auto it = known.constFind(declared); it != known.constEnd())
        return it.value();
    const DeclaredType r = readDeclaredType(declared);
    // Bounds the memory: once 4096 texts are known, further ones are still read correctly, but
    // anew each time.
    if (known.size() < 4096)
        known.insert(declared, r);
    return r;
}

namespace {
DeclaredType readDeclaredType(const QString& declared)
{
    DeclaredType r;
    QString d = declared.trimmed().toLower();
    if (d.isEmpty())
        return r;
    // Auto-numbers, whatever the base type.
    if (d.contains(QLatin1String("identity")) || d.contains(QLatin1String("autoincrement")) ||
        d.startsWith(QLatin1String("counter")) || d.startsWith(QLatin1String("serial")) ||
        d.startsWith(QLatin1String("bigserial")) || d.startsWith(QLatin1String("smallserial")) ||
        d.startsWith(QLatin1String("autoinc"))) {
        // Has to precede the table: "integer primary key autoincrement" would otherwise be found
        // there by its first word as a plain ftInteger.
        r.type = ftAutoInc;
        return r;
    }
    // Base name and the numbers in parentheses: "(n)" or "(n, m)", blanks
    // allowed around the numbers; anything else gives no numbers.
    QString base = d;
    int n1 = 0, n2 = 0;
    const int paren = int(d.indexOf(QLatin1Char('(')));
    if (paren >= 0) {
        // Words after the parentheses drop out of the base name, so "timestamp(3) without time
        // zone" is looked up as "timestamp".
        base = d.left(paren).trimmed();
        const QStringView rest = QStringView(d).mid(paren + 1);
        qsizetype i = 0;
        auto blanks = [&] {
            while (i < rest.size() && (rest[i] == u' ' || (rest[i] >= u'\t' && rest[i] <= u'\r')))
                ++i;
        };
        auto number = [&](int& out) {
            const qsizetype from = i;
            while (i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9')
                ++i;
            // toInt gives 0 for a number too large for an int, which is later treated like a
            // missing one.
            out = rest.mid(from, i - from).toInt();
            return i > from;
        };
        int a = 0, b = 0;
        blanks();
        bool ok = number(a);
        blanks();
        if (ok && i < rest.size() && rest[i] == u',') {
            ++i;
            blanks();
            ok = number(b);
            blanks();
        }
        // The numbers count once the closing parenthesis is reached. "numeric(10, 2)" gives n1 =
        // 10 and n2 = 2, "numeric(10)" leaves n2 at 0, and an unclosed "numeric(10" gives neither.
        if (ok && i < rest.size() && rest[i] == u')') {
            n1 = a;
            n2 = b;
        }
    }
    // Multi-word names first.
    if (base.startsWith(QLatin1String("double precision")) || base == QLatin1String("double")) {
        r.type = ftFloat;
        return r;
    }
    // Looked up by its first word, "character varying" would be found as "character" and, without
    // a length, get the size 1. Here a missing length stays 0.
    if (base.startsWith(QLatin1String("character varying")) || base.startsWith(QLatin1String("national character varying")) ||
        base.startsWith(QLatin1String("national char varying")) || base.startsWith(QLatin1String("char varying"))) {
        r.type = ftWideString;
        r.size = n1;
        return r;
    }
    // Also brings "timestamptz", a single word the table does not hold, to the name it does.
    if (base.startsWith(QLatin1String("timestamp")))
        base = QStringLiteral("timestamp");
    if (base.startsWith(QLatin1String("time ")))
        base = QStringLiteral("time");
    // Further words do not matter to the table: "int unsigned" is read as "int".
    const QString first = base.section(QLatin1Char(' '), 0, 0);

    struct Entry { const char* name; TFieldType type; };
    static const Entry table[] = {
        {"int", ftInteger}, {"integer", ftInteger}, {"int4", ftInteger}, {"long", ftInteger}, {"mediumint", ftInteger},
        {"smallint", ftSmallint}, {"int2", ftSmallint}, {"short", ftSmallint},
        {"tinyint", ftWord}, {"byte", ftWord},
        {"bigint", ftLargeint}, {"int8", ftLargeint},
        {"bit", ftBoolean}, {"boolean", ftBoolean}, {"bool", ftBoolean}, {"logical", ftBoolean},
        {"yesno", ftBoolean}, {"qelor_bit", ftBoolean},
        {"float", ftFloat}, {"real", ftFloat}, {"float4", ftFloat}, {"float8", ftFloat},
        {"money", ftBCD}, {"smallmoney", ftBCD}, {"currency", ftBCD},
        {"decimal", ftBCD}, {"numeric", ftBCD}, {"number", ftBCD},
        {"datetime", ftDateTime}, {"timestamp", ftDateTime}, {"smalldatetime", ftDateTime},
        {"datetime2", ftDateTime}, {"date", ftDate}, {"time", ftTime},
        {"image", ftBlob}, {"blob", ftBlob}, {"longbinary", ftBlob}, {"bytea", ftBlob},
        {"varbinary", ftBlob}, {"binary", ftBlob}, {"oleobject", ftBlob}, {"general", ftBlob},
        {"text", ftMemo}, {"memo", ftMemo}, {"longtext", ftMemo}, {"mediumtext", ftMemo},
        {"ntext", ftMemo}, {"clob", ftMemo}, {"longchar", ftMemo}, {"note", ftMemo},
        {"varchar", ftWideString}, {"nvarchar", ftWideString}, {"char", ftWideString},
        {"nchar", ftWideString}, {"character", ftWideString}, {"string", ftWideString},
        {"bpchar", ftWideString}, {"varchar2", ftWideString},
        {"uniqueidentifier", ftGuid}, {"guid", ftGuid}, {"uuid", ftGuid},
    };
    for (const Entry& e : table) {
        if (first == QLatin1String(e.name)) {
            r.type = e.type;
            break;
        }
    }
    if (r.type == ftWideString || r.type == ftGuid) {
        // A declared length wins. Without one a GUID gets 38, its text form with 32 digits, 4
        // hyphens and 2 braces; fixed names such as "char" or "nchar" get 1, as in standard SQL;
        // "varchar", "string" and the like get 255.
        r.size = n1 > 0 ? n1 : (r.type == ftGuid ? 38 : (first.contains(QLatin1String("char")) && n1 == 0 && !first.contains(QLatin1String("var")) ? 1 : 255));
    } else if (r.type == ftBCD) {
        // The money types have a fixed precision and scale, whatever numbers were declared.
        if (first == QLatin1String("money") || first == QLatin1String("currency")) {
            r.precision = 19;
            r.scale = 4;
        } else if (first == QLatin1String("smallmoney")) {
            r.precision = 10;
            r.scale = 4;
        } else {
            // "decimal(10, 2)" gives precision 10 and scale 2; a bare "decimal" gives 18 and 0.
            r.precision = n1 > 0 ? n1 : 18;
            r.scale = n2;
        }
        // For ftBCD the size field carries the number of decimals, not a length.
        r.size = r.scale;
    } else if (r.type == ftFloat && first == QLatin1String("float") && n1 > 0 && n1 <= 24) {
        r.type = ftFloat;
    } else if (r.type == ftBoolean && first == QLatin1String("bit") && n1 > 1) {
        // The size is in bytes, rounded up: bit(12) gives (12 + 7) / 8 = 2. A plain "bit" or
        // bit(1) stays a flag.
        r.type = ftBytes;  // a bit string, not a flag
        r.size = (n1 + 7) / 8;
    }
    return r;
}
}  // namespace
