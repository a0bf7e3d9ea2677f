/*
 * Lets tests run without a user at the screen and with throwaway PostgreSQL databases. A
 * ScriptedDialogs object installs itself as the dialog service; the test queues expectations in
 * the order the dialogs will appear, and each request from the program is logged in asked and then
 * compared with the head of that queue by take. Whatever is still queued at destruction becomes a
 * test failure. The PgTestServer functions read their settings from environment variables and send
 * database creation and removal through one short-lived libpq connection per statement.
 */
#include "test_support.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

// The current service is remembered before this object replaces it, so nested instances must be
// destroyed in reverse order of construction; otherwise a destroyed one could be put back.
ScriptedDialogs::ScriptedDialogs()
{
    previous_ = &Dialogs();
    SetDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogService(previous_ == this ? nullptr : previous_);
    for (const Expectation& e : expected_)
        ADD_FAILURE() << "expected dialog was not shown: " << e.match.toStdString();
}

// The text is a case-sensitive fragment looked for in both message and caption, while a non-empty
// caption must match exactly. The initialiser is positional (kind, match, caption, answer, value,
// color, handler), so reordering the fields of Expectation affects all these functions.
ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& textContains, int answer, const QString& caption)
{
    expected_.append({Kind::Message, textContains, caption, answer, {}, {}, {}, {}});
    return *this;
}

// Without a value the dialog counts as cancelled; an empty string is still an accepted input,
// unlike an empty path in the file and folder dialogs.
ScriptedDialogs& ScriptedDialogs::expectInput(const QString& contains, std::optional<QString> value)
{
    expected_.append({Kind::Input, contains, {}, 0, std::move(value), {}, {}, {}});
    return *this;
}

