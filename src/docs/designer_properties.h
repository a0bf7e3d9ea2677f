#pragma once
// "Designer Properties": the grid and the colours of the graph itself.
#include <QDialog>

class QCheckBox;
class QSpinBox;
class TColorBox;
class TSimpleGraph;

class TDesignerProperties : public QDialog {
    Q_OBJECT
public:
    explicit TDesignerProperties(TSimpleGraph& graph, QWidget* owner = nullptr);

    QCheckBox* ShowGrid = nullptr;
    QCheckBox* SnapToGrid = nullptr;
    QSpinBox* GridSize = nullptr;  // 4 to 128
    TColorBox* BackgroundColor = nullptr;
    TColorBox* MarkerColor = nullptr;
    TColorBox* GridColor = nullptr;

    void Apply();
    static bool Execute(TSimpleGraph& graph);

private:
    TSimpleGraph& graph_;
};
