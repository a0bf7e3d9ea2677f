#pragma once
// "Background Margins": the four margins of a box's background picture, in
// percent of the box.
#include "platform/graph/simple_graph.h"

#include <QDialog>

class QSpinBox;

class TMarginDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMarginDialog(const TMarginRect& margins, QWidget* owner = nullptr);
    // " Enter Margins in Percent ": -100 to 100 each.
    QSpinBox* LeftMargin = nullptr;
    QSpinBox* TopMargin = nullptr;
    QSpinBox* RightMargin = nullptr;
    QSpinBox* BottomMargin = nullptr;
    TMarginRect Margins() const;
    // Edits the rectangle; OK writes the four values back into it.
    static bool Execute(TMarginRect& margins);
};
