#pragma once
// The information tree shown as the main menu: the names of the generated
// items say what a click opens ("TreeMenu12", "QRMenu3_17",
// "SqlGroupChildMenu0", ...), and the exchange-group items under
// "自动交换" and "远程交换".
#include <QIcon>
#include <QString>
#include <QStringList>

class QAction;
class TADOConnection;
class MainFrame;

// What the click of a generated menu item does, read from its name.
struct TreeMenuTarget {
    enum Kind { None, Node, InputWindow, Report, Chart, SqlGroup, Exchange, RemoteExchange };
    Kind kind = None;
    int nodeId = 0;        // Node, InputWindow, Report, Chart
    bool hasAutoId = false;
    int autoId = 0;        // the object, when the name carries "_" + AutoID
    bool operator==(const TreeMenuTarget&) const = default;
};
// "TreeMenu" or "GridMenu" + ID, "InputMenu" / "QRMenu" / "DeMenu" + ID
// [+ "_" + AutoID], "SqlGroupChildMenu" + n, "AutoExchangeMenu" + n,
// "AutoExchangeClientMenu" + n; None for any other name or a number that
// does not read.
TreeMenuTarget ParseTreeMenuItemName(const QString& name);

// The distinct non-empty values of a column of a library table, in sorted
// order; none when the table (found without regard to case) does not exist.
QStringList DistinctGroupNames(TADOConnection& library, const QString& table, const QString& column);

// The image of a menu item: an index into the menu pictures, kept as the
// item's "ImageIndex" property (-1 for none); the item shows the desktop
// theme's icon only where it stands for a standard action (MenuImageIcon).
void SetMenuItemImage(QAction* item, int imageIndex);
int MenuItemImage(const QAction* item);
QIcon MenuImageIcon(int imageIndex);

// Wires "菜单转化" and "建立/撤销菜单化管理(&M)" (a row of MainFormSetups).
void SetupTreeMenuCommands(MainFrame& form);
