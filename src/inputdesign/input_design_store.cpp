/*
 * Saves the design on screen as a blob in the InputType field of the current row of
 * TableInputType, and rebuilds the screen from that field. A save ends with a load, so the screen
 * then shows what was stored. Loading clears the parts, reads the blob, replaces the grids and
 * binds the data controls from their hints, then disables the controls while the tab pages stay
 * enabled. Both directions share Parts, the global DataMdl and the DesignModified flag, which each
 * clears.
 */
#include "inputdesign/input_design_store.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"

#include <QBuffer>

DesignBindingContext CurrentDesignBindingContext(bool inputWindow)
{
    DesignBindingContext c;
    if (DataMdl) {
        c.Master = DataMdl->DocSource;
        // Tests the global at each call instead of capturing it, so a context kept for later
        // yields nullptr once DataMdl is null.
        c.DetailSource = [](const QString& table) { return DataMdl ? DataMdl->GetDetailDataSource(table) : nullptr; };
    }
    if (DataMdl)
        for (int i = 0, n = DataMdl->Node().GetCurDetailTablesCount(); i < n; ++i)
            c.DetailTables << DataMdl->Node().GetCurDetailTablesName(i);
    if (inputWindow)
        c.OwnTableName = CurrentTemplateText(QStringLiteral("TableName"));
    return c;
}

TControl* DesignWebBrowser(TControl* panel, bool create)
{
    for (int i = 0; i < panel->ControlCount(); ++i)
        if (panel->Controls(i)->Name().compare(QLatin1String("WebBrowser"), Qt::CaseInsensitive) == 0)
            return panel->Controls(i);
    if (!create)
        return nullptr;
    // Deleted first so that the name is free in the panel, which also owns the new browser.
    if (TComponent* other = panel->FindComponent(QStringLiteral("WebBrowser")))
        delete other;  // a component of that name that is not on the panel
    auto* browser = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TWebBrowser"), panel));
    browser->SetName(QStringLiteral("WebBrowser"));
    browser->SetParent(panel);
    return browser;
}

void InputDesignStore::BitBtnSaveDesignClick()
{
    TADOTable* rows = DataMdl->TableInputType;
    // An inactive table, an empty table and a row without a name all end here, before the design
    // is touched.
    if (!rows->Active() || rows->IsEmpty() || rows->FieldByName(QStringLiteral("InputTypeName"))->AsString().isEmpty()) {
        MessageBox(QStringLiteral("请在保存前在录入窗口栏里定义录入窗口名字!"), QStringLiteral("保存录入窗口"), MB_OK);
        return;
    }
    // The page is rebuilt from the caption on every load.
    if (TControl* browser = DesignWebBrowser(Parts.PanelInputDesign, false))
        delete browser;
    const QByteArray blob = SaveInputDesignToBlob(Parts, Context ? Context() : CurrentDesignBindingContext(false));
    // A row already being edited or inserted keeps its state, so a new row is posted as an insert.
    if (rows->State() != dsEdit && rows->State() != dsInsert)
        rows->Edit();
    // QBuffer needs an array it may modify, and the array has to outlive the stream.
    QByteArray copy = blob;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    rows->FieldByName(QStringLiteral("InputType"))->LoadFromStream(stream);
    rows->Post();
    SystemInfo.DesignModified = false;
    BitBtnLoadDesignClick();
}

void InputDesignStore::BitBtnLoadDesignClick()
{
    TADOTable* rows = DataMdl->TableInputType;
    if (!rows->Active() || rows->IsEmpty())
        return;
    TField* design = rows->FieldByName(QStringLiteral("InputType"));
    if (design->IsNull())
        return;
    // Runs after the checks above, so a row without a design leaves the window as it was.
    if (BeforeLoad)
        BeforeLoad();
    ClearInputDesign(Parts);
    ReadInputDesignBlob(design->AsBytes(), Parts);

    TControl* panel = Parts.PanelInputDesign;
    panel->SetVisible(true);
    if (!panel->Caption().isEmpty()) {
        TControl* browser = DesignWebBrowser(panel, true);
        SetPropValue(browser, QStringLiteral("Align"), QStringLiteral("alClient"));
        if (Navigate)
            Navigate(browser, DesignWebAddress(panel->Caption(), SystemInfo.LibPath));
        browser->SetEnabled(false);
        browser->SendToBack();
    }
    for (TComponent* container : Parts.Containers())
        ReplaceDBGrids(container);

    const DesignBindingContext context = Context ? Context() : CurrentDesignBindingContext(false);
    for (TComponent* container : Parts.Containers())
        for (int i = 0; i < container->ComponentCount(); ++i) {
            TComponent* c = container->Components(i);
            // The grid owns its row panel as a component; it is skipped so that it is not disabled
            // with the designed controls.
            if (c == Parts.DBCtrlGridDocTable->Panel())
                continue;
            if (IsDesignDataControl(c) || IsDesignGridOrNavigator(c))
                BindDesignControlFromHint(c, context);
            auto* control = dynamic_cast<TControl*>(c);
            const bool page = c->InheritsFrom(QStringLiteral("TTabSheet"));
            if (control && !page && c->Name().compare(QLatin1String("WebBrowser"), Qt::CaseInsensitive) != 0)
                control->SetEnabled(false);
        }
    // The row panel counts as one component: a count of 1 means an empty grid, which is hidden,
    // and two designed controls make 3, which shows it.
    Parts.DBCtrlGridDocTable->SetVisible(Parts.DBCtrlGridDocTable->ComponentCount() > 1);
    int pages = 0;
    for (int i = 0; i < Parts.PageControlInput->ControlCount(); ++i)
        if (Parts.PageControlInput->Controls(i)->InheritsFrom(QStringLiteral("TTabSheet"))) {
            ++pages;
            Parts.PageControlInput->Controls(i)->SetEnabled(true);
        }
    Parts.PageControlInput->SetVisible(pages > 0);
    panel->SetBounds(0, 0, panel->Width(), panel->Height());
    SystemInfo.DesignModified = false;
    Parts.InputBackGround->SetEnabled(false);
    Parts.ImageDocTable->SetEnabled(false);
    if (AfterLoad)
        AfterLoad();
}
