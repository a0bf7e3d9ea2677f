/*
 * Builds the node data page as soon as the controller is constructed, and gets the controller back
 * from a frame's service pointer.
 */
#include "dataview/data_page_controller.h"

#include "core/main_frame.h"

DataPageController::DataPageController(MainFrame& frame) : frame_(frame), dataViewState(std::make_unique<DataViewState>())
{
    buildNodeDataPage(frame_.TabSheetData);
}

DataPageController::~DataPageController() = default;

DataPageController& DataPageOf(MainFrame& frame)
{
    return static_cast<DataPageController&>(*frame.DataPage);
}
