#pragma once
// The command panels and the parameter windows of the current node and of
// the start-up procedure.
//
// The controller is owned by the main window (MainFrame::Panels) and created by
// the composition root's table of subsystems; the layers below reach it
// through PanelsService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TFormOptions;
class MainFrame;

class PanelsController : public QObject, public PanelsService {
    Q_OBJECT

public:
    explicit PanelsController(MainFrame& frame);
    ~PanelsController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Hooks the life cycle calls, stubs in core/main_window_hooks.cpp until their subsystem defines them ----
    void ToolButtonShowPanelClick() override;   // the command panel TFormPP
    bool CommandPanelExists() const override;
    void AlignCommandPanelToBottom() override;          // PPType 4
    void FreeCommandPanel() override;                 // TFormPP freed, its global cleared, ToolButtonShowPanel released
    // Its designer TFormStartParaDesign ("查询窗口设计"), modal, working on the
    // options window's SysOptions row and procedure text.
    void ShowStartParaDesign(class TFormOptions& options) override;

    // ---- Parameter windows ----
    // The current node's parameter window TFormParaInputForm, modal; built on
    // its first showing and kept until the selected node changes, so a
    // refresh asks again with the values typed last. OK fills the
    // ParameterTable, Cancel sets SystemInfo.ParaFormCancelled.
    void ShowParaInputForm() override;
    void FreeParaInputForm() override;
    TFormParaInputForm* DetachParaInputForm() override;
    void ReattachParaInputForm(TFormParaInputForm* kept) override;
    // The designer window TFormParaInputDesign ("查询窗口设计"), modal.
    void ShowFormParaInputDesign() override;
    // The start-up procedure's parameter window TFormStartParaForm ("初始设置"),
    // modal, owned by `owner`; it fills the ParameterTable ("(主表)") or sets
    // SystemInfo.ParaFormCancelled. Virtual for tests.
    void ShowStartParaForm(QWidget* owner) override;

    // ---- Command panels ----
    // ToolButtonShowPanelClick, CommandPanelExists, AlignCommandPanelToBottom
    // and FreeCommandPanel (declared with the hooks above) are defined there too.
    // Puts the library's web page behind the panel window.
    void CreatePPBackGround();
    // "设计操作向导": the panel list TFormPPDesign, modal.
    void MenuPanelDClick();
    // The show handler of TabSheetPP: a hidden panel window becomes visible.
    void TabSheetPPShow();
};

// The controller of `frame`.
PanelsController& PanelsOf(MainFrame& frame);
