/*
 * Gives a test a fresh library file on disk, opened through a data module and a main window of its
 * own, with the program-wide globals pointed at them. SetUp builds the file, then the connection,
 * then the window; TearDown takes them down the other way round and puts the global settings back.
 * The helpers write rows straight through the shared connection, or queue the dialogs a later
 * click will open. That order matters: a dialog has to be queued on the ScriptedDialogs object
 * before the action that shows it.
 */
#pragma once
// A library for the login and users tests: a SQLite library file with the
// system tables, the data module connected to it, a main window, and fast
// password hashing with recorded (not slept) login waits.
#include "core_fixture.h"

#include "core/connection_file.h"
#include "core/data_module.h"
#include "core/form_login.h"
#include "core/form_users_power.h"
#include "core/main_window.h"
#include "core/node_power.h"
#include "core/passwords.h"
#include "core/schema.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

class UsersLibrary : public CoreSandbox {
protected:
    QTemporaryDir libDir;
    QString lib;
    // Owned here; the global DataMdl only borrows this pointer.
    std::unique_ptr<TDataMdl> dm;
    std::unique_ptr<TMainForm> form;
    // Milliseconds the login code asked to wait, in the order it asked.
    QList<int> waits;

    void SetUp() override
    {
        CoreSandbox::SetUp();
        lib = libDir.filePath(QStringLiteral("Lib.Qel"));
        CreateEmptyLibrary(lib);
        {
            // The block destroys the schema target before the data module connects to the same
            // file.
            SqliteSchemaTarget target(lib);
            UpdateLibrary(target);
        }
        dm = std::make_unique<TDataMdl>();
        DataMdl = dm.get();
        dm->ADOConnection->setConnectionString(DefaultJetConnectionString(lib));
        dm->ADOConnection->Open();
        SystemInfo.LibPath = lib;
        form = std::make_unique<TMainForm>();
        SetPasswordHashIterations(1000);
        // The hook captures this, so TearDown has to replace it before the fixture goes away.
        SetLoginWait([this](int ms) { waits << ms; });
        // The throttle is shared by the whole program; a success clears failures left by an
        // earlier test.
        ProgramLoginThrottle().recordSuccess();
        SetLoginExitProgram([] { ADD_FAILURE() << "the program would end"; });
        CurrentUserNodePowers().clear();
    }
    // Hooks that point into the fixture go first, then the window while DataMdl is still valid,
    // then the data sets and the module.
    void TearDown() override
    {
        SetLoginWait({});
        SetLoginExitProgram({});
        SetPasswordHashIterations(120000);
        CurrentUserNodePowers().clear();
        form.reset();
        dm->CloseAll();
        dm.reset();
        DataMdl = nullptr;
        CoreSandbox::TearDown();
    }

    TADOConnection& db() { return *dm->ADOConnection; }

    // A node with the given powers (all of them by default).
    void addNode(int id, int parent, const QString& name, const NodePowers& p = NodePowers::All())
    {
        SqlParams params = {{"ID", id}, {"P", parent}, {"N", name}, {"S", id}};
        QStringList cols, marks;
        // Column names, markers and parameters grow in step: right 0 adds its column, the marker
        // :R0 and the value p.values[0]. This relies on values being indexed the way NodeRightAt
        // counts.
        for (int i = 0; i < NodeRightCount; ++i) {
            cols << "[" + NodeRightColumn(NodeRightAt(i)) + "]";
            marks << QStringLiteral(":R%1").arg(i);
            params.append({QStringLiteral("R%1").arg(i), p.values[size_t(i)]});
        }
        db().Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[SortID]," + cols.join(",") +
                         ") VALUES (:ID,:P,:N,:S," + marks.join(",") + ")",
                     params);
    }
    NodePowers templatePowers(int id)
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText("SELECT * FROM [Template] WHERE [ID]=:ID");
        q.Parameters.ParamByName("ID")->setValue(id);
        q.Open();
        return NodePowers::FromRecord(q);
    }
    // Returns the first column of the first row. No row and a null both give an invalid QVariant,
    // so toInt() is 0 and toBool() is false for either.
    QVariant scalar(const QString& sql, const SqlParams& params = {})
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(sql);
        for (const SqlParam& p : params)
            q.Parameters.ParamByName(p.name)->setValue(p.value);
        q.Open();
        // IsEmpty is tested first, so Fields[0] is not read without a row.
        return q.IsEmpty() || q.Fields[0]->IsNull() ? QVariant() : q.Fields[0]->AsVariant();
    }
    QString storedPassword(const QString& user)
    {
        return scalar("SELECT [PassWord] FROM [Users] WHERE [UserName]=:U", {{"U", user}}).toString();
    }
    bool hasTable(const QString& name) { return db().TableNames().contains(name, Qt::CaseInsensitive); }

    // Starts power management as "Admin" through the users-and-rights window.
    void startPowerManagement(ScriptedDialogs& dialogs)
    {
        SystemInfo.UserName = "Admin";
        dialogs.expectModal("FormUsersPower", [](QDialog& d) {
            static_cast<TFormUsersPower&>(d).ButtonStartupPowerClick();
            return mrOk;
        });
        // Queued after the window because the message appears while the window is still open.
        dialogs.expectMessage("已经启动权限管理，请进行操作者权限设置", IDOK, "启动权限管理");
        form->MenuUserClick();
    }
    // Creates users directly (older libraries had them so).
    void addUser(const QString& name, const QVariant& password, bool option = false, bool canEdit = false)
    {
        // Writes the password exactly as given, so a test can store null or an older form, and
        // adds no UserPower rows.
        db().Execute("INSERT INTO [Users] ([UserName],[PassWord],[Option],[OptionCanEdit],[AutoExchange],"
                     "[AutoExchangeClient]) VALUES (:U,:P,:A,:B,:C,:D)",
                     {{"U", name}, {"P", password}, {"A", option}, {"B", canEdit}, {"C", false}, {"D", false}});
    }
    static void typeName(TFormLogin& login, const QString& name)
    {
        // A fixed list can only choose a name it holds; an unknown one gives index -1, which
        // clears the choice.
        if (login.ComboBoxUsers->isEditable())
            login.ComboBoxUsers->setEditText(name);
        else
            login.ComboBoxUsers->setCurrentIndex(login.ComboBoxUsers->findText(name));
    }
    // Expects the login window and types name and password; `tries` more
    // wrong passwords first when given.
    void expectLogin(ScriptedDialogs& dialogs, const QString& name, const QString& password,
                     const QStringList& wrongFirst = {})
    {
        // Captured by value, because the lambda runs later, when this function has already
        // returned.
        dialogs.expectModal("FormLogin", [name, password, wrongFirst](QDialog& d) {
            auto& login = static_cast<TFormLogin&>(d);
            // A wrong password must leave the window open, so both the button and the close query
            // have to refuse.
            for (const QString& wrong : wrongFirst) {
                typeName(login, name);
                login.EditOldPass->setText(wrong);
                EXPECT_FALSE(login.ButtonEnterClick());
                EXPECT_FALSE(login.FormCloseQuery());
            }
            typeName(login, name);
            login.EditOldPass->setText(password);
            EXPECT_TRUE(login.ButtonEnterClick());
            EXPECT_TRUE(login.FormCloseQuery());
            return mrOk;
        });
        for (int i = 0; i < wrongFirst.size(); ++i)
            dialogs.expectMessage("用户名/口令输入错误！", IDOK, "用户名/口令错误");
    }
};
