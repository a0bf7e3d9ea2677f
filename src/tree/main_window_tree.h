#pragma once
// The information tree of the main window: item roles, image indexes and the
// list helpers the node data view uses.
#include <QList>
#include <QString>
#include <QStringList>

class MainFrame;
class QIcon;
class QTreeWidgetItem;

// Item data: the node's ID (Template row ID or child object's AutoID), its
// image index and its selected index.
inline constexpr int TreeItemIdRole = 0x0100;          // Qt::UserRole
inline constexpr int TreeItemImageRole = 0x0101;       // Qt::UserRole + 1
inline constexpr int TreeItemSelectedRole = 0x0102;    // Qt::UserRole + 2

// The tree's pictures by image index (ImageListTreeView): 0/1 class node,
// 2/3 information node (3: own connection), 4 selected information node,
// 5 hidden grid, 6 statement or command link, 7 web address, 8 input window,
// 9 report, 10 chart.
inline constexpr int TreeImageCount = 11;
const QList<QIcon>& ImageListTreeView();
// Sets an item's image index and selected index and the picture it shows
// (the selected one while the item is selected).
void SetTreeNodeImages(QTreeWidgetItem* item, int image, int selected);

// The images of a Template row's node: ImageIndex and SelectedIndex.
struct TreeNodeImages {
    int image = 0;
    int selected = 1;
};
// From the row's IsTemplate, Connection, ReType, TableName and the user's GridVisible.
TreeNodeImages TemplateNodeImages(bool isTemplate, const QString& connection, int reType, const QString& tableName,
                                  bool gridVisible);

// The library's own pages in the order a node without table looks for them:
// the library's name up to its first "." with ".htm" and ".html", then
// "background.htm" and "background.html", all in the library's folder.
QStringList LibraryPageFiles(const QString& libPath);

// The N-th item (from 1) of a ";"-separated list.
QString GetListItem(const QString& S, int N);
// Non-overlapping occurrences of Sub in S (with case); 0 for an empty Sub.
int SubStrCount(const QString& S, const QString& Sub);

// Wires the tree's events into the main window (a row of MainFormSetups).
void SetupTreeCommands(MainFrame& form);
