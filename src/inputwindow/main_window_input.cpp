// The main window's command that opens the node's current input window.
#include "core/main_frame.h"
#include "inputwindow/input_windows_controller.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"

void InputWindowsController::MenuModeInputClick(QObject*)
{
    OpenInputWindow();
}

void SetupInputWindowCommands(MainFrame& form)
{
    form.ConnectCommand(form.MenuModeInput, [&form] { InputWindowsOf(form).MenuModeInputClick(form.MenuModeInput); });
}