// The filter index travels in the answer field, and the empty match accepts a dialog of any title.
ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& path, int filterIndex)
{
    expected_.append({Kind::OpenFile, {}, {}, filterIndex, path, {}, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFileReadOnly(const QString& path)
{
    Expectation e{Kind::OpenFile, {}, {}, 1, path, {}, {}, {}};
    e.readOnly = true;
    expected_.append(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& path, int filterIndex)
{
    expected_.append({Kind::SaveFile, {}, {}, filterIndex, path, {}, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolder(const QString& folder)
{
    expected_.append({Kind::Folder, {}, {}, 0, folder, {}, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectColor(std::optional<QColor> color)
{
    expected_.append({Kind::Color, {}, {}, 0, {}, color, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFont(std::optional<QFont> font)
{
    Expectation e{Kind::Font, {}, {}, 0, {}, {}, {}, {}};
    e.font = std::move(font);
    expected_.append(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(const QString& objectName, std::function<int(QDialog&)> handler)
{
    expected_.append({Kind::Modal, objectName, {}, 0, {}, {}, std::move(handler), {}});
    return *this;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Asked& a : asked)
        if (a.kind == Kind::Message)
            out << a.text;
    return out;
}

// Only the head of the queue is compared, so dialogs must come in the scripted order. With "save"
// queued before "delete", a message "Really delete?" fails, and "save" stays at the head for the
// next request. An empty match or caption accepts anything, but the kind must always agree.
bool ScriptedDialogs::take(Kind kind, const QString& text, const QString& caption, Expectation& out)
{
    if (!expected_.isEmpty()) {
        const Expectation& e = expected_.first();
        const bool textOk = e.match.isEmpty() || text.contains(e.match) || caption.contains(e.match)
            || (kind == Kind::Modal && text == e.match);
        const bool captionOk = e.caption.isEmpty() || caption == e.caption;
        if (e.kind == kind && textOk && captionOk) {
            // takeFirst ends the life of the element e refers to, so e must not be read after
            // this.
            out = expected_.takeFirst();
            return true;
        }
    }
    if (!allowUnexpected)
        ADD_FAILURE() << "unexpected dialog: " << text.toStdString() << " [" << caption.toStdString() << "]"
                      << (expected_.isEmpty() ? std::string(" (none expected)")
                                              : " (expected: " + expected_.first().match.toStdString() + ")");
    return false;
}

int ScriptedDialogs::message(const MessageRequest& request)
{
    // Logged before matching, so unexpected messages also show up in messages().
    asked.append({Kind::Message, request.text, request.caption, request.flags, {}});
    Expectation e;
    // An unscripted message still needs an answer for the caller to go on: the default button when
    // allowUnexpected is set, otherwise the last button, which requires a non-empty button list.
    if (!take(Kind::Message, request.text, request.caption, e))
        return allowUnexpected ? request.defaultButton() : request.buttons().last();
    return e.answer;
}

bool ScriptedDialogs::input(InputRequest& request)
{
    asked.append({Kind::Input, request.prompt, request.caption, request.password ? 1u : 0u, {}});
    Expectation e;
    if (!take(Kind::Input, request.prompt, request.caption, e) || !e.value)
        return false;
    request.value = *e.value;
    return true;
}

bool ScriptedDialogs::openFile(FileDialogRequest& request)
{
    asked.append({Kind::OpenFile, request.title, {}, 0, request});
    Expectation e;
    // On a mismatch, a missing value or an empty path the request stays untouched and false
    // reports a cancel.
    if (!take(Kind::OpenFile, request.title, {}, e) || !e.value || e.value->isEmpty())
        return false;
    request.fileName = *e.value;
    request.files = {*e.value};
    request.filterIndex = e.answer;
    request.readOnly = e.readOnly;
    return true;
}

bool ScriptedDialogs::saveFile(FileDialogRequest& request)
{
    asked.append({Kind::SaveFile, request.title, {}, 0, request});
    Expectation e;
    if (!take(Kind::SaveFile, request.title, {}, e) || !e.value || e.value->isEmpty())
        return false;
    request.fileName = *e.value;
    request.files = {*e.value};
    request.filterIndex = e.answer;
    return true;
}

bool ScriptedDialogs::selectFolder(const QString& caption, QString& folder)
{
    asked.append({Kind::Folder, caption, {}, 0, {}});
    Expectation e;
    if (!take(Kind::Folder, caption, {}, e) || !e.value || e.value->isEmpty())
        return false;
    folder = *e.value;
    return true;
}

bool ScriptedDialogs::chooseColor(QColor& color)
{
    asked.append({Kind::Color, {}, {}, 0, {}});
    Expectation e;
    if (!take(Kind::Color, {}, {}, e) || !e.color)
        return false;
    color = *e.color;
    return true;
}

bool ScriptedDialogs::chooseFont(QFont& font)
{
    asked.append({Kind::Font, {}, {}, 0, {}});
    Expectation e;
    if (!take(Kind::Font, {}, {}, e) || !e.font)
        return false;
    font = *e.font;
    return true;
}

int ScriptedDialogs::showModal(QDialog& dialog)
{
    asked.append({Kind::Modal, dialog.objectName(), dialog.windowTitle(), 0, {}});
    Expectation e;
    if (!take(Kind::Modal, dialog.objectName(), dialog.windowTitle(), e))
        return mrCancel;
    // The expectation has already left the queue, so a handler that opens further dialogs consumes
    // the entries queued after its own. The handler's result stands in for the modal result, and
    // without a handler the dialog counts as cancelled.
    return e.handler ? e.handler(dialog) : mrCancel;
}

QString FixturePath(const QString& relative)
{
    return QStringLiteral(QELOR_FIXTURES) + QLatin1Char('/') + relative;
}

// Only looks at whether a port is configured; no connection is tried, so an unreachable server
// shows up later as a failure in runAdmin.
bool PgTestServer::available()
{
    return !qEnvironmentVariable("QELOR_PG_PORT").isEmpty();
}

QString PgTestServer::host()
{
    const QString h = qEnvironmentVariable("QELOR_PG_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}

int PgTestServer::port() { return qEnvironmentVariableIntValue("QELOR_PG_PORT"); }

QString PgTestServer::user()
{
    const QString u = qEnvironmentVariable("QELOR_PG_USER");
    return u.isEmpty() ? QStringLiteral("qelor") : u;
}

QString PgTestServer::password() { return qEnvironmentVariable("QELOR_PG_PASSWORD"); }

static bool runAdmin(const QString& sql)
{
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=postgres")
                                    .arg(PgTestServer::host())
                                    .arg(PgTestServer::port())
                                    .arg(PgTestServer::user(), PgTestServer::password())
                                    .toUtf8();
    PGconn* conn = PQconnectdb(conninfo.constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        // Only statements that return no rows count as success; a SELECT would report
        // PGRES_TUPLES_OK and be treated as failed.
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            ADD_FAILURE() << PQerrorMessage(conn);
        PQclear(r);
    } else {
        ADD_FAILURE() << "cannot reach the PostgreSQL test server: " << PQerrorMessage(conn);
    }
    // libpq requires PQfinish even after a failed connect, and the error text belongs to the
    // connection, so it is read before this.
    PQfinish(conn);
    return ok;
}

QString PgTestServer::createDatabase(const QString& prefix)
{
    static QAtomicInt counter;
    // Process ID, milliseconds and counter keep names apart between parallel programs and between
    // calls in the same millisecond, for example qelor_ns_4120_345678_0. The name is returned even
    // if creation fails; runAdmin has then recorded the failure.
    const QString name = QStringLiteral("%1_%2_%3_%4")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
                             .arg(counter.fetchAndAddRelaxed(1));
    // PostgreSQL allows an encoding that differs from the template's only when copying template0.
    runAdmin(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
    return name;
}

void PgTestServer::dropDatabase(const QString& name)
{
    // FORCE ends sessions still connected to the database, which would otherwise block the drop,
    // and IF EXISTS tolerates a database that was never created.
    runAdmin(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

QString PgTestServer::connectionString(const QString& database)
{
    // The last three values go in through one arg call, so a percent sign followed by a digit in
    // one of them is not taken for a placeholder.
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
        .arg(host())
        .arg(port())
        .arg(database, user(), password());
}

// Checks for each row that Return applies the typed text without closing the window. The value
// must read back exactly as typed, so a row whose property reformats "1.0" to "1" would fail.
void ExpectEnterAppliesRows(const QWidget& window, const QList<TypedPropertyRow>& rows)
{
    for (const TypedPropertyRow& r : rows) {
        SCOPED_TRACE(r.editor->objectName().toStdString());
        r.editor->setFocus();
        // Selecting the old text makes the typed characters replace it instead of being added to
        // it.
        r.editor->selectAll();
        QTest::keyClicks(r.editor, QString::fromLatin1(r.typed));
        QTest::keyClick(r.editor, Qt::Key_Return);
        EXPECT_EQ(r.value(), QString::fromLatin1(r.typed));
        EXPECT_TRUE(window.isVisible());
    }
}
