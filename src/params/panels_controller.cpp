/*
 * Binds the controller to its frame and downcasts the frame's Panels, which must be a
 * PanelsController.
 */
#include "params/panels_controller.h"

#include "core/main_frame.h"

PanelsController::PanelsController(MainFrame& frame) : frame_(frame)
{}

PanelsController::~PanelsController() = default;

PanelsController& PanelsOf(MainFrame& frame)
{
    return static_cast<PanelsController&>(*frame.Panels);
}
