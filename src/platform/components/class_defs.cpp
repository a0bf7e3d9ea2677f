#include "platform/components/class_defs.h"

#include "platform/components/persistent_types.h"

#include <QRegularExpression>
#include <QSet>
#include <mutex>

namespace {
// The range of an integer property a stored design sets: positions, sizes,
// counts and font sizes far beyond any screen are cut to this range when
// read, so the arithmetic of building windows cannot overflow.
int integerLimit(const TPropInfo& p)
{
    if (p.Kind != TPropKind::Integer)
        return 0;
    static const QSet<QString> geometry = {
        QStringLiteral("Left"),       QStringLiteral("Top"),         QStringLiteral("Width"),
        QStringLiteral("Height"),     QStringLiteral("ClientWidth"), QStringLiteral("ClientHeight"),
        QStringLiteral("PanelWidth"), QStringLiteral("PanelHeight"), QStringLiteral("Size"),
        QStringLiteral("RowHeight"),  QStringLiteral("TitleHeight"), QStringLiteral("DefaultRowHeight"),
        QStringLiteral("Margin"),
    };
    // Counts of panels: their product with a panel's size stays a position.
    if (p.Name == QLatin1String("RowCount") || p.Name == QLatin1String("ColCount"))
        return 1000;
    return geometry.contains(p.Name) ? 1000000 : 0;
}


const char* const kClassTable =
#include "platform/components/class_table.inc"
    ;
// The chart classes, described after the controls they build on.
const char* const kChartClassTable =
#include "platform/chart/chart_class_table.inc"
    ;

TIdentTable makeNameTable(const char* name, std::initializer_list<std::pair<const char*, qint64>> values)
{
    TIdentTable t;
    t.Name = QString::fromLatin1(name);
    for (const auto& [n, v] : values) {
        t.Values.emplace_back(QString::fromLatin1(n), v);
        if (!t.ByLowerName.contains(QString::fromLatin1(n).toLower()))
            t.ByLowerName.insert(QString::fromLatin1(n).toLower(), v);
    }
    return t;
}

constexpr qint64 sysColor(int n) { return qint64(qint32(0x80000000u | unsigned(n))); }

struct Registry {
    QHash<QString, TClassInfo*> classes;   // by lower-case name
    QStringList order;
    QHash<QString, TIdentTable*> enums;    // by lower-case name, parsed on first use
    QHash<QString, QByteArrayView> enumLines;  // the table's line of each, by lower-case name
    std::vector<std::unique_ptr<TClassInfo>> classStore;
    std::vector<std::unique_ptr<TIdentTable>> enumStore;
};

Registry& reg()
{
    static Registry r;
    return r;
}

QHash<QString, TPersistentFactory>& lateImplementations()
{
    static QHash<QString, TPersistentFactory> factories;
    return factories;
}

TPersistentFactory factoryFor(const QString& impl)
{
    if (impl == QLatin1String("TPersistent"))
        return [](const TClassInfo* c) -> TPersistent* { return new TPersistent(c); };
    if (impl == QLatin1String("TComponent"))
        return [](const TClassInfo* c) -> TPersistent* { return new TComponent(c, nullptr); };
    if (impl == QLatin1String("TControl"))
        return [](const TClassInfo* c) -> TPersistent* { return new TControl(c, nullptr); };
    if (impl == QLatin1String("TStrings"))
        return [](const TClassInfo* c) -> TPersistent* { return new TStrings(c); };
    if (impl == QLatin1String("TPicture"))
        return [](const TClassInfo* c) -> TPersistent* { return new TPicture(c); };
    if (impl == QLatin1String("TTreeNodes"))
        return [](const TClassInfo* c) -> TPersistent* { return new TTreeNodes(c); };
    if (impl == QLatin1String("TCollection"))
        return [](const TClassInfo* c) -> TPersistent* { return new TCollection(c); };
    if (impl == QLatin1String("TCollectionItem"))
        return [](const TClassInfo* c) -> TPersistent* { return new TCollectionItem(c); };
    if (impl == QLatin1String("TTreeView"))
        return [](const TClassInfo* c) -> TPersistent* { return new TTreeView(c, nullptr); };
    if (impl == QLatin1String("TDBCtrlGrid"))
        return [](const TClassInfo* c) -> TPersistent* { return new TDBCtrlGrid(c, nullptr); };
    if (impl == QLatin1String("TDBChart") || impl == QLatin1String("TChartSeries")) {
        // Built by the chart unit, which registers its constructors before
        // it registers the classes for reading. Without it (a program part
        // that never shows charts) the class is a plain control or component
        // that keeps its properties.
        return [impl](const TClassInfo* c) -> TPersistent* {
            if (const TPersistentFactory f = lateImplementations().value(impl))
                return f(c);
            if (impl == QLatin1String("TDBChart"))
                return new TControl(c, nullptr);
            return new TComponent(c, nullptr);
        };
    }
    qFatal("unknown implementation class %s", qPrintable(impl));
}

[[noreturn]] void tableError(const QString& what)
{
    qFatal("class table: %s", qPrintable(what));
}

// An enumeration by its lower-case name, parsed from its line when first
// asked for; nullptr when the table has none of that name.
const TIdentTable* enumeration(const QString& lowerName)
{
    Registry& r = reg();
    if (TIdentTable* done = r.enums.value(lowerName))
        return done;
    const auto line = r.enumLines.constFind(lowerName);
    if (line == r.enumLines.cend())
        return nullptr;
    const QString text = QString::fromUtf8(*line);
    const int colon = text.indexOf(QLatin1Char(':'));
    auto t = std::make_unique<TIdentTable>();
    t->Name = text.mid(5, colon - 5).trimmed();
    t->Idents = text.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TIdentTable* made = t.get();
    r.enums.insert(lowerName, made);
    r.enumStore.push_back(std::move(t));
    return made;
}

const TIdentTable* tableForKind(const QString& kind, const QString& arg)
{
    if (kind == QLatin1String("color"))
        return &ColorNames();
    if (kind == QLatin1String("cursor"))
        return &CursorNames();
    if (kind == QLatin1String("charset"))
        return &CharsetNames();
    if (kind == QLatin1String("bool"))
        return enumeration(QStringLiteral("boolean"));
    if (kind == QLatin1String("enum") || kind == QLatin1String("set")) {
        const TIdentTable* t = enumeration(arg.toLower());
        if (!t)
            tableError(QStringLiteral("unknown enumeration ") + arg);
        return t;
    }
    return nullptr;
}

QVariant parseValue(const TPropInfo& p, const QString& text)
{
    switch (p.Kind) {
    case TPropKind::Integer: {
        qint64 v = 0;
        if (p.Idents && p.Idents->ValueOf(text, v))
            return QVariant(qint32(v));
        bool ok = false;
        v = text.toLongLong(&ok);
        if (!ok)
            tableError(QStringLiteral("bad integer ") + text);
        return QVariant(qint32(v));
    }
    case TPropKind::Int64:
        return QVariant(text.toLongLong());
    case TPropKind::Enum: {
        const int i = p.Idents->IndexOf(text);
        if (i < 0)
            tableError(QStringLiteral("bad identifier ") + text);
        return QVariant(i);
    }
    case TPropKind::Set: {
        QString body = text;
        body.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        quint32 mask = 0;
        for (const QString& e : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int i = p.Idents->IndexOf(e.trimmed());
            if (i < 0)
                tableError(QStringLiteral("bad set element ") + e);
            mask |= 1u << i;
        }
        return QVariant(mask);
    }
    case TPropKind::Float:
        return QVariant(text.toDouble());
    default:
        return QVariant(text);
    }
}

int g_describing = -1;  // the position of the class being described
TClassInfo* earlierClass(const QString& name, int position, const char* what, bool self = false);

void addProp(TClassInfo* cls, const QString& decl)
{
    const QStringList tok = decl.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tok.size() < 2)
        tableError(QStringLiteral("bad property ") + decl);
    TPropInfo p;
    p.Name = tok[0];
    QString kind = tok[1];
    QString arg;
    if (const int lp = kind.indexOf(QLatin1Char('(')); lp > 0) {
        arg = kind.mid(lp + 1, kind.size() - lp - 2);
        kind = kind.left(lp);
    }
    static const QHash<QString, TPropKind> kinds = {
        {QStringLiteral("int"), TPropKind::Integer},     {QStringLiteral("int64"), TPropKind::Int64},
        {QStringLiteral("float"), TPropKind::Float},     {QStringLiteral("str"), TPropKind::Text},
        {QStringLiteral("char"), TPropKind::Char},       {QStringLiteral("bool"), TPropKind::Enum},
        {QStringLiteral("enum"), TPropKind::Enum},       {QStringLiteral("set"), TPropKind::Set},
        {QStringLiteral("color"), TPropKind::Integer},   {QStringLiteral("cursor"), TPropKind::Integer},
        {QStringLiteral("charset"), TPropKind::Integer}, {QStringLiteral("obj"), TPropKind::Object},
        {QStringLiteral("ref"), TPropKind::Component},   {QStringLiteral("event"), TPropKind::Event},
        {QStringLiteral("variant"), TPropKind::Variant}, {QStringLiteral("kept"), TPropKind::Kept},
        {QStringLiteral("keptobj"), TPropKind::KeptObject},
    };
    if (!kinds.contains(kind))
        tableError(QStringLiteral("bad kind ") + kind);
    p.Kind = kinds.value(kind);
    p.Idents = tableForKind(kind, arg);
    if (p.Kind == TPropKind::Object) {
        p.ObjectClass = earlierClass(arg, g_describing, "object class", true);
    }
    if (p.Kind == TPropKind::Text || p.Kind == TPropKind::Char || p.Kind == TPropKind::Event)
        p.Default = QVariant(QString());
    if (p.Kind == TPropKind::Float)
        p.Default = QVariant(0.0);
    for (int i = 2; i < tok.size(); ++i) {
        const QString& t = tok[i];
        if (t == QLatin1String("nostore"))
            p.Stored = false;
        else if (t == QLatin1String("ro"))
            p.ReadOnly = true;
        else if (t.startsWith(QLatin1String("init=")))
            p.Initial = parseValue(p, t.mid(5));
        else if (t.startsWith(QLatin1Char('=')))
            p.Default = parseValue(p, t.mid(1));
        else
            tableError(QStringLiteral("bad token ") + t);
    }
    p.Limit = integerLimit(p);
    if (const TPropInfo* existing = cls->find(p.Name)) {
        p.Index = existing->Index;
        cls->Props[size_t(p.Index)] = p;
    } else {
        p.Index = int(cls->Props.size());
        // Keyed by the lowered name, and by the name as declared so the
        // usual lookups, spelt as declared, need no lowered copy.
        cls->ByLowerName.insert(p.Name.toLower(), p.Index);
        cls->ByLowerName.insert(p.Name, p.Index);
        cls->Props.push_back(p);
    }
}

