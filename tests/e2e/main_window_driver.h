#pragma once
// Driving the real main window as a user does: showing it, opening a library
// from the File menu, clicking a node of the tree.
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

// A new library file at `lib` holding the table made by `tableSql` (its rows
// inserted by `rowsSql`) and one top-level node "商品" showing the table
// "Goods", with the tree shown; the library is closed again.
inline void MakeShopLibrary(TMainForm& form, const QString& lib, const char* tableSql, const char* rowsSql)
{
    CreateEmptyLibrary(lib);
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = lib;
        form.OpenLib(lib);
    }
    TADOConnection& db = *DataMdl->ADOConnection;
    db.Execute(QString::fromUtf8(tableSql));
    db.Execute(QString::fromUtf8(rowsSql));
    db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
               "[NodeVisible],[SortID]) VALUES (1,0,'商品',1,0,'Goods',1,1,1)");
    db.Execute("DELETE FROM SysOptions");
    db.Execute("INSERT INTO SysOptions (TreeHide, HidePP) VALUES (0, 1)");
    form.MenuFileCloseLibClick();
}

// Shows the window at 1000 x 700 (its first showing asks for no library).
inline void ShowMainWindow(TMainForm& form)
{
    ScriptedDialogs d;
    d.allowUnexpected = true;
    form.resize(1000, 700);
    form.show();
    QApplication::setActiveWindow(&form);
}

// "文件" > open: the open dialog answers `lib`.
inline void OpenLibraryFromFileMenu(TMainForm& form, const QString& lib)
{
    ScriptedDialogs d;
    d.expectOpenFile(lib);
    d.allowUnexpected = true;
    form.MenuFileOpenLib->trigger();
    ASSERT_EQ(SystemInfo.LibPath, lib);
}

// A mouse click on the tree node named `name`.
inline void ClickTreeNode(TMainForm& form, const QString& name)
{
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(form.TreeTemplate); *it; ++it)
        if ((*it)->text(0) == name)
            node = *it;
    ASSERT_NE(node, nullptr) << name.toStdString();
    form.TreeTemplate->scrollToItem(node);
    const QRect r = form.TreeTemplate->visualItemRect(node);
    QTest::mouseClick(form.TreeTemplate->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(form.TreeTemplate->currentItem(), node);
}
