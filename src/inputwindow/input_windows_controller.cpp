/*
 * Gives access to a frame's controller; the static cast relies on InputWindows being set to this
 * class.
 */
#include "inputwindow/input_windows_controller.h"

#include "core/main_frame.h"

InputWindowsController::InputWindowsController(MainFrame& frame) : frame_(frame)
{}

InputWindowsController::~InputWindowsController() = default;

InputWindowsController& InputWindowsOf(MainFrame& frame)
{
    return static_cast<InputWindowsController&>(*frame.InputWindows);
}
