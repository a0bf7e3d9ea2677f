/*
 * Binds the controller to its window and downcasts frame.Rules, which must hold a RulesController.
 */
#include "rules/rules_controller.h"

#include "core/main_frame.h"

RulesController::RulesController(MainFrame& frame) : frame_(frame)
{}

RulesController::~RulesController() = default;

RulesController& RulesOf(MainFrame& frame)
{
    return static_cast<RulesController&>(*frame.Rules);
}
