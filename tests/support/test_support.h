#pragma once
// Shared helpers of the test programs: a scripted dialog service, temporary
// folders, fixture paths and the throwaway PostgreSQL server.
#include "platform/dialogs/dialog_service.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// Answers the system's dialogs from a script of expected interactions, in order.
// Every request is recorded in `asked`. A request that no expectation matches
// fails the test (unless allowUnexpected is set, when messages get their
// default button and everything else is cancelled). Installs itself on
// construction and restores the previous service on destruction, where unused
// expectations fail the test.
class ScriptedDialogs : public DialogService {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Color, Font, Modal };
    struct Asked {
        Kind kind;
        QString text;     // message text, input prompt, file dialog title, window object name
        QString caption;
        unsigned flags = 0;  // a message's MB_* flags; an input box: 1 when its text is masked
        FileDialogRequest file;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // A message whose text contains `textContains` (empty: any), answered with `answer`.
    ScriptedDialogs& expectMessage(const QString& textContains, int answer = IDOK, const QString& caption = {});
    // An input box whose prompt or caption contains `contains`; nullopt cancels.
    ScriptedDialogs& expectInput(const QString& contains, std::optional<QString> value);
    // An open dialog; an empty path cancels.
    ScriptedDialogs& expectOpenFile(const QString& path, int filterIndex = 1);
    // An open dialog answered with its "open read-only" box ticked.
    ScriptedDialogs& expectOpenFileReadOnly(const QString& path);
    ScriptedDialogs& expectSaveFile(const QString& path, int filterIndex = 1);
    ScriptedDialogs& expectFolder(const QString& folder);
    ScriptedDialogs& expectColor(std::optional<QColor> color);
    // A font dialog; nullopt cancels.
    ScriptedDialogs& expectFont(std::optional<QFont> font);
    // One of the system's own windows shown modally, by object name; the handler
    // drives it (fills controls, fires handlers) and returns the modal result.
    ScriptedDialogs& expectModal(const QString& objectName, std::function<int(QDialog&)> handler);

    // Texts of the messages asked so far.
    QStringList messages() const;
    bool allowUnexpected = false;
    QList<Asked> asked;

    int message(const MessageRequest& request) override;
    bool input(InputRequest& request) override;
    bool openFile(FileDialogRequest& request) override;
    bool saveFile(FileDialogRequest& request) override;
    bool selectFolder(const QString& caption, QString& folder) override;
    bool chooseColor(QColor& color) override;
    bool chooseFont(QFont& font) override;
    int showModal(QDialog& dialog) override;

private:
    struct Expectation {
        Kind kind;
        QString match;
        QString caption;
        int answer = 0;
        std::optional<QString> value;
        std::optional<QColor> color;
        std::function<int(QDialog&)> handler;
        std::optional<QFont> font;
        bool readOnly = false;
    };
    bool take(Kind kind, const QString& text, const QString& caption, Expectation& out);
    QList<Expectation> expected_;
    DialogService* previous_ = nullptr;
};

// Path of a file below tests/fixtures.
QString FixturePath(const QString& relative);

class QLineEdit;
class QWidget;
// A designer's property row typed into: the text typed (ASCII) and what the
// row set, read back.
struct TypedPropertyRow {
    QLineEdit* editor;
    const char* typed;
    std::function<QString()> value;
};
// Types each row's text and presses Enter in it: the value follows at once
// and `window` stays open.
void ExpectEnterAppliesRows(const QWidget& window, const QList<TypedPropertyRow>& rows);

// The throwaway PostgreSQL server that the test script starts (environment
// QELOR_PG_HOST, QELOR_PG_PORT, QELOR_PG_USER, QELOR_PG_PASSWORD).
struct PgTestServer {
    static bool available();
    static QString host();
    static int port();
    static QString user();
    static QString password();
    // Creates a new empty database and returns its name.
    static QString createDatabase(const QString& prefix = QStringLiteral("qelor_t"));
    static void dropDatabase(const QString& name);
    // ADO-style connection string for a database on the server.
    static QString connectionString(const QString& database);
};

// Skips the current test with a visible message when no PostgreSQL server runs.
#define REQUIRE_PG()                                                                        \
    do {                                                                                    \
        if (!PgTestServer::available())                                                     \
            GTEST_SKIP() << "PostgreSQL test server not running (QELOR_PG_PORT unset)";      \
    } while (0)
