/*
 * Reads and writes grid appearance settings held as text nodes in a tree, going by grid, view,
 * section, field and property. The generated setters and getters at the end take the node from one
 * path walker, find, which creates missing levels for writes and returns null at the first gap for
 * reads. Small functions, picked by the kind column of the settings tables, turn values into text
 * and back. Footer values lie two levels deeper and have their own reader and writer. Nothing is
 * cached here, so each getter walks the tree again.
 */
#include "core/grid_style_tree.h"

#include "platform/components/persistent_types.h"
#include "core/detail_table_tree.h"
#include "core/property_tree.h"

namespace {

const QString kSql = QStringLiteral(":SQL");
const QString kDefaultView = QStringLiteral("Default");
const QString kDBGrid = QStringLiteral("DBGrid");
const QString kCols = QStringLiteral("Cols");
const QString kFooterSets = QStringLiteral("FooterSets");

// The position in this list is the bit number of the gfs constants: index 0 is gfsBold (1), index
// 3 is gfsStrikeOut (8). The names are also the stored text, so a changed order or spelling would
// make existing trees read differently.
const char* const kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// A prefix test, blind to letter case and leading blanks: "  select * from a" counts as SQL.
bool isSqlName(const QString& T)
{
    const QString u = T.trimmed().toUpper();
    return u.startsWith(QLatin1String("SELECT")) || u.startsWith(QLatin1String("TRANSFORM"));
}

// A null parent means the top level. With create false, a missing node gives null and the tree
// stays untouched.
TTreeNode* childOrCreate(TTreeNodes& items, TTreeNode* parent, const QString& text, bool create)
{
    TTreeNode* n = FindChildNode(items, parent, text);
    if (!n && create)
        n = parent ? items.AddChild(parent, text) : items.Add(nullptr, text);
    return n;
}

// A plain value counts as stored only when its property node has exactly one child. A null node,
// an empty one and one with several children all fail here, and most getters then fall back to
// their default.
bool single(const TTreeNode* n) { return n && n->Count() == 1; }

// Getters by kind: `n` is the property node (or footer key), `def` the default.
int get_INT(const TTreeNode* n, int def, const QString&) { return single(n) ? IntFromText(n->Item(0)->Text, def) : def; }
// The low byte is not turned back into a signed number: text_BYTE(-1) gives "255", which reads as
// 255. A result of -1 therefore comes from the default, as for a footer Alignment that was never
// stored.
int get_BYTE(const TTreeNode* n, int def, const QString& f) { return get_INT(n, def, f); }
bool get_BOOL(const TTreeNode* n, bool def, const QString&) { return single(n) ? n->Item(0)->Text == QLatin1String("True") : def; }
bool get_BORDER(const TTreeNode* n, bool def, const QString&) { return single(n) ? n->Item(0)->Text != QLatin1String("bsNone") : def; }
QString get_TEXT(const TTreeNode* n, const QString& def, const QString&) { return single(n) ? n->Item(0)->Text : def; }
// Tells a missing node from an unset one: no node gives the default font, while a node without a
// single value gives an empty name.
QString get_FONTNAME(const TTreeNode* n, const QString& def, const QString&)
{
    if (!n)
        return def;
    return single(n) ? n->Item(0)->Text : QString();
}
// The default from the settings table is ignored; the field name takes its place. A stored empty
// text still counts as a value and gives an empty caption.
QString get_CAPTION(const TTreeNode* n, const QString&, const QString& field) { return single(n) ? n->Item(0)->Text : field; }
// The children are a set of names: order doesn't matter, a repeated name sets the same bit again,
// and an unknown name is skipped. The default is not used, so a missing node means no styles.
GridFontStyles get_STYLE(const TTreeNode* n, GridFontStyles, const QString&)
{
    GridFontStyles s = 0;
    if (!n)
        return s;
    for (int i = 0; i < n->Count(); ++i)
        for (int b = 0; b < 4; ++b)
            if (n->Item(i)->Text == QLatin1String(kStyleNames[b]))
                s |= 1u << b;
    return s;
}

// Texts by kind (styles have none).
QString text_INT(int v) { return QString::number(v); }
QString text_BYTE(int v) { return QString::number(v & 0xFF); }
QString text_BOOL(bool v) { return BoolText(v); }
QString text_BORDER(bool v) { return v ? QStringLiteral("bsSingle") : QStringLiteral("bsNone"); }
QString text_TEXT(const QString& v) { return v; }
QString text_FONTNAME(const QString& v) { return v; }
QString text_CAPTION(const QString& v) { return v; }
QString text_STYLE(GridFontStyles) { return QString(); }

// One flag per kind, reached by token pasting as style_##kind. It sends a value to writeStyles
// instead of the single-text path.
constexpr bool style_INT = false, style_BYTE = false, style_BOOL = false, style_BORDER = false, style_TEXT = false,
               style_FONTNAME = false, style_CAPTION = false, style_STYLE = true;

// The old names are removed first, so styles that are now off don't linger. For s = 5 the node
// ends with "fsBold" and "fsUnderline", which get_STYLE reads back as 1 | 4 = 5; for s = 0 it
// stays with no children.
void writeStyles(TTreeNodes& items, TTreeNode* node, GridFontStyles s)
{
    while (node->Count() > 0)
        items.Delete(node->Item(0));
    for (int b = 0; b < 4; ++b)
        if (s & (1u << b))
            items.AddChild(node, QLatin1String(kStyleNames[b]));
}

// applyPlainOrStyle tests isStyle at run time, so its style branch must compile for every value
// type. This overload passes real styles through; the template below takes int, bool and QString
// and gives an unused 0.
GridFontStyles styleOf(GridFontStyles s) { return s; }
template <class V>
GridFontStyles styleOf(const V&) { return 0; }

// Writes a value into a property node found or created by an Update finder.
template <class V>
void applyPlainOrStyle(TTreeNodes& items, TTreeNode* node, bool isStyle, const QString& text, const V& v)
{
    if (isStyle)
        writeStyles(items, node, styleOf(v));
    else
        SetKeyValue(items, node, text);
}

}  // namespace

