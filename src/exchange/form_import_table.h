#pragma once
// The whole-table copy window TFormImportTable ("信息表交换", global
// FormImportTable): copies tables, structure and rows, between the data
// library and another database in either direction, and drops a table on
// either side (after asking; the open library's system tables never).
#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TADOConnection;

class TFormImportTable : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportTable(QWidget* owner = nullptr);
    ~TFormImportTable() override;

    QLineEdit* Editdestination = nullptr;      // "外部数据：" (masked)
    QPushButton* ButtonSelectLib = nullptr;    // "打开"
    QListWidget* ListBoxTableInside = nullptr;  // "本系统信息表："
    QListWidget* ListBoxTableName = nullptr;    // "外部数据源信息表："
    QAction* DelCurInsideTable = nullptr;      // "删除当前信息表"
    QAction* DelCurOutsideTable = nullptr;     // "删除当前信息表"
    QPushButton* ButtonAddItemToLeft = nullptr;   // "<<=="
    QPushButton* ButtonAddItemToRight = nullptr;  // "==>>"
    QCheckBox* CheckBoxShowSysTable = nullptr;    // "显示系统表"

    void FormCreate() {}
    void FormShow();
    void FormClose() {}
    void ButtonSelectLibClick();
    void CheckBoxShowSysTableClick();
    void ButtonAddItemToLeftClick();
    void ButtonAddItemToRightClick();
    void DelCurInsideTableClick();
    void DelCurOutsideTableClick();

    // The other database's connection string (in full) and connection.
    QString Destination() const { return destination_; }
    TADOConnection& Other() { return *other_; }

private:
    void listOutsideTables();
    // The library's connection; EDatabaseError when none is open.
    TADOConnection& library();
    QString destination_;
    std::unique_ptr<TADOConnection> other_;
};

extern TFormImportTable* FormImportTable;

// The connection-string editor on `connectionString`: true when the user
// accepted (the string is then the edited one, changed or not).
bool AskConnectionString(QString& connectionString, QWidget* parent);
// Copies a table with a progress window; the copied rows.
int CopyTableShowingProgress(QWidget* owner, TADOConnection& source, const QString& table, TADOConnection& target,
                             bool intoLibrary);
