/*
 * Gives each parameterised test an open library and releases it afterwards. SetUp points the
 * process-wide paths, the registry file and SystemInfo at a temporary folder, builds the schema,
 * opens the connection through the data module and only then creates the form. TearDown lets go of
 * the form, the data module and the database in that order. In between, tests move the current row
 * with openNode and check stored results through query helpers that share the data module's
 * connection.
 */
#pragma once
// A real data library for tests of node settings, procedure lists and detail
// data sets: a new SQLite file or PostgreSQL database with the system tables
// (UpdateLibrary), opened by a data module's ADOConnection, a main window,
// and one Template row (ID 1) as the current node.
#include "core/app_paths.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/schema.h"
#include "core/schema_target_pg.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "platform/registry/registry.h"
#include "test_support.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

enum class LibraryBackend { SQLite, PostgreSQL };

// GoogleTest accepts only letters, digits and underscores in a parameter name, so a further
// backend needs its own name of that form here.
inline std::string LibraryBackendName(const testing::TestParamInfo<LibraryBackend>& info)
{
    return info.param == LibraryBackend::SQLite ? "SQLite" : "PostgreSQL";
}

class LibraryTest : public testing::TestWithParam<LibraryBackend> {
protected:
    QTemporaryDir dir;
    QString pgDatabase;
    QString libraryConnection;
    std::unique_ptr<TDataMdl> dm;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        if (GetParam() == LibraryBackend::PostgreSQL)
            REQUIRE_PG();
        // A failed assertion leaves SetUp early, yet GoogleTest still runs TearDown, which is why
        // TearDown checks dm before using it.
        ASSERT_TRUE(dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        SetExecutableFolder(dir.path());
        SetExecutablePath(dir.filePath(QStringLiteral("qelor")));
        SetRegistryFileName(dir.filePath(QStringLiteral("registry.ini")));
        SetStartArguments({});
        ResetSystemInfo();
        SystemInfo.UserName = QStringLiteral("Admin");
        if (GetParam() == LibraryBackend::SQLite) {
            const QString path = dir.filePath(QStringLiteral("lib.Qel"));
            // The target lives only inside this branch, so it is destroyed before ADOConnection
            // opens the same file.
            SqliteSchemaTarget target(path);
            UpdateLibrary(target);
            libraryConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
        } else {
            pgDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_ns"));
            PgSchemaTarget target(PgTestServer::host(), PgTestServer::port(), pgDatabase, PgTestServer::user(),
                                  PgTestServer::password());
            UpdateLibrary(target);
            libraryConnection = PgTestServer::connectionString(pgDatabase);
        }
        dm = std::make_unique<TDataMdl>();
        // DataMdl does not own the module; it is set before the form is built and cleared after dm
        // is gone, so it never outlives the object.
        DataMdl = dm.get();
        dm->ADOConnection->setConnectionString(libraryConnection);
        dm->ADOConnection->Open();
        dm->ADOConnection->Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (1,0,'node')"));
        form = std::make_unique<TMainForm>();
        openNode(1);
    }

    void TearDown() override
    {
        form.reset();
        if (dm) {
            dm->CloseAll();
            dm.reset();
        }
        DataMdl = nullptr;
        // The name is still empty for SQLite runs and when SetUp stopped before creating a
        // database.
        if (!pgDatabase.isEmpty())
            PgTestServer::dropDatabase(pgDatabase);
        SetExecutableFolder(QString());
        SetExecutablePath(QString());
        SetRegistryFileName(QString());
        ResetSystemInfo();
    }

    // Makes Template row `id` the current node.
    void openNode(int id)
    {
        TADOTable* t = dm->TableTemplate;
        t->Close();
        t->setFilter(QStringLiteral("ID=%1").arg(id));
        t->setFiltered(true);
        t->Open();
    }

    TADOConnection& library() { return *dm->ADOConnection; }

    int sqlListRows()
    {
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(QStringLiteral("SELECT COUNT(*) AS N FROM [SQLList]"));
        q.Open();
        // COUNT yields one row even for an empty table, so no IsEmpty check is needed, unlike in
        // scalar.
        return q.Fields[0]->AsInteger();
    }

    QVariant scalar(const QString& sql)
    {
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields[0]->AsVariant();
    }
};
