#pragma once
// The start-up parameter window "初始设置" (global FormStartParaForm): the
// design stored in SysOptions.RootProcParaForm, shown before the library's
// start procedure runs (at library opening and in the options window's
// test). OK files one ParameterTable entry per parameter control under
// "(主表)"; Cancel sets SystemInfo.ParaFormCancelled. A control with an
// input-help root shows that root's rows in the grid below the design, narrows
// them while the user types and takes the value of the row picked. The window exists only
// while it is shown: closing it releases it.
#include "params/para_form.h"

class QSplitter;
class DataSetGridModel;
class TADOTable;
class TDBGridEh;

class TFormStartParaForm : public TParaWindow {
    Q_OBJECT
public:
    explicit TFormStartParaForm(QWidget* owner = nullptr);
    ~TFormStartParaForm() override;

    TADOTable* ADOTableSysOptions = nullptr;  // the library's own SysOptions row
    // The help grid under the design: the rows of the current control's help
    // root (DataMdl.ADODataSetother). Shown only for designs with help roots.
    QSplitter* Splitter11 = nullptr;
    TDBGridEh* DBGridSel = nullptr;
    TControl* CurEditControl = nullptr;  // the control whose help rows the grid shows

    // Builds the window from the stored design; false when none is stored.
    bool FormShow();
    void ButtonOkClick();
    void ButtonCancelClick();
    // "=" followed by an arithmetic expression becomes its value on leaving
    // a control with an expression root.
    void ExpTran(TControl* Sender);
    // Entering a control with a help root shows that root's help rows.
    void CurEditControlEnter(TControl* Sender);
    // Typing into the current help control (while it has the focus) narrows
    // the help rows to those whose key field begins with the typed text (is
    // equal to it for a number or date key); the text is matched as it
    // stands, a quote, "%" or "_" included. An empty text shows every row.
    void CurEditControlChange(TControl* Sender);
    // A picked help row gives the current help control its key field's value.
    void DBGridSelCellClick();
    void DBGridSelKeyUp();
    void DBGridSelExit();

private:
    void hookHelpTree();
    void pickHelpRow();
    bool designHasHelp() const;
    DataSetGridModel* helpModel_ = nullptr;
};

extern TFormStartParaForm* FormStartParaForm;

// Shows the start-up window modally over `owner` when the library stores one.
// True when it was shown and accepted (OK, or closed through its title bar):
// the ParameterTable then holds its values. False when the library stores no
// start-up window or the user cancelled (SystemInfo.ParaFormCancelled).
bool ShowStartParaFormOver(QWidget* owner);