// tree_ is a reference, so a const method can still hand out changeable nodes. That is what lets
// the const find create levels.
TTreeNodes& GridStyleTree::items() const
{
    return *tree_.Items();
}

// Walks grid, view, section, then the field for "Cols" only, then the property. A grid-wide width
// of path is thus T/view/"DBGrid"/prop, and a column's T/view/"Cols"/field/prop.
TTreeNode* GridStyleTree::find(const QString& T, const QString& view, const QString& section, const QString& field,
                               const QString& prop, bool create) const
{
    TTreeNodes& it = items();
    TTreeNode* grid = nullptr;
    if (T == kMasterTableName) {
        grid = childOrCreate(it, nullptr, QStringLiteral("MainDBGrid"), create);
    } else if (isSqlName(T)) {
        // All SQL grids share the top-level text ":SQL", so the text alone can't tell them apart.
        // The detail node's Data is the link: the grid with the same number belongs to this SQL.
        // Without a detail node there is no number to store, so null comes back even when create
        // is set.
        TTreeNode* detail = details_.GetNodeOfTableORSQL(T);
        if (!detail)
            return nullptr;
        const int d = detail->Data;
        for (int i = 0; i < it.TopCount() && !grid; ++i)
            if (it.TopItem(i)->Text == kSql && it.TopItem(i)->Data == d)
                grid = it.TopItem(i);
        if (!grid && create) {
            grid = it.Add(nullptr, kSql);
            // Without this number the next lookup would not match the new node and would add
            // another one.
            grid->Data = d;
        }
    } else {
        grid = childOrCreate(it, nullptr, T, create);
    }
    if (!grid)
        return nullptr;
    TTreeNode* v = childOrCreate(it, grid, view, create);
    if (!v)
        return nullptr;
    TTreeNode* s = childOrCreate(it, v, section, create);
    if (!s)
        return nullptr;
    // Only column settings have a field level; for "DBGrid" the field argument is empty and
    // unused.
    if (section == kCols) {
        s = childOrCreate(it, s, field, create);
        if (!s)
            return nullptr;
    }
    return childOrCreate(it, s, prop, create);
}

TTreeNode* GridStyleTree::GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                       const QString& PropName)
{
    // Grid-wide settings keep the caller's view for detail grids too, unlike the column settings
    // below.
    return find(T, GridViewName, kDBGrid, QString(), PropName, true);
}

TTreeNode* GridStyleTree::GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName,
                                                     const QString& PropName) const
{
    return find(T, GridViewName, kDBGrid, QString(), PropName, false);
}

TTreeNode* GridStyleTree::GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                           const QString& FieldName, const QString& PropName)
{
    // The read finder must choose the view by the same rule, or values written for a detail grid
    // would not be found again.
    return find(T, T == kMasterTableName ? GridViewName : kDefaultView, kCols, FieldName, PropName, true);
}

TTreeNode* GridStyleTree::GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                                         const QString& FieldName, const QString& PropName) const
{
    return find(T, T == kMasterTableName ? GridViewName : kDefaultView, kCols, FieldName, PropName, false);
}

// "FooterSets" is looked up as if it were a column property, so the view rule for columns holds
// for footers as well. The value type of footer 0 of field Qty in table Orders is at
// Orders/Default/Cols/Qty/FooterSets/0/ValueType.
TTreeNode* GridStyleTree::footerKeyForRead(const QString& T, const QString& view, const QString& field, int index,
                                           const QString& key) const
{
    TTreeNode* sets = GetMainDBGridColsProNodeForRead(T, view, field, kFooterSets);
    if (!sets)
        return nullptr;
    TTreeNode* footer = FindChildNode(items(), sets, QString::number(index));
    return footer ? FindChildNode(items(), footer, key) : nullptr;
}

