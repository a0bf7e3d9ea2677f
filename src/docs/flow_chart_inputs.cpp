// The data-flow links an information node's input windows give: input helps
// of grids and of single controls, and combo boxes whose list comes from a
// statement. Each design is read into a hidden set of components (never a
// window: nothing of the design runs) and its help tree is examined.
#include "docs/flow_chart.h"
#include "docs/sql_tokenizer.h"

#include "inputdesign/design_blob.h"
#include "inputwindow/input_help.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "core/property_tree.h"

#include <memory>

namespace {

// Stands for the node's master data set: dataSetNameOf returns it for each control not bound to a
// detail table, and statementOf turns it back into the node's own statement.
const QString kMaster = QStringLiteral("(主表)");
// A settings-tree node with exactly this text holds no table name itself; its statement has to be
// fetched through source_.NodeSQL.
const QString kSql = QStringLiteral(":SQL");

// Ignores case but compares the whole name, so "TDBGrid" does not match "TDBGridEh" and callers
// test for both.
bool isClass(const TComponent* c, const char* name)
{
    return c->ClassName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The data set a designed control is bound to, by its binding hint: the
// master ("(主表)") or one of the node's detail tables.
QString dataSetNameOf(const TComponent* c, const FlowNodeInfo& node)
{
    const auto* control = dynamic_cast<const TControl*>(c);
    const QString hint = control ? control->Hint() : QString();
    // A hint without ";" is taken to name no table. A component that is no TControl has an empty
    // hint here and ends at the master too.
    if (!hint.contains(QLatin1Char(';')))
        return kMaster;
    const QString table = HintTablePart(hint);
    if (table.isEmpty() || table == kMaster || table == node.TableName.trimmed())
        return kMaster;
    // Returns the detail table's own spelling, not the hint's, because the result is used further
    // on as the data set's name and statement. A table that matches no detail falls back to the
    // master.
    for (const FlowDetailTable& d : node.DetailTables)
        if (d.Name.compare(table, Qt::CaseInsensitive) == 0)
            return d.Name;
    return kMaster;
}

// A detail table needs no lookup: its name is already the table name or statement that its data
// set runs.
QString statementOf(const QString& dataSetName, const FlowNodeInfo& node)
{
    return dataSetName == kMaster ? node.Statement : dataSetName;
}

// The components a design examines, in order: with pages, for each page the
// panel's controls and then that page's controls; else the panel's controls.
QList<TComponent*> examinedComponents(const InputDesignParts& parts)
{
    QList<TComponent*> out;
    TComponent* panel = parts.PanelInputDesign;
    TControl* pages = parts.PageControlInput;
    auto panelControls = [&] {
        for (int i = 0; i < panel->ComponentCount(); ++i)
            out << panel->Components(i);
    };
    // The test counts the components the page control owns, not its pages; when it owns none, only
    // the panel is examined.
    if (pages->ComponentCount() == 0) {
        panelControls();
        return out;
    }
    for (int p = 0; p < pages->ControlCount(); ++p) {
        TControl* page = pages->Controls(p);
        if (!isClass(page, "TTabSheet"))
            continue;
        // The panel's controls are listed again for each tab sheet, so with three sheets each
        // appears three times. The repeats add no links, because the link code looks for an equal
        // link before inserting one.
        panelControls();
        // The components of all pages are held in one list by the page control, so the parent
        // tells which page a control sits on.
        for (int i = 0; i < pages->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TControl*>(pages->Components(i)); c && c->Parent() == page)
                out << c;
    }
    return out;
}

}  // namespace

// Gives null when no box carries the table's name, so callers must test the result before linking.
TGraphNode* DataFlowChart::nodeOfStatement(const QString& text)
{
    return FindTableNode(tables_, TableNameOfStatement(text));
}

// A null design marks an input window row without one. The test is for null, not for empty, so an
// array that is empty but not null is still read.
void DataFlowChart::AddInputWindowLinks(const FlowNodeInfo& node)
{
    // Every input window of the node that has a design is read, not only
    // the one its row cursor happens to stand on.
    for (const QByteArray& design : node.InputDesigns)
        if (!design.isNull())
            AddInputDesignLinks(design, node);
}

void DataFlowChart::AddInputDesignLinks(const QByteArray& design, const FlowNodeInfo& node)
{
    RegisterDesignerStreamClasses();
    // The root lives only for this call. The parts and the help tree are used while it exists, and
    // the chart keeps just the texts copied into its links.
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    const InputDesignParts parts = CreateInputDesignParts(root.get());
    ReadInputDesignBlob(design, parts);
    TTreeView& help = *parts.TreeInputHelp;
    // Control helps come before grid helps. Both use psDashDot and allow one such link per pair of
    // tables, so where both give the same pair, the control's label is the one shown.
    addControlHelpLinks(help, parts, node);
    for (TComponent* c : examinedComponents(parts)) {
        if (isClass(c, "TDBGrid") || isClass(c, "TDBGridEh")) {
            addGridHelpLinks(dataSetNameOf(c, node), help, node);
        } else if (isClass(c, "TDBComboBox")) {
            const auto* items = SubObject<TStrings>(c, QStringLiteral("Items"));
            const QString list = items ? items->Text() : QString();
            // Only a list whose text starts with SELECT and a space, in any case, comes from a
            // table; a list of fixed choices gives no link.
            if (!list.trimmed().toUpper().startsWith(QLatin1String("SELECT ")))
                continue;
            const QString field = HintToFieldName(static_cast<TControl*>(c)->Hint());
            TGraphNode* own = nodeOfStatement(statementOf(dataSetNameOf(c, node), node));
            TGraphNode* from = nodeOfStatement(list);
            if (!own || !from || own == from)
                continue;
            // The field name is part of the comparison, so two combo boxes that fill different
            // fields from the same table give two links, while the same field met again adds none.
            bool present = false;
            for (const TGraphLink* l : from->Links(false))
                present = present || (l->Target() == own && l->Pen.Style == psDashDotDot && l->Text == field);
            if (present)
                continue;
            TGraphLink* link = tables_.InsertLink(from, own);
            link->Text = field;
            link->Pen.Style = psDashDotDot;
            link->Changed();
        }
    }
}

// Draws one link from each help table to the data set's own table. The tree is read by child
// names: GridInputHelp, then InputHelp, then one child per field with an input help.
void DataFlowChart::addGridHelpLinks(const QString& dataSetName, TTreeView& help, const FlowNodeInfo& node)
{
    TTreeNodes& items = *help.Items();
    // Accepts a null parent and returns null for it, so lookups can be nested without a test at
    // every level.
    auto child = [&items](TTreeNode* parent, const char* text) {
        return parent ? FindChildNode(items, parent, QString::fromLatin1(text)) : nullptr;
    };
    TTreeNode* top = GridHelpRoot(items, dataSetName, [this](TTreeNode* n) { return source_.NodeSQL(n); });
    TTreeNode* list = child(child(top, "GridInputHelp"), "InputHelp");
    if (!list || list->Count() == 0)
        return;
    TGraphNode* own = nodeOfStatement(statementOf(dataSetName, node));
    if (!own)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TTreeNode* field = list->Item(i);
        // The help table is the first child under HelpTableName, either a plain name or a ":SQL"
        // node. If either level is absent, the name stays empty.
        TTreeNode* source = child(field, "HelpTableName");
        TTreeNode* table = source ? source->getFirstChild() : nullptr;
        const QString helpTable = !table ? QString() : table->Text == kSql ? source_.NodeSQL(table) : table->Text;
        // Shown fields come first, then replaced fields with their source. Showing Code and Name
        // and replacing ItemCode by Code gives "【Code】;【Name】;【ItemCode-Code】;".
        QString label;
        if (TTreeNode* shown = child(field, "ShowHelpTableFields"))
            for (int k = 0; k < shown->Count(); ++k)
                label += QStringLiteral("【") + shown->Item(k)->Text + QStringLiteral("】;");
        if (TTreeNode* replaced = child(field, "ReplaceFields"))
            for (int k = 0; k < replaced->Count(); ++k) {
                TTreeNode* r = replaced->Item(k);
                const QString by = r->getFirstChild() ? r->getFirstChild()->Text : QString();
                label += QStringLiteral("【") + r->Text + QLatin1Char('-') + by + QStringLiteral("】;");
            }
        TGraphNode* from = nodeOfStatement(helpTable);
        if (!from)
            break;
        // Several fields may take their help from one table; the first gives the link and its
        // label, and the later ones are passed over.
        if (from == own || FindLinkTo(from, own, psDashDot))
            continue;
        TGraphLink* link = tables_.InsertLink(from, own);
        link->Text = label;
        link->Pen.Style = psDashDot;
        link->Changed();
    }
}

