#pragma once
// The side dialog TDlgSelData ("设置连接及数据源", global DlgSelData): chooses
// where one side of the exchange loaded in TFormDataExchange lives (the
// library itself, "系统内部", or another database, "系统外部") and what it is
// (a table or a statement), writes the choice into the exchange's row and
// previews it in the window's side data set.
//
// The tables of another database are listed on the dialog's own connection,
// never on a connection of the data module, so the open node's data and
// its pending edits are not touched.
#include <QDialog>
#include <QString>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class DataSetGridModel;
class TADOConnection;
class TDBGridEh;
class TFormDataExchange;
struct ExchangeSide;

class TDlgSelData : public QDialog {
    Q_OBJECT
public:
    // `owner` is the exchange window whose current row is edited.
    explicit TDlgSelData(QWidget* owner = nullptr);
    ~TDlgSelData() override;

    QButtonGroup* RadioGroupDataSoursc = nullptr;  // "数据来源": 0 "系统内部", 1 "系统外部"
    QRadioButton* RadioInside = nullptr;
    QRadioButton* RadioOutside = nullptr;
    QLineEdit* Editdestination = nullptr;          // the outside connection, credentials masked
    QPushButton* ButtonSelectLib = nullptr;        // "..."
    QComboBox* ComboBoxSelTable = nullptr;
    QCheckBox* CheckBoxUseSQL = nullptr;           // "查询语句(SQL)："
    QPlainTextEdit* MemoSQL = nullptr;
    TDBGridEh* DBGridData = nullptr;               // the preview
    QPushButton* ButtonAppSQL = nullptr;           // "应用查询"
    QPushButton* OKBtn = nullptr;                  // "确定"

    void FormShow();
    void FormClose();
    void RadioGroupDataSourscClick();
    void ButtonSelectLibClick();
    void ComboBoxSelTableClick();
    void CheckBoxUseSQLClick();
    void ButtonAppSQLClick();
    void OKBtnClick();

    // The outside connection string in full (the edit shows it masked).
    QString Destination() const { return destination_; }
    int DataSourceIndex() const;
    void SetDataSourceIndex(int index);

private:
    ExchangeSide side() const;
    // The side as the dialog's controls choose it: the table or the SQL.
    ExchangeSide chosen(const QString& data, int reType) const;
    void write(const ExchangeSide& side);
    // Opens the written side in the window's data set for the preview;
    // false when a parameter prompt was cancelled.
    bool preview(bool askParameters);
    void listOutsideTables();
    void selectTable(const QString& name);

    TFormDataExchange* form_ = nullptr;
    std::unique_ptr<TADOConnection> outside_;
    DataSetGridModel* model_ = nullptr;
    QString destination_;
    bool filling_ = false;
};

extern TDlgSelData* DlgSelData;

// What the side dialogs of local and remote exchanges share.
// The group "数据来源" with "系统内部" (id 0, checked) and "系统外部" (id 1).
QGroupBox* AddDataSourceRadios(QWidget* parent, QButtonGroup*& group, QRadioButton*& inside, QRadioButton*& outside);
// Under the choice: the preview grid "数据内容：" over a read-only model, and
// the buttons "应用查询" and "确定" (the default button).
struct SideDialogPreview {
    TDBGridEh* grid = nullptr;
    DataSetGridModel* model = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* ok = nullptr;
};
SideDialogPreview AddSideDialogPreview(QDialog* dialog, QVBoxLayout* layout);
// The library's tables a side may name: sorted, "(无)" added, the system
// tables left out.
QStringList LibrarySideTables(TADOConnection& library);
// A statement instead of a table ("查询语句(SQL)：" checked): the table list
// loses its choice and is disabled, the memo enabled; the other way back.
void SwitchSideToStatement(QComboBox* tables, QPlainTextEdit* memo, bool statement);
// Selects the entry equal to `name` compared in upper case, or none.
void SelectTableEntry(QComboBox* combo, const QString& name);
