/*
 * Works out names, copy rules and export paths for the command panel designer, and rebinds an
 * item's action in the action tree. Only the rebinding changes its input; the others just compute
 * a result.
 */
#include "params/panel_design_rules.h"

#include "platform/components/persistent_types.h"

#include <QDir>

QString PanelItemName(const TComponent* panel, const QString& className)
{
    return FirstFreeDesignName(QStringLiteral("D") + className,
                               [panel](const QString& n) { return OwnsComponentNamed(panel, n); });
}

std::optional<DesignCopyRule> PanelItemCopyRule(const TControl* item)
{
    DesignCopyRule r;
    r.CopyClass = item->ClassName();
    if (IsDesignClass(item, "TLabel")) {
        r.Properties = {"Caption", "AutoSize", "Transparent", "Alignment", "WordWrap"};
    } else if (IsDesignClass(item, "TShape")) {
        r.Properties = {"Brush", "Pen", "Shape"};
        r.CopyColor = false;
    } else if (IsDesignClass(item, "TButton")) {
        r.Properties = {"Caption", "WordWrap"};
        r.CopyColor = false;
    } else {
        return std::nullopt;
    }
    return r;
}

bool BindPanelActionFirst(TTreeView* tree, const QString& itemName, const QStringList& values)
{
    // Old entries go first, so the item ends up with at most one key; empty `values` make this a
    // plain unbind.
    bool changed = RemovePanelAction(tree, itemName);
    if (values.isEmpty())
        return changed;
    TTreeNodes* items = tree->Items();
    items->BeginUpdate();
    TTreeNode* first = items->GetFirstNode();
    // An empty tree has no node to insert before, so the key is added instead.
    TTreeNode* key = first ? items->Insert(first, itemName) : items->Add(nullptr, itemName);
    for (const QString& v : values)
        items->AddChild(key, v);
    items->EndUpdate();
    return true;
}

QString PanelMenuNodeName(const QString& nodeText)
{
    // Without a ":" lastIndexOf gives -1, so mid(0) returns the whole text.
    return nodeText.mid(nodeText.lastIndexOf(QLatin1Char(':')) + 1);
}

QString PanelExportFileName(const QString& chosen, const QString& folder)
{
    QString name = chosen;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".Jpg");
    // "pic" with folder "C:/out" becomes "C:/out/pic.Jpg".
    if (QDir::isRelativePath(name))
        name = QDir(folder).filePath(name);
    return name;
}
