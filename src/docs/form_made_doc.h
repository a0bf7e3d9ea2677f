#pragma once
// The documentation window TFormMadeDoc ("创建系统信息文档", global
// FormMadeDoc), opened modally from the tools menu item "创建系统文档(&I)".
// Page "综合技术文档" writes the system information document of the whole
// tree or of the current node with the chosen sections, page "字段字典" the
// field dictionary of the whole tree, page "系统帮助文档" the operation help
// set. The documents are built by docs/doc_writer.h from nodes read
// describe-only (docs/doc_node.h): the node selected in the main window stays
// selected and nothing of the library changes.
#include "docs/doc_writer.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class MainFrame;
class TTreeView;

class TFormMadeDoc : public QDialog {
    Q_OBJECT
public:
    explicit TFormMadeDoc(QWidget* owner = nullptr);
    ~TFormMadeDoc() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetInfoDoc = nullptr;   // "综合技术文档"
    QWidget* TabSheetFieldsDic = nullptr;  // "字段字典"
    QWidget* TabSheetHelp = nullptr;      // "系统帮助文档"

    // Page "综合技术文档".
    QGroupBox* RadioGroupTreeOrNode = nullptr;  // "范围": 0 "所有信息节点", 1 "当前信息节点"
    QButtonGroup* RadioGroupTreeOrNodeItems = nullptr;
    QGroupBox* GroupBoxContents = nullptr;  // "包含如下选定内容"
    QCheckBox* CheckBoxDataSource = nullptr;
    QCheckBox* CheckBoxFileds = nullptr;
    QCheckBox* CheckBoxPostProc = nullptr;
    QCheckBox* CheckBoxRFCRV = nullptr;
    QCheckBox* CheckBoxSQLCV = nullptr;
    QCheckBox* CheckBoxGridHelp = nullptr;
    QCheckBox* CheckBoxInputHelp = nullptr;
    QCheckBox* CheckBoxQR = nullptr;
    QCheckBox* CheckBoxChart = nullptr;
    QPushButton* ButtonOK = nullptr;  // "开始创建"

    // Page "字段字典".
    QLabel* LabelFieldsDic = nullptr;
    QPushButton* ButtonStart = nullptr;  // "开始创建"

    // Page "系统帮助文档".
    QGroupBox* RadioGroupTreeOrNodeDoc = nullptr;  // "范围"
    QButtonGroup* RadioGroupTreeOrNodeDocItems = nullptr;
    QLabel* LabelRights = nullptr;  // "如果需要,请输入您的版权信息:"
    QPlainTextEdit* RightsInfo = nullptr;
    QPushButton* ButtonMadeHelpFile = nullptr;  // "开始创建"

    // The hidden tree one input window's help is read into while it is
    // described, with its readers.
    InputWindowHelpTree InputHelp;
    TTreeView* TreeInputHelp = nullptr;

    // The chosen items of the two range groups.
    int TreeOrNodeIndex() const;
    void SetTreeOrNodeIndex(int index);
    int TreeOrNodeDocIndex() const;
    // The nine content switches as checked.
    DocSwitches Switches() const;

    void FormCreate() {}
    void FormShow();
    void FormClose() {}
    // "开始创建" of "综合技术文档": the system information document.
    void ButtonOKClick();
    // "开始创建" of "字段字典": the field dictionary.
    void ButtonStartClick();
    // "开始创建" of "系统帮助文档": the operation help set.
    void ButtonMadeHelpFileClick();

    // The main window's information tree as the walk sees it.
    static QList<DocTreeItem> TreeItems(const QTreeWidget& tree);
    // The item of the node selected in the main tree (an object entry gives
    // its node); false when none is selected.
    static bool CurrentItem(const QTreeWidget& tree, DocTreeItem& item);

private:
    MainFrame* mainForm() const;
};

extern TFormMadeDoc* FormMadeDoc;
