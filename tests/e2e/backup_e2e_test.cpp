// Backing the library up and restoring it as a user does: from the Tools
// menu, in the backup window, on a fresh library with one table node.
#include "../core/library_fixture.h"
#include "main_window_driver.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "exchange/form_bak_and_res.h"
#include "platform/db/ado.h"
#include "test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Backs up a small library, changes its records, restores the backup and checks that the old
// records are back. SetUp creates and opens the library and clicks its node, because names() and
// the edits work on the data set that this click opens. Each visit to the backup window has its
// own block with its own ScriptedDialogs, whose expectations are queued before the click that
// needs them.
class BackupThroughMenus : public LibraryFixture {
protected:
    QString lib;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        lib = exeFile("Shop.Qel");
        // ID is an identity column, so neither the INSERT here nor the record appended later has
        // to supply one.
        MakeShopLibrary(*form, lib, "CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50), Qty int)",
                        "INSERT INTO Goods (Name, Qty) VALUES ('Apple', 3), ('Pear', 8)");
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
        ClickTreeNode(*form, QStringLiteral("商品"));
        ASSERT_TRUE(DataMdl->Tabledoc->Active());
    }
    // Walks the whole data set and leaves it at the end, so a caller that wants to edit a certain
    // record must position it again.
    QStringList names()
    {
        QStringList out;
        TADOQuery& doc = *DataMdl->Tabledoc;
        for (doc.First(); !doc.Eof(); doc.Next())
            out << doc.FieldByName(QStringLiteral("Name"))->AsString();
        return out;
    }
};

}  // namespace

TEST_F(BackupThroughMenus, BackUpChangeTheDataAndRestoreTheBackupFromTheList)
{
    // The name is the library's base name, the current day and ".dbb"; the restore step looks for
    // the same string in the list.
    const QString backup = QStringLiteral("Shop") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".dbb");
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormBakAndRes"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormBakAndRes&>(dialog);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("数据备份和恢复"));
            EXPECT_EQ(w.Kind(), BackupKind::Whole);
            EXPECT_FALSE(w.RadioGroupOptionType->isEnabled());
            EXPECT_TRUE(w.ListedFiles().isEmpty());
            d.expectMessage(QStringLiteral("备份完毕！"), IDOK, QStringLiteral("数据备份"));
            QTest::mouseClick(w.ButtonBackup, Qt::LeftButton);
            return dialog.result();
        });
        form->MenuDataBakAndRes->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(exeFile("Backup/") + backup));

    // The user changes a record and adds one.
    TADOQuery& doc = *DataMdl->Tabledoc;
    // Moves to Apple, the record that becomes Quince.
    doc.First();
    doc.Edit();
    doc.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Quince"));
    doc.Post();
    doc.Append();
    doc.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Lime"));
    doc.Post();
    // Proves that the data differs from the backup; otherwise the comparison after the restore
    // would mean nothing.
    ASSERT_EQ(names(), (QStringList{"Quince", "Pear", "Lime"}));

    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormBakAndRes"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormBakAndRes&>(dialog);
            EXPECT_EQ(w.ListedFiles(), QStringList{backup});
            EXPECT_TRUE(w.SelectFile(backup));
            // Confirmation and completion are separate messages, queued in the order in which the
            // restore shows them.
            d.expectMessage(QStringLiteral("是否真从备份") + backup + QStringLiteral("中恢复？"), IDYES, QStringLiteral("恢复备份"));
            d.expectMessage(QStringLiteral("恢复完成，下面将重新启动系统！"), IDOK, QStringLiteral("恢复备份"));
            QTest::mouseClick(w.ButtonResume, Qt::LeftButton);
            return dialog.result();
        });
        form->MenuDataBakAndRes->trigger();
    }
    EXPECT_EQ(SystemInfo.LibPath, lib);
    EXPECT_TRUE(form->MenuTools->menuAction()->isEnabled());
    // The restore restarts the system, so the node is clicked again before its records are read.
    ClickTreeNode(*form, QStringLiteral("商品"));
    EXPECT_EQ(names(), (QStringList{"Apple", "Pear"}));
    // The library as it was before the restore is kept beside the backups.
    EXPECT_EQ(QDir(exeFile("Backup")).entryList({QStringLiteral("Shop恢复前*.dbb")}, QDir::Files).size(), 1);
}
