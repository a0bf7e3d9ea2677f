#pragma once
// The options window TFormOptions ("系统选项设置", global FormOptions): the
// one SysOptions row of the library through the window's own table data set
// ADOTableSysOptions, and the auto tasks (table AutoExe through
// DataMdl->ADOQueryAuto) with their navigator, on four pages: "基础设置",
// "启动执行", "日志设置", "自动事务".
//
// "确定" posts the row and applies the settings the running program keeps
// at once; "取消" (and closing the window any other way) discards the row's
// changes and puts the stored skin back. Auto-task rows posted through the
// navigator stay either way. The window is created for one showing and
// released when it closes.
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCodeEditor;
class ScriptEditorCompletion;
class TADOTable;
class TDBNavigator;
class TDataSource;

class TFormOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* owner = nullptr);
    ~TFormOptions() override;

    TADOTable* ADOTableSysOptions = nullptr;   // table "SysOptions" on the library connection
    TDataSource* DataSourceSysOptions = nullptr;
    TDataSource* DataSourceAuto = nullptr;     // over DataMdl->ADOQueryAuto

    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonOK = nullptr;      // "确定"
    QPushButton* ButtonCancel = nullptr;  // "取消"

    // "基础设置".
    QLineEdit* DBEditSysName = nullptr;
    QLineEdit* DBEditVersionSize = nullptr;
    QCheckBox* DBCheckBoxTreeHide = nullptr;
    QCheckBox* DBCheckBoxHidePP = nullptr;
    QCheckBox* DBCheckBoxNoDesign = nullptr;
    QCheckBox* DBCheckBoxEndBackup = nullptr;
    QCheckBox* DBCheckBoxHideIRD = nullptr;
    QCheckBox* DBCheckBoxAutoEdit = nullptr;
    QLineEdit* DBEditNet = nullptr;
    QLineEdit* DBEditEmail = nullptr;
    QCheckBox* DBCheckBoxCreateMenu = nullptr;
    QComboBox* DBComboBoxPPType = nullptr;   // the six placements, by index
    QCheckBox* DBCheckBoxShowUsersList = nullptr;
    QLineEdit* DBEditLoginInfo = nullptr;
    QComboBox* DBComboBoxSkin = nullptr;     // "(None)" and the "*.skn" files beside the executable

    // "启动执行".
    TCodeEditor* DBMemoRootProc = nullptr;
    ScriptEditorCompletion* Completion = nullptr;
    QPushButton* ButtonExeProc = nullptr;         // "测试过程"
    QLabel* LabelExeProc = nullptr;               // says that the test is a real run
    QPushButton* ButtonCreateParaForm = nullptr;  // "创建/编辑参数窗口"
    QPushButton* ButtonClearParaForm = nullptr;   // "清除参数窗口"

    // "日志设置": LoginOut, NodeOption, InfoEdit, IRDOption, SQLAccount, SQLWnd.
    QList<QCheckBox*> LogCheckBoxes;

    // "自动事务".
    QCheckBox* DBCheckBoxAutoOpen = nullptr;
    TDBNavigator* DBNavigatorAuto = nullptr;
    QLineEdit* DBEditAutoName = nullptr;
    QLineEdit* DBEditExplain = nullptr;
    QComboBox* DBComboBoxAutoType = nullptr;
    QLineEdit* DBEditHintText = nullptr;
    QLineEdit* DBEditInterval = nullptr;
    QLineEdit* DBEditExeText = nullptr;
    QPlainTextEdit* DBMemoSQLList = nullptr;
    QPlainTextEdit* DBMemoUserList = nullptr;
    QCheckBox* DBCheckBoxIsEnabled = nullptr;
    QListWidget* ListBoxUserList = nullptr;   // "待选用户:"
    QPushButton* ButtonAddUser = nullptr;     // "<-"

    void FormCreate();
    void FormShow();
    void DBComboBoxSkinClick();
    void ButtonAddUserClick();
    void ButtonExeProcClick();
    void ButtonCreateParaFormClick();
    void ButtonClearParaFormClick();
    void ButtonOkClick();
    void ButtonCancelClick();
    // Closing without "确定" is "取消"; the global is cleared.
    void FormClose();

    // Whether the window closed through "确定".
    bool Applied() const { return applied_; }

private:
    QWidget* buildBasicPage();
    QWidget* buildStartPage();
    QWidget* buildLogPage();
    QWidget* buildAutoPage();
    void discardAndRestoreSkin();
    bool applied_ = false;
    bool discarded_ = false;
};

extern TFormOptions* FormOptions;

// Set once "隐藏录入窗口/报表/分析节点" has been changed in this run: the
// tree follows the option on the next "确定".
bool TreeDisplayOptionChanged();