void DataFlowChart::addControlHelpLinks(TTreeView& help, const InputDesignParts& parts, const FlowNodeInfo& node)
{
    TTreeNodes& items = *help.Items();
    for (int i = 0; i < items.TopCount(); ++i) {
        TTreeNode* entry = items.TopItem(i);
        // Expression helps and grid entries (told by their "GridInputHelp"
        // child, whatever their name) are not control helps.
        if (entry->ImageIndex == 1 || FindChildNode(items, entry, QStringLiteral("GridInputHelp")))
            continue;
        // The panel is searched first, so its control is taken if the page control holds one of
        // the same name.
        TComponent* control = parts.PanelInputDesign->FindComponent(entry->Text);
        if (!control)
            control = parts.PageControlInput->FindComponent(entry->Text);
        if (!control)
            continue;
        // A control bound to no field helps no table.
        const QString field = HintToFieldName(static_cast<TControl*>(control)->Hint());
        if (field.isEmpty())
            continue;
        // The children are read by position: 0 is the help table, 1 the shown field, 3 the
        // replaced fields. Fewer than four would leave Item(3) without a node.
        if (entry->Count() < 4)
            return;
        TTreeNode* source = entry->Item(0);
        const QString helpTable = source->Text == kSql ? source_.NodeSQL(source) : source->Text;
        QString label = QStringLiteral("【") + entry->Item(1)->Text + QStringLiteral("】");
        TTreeNode* replaced = entry->Item(3);
        // Only replaced fields that have a source are named. With Name shown, Price replaced from
        // a source and Note without one, the label is "【Name】【Price】".
        for (int k = 0; k < replaced->Count(); ++k) {
            TTreeNode* r = replaced->Item(k);
            if (r->getFirstChild() && !r->getFirstChild()->Text.isEmpty())
                label += QStringLiteral("【") + r->Text + QStringLiteral("】");
        }
        TGraphNode* from = nodeOfStatement(helpTable);
        // The target is found anew for each control, as controls of one window may be bound to
        // different detail tables.
        TGraphNode* own = nodeOfStatement(statementOf(dataSetNameOf(control, node), node));
        if (!from || !own)
            continue;
        if (from != own && !FindLinkTo(from, own, psDashDot)) {
            TGraphLink* link = tables_.InsertLink(from, own);
            link->Text = label;
            link->Pen.Style = psDashDot;
            link->Changed();
        }
    }
}
