#pragma once
// The information tree of the main window: item roles, image indexes and the
// list helpers the node data view uses.
#include <QString>

class TMainForm;
class QTreeWidgetItem;

// Item data: the node's ID (Template row ID or child object's AutoID), its
// image index and its selected index.
inline constexpr int TreeItemIdRole = 0x0100;          // Qt::UserRole
inline constexpr int TreeItemImageRole = 0x0101;       // Qt::UserRole + 1
inline constexpr int TreeItemSelectedRole = 0x0102;    // Qt::UserRole + 2

// The images of a Template row's node: ImageIndex and SelectedIndex.
struct TreeNodeImages {
    int image = 0;
    int selected = 1;
};
// From the row's IsTemplate, Connection, ReType, TableName and the user's GridVisible.
TreeNodeImages TemplateNodeImages(bool isTemplate, const QString& connection, int reType, const QString& tableName,
                                  bool gridVisible);

// The N-th item (from 1) of a ";"-separated list.
QString GetListItem(const QString& S, int N);
// Non-overlapping occurrences of Sub in S (with case); 0 for an empty Sub.
int SubStrCount(const QString& S, const QString& Sub);

// Wires the tree's events into the main window (a row of MainFormSetups).
void SetupTreeCommands(TMainForm& form);
