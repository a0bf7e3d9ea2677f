#pragma once
// TFormPPDesign ("命令面板列表窗口"): the command panels of the open library.
// Creates and drops table PanelPP, adds, renames and deletes panel rows,
// marks the start panel and opens the designer on the current row.
#include <QDialog>

class QPushButton;
class QWidget;
class TADOTable;
class TDataSource;
class TDBGridEh;
class DataSetGridModel;

class TFormPPDesign : public QDialog {
    Q_OBJECT
public:
    explicit TFormPPDesign(QWidget* owner = nullptr);
    ~TFormPPDesign() override;

    QWidget* Panel2 = nullptr;
    QPushButton* ButtonUsePanels = nullptr;     // "启用命令面板"
    QPushButton* ButtonDeletePanels = nullptr;  // "删除命令面板"
    QWidget* PanelSetup = nullptr;
    TDBGridEh* DBGridPanels = nullptr;
    QPushButton* ButtonNew = nullptr;      // "创建命令面板"
    QPushButton* ButtonEdit = nullptr;     // "设计选定面板"
    QPushButton* ButtonReName = nullptr;   // "选定面板改名"
    QPushButton* ButtonDelte = nullptr;    // "删除选定面板"
    QPushButton* ButtonSetMain = nullptr;  // "设定为主面板"
    TADOTable* ADOTablePanelPP = nullptr;
    TDataSource* DataSourcePanelPP = nullptr;

    void FormShow();
    void FormClose();
    void ButtonUsePanelsClick();
    void ButtonDeletePanelsClick();
    void ButtonNewClick();
    void ButtonRenameClick();
    void ButtonDelteClick();
    void ButtonSetMainClick();
    void ButtonEditClick();

private:
    void reopen();
    DataSetGridModel* model_ = nullptr;
};

// The one list window while it exists (cleared when it is released).
extern TFormPPDesign* FormPPDesign;
