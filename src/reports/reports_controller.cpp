/*
 * Ties the controller to its frame; ReportsOf casts unchecked, so frame.Reports must hold a
 * ReportsController.
 */
#include "reports/reports_controller.h"

#include "core/main_frame.h"

ReportsController::ReportsController(MainFrame& frame) : frame_(frame)
{}

ReportsController::~ReportsController() = default;

ReportsController& ReportsOf(MainFrame& frame)
{
    return static_cast<ReportsController&>(*frame.Reports);
}
