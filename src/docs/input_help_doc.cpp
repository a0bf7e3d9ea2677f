/*
 * Builds the HTML rows and sections that describe input help: which source a field or control is
 * filled from and what else it fills. The main grid's tree is read by child position, detail
 * tables through DetailTableTree, and an input window's design through InputWindowHelpTree, which
 * first has to be given the design by Load. All of these end in DocHelpRow, so the cells and their
 * escaping are the same everywhere. Section builders return an empty result when there is nothing
 * to describe, and callers then add no heading or table for it.
 */
#include "docs/input_help_doc.h"

#include "docs/doc_node.h"
#include "docs/doc_writer.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/input_help.h"
#include "inputwindow/input_window_help.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "platform/components/component_stream.h"
#include "core/property_tree.h"

namespace {

// An entry or source with this text stands for an SQL statement; the statement itself is fetched
// with the node's nodeSql.
const QString kSql = QStringLiteral(":SQL");
// A top-level entry with a child of this text describes a grid; without it the entry is read by
// position as a control.
const QString kGridInputHelp = QStringLiteral("GridInputHelp");

// A null parent gives an empty list, because the loop tests the pointer before asking for the
// count.
QStringList childTexts(const TTreeNode* parent)
{
    QStringList out;
    for (int i = 0; parent && i < parent->Count(); ++i)
        out << parent->Item(i)->Text;
    return out;
}

// Replacements of a positional entry: each child of `list` is a replaced
// field whose first child is the filling field.
QList<QPair<QString, QString>> replacementsOf(const TTreeNode* list)
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; list && i < list->Count(); ++i) {
        const TTreeNode* r = list->Item(i);
        // A replaced field without a child is kept with an empty filling; DocHelpRow decides
        // whether such a pair is shown.
        out.append({r->Text, r->Count() > 0 ? r->Item(0)->Text : QString()});
    }
    return out;
}

// A positional entry's row (field, source, help field, shown, replacements);
// empty when the entry lacks one of its four parts.
QString positionalRow(const TTreeNode* entry, const QString& name,
                      const std::function<QString(const TTreeNode*)>& nodeSql)
{
    // A complete row always holds its table tags, so an empty string can only mean an incomplete
    // entry. Callers use it as their stop signal.
    if (entry->Count() < 4)
        return QString();
    // The order of the children is fixed: 0 is the source, 1 the help field, 2 the list of shown
    // fields, 3 the list of replacements.
    const TTreeNode* source = entry->Item(0);
    const QString sourceText = source->Text == kSql ? nodeSql(source) : source->Text;
    return DocHelpRow(name, sourceText, entry->Item(1)->Text, childTexts(entry->Item(2)),
                      replacementsOf(entry->Item(3)), true);
}

bool isGridEntry(TTreeNode* entry) { return FindChildNode(*entry->Owner(), entry, kGridInputHelp) != nullptr; }

// The section frame shared by the help sections.
QStringList framed(const QString& heading, const QStringList& rows)
{
    // The rows passed in must be complete table rows. The closing tags added below pair with the
    // row and cell opened here and the nested table begun after the heading.
    QStringList out{QStringLiteral("  <tr>"), QStringLiteral("  <td>"), heading + DocHeads::Nested};
    out << rows;
    out << QStringLiteral(" </table>") << QStringLiteral("  </td>") << QStringLiteral("  </tr>");
    return out;
}

}  // namespace

// The five headings must stay in the order in which DocHelpRow writes its cells.
QString DocHelpColumnHeader()
{
    return QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>辅助字段</td><td>参考数据源</td><td>推测字段</td>"
                          "<td>附带字段</td><td>字段替换关系</td></tr>");
}

// Same columns as DocHelpColumnHeader, but the first is headed as a control, since the entries of
// an input window are named after controls.
QString DocControlHelpColumnHeader()
{
    return QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>辅助控件</td><td>参考数据源</td><td>推测字段</td>"
                          "<td>附带字段</td><td>字段替换关系</td></tr>");
}

// With replacements (B, C) and (D, empty), the last cell reads "B-C" when dropEmptyFillings is
// true, and "B-C" then "D-" when it is false. The source goes through DocHtmlBr because it can be
// a whole SQL statement.
QString DocHelpRow(const QString& field, const QString& source, const QString& helpField, const QStringList& shown,
                   const QList<QPair<QString, QString>>& replacements, bool dropEmptyFillings)
{
    QString row = QStringLiteral(" <tr><td>") + DocHtml(field) + QStringLiteral("</td><td>") + DocHtmlBr(source) +
                  QStringLiteral("</td><td>") + DocHtml(helpField) + QStringLiteral("</td><td>");
    for (const QString& s : shown)
        row += DocHtml(s) + QStringLiteral("<br>");
    row += QStringLiteral("</td><td>");
    for (const auto& [replaced, filling] : replacements) {
        if (dropEmptyFillings && filling.isEmpty())
            continue;
        row += DocHtml(replaced) + QLatin1Char('-') + DocHtml(filling) + QStringLiteral("<br>");
    }
    return row + QStringLiteral("</td></tr>");
}