// The table is read in two steps: an index of the enumerations and of each
// class's lines at first use, then a class's description when it is first
// asked for (its parent, item class and object-property classes first). A
// program that builds a few components at start reads a few classes, not the
// whole table. A class may only name classes declared before it, as when the
// table was read in one pass. The index keeps views of the table's text, which
// is static; a class's lines become text when the class is described.
struct ClassSource {
    int position = 0;                           // the class's place in the table
    QByteArrayView header;                      // "NAME : PARENT options..." (after "class ")
    std::vector<QByteArrayView> propertyLines;  // the lines of properties that follow it
};

QHash<QString, ClassSource>& sources()
{
    static QHash<QString, ClassSource> s;
    return s;
}

// Guards the registry while descriptions are made on demand.
std::recursive_mutex& registryMutex()
{
    static std::recursive_mutex m;
    return m;
}

// A class's or enumeration's name in lower case. The tables and the program
// name them in ASCII, which is lowered here without Qt's Unicode tables; any
// other text goes through them.
QString lowerName(const QString& name)
{
    QString lower = name;
    for (QChar& c : lower) {
        if (c.unicode() >= 0x80)
            return name.toLower();
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

// Indexes one table; `current` is the class whose property lines follow.
void indexTable(QByteArrayView table, QString& current)
{
    Registry& r = reg();
    // The class the property lines that follow belong to; the index does not
    // grow while they are read, so the place stays valid.
    ClassSource* currentSource = nullptr;
    while (!table.isEmpty()) {
        const qsizetype end = table.indexOf('\n');
        const QByteArrayView line = (end < 0 ? table : table.first(end)).trimmed();
        table = end < 0 ? QByteArrayView() : table.sliced(end + 1);
        if (line.isEmpty())
            continue;
        if (line.startsWith("enum ")) {
            // Only the name is read here; the values when a property first uses it.
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                tableError(QStringLiteral("bad enumeration line ") + QString::fromUtf8(line));
            r.enumLines.insert(lowerName(QString::fromUtf8(line.sliced(5, colon - 5).trimmed())), line);
            current.clear();
            currentSource = nullptr;
        } else if (line.startsWith("class ")) {
            const QByteArrayView header = line.sliced(6).trimmed();
            const qsizetype space = header.indexOf(' ');
            const QString name = QString::fromUtf8(space < 0 ? header : header.first(space));
            current = lowerName(name);
            if (sources().contains(current))
                tableError(QStringLiteral("class described twice: ") + name);
            ClassSource& src = sources()[current];
            src.position = int(r.order.size());
            src.header = header;
            r.order << name;
            currentSource = &src;
        } else {
            if (current.isEmpty())
                tableError(QStringLiteral("property outside a class: ") + QString::fromUtf8(line));
            if (!currentSource)
                currentSource = &sources()[current];
            currentSource->propertyLines.push_back(line);
        }
    }
}

void indexTables()
{
    QString current;
    indexTable(QByteArrayView(kClassTable), current);
    indexTable(QByteArrayView(kChartClassTable), current);
}

TClassInfo* describe(const QString& lowerName);

// A class named by the class at `position`: it must come before it (or be
// that class itself, for `self`: a property may hold an object of its own
// class).
TClassInfo* earlierClass(const QString& name, int position, const char* what, bool self)
{
    const QString lower = lowerName(name);
    const auto it = sources().constFind(lower);
    const bool before = it != sources().cend() && (it->position < position || (self && it->position == position));
    TClassInfo* c = before ? describe(lower) : nullptr;
    if (!c)
        tableError(QStringLiteral("unknown %1 ").arg(QLatin1String(what)) + name);
    return c;
}

TClassInfo* describe(const QString& lowerName)
{
    Registry& r = reg();
    if (TClassInfo* done = r.classes.value(lowerName))
        return done;
    const auto it = sources().constFind(lowerName);
    if (it == sources().cend())
        return nullptr;
    const ClassSource& src = *it;
    const QString header = QString::fromUtf8(src.header);
    const QStringList tok = header.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // NAME : PARENT options...
    if (tok.size() < 3 || tok[1] != QLatin1String(":"))
        tableError(QStringLiteral("bad class line ") + header);
    auto c = std::make_unique<TClassInfo>();
    c->Name = tok[0];
    if (tok[2] != QLatin1String("-")) {
        const TClassInfo* parent = earlierClass(tok[2], src.position, "parent");
        c->Parent = parent;
        c->Props = parent->Props;
        c->ByLowerName = parent->ByLowerName;
        c->Factory = parent->Factory;
        c->IsComponent = parent->IsComponent;
        c->AcceptsControls = parent->AcceptsControls;
        c->ItemClass = parent->ItemClass;
        c->KeepsUnknown = parent->KeepsUnknown;
    }
    // Known from here on, so a property of its own class finds it.
    TClassInfo* made = c.get();
    r.classes.insert(lowerName, made);
    r.classStore.push_back(std::move(c));
    for (int i = 3; i < tok.size(); ++i) {
        const QString& o = tok[i];
        if (o.startsWith(QLatin1String("impl="))) {
            made->Factory = factoryFor(o.mid(5));
            if (o.mid(5) == QLatin1String("TComponent"))
                made->IsComponent = true;
        } else if (o == QLatin1String("container")) {
            made->AcceptsControls = true;
        } else if (o == QLatin1String("opaque")) {
            made->KeepsUnknown = true;
        } else if (o.startsWith(QLatin1String("items="))) {
            made->ItemClass = earlierClass(o.mid(6), src.position, "item class");
        } else {
            tableError(QStringLiteral("bad class option ") + o);
        }
    }
    const int outer = g_describing;
    g_describing = src.position;
    for (const QByteArrayView line : src.propertyLines)
        for (const QString& decl : QString::fromUtf8(line).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            addProp(made, decl.trimmed());
    g_describing = outer;
    return made;
}

std::once_flag g_once;

bool setting = false;

} // namespace

namespace ClassDefs {

void ensure()
{
    std::call_once(g_once, indexTables);
}

bool describes(const QString& className)
{
    ensure();
    return sources().contains(lowerName(className));
}

const TClassInfo* find(const QString& className)
{
    ensure();
    std::lock_guard<std::recursive_mutex> lock(registryMutex());
    return describe(lowerName(className));
}

QStringList names()
{
    ensure();
    return reg().order;
}

void afterSet(TPersistent* object, const TPropInfo& prop)
{
    if (setting)
        return;
    setting = true;
    struct Reset {
        ~Reset() { setting = false; }
    } reset;
    if (object->ClassInfo()->inheritsFrom(QStringLiteral("TFont"))) {
        // Size (points) and Height (pixels, negative: character height) at 96 dpi.
        if (prop.Name == QLatin1String("Size")) {
            const int size = object->slotValue(prop.Index).toInt();
            if (const TPropInfo* h = object->FindProp(QStringLiteral("Height")))
                object->setSlotValue(h->Index, QVariant(-int((qint64(size) * 96 + 36) / 72)));
        } else if (prop.Name == QLatin1String("Height")) {
            const int height = object->slotValue(prop.Index).toInt();
            if (const TPropInfo* s = object->FindProp(QStringLiteral("Size")))
                object->setSlotValue(s->Index, QVariant(int((qint64(-height) * 72 + (height < 0 ? 48 : -48)) / 96)), false);
        }
        return;
    }
    if (prop.Name == QLatin1String("Color")) {
        if (const TPropInfo* pc = object->FindProp(QStringLiteral("ParentColor")))
            object->setSlotValue(pc->Index, QVariant(0));
    }
}

void subObjectChanged(TPersistent* owner, const QString& propName)
{
    if (propName == QLatin1String("Font")) {
        if (const TPropInfo* pf = owner->FindProp(QStringLiteral("ParentFont")))
            if (owner->slotValue(pf->Index).toInt() != 0)
                owner->setSlotValue(pf->Index, QVariant(0));
    }
}

bool isStored(const TPersistent* object, const TPropInfo& prop)
{
    if (!prop.Stored)
        return false;
    if (prop.Name == QLatin1String("Font")) {
        if (const TPropInfo* pf = object->FindProp(QStringLiteral("ParentFont")))
            return object->slotValue(pf->Index).toInt() == 0;
    } else if (prop.Name == QLatin1String("Color")) {
        if (const TPropInfo* pc = object->FindProp(QStringLiteral("ParentColor")))
            return object->slotValue(pc->Index).toInt() == 0;
    }
    return true;
}

} // namespace ClassDefs

const TIdentTable& ColorNames()
{
    static const TIdentTable t = makeNameTable(
        "TColor",
        {{"clBlack", 0x000000},
         {"clMaroon", 0x000080},
         {"clGreen", 0x008000},
         {"clOlive", 0x008080},
         {"clNavy", 0x800000},
         {"clPurple", 0x800080},
         {"clTeal", 0x808000},
         {"clGray", 0x808080},
         {"clSilver", 0xC0C0C0},
         {"clRed", 0x0000FF},
         {"clLime", 0x00FF00},
         {"clYellow", 0x00FFFF},
         {"clBlue", 0xFF0000},
         {"clFuchsia", 0xFF00FF},
         {"clAqua", 0xFFFF00},
         {"clWhite", 0xFFFFFF},
         {"clMoneyGreen", 0xC0DCC0},
         {"clSkyBlue", 0xF0CAA6},
         {"clCream", 0xF0FBFF},
         {"clMedGray", 0xA4A0A0},
         {"clActiveBorder", sysColor(10)},
         {"clActiveCaption", sysColor(2)},
         {"clAppWorkSpace", sysColor(12)},
         {"clBackground", sysColor(1)},
         {"clBtnFace", sysColor(15)},
         {"clBtnHighlight", sysColor(20)},
         {"clBtnShadow", sysColor(16)},
         {"clBtnText", sysColor(18)},
         {"clCaptionText", sysColor(9)},
         {"clDefault", 0x20000000},
         {"clGradientActiveCaption", sysColor(27)},
         {"clGradientInactiveCaption", sysColor(28)},
         {"clGrayText", sysColor(17)},
         {"clHighlight", sysColor(13)},
         {"clHighlightText", sysColor(14)},
         {"clHotLight", sysColor(26)},
         {"clInactiveBorder", sysColor(11)},
         {"clInactiveCaption", sysColor(3)},
         {"clInactiveCaptionText", sysColor(19)},
         {"clInfoBk", sysColor(24)},
         {"clInfoText", sysColor(23)},
         {"clMenu", sysColor(4)},
         {"clMenuBar", sysColor(30)},
         {"clMenuHighlight", sysColor(29)},
         {"clMenuText", sysColor(7)},
         {"clNone", 0x1FFFFFFF},
         {"clScrollBar", sysColor(0)},
         {"cl3DDkShadow", sysColor(21)},
         {"cl3DLight", sysColor(22)},
         {"clWindow", sysColor(5)},
         {"clWindowFrame", sysColor(6)},
         {"clWindowText", sysColor(8)}});
    return t;
}

const TIdentTable& CursorNames()
{
    static const TIdentTable t = makeNameTable(
        "TCursor", {{"crDefault", 0},     {"crNone", -1},      {"crArrow", -2},      {"crCross", -3},
                    {"crIBeam", -4},      {"crSizeNESW", -6},  {"crSizeNS", -7},     {"crSizeNWSE", -8},
                    {"crSizeWE", -9},     {"crUpArrow", -10},  {"crHourGlass", -11}, {"crDrag", -12},
                    {"crNoDrop", -13},    {"crHSplit", -14},   {"crVSplit", -15},    {"crMultiDrag", -16},
                    {"crSQLWait", -17},   {"crNo", -18},       {"crAppStart", -19},  {"crHelp", -20},
                    {"crHandPoint", -21}, {"crSizeAll", -22}});
    return t;
}

const TIdentTable& CharsetNames()
{
    static const TIdentTable t = makeNameTable(
        "TFontCharset", {{"ANSI_CHARSET", 0},         {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},
                         {"MAC_CHARSET", 77},         {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
                         {"JOHAB_CHARSET", 130},      {"GB2312_CHARSET", 134},  {"CHINESEBIG5_CHARSET", 136},
                         {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
                         {"HEBREW_CHARSET", 177},     {"ARABIC_CHARSET", 178},  {"BALTIC_CHARSET", 186},
                         {"RUSSIAN_CHARSET", 204},    {"THAI_CHARSET", 222},    {"EASTEUROPE_CHARSET", 238},
                         {"OEM_CHARSET", 255}});
    return t;
}

void RegisterImplementation(const QString& implName, TPersistentFactory factory)
{
    lateImplementations().insert(implName, std::move(factory));
}
