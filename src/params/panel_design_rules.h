#pragma once
// The rules of the command panel designer that need no window: item names,
// which items are copied and how, binding an action as the first entry of
// the action tree, the menu names of the menu page, and the export file name.
#include "inputdesign/design_surface.h"
#include "params/panel_store.h"

#include <optional>

// "D", the class name and the smallest number from 0 the panel owns no
// component of ("DTBevel0", "DTLabel1").
QString PanelItemName(const TComponent* panel, const QString& className);

// How an item is copied: labels, shapes and buttons; other items are not.
std::optional<DesignCopyRule> PanelItemCopyRule(const TControl* item);

// Removes the item's entries and, when `values` is not empty, adds its action
// as the first top-level node of the tree. Returns whether the tree changed.
bool BindPanelActionFirst(TTreeView* tree, const QString& itemName, const QStringList& values);

// The component name of a menu node's text ("caption:name"): what follows
// the last ":", the whole text when there is none.
QString PanelMenuNodeName(const QString& nodeText);

// The export file: ".Jpg" added when the chosen name holds no "."; a relative
// name is taken inside `folder`.
QString PanelExportFileName(const QString& chosen, const QString& folder);
