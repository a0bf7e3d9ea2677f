#pragma once
// A library file with one class node over a table of its own whose input
// window shows a design made of the given controls, each bound to a column.
#include "../dataview/node_page_fixture.h"

#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/views.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>

struct DesignedControl {
    QString ClassName;
    QString Name;
    QString Field;
    int Left, Top, Width, Height;
};

class DesignedNode : public NodePageFixture {
protected:
    enum { kNode = 20 };

    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePageFixture::SetUp();
    }

    // Creates the table, fills it, and makes a node over it whose input window
    // holds the controls.
    void installNode(const QString& createTable, const QString& insertRows, const QList<DesignedControl>& controls)
    {
        db().Execute(createTable);
        db().Execute(insertRows);
        addNode(kNode, kClass, QStringLiteral("物品"), true, 0, "Items", 9);
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (20, :N, :B)",
                     {{"N", QStringLiteral("物品录入")}, {"B", design(controls)}});
        db().Execute("UPDATE Template SET InputTypeID = ID WHERE ID = 20");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kNode);
        ASSERT_TRUE(doc().Active());
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
    }

    static QByteArray design(const QList<DesignedControl>& controls)
    {
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        parts.PanelInputDesign->SetBounds(0, 0, 500, 300);
        for (const DesignedControl& d : controls) {
            auto* c = dynamic_cast<TControl*>(CreateComponent(d.ClassName, parts.PanelInputDesign));
            c->SetName(d.Name);
            c->SetParent(parts.PanelInputDesign);
            c->SetBounds(d.Left, d.Top, d.Width, d.Height);
            c->SetHint(QStringLiteral("(主表);") + d.Field);
        }
        return WriteInputDesignBlob(parts);
    }

    // Opens the node's input window through the main window's menu; `drive`
    // runs while it is shown (dialogs it causes are answered by the script),
    // then the record is posted and the window closes.
    void withWindow(const std::function<void(TFormInput&, ScriptedDialogs&)>& drive)
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            drive(static_cast<TFormInput&>(d), dialogs);
            doc().Post();
            return int(mrOk);
        });
        form->MenuModeInput->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TControl* control(TFormInput& w, const QString& name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(name));
    }
};
