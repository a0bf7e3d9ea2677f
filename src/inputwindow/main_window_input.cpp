// The main window's command that opens the node's current input window.
#include "core/main_window.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"

void TMainForm::MenuModeInputClick(QObject*)
{
    OpenInputWindow();
}

void SetupInputWindowCommands(TMainForm& form)
{
    form.ConnectCommand(form.MenuModeInput, [&form] { form.MenuModeInputClick(form.MenuModeInput); });
}
