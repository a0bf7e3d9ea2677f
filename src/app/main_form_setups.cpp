// The composition root's table of subsystems that wire their commands into
// the main window. Add one row per subsystem (declare its setup function in
// its own header).
#include "app/main_form_setups.h"

#include "core/main_window.h"
#include "core/main_window_tools.h"
#include "params/main_window_web.h"
#include "params/para_form.h"
#include "rules/form_account.h"
#include "rules/main_window_auto_tasks.h"
#include "dataview/form_tree_group.h"
#include "dataview/library_tools.h"
#include "dataview/form_filter_editors.h"
#include "rules/rule_editor_commands.h"
#include "dataview/node_settings_commands.h"
#include "inputwindow/input_window_unit.h"
#include "tree/main_window_tree.h"
#include "tree/main_window_node_edit.h"
#include "tree/node_objects.h"
#include "tree/tree_menu.h"
#include "params/main_window_usage_guide.h"
#include "params/main_window_web_panel.h"
#include "params/form_pp.h"
#include "reports/charts.h"
#include "exchange/exchange_controller.h"
#include "docs/docs_controller.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "rules/rules_controller.h"
#include "rules/script_host_objects.h"
#include "dataview/data_page_controller.h"
#include "inputdesign/input_design_controller.h"
#include "inputwindow/input_windows_controller.h"
#include "params/panels_controller.h"
#include "params/web_panes_controller.h"
#include "reports/reports_controller.h"

#include <memory>

namespace {
// Gives the frame its subsystems' controllers, bottom layer first, before any
// row below wires a command to them. The data page's controller builds the
// node data page on TabSheetData.
void installControllers(MainFrame& form)
{
    // Each controller is constructed with a reference to the frame while the frame is still being
    // filled. Tree is therefore assigned before NodeObjects starts constructing, and Reports comes
    // last. A controller that reads a sibling through the frame in its constructor can rely only
    // on those assigned above it, so moving a line can break such a lookup.
    form.Tree = std::make_unique<TreeController>(form);
    form.NodeObjects = std::make_unique<NodeObjectsController>(form);
    form.Rules = std::make_unique<RulesController>(form);
    form.DataPage = std::make_unique<DataPageController>(form);
    form.InputDesign = std::make_unique<InputDesignController>(form);
    form.InputWindows = std::make_unique<InputWindowsController>(form);
    form.Panels = std::make_unique<PanelsController>(form);
    form.WebPanes = std::make_unique<WebPanesController>(form);
    form.Reports = std::make_unique<ReportsController>(form);
}

// Hands out a reference to a function-local static, so the rows are built on the first call and
// stay valid until the program ends.
const QList<MainFormSetup>& mainFormSetups()
{
    // The rows hold pointers to functions that take the frame; filling the table calls none of
    // them. The controllers row has to stay first, because the setup functions after it may
    // connect commands to members such as form.Tree or form.Rules, which installControllers fills.
    static const QList<MainFormSetup> table = {
        {"controllers", &installControllers},
        {"settings", &SetupSettingsCommands},
        {"tree", &SetupTreeCommands},
        {"node editing", &SetupNodeEditCommands},
        {"node objects", &SetupNodeObjectCommands},
        {"tree as menus", &SetupTreeMenuCommands},
        {"params", &SetupWebPanes},
        {"grouping", &SetupRecordGroupCommands},
        {"input window", &SetupInputWindowCommands},
        {"grid tools", &SetupGridToolCommands},
        {"library tools", &SetupLibraryToolCommands},
        {"operation trees", &SetupOperationTreeCommands},
        {"auto tasks", &SetupAutoTaskCommands},
        {"data editors", &SetupDataEditorCommands},
        {"rule editors", &SetupRuleEditorCommands},
        {"options, help and tools", &SetupToolCommands},
        {"node settings", &SetupNodeSettingsCommands},
        {"usage guide", &SetupUsageGuide},
        {"command panels", &SetupCommandPanelCommands},
        {"web command panel", &SetupWebPanelPage},
        {"charts", &SetupChartCommands},
        {"data exchange", &SetupExchangeCommands},
        {"documentation", &SetupDocsCommands},
    };
    return table;
}
}  // namespace

// Works in two steps: the script host is installed first, then the row table is handed over as a
// whole. No frame exists as an argument here, so what is passed on is the recipe for a window, and
// a new subsystem needs a row in the table, not a call in this function.
void InstallSubsystems()
{
    InstallScriptHost();
    InstallMainFormSetups(mainFormSetups());
}
