/*
 * Assembles an input-window design in memory from a form and the parts created on it, then
 * serialises those parts into a blob. Controls go on the design panel or on pages of the page
 * control, while help goes into a separate tree whose nodes refer to controls, tables and fields
 * only by their text. A help entry is not compared with the controls, so the caller keeps the
 * names in step. The blob holds what the parts contain at the moment it is written, so everything
 * is added before that.
 */
#pragma once
// Input-window designs built in a test the way the designer stores them.
#include "inputdesign/design_blob.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"

#include <memory>
#include <utility>

// An input window's design built the way the designer stores it.
class TestDesign {
public:
    TestDesign()
    {
        RegisterDesignerStreamClasses();
        root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
        parts = CreateInputDesignParts(root_.get());
    }
    InputDesignParts parts;

    TControl* add(const char* cls, const QString& name, const QString& hint, TControl* parent = nullptr)
    {
        // Without a parent the design panel is both owner and parent. With one, the page control
        // is the owner while the control sits on the given parent, so a page shows controls it
        // does not own.
        TComponent* owner = parent ? static_cast<TComponent*>(parts.PageControlInput) : parts.PanelInputDesign;
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), owner));
        c->SetName(name);
        c->SetParent(parent ? parent : parts.PanelInputDesign);
        c->SetHint(hint);
        return c;
    }
    TControl* combo(const QString& name, const QString& hint, const QString& list)
    {
        TControl* c = add("TDBComboBox", name, hint);
        // The whole list arrives as one text with an entry on each line.
        SubObject<TStrings>(c, QStringLiteral("Items"))->SetText(list);
        return c;
    }
    TControl* page(const QString& name)
    {
        auto* p = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TTabSheet"), parts.PageControlInput));
        p->SetName(name);
        p->SetParent(parts.PageControlInput);
        return p;
    }
    TTreeNodes& help() { return *parts.TreeInputHelp->Items(); }
    // A grid help field under "GridInputHelp" / "InputHelp" of `dataSet`.
    void gridHelp(const QString& dataSet, const QString& field, const QString& table, const QStringList& shown,
                  const QList<std::pair<QString, QString>>& replaced)
    {
        TTreeNode* top = nullptr;
        for (int i = 0; i < help().TopCount(); ++i)
            if (help().TopItem(i)->Text == dataSet)
                top = help().TopItem(i);
        if (!top) {
            top = help().Add(nullptr, dataSet);
            // The inner call returns the new node, which becomes the parent of the outer one: data
            // set, GridInputHelp, InputHelp.
            help().AddChild(help().AddChild(top, QStringLiteral("GridInputHelp")), QStringLiteral("InputHelp"));
        }
        // Further calls for the same data set reach the same list through this first-child path,
        // so their fields gather under one entry.
        TTreeNode* list = top->Item(0)->Item(0);
        TTreeNode* f = help().AddChild(list, field);
        help().AddChild(help().AddChild(f, QStringLiteral("HelpTableName")), table);
        help().AddChild(help().AddChild(f, QStringLiteral("HelpFieldName")), QStringLiteral("ID"));
        TTreeNode* s = help().AddChild(f, QStringLiteral("ShowHelpTableFields"));
        for (const QString& x : shown)
            help().AddChild(s, x);
        TTreeNode* r = help().AddChild(f, QStringLiteral("ReplaceFields"));
        for (const auto& [to, from] : replaced)
            help().AddChild(help().AddChild(r, to), from);
    }
    // A control's help entry: table, key field, shown fields, replaced fields.
    TTreeNode* controlHelp(const QString& control, const QString& table, const QString& key,
                           const QList<std::pair<QString, QString>>& replaced, int image = 0)
    {
        TTreeNode* e = help().Add(nullptr, control);
        e->ImageIndex = image;
        // The table and key nodes have no label, so their order alone tells them apart. ShowFields
        // stays without children; a caller adds them through the returned entry.
        help().AddChild(e, table);
        help().AddChild(e, key);
        help().AddChild(e, QStringLiteral("ShowFields"));
        TTreeNode* r = help().AddChild(e, QStringLiteral("RepFields"));
        for (const auto& [to, from] : replaced)
            help().AddChild(help().AddChild(r, to), from);
        return e;
    }
    QByteArray blob() const { return WriteInputDesignBlob(parts); }

private:
    std::unique_ptr<TComponent> root_;
};
