#pragma once
// The detail-table dialog TFormDetailTable ("从表设置", global
// FormDetailTable): the developer's editor of the open node's detail tables,
// each a table of the library or of another connection, or an SQL text,
// shown on its own page under the main grid and linked to the master data
// or to another detail table.
//
// Every control writes its key of the node's detail-table tree
// (TMainForm::TreeViewDetailTable) through the main window's accessors the
// moment it changes; adding or removing a detail table also creates or frees
// its data set and page at once. "保存" stores the tree (with the SQLList
// changes the dialog made) into Template.DetailTable and rebuilds the pages;
// "取消" and the title-bar close read the tree back as it was stored, and
// SQLList stays as it was.
#include <QDialog>

class DropDownComboBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TCodeEditor;
class TConnectionStringEdit;
class TDataSet;
class TInputHelpSourcePanel;

class TFormDetailTable : public QDialog {
    Q_OBJECT
public:
    explicit TFormDetailTable(QWidget* owner = nullptr);
    ~TFormDetailTable() override;

    // "从表选定"
    QRadioButton* RadioInside = nullptr;    // "数据来源": "系统内部"
    QRadioButton* RadioOutside = nullptr;   //            "系统外部"
    TConnectionStringEdit* Editdestination = nullptr;  // "外部数据源："
    QPushButton* ButtonSelectLib = nullptr;            // "..."
    QListWidget* ListBoxTables = nullptr;              // "信息表列表："
    QListWidget* ListBoxDetailTables = nullptr;        // "从表列表：" (selects T)
    QPushButton* ButtonToRight = nullptr;              // "->"
    QPushButton* ButtonToLeft = nullptr;               // "<-"
    TCodeEditor* EditSQL = nullptr;
    QPushButton* ButtonSQLToRight = nullptr;           // "SQL->"
    QTabWidget* PageControlDetailTables = nullptr;
    QWidget* TabSheetBase = nullptr;       // "基本设置"
    QWidget* TabSheetFields = nullptr;     // "显示字段"
    QWidget* TabSheetSelHelp = nullptr;    // "录入选择"
    QWidget* TabSheetInputHelp = nullptr;  // "录入辅助"
    QWidget* TabSheetCalc = nullptr;       // "计算设定"
    QWidget* TabSheetValid = nullptr;      // "记录验证"
    // "基本设置"
    DropDownComboBox* ComboBoxDataSet = nullptr;       // "选择主表："
    QComboBox* ComboBoxMasterFields = nullptr;         // "主表字段："
    DropDownComboBox* ComboBoxDetailFields = nullptr;  // "从表字段："
    QPushButton* ButtonAdd = nullptr;                  // "增加"
    QListWidget* ListBoxMastDetail = nullptr;          // "主从表关系字段："
    QPushButton* ButtonDel = nullptr;                  // "删除关系"
    QPushButton* ButtonApply = nullptr;                // "应用关系" (never visible)
    QLineEdit* EditPageCaption = nullptr;              // "标题："
    QCheckBox* CheckBoxReadOnly = nullptr;             // "数据只读"
    QCheckBox* CheckBoxVisible = nullptr;              // "从表可见"
    QCheckBox* CheckBoxDBNavigatorHave = nullptr;      // "数据导航"
    QCheckBox* CheckBoxAutoMDO = nullptr;              // "级联处理"
    QListWidget* CheckListBoxDBNavigator = nullptr;    // the ten navigator buttons
    // "显示字段"
    QListWidget* ListBoxFields2 = nullptr;  // "显示字段:"
    QListWidget* ListBoxFields1 = nullptr;  // "待选字段:"
    QPushButton* ButtonAddItem = nullptr;     // "增加"
    QPushButton* ButtonRemoveItem = nullptr;  // "移去"
    // "录入选择"
    QListWidget* ComboBoxSelHlpField = nullptr;  // "操作字段："
    QPlainTextEdit* MemoSelItems = nullptr;      // "可用选择内容："
    // "录入辅助"
    QComboBox* ComboBoxHlpField = nullptr;       // "辅助字段:"
    TInputHelpSourcePanel* Panel = nullptr;
    // "计算设定"
    QComboBox* ComboBoxFields = nullptr;       // "当前字段"
    QPlainTextEdit* MemoCompExp = nullptr;     // "计算公式"
    QListWidget* ListBoxFields = nullptr;      // "待选字段"
    QListWidget* ListBoxOption = nullptr;      // "待选操作"
    QPushButton* ButtonSaveExp = nullptr;      // "保存公式"
    QPushButton* ButtonDelExp = nullptr;       // "删除公式"
    // "记录验证"
    QListWidget* ListBoxRecordFilt = nullptr;
    QPlainTextEdit* SQLMemo = nullptr;
    QComboBox* FieldComb = nullptr;
    QComboBox* RelativeComb = nullptr;
    QComboBox* VariableComb = nullptr;
    QComboBox* LinkComb = nullptr;
    QPushButton* ButtonAddFilt = nullptr;     // "添加条件"
    QPushButton* ButtonAddSelect = nullptr;   // "增加验证"
    QPushButton* ButtonSaveSelect = nullptr;  // "保存验证"
    QPushButton* ButtonDelSelect = nullptr;   // "删除验证"
    QPushButton* ButtonSave = nullptr;    // "保存"
    QPushButton* ButtonCancel = nullptr;  // "取消"

