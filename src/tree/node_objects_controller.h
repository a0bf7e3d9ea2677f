#pragma once
// The input windows, reports and charts of a node: the three object lists
// under the tree, their popup and choice menus, and the create, design,
// rename, delete and copy commands.
//
// The controller is owned by the main window (MainFrame::NodeObjects) and created by
// the composition root's table of subsystems; the layers below reach it
// through NodeObjectsService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class TColumnEh;
class MainFrame;

class NodeObjectsController : public QObject, public NodeObjectsService {
    Q_OBJECT

public:
    explicit NodeObjectsController(MainFrame& frame);
    ~NodeObjectsController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Input windows, reports and charts of a node ----
    // Open the current chart (the input window's and the report's commands,
    // MenuModeInputClick and MenuInfoDocShowClick, are declared with their
    // subsystems).
    void MenuCurInfoDecClick();
    // Design the current object (a node without one gets a new one).
    void SpeedButtonInputDesignClick();
    void MenuInfoEditClick();
    void MenuNewChartClick();
    void MenuItemNewInputClick();
    void MenuItemInputRenameClick();
    void MenuItemDeleteInputClick();
    void MenuItemNewReportClick();
    void MenuItemReportRenameClick();
    void MenuItemDeleteReportClick();
    void MenuItemNewChartClick();
    void MenuItemChartRenameClick();
    void MenuItemDeleteChartClick();
    // Copy the current object to other nodes.
    void MenuSaveInputToClick();
    void MenuSaveQrepToClick();
    void MenuSaveChartToClick();
    // The tool buttons: a choice menu for several objects, else the opening.
    void SpeedButtonModeInputClick();
    void SpeedButtonQRepDispClick();
    void SpeedButtonQRChartClick();
    void PopupMenuInputFormPopup();
    void PopupMenuPrintRptPopup();
    void PopupMenuChartFormPopup();
    void PopupMenuItemInputFormClick(QAction* Sender);
    void PopupMenuItemPrintRptClick(QAction* Sender);
    void PopupMenuItemChartFormClick(QAction* Sender);
    // The list popups and the lists' layout.
    void PopupMenuInputModePopup();
    void PopupMenuReportPopup();
    void PopupMenuChartPopup();
    void DBGridInputTypeTitleClick(class TColumnEh* Column);
    void DBGridQRRepTitleClick(class TColumnEh* Column);
    void DBGridChartTitleClick(class TColumnEh* Column);
    void Panel9Resize();
    void Splitter7Moved();
    // DBGridQRRepTitleClick with its first column (the report list expanded).
    void ExpandReportList() override;
    // Applies the current node's rights to the grid and the open commands.
    void NodeUserPower();
    // When the command panel's page is shown in the page control (placements
    // 0 and 5), the data page is shown instead; with `releasePanelButton`
    // the command-panel button is released as well.
    void CommandPanelRule(bool releasePanelButton);
};

// The controller of `frame`.
NodeObjectsController& NodeObjectsOf(MainFrame& frame);
