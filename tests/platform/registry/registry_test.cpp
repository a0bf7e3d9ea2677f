/*
 * Checks the registry kept in an ordinary file and the desktop and MIME files that tie document
 * types to the program. The registry's file name is state shared by the whole process: it is set
 * before a TRegistry is created and reset afterwards, or later tests would use the wrong store.
 * The association tests pass their data folder in directly and judge both the returned outcome and
 * the files' text.
 */
#include "platform/registry/file_associations.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points the registry at a fresh file for one scope. The destructor body runs before dir is
// destroyed, so the name is reset while the folder still exists.
struct RegistryFile {
    QTemporaryDir dir;
    RegistryFile() { SetRegistryFileName(dir.filePath("registry.ini")); }
    ~RegistryFile() { SetRegistryFileName(QString()); }
};

QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

TEST(Registry, KeysValuesAndCreation)
{
    RegistryFile file;
    {
        // The block ends this object before the next one opens the key, so what is read below
        // comes from the store.
        TRegistry reg(HKEY_LOCAL_MACHINE);
        // With false a key is only looked up; with true the whole path is created, parents
        // included.
        EXPECT_FALSE(reg.OpenKey("SoftWare\\Qelor\\StarDayHint", false));
        ASSERT_TRUE(reg.OpenKey("SoftWare\\Qelor\\StarDayHint", true));
        EXPECT_FALSE(reg.ValueExists("Start"));
        EXPECT_EQ(reg.ReadString("Start"), QString());
        ASSERT_TRUE(reg.WriteString("Start", "No"));
        // The empty name is the key's default value, and it counts: with "Start" the key has 2
        // value names.
        ASSERT_TRUE(reg.WriteString("", "default value"));
    }
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Forward slashes reach the same key as backslashes.
    ASSERT_TRUE(reg.OpenKey("SoftWare/Qelor/StarDayHint", false));
    EXPECT_EQ(reg.ReadString("Start"), QStringLiteral("No"));
    EXPECT_EQ(reg.ReadString(""), QStringLiteral("default value"));
    EXPECT_EQ(reg.GetValueNames().size(), 2);
    EXPECT_TRUE(reg.KeyExists("SoftWare\\Qelor"));
    // Roots are separate.
    TRegistry user(HKEY_CURRENT_USER);
    EXPECT_FALSE(user.KeyExists("SoftWare\\Qelor\\StarDayHint"));
    // Deleting a key removes its subkeys.
    EXPECT_TRUE(reg.DeleteKey("SoftWare\\Qelor"));
    EXPECT_FALSE(reg.KeyExists("SoftWare\\Qelor\\StarDayHint"));
}

TEST(Registry, UnwritableStoreCannotCreateKeys)
{
    SetRegistryFileName(QStringLiteral("/proc/qelor-no-such-folder/registry.ini"));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("SoftWare\\Qelor\\StarDayHint", true));
    // The checks above are EXPECT, not ASSERT, so this reset is reached even when they fail.
    SetRegistryFileName(QString());
}

TEST(FileAssociations, WrittenOnceRewrittenWhenMovedRefusedWithoutRights)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("share");
    // The "share" folder does not exist yet; the call creates it.
    EXPECT_EQ(UpdateFileAssociations(data, "/opt/qelor/qelor", false), FileAssociationOutcome::Written);
    const QString mime = readAll(data + "/mime/packages/qelor.xml");
    EXPECT_TRUE(mime.contains("*.qel"));
    EXPECT_TRUE(mime.contains("*.dcn"));
    EXPECT_TRUE(readAll(data + "/applications/qelor.desktop").contains("Exec=/opt/qelor/qelor %f\n"));
    EXPECT_EQ(UpdateFileAssociations(data, "/opt/qelor/qelor", false), FileAssociationOutcome::Unchanged);
    // The program has moved, to a folder with a blank.
    EXPECT_EQ(UpdateFileAssociations(data, "/home/u/my apps/qelor", false), FileAssociationOutcome::Rewritten);
    EXPECT_TRUE(readAll(data + "/applications/qelor.desktop").contains("Exec=\"/home/u/my apps/qelor\" %f\n"));
    // The probe file used to test write access is gone after the update.
    EXPECT_FALSE(QFileInfo::exists(data + "/applications/.qelor-write-test"));

    // A data folder that cannot be created (below a regular file).
    QFile plain(dir.filePath("plain"));
    plain.open(QIODevice::WriteOnly);
    plain.close();
    // Not even root can make a folder below a regular file, so this holds for every user.
    EXPECT_EQ(UpdateFileAssociations(dir.filePath("plain/share"), "/opt/qelor/qelor", false),
              FileAssociationOutcome::NoRightToCreate);
}

TEST(FileAssociations, MovedProgramWithoutRights)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("share");
    ASSERT_EQ(UpdateFileAssociations(data, "/old/qelor", false), FileAssociationOutcome::Written);
    // The write test fails (its file name is taken by a folder), as in a
    // folder without write access (root may write anywhere, so chmod cannot show it).
    QDir().mkpath(data + "/applications/.qelor-write-test");
    EXPECT_EQ(UpdateFileAssociations(data, "/new/qelor", false), FileAssociationOutcome::NoRightToRewrite);
    // A refused rewrite leaves the earlier file as it was.
    EXPECT_TRUE(readAll(data + "/applications/qelor.desktop").contains("Exec=/old/qelor %f"));
}

TEST(FileAssociations, ExecLineQuoting)
{
    EXPECT_EQ(DesktopExecLine("/usr/bin/qelor"), QStringLiteral("/usr/bin/qelor %f"));
    // The blank forces double quotes, and inside them $ needs a backslash. The %f stays outside
    // the quotes.
    EXPECT_EQ(DesktopExecLine("/a b/$x"), QStringLiteral("\"/a b/\\$x\" %f"));
    // A percent sign starts a field code in an Exec line, so one in the path is doubled; without a
    // blank no quotes are added.
    EXPECT_EQ(DesktopExecLine("/a/100%"), QStringLiteral("/a/100%% %f"));
}
