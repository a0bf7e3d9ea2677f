/*
 * Builds a throwaway SQLite library in a temporary folder for the running test and opens the host
 * objects on it. SetUp points paths and settings at the temporary folders first, because what
 * follows reads them, then creates the tables, the dialog service, the data module and the main
 * window. The global DataMdl refers to the module while the test runs. TearDown clears the script
 * hooks, then releases the objects in reverse order.
 */
#pragma once
// A data library with the system tables and a user table "Docs", a data
// module connected to it with Tabledoc open on "Docs", a main window, and the
// scripted dialog service.
#include "core/app_paths.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/schema.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "platform/registry/registry.h"
#include "rules/script_host_objects.h"
#include "test_support.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ScriptHostFixture : public ::testing::Test {
protected:
    QTemporaryDir exeDir;
    QTemporaryDir libDir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TDataMdl> dm;
    std::unique_ptr<TMainForm> form;

    QString libPath() const { return libDir.filePath(QStringLiteral("Lib.Qel")); }

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        SetExecutableFolder(exeDir.path());
        SetExecutablePath(exeDir.filePath(QStringLiteral("qelor")));
        SetRegistryFileName(exeDir.filePath(QStringLiteral("registry.ini")));
        SetStartArguments({});
        ResetSystemInfo();
        {
            // The inner braces destroy the target before the data module opens its connections to
            // the same file.
            SqliteSchemaTarget target(libPath());
            UpdateLibrary(target);
            target.runNative(QStringLiteral("CREATE TABLE Docs (ID INTEGER PRIMARY KEY, Name VARCHAR(50), Qty INTEGER)"));
            target.runNative(QStringLiteral("INSERT INTO Docs (ID, Name, Qty) VALUES (1, 'Alpha', 10), (2, 'Beta', 20)"));
        }
        dialogs = std::make_unique<ScriptedDialogs>();
        dm = std::make_unique<TDataMdl>();
        // Set before the main window is built, and cleared after both window and module are gone.
        DataMdl = dm.get();
        const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + libPath();
        dm->ADOConnection->setConnectionString(cs);
        dm->ADOConnection->Open();
        dm->ADOConnectionOut->setConnectionString(cs);
        dm->ADOConnectionOut->Open();
        dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM Docs ORDER BY ID"));
        dm->Tabledoc->Open();
        form = std::make_unique<TMainForm>();
    }

    void TearDown() override
    {
        // A test may have stored a lambda that refers to its own locals, which no longer exist
        // here.
        ScriptInputWindowProvider = nullptr;
        ScriptComponentClickHandler = nullptr;
        form.reset();
        dm.reset();
        DataMdl = nullptr;
        dialogs.reset();
        SetExecutableFolder(QString());
        SetExecutablePath(QString());
        SetRegistryFileName(QString());
        ResetSystemInfo();
    }

    // A value of the library read through a fresh query.
    QVariant readValue(const QString& sql)
    {
        TADOQuery q;
        q.setConnection(dm->ADOConnection);
        q.SQL.setText(sql);
        q.Open();
        // No row gives an invalid QVariant, whose toInt() is 0 and whose isNull() is true.
        return q.IsEmpty() ? QVariant() : q.Fields[0]->AsVariant();
    }
};
