#pragma once
// The information tree: reading it from Template, selecting and opening a
// node, editing nodes in place, and showing the tree as the main menu.
//
// The controller is owned by the main window (MainFrame::Tree) and created by
// the composition root's table of subsystems; the layers below reach it
// through TreeService (core/frame_services.h).
#include "core/frame_services.h"
#include "tree/tree_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTreeWidgetItem;
class MainFrame;

class TreeController : public QObject, public TreeService {
    Q_OBJECT

public:
    explicit TreeController(MainFrame& frame);
    ~TreeController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Information tree ----
    // Items hold the node's ID (column 0, Qt::UserRole) and its image index
    // (Qt::UserRole + 1) and selected index (Qt::UserRole + 2).
    void ReadTemplate() override;
    void ReadChildNode(QTreeWidgetItem* Node);
    void FindNode(int ID);
    void SpeedButtonLeftVisibleClick() override;
    void TreeTemplateDblClick();
    // Left press on the selected node: reopens a closed SQL node.
    void TreeTemplateLeftPress(QTreeWidgetItem* Node);
    void TreeTemplateChanging(QTreeWidgetItem* Node, bool& AllowChange);
    void TreeTemplateChange(QTreeWidgetItem* Node);
    // The tree subsystem's own state (tree/tree_state.h).
    std::unique_ptr<TreeState> treeState;

    // ---- Node editing ----
    void MenuInsertInfoTypeClick();
    void MenuInsertInfoChdTypeClick();
    void MenuInsertInfoDocClick();
    void MenuInsertInfoChdDocClick();
    // Starts editing the selected node's text in place.
    void MenuInfoRenameClick();
    // The end of an in-place edit with its new text: writes Name.
    void TreeTemplateEdited(QTreeWidgetItem* Node, const QString& S);
    void PopMenuDelInfoDocClick();
    void MenuDelInfoChdDocClick();
    // Deletes the rows of Node and of everything below it.
    void DelRecWithNode(QTreeWidgetItem* Node);
    // Whether a drag from Source may be dropped on Target (nullptr: empty space).
    bool TreeTemplateDragOver(QObject* Source, QTreeWidgetItem* Target) const;
    // Moves the selected node to be the last child of Target (top level when
    // nullptr); a drop on the node itself or below it changes nothing.
    void TreeTemplateDragDrop(QTreeWidgetItem* Target);
    void MainMenuSaveSortIDClick();
    void SetAllNodeSortID();
    void PopupMenuTreeTemplatePopup();

    // ---- The tree as the main menu ----
    // Converts the tree into menus, or undoes it while MenuFile has an image.
    void ToolButtonTreeTranMenuClick() override;
    // Rebuilds the exchange-group items of "自动交换" and "远程交换".
    void AppendAutoExchMenu() override;
    // Adds the menu items of Node and of every node after it in tree order.
    void TreeSearch(QTreeWidgetItem* Node);
    // The click of a generated item: by its name it selects a node, opens an
    // object or runs a processing or exchange group.
    void MenuItemClick(QObject* Sender);
};

// The controller of `frame`.
TreeController& TreeOf(MainFrame& frame);
