#pragma once
// The upsizing window TFormUpdateDatabase ("转换到新的数据库", global
// FormUpdateDatabase): copies the whole open library into another database
// and writes a connection file that opens the copy as a library of its own.
#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TADOConnection;

class TFormUpdateDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdateDatabase(QWidget* owner = nullptr);
    ~TFormUpdateDatabase() override;

    QLineEdit* Editdestination = nullptr;     // "新的数据库连接：" (masked)
    QPushButton* ButtonSelectLib = nullptr;   // "打开"
    QPlainTextEdit* Memo1 = nullptr;          // the explanation
    QGroupBox* GroupBox1 = nullptr;           // "确定转换是否包含如下信息"
    QCheckBox* CheckBoxSysLogs = nullptr;     // "日志文件"
    QPushButton* ButtonUpto = nullptr;        // "开始转换"
    QProgressBar* ProgressBar = nullptr;
    QLabel* StaticTextTable = nullptr;
    QListWidget* ListBoxTableInside = nullptr;  // the library's tables (hidden)
    QListWidget* ListBoxTableName = nullptr;    // the target's tables, then the copied ones (hidden)

    void FormCreate() {}
    void FormShow();
    void FormClose() {}
    void ButtonSelectLibClick();
    void ConnectionStringClick();
    void CheckConnection(bool force);
    void ButtonUptoClick();

    QString TargetConnectionString() const { return target_; }
    TADOConnection& Target() { return *connection_; }

private:
    QString target_;
    std::unique_ptr<TADOConnection> connection_;
};

extern TFormUpdateDatabase* FormUpdateDatabase;
