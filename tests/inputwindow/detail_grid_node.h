#pragma once
// The master-detail node (Goods with its Orders) whose input window holds
// one grid over the detail table Orders.
#include "../dataview/node_page_fixture.h"

#include "inputdesign/design_blob.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/views.h"

class DetailGridNode : public NodePage {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePage::SetUp();
        if (IsSkipped())
            return;
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        parts.PanelInputDesign->SetBounds(0, 0, 500, 300);
        auto* grid = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBGridEh"), parts.PanelInputDesign));
        grid->SetName(QStringLiteral("DDBGridEh0"));
        grid->SetParent(parts.PanelInputDesign);
        grid->SetBounds(10, 10, 450, 200);
        grid->SetHint(QStringLiteral("Orders;"));
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (4, :N, :B)",
                     {{"N", QStringLiteral("明细录入")}, {"B", WriteInputDesignBlob(parts)}});
        prepareOrders();
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kMasterDetail);
        ASSERT_TRUE(doc().Active());
        reopenObjectLists();
    }
    // The order rows of the test, written before the node opens.
    virtual void prepareOrders() {}
};