// Rows are gathered in tree order up to the first incomplete entry. With three entries of which
// the second has only three children, just the first one's row is returned.
QString GetMainGridHelp(const DocNode& node)
{
    const TTreeNodes& items = *node.gridInputHelp().Items();
    auto sql = [&node](const TTreeNode* n) { return node.nodeSql(n); };
    QString rows;
    for (int i = 0; i < items.TopCount(); ++i) {
        const TTreeNode* entry = items.TopItem(i);
        const QString row = positionalRow(entry, entry->Text, sql);
        if (row.isEmpty())
            break;  // a damaged entry ends the reading of the tree
        rows += row;
    }
    return rows;
}

// Only the field names are found by index; source, help field, shown fields and replacements are
// then looked up by table and field name. Replacements without a filling stay in the row, unlike
// in the main grid.
QString GetDetailGridHelp(const DocNode& node, const QString& T)
{
    const DetailTableTree d = node.details();
    QString rows;
    for (int i = 0; i < d.GetCurDetailTablesInputHelpFieldsCount(T); ++i) {
        const QString f = d.GetCurDetailTablesInputHelpFieldName(T, i);
        QStringList shown;
        for (int j = 0; j < d.GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(T, f); ++j)
            shown << d.GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, f, j);
        QList<QPair<QString, QString>> replacements;
        for (int j = 0; j < d.GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, f); ++j) {
            const QString r = d.GetCurDetailTablesInputHelpFieldReplaceFieldName(T, f, j);
            replacements.append({r, d.GetCurDetailTablesInputHelpFieldReplaceByFieldName(T, f, r)});
        }
        rows += DocHelpRow(f, d.GetCurDetailTablesInputHelpFieldHelpTableName(T, f),
                           d.GetCurDetailTablesInputHelpFieldHelpFieldName(T, f), shown, replacements, false);
    }
    return rows;
}

QStringList GetNodeInfoGridHelp(const DocNode& node)
{
    if (!node.hasTable())
        return {};
    // The header row is put in at once, so `rows` is never empty; `any` tells whether real content
    // followed it.
    QStringList rows{QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>主从表格</td><td>辅助录入设置</td></tr>")};
    bool any = false;
    const QString master = GetMainGridHelp(node);
    // Empty when the tree has no entries or when its very first entry is incomplete.
    if (!master.isEmpty()) {
        any = true;
        rows << QStringLiteral("<tr><td  bgcolor=\"#CCCCCC\">主表</td><td>") << DocHeads::FullWidth
             << DocHelpColumnHeader() << master << QStringLiteral("</table> </td></tr>");
    }
    const DetailTableTree d = node.details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString t = d.GetCurDetailTablesName(i);
        // A detail table without help fields would otherwise show a caption beside a table of
        // headings only.
        if (d.GetCurDetailTablesInputHelpFieldsCount(t) == 0)
            continue;
        any = true;
        rows << QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                    QStringLiteral("</td><td>")
             << DocHeads::FullWidth << DocHelpColumnHeader() << GetDetailGridHelp(node, t)
             << QStringLiteral("</table> </td></tr>");
    }
    if (!any)
        return {};
    return framed(QStringLiteral("■表格界面辅助录入设置:<br>"), rows);
}

// ---------------------------------------------------------------- input-window tree

