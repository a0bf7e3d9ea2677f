#pragma once
// The input windows, reports and charts of a node: the rows of InputType,
// QuickRep and Decision that the data module's TableInputType, TableQRep and
// TableDecision show for the current node. The main window lists them under
// the tree (Panel9), offers them on three tool buttons and opens, designs,
// creates, renames, deletes and copies them.
#include <QString>

class MainFrame;
class TDataSet;
class QTreeWidgetItem;

enum class NodeObjectKind { InputWindow, Report, Chart };

// What differs between the three kinds of node objects.
struct NodeObjectTraits {
    NodeObjectKind kind;
    const char* nameColumn;    // InputTypeName, QRName, DecisionName
    const char* designColumn;  // InputType, QRep, DecisionGrid
    int treeImage;             // image index of its child nodes: 8, 9, 10
    // The name box of create and rename.
    const char* nameCaption;
    const char* namePrompt;
    const char* defaultName;
    // The question of delete.
    const char* deleteText;
    const char* deleteCaption;
    // The box of a copy while the object has no design.
    const char* noDesignCopyText;
    const char* noDesignCopyCaption;
    // The box of an opening while the object has no design.
    const char* noDesignOpenText;
    const char* noDesignOpenCaption;
    char saveAsKind;           // TSysTemInfo.SaveAsKind of the copy window
    const char* choiceItemPrefix;  // "InputName", "QRptName", "ChartFormName"
    int choiceItemImage;       // 4, 5, 6
};
const NodeObjectTraits& NodeObjectTraitsOf(NodeObjectKind kind);
// The kind of a child-object node's image index (8, 9, 10); false for others.
bool NodeObjectKindOfImage(int imageIndex, NodeObjectKind& kind);

// The data set of the kind's objects of the current node.
TDataSet* NodeObjectDataSet(NodeObjectKind kind);
// Whether the current object of the kind has no stored design (no current
// row, or its design column is NULL).
bool NodeObjectDesignMissing(NodeObjectKind kind);
// Whether the current node has no object of the kind (no current row, or its
// name column is NULL).
bool NodeObjectMissing(NodeObjectKind kind);
// Makes the row with this AutoID current, scanning from the first row; false
// (the position unchanged) when there is none.
bool LocateNodeObject(NodeObjectKind kind, int autoId);

// The steps every open command takes before its window: the user's right
// for the kind on the current node (nothing happens without it), the
// command-panel rule, then the check of the object: an input window or
// report without design shows its box, a node without chart creates one.
// True when the window may open.
bool BeginOpenNodeObject(MainFrame& form, NodeObjectKind kind);

// Rebuilds the tree's child nodes of the kind under the current node from
// its object rows (after a window created or removed one).
void RefreshNodeObjectNodes(MainFrame& form, NodeObjectKind kind);

// The opening of a node lays out the lists under the tree: they show the
// object data sets of the data module, each column as wide as its list.
void LayOutNodeObjectLists(MainFrame& form);

// Builds the object lists under the tree, the tool buttons and the menus of
// input windows, reports and charts and wires their commands (a row of
// MainFormSetups).
void SetupNodeObjectCommands(MainFrame& form);
