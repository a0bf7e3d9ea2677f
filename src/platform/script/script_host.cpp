// The class registry, signature parsing, the built-in TStrings/TStringList and
// the exception classes every engine knows.
#include "platform/script/script_host.h"

#include "platform/errors.h"
#include "platform/script/script_lexer.h"
#include "platform/script/script_nodes.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

// Holds the catalogue of types, constants and functions a script can name, and implements the
// string lists and exception objects that scripts create. Signatures written as Pascal text are
// parsed into ScriptMethod records, which the registry files under upper-cased names, raising
// revision_ on each addition. RegisterScriptBuiltins fills a registry; once a class has its
// members declared, setIds gives them the ids on which getProperty, setProperty and callMethod
// switch. ScriptStrings builds its text, delimiter and name=value handling on get, put, insert and
// remove, which ScriptStringList supplies over lines_ together with sorting and memory charging.
ScriptObjectRef ScriptObjectFromVariant(const QVariant& value)
{
    // The stored type must be exactly ScriptObjectRef; nothing is converted, so a number, a string
    // or an empty variant gives a null reference. Callers have to test for null, as AddStrings and
    // Assign do.
    if (value.metaType() == QMetaType::fromType<ScriptObjectRef>()) return value.value<ScriptObjectRef>();
    return nullptr;
}

namespace script {

// Walks the tokens once from left to right with p as the cursor, accepting a keyword, a name, an
// optional parameter list and, for functions, a result type. The text "function Find(const S:
// String; var Index: Integer): Boolean" gives name Find, two parameters with modes ByConst and
// ByVar, and result type Boolean.
ScriptMethod ParseSignature(const QString& signature)
{
    std::vector<Token> t = Tokenize(signature, {});
    size_t p = 0;
    auto is = [&](const char* s) { return t[p].is(s); };
    auto accept = [&](const char* s) { if (is(s)) { ++p; return true; } return false; };
    // Throws, so the checks below need no else branch: past a failed test nothing more of the
    // signature is read. The message quotes the whole signature, which identifies the faulty
    // registration.
    auto fail = [&]() -> void { throw EScriptError(QStringLiteral("Invalid signature: %1").arg(signature)); };
    ScriptMethod m;
    bool isFunction = false;
    // The first word decides what must follow. FUNCTION, alone or after CLASS, makes a result type
    // compulsory at the end, while PROCEDURE and CONSTRUCTOR have none. After CLASS the word
    // PROCEDURE may be left out.
    if (accept("FUNCTION")) isFunction = true;
    else if (accept("CONSTRUCTOR")) m.isConstructor = true;
    else if (accept("CLASS")) { m.isClassMethod = true; isFunction = accept("FUNCTION"); if (!isFunction) accept("PROCEDURE"); }
    else if (!accept("PROCEDURE")) fail();
    if (t[p].kind != Token::Ident) fail();
    m.name = t[p++].text;
    // Both "Name" and "Name()" end up with no parameters: the second accept consumes the closing
    // bracket at once and the loop is skipped.
    if (accept("(") && !accept(")")) {
        // One pass handles one group between semicolons. A mode word covers the whole group and
        // must be repeated for the next one; without it the group is passed by value.
        do {
            ScriptParam::Mode mode = ScriptParam::ByValue;
            if (accept("VAR")) mode = ScriptParam::ByVar;
            else if (accept("CONST")) mode = ScriptParam::ByConst;
            else if (accept("OUT")) mode = ScriptParam::ByOut;
            // Names separated by commas share the type that follows, so "Index1, Index2: Integer"
            // collects two names here and becomes two ScriptParam entries further down.
            QStringList names;
            do {
                if (t[p].kind != Token::Ident) fail();
                names << t[p++].text;
            } while (accept(","));
            if (!accept(":")) fail();
            QString typeName;
            if (accept("ARRAY")) {
                if (!accept("OF")) fail();
                // The element word is taken whatever its token kind, which lets "array of const"
                // through as used by CreateFmt. The type is kept as the text "array of " plus that
                // word.
                typeName = QStringLiteral("array of ") + t[p++].text;
            } else {
                if (t[p].kind != Token::Ident) fail();
                typeName = t[p++].text;
            }
            // Kept apart from the value because a default of nil is stored as an empty QVariant,
            // which looks the same as having no default at all.
            bool hasDef = false;
            QVariant def;
            if (accept("=")) {
                hasDef = true;
                // The minus sign is a token of its own, so "= -1" is read as a sign followed by
                // the integer 1 and stored as -1.
                bool neg = accept("-");
                const Token& d = t[p++];
                if (d.kind == Token::Int) def = qlonglong(neg ? -d.ival : d.ival);
                else if (d.kind == Token::Float) def = neg ? -d.fval : d.fval;
                else if (d.kind == Token::Str) def = d.text;
                else if (d.is("TRUE")) def = true;
                else if (d.is("FALSE")) def = false;
                else if (d.is("NIL")) def = QVariant();
                else fail();
            }
            // Mode, type and default are copied to every name of the group, so each parameter can
            // be read without knowing which others were declared beside it.
            for (const QString& n : names) {
                ScriptParam sp;
                sp.name = n;
                sp.typeName = typeName;
                sp.mode = mode;
                sp.hasDefault = hasDef;
                sp.defaultValue = def;
                m.params << sp;
            }
        } while (accept(";"));
        if (!accept(")")) fail();
    }
    if (isFunction) {
        if (!accept(":")) fail();
        if (t[p].kind != Token::Ident) fail();
        m.resultType = t[p++].text;
    }
    return m;
}

// One value per thread, so scripts running on different threads can resolve relative paths against
// different folders. While it is empty, ResolveScriptPath leaves relative paths as they are.
thread_local QString g_scriptBaseFolder;

// Normalises the separators first, then joins the base folder only to a non-empty relative path.
// An empty path stays empty rather than turning into the folder itself, so opening it fails
// instead of touching a directory.
QString ResolveScriptPath(const QString& path)
{
    QString p = NormalizeSeparators(path);
    if (p.isEmpty() || IsAbsoluteStoredPath(p) || g_scriptBaseFolder.isEmpty()) return p;
    return QDir(g_scriptBaseFolder).filePath(p);
}

}  // namespace script

