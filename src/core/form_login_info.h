#pragma once
// The connection settings window TFormLoginInfo ("登录网络连接信息", global
// FormLoginInfo): shows the connection string of the connection file in use,
// edits it with the connection-string editor and sets the file's security
// mode. It reads the file when shown and writes it on every change.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TFormLoginInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormLoginInfo(QWidget* owner = nullptr);
    ~TFormLoginInfo() override;

    QPlainTextEdit* Editdestination = nullptr;  // read-only memo: the connection string
    QPushButton* ButtonSelectLib = nullptr;     // "设置网络连接信息"
    QPushButton* ButtonClose = nullptr;         // "关闭窗口"
    QGroupBox* RadioGroupSetup = nullptr;       // "连接安全设置"
    QButtonGroup* RadioGroupSetupItems = nullptr;

    int ItemIndex() const;             // the radio group's choice, -1 when none
    void SetItemIndex(int index);      // without firing RadioGroupSetupClick

    void FormShow();
    void ButtonSelectLibClick();
    void RadioGroupSetupClick();
    void ConnectionStringClick();
    void CheckConnection(bool force);
    void FormClose();

};

extern TFormLoginInfo* FormLoginInfo;

// Creates the window when needed (owner: `owner`), runs FormShow, shows it
// modally through the dialog service (object name "FormLoginInfo"), then
// FormClose releases it and clears the global.
int ShowFormLoginInfo(QWidget* owner);

// Opens the data module's ADOConnectionOther on a string as a test, in the
// background and without reporting the outcome; unless `force`, a connection
// that is already open is kept. Nothing happens without a data module.
void OpenTestConnection(const QString& connectionString, bool force);
