#pragma once
// The export window TFormExport ("信息导出", global FormExport): writes the
// current node's record, grid content or table into a new table of a
// transfer package. Modeless, on top of the main window; released when it
// closes.
#include "exchange/transfer_package.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TADOConnection;
class MainFrame;

class TFormExport : public QDialog {
    Q_OBJECT
public:
    explicit TFormExport(MainFrame* owner);
    ~TFormExport() override;

    QLineEdit* Editdestination = nullptr;    // the package (read-only)
    QPushButton* ButtonSelectLib = nullptr;  // "查找"
    QPushButton* ButtonNew = nullptr;        // "新建"
    QGroupBox* RadioGroupExportType = nullptr;  // "导出类型选择"
    QButtonGroup* ExportTypeButtons = nullptr;
    QLabel* Label2 = nullptr;                // "导出信息表名："
    QLineEdit* EditExporTableName = nullptr;
    QPushButton* ButtonExportCurRcd = nullptr;  // "导出信息"
    QListWidget* ListBoxTableName = nullptr;    // the package's tables
    QAction* DelCurTable = nullptr;             // "删除当前信息表"
    QPushButton* ButtonSendEmail = nullptr;     // "发送邮件"
    QPushButton* ButtonClose = nullptr;         // "关闭"

    void FormCreate() {}
    void ButtonSelectLibClick();
    void ButtonNewClick();
    void RadioGroupExportTypeClick();
    void ButtonExportCurRcdClick();
    void DelCurTableClick();
    void ButtonSendEmailClick();
    void ButtonCloseClick() { close(); }
    void FormClose();

    // The chosen kind (ExportKind::None while none is chosen).
    ExportKind ItemIndex() const;
    void SetItemIndex(ExportKind kind);
    // The package connection of this window.
    TADOConnection& Package() { return *package_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void listPackageTables();
    // Opens the package at `path` and shows it; the failure message otherwise.
    void openPackage(const QString& path);
    void clearPackage();
    MainFrame* main_;
    std::unique_ptr<TADOConnection> package_;
};

extern TFormExport* FormExport;

// The export kind's columns: the node's fields (record, table) or the main
// grid's columns, hidden ones included, each with the type of its field.
QList<CopyColumn> ExportColumns(MainFrame& form, ExportKind kind);
