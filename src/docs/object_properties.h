#pragma once
// "Object Properties": caption, colours, font and options of a selection
// that mixes links with other objects.
#include "platform/graph/simple_graph.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class TColorBox;

class TObjectProperties : public QDialog {
    Q_OBJECT
public:
    explicit TObjectProperties(const QList<TGraphObject*>& objects, QWidget* owner = nullptr);

    QPlainTextEdit* Caption = nullptr;
    TColorBox* FillColor = nullptr;
    TColorBox* LineColor = nullptr;
    QListWidget* AllOptions = nullptr;

    void Apply();
    void ChangeFontClick();
    static bool Execute(const QList<TGraphObject*>& objects);

private:
    QList<TGraphObject*> objects_;
    QFont font_;
    bool fontChanged_ = false;
};
