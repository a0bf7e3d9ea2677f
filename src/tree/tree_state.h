#pragma once
// State of the main window that only the tree subsystem uses: the event
// switches and the in-place edit of TreeTemplate. Created and freed with the
// main window. (The node settings trees are the data module's current node,
// core/current_node.h.)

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
};