InputWindowHelpTree::InputWindowHelpTree()
{
    // The tree view gets no owner component, so holder_ alone keeps it alive; tree_ is a typed
    // pointer to the same object and must not be deleted separately.
    holder_.reset(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    holder_->SetName(QStringLiteral("TreeInputHelp"));
    tree_ = static_cast<TTreeView*>(holder_.get());
}

InputWindowHelpTree::~InputWindowHelpTree() = default;

void InputWindowHelpTree::Clear()
{
    // node_ keeps its value until the next Load; only the entries and the list of bound controls
    // are dropped.
    tree_->Items()->Clear();
    boundControls_.reset();
}

// Keeps the address of `node`, not a copy, so the node must outlive the queries made after this
// call. Clearing first means that a design without a help record leaves an empty tree instead of
// the previous design's entries.
void InputWindowHelpTree::Load(const QByteArray& design, const DocNode& node)
{
    Clear();
    node_ = &node;
    const QByteArray help = InputHelpRecordOfDesign(design);
    if (help.isEmpty())
        return;
    TryLoadTreeViewFromBlob(help, tree_);
    // The controls of the design that are bound to a field (their hints name one).
    try {
        // The design is read into a temporary form just to learn the names of its bound controls;
        // the form is destroyed at the end of this block.
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        const InputDesignParts parts = CreateInputDesignParts(root.get());
        ReadInputDesignBlob(design, parts);
        auto bound = std::make_unique<QStringList>();
        for (TComponent* container : parts.Containers())
            for (int i = 0; i < container->ComponentCount(); ++i) {
                const auto* c = dynamic_cast<const TControl*>(container->Components(i));
                if (c && IsDesignDataControl(c) && !HintToFieldName(c->Hint()).isEmpty())
                    bound->append(c->Name());
            }
        // Handed over only after the whole design has been read, so an exception halfway leaves no
        // partial list that would hide valid entries.
        boundControls_ = std::move(bound);
    } catch (const Exception&) {
        // Null means "not known" and makes ControlEntries skip its filter. An empty list would
        // mean that no control is bound, and every control entry would be left out.
        boundControls_.reset();
    }
}

// An SQL entry is named by its statement, so the names given by GridEntries can be passed back as
// T to the lookup methods.
QString InputWindowHelpTree::entryName(const TTreeNode* entry) const
{
    return entry->Text == kSql && node_ ? node_->nodeSql(entry) : entry->Text;
}

namespace {
// A reader is made for each query, so none is held across a Load or Clear. Without a node, SQL
// entries resolve to an empty text.
GridHelpReader readerOf(const TTreeView& tree, const DocNode* node)
{
    return GridHelpReader(*tree.Items(), [node](TTreeNode* n) { return node ? node->nodeSql(n) : QString(); });
}
}  // namespace

// T is a table name or the text of an SQL statement; the resolver lets entries marked ":SQL" be
// compared by their statement.
TTreeNode* InputWindowHelpTree::GetNodeOfTableORSQL(const QString& T) const
{
    return GridHelpRoot(*tree_->Items(), T, [this](TTreeNode* n) { return node_ ? node_->nodeSql(n) : QString(); });
}

// This and the following lookups carry the names used by DetailTableTree but read the loaded
// design's tree. T names the grid's table or statement, F a field found by index, R a replaced
// field of F; callers count indexes from 0.
int InputWindowHelpTree::GetCurDetailTablesInputHelpFieldsCount(const QString& T) const
{
    return readerOf(*tree_, node_).FieldsCount(T);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldName(const QString& T, int Index) const
{
    return readerOf(*tree_, node_).FieldName(T, Index);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& F) const
{
    return readerOf(*tree_, node_).HelpTableName(T, F);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& F) const
{
    return readerOf(*tree_, node_).HelpFieldName(T, F);
}

int InputWindowHelpTree::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T,
                                                                                  const QString& F) const
{
    return readerOf(*tree_, node_).ShowFieldsCount(T, F);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T,
                                                                                    const QString& F,
                                                                                    int Index) const
{
    return readerOf(*tree_, node_).ShowFieldName(T, F, Index);
}

int InputWindowHelpTree::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& F) const
{
    return readerOf(*tree_, node_).ReplaceFieldsCount(T, F);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& F,
                                                                              int Index) const
{
    return readerOf(*tree_, node_).ReplaceFieldName(T, F, Index);
}

QString InputWindowHelpTree::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T,
                                                                                const QString& F,
                                                                                const QString& R) const
{
    return readerOf(*tree_, node_).ReplaceByFieldName(T, F, R);
}

QStringList InputWindowHelpTree::GridEntries() const
{
    QStringList out;
    const TTreeNodes& items = *tree_->Items();
    for (int i = 0; i < items.TopCount(); ++i)
        if (isGridEntry(items.TopItem(i)))
            out << entryName(items.TopItem(i));
    return out;
}

// The returned nodes belong to the tree, so they must not be used after the next Load or Clear.
QList<TTreeNode*> InputWindowHelpTree::ControlEntries() const
{
    QList<TTreeNode*> out;
    const TTreeNodes& items = *tree_->Items();
    for (int i = 0; i < items.TopCount(); ++i) {
        TTreeNode* e = items.TopItem(i);
        if (e->ImageIndex == 1 || isGridEntry(e))
            continue;
        // The entry's text is compared with the control names case-sensitively: an entry "edit1"
        // is left out when the design's control is "Edit1".
        if (boundControls_ && !boundControls_->contains(e->Text))
            continue;  // a help entry bound to no field
        out << e;
    }
    return out;
}

