#pragma once
// The table manager TFormTablesEdit ("信息表编辑器", global FormTablesEdit):
// lists the user tables of the library, shows and edits a table's rows,
// creates, deletes, renames and copies tables, and edits a table's structure
// through the work table DocTblStr (DataMdl->TableStru). The structure
// change itself is dataview/table_structure.h.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class TADODataSet;
class TDataSource;
class TDBGridEh;
class TDBNavigator;
class DataSetGridModel;

class TFormTablesEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormTablesEdit(QWidget* owner = nullptr);
    ~TFormTablesEdit() override;

    QListWidget* ListBoxTables = nullptr;
    QMenu* PopupMenuTables = nullptr;
    QAction* MenuEdit = nullptr;       // "修改"
    QAction* MenuNew = nullptr;        // "新建"
    QAction* MenuDelete = nullptr;     // "删除"
    QAction* MenuRename = nullptr;     // "改名"
    QAction* MenuSaveAs = nullptr;     // "另存为"
    QAction* MenuSaveStruAs = nullptr; // "另存信息表结构为"
    TDBGridEh* DBGridDoc = nullptr;        // the rows of the chosen table
    TADODataSet* Tabledoc = nullptr;       // the window's own table on the library connection
    TDataSource* DocSource = nullptr;
    TDBGridEh* DBGridTableStru = nullptr;  // the structure (DataMdl->TableStru)
    TDBNavigator* DBNavigatorTableStru = nullptr;
    QPushButton* ButtonEdit = nullptr;     // "修改"
    QPushButton* ButtonNew = nullptr;      // "新建"
    QPushButton* ButtonDelete = nullptr;   // "删除"
    QPushButton* ButtonRename = nullptr;   // "改名"
    QPushButton* ButtonOK = nullptr;       // "确定"
    QPushButton* ButtonCancel = nullptr;   // "取消"
    QPushButton* ButtonAppend = nullptr;   // "追加字段"

    void FormShow();
    void FormClose();
    // The chosen table (empty when none).
    QString CurrentTable() const;
    void ListBoxTablesClick();
    void ButtonEditClick();
    void ButtonAppendClick();
    void ButtonCancelClick();
    void ButtonOKClick();
    void ButtonNewClick();
    void ButtonDeleteClick();
    void ButtonRenameClick();
    void MenuSaveAsClick();
    void MenuSaveStruAsClick();
    void PopupMenuTablesPopup();
    // True while the structure is being edited.
    bool StructureMode() const { return structureMode_; }

private:
    void openTable(const QString& name);
    // True when the window's table shows `name`.
    bool isOpen(const QString& name) const;
    void setStructureMode(bool on);
    QStringList listedTables() const;
    bool nameIsListed(const QString& name) const;
    // "另存为" and "另存信息表结构为".
    void saveTableAs(const QString& prompt, bool structureOnly);

    DataSetGridModel* docModel_ = nullptr;
    DataSetGridModel* struModel_ = nullptr;
    bool structureMode_ = false;
    QString openName_;  // the table Tabledoc shows
};

extern TFormTablesEdit* FormTablesEdit;
