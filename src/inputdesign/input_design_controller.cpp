/*
 * Ties the controller to its main window and finds it again from that window. The downcast is
 * unchecked, so the window's InputDesign must already hold an InputDesignController.
 */
#include "inputdesign/input_design_controller.h"

#include "core/main_frame.h"

InputDesignController::InputDesignController(MainFrame& frame) : frame_(frame)
{}

InputDesignController::~InputDesignController() = default;

InputDesignController& InputDesignOf(MainFrame& frame)
{
    return static_cast<InputDesignController&>(*frame.InputDesign);
}
