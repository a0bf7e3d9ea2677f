/*
 * Creates the controller with its own TreeState; TreeOf downcasts unchecked, so Tree must already
 * be set.
 */
#include "tree/tree_controller.h"

#include "core/main_frame.h"

TreeController::TreeController(MainFrame& frame) : frame_(frame), treeState(std::make_unique<TreeState>())
{}

TreeController::~TreeController() = default;

TreeController& TreeOf(MainFrame& frame)
{
    return static_cast<TreeController&>(*frame.Tree);
}
