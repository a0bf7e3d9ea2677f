#pragma once
// A library whose node "物品" (table Items: Name, Qty, Made) has a stored
// input window, and a help table Wares whose codes look like quotes,
// wildcards and markers; the window is opened through the main window's
// command and shown as the program shows it.
#include "../dataview/node_page_fixture.h"
#include "component_stream_fixture.h"

#include "inputwindow/form_input.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"

#include <QLineEdit>
#include <QTest>
#include <functional>

enum { kItems = 20 };

// The help rows: codes that look like wildcards, quotes and markers.
inline const char* const kCodes[] = {"O'Brien", "O'Brien2", "50%", "500", "a_b", "axb", ":Name", ""};

class InputWindowSession : public NodePage {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePage::SetUp();
        if (IsSkipped())
            return;
        const bool pg = !pgDatabase.isEmpty();
        db().Execute(QStringLiteral("CREATE TABLE Items (ID %1, Name varchar(50), Qty int, Made %2)")
                         .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY", pg ? "timestamp" : "datetime"));
        db().Execute("INSERT INTO Items (Name, Qty) VALUES ('Apple',3),('Pear',8)");
        db().Execute("CREATE TABLE Wares (Code varchar(20), Title varchar(20), Price int)");
        int price = 10;
        for (const char* code : kCodes)
            db().Execute("INSERT INTO Wares (Code, Title, Price) VALUES (:C, :T, :P)",
                         {{"C", QString::fromUtf8(code)}, {"T", QStringLiteral("t") + QString::fromUtf8(code)},
                          {"P", price++}});
        addNode(kItems, kClass, QStringLiteral("物品"), true, 0, "Items", 9);
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (20, :N, :B)",
                     {{"N", QStringLiteral("物品录入")}, {"B", designWithHelp({})}});
        db().Execute("UPDATE Template SET InputTypeID = ID WHERE ID = 20");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kItems);
        ASSERT_TRUE(doc().Active());
        reloadDesigns();
    }

    void reloadDesigns()
    {
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
    }

    // The fixture design with help roots added by `addRoots`.
    static QByteArray designWithHelp(const std::function<void(TTreeNodes&)>& addRoots)
    {
        QFile f(FixturePath("design/design_window.hex"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        root->SetName(QStringLiteral("FormScratch"));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        ReadInputDesignBlob(ParseHexFixture(f.readAll()), parts);
        if (addRoots)
            addRoots(*parts.TreeInputHelp->Items());
        return WriteInputDesignBlob(parts);
    }

    void useHelp(const std::function<void(TTreeNodes&)>& addRoots)
    {
        db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", designWithHelp(addRoots)}});
        reloadDesigns();
    }

    // An edit root: source, key, shown fields, replaced fields (target, source).
    static void editRoot(TTreeNodes& items, const QString& edit, const QString& source, const QString& key,
                         const QStringList& shown, const QList<QPair<QString, QString>>& replaced)
    {
        TTreeNode* root = items.Add(nullptr, edit);
        items.AddChild(root, source);
        items.AddChild(root, key);
        TTreeNode* show = items.AddChild(root, QStringLiteral("ShowFields"));
        for (const QString& s : shown)
            items.AddChild(show, s);
        TTreeNode* rep = items.AddChild(root, QStringLiteral("RepFields"));
        for (const auto& [target, from] : replaced)
            items.AddChild(items.AddChild(rep, target), from);
    }

    // Opens the window through the main window's command; `messages` are the
    // messages expected while it is shown, in order.
    void withWindow(const std::function<void(TFormInput&)>& drive, const QStringList& messages = {})
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            // Shown as the program shows it, so the focus moves between its controls.
            d.show();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            drive(static_cast<TFormInput&>(d));
            static_cast<TFormInput&>(d).close();
            return int(mrOk);
        });
        for (const QString& m : messages)
            dialogs.expectMessage(m);
        form->MenuModeInput->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TControl* control(TFormInput& w, const char* name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(name)));
    }
    static QLineEdit* edit(TFormInput& w, const char* name)
    {
        return qobject_cast<QLineEdit*>(w.ViewOf(control(w, name)));
    }
    static void focus(TFormInput& w, const char* name)
    {
        QLineEdit* e = edit(w, name);
        ASSERT_NE(e, nullptr);
        // The help window may have become the active one; the input window takes it back first.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    static QStringList helpCodes()
    {
        QStringList out;
        TADODataSet& rows = *DataMdl->ADODataSetother;
        if (!rows.Active())
            return out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << rows.FieldByName(QStringLiteral("Code"))->AsString();
        rows.First();
        return out;
    }
    // The codes of kCodes that `match` accepts, in table order.
    static QStringList codesWhere(const std::function<bool(const QString&)>& match)
    {
        QStringList out;
        for (const char* c : kCodes)
            if (match(QString::fromUtf8(c)))
                out << QString::fromUtf8(c);
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
};
