#pragma once
// "Link Properties": the properties of the selected links of the flow-chart
// editor, read from the first and written to all of them.
#include "platform/graph/simple_graph.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class TColorBox;

class TLinkProperties : public QDialog {
    Q_OBJECT
public:
    explicit TLinkProperties(const QList<TGraphLink*>& links, QWidget* owner = nullptr);

    QLineEdit* Caption = nullptr;
    QSpinBox* TextPosition = nullptr;  // -1 to 100
    QSpinBox* TextSpacing = nullptr;   // -100 to 100
    QButtonGroup* LineStyle = nullptr;  // "Solid", "Dash", "Dot"
    QSpinBox* LineSize = nullptr;       // 1 to 10
    TColorBox* LineColor = nullptr;
    TColorBox* StyleColor = nullptr;    // the colour of the end marks
    QComboBox* BeginStyle = nullptr;
    QSpinBox* BeginSize = nullptr;
    QComboBox* EndStyle = nullptr;
    QSpinBox* EndSize = nullptr;
    QListWidget* AllOptions = nullptr;

    void ReadFrom(const TGraphLink& link);
    void ApplyTo(TGraphLink& link) const;
    // Writes every link (the "Apply" button and OK).
    void Apply();
    void ChangeFontClick();

    // Shows the dialog for the links; true when it closed with OK.
    static bool Execute(const QList<TGraphLink*>& links);

private:
    QList<TGraphLink*> links_;
    QFont font_;
    bool fontChanged_ = false;
};
