#pragma once
// The operation-tree window TFormAccount ("计算处理窗口", global FormAccount):
// lists the processing groups, shows the chosen group as a tree, edits its
// nodes (statements, connections, parameter sources, value moves) and runs
// the whole tree, one node, or one node with its children.
//
// Shown as a "progress strip" (a 400 x 50 tool window holding only the
// progress bar) it runs a group for another part of the program:
// RunProcessingGroup below is the one entry point for that. In a strip run a
// failing statement is reported per node and the run goes on; in the
// window's own runs the error ends the run.
#include "rules/operation_tree.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;
class DataSetGridModel;
class TDBGridEh;
class TDBMemo;
class TDBNavigator;

// Item data of TreeViewOptionGroup (column 0).
enum OptionTreeRole { OptionIdRole = 0x0100 + 60, OptionTypeRole };

// The tree view of the window: items can be dragged onto other items (or
// onto empty space); the drop itself is decided by the window.
class TOptionTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TOptionTreeView(QWidget* parent = nullptr);
    // Called on a drop with the dragged item and the item under the mouse
    // (nullptr: empty space).
    std::function<void(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target)> OnDragDrop;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// A memo that shows a connection string with its credentials masked ("***")
// while it keeps the full text: an edit that leaves a "***" in place keeps the
// stored credential.
class TConnectionMemo : public QWidget {
    Q_OBJECT
public:
    explicit TConnectionMemo(QWidget* parent = nullptr);
    QPlainTextEdit* Edit = nullptr;
    // The full text.
    QString FullText() const;
    void SetFullText(const QString& text);
    // Called when the memo is left after the user changed it.
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString full_;
    bool loading_ = false;
    bool changed_ = false;
};

class TFormAccount : public QDialog {
    Q_OBJECT
public:
    explicit TFormAccount(QWidget* owner = nullptr);
    ~TFormAccount() override;

    // Left pane: the groups and the tree.
    QWidget* Panel1 = nullptr;
    QComboBox* ComboBoxOptionGroups = nullptr;
    QPushButton* ButtonAddOptionGroup = nullptr;     // "增加"
    QPushButton* ButtonRemoveOptionGroup = nullptr;  // "删除"
    TOptionTreeView* TreeViewOptionGroup = nullptr;
    QPushButton* ButtonExeTree = nullptr;            // "执行处理树"
    QPushButton* ButtonExeNode = nullptr;            // "执行当前节点"
    QPushButton* ButtonExeNodeAndChild = nullptr;    // "执行当前节点和子节点"
    QSplitter* SplitterX = nullptr;
    // Right pane: the selected node.
    QWidget* Panel2 = nullptr;
    QTabWidget* PageControlNode = nullptr;
    TDBMemo* DBMemoSQL = nullptr;                    // FieldOption.SQL
    TConnectionMemo* DBMemoSQLConn = nullptr;        // FieldOption.SQLConn
    QComboBox* ComboBoxsQL = nullptr;                // "备选连接列表"
    QPushButton* ButtonAllNodesConn = nullptr;       // "复制到整个运算树"
    TDBGridEh* DBGridSQLParams = nullptr;            // SQLParams of the node
    TDBNavigator* DBNavigatorSQLParams = nullptr;
    TConnectionMemo* DBMemoResourceConn = nullptr;   // FieldOption.ResourceConn
    QComboBox* ComboBoxSource = nullptr;
    TConnectionMemo* DBMemoTargetConn = nullptr;     // FieldOption.TargetConn
    QComboBox* ComboBoxTarget = nullptr;
    TDBGridEh* DBGridFieldValueMove = nullptr;       // FieldValueMove of the node
    TDBNavigator* DBNavigatorFieldValueMove = nullptr;
    // The progress pane; visible only in a strip run.
    QProgressBar* PaneProgressBar = nullptr;
    // The tree's popup menu.
    QMenu* PopupMenuTree = nullptr;
    QAction* MenuInsertNode = nullptr;          // "插入处理节点（&B）"
    QAction* MenuInsertChildNode = nullptr;     // "插入处理子节点(&C)"
    QAction* MenuInsertExtract = nullptr;       // "插入析取节点(T)"
    QAction* MenuInsertChildExtract = nullptr;  // "插入析取子节点(B)"
    QAction* MenuDeleteNode = nullptr;          // "删除当前节点及其子节点(&T)"
    QAction* MenuDeleteChildren = nullptr;      // "删除子节点(&B)"
    QAction* MenuRenameNode = nullptr;          // "节点改名(&R)"

    // Handlers.
    void FormShow();
    void FormClose();
    void CreateOptionTree();
    void ComboBoxOptionGroupsChange();
    void TreeViewOptionGroupChange(QTreeWidgetItem* Node);
    void ButtonExeTreeClick();
    void ButtonExeNodeClick();
    void ButtonExeNodeAndChildClick();
    void OptionChildNode(QTreeWidgetItem* Node);
    void OptionCurNode(QTreeWidgetItem* Node);
    void ExeSQLProc(QTreeWidgetItem* Node, const QString& Batch);
    void MenuInsertNodeClick();
    void MenuInsertChildNodeClick();
    void MenuInsertExtractClick();
    void MenuInsertChildExtractClick();
    void MenuDeleteNodeClick();
    void MenuDeleteChildrenClick();
    void MenuRenameNodeClick();
    void TreeViewOptionGroupEdited(QTreeWidgetItem* Node, const QString& S);
    void TreeViewOptionGroupDragDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);
    void ButtonAddOptionGroupClick();
    void ButtonRemoveOptionGroupClick();
    void ComboBoxsQLClick();
    void ComboBoxSourceClick();
    void ComboBoxTargetClick();
    void ButtonAllNodesConnClick();

    // Makes the window a progress strip: panes hidden, tool-window border,
    // the caption " 正在处理，请稍候...", the progress bar filling 400 x 50.
    void PrepareAsStrip();
    // True while the window runs as a strip (the progress pane is shown).
    bool RunsAsStrip() const;
    // Selects the group entry that matches `group`; false when none does.
    bool SelectGroup(const QString& group, bool trimmedIgnoreCase);
    // The selected item's FieldOption ID, 0 when none.
    int SelectedNodeId() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void insertNode(bool asChild, const QString& kind);
    void deleteRows(const QList<int>& ids);
    void requeryNodeTables();
    void postPendingNodeEdit();
    void storeNodeText(const char* column, const QString& text);
    void fillConnectionLists();
    void loadConnectionMemos();
    void beforeRun();
    void advanceProgress();
    TADOConnection& library() const;

    bool released_ = false;
};

// The one window while it exists (cleared when it closes).
extern TFormAccount* FormAccount;

// Runs the processing group `group` as a progress strip owned by `owner` and
// closes the strip afterwards. The user must be allowed to run data
// processing (SystemInfo.UserOption); otherwise nothing runs. With
// `trimmedIgnoreCase` the group's name is compared trimmed and without regard
// to case, otherwise exactly. When the group is found and `logDetail` is not
// empty, the run is logged as "数据处理" (while SystemInfo.SQLAccount is set).
// Returns true when the group was found and run.
bool RunProcessingGroup(QWidget* owner, const QString& group, bool trimmedIgnoreCase, const QString& logDetail = {});

class MainFrame;
// Connects "运算树信息增强处理(&H)" and "信息处理" (a row of the main
// window's setup table).
void SetupOperationTreeCommands(MainFrame& form);
