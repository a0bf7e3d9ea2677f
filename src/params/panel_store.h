#pragma once
// Command panels as they are stored: the rows of table PanelPP, the blob in
// its column Pro (three records: the panel with its items, the panel picture,
// the action tree), the actions bound to the items and the function areas
// (bevels) that make a region of the picture clickable.
//
// Both the run-time panel window and the panel designer read and write panels
// through these functions only; they hold no window.
#include "platform/components/persistent_types.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TADOConnection;
class TDataSet;

// ---------------------------------------------------------------- table PanelPP

// The statement that creates the table (the system's DDL dialect; the data
// layer translates it for each provider).
QString PanelPPCreateStatement();
// Whether the connection has a table PanelPP (compared without regard to case).
bool HasPanelPPTable(TADOConnection* connection);
void CreatePanelPPTable(TADOConnection* connection);
void DropPanelPPTable(TADOConnection* connection);

// The values of column Main.
QString PanelMainYes();  // "是": the start panel
QString PanelMainNo();   // "否"

// Makes the row with that AutoID the only start panel: every row "否", then
// that row "是" (the key is a bound value).
void SetStartPanelRow(TADOConnection* connection, int autoId);

// One row of PanelPP as the panel windows see it.
struct PanelRow {
    int AutoID = 0;
    QString Name;
    QString Main;          // "是", "否" or empty (never marked)
    bool HasPro = false;   // false while Pro is null (never saved)
    QByteArray Pro;
};
// The current row of a data set over PanelPP.
PanelRow CurrentPanelRow(const TDataSet* panels);
// The blob of the current row; a null QByteArray when Pro is null.
QByteArray CurrentPanelBlob(const TDataSet* panels);
// Writes the blob into the current row's Pro and posts it.
void StorePanelBlob(TDataSet* panels, const QByteArray& blob);
// Moves to the first row whose Name equals `name` exactly (searched from the
// first row); false, and the data set left on its last row, when none does.
bool LocatePanelByName(TDataSet* panels, const QString& name);

// ---------------------------------------------------------------- the blob

// The three components a panel is read into and written from, all owned by
// the window's root component (never by the panel), so that the panel's own
// record holds only the designed items.
struct PanelParts {
    TControl* PanelPP = nullptr;         // TPanel: owns the items
    TControl* Image = nullptr;           // TImage: the panel picture, placed on PanelPP
    TTreeView* TreePanelPro = nullptr;   // the action tree (hidden)
};

// Creates the three parts under `owner` with their names (PanelPP without a
// parent; the caller places it).
PanelParts CreatePanelParts(TComponent* owner);

// The three records in order (panel, picture, tree).
QByteArray WritePanelBlob(const PanelParts& parts);
// Reads the three records into the parts. `afterPicture` runs between the
// second and the third record (the run-time window's see-through step).
// References naming nothing are added to `unresolved`. A failure propagates;
// what was read before it stays.
void ReadPanelBlob(const QByteArray& blob, const PanelParts& parts,
                   const std::function<void()>& afterPicture = {}, QStringList* unresolved = nullptr);
// Frees every component the panel owns, last first, and clears the action tree.
void ClearPanelItems(const PanelParts& parts);
// Frees every component the panel owns, last first.
void FreePanelItems(TComponent* panel);

// The item classes a panel holds (registered for the stream reader).
const QStringList& PanelStreamClasses();
void RegisterPanelStreamClasses();

// Picture settings kept on the panel picture and the panel.
bool PanelSeeThroughOn(const TControl* image);        // Image.HelpKeyword is "1"
void SetPanelSeeThroughOn(TControl* image, bool on);
qint32 PanelSeeThroughColor(const TControl* image);  // Image.Tag
int PanelSeeThroughThreshold(const TControl* image);  // Image.HelpContext
int PanelTransparency(const TControl* panel);         // PanelPP.HelpContext (0 = opaque)
void SetPanelTransparency(TControl* panel, int level);