// ---------------------------------------------------------------- ScriptClass

ScriptClass& ScriptClass::property(const QString& n, const QString& typeName, bool readOnly)
{
    ScriptProperty p;
    p.name = n;
    p.typeName = typeName;
    p.readOnly = readOnly;
    properties << p;
    return *this;
}

ScriptClass& ScriptClass::indexedProperty(const QString& n, const QString& typeName, const QStringList& indexTypes,
                                          bool isDefault, bool readOnly)
{
    ScriptProperty p;
    p.name = n;
    p.typeName = typeName;
    p.indexTypes = indexTypes;
    p.isDefault = isDefault;
    p.readOnly = readOnly;
    properties << p;
    return *this;
}

ScriptClass& ScriptClass::method(const QString& signature)
{
    // Parsing comes before the append, so a malformed signature throws and leaves the method list
    // as it was.
    methods << script::ParseSignature(signature);
    return *this;
}

// Searches this class alone, ignoring case, and returns the first match or null; inherited members
// have to be looked up on the ancestor by the caller. The pointer leads into the properties list,
// so adding a property can make it dangle.
const ScriptProperty* ScriptClass::findProperty(const QString& n) const
{
    for (const auto& p : properties)
        if (p.name.compare(n, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Works like findProperty: own methods only, case ignored, null when absent. With two methods of
// the same name the one registered first is returned.
const ScriptMethod* ScriptClass::findMethod(const QString& n) const
{
    for (const auto& m : methods)
        if (m.name.compare(n, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// ---------------------------------------------------------------- registry

ScriptRegistry::ScriptRegistry() = default;

// The class lives on the heap behind a shared pointer, so the returned reference stays good while
// further classes are added, which is what lets callers fill it in afterwards. Members added
// through that reference do not raise revision_ again.
ScriptClass& ScriptRegistry::addClass(const QString& n, const QString& ancestor)
{
    auto c = std::make_shared<ScriptClass>();
    c->name = n;
    c->ancestor = ancestor;
    QString up = n.toUpper();
    auto it = classIndex_.find(up);
    // Registering a known name swaps in a new, empty class at the same position, so the index
    // stays valid and classNames keeps its order. Nothing is merged: members of the old class have
    // to be declared again.
    if (it != classIndex_.end()) {
        classes_[size_t(*it)] = c;  // programs compiled against the old one keep it alive
    } else {
        classIndex_.insert(up, int(classes_.size()));
        classes_.push_back(c);
    }
    ++revision_;
    return *c;
}

// The raw pointer is owned by the registry and can die when the same name is registered again.
// Code that keeps a class for longer should hold the result of findClassShared.
const ScriptClass* ScriptRegistry::findClass(const QString& n) const
{
    auto it = classIndex_.find(n.toUpper());
    return it == classIndex_.end() ? nullptr : classes_[size_t(*it)].get();
}

std::shared_ptr<const ScriptClass> ScriptRegistry::findClassShared(const QString& n) const
{
    auto it = classIndex_.find(n.toUpper());
    return it == classIndex_.end() ? nullptr : classes_[size_t(*it)];
}

// Climbs the ancestor names, starting with the class itself, so a class counts as inheriting from
// itself. For TStringList and TObject it compares TStringList, TStrings, TPersistent and TObject,
// and succeeds on the fourth step.
bool ScriptRegistry::inheritsFrom(const QString& className, const QString& ancestorName) const
{
    QString cur = className;
    // The limit of 64 steps ends the climb if ancestor names form a loop, which addClass does not
    // check for. An empty ancestor marks a root and ends it normally.
    for (int guard = 0; guard < 64 && !cur.isEmpty(); ++guard) {
        // Names are compared before the lookup, so an ancestor that is named but not registered
        // still matches.
        if (cur.compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
        const ScriptClass* c = findClass(cur);
        if (!c) return false;
        cur = c->ancestor;
    }
    return false;
}

void ScriptRegistry::addEnum(const QString& typeName, const QStringList& valueNames)
{
    EnumInfo e{typeName, valueNames};
    auto it = enumIndex_.find(typeName.toUpper());
    // A repeated name overwrites the entry in place, which keeps the positions stored in
    // enumIndex_ correct for the other enums.
    if (it != enumIndex_.end()) enums_[*it] = e;
    else {
        enumIndex_.insert(typeName.toUpper(), int(enums_.size()));
        enums_ << e;
    }
    ++revision_;
}

void ScriptRegistry::addSet(const QString& typeName, const QString& elementTypeName)
{
    // The element type is stored as a name and not looked up, so the enum may be registered before
    // or after the set.
    sets_.insert(typeName.toUpper(), elementTypeName);
    ++revision_;
}

void ScriptRegistry::addAlias(const QString& typeName, const QString& existingTypeName)
{
    // As with sets, the target is only a name and is not checked here. findAlias returns it one
    // step at a time; an alias of an alias is not followed.
    aliases_.insert(typeName.toUpper(), existingTypeName);
    ++revision_;
}

void ScriptRegistry::addConstant(const QString& n, const QString& typeName, const QVariant& value)
{
    // The key is upper-cased for lookup while ConstInfo keeps the spelling given. A second
    // constant of the same name replaces the first.
    constants_.insert(n.toUpper(), ConstInfo{n, typeName, value});
    ++revision_;
}

void ScriptRegistry::addFunction(const QString& signature, std::function<QVariant(QVariantList& args)> call)
{
    auto f = std::make_shared<ScriptFunction>();
    // The key is the name found inside the signature, so the two cannot disagree. A later function
    // of the same name replaces the earlier one whatever its parameters; there is no overloading.
    f->signature = script::ParseSignature(signature);
    f->call = std::move(call);
    functions_.insert(f->signature.name.toUpper(), f);
    ++revision_;
}

std::shared_ptr<const ScriptFunction> ScriptRegistry::findFunction(const QString& n) const
{
    // value() yields a null pointer for an unknown name. Since the pointer is shared, a caller
    // that holds it can go on using the function after it has been replaced in the registry.
    return functions_.value(n.toUpper());
}

const ScriptRegistry::EnumInfo* ScriptRegistry::findEnum(const QString& n) const
{
    auto it = enumIndex_.find(n.toUpper());
    // The pointer leads into enums_, so it should be used before another enum is added.
    return it == enumIndex_.end() ? nullptr : &enums_[*it];
}

const QString* ScriptRegistry::findSet(const QString& n) const
{
    auto it = sets_.find(n.toUpper());
    return it == sets_.end() ? nullptr : &*it;
}

const QString* ScriptRegistry::findAlias(const QString& n) const
{
    auto it = aliases_.find(n.toUpper());
    return it == aliases_.end() ? nullptr : &*it;
}

const ScriptRegistry::ConstInfo* ScriptRegistry::findConstant(const QString& n) const
{
    auto it = constants_.find(n.toUpper());
    return it == constants_.end() ? nullptr : &*it;
}

// Lists the names in order of first registration, in the spelling of the latest one.
const QList<QString> ScriptRegistry::classNames() const
{
    QList<QString> out;
    for (const auto& c : classes_) out << c->name;
    return out;
}

// ---------------------------------------------------------------- host object defaults

bool ScriptHostObject::getProperty(const ScriptProperty&, const QVariantList&, QVariant&) { return false; }
// In this and the defaults beside it, false means the object did not handle the member and the
// output argument was left alone. Subclasses return true for what they handle, and the string
// lists return false for ids they do not know.
bool ScriptHostObject::setProperty(const ScriptProperty&, const QVariantList&, const QVariant&) { return false; }
bool ScriptHostObject::callMethod(const ScriptMethod&, QVariantList&, QVariant&) { return false; }
bool ScriptHostObject::getFloat(const ScriptProperty&, double&) { return false; }
bool ScriptHostObject::getOrdinal(const ScriptProperty&, qint64&) { return false; }
bool ScriptHostObject::callForObject(const ScriptMethod&, QVariantList&, ScriptObjectRef&) { return false; }

// ---------------------------------------------------------------- TStrings

namespace {
// One numbering covers properties and methods alike, so a single name-to-id table can serve both.
// It starts at 1, which sends an id of 0 to the default branch of each switch.
enum StringsMember {
    sCount = 1, sStrings, sText, sCommaText, sDelimitedText, sDelimiter, sQuoteChar, sNames, sValues, sValueFromIndex,
    sAdd, sAppend, sInsert, sDelete, sClear, sIndexOf, sIndexOfName, sExchange, sMove, sAddStrings, sAssign,
    sLoadFromFile, sSaveToFile, sBeginUpdate, sEndUpdate, sSorted, sDuplicates, sCaseSensitive, sSort, sFind,
    sCreate, sFirst
};
}

// Accepts 0 to count() - 1, so an empty list rejects every index. The error is thrown as a script
// exception with a class name registered below, not as a C++ error type.
void ScriptStrings::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw script::ScriptException{QStringLiteral("EStringListError"), QStringLiteral("List index out of bounds (%1)").arg(index), nullptr};
}

// Suits lists where a line may go at the end. ScriptStringList has its own version, because its
// insert refuses to work on a sorted list.
int ScriptStrings::add(const QString& t)
{
    insert(count(), t);
    return count() - 1;
}

int ScriptStrings::indexOf(const QString& t) const
{
    for (int k = 0; k < count(); ++k)
        if (get(k).compare(t, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// Ends every line with CR LF, the last one included. That keeps an empty list, which gives an
// empty string, distinct from a list holding one empty line, which gives a lone line break.
QString ScriptStrings::text() const
{
    QString s;
    for (int k = 0; k < count(); ++k) {
        s += get(k);
        s += QLatin1String("\r\n");
    }
    return s;
}

void ScriptStrings::setText(const QString& t)
{
    clear();
    QString s = t;
    // The pair has to be replaced before the single CR; in the other order each CR LF would turn
    // into two line breaks and produce an extra empty line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Removes one final break only, matching the one text() writes. "a\r\nb\r\n" gives a and b,
    // while "a\n\n" gives a and an empty line.
    if (s.endsWith(QLatin1Char('\n'))) s.chop(1);
    // Splitting an empty string would yield one empty line, so empty input stops here with the
    // list cleared. The test is on t and not s: a text of just "\n" has been cut to nothing by now
    // but still stands for one empty line.
    if (t.isEmpty()) return;
    for (const QString& line : s.split(QLatin1Char('\n'))) add(line);
}

static QString quoteItem(const QString& s, QChar delimiter, QChar quote, bool quoteSpaces)
{
    // Quotes are added only where the reader would otherwise split or lose the item: when it is
    // empty or holds the delimiter, a quote or, if asked, a space. Inner quotes are doubled, so
    // a"b becomes "a""b".
    bool need = s.isEmpty() || s.contains(delimiter) || s.contains(quote) || (quoteSpaces && s.contains(QLatin1Char(' ')));
    if (!need) return s;
    QString q = s;
    q.replace(quote, QString(quote) + quote);
    return quote + q + quote;
}

QString ScriptStrings::delimitedText() const
{
    QStringList parts;
    for (int k = 0; k < count(); ++k) parts << quoteItem(get(k), delimiter, quoteChar, true);
    if (count() == 1 && get(0).isEmpty()) return QString(quoteChar) + quoteChar;
    return parts.join(delimiter);
}

// Reads items one at a time and hands each to add(), so a sorted list puts them in its own order.
// Spaces separate items just as the delimiter does: with a comma as delimiter, "a b,c" gives a, b
// and c. Two delimiters in a row give an empty item between them.
void ScriptStrings::setDelimitedText(const QString& t)
{
    clear();
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        while (i < n && t.at(i) == QLatin1Char(' ')) ++i;
        if (i >= n) break;
        QString item;
        if (t.at(i) == quoteChar) {
            ++i;
            while (i < n) {
                if (t.at(i) == quoteChar) {
                    // A doubled quote inside quotes stands for one quote character and does not
                    // end the item. A single one does, and without a closing quote the item runs
                    // to the end of the text.
                    if (i + 1 < n && t.at(i + 1) == quoteChar) { item += quoteChar; i += 2; continue; }
                    ++i;
                    break;
                }
                item += t.at(i++);
            }
            while (i < n && t.at(i) != delimiter && t.at(i) != QLatin1Char(' ')) item += t.at(i++);
        } else {
            while (i < n && t.at(i) != delimiter && t.at(i) != QLatin1Char(' ')) item += t.at(i++);
        }
        add(item);
        while (i < n && t.at(i) == QLatin1Char(' ')) ++i;
        if (i < n && t.at(i) == delimiter) {
            ++i;
            // The outer loop would end here without adding anything, so the empty item after a
            // final delimiter is added now: "a," gives a and an empty line.
            if (i >= n) add(QString());
        }
    }
}

QString ScriptStrings::commaText() const
{
    QStringList parts;
    // Comma and double quote are fixed here, so CommaText does not depend on the Delimiter and
    // QuoteChar the script has chosen.
    for (int k = 0; k < count(); ++k) parts << quoteItem(get(k), QLatin1Char(','), QLatin1Char('"'), true);
    return parts.join(QLatin1Char(','));
}

void ScriptStrings::setCommaText(const QString& t)
{
    // setDelimitedText takes its separators from the members and not from arguments, so the
    // script's own choice is kept aside while comma and double quote take their place.
    QChar d = delimiter, q = quoteChar;
    delimiter = QLatin1Char(',');
    quoteChar = QLatin1Char('"');
    setDelimitedText(t);
    delimiter = d;
    quoteChar = q;
}

QStringList ScriptStrings::toStringList() const
{
    QStringList l;
    for (int k = 0; k < count(); ++k) l << get(k);
    return l;
}

void ScriptStrings::assign(const QStringList& lines)
{
    clear();
    for (const QString& s : lines) add(s);
}

static QString nameOf(const QString& line)
{
    // The first equals sign ends the name, so in "a=b=c" the name is a and the value b=c. A line
    // without one has an empty name.
    qsizetype e = line.indexOf(QLatin1Char('='));
    return e < 0 ? QString() : line.left(e);
}

bool ScriptStrings::getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value)
{
    switch (property.id) {
    case sCount: value = count(); return true;
    case sStrings: { int k = index.value(0).toInt(); checkIndex(k); value = get(k); return true; }
    case sText: value = text(); return true;
    case sCommaText: value = commaText(); return true;
    case sDelimitedText: value = delimitedText(); return true;
    case sDelimiter: value = QString(delimiter); return true;
    case sQuoteChar: value = QString(quoteChar); return true;
    case sNames: { int k = index.value(0).toInt(); checkIndex(k); value = nameOf(get(k)); return true; }
    // A missing equals sign gives -1, and adding 1 makes it 0, so such a line is returned whole.
    case sValueFromIndex: { int k = index.value(0).toInt(); checkIndex(k); QString l = get(k); value = l.mid(l.indexOf(QLatin1Char('=')) + 1); return true; }
    // The first line whose name matches wins, ignoring case. For "Host=db1" and the index "host"
    // the value starts at 4 + 1 = 5, giving db1. An unknown name gives an empty string and no
    // error.
    case sValues: {
        QString n = index.value(0).toString();
        for (int k = 0; k < count(); ++k) {
            QString l = get(k);
            if (nameOf(l).compare(n, Qt::CaseInsensitive) == 0) { value = l.mid(n.size() + 1); return true; }
        }
        value = QString();
        return true;
    }
    default: return false;
    }
}

bool ScriptStrings::setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value)
{
    switch (property.id) {
    case sStrings: { int k = index.value(0).toInt(); checkIndex(k); put(k, value.toString()); return true; }
    case sText: setText(value.toString()); return true;
    case sCommaText: setCommaText(value.toString()); return true;
    case sDelimitedText: setDelimitedText(value.toString()); return true;
    // Only the first character counts. An empty string restores the comma, so the delimiter cannot
    // be left without a value; QuoteChar falls back to the double quote in the same way.
    case sDelimiter: delimiter = value.toString().isEmpty() ? QChar(',') : value.toString().at(0); return true;
    case sQuoteChar: quoteChar = value.toString().isEmpty() ? QChar('"') : value.toString().at(0); return true;
    // Assigning an empty string deletes the line, so a script cannot store "name=" by this route.
    // Otherwise the first match is rewritten with the name as the caller spelled it, or a new line
    // is added when there is none.
    case sValues: {
        QString n = index.value(0).toString();
        QString v = value.toString();
        for (int k = 0; k < count(); ++k) {
            if (nameOf(get(k)).compare(n, Qt::CaseInsensitive) == 0) {
                if (v.isEmpty()) remove(k);
                else put(k, n + QLatin1Char('=') + v);
                return true;
            }
        }
        if (!v.isEmpty()) add(n + QLatin1Char('=') + v);
        return true;
    }
    default: return false;
    }
}

bool ScriptStrings::callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result)
{
    switch (method.id) {
    case sAdd: result = add(args.value(0).toString()); return true;
    case sAppend: add(args.value(0).toString()); return true;
    case sInsert: {
        int k = args.value(0).toInt();
        // Inserting at count() is allowed and appends, so the range is one wider than checkIndex
        // permits. Only a position already known to be outside is passed on, purely to raise the
        // usual error.
        if (k < 0 || k > count()) checkIndex(k);
        insert(k, args.value(1).toString());
        return true;
    }
    case sDelete: { int k = args.value(0).toInt(); checkIndex(k); remove(k); return true; }
    case sClear: clear(); return true;
    case sIndexOf: result = indexOf(args.value(0).toString()); return true;
    case sIndexOfName: {
        QString n = args.value(0).toString();
        result = -1;
        for (int k = 0; k < count(); ++k)
            if (nameOf(get(k)).compare(n, Qt::CaseInsensitive) == 0) { result = k; break; }
        return true;
    }
    case sExchange: {
        int a = args.value(0).toInt(), b = args.value(1).toInt();
        // Both positions are checked before anything is written, so a bad second index leaves the
        // list unchanged.
        checkIndex(a);
        checkIndex(b);
        QString t = get(a);
        put(a, get(b));
        put(b, t);
        return true;
    }
    case sMove: {
        int a = args.value(0).toInt(), b = args.value(1).toInt();
        if (a == b) return true;
        checkIndex(a);
        checkIndex(b);
        // The target is the final position of the line, counted after its removal. Moving 0 to 2
        // in A, B, C, D leaves B, C, D, and inserting at 2 gives B, C, A, D.
        QString t = get(a);
        remove(a);
        insert(b, t);
        return true;
    }
    case sAddStrings: case sAssign: {
        ScriptObjectRef src = ScriptObjectFromVariant(args.value(0));
        auto* s = dynamic_cast<ScriptStrings*>(src.get());
        if (!s) {
            // Assigning nil empties the list. AddStrings with nil, and either call with an object
            // that is not a string list, raises a conversion error.
            if (method.id == sAssign && !src) { clear(); return true; }
            throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(src ? src->className() : QStringLiteral("nil"), className()));
        }
        // The source may be this same list, so its lines are copied first. Without the copy,
        // Assign would clear what it is about to read, and AddStrings would be reading a list that
        // grows as it goes.
        QStringList lines = s->toStringList();
        if (method.id == sAssign) clear();
        for (const QString& l : lines) add(l);
        return true;
    }
    case sLoadFromFile: {
        QString path = script::ResolveScriptPath(args.value(0).toString());
        QFile f(path);
        // The file is opened before the list is touched, so a failure here keeps the old lines.
        if (!f.open(QIODevice::ReadOnly)) throw EStreamError(QStringLiteral("Cannot open file \"%1\"").arg(path));
        setText(DecodeTextFile(f.readAll()));
        return true;
    }
    case sSaveToFile: {
        QString path = script::ResolveScriptPath(args.value(0).toString());
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save
        // leaves an existing file as it was. Write errors also surface at commit, which then
        // returns false. The text goes out as UTF-8.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) throw EStreamError(QStringLiteral("Cannot create file \"%1\"").arg(path));
        f.write(text().toUtf8());
        if (!f.commit()) throw EStreamError(QStringLiteral("Cannot write file \"%1\"").arg(path));
        return true;
    }
    // Accepted so that scripts may call them, but there is nothing to suspend.
    case sBeginUpdate: case sEndUpdate: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- TStringList

// A line the script puts into its list counts against the run's memory.
static void chargeLine(const QString& t)
{
    // A QString stores two bytes per UTF-16 unit, so 100 units count as 200 plus the fixed part,
    // which makes even empty lines cost something. Removing or clearing lines gives nothing back.
    ScriptChargeMemory(qint64(t.size()) * 2 + 32 + qint64(sizeof(QString)));
}

QString ScriptStringList::get(int index) const
{
    checkIndex(index);
    return lines_.at(index);
}

void ScriptStringList::put(int index, const QString& t)
{
    checkIndex(index);
    // Replacing a line could break the order that find() depends on. The check precedes the
    // charge, so a refused call costs nothing.
    if (sorted) throw script::ScriptException{QStringLiteral("EStringListError"), QStringLiteral("Operation not allowed on sorted list"), nullptr};
    chargeLine(t);
    lines_[index] = t;
}

void ScriptStringList::insert(int index, const QString& t)
{
    if (sorted) throw script::ScriptException{QStringLiteral("EStringListError"), QStringLiteral("Operation not allowed on sorted list"), nullptr};
    chargeLine(t);
    // The position is clamped, so a direct caller that passes one beyond the end appends. Script
    // calls have had their index checked in callMethod already.
    lines_.insert(std::clamp(index, 0, int(lines_.size())), t);
}

void ScriptStringList::remove(int index)
{
    checkIndex(index);
    lines_.removeAt(index);
}

// Needs the lines ordered by the same case rule it compares with. On a hit index is the position
// of a match, not necessarily the first of several; on a miss it is where s belongs. In a, c, e a
// search for d looks at c, then e, and returns false with index 2. An empty list gives 0.
bool ScriptStringList::find(const QString& s, int& index) const
{
    // Binary search on a sorted list.
    int lo = 0, hi = int(lines_.size()) - 1;
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = QString::compare(lines_.at(mid), s, cs);
        if (c < 0) lo = mid + 1;
        else if (c > 0) hi = mid - 1;
        else { index = mid; return true; }
    }
    index = lo;
    return false;
}

// Unsorted lists append and ignore the duplicates setting. Sorted ones use the position from
// find(), whether it is a match or an insertion point, so the order holds without sorting again.
int ScriptStringList::add(const QString& t)
{
    chargeLine(t);
    if (!sorted) {
        lines_ << t;
        return int(lines_.size()) - 1;
    }
    int k;
    if (find(t, k)) {
        // The numbers follow the order of TDuplicates: 0 is dupIgnore and returns the existing
        // position, 2 is dupError and throws, and 1, dupAccept, falls through and inserts beside
        // the equal line.
        if (duplicates == 0) return k;
        if (duplicates == 2) throw script::ScriptException{QStringLiteral("EStringListError"), QStringLiteral("String list does not allow duplicates"), nullptr};
    }
    lines_.insert(k, t);
    return k;
}

// Unlike the base version it honours caseSensitive. A sorted list is searched by bisection, so
// with duplicates the result can be any of the equal lines; the linear search returns the first.
int ScriptStringList::indexOf(const QString& t) const
{
    if (sorted) {
        int k;
        return find(t, k) ? k : -1;
    }
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int k = 0; k < int(lines_.size()); ++k)
        if (lines_.at(k).compare(t, cs) == 0) return k;
    return -1;
}

// The sort is stable, so lines that differ only in case keep their relative order when case is
// ignored: b, A, a becomes A, a, b. It does not set the sorted flag, so later additions still go
// to the end.
void ScriptStringList::sort()
{
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::stable_sort(lines_.begin(), lines_.end(), [cs](const QString& a, const QString& b) { return QString::compare(a, b, cs) < 0; });
}

bool ScriptStringList::getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value)
{
    switch (property.id) {
    case sSorted: value = sorted; return true;
    case sDuplicates: value = duplicates; return true;
    case sCaseSensitive: value = caseSensitive; return true;
    default: return ScriptStrings::getProperty(property, index, value);
    }
}

bool ScriptStringList::setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value)
{
    switch (property.id) {
    // Turning the flag on sorts at once, because add() and indexOf() start bisecting as soon as it
    // is set. Turning it off leaves the lines in their present order.
    case sSorted: sorted = value.toBool(); if (sorted) sort(); return true;
    case sDuplicates: duplicates = value.toInt(); return true;
    // A new case rule means a different order, so a sorted list is sorted again before find()
    // compares with the new rule.
    case sCaseSensitive: caseSensitive = value.toBool(); if (sorted) sort(); return true;
    case sStrings: {
        int k = index.value(0).toInt();
        checkIndex(k);
        chargeLine(value.toString());
        lines_[k] = value.toString();
        return true;
    }
    default: return ScriptStrings::setProperty(property, index, value);
    }
}

bool ScriptStringList::callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result)
{
    switch (method.id) {
    case sSort: sort(); return true;
    case sFind: {
        int k = 0;
        bool found = find(args.value(0).toString(), k);
        // Index is a var parameter, so the position goes back to the script through the argument
        // list. It is written on a miss too, where it tells where the line would be inserted.
        args[1] = k;
        result = found;
        return true;
    }
    case sClear: lines_.clear(); return true;
    default: return ScriptStrings::callMethod(method, args, result);
    }
}

// ---------------------------------------------------------------- built-ins

static void setIds(ScriptClass& c, const QList<QPair<QString, int>>& ids)
{
    // Changes members already declared, so it has to run after they are added. Names that match
    // nothing are skipped, which is why one table can be used for both TStrings and TStringList.
    for (const auto& p : ids) {
        for (auto& prop : c.properties)
            if (prop.name.compare(p.first, Qt::CaseInsensitive) == 0) prop.id = p.second;
        for (auto& m : c.methods)
            if (m.name.compare(p.first, Qt::CaseInsensitive) == 0) m.id = p.second;
    }
}

void RegisterScriptBuiltins(ScriptRegistry& r)
{
    r.addClass(QStringLiteral("TObject"), QString());
    r.addClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));

    // The reference stays valid through the later addClass calls. Each member declared here needs
    // an entry in the ids table and a case in the switches before a script can use it.
    ScriptClass& strings = r.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    strings.property(QStringLiteral("Count"), QStringLiteral("Integer"), true)
        .indexedProperty(QStringLiteral("Strings"), QStringLiteral("String"), {QStringLiteral("Integer")}, true)
        .property(QStringLiteral("Text"), QStringLiteral("String"))
        .property(QStringLiteral("CommaText"), QStringLiteral("String"))
        .property(QStringLiteral("DelimitedText"), QStringLiteral("String"))
        .property(QStringLiteral("Delimiter"), QStringLiteral("Char"))
        .property(QStringLiteral("QuoteChar"), QStringLiteral("Char"))
        .indexedProperty(QStringLiteral("Names"), QStringLiteral("String"), {QStringLiteral("Integer")}, false, true)
        .indexedProperty(QStringLiteral("Values"), QStringLiteral("String"), {QStringLiteral("String")})
        .indexedProperty(QStringLiteral("ValueFromIndex"), QStringLiteral("String"), {QStringLiteral("Integer")}, false, true)
        .method(QStringLiteral("function Add(const S: String): Integer"))
        .method(QStringLiteral("procedure Append(const S: String)"))
        .method(QStringLiteral("procedure Insert(Index: Integer; const S: String)"))
        .method(QStringLiteral("procedure Delete(Index: Integer)"))
        .method(QStringLiteral("procedure Clear"))
        .method(QStringLiteral("function IndexOf(const S: String): Integer"))
        .method(QStringLiteral("function IndexOfName(const Name: String): Integer"))
        .method(QStringLiteral("procedure Exchange(Index1, Index2: Integer)"))
        .method(QStringLiteral("procedure Move(CurIndex, NewIndex: Integer)"))
        .method(QStringLiteral("procedure AddStrings(Strings: TStrings)"))
        .method(QStringLiteral("procedure Assign(Source: TPersistent)"))
        .method(QStringLiteral("procedure LoadFromFile(const FileName: String)"))
        .method(QStringLiteral("procedure SaveToFile(const FileName: String)"))
        .method(QStringLiteral("procedure BeginUpdate"))
        .method(QStringLiteral("procedure EndUpdate"));
    // Create is listed although no switch handles it: a new list comes from the create function of
    // the class.
    QList<QPair<QString, int>> ids = {
        {QStringLiteral("Count"), sCount}, {QStringLiteral("Strings"), sStrings}, {QStringLiteral("Text"), sText},
        {QStringLiteral("CommaText"), sCommaText}, {QStringLiteral("DelimitedText"), sDelimitedText},
        {QStringLiteral("Delimiter"), sDelimiter}, {QStringLiteral("QuoteChar"), sQuoteChar}, {QStringLiteral("Names"), sNames},
        {QStringLiteral("Values"), sValues}, {QStringLiteral("ValueFromIndex"), sValueFromIndex}, {QStringLiteral("Add"), sAdd},
        {QStringLiteral("Append"), sAppend}, {QStringLiteral("Insert"), sInsert}, {QStringLiteral("Delete"), sDelete},
        {QStringLiteral("Clear"), sClear}, {QStringLiteral("IndexOf"), sIndexOf}, {QStringLiteral("IndexOfName"), sIndexOfName},
        {QStringLiteral("Exchange"), sExchange}, {QStringLiteral("Move"), sMove}, {QStringLiteral("AddStrings"), sAddStrings},
        {QStringLiteral("Assign"), sAssign}, {QStringLiteral("LoadFromFile"), sLoadFromFile},
        {QStringLiteral("SaveToFile"), sSaveToFile}, {QStringLiteral("BeginUpdate"), sBeginUpdate},
        {QStringLiteral("EndUpdate"), sEndUpdate}, {QStringLiteral("Sorted"), sSorted}, {QStringLiteral("Duplicates"), sDuplicates},
        {QStringLiteral("CaseSensitive"), sCaseSensitive}, {QStringLiteral("Sort"), sSort}, {QStringLiteral("Find"), sFind},
        {QStringLiteral("Create"), sCreate}};
    setIds(strings, ids);

    // The order matters, because ScriptStringList::add compares duplicates with 0 and 2.
    r.addEnum(QStringLiteral("TDuplicates"), {QStringLiteral("dupIgnore"), QStringLiteral("dupAccept"), QStringLiteral("dupError")});
    ScriptClass& list = r.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    list.property(QStringLiteral("Sorted"), QStringLiteral("Boolean"))
        .property(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"))
        .property(QStringLiteral("CaseSensitive"), QStringLiteral("Boolean"))
        .method(QStringLiteral("procedure Sort"))
        .method(QStringLiteral("function Find(const S: String; var Index: Integer): Boolean"))
        .method(QStringLiteral("constructor Create"));
    // Only the members declared on TStringList itself are numbered here; the inherited ones got
    // their ids on the TStrings class above.
    setIds(list, ids);
    list.create = [](const ScriptMethod&, const QVariantList&) -> ScriptObjectRef { return std::make_shared<ScriptStringList>(); };

    // Exceptions.
    auto exc = [&r](const QString& name, const QString& ancestor) {
        ScriptClass& c = r.addClass(name, ancestor);
        c.property(QStringLiteral("Message"), QStringLiteral("String"))
            .method(QStringLiteral("constructor Create(const Msg: String)"))
            .method(QStringLiteral("constructor CreateFmt(const Msg: String; const Args: array of const)"));
        // The name is captured by copy because this function is stored in the class and runs long
        // after exc has returned. One function serves both constructors and tells them apart by
        // the method name.
        c.create = [name](const ScriptMethod& m, const QVariantList& args) -> ScriptObjectRef {
            QString msg = args.value(0).toString();
            if (m.name.compare(QLatin1String("CreateFmt"), Qt::CaseInsensitive) == 0) {
                std::vector<script::Value> values;
                // The second argument is the list of format arguments, each converted into a
                // script value of type Variant. If it is missing, toList gives an empty list and
                // the message is formatted without arguments.
                for (const QVariant& a : args.value(1).toList()) {
                    values.emplace_back();
                    script::FromVariant(&script::T().Variant, a, values.back());
                }
                msg = script::FormatDelphi(msg, values);
            }
            return std::make_shared<script::ScriptExceptionObject>(name, msg);
        };
    };
    exc(QStringLiteral("Exception"), QStringLiteral("TObject"));
    for (const char* n : {"EAbort", "EConvertError", "EDatabaseError", "EScriptError", "EVariantError", "EIntError",
                          "EMathError", "EAccessViolation", "EInvalidCast", "EStackOverflow", "EInOutError", "EStreamError",
                          "EOutOfMemory", "EListError", "EStringListError", "EParserError", "EInvalidOperation", "EOSError",
                          "EInvalidGraphic"})
        exc(QString::fromLatin1(n), QStringLiteral("Exception"));
    // The ancestor decides what inheritsFrom answers: EDivByZero counts as an EIntError and as an
    // Exception, but not as an EMathError.
    for (const char* n : {"EDivByZero", "ERangeError", "EIntOverflow"}) exc(QString::fromLatin1(n), QStringLiteral("EIntError"));
    for (const char* n : {"EZeroDivide", "EInvalidOp", "EOverflow"}) exc(QString::fromLatin1(n), QStringLiteral("EMathError"));
    exc(QStringLiteral("EFilerError"), QStringLiteral("EStreamError"));
    for (const char* n : {"EReadError", "EWriteError", "EClassNotFound"}) exc(QString::fromLatin1(n), QStringLiteral("EFilerError"));

    // Dialogs.
    r.addEnum(QStringLiteral("TMsgDlgType"), {QStringLiteral("mtWarning"), QStringLiteral("mtError"), QStringLiteral("mtInformation"),
                                              QStringLiteral("mtConfirmation"), QStringLiteral("mtCustom")});
    // The button sets below are bit masks over this order, with mbYes as bit 0. Inserting or
    // moving a name would silently change what they contain.
    r.addEnum(QStringLiteral("TMsgDlgBtn"), {QStringLiteral("mbYes"), QStringLiteral("mbNo"), QStringLiteral("mbOK"),
                                             QStringLiteral("mbCancel"), QStringLiteral("mbAbort"), QStringLiteral("mbRetry"),
                                             QStringLiteral("mbIgnore"), QStringLiteral("mbAll"), QStringLiteral("mbNoToAll"),
                                             QStringLiteral("mbYesToAll"), QStringLiteral("mbHelp")});
    r.addSet(QStringLiteral("TMsgDlgButtons"), QStringLiteral("TMsgDlgBtn"));
    // Bits 0, 1 and 3 are mbYes, mbNo and mbCancel; bit 2, mbOK, stays clear. The other sets are
    // built the same way.
    r.addConstant(QStringLiteral("mbYesNoCancel"), QStringLiteral("TMsgDlgButtons"), qulonglong(0b1011));
    r.addConstant(QStringLiteral("mbYesAllNoAllCancel"), QStringLiteral("TMsgDlgButtons"), qulonglong(0b1100001011));
    r.addConstant(QStringLiteral("mbOKCancel"), QStringLiteral("TMsgDlgButtons"), qulonglong(0b1100));
    r.addConstant(QStringLiteral("mbAbortRetryIgnore"), QStringLiteral("TMsgDlgButtons"), qulonglong(0b1110000));
    r.addConstant(QStringLiteral("mbAbortIgnore"), QStringLiteral("TMsgDlgButtons"), qulonglong(0b1010000));
    // The position in the array is the value, from mrNone = 0 to mrYesToAll = 10, so order matters
    // and the loop bound must match the number of names.
    const char* mr[] = {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo", "mrAll", "mrNoToAll", "mrYesToAll"};
    for (int k = 0; k < 11; ++k) r.addConstant(QString::fromLatin1(mr[k]), QStringLiteral("Integer"), k);
    // Entry 0 only fills the slot so that IDOK lands on 1; the loop starts after it.
    const char* id[] = {"", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
    for (int k = 1; k < 8; ++k) r.addConstant(QString::fromLatin1(id[k]), QStringLiteral("Integer"), k);
    // These are the Windows message box flags, made to be combined with or: the button set, the
    // icon and the default button occupy separate hex digits. MB_YESNO with MB_ICONQUESTION gives
    // 0x24. Several icon names share one value.
    const std::pair<const char*, int> mb[] = {
        {"MB_OK", 0}, {"MB_OKCANCEL", 1}, {"MB_ABORTRETRYIGNORE", 2}, {"MB_YESNOCANCEL", 3}, {"MB_YESNO", 4},
        {"MB_RETRYCANCEL", 5}, {"MB_ICONERROR", 0x10}, {"MB_ICONSTOP", 0x10}, {"MB_ICONHAND", 0x10},
        {"MB_ICONQUESTION", 0x20}, {"MB_ICONWARNING", 0x30}, {"MB_ICONEXCLAMATION", 0x30},
        {"MB_ICONINFORMATION", 0x40}, {"MB_ICONASTERISK", 0x40}, {"MB_DEFBUTTON1", 0}, {"MB_DEFBUTTON2", 0x100},
        {"MB_DEFBUTTON3", 0x200}};
    for (const auto& m : mb) r.addConstant(QString::fromLatin1(m.first), QStringLiteral("Integer"), m.second);

    // Graphics colours.
    r.addAlias(QStringLiteral("TColor"), QStringLiteral("Integer"));
    // Plain colours have blue in the high byte and red in the low one, so clRed is 0x0000FF and
    // clBlue 0xFF0000. Values from 0x80000000 up are indexes of system colours and not mixtures.
    const std::pair<const char*, qint64> colors[] = {
        {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
        {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
        {"clScrollBar", qint64(0x80000000)}, {"clBackground", qint64(0x80000001)}, {"clActiveCaption", qint64(0x80000002)},
        {"clInactiveCaption", qint64(0x80000003)}, {"clMenu", qint64(0x80000004)}, {"clWindow", qint64(0x80000005)},
        {"clWindowFrame", qint64(0x80000006)}, {"clMenuText", qint64(0x80000007)}, {"clWindowText", qint64(0x80000008)},
        {"clCaptionText", qint64(0x80000009)}, {"clActiveBorder", qint64(0x8000000A)}, {"clInactiveBorder", qint64(0x8000000B)},
        {"clAppWorkSpace", qint64(0x8000000C)}, {"clHighlight", qint64(0x8000000D)}, {"clHighlightText", qint64(0x8000000E)},
        {"clBtnFace", qint64(0x8000000F)}, {"clBtnShadow", qint64(0x80000010)}, {"clGrayText", qint64(0x80000011)},
        {"clBtnText", qint64(0x80000012)}, {"clInactiveCaptionText", qint64(0x80000013)}, {"clBtnHighlight", qint64(0x80000014)},
        {"cl3DDkShadow", qint64(0x80000015)}, {"cl3DLight", qint64(0x80000016)}, {"clInfoText", qint64(0x80000017)},
        {"clInfoBk", qint64(0x80000018)}};
    // Folds the value into a signed 32-bit number, as a script Integer would hold it. clWindow,
    // 0x80000005, becomes -2147483643, while clRed stays 255.
    for (const auto& c : colors) r.addConstant(QString::fromLatin1(c.first), QStringLiteral("Integer"), qint64(int32_t(uint32_t(c.second))));

    // Variant type codes.
    const std::pair<const char*, int> vt[] = {
        {"varEmpty", 0}, {"varNull", 1}, {"varSmallint", 2}, {"varInteger", 3}, {"varSingle", 4}, {"varDouble", 5},
        {"varCurrency", 6}, {"varDate", 7}, {"varOleStr", 8}, {"varDispatch", 9}, {"varError", 10}, {"varBoolean", 11},
        {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16}, {"varByte", 17}, {"varWord", 18},
        {"varLongWord", 19}, {"varInt64", 20}, {"varStrArg", 0x48}, {"varString", 0x100}, {"varAny", 0x101},
        {"varTypeMask", 0xFFF}, {"varArray", 0x2000}, {"varByRef", 0x4000}};
    // varArray and varByRef are flags added to a type code, and varTypeMask removes them again: an
    // array of variants is 0x2000 + 12 = 0x200C, and masking with 0xFFF gives 12.
    for (const auto& v : vt) r.addConstant(QString::fromLatin1(v.first), QStringLiteral("Integer"), v.second);
    r.addEnum(QStringLiteral("TReplaceFlag"), {QStringLiteral("rfReplaceAll"), QStringLiteral("rfIgnoreCase")});
    r.addSet(QStringLiteral("TReplaceFlags"), QStringLiteral("TReplaceFlag"));
    r.addEnum(QStringLiteral("TFloatFormat"), {QStringLiteral("ffGeneral"), QStringLiteral("ffExponent"), QStringLiteral("ffFixed"),
                                               QStringLiteral("ffNumber"), QStringLiteral("ffCurrency")});
    const std::pair<const char*, int> fa[] = {{"faReadOnly", 0x01}, {"faHidden", 0x02}, {"faSysFile", 0x04},
                                              {"faVolumeID", 0x08}, {"faDirectory", 0x10}, {"faArchive", 0x20},
                                              {"faAnyFile", 0x3F}};
    // Each attribute is one bit so that they can be combined; faAnyFile, 0x3F, is the sum of the
    // six before it.
    for (const auto& f : fa) r.addConstant(QString::fromLatin1(f.first), QStringLiteral("Integer"), f.second);
    // The largest signed 32-bit value, 2^31 - 1.
    r.addConstant(QStringLiteral("MaxInt"), QStringLiteral("Integer"), 2147483647);
    r.addConstant(QStringLiteral("MaxLongInt"), QStringLiteral("Integer"), 2147483647);
    // In the registry True and False are ordinary constants found by findConstant. ParseSignature
    // recognises the two words by itself when they appear as parameter defaults.
    r.addConstant(QStringLiteral("True"), QStringLiteral("Boolean"), true);
    r.addConstant(QStringLiteral("False"), QStringLiteral("Boolean"), false);
}
