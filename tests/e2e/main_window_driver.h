#pragma once
// Driving the real main window as a user does: showing it, opening a library
// from the File menu, clicking a node of the tree.
#include "core/main_window.h"
#include "core/system_info.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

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
