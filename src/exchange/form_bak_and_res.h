#pragma once
// The backup window TFormBakAndRes ("数据备份和恢复", global FormBakAndRes):
// whole and item backups of the open library into its "Backup" folder or a
// chosen file, the list of backups, their deletion, and restores from the
// list or a chosen file, after which the library is reopened. Shown modally
// from the menu, and at exit without the two restore buttons.
#include "exchange/backup.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TADOConnection;
class MainFrame;

class TFormBakAndRes : public QDialog {
    Q_OBJECT
public:
    explicit TFormBakAndRes(QWidget* owner = nullptr);
    ~TFormBakAndRes() override;

    QTableWidget* StringGridBakRecord = nullptr;  // "备份文件", "占用空间(字节)"
    QGroupBox* RadioGroupBakType = nullptr;       // "备份/恢复方式"
    QButtonGroup* BakTypeButtons = nullptr;       // "分项操作" 0, "整体操作" 1
    QGroupBox* RadioGroupOptionType = nullptr;    // "备份/恢复的内容"
    QButtonGroup* OptionTypeButtons = nullptr;    // "全部" 0, "仅系统表" 1, "仅信息表" 2
    QPushButton* ButtonBackup = nullptr;          // "备份当前数据"
    QPushButton* ButtonResume = nullptr;          // "恢复选定备份"
    QPushButton* ButtonDelBackup = nullptr;       // "清除选定备份"
    QPushButton* ButtonBackupTo = nullptr;        // "备份数据至..."
    QPushButton* ButtonResumeFrom = nullptr;      // "从...恢复备份"
    QPushButton* ButtonClose = nullptr;           // "关　闭"
    QProgressBar* ProgressBar = nullptr;
    QLabel* StaticTextTable = nullptr;

    void FormCreate() {}
    void FormShow();
    void FormClose() {}
    void RadioGroupBakTypeClick();
    void ButtonBackupClick();
    void ButtonBackupToClick();
    void ButtonResumeClick();
    void ButtonResumeFromClick();
    void ButtonDelBackupClick();
    void ButtonCloseClick() { reject(); }
    // Refills the backup list.
    void AddBakRecord();
    // The exit mode: the two restore buttons hidden.
    void HideRestoreButtons();

    BackupKind Kind() const;
    void SetKind(BackupKind kind);
    BackupContent Content() const;
    void SetContent(BackupContent content);
    // The file names the list shows, in order.
    QStringList ListedFiles() const;
    // Selects the list row of that file name; false when it is not listed.
    bool SelectFile(const QString& name);

private:
    TADOConnection& library();
    bool server();
    QString folder() const;
    // Backs up to `file` as the chosen kind and content.
    void backupTo(const QString& file);
    // Checks the file, asks, closes the library, restores and reopens it.
    void restoreFrom(const QString& file, const QString& shownName);
    MainFrame* main_;
};

extern TFormBakAndRes* FormBakAndRes;
