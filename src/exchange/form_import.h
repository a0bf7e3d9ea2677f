#pragma once
// The import window TFormImport ("信息导入", global FormImport): appends the
// rows of a package table to the current node's master data set. Modeless,
// on top of the main window; released when it closes.
#include <QDialog>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class TADOConnection;
class MainFrame;

class TFormImport : public QDialog {
    Q_OBJECT
public:
    explicit TFormImport(MainFrame* owner);
    ~TFormImport() override;

    QLineEdit* Editdestination = nullptr;    // the package (read-only)
    QPushButton* ButtonSelectLib = nullptr;  // "查找"
    QListWidget* ListBoxTableName = nullptr;  // "选定将要导入的信息表："
    QPushButton* ButtonImport = nullptr;     // "导入到当前信息主表"

    void FormCreate() {}
    void ButtonSelectLibClick();
    void ButtonImportClick();
    void FormClose();
    TADOConnection& Package() { return *package_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainFrame* main_;
    std::unique_ptr<TADOConnection> package_;
};

extern TFormImport* FormImport;

// The open dialog of "查找": the chosen package path, empty when cancelled.
QString ChoosePackageFile(const QString& initialFolder);
// Opens a package for a window: false after the failure message.
bool OpenPackageOrSay(TADOConnection& connection, const QString& path);
