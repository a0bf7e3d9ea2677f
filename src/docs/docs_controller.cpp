#include "docs/docs_controller.h"
#include "docs/form_graph.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "docs/form_made_doc.h"
#include "platform/db/ado.h"
#include "tree/main_window_tree.h"

#include <QTreeWidget>

namespace {

// The flow-chart window reads the open library and the main window's tree.
void connectFlowChartWindow(TFormGraph& window, MainFrame& form)
{
    window.SourceFactory = [&form]() -> std::unique_ptr<FlowChartSource> {
        if (!DataMdl || !DataMdl->ADOConnection->Connected())
            return nullptr;
        return std::make_unique<LibraryFlowChartSource>(*DataMdl->ADOConnection, form.TreeTemplate,
                                                        SystemInfo.UserName);
    };
    window.SelectedNodeId = [&form] {
        const QTreeWidgetItem* item = form.TreeTemplate ? form.TreeTemplate->currentItem() : nullptr;
        // A child object (input window, report, chart) stands for its node.
        if (item && item->data(0, TreeItemImageRole).toInt() >= 8)
            item = item->parent();
        return item ? item->data(0, TreeItemIdRole).toInt() : 0;
    };
}

}  // namespace

// Each area replaces its note below with its own window as it is built.
void DocsController::ShowFormGraph()
{
    ShowFormGraphWindow(&form_, [this](TFormGraph& window) { connectFlowChartWindow(window, form_); });
}
void DocsController::ShowFormMadeDoc() { ShowReleasedModal(FormMadeDoc, &form_); }

void SetupDocsCommands(MainFrame& form) { form.Docs = std::make_unique<DocsController>(form); }
