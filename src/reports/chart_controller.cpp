// The chart controller: the frame's chart commands open the chart window.
#include "core/main_frame.h"
#include "reports/charts.h"
#include "reports/form_chart.h"
#include "tree/node_objects.h"

void ChartController::OpenCurrentChart()
{
    ShowFormChart(&form_);
    // A new chart closed without being saved has lost its row.
    RefreshNodeObjectNodes(form_, NodeObjectKind::Chart);
}

void SetupChartCommands(MainFrame& form) { form.Charts = std::make_unique<ChartController>(form); }
