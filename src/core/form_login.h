#pragma once
// The login window TFormLogin ("登录窗口", global FormLogin): asks for user
// name and password of a library with power management, can switch a
// connection-file library to its client cache, and cannot be closed except
// by logging in or ending the program.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TADOTable;

class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(QWidget* owner = nullptr);
    ~TFormLogin() override;

    QLabel* ImageBackGround = nullptr;  // the login picture
    QLabel* ImageUser = nullptr;
    QLabel* ImageKey = nullptr;
    QLabel* LabelUser = nullptr;        // "用户:"
    QLabel* LabelPass = nullptr;        // "口令："
    QLabel* LabelLoginInfo = nullptr;
    QComboBox* ComboBoxUsers = nullptr;
    QLineEdit* EditOldPass = nullptr;
    QPushButton* ButtonEnter = nullptr;   // "进入"
    QPushButton* ButtonExit = nullptr;    // "退出 "
    QCheckBox* CheckBoxUseClient = nullptr;  // "使用本地缓存"
    QLabel* LabelUpdateClient = nullptr;     // "更新缓存"
    QProgressBar* ProgressBar = nullptr;
    QListWidget* ListBoxTableInside = nullptr;
    TADOTable* TableDoc = nullptr;           // reads the server's tables

    // The login picture in use ("" when none).
    QString LoginPicture() const { return picture_; }

    void FormCreate();
    void FormShow();
    void FormActivate();
    // False while no login has succeeded: the window refuses to close.
    bool FormCloseQuery();
    // True when the login succeeded (the window then closes).
    bool ButtonEnterClick();
    void ButtonExitClick();
    void CheckBoxUseClientClick();
    void ComboBoxUsersKeyEnter();
    void EditOldPassKeyEnter();
    void UseClientCheck();
    void CreateClt(const QString& FileName);
    void ChangeNodeDataSource(const QString& ConnectionString);
    void ChangeSQLTreeDataSource(const QString& ConnectionString);

    bool LoggedIn() const { return loggedIn_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void placeDefaultLayout();
    void applyPictureLayout();
    bool loggedIn_ = false;
    QString picture_;
};

extern TFormLogin* FormLogin;

// Creates the window when needed (owner: `owner`), runs FormShow, shows it
// modally through the dialog service (object name "FormLogin") and releases
// it. True when a user logged in.
bool ShowFormLogin(QWidget* owner);

// What "退出 " does: ends the program with exit code 0. Tests replace it.
void SetLoginExitProgram(std::function<void()> exitProgram);  // empty restores the default

// Reopens the data module's ADODataSetUserPower with the logged-in user's
// `UserPower` rows (bound by name) and reads them into CurrentUserNodePowers.
void OpenUserPowerOfCurrentUser();