// The integer property HelpContext of a control.
int ControlHelpContext(const TControl* control);
void SetControlHelpContext(TControl* control, int value);

// ---------------------------------------------------------------- actions

// Action codes (the first child of an action's key node).
enum class PanelActionCode {
    Operate = 0,   // "操作": open a node's grid, input window, report or chart
    Process = 1,   // "处理": run a data-processing group
    Panel = 2,     // "面板": switch to another panel
    Exchange = 3,  // "交换": run a data-exchange group
    Menu = 4,      // "菜单": fire a main-window menu item
};

// Object kinds of an "操作" action (its third child).
enum class PanelObjectKind { Grid = 0, InputWindow = 1, Report = 2, Chart = 3 };

// One action: the item it belongs to and the texts of the key node's
// children in order (the code first).
struct PanelAction {
    QString ItemName;
    QStringList Values;

    // The code (first value) as an integer; -1 when there is none or it is
    // not an integer.
    int Code() const;
    // Value `i` (0 = the code), empty when missing.
    QString Value(int i) const;
    bool HasValue(int i) const { return i >= 0 && i < Values.size(); }

    // "操作" actions: node ID (second value), object kind (third), object name (fourth).
    static PanelAction Operate(const QString& item, int nodeId, PanelObjectKind kind, const QString& objectName = {});
    // Actions with one argument: group, panel, exchange group, menu item.
    static PanelAction WithArgument(const QString& item, PanelActionCode code, const QString& argument);
};

// The first top-level node whose text equals the item's name exactly, or nullptr.
TTreeNode* FindPanelActionNode(const TTreeView* tree, const QString& itemName);
// The action of an item, none when the item has no key node.
std::optional<PanelAction> PanelActionOf(const TTreeView* tree, const QString& itemName);
// Whether the item's name is a key of the tree.
bool HasPanelAction(const TTreeView* tree, const QString& itemName);

// The actions of a tree found by item name without walking the tree each
// time: a panel of thousands of items looks up each item's action once.
// Made from the tree as it is; a later change of the tree is not seen.
class PanelActionIndex {
public:
    explicit PanelActionIndex(const TTreeView* tree);
    // As FindPanelActionNode, PanelActionOf and HasPanelAction.
    TTreeNode* Find(const QString& itemName) const { return keys_.value(itemName, nullptr); }
    std::optional<PanelAction> ActionOf(const QString& itemName) const;
    bool Has(const QString& itemName) const { return keys_.contains(itemName); }

private:
    QHash<QString, TTreeNode*> keys_;
};
// Binds an action: the item's existing entries are replaced by one key node
// (appended at the end) holding the values.
void SetPanelAction(TTreeView* tree, const PanelAction& action);
// Removes every entry keyed by the item's name; true when one was removed.
bool RemovePanelAction(TTreeView* tree, const QString& itemName);
// Every action in the tree, in order.
QList<PanelAction> PanelActions(const TTreeView* tree);

// ---------------------------------------------------------------- function areas

// A function area is a TBevel item of a panel.
bool IsFunctionArea(const TComponent* c);
// Usable while its Hint is empty.
bool FunctionAreaUsable(const TControl* area);
// A spacer's frame is hidden and is never changed at run time.
bool FunctionAreaIsSpacer(const TControl* area);
// Shape and style by their identifiers ("bsFrame", "bsBox", "bsSpacer";
// "bsLowered", "bsRaised").
QString FunctionAreaShape(const TControl* area);
void SetFunctionAreaShape(TControl* area, const QString& shape);
QString FunctionAreaStyle(const TControl* area);
void SetFunctionAreaStyle(TControl* area, const QString& style);
// Tag 1 while the mouse is over it and it may be used.
bool FunctionAreaHovered(const TControl* area);
// The function areas of a panel in component order.
QList<TControl*> FunctionAreas(const TComponent* panel);
