#pragma once
// The SQL rule editor TFormSQLCVSet ("SQL方式计算与验证设置", global
// FormSQLCVSet): the current node's rows of RecSQLListCV, worked on directly
// through the data module's TableSQLRecCV (DataSourceSQLRecCV), so its list is
// always the node's rules in execution order. It edits one rule at a time,
// test-runs its SQL list against the chosen trigger data set and maps result
// columns to fields for calculations.
//
// Moving through the rule list loads the rule into the window; only the
// button "执行SQL语句(脚本)" runs a rule's statements.
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TCodeEditor;
class ScriptEditorCompletion;
class TDBGridEh;
class TDataSet;
class TFieldDataLink;

class TFormSQLCVSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormSQLCVSet(QWidget* owner = nullptr);
    ~TFormSQLCVSet() override;

    TDBGridEh* DBGridSQLCV = nullptr;           // the node's rules, row select
    QLineEdit* DBEditCVName = nullptr;          // "名称:" CVName
    QLineEdit* DBEditExplain = nullptr;         // "说明:" Explain
    QComboBox* DBComboBoxCVType = nullptr;      // "类型:" CVType
    QComboBox* ComboBoxUsedForTable = nullptr;  // "实施数据源:" (saved into UsedForTable)
    QComboBox* ComboBoxTouchTable = nullptr;    // "触发数据源:" (saved into TouchTable)
    QComboBox* DBComboBoxTouchTime = nullptr;   // "触发执行点:" ExeTache
    QLineEdit* DBEditExeSort = nullptr;         // "执行序号:" ExeSort
    QTabWidget* PageControlSQL = nullptr;
    QWidget* TabSheetSQLList = nullptr;         // "执行SQL语句(组)或脚本代码"
    TCodeEditor* DBMemoSQLList = nullptr;     // SQLList
    ScriptEditorCompletion* SQLListCompletion = nullptr;
    QPushButton* ButtonExeSQL = nullptr;        // "执行SQL语句(脚本)"
    QWidget* TabSheetResult = nullptr;          // "SQL语句(组)执行结果"
    TDBGridEh* DBGridResult = nullptr;          // the last test result (ADOQuerySQLCV)
    QTabWidget* PageControlCV = nullptr;
    QWidget* TabSheetC = nullptr;               // "计算"
    QTableWidget* StringGridFieldsRep = nullptr;  // "被替换字段" / "替换字段"
    QComboBox* ComboBoxFieldsRep = nullptr;     // floats over the selected "替换字段" cell
    QCheckBox* DBCheckBoxAutoPost = nullptr;    // "替换后自动保存" CRecAutoPost
    QWidget* TabSheetV = nullptr;               // "验证"
    QGroupBox* DBRadioGroupHint = nullptr;      // "验证提示方式" VRecEmptyHint
    QButtonGroup* HintModes = nullptr;
    QPlainTextEdit* DBMemoHintText = nullptr;   // "提示内容:" VHintText
    QPushButton* ButtonNewCVSet = nullptr;      // "新建设置"
    QPushButton* ButtonLoadSet = nullptr;       // "读取设置"
    QPushButton* ButtonSaveSet = nullptr;       // "保存设置"
    QPushButton* ButtonDeleteCVSet = nullptr;   // "删除设置"

    // The write data set ("实施数据源") and the trigger data set ("触发数据源").
    QPointer<TDataSet> WriteDataSet;
    QPointer<TDataSet> TouchDataSet;

    void FormCreate();
    void FormShow();
    // Asks about an unsaved change of the current rule; the window is released after.
    void FormClose();
    void ComboBoxUsedForTableChange();
    void ComboBoxTouchTableChange();
    void ButtonExeSQLClick();
    void StringGridFieldsRepDrawCell(int ACol, int ARow);
    void StringGridFieldsRepSelectCell(int ACol, int ARow);
    void ComboBoxFieldsRepChange();
    void DBComboBoxCVTypeChange();
    // The highlighting follows the caret: SQL outside script blocks.
    void DBMemoSQLListKeyPress();
    void ButtonSaveSetClick();
    void ButtonLoadSetClick();
    void ButtonNewCVSetClick();
    void ButtonDeleteCVSetClick();

    // The mapping lines "Target-Column" of the grid rows with a column.
    QString MappingLines() const;

protected:
    // Keeps the column combo over its cell when the grid is laid out anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindControls();
    void clearChoices();
    void fillMappingGrid();
    // The grid's cell of the mapping target `target`; -1 when none.
    int mappingRow(const QString& target) const;
    // The combo's item equal to `text` is chosen (none when absent).
    static void chooseItem(QComboBox* combo, const QString& text);
    // Puts the rule row into edit (as a data-aware control does); false when it cannot be.
    bool editRule();
    // Writes the typed execution order into the rule when it differs.
    void commitExeSort();
    QList<TFieldDataLink*> links_;
    TFieldDataLink* sortLink_ = nullptr;
    int mapCol_ = -1;
    int mapRow_ = -1;
    bool loading_ = false;
    bool closed_ = false;
};

extern TFormSQLCVSet* FormSQLCVSet;

// The stages of SQL rules, in the order the editor offers them.
const QStringList& SQLRuleStages();
// The validation modes' labels (VRecEmptyHint 0 to 3).
const QStringList& SQLRuleHintModes();
