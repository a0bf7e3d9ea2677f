#pragma once
// The node data-source dialog TDlgSelTable ("设定/改变信息表(源)", global
// DlgSelTable): where the current node's data comes from (a table of the
// library or of an outside connection, an SQL statement or script, a web
// address or command link), its access options, the main grid's height and
// its parameter window. It writes the current row of DataMdl->TableTemplate;
// choosing a table or applying a statement or address posts the row and
// opens the node again with its new source.
//
// Tables are listed through a connection of their own, so looking at the
// dialog never closes the node's open data. An outside connection string is
// shown with its user name and password masked.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCodeEditor;
class ScriptEditorCompletion;
class TConnectionStringEdit;

class TDlgSelTable : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSelTable(QWidget* owner = nullptr);
    ~TDlgSelTable() override;

    QGroupBox* RadioGroupDataSoursc = nullptr;   // "数据来源"
    QRadioButton* RadioInside = nullptr;         // "系统内部"
    QRadioButton* RadioOutside = nullptr;        // "系统外部"
    QButtonGroup* DataSourceGroup = nullptr;
    TConnectionStringEdit* Editdestination = nullptr;
    QPushButton* ButtonSelectLib = nullptr;      // "..."
    QComboBox* ComboBoxSelTable = nullptr;       // the table list
    QPushButton* ButtonEditTable = nullptr;      // "创建表"
    QCheckBox* CheckBoxUseSQL = nullptr;         // "使用查询语句(SQL)或脚本代码："
    TCodeEditor* MemoSQL = nullptr;
    ScriptEditorCompletion* MemoSQLCompletion = nullptr;
    QPushButton* ButtonAppSQL = nullptr;         // "应用查询"
    QCheckBox* CheckBoxWeb = nullptr;            // "使用非数据库类型信息："
    QPlainTextEdit* MemoWeb = nullptr;
    QPushButton* ButtonAppWeb = nullptr;         // "应用信息位置"
    // Access options and the grid height, bound to the row.
    QCheckBox* CheckBoxServerSide = nullptr;     // "实表访问"
    QCheckBox* CheckBoxReadOnly = nullptr;       // "内容只读"
    QCheckBox* CheckBoxNoDelete = nullptr;       // "禁止删除"
    QCheckBox* CheckBoxNoAppend = nullptr;       // "禁止添加"
    QSpinBox* EditTableHeight = nullptr;         // "如果有从表，则主表的高度为："
    QPushButton* ButtonParaForm = nullptr;       // "创建/编辑查询窗口"
    QPushButton* ButtonParaFormDelete = nullptr; // "清除查询窗口"
    QPushButton* OKBtn = nullptr;                // "确   定"

    // "系统外部" is chosen.
    bool Outside() const;
    void SetOutside(bool outside);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void RadioGroupDataSourscClick();
    void ButtonSelectLibClick();
    void ComboBoxSelTableClick();
    void ButtonEditTableClick();
    void CheckBoxUseSQLClick();
    void MemoSQLKeyPress();
    void ButtonAppSQLClick();
    void CheckBoxWebClick();
    void ButtonAppWebClick();
    void ButtonParaFormClick();
    void ButtonParaFormDeleteClick();
    void OKBtnClick();
    // Opens ADOConnectionOther on Editdestination in the background; failures
    // are ignored.
    void ConnectionStringClick();
    void CheckConnection(bool Force);

private:
    // A bound control changed: the row goes into edit and takes the value.
    void writeBound(const char* column, const QVariant& value);
    void loadBound();
    // Writes the source columns and posts; the node then opens again.
    void applySource(const QVariant& connection, const QVariant& tableName, const QVariant& reType);
    void fillTableList(const QStringList& names);
    bool loading_ = false;
    bool applied_ = false;   // OK posted the row
};

extern TDlgSelTable* DlgSelTable;
