/*
 * Rebuilds a stored chart off screen and returns it as an image. The chart and a tree holding its
 * series definitions are loaded from two byte arrays, then each series is refilled from the master
 * data set before the chart is drawn. The class registration has to come before the components are
 * created by name.
 */
#include "docs/help_chart_picture.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_pictures.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "reports/charts.h"
#include "reports/form_chart.h"
#include "platform/components/component_stream.h"

#include <memory>

QImage HelpChartPicture(const QByteArray& chartStream, const QByteArray& seriesDefinitions, TDataSet* master,
                        TADOConnection& library)
{
    RegisterChartClasses();
    std::unique_ptr<TDBChart> chart(static_cast<TDBChart*>(CreateComponent(QStringLiteral("TDBChart"), nullptr)));
    chart->SetName(QStringLiteral("DBChart"));
    ApplyChartWindowDefaults(*chart);
    std::unique_ptr<TComponent> treeHolder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    auto* tree = static_cast<TTreeView*>(treeHolder.get());
    try {
        ReadComponentStream(chartStream, chart.get());
        LoadTreeViewFromBlob(seriesDefinitions, tree);
    } catch (const EFilerError&) {
        // Either stream failing gives a null image; both components are freed by their unique_ptr.
        return QImage();
    }
    // The series take the node's data; detail tables have no grid here.
    ChartDataAccess access;
    access.library = &library;
    access.master = master;
    // Returns null for each detail table name, so only the master supplies rows.
    access.detail = [](const QString&) -> TDataSet* { return nullptr; };
    for (TChartSeries* series : chart->SeriesList())
        RefillSeries(access, *tree->Items(), *series);
    return ChartBitmap(*chart);
}
