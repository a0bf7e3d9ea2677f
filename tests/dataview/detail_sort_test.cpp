// Title clicks on a detail grid sort the detail data set the grid tools act on.
#include "node_page_fixture.h"

TEST_F(NodePageFixture, DetailGridTitleClicksSortTheCurrentDetailDataSet)
{
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        open(kMasterDetail);
    }
    TDBGridEh* grid = form->GetCurDetailTablesDBGrid("Orders");
    ASSERT_NE(grid, nullptr);
    form->SetProcAndEvent(grid);  // entering the grid
    ASSERT_TRUE(grid->OnTitleClick);
    TDataSet* orders = SystemInfo.CurDataSet;
    ASSERT_NE(orders, nullptr);
    auto amounts = [orders] {
        QStringList out;
        for (int r = 0; r < orders->rowCount(); ++r)
            out << orders->textAt(r, orders->FieldByName("Amount")->Index());
        return out;
    };
    ASSERT_EQ(amounts(), (QStringList{"10", "20"}));  // the orders of the first goods row
    TColumnEh* amount = grid->Columns.FindByFieldName("Amount");
    ASSERT_NE(amount, nullptr);
    grid->OnTitleClick(amount);
    EXPECT_EQ(orders->Sort(), QStringLiteral("Amount ASC "));
    grid->OnTitleClick(amount);
    EXPECT_EQ(orders->Sort(), QStringLiteral("Amount DESC"));
    EXPECT_EQ(amount->Title().Caption, QStringLiteral("Amount↓"));
    EXPECT_EQ(amounts(), (QStringList{"20", "10"}));
    // The master grid's clicks still sort Tabledoc only.
    form->DBGridDocsTitleClick(form->DBGridDocs->Columns.FindByFieldName("Qty"));
    EXPECT_EQ(doc().Sort(), QStringLiteral("Qty ASC "));
    EXPECT_EQ(orders->Sort(), QStringLiteral("Amount DESC"));

    // Clicking a detail title while the master grid is the current one sorts
    // the detail data set, not Tabledoc.
    SystemInfo.CurGrid = form->DBGridDocs;
    SystemInfo.CurDataSet = &doc();
    grid->OnTitleClick(amount);
    EXPECT_EQ(orders->Sort(), QStringLiteral("Amount ASC "));
    EXPECT_EQ(doc().Sort(), QStringLiteral("Qty ASC "));
    EXPECT_EQ(SystemInfo.CurDataSet, orders);
}
