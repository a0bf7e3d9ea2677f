#pragma once
// The script editor TFormScript (caption "脚本编辑器", global FormScript).
// A designer puts the script into SystemInfo.ScriptText, creates the window,
// shows it modally and takes SystemInfo.ScriptText back; it is unchanged when
// the user did not save. "执行测试" runs the text through DataMdl->RunScript;
// while it runs the window keeps handling events and "停止" ends the run.
#include <QDialog>

class QLabel;
class QPushButton;
class TCodeEditor;
class ScriptEditorCompletion;

class TFormScript : public QDialog {
    Q_OBJECT
public:
    explicit TFormScript(QWidget* owner = nullptr);
    ~TFormScript() override;

    QLabel* Label1 = nullptr;
    TCodeEditor* MemoScript = nullptr;
    QPushButton* ButtonExeTest = nullptr;  // "执行测试"
    QPushButton* ButtonStop = nullptr;     // "停止": ends a test run in progress
    QPushButton* ButtonSave = nullptr;     // "保存退出"
    QPushButton* ButtonCancel = nullptr;   // "放弃退出"
    ScriptEditorCompletion* Completion = nullptr;

    void FormCreate();
    void ButtonExeTestClick();
    void ButtonStopClick();
    void ButtonSaveClick();
    void ButtonCancelClick();
    // Offers to save unsaved changes; the window is then released.
    void FormClose();
    bool TestRunning() const { return running_; }
    // Escape closes the window the same way as its close button.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool running_ = false;
    bool closed_ = false;
};

extern TFormScript* FormScript;

// The designers' protocol: puts `script` into SystemInfo.ScriptText, creates
// TFormScript owned by `owner` when FormScript is empty, shows it modally and
// returns SystemInfo.ScriptText (unchanged when the user did not save).
QString EditScriptInFormScript(QWidget* owner, const QString& script);
