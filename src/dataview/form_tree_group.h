#pragma once
// The record grouping window TFormTreeGroup ("分组", global FormTreeGroup):
// a stay-on-top tool window beside the main window that shows the distinct
// value combinations of chosen fields of the node's data (Tabledoc) as a
// tree; selecting a tree node filters the main grid to that group.
//
// The grouping is defined by a list of fields (page "字段方式") or by an SQL
// statement of the developer's (page "SQL方式"), and is stored per node in
// Template.GroupShow. The logic lives in dataview/record_grouping.h.
#include "dataview/record_grouping.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TADOQuery;
class MainFrame;

class TFormTreeGroup : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main window (the window stays on top of it).
    explicit TFormTreeGroup(QWidget* owner = nullptr);
    ~TFormTreeGroup() override;

    // The settings area: the check box and the settings group. An input
    // window that takes the grouping window in hides it.
    QWidget* PanelSetup = nullptr;
    QCheckBox* CheckBoxShowSetup = nullptr;  // "显示分组设置", ticked
    QGroupBox* GroupBoxGroup = nullptr;
    QTabWidget* PageControlGroup = nullptr;
    QWidget* TabSheetFields = nullptr;  // "字段方式"
    QWidget* TabSheetSQL = nullptr;     // "SQL方式"
    QListWidget* ListBoxFields1 = nullptr;  // "待 选 字 段": the fields of Tabledoc
    QListWidget* ListBoxFields2 = nullptr;  // "分 组 字 段": the grouping fields in level order
    QPushButton* ButtonAddItem = nullptr;          // "增加"
    QPushButton* ButtonRemoveItem = nullptr;       // "移去"
    QPushButton* ButtonFieldsGroupExe = nullptr;   // "执行" of the field page
    QPushButton* ButtonSaveFieldsGroup = nullptr;  // "保存" of the field page
    QPlainTextEdit* MemoSQLGroup = nullptr;
    QPushButton* ButtonSQLGroupExe = nullptr;   // "执行" of the SQL page
    QPushButton* ButtonSaveSQLGroup = nullptr;  // "保存" of the SQL page
    QTreeWidget* TreeGroupType = nullptr;       // the group tree
    // The window's query, on the node's data connection ADOConnectionOut.
    TADOQuery* ADOQueryGroup = nullptr;

    // The tree's change event: TreeGroupTypeChange runs on a new current
    // node while this is set. Detached while the tree is built.
    bool TreeGroupTypeChangeAttached = false;

    // Handlers. Those that run statements or write raise the data layer's
    // error to the caller (the buttons report it through the application's
    // exception path); the tree then keeps its previous content.
    void FormShow();
    void FormClose();
    void ButtonAddItemClick();
    void ButtonRemoveItemClick();
    void ButtonFieldsGroupExeClick();
    void ButtonSQLGroupExeClick();
    void ButtonSaveFieldsGroupClick();
    void ButtonSaveSQLGroupClick();
    void CheckBoxShowSetupClick();
    // Clears the tree and builds it from the rows of the open ADOQueryGroup,
    // one level per column, with the change event detached; attaches it after.
    void CreateCurFieldDataNode();
    void TreeGroupTypeChange(QTreeWidgetItem* Node);

    // The values of the branch from the top level down to `node`, with the
    // grouping field of each level and its type in Tabledoc. The fields are
    // the columns of the statement that built the tree (the grouping fields
    // of its "执行"), so editing the lists afterwards cannot shift them.
    std::vector<GroupCondition> BranchConditions(QTreeWidgetItem* node) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MainFrame* mainForm() const;
    // Opens a statement in ADOQueryGroup; raises the error with the query closed.
    void openGroupQuery(const QString& sql, bool withNodeParameters);
    void saveGroupShow(const QString& text);

    QPointer<MainFrame> mainForm_;
    QStringList treeFields_;  // the field of each level of the tree
    bool released_ = false;
};

// The one grouping window while it exists (cleared when it closes).
extern TFormTreeGroup* FormTreeGroup;

// Item data of the group tree's nodes (column 0).
enum GroupTreeRole { GroupValueRole = 0x0100 + 40, GroupIsNullRole };

// Creates the main menu item "记录分组查询设置" and wires it (a row of the
// main window's setup table).
void SetupRecordGroupCommands(MainFrame& form);
