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

namespace {
const QList<MainFormSetup>& mainFormSetups()
{
    static const QList<MainFormSetup> table = {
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

void InstallSubsystems()
{
    InstallMainFormSetups(mainFormSetups());
}
