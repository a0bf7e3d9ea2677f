#pragma once
// The SQL command window TDlgExeSQL ("SQL命令窗口", global DlgExeSQL): a
// developer's tool that runs SQL text by hand on the data library or on
// another database and shows the result of the last query. It stays on top
// and does not block; closing it releases it.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDataSource;
class DataSetGridModel;

// The statements of the window's text: a line that is "GO" (trimmed, any
// case) or begins with "--" ends the statement gathered so far; every other
// line is added to it unchanged. Statements empty after trimming are left out.
QStringList SplitSqlWindowStatements(const QString& text);
// A connection string without its password properties, for the log.
QString ConnectionWithoutPassword(const QString& connectionString);

class TDlgExeSQL : public QDialog {
    Q_OBJECT
public:
    explicit TDlgExeSQL(QWidget* owner = nullptr);
    ~TDlgExeSQL() override;

    QGroupBox* RadioGroupDataSoursc = nullptr;  // "数据来源"
    QRadioButton* RadioInternal = nullptr;      // "系统内部"
    QRadioButton* RadioExternal = nullptr;      // "系统外部"
    QLineEdit* Editdestination = nullptr;       // "外部数据源：" (read-only, password masked)
    QPushButton* ButtonSelectLib = nullptr;     // "..."
    QPlainTextEdit* MemoSQL = nullptr;          // "SQL语句："
    TDBGridEh* DBGridSQL = nullptr;             // "SQL语句执行信息："
    TDataSource* DataSourceADOQueryOther = nullptr;
    QPushButton* ButtonExe = nullptr;           // "执行SQL语句"
    QPushButton* ButtonClose = nullptr;         // "退  出"

    // 0 "系统内部", 1 "系统外部".
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The full connection string of the other database (the edit shows it masked).
    QString Destination() const { return destination_; }
    void SetDestination(const QString& connectionString);

    void RadioGroupDataSourscClick();
    void ButtonSelectLibClick();
    // Runs the statements; a failing one stops the run and reaches the
    // caller (the button reports it); the attempt is logged first.
    void ButtonExeClick();
    void ButtonCloseClick();
    void FormActivate();
    // Tests the other connection (errors swallowed).
    void TestConnection();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(class QCloseEvent* event) override;

private:
    void writeLog(bool failed);
    QString destination_;
    DataSetGridModel* model_ = nullptr;
};

extern TDlgExeSQL* DlgExeSQL;
