/*
 * Ties the controller to its frame; the accessor downcasts the frame's service unchecked, so
 * NodeObjects must already be set.
 */
#include "tree/node_objects_controller.h"

#include "core/main_frame.h"

NodeObjectsController::NodeObjectsController(MainFrame& frame) : frame_(frame)
{}

NodeObjectsController::~NodeObjectsController() = default;

NodeObjectsController& NodeObjectsOf(MainFrame& frame)
{
    return static_cast<NodeObjectsController&>(*frame.NodeObjects);
}