template <class Apply>
void GridStyleTree::setFooter(const QString& T, const QString& view, const QString& field, int index,
                              const QString& key, bool isStyle, const QString& text, Apply apply)
{
    TTreeNode* sets = GetMainDBGridColsProNodeForUpdate(T, view, field, kFooterSets);
    if (!sets)
        return;
    TTreeNodes& it = items();
    // Footers are found by their number as text, not by position, so writing footer 2 alone
    // creates just "2".
    TTreeNode* footer = FindChildNode(it, sets, QString::number(index));
    if (!footer)
        footer = it.AddChild(sets, QString::number(index));
    TTreeNode* k = FindChildNode(it, footer, key);
    if (!k) {
        // A new key has no value child yet, so the kind-aware apply fills it, for plain values and
        // styles alike.
        apply(it.AddChild(footer, key));
        return;
    }
    // Styles can go through apply again because writeStyles clears the node first. A plain value
    // is replaced inside its existing child, and only when there is exactly one; NodesChanged is
    // then called here by hand.
    if (isStyle) {
        apply(k);
    } else if (k->Count() == 1) {
        k->Item(0)->Text = text;
        it.NodesChanged();
    }
}

// Makes one setter and getter pair per table row; the kind selects parameter type, text form and
// parser. X(INT, RowHeight, ...) becomes SetMainDBGridRowHeight and GetMainDBGridRowHeight. The
// getter passes an empty field name, since a grid-wide setting has no column.
#define QELOR_GRID_DEFINE(kind, Name, Key, Def)                                                                \
    void GridStyleTree::SetMainDBGrid##Name(const QString& T, const QString& GridViewName,                      \
                                            QELOR_GRID_TYPE_##kind Value)                                       \
    {                                                                                                            \
        if (TTreeNode* n = GetMainDBGridProNodeForUpdate(T, GridViewName, QStringLiteral(Key)))                  \
            applyPlainOrStyle(items(), n, style_##kind, text_##kind(Value), Value);                              \
    }                                                                                                            \
    QELOR_GRID_RET_##kind GridStyleTree::GetMainDBGrid##Name(const QString& T, const QString& GridViewName) const \
    {                                                                                                            \
        return get_##kind(GetMainDBGridProNodeForRead(T, GridViewName, QStringLiteral(Key)), Def, QString());    \
    }
// The getter passes FieldName on for the CAPTION kind, so an unset TitleCaption of field Qty reads
// "Qty".
#define QELOR_GRID_COL_DEFINE(kind, Name, Key, Def)                                                            \
    void GridStyleTree::SetMainDBGridCols##Name(const QString& T, const QString& GridViewName,                  \
                                                const QString& FieldName, QELOR_GRID_TYPE_##kind Value)         \
    {                                                                                                            \
        if (TTreeNode* n = GetMainDBGridColsProNodeForUpdate(T, GridViewName, FieldName, QStringLiteral(Key)))   \
            applyPlainOrStyle(items(), n, style_##kind, text_##kind(Value), Value);                              \
    }                                                                                                            \
    QELOR_GRID_RET_##kind GridStyleTree::GetMainDBGridCols##Name(const QString& T, const QString& GridViewName,  \
                                                                 const QString& FieldName) const                 \
    {                                                                                                            \
        return get_##kind(GetMainDBGridColsProNodeForRead(T, GridViewName, FieldName, QStringLiteral(Key)), Def, \
                          FieldName);                                                                            \
    }
// The text is made once because either path may need it: apply for a new key, setFooter itself for
// an existing one.
#define QELOR_GRID_FOOTER_DEFINE(kind, Name, Key, Def)                                                         \
    void GridStyleTree::SetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName,           \
                                                       const QString& FieldName, int FooterIndex,                \
                                                       QELOR_GRID_TYPE_##kind Value)                             \
    {                                                                                                            \
        const QString text = text_##kind(Value);                                                                 \
        setFooter(T, GridViewName, FieldName, FooterIndex, QStringLiteral(Key), style_##kind, text,              \
                  [&](TTreeNode* k) { applyPlainOrStyle(items(), k, style_##kind, text, Value); });              \
    }                                                                                                            \
    QELOR_GRID_RET_##kind GridStyleTree::GetMainDBGridColsFooters##Name(                                         \
        const QString& T, const QString& GridViewName, const QString& FieldName, int FooterIndex) const          \
    {                                                                                                            \
        return get_##kind(footerKeyForRead(T, GridViewName, FieldName, FooterIndex, QStringLiteral(Key)), Def,   \
                          FieldName);                                                                            \
    }

// The header expands the same tables into declarations, so a new row yields both. A new kind also
// needs its get_, text_ and style_ entries here and its type macros in the key tables' header.
QELOR_GRID_SETTINGS(QELOR_GRID_DEFINE)
QELOR_GRID_COL_SETTINGS(QELOR_GRID_COL_DEFINE)
QELOR_GRID_FOOTER_SETTINGS(QELOR_GRID_FOOTER_DEFINE)
