#pragma once
// A main window and a data module over a sandbox, for tests that open real
// libraries through TMainForm's handlers.
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "core_fixture.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "layer_pg.h"
#include "test_support.h"

#include <QMenu>
#include <memory>

class LibraryFixture : public CoreSandbox {
protected:
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        CoreSandbox::SetUp();
        form = std::make_unique<TMainForm>();
        CreateDataModule();
    }
    void TearDown() override
    {
        if (DataMdl)
            DataMdl->CloseAll();
        form.reset();
        FreeDataModule();
        CoreSandbox::TearDown();
    }
    // Opens a library as the File menu does (the path already in LibPath).
    void open(const QString& path)
    {
        SystemInfo.LibPath = path;
        form->OpenLib(path);
        form->AfterLibraryOpened(false);
    }
    bool isClosed() const
    {
        return SystemInfo.LibPath.isEmpty() && !DataMdl->ADOConnection->Connected() && form->PageControlPaD->isHidden() &&
               !form->MenuTools->menuAction()->isEnabled() && form->windowTitle() == QLatin1String("Qelor");
    }
    static QStringList sortedTables(SchemaTarget& t)
    {
        QStringList names = t.tableNames();
        names.sort(Qt::CaseInsensitive);
        return names;
    }
};
