#pragma once
// State of the main window that only the tree subsystem uses: the event
// switches and the in-place edit of TreeTemplate, and what backs the node
// settings trees (TMainForm::TreeViewDetailTable, TreeDBGridPro and
// TreeInputHelp). Created and freed with the main window.
#include "platform/components/components.h"
#include "tree/property_tree.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class QTreeWidgetItem;
class TTreeView;

struct TreeState {
    // The tree's change and changing events (ReadTemplate detaches them while it builds).
    bool TreeTemplateEventsAttached = true;
    // The node whose text is being edited in place, nullptr when none.
    QTreeWidgetItem* TreeTemplateEditingNode = nullptr;
    QString TreeTemplateEditingOldText;  // its text before the edit
    // The context of connections that use this state: they end with it,
    // before the main window's widgets go.
    QObject connections;

    // The node settings trees. The stage is declared first: it outlives the
    // trees that report deletions to it.
    SqlStoreStage stage;
    std::unique_ptr<TComponent> detail;
    std::unique_ptr<TComponent> grid;
    std::unique_ptr<TComponent> inputHelp;
    // Trees whose column could not be read when they were loaded.
    QSet<const TTreeView*> unreadable;
};
