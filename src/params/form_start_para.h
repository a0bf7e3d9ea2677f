#pragma once
// The start-up parameter window "初始设置" (global FormStartParaForm): the
// design stored in SysOptions.RootProcParaForm, shown before the library's
// start procedure runs (at library opening and in the options window's
// test). OK files one ParameterTable entry per parameter control under
// "(主表)"; Cancel sets SystemInfo.ParaFormCancelled. The window exists only
// while it is shown: closing it releases it.
#include "params/para_form.h"

class QSplitter;
class QTableView;
class TADOTable;

class TFormStartParaForm : public TParaWindow {
    Q_OBJECT
public:
    explicit TFormStartParaForm(QWidget* owner = nullptr);
    ~TFormStartParaForm() override;

    TADOTable* ADOTableSysOptions = nullptr;  // the library's own SysOptions row

    // Builds the window from the stored design; false when none is stored.
    bool FormShow();
    void ButtonOkClick();
    void ButtonCancelClick();
};

extern TFormStartParaForm* FormStartParaForm;

// Shows the start-up window modally over `owner` when the library stores one.
// True when it was shown and accepted (OK, or closed through its title bar):
// the ParameterTable then holds its values. False when the library stores no
// start-up window or the user cancelled (SystemInfo.ParaFormCancelled).
bool ShowStartParaFormOver(QWidget* owner);
