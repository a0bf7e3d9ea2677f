/*
 * Edits the grid and color settings of a graph in a modal dialog. The constructor loads the
 * controls from the view and its document, and Apply writes them back through the same graph
 * reference, so the graph must outlive the dialog. Apply is handed to the button row as a
 * callback, while Execute just shows the dialog and reports whether it ended with OK.
 */
#include "docs/designer_properties.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"
#include "platform/graph/graph_view.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

TDesignerProperties::TDesignerProperties(TSimpleGraph& graph, QWidget* owner) : QDialog(owner), graph_(graph)
{
    setObjectName(QStringLiteral("DesignerProperties"));
    setWindowTitle(QStringLiteral("Designer Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGroupBox(QStringLiteral(" Grid "), this);
    auto* gl = new QFormLayout(grid);
    ShowGrid = new QCheckBox(QStringLiteral("Show Grid"), grid);
    SnapToGrid = new QCheckBox(QStringLiteral("Snap To Grid"), grid);
    GridSize = new QSpinBox(grid);
    gl->addRow(ShowGrid);
    gl->addRow(SnapToGrid);
    gl->addRow(QStringLiteral("Grid Size:"), GridSize);
    layout->addWidget(grid);
    auto* colors = new QGroupBox(QStringLiteral(" Colors "), this);
    auto* cf = new QFormLayout(colors);
    BackgroundColor = new TColorBox(colors);
    MarkerColor = new TColorBox(colors);
    GridColor = new TColorBox(colors);
    cf->addRow(QStringLiteral("Background:"), BackgroundColor);
    cf->addRow(QStringLiteral("Markers:"), MarkerColor);
    cf->addRow(QStringLiteral("Grid:"), GridColor);
    layout->addWidget(colors);
    layout->addLayout(DialogButtons(*this, [this] { Apply(); }));

    const TSimpleGraphDoc& doc = *graph.Graph();
    // The limits are set as the dialog opens.
    GridSize->setRange(4, 128);
    ShowGrid->setChecked(graph.ShowGrid());
    SnapToGrid->setChecked(doc.SnapToGrid);
    GridSize->setValue(doc.GridSize);
    BackgroundColor->SetColor(doc.Color);
    MarkerColor->SetColor(doc.MarkerColor);
    GridColor->SetColor(doc.GridColor);
    PlaceAtRightEdge(*this);
}

// Grid visibility belongs to the view, the other settings to its document. The document fields are
// plain assignments, so the closing viewport update asks for the repaint that shows them.
void TDesignerProperties::Apply()
{
    TSimpleGraphDoc& doc = *graph_.Graph();
    doc.SnapToGrid = SnapToGrid->isChecked();
    doc.GridSize = GridSize->value();
    doc.Color = BackgroundColor->Color();
    doc.MarkerColor = MarkerColor->Color();
    doc.GridColor = GridColor->Color();
    graph_.SetShowGrid(ShowGrid->isChecked());
    graph_.viewport()->update();
}

bool TDesignerProperties::Execute(TSimpleGraph& graph)
{
    TDesignerProperties dialog(graph);
    // Nothing is written to the graph here; the result only tells the caller how the dialog was
    // closed.
    return Dialogs().showModal(dialog) == mrOk;
}
