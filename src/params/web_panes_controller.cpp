/*
 * Binds the web panes controller to its frame and finds it again from there.
 */
#include "params/web_panes_controller.h"

#include "core/main_frame.h"

WebPanesController::WebPanesController(MainFrame& frame) : frame_(frame)
{}

WebPanesController::~WebPanesController() = default;

WebPanesController& WebPanesOf(MainFrame& frame)
{
    // The cast is unchecked: WebPanes must already be set and hold a WebPanesController.
    return static_cast<WebPanesController&>(*frame.WebPanes);
}