// The counterpart of GetDetailGridHelp for a grid inside an input window, with the same row
// layout; gives an empty string when T has no help fields.
QString InputWindowHelpTree::GetInputGridHelp(const QString& T) const
{
    QString rows;
    for (int i = 0; i < GetCurDetailTablesInputHelpFieldsCount(T); ++i) {
        const QString f = GetCurDetailTablesInputHelpFieldName(T, i);
        QStringList shown;
        for (int j = 0; j < GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(T, f); ++j)
            shown << GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, f, j);
        QList<QPair<QString, QString>> replacements;
        for (int j = 0; j < GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, f); ++j) {
            const QString r = GetCurDetailTablesInputHelpFieldReplaceFieldName(T, f, j);
            replacements.append({r, GetCurDetailTablesInputHelpFieldReplaceByFieldName(T, f, r)});
        }
        rows += DocHelpRow(f, GetCurDetailTablesInputHelpFieldHelpTableName(T, f),
                           GetCurDetailTablesInputHelpFieldHelpFieldName(T, f), shown, replacements, false);
    }
    return rows;
}

// Uses only the field and the names it replaces, not sources or fillings. The notes are joined as
// InputHelpNoteText returns them, with no separator added here.
QString InputWindowHelpTree::GetInputGridHelpText(const QString& T) const
{
    QString text;
    for (int i = 0; i < GetCurDetailTablesInputHelpFieldsCount(T); ++i) {
        InputHelpNote note;
        note.field = GetCurDetailTablesInputHelpFieldName(T, i);
        for (int j = 0; j < GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, note.field); ++j)
            note.replaced << GetCurDetailTablesInputHelpFieldReplaceFieldName(T, note.field, j);
        text += InputHelpNoteText(note);
    }
    return text;
}

QString InputWindowHelpTree::GetNodeInfoCurInputHelp() const
{
    auto sql = [this](const TTreeNode* n) { return node_ ? node_->nodeSql(n) : QString(); };
    QString rows;
    bool any = false;
    // Grid entries and entries of unbound controls are filtered out before this loop, so one of
    // them with fewer than four children does not end the reading.
    for (const TTreeNode* e : ControlEntries()) {
        const QString row = positionalRow(e, e->Text, sql);
        if (row.isEmpty())
            break;  // a damaged entry ends the reading of the tree
        any = true;
        rows += row;
    }
    if (!any)
        return QString();
    return QStringLiteral("录入窗口辅助录入设置:<br>") + DocHeads::FullWidth + DocControlHelpColumnHeader() + rows +
           QStringLiteral("</Table>");
}

// `node` only decides whether there is a section at all; SQL texts are resolved through the node
// given to Load, so both should be the same node.
QStringList InputWindowHelpTree::GetNodeInfoInputGridHelp(const DocNode& node) const
{
    if (!node.hasTable())
        return {};
    // The frame is written out here instead of using framed, because it needs two cells: the label
    // on the left and the table on the right, whose cell is opened in the label's string.
    QStringList out{QStringLiteral("  <tr>"), QStringLiteral("  <td bgcolor=\"#CCCCCC\">"),
                    QStringLiteral("录入窗口表格<br>辅助录入设置</td><td>"), DocHeads::FullWidth,
                    QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>表格</td><td>辅助录入设置</td></tr>")};
    bool any = false;
    for (const QString& t : GridEntries()) {
        if (GetCurDetailTablesInputHelpFieldsCount(t) == 0)
            continue;
        any = true;
        out << QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">") + DocHtmlBr(t) + QStringLiteral("</td><td>")
            << DocHeads::FullWidth << DocHelpColumnHeader() << GetInputGridHelp(t)
            << QStringLiteral("</table> </td></tr>");
    }
    if (!any)
        return {};
    out << QStringLiteral(" </table>") << QStringLiteral("  </td>") << QStringLiteral("  </tr>");
    return out;
}

// One tree serves all windows in turn. Each Load replaces the previous window's entries, so both
// texts of a window must be taken before the next pass.
QStringList GetNodeInfoInputHelp(const DocNode& node, InputWindowHelpTree& tree)
{
    QStringList rows;
    bool any = false;
    for (const DocObjectRow& w : node.inputWindows) {
        if (!w.hasDesign())
            continue;
        // A window with a design but no help entries still counts and gets a row with its name and
        // an empty cell.
        any = true;
        tree.Load(w.design.toByteArray(), node);
        rows << QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">") + DocHtml(w.name) + QStringLiteral("</td><td>") +
                    tree.GetNodeInfoCurInputHelp() + QStringLiteral("</td></tr>");
        // These lines are table rows of their own, placed after the window's row; an empty list
        // adds nothing.
        rows << tree.GetNodeInfoInputGridHelp(node);
    }
    // Leaves the caller's tree empty, so later queries do not answer from the last window's
    // design.
    tree.Clear();
    if (!any)
        return {};
    return framed(QStringLiteral("■录入窗口设置:<br>"), rows);
}
