/*
 * Points the program's global paths and start-up state at two throwaway folders before a test, and
 * sets them back to empty afterwards. The folders are members of the fixture, so they exist from
 * before the set-up hook until after the tear-down hook. A derived fixture that overrides the
 * hooks has to call this set-up first and this tear-down last.
 */
#pragma once
// A sandbox for start-up tests: a temporary "executable folder", registry
// file and data folders, and clean start values.
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/system_info.h"
#include "platform/registry/file_associations.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class CoreSandbox : public ::testing::Test {
protected:
    QTemporaryDir exeDir;
    QTemporaryDir configDir;

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        SetExecutableFolder(exeDir.path());
        SetExecutablePath(exeDir.filePath("qelor"));
        SetRegistryFileName(configDir.filePath("registry.ini"));
        SetFileAssociationDataFolder(configDir.filePath("share"));
        SetStartArguments({});
        SetApplicationExceptionHandler({});
        ResetSystemInfo();
    }
    void TearDown() override
    {
        SetExecutableFolder(QString());
        SetExecutablePath(QString());
        SetRegistryFileName(QString());
        SetFileAssociationDataFolder(QString());
        SetStartArguments({});
        SetApplicationExceptionHandler({});
        ResetSystemInfo();
    }
    QString exeFile(const QString& name) const { return exeDir.filePath(name); }
    void writeExeFile(const QString& name, const QByteArray& bytes = {}) const
    {
        QFile f(exeFile(name));
        // A failed assertion leaves only this helper: the failure is recorded, but the calling
        // test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};
