#pragma once
// "Node Properties": caption, shape, placement, colours, styles, font,
// background picture and options of the selected boxes.
#include "platform/graph/simple_graph.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TColorBox;

class TNodeProperties : public QDialog {
    Q_OBJECT
public:
    explicit TNodeProperties(const QList<TGraphNode*>& nodes, QWidget* owner = nullptr);

    QPlainTextEdit* Caption = nullptr;
    QButtonGroup* Shape = nullptr;      // the registered node classes, in order
    QComboBox* HorzAlign = nullptr;     // "Left", "Center", "Right"
    QComboBox* VertAlign = nullptr;     // "Top", "Center", "Bottom"
    QSpinBox* Margin = nullptr;         // 0 to 100
    TColorBox* BodyColor = nullptr;
    TColorBox* BorderColor = nullptr;
    QComboBox* FillStyle = nullptr;
    QComboBox* BorderStyle = nullptr;
    QListWidget* AllOptions = nullptr;

    void Apply();
    void ChangeFontClick();
    // " Background ": "Change...", "Clear" and "Margins...".
    void BackgroundChangeClick();
    void BackgroundClearClick();
    void BackgroundMarginsClick();

    static bool Execute(const QList<TGraphNode*>& nodes);

private:
    enum class Background { Keep, Load, Clear };
    QList<TGraphNode*> nodes_;
    QFont font_;
    bool fontChanged_ = false;
    Background background_ = Background::Keep;
    QByteArray picture_;
    TMarginRect margins_;
};
