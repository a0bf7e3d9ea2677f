#pragma once
// The one dialog service: every modal message, question, input box and file
// dialog of the system goes through it. Production shows Qt dialogs; tests
// install a scripted answerer (see tests/support) and assert on what was asked.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Button and icon flags in the form the message boxes of the system use them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = MB_ICONERROR,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = MB_ICONWARNING,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Modal results of windows shown modally.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class MsgIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    QString text;
    QString caption;
    unsigned flags = MB_OK;
    MsgIcon icon() const;
    // The answers the box offers, as ID* values, in order.
    QList<int> buttons() const;
    int defaultButton() const;
};

// An open or save dialog. `filter` uses the "text|pattern|text|pattern" form;
// `filterIndex` is 1-based like the dialogs of the system expect.
struct FileDialogRequest {
    QString title;
    QString initialDir;
    QString filter;
    QString fileName;      // in: proposed name; out: chosen path
    int filterIndex = 1;   // in: preselected filter; out: chosen filter
    QString defaultExt;
    bool multiSelect = false;
    QStringList files;     // out: chosen paths when multiSelect
    bool showReadOnly = false;  // an open dialog shows its "open read-only" box
    bool readOnly = false;      // out: the box was ticked
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString value;         // in: default; out: typed text
    bool password = false;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns the ID* value of the chosen button.
    virtual int message(const MessageRequest& request) = 0;
    // Returns false when cancelled.
    virtual bool input(InputRequest& request) = 0;
    virtual bool openFile(FileDialogRequest& request) = 0;
    virtual bool saveFile(FileDialogRequest& request) = 0;
    virtual bool selectFolder(const QString& caption, QString& folder) = 0;
    virtual bool chooseColor(QColor& color) = 0;
    virtual bool chooseFont(QFont& font) = 0;
    // Shows one of the system's own windows modally and returns its modal
    // result (mr* value). Tests answer these by the window's object name.
    virtual int showModal(QDialog& dialog) = 0;
};

// The service in force. Production installs QtDialogService at start-up; a
// default Qt service is created on first use when none was installed.
DialogService& Dialogs();
// Installs a service (not owned); nullptr restores the Qt service.
void SetDialogService(DialogService* service);

// Convenience forms used throughout the system.
int MessageBox(const QString& text, const QString& caption, unsigned flags = MB_OK);
void ShowMessage(const QString& text);
bool AskYesNo(const QString& text, const QString& caption, bool defaultNo = false);
void ShowInfo(const QString& text, const QString& caption);
void ShowError(const QString& text, const QString& caption);
void ShowWarning(const QString& text, const QString& caption);
bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password = false);
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);

// Qt file-dialog filter text from the system's "text|pattern|..." form.
QString QtFilterFromPipeFilter(const QString& pipeFilter);
// The pattern list ("*.Qel;*.Dcn") of the 1-based filter entry.
QString PatternOfFilter(const QString& pipeFilter, int filterIndex);

// Writes the box's kind, caption and text as one line to standard error. The
// production service does so for every box it shows.
void WriteMessageToStandardError(const MessageRequest& request);

// The production service, using Qt's dialogs.
class QtDialogService : public DialogService {
public:
    int message(const MessageRequest& request) override;
    bool input(InputRequest& request) override;
    bool openFile(FileDialogRequest& request) override;
    bool saveFile(FileDialogRequest& request) override;
    bool selectFolder(const QString& caption, QString& folder) override;
    bool chooseColor(QColor& color) override;
    bool chooseFont(QFont& font) override;
    int showModal(QDialog& dialog) override;
};
