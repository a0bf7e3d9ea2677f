#pragma once
// The window TFormSaveAs ("复制到指定的节点", global FormSaveAs) copies the
// current node's input window ("I"), report ("Q"), chart ("C") or parameter
// window ("P"), as SystemInfo.SaveAsKind says, to a node picked in its tree.
// The design is copied byte for byte; an input window, report or chart is
// added to the target's objects, a parameter window replaces the target's
// after a question. While the window is open TableTemplate stands on the node
// chosen in it; the caller reopens its current node afterwards.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormSaveAs : public QDialog {
    Q_OBJECT
public:
    explicit TFormSaveAs(QWidget* owner = nullptr);
    ~TFormSaveAs() override;

    QTreeWidget* TreeTemplate = nullptr;
    QPushButton* ButtonSaveToSelNode = nullptr;  // "复制到选中节点"
    QPushButton* ButtonExit = nullptr;           // "退出"

    // The copy buffers: the source's name and its design streams.
    QString SourceName;
    QByteArray Stream1;
    QByteArray Stream2;  // DecisionChart of a chart

    void FormShow();
    void ReadTemplate();
    void ReadChildNode(QTreeWidgetItem* Item);
    void TreeTemplateChange(QTreeWidgetItem* Item);
    void ButtonSaveToSelNodeClick();
    void ButtonExitClick();
    void FormClose();
};

extern TFormSaveAs* FormSaveAs;
