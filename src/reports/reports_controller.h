#pragma once
// The reports of a node: opening, printing and the temporary grid report.
//
// The controller is owned by the main window (MainFrame::Reports) and created by
// the composition root's table of subsystems; the layers below reach it
// through ReportsService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class MainFrame;

class ReportsController : public QObject, public ReportsService {
    Q_OBJECT

public:
    explicit ReportsController(MainFrame& frame);
    ~ReportsController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Hooks the life cycle calls, stubs in core/main_window_hooks.cpp until their subsystem defines them ----
    void FreeToolWindowsAtClose() override;     // TQuickReportPrv and TFormPP

    // ---- Reports ----
    // The one command that opens the current report row of the node in the
    // preview window (menus, the report list, tool buttons, command links):
    // checks the right and the stored report, then shows it; returns when
    // the preview window has closed.
    void MenuInfoDocShowClick() override;
    // "打印所有记录": the current report printed once for every master record.
    void MenuItemPrintAllClick() override;
    bool PrintCurrentReport() override;
    void MakeReportFromDesign(const TControl* designPanel, QWidget* owner) override;
    // "表格打印" / "根据当前表格生成报表": the temporary report of the master grid.
    void ToolButtonGridToRepClick() override;
    // The main window's activation brings an open input window and then an
    // open report preview to the front.
    void BringInputAndReportWindowsToFront() override;

    // ---- Input windows, reports and charts of a node ----
    void ShowFormQRDesign() override;         // TFormQRDesign for the current TableQRep row
};

// The controller of `frame`.
ReportsController& ReportsOf(MainFrame& frame);