    // T: the detail table chosen in ListBoxDetailTables, empty when none.
    QString CurrentDetailTable() const;

    void FormCreate();
    void FormShow();
    void FormClose();
    void RadioGroupDataSourscClick();
    void ButtonSelectLibClick();
    void ConnectionStringClick();
    void CheckConnection(bool Force);
    void ButtonToRightClick();
    void ButtonSQLToRightClick();
    void ButtonToLeftClick();
    void ListBoxDetailTablesClick();
    // Page "基本设置"
    void TabSheetBaseEnter();
    void ComboBoxDataSetDropDown();
    void ComboBoxDataSetChange();
    void ComboBoxDetailFieldsDropDown();
    void ButtonAddClick();
    void ButtonDelClick();
    void ButtonApplyClick();
    void EditPageCaptionChange();
    void CheckBoxReadOnlyClick();
    void CheckBoxVisibleClick();
    void CheckBoxDBNavigatorHaveClick();
    void CheckBoxAutoMDOClick();
    void CheckListBoxDBNavigatorClickCheck();
    // Page "显示字段"
    void TabSheetFieldsEnter();
    void ButtonAddItemClick();
    void ButtonRemoveItemClick();
    // Page "录入选择"
    void TabSheetSelHelpEnter();
    void ComboBoxSelHlpFieldClick();
    void MemoSelItemsExit();
    // Page "录入辅助"
    void TabSheetInputHelpEnter();
    void ComboBoxHlpFieldChange();
    void ComboBoxSelTableChange();
    void ButtonUseSQLClick();
    void ButtonSaveCurFieldHlpClick();
    void ButtonRemoveHlpClick();
    // Page "计算设定"
    void TabSheetCalcEnter();
    void ComboBoxFieldsChange();
    void ListBoxFieldsDblClick();
    void ListBoxOptionDblClick();
    void ButtonSaveExpClick();
    void ButtonDelExpClick();
    // Page "记录验证"
    void TabSheetValidEnter();
    void ListBoxRecordFiltClick();
    void SQLMemoChange();
    void FiltCombCheck();
    void ButtonAddFiltClick();
    void ButtonAddSelectClick();
    void ButtonSaveSelectClick();
    void ButtonDelSelectClick();
    void ButtonSaveClick();
    void ButtonCancelClick();

    // The enter-handler of the page shown.
    void EnterShownPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Setter, class Value>
    void writeKey(Setter setter, const Value& value);
    TDataSet* detailDataSet() const;
    QStringList detailFields() const;
    void addDetail(const QString& name);
    void writePairs();
    bool saved_ = false;
};

extern TFormDetailTable* FormDetailTable;

// The i-th item (from 0) of a ";"-separated list of link fields; beyond the
// last item, the last one.
QString LinkFieldItem(const QString& list, int index);
