// The detail-table dialog in the real main window, on a library file and a
// server library: adding, linking and removing detail tables, their pages,
// pick lists, input help and rules, and what "保存" and "取消" leave behind.
#include "dataview/drop_down_combo.h"
#include "core/record_rules.h"
#include "core/current_node.h"
#include "platform/errors.h"
#include "platform/db/dataset.h"
#include "dataview/form_detail_table.h"
#include "dataview/input_help_panel.h"
#include "dataview/node_settings_ui.h"
#include "node_settings_fixture.h"
#include "platform/editor/code_editor.h"

#include <QAction>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

// Drives the detail-table dialog from the main window's menu. Each test passes a function that
// plays the user while the dialog is open, and then looks at the main window, the settings tree or
// the library.
class DetailTableDialog : public NodeSettings {
protected:
    // The drive function gets the open dialog and returns its result code. It calls the handlers
    // of the save and cancel buttons itself where a test depends on what they do.
    void showDialog(const std::function<int(TFormDetailTable&)>& drive)
    {
        withWindow<TFormDetailTable>("FormDetailTable", [this] { form->PopMenuDetailTable->trigger(); }, drive);
    }
    static void selectDetail(TFormDetailTable& d, const QString& name) { choose(d.ListBoxDetailTables, name); }
    static void showPage(TFormDetailTable& d, QWidget* page) { d.PageControlDetailTables->setCurrentWidget(page); }
    // Reads the tabs of the main window, not of the dialog, so it shows which changes take effect
    // while the dialog is still open.
    QStringList detailTabs() const
    {
        QStringList out;
        for (int i = 0; i < form->PageControlDetailTable->count(); ++i)
            out << form->PageControlDetailTable->tabText(i);
        return out;
    }
    // A long statement: kept in the SQL store, not in the tree.
    QString longStatement() const
    {
        // The padding brings the statement to 278 characters. The condition still holds for any
        // ordinary remark, so the statement also works as a real query.
        return "SELECT * FROM Notes WHERE Remark <> '" + QString(240, QLatin1Char('x')) + "'";
    }
};

// Follows one detail table all the way: chosen, linked, given a caption and columns, saved, read
// back from the library, and finally shown when the node is opened again.
TEST_P(DetailTableDialog, AnAddedTableIsLinkedAndShownOnItsPage)
{
    open(kGoods);
    const QString orders = table("Orders");
    showDialog([&](TFormDetailTable& d) {
        EXPECT_TRUE(items(d.ListBoxDetailTables).isEmpty());
        EXPECT_TRUE(items(d.ListBoxTables).contains(orders));
        // The library's own Template table must not be offered as a detail table.
        EXPECT_FALSE(items(d.ListBoxTables).contains(table("Template")));
        choose(d.ListBoxTables, orders);
        d.ButtonToRightClick();
        // The data set and the page exist at once, so its fields can be picked.
        EXPECT_FALSE(items(d.ListBoxTables).contains(orders));
        EXPECT_EQ(detailTabs(), QStringList({orders}));
        selectDetail(d, orders);
        // The master can be the main table or a detail table. A newly added table starts out
        // linked to the main table, as the next check shows.
        EXPECT_EQ(items(d.ComboBoxDataSet), QStringList({"(主表)", orders}));
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesMasterTable(orders), QStringLiteral("(主表)"));
        choose(d.ComboBoxMasterFields, field("ID"));
        // The list of detail fields is filled when it drops down, so this has to run before a
        // field is chosen from it.
        d.ComboBoxDetailFieldsDropDown();
        choose(d.ComboBoxDetailFields, field("GoodsID"));
        d.ButtonAddClick();
        // The dialog shows a link as one text, while the settings keep its two sides apart, as
        // master fields and index field names.
        EXPECT_EQ(items(d.ListBoxMastDetail), QStringList({field("ID") + "-" + field("GoodsID")}));
        d.EditPageCaption->setText("订单");
        d.EditPageCaptionChange();
        d.CheckBoxAutoMDO->setChecked(true);
        d.CheckBoxAutoMDOClick();
        // Only this one button is switched off. The checks on the stored settings expect nbDelete
        // to be hidden and nbInsert to remain visible.
        d.CheckListBoxDBNavigator->item(5)->setCheckState(Qt::Unchecked);  // "删除记录"
        showPage(d, d.TabSheetFields);
        EXPECT_TRUE(items(d.ListBoxFields1).contains(field("Amount")));
        choose(d.ListBoxFields1, field("Amount"));
        d.ButtonAddItemClick();
        EXPECT_EQ(items(d.ListBoxFields2), QStringList({field("Amount")}));
        d.ButtonSaveClick();
        return int(mrOk);
    });
    // Stored: read back from the library column through the accessors.
    readStoredTree(kGoods, "DetailTable", *form->TreeViewDetailTable());
    // The tree has just been filled again from the library column, so from here on the accessors
    // report what was saved and not what the dialog left in memory.
    ASSERT_EQ(DataMdl->Node().GetCurDetailTablesCount(), 1);
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesMasterFields(orders), field("ID"));
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesIndexFieldNames(orders), field("GoodsID"));
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesPageCaption(orders), QStringLiteral("订单"));
    EXPECT_TRUE(DataMdl->Node().GetCurDetailTablesAutoMDO(orders));
    EXPECT_FALSE(DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(orders, "nbDelete"));
    EXPECT_TRUE(DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(orders, "nbInsert"));
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesFieldName(orders, 0), field("Amount"));
    // Opened again, the node shows the page, linked to the master record.
    open(kClass);
    // Another node was opened in between, so the page has to be built anew from the stored
    // settings instead of being left over from the dialog.
    open(kGoods);
    ASSERT_TRUE(doc().Locate("ID", 1));
    EXPECT_EQ(detailTabs(), QStringList({"订单"}));
    TDataSet* detail = DataMdl->FindDetailAdoTable(orders);
    ASSERT_NE(detail, nullptr);
    // The link between ID and GoodsID limits the detail to the orders of the master record with ID
    // 1.
    EXPECT_EQ(detail->RecordCount(), 2);
    TDBGridEh* grid = form->GetCurDetailTablesDBGrid(orders);
    ASSERT_NE(grid, nullptr);
    // Only the picked field becomes a column; the other fields of the table don't appear in the
    // grid.
    ASSERT_EQ(grid->Columns.Count(), 1);
    EXPECT_EQ(grid->Columns[0]->FieldName(), field("Amount"));
}

TEST_P(DetailTableDialog, ATableAlreadyChosenIsNotOfferedAgain)
{
    // Gives the node a connection of its own. This has to happen before the node is opened,
    // because the dialog starts from the connection the node was opened with.
    updateTemplate("UPDATE Template SET [Connection]=:C, [TableName]='Stock' WHERE ID=2", {{"C", outsideConnection()}});
    open(kGoods);
    const QString orders = table("Orders");
    showDialog([&](TFormDetailTable& d) {
        // Showing lists the node's own connection, here the outside one.
        EXPECT_EQ(items(d.ListBoxTables), QStringList({table("Stock")}));
        // A real click, so that the list is refilled from the library's own tables as it would be
        // for a user.
        d.RadioInside->click();
        EXPECT_TRUE(items(d.ListBoxTables).contains(orders));
        // The table that holds long statements belongs to the library itself and is not offered.
        EXPECT_FALSE(items(d.ListBoxTables).contains(table("SQLList")));
        choose(d.ListBoxTables, orders);
        d.ButtonToRightClick();
        EXPECT_FALSE(items(d.ListBoxTables).contains(orders));
        // "系统外部" on a node with its own connection offers all its tables.
        d.RadioOutside->click();
        EXPECT_TRUE(d.ButtonSelectLib->isEnabled());
        // The connection is displayed to the user, so its secret part must not appear in the text.
        EXPECT_FALSE(d.Editdestination->text().contains(secret()));
        EXPECT_EQ(items(d.ListBoxTables), QStringList({table("Stock")}));
        // Switching back fills the list again from the database. The table chosen earlier must be
        // left out once more, or it could be added twice.
        d.RadioInside->click();
        EXPECT_FALSE(items(d.ListBoxTables).contains(orders));
        return int(mrCancel);
    });
}

// Two rounds of the dialog: the first saves a statement as a detail, the second removes it and
// cancels. Both the settings and the stored statement have to survive the second round.
TEST_P(DetailTableDialog, ARemovedSqlDetailComesBackWhenTheRemovalIsCancelled)
{
    open(kMasterDetail);
    const QString sql = longStatement();
    showDialog([&](TFormDetailTable& d) {
        d.EditSQL->setText("  " + sql + "\n");
        d.ButtonSQLToRightClick();
        EXPECT_EQ(d.EditSQL->text(), sql) << "the text is trimmed and kept";
        // A detail made from a statement goes by the statement itself, which is also the key used
        // to select it and to find its data set.
        EXPECT_EQ(items(d.ListBoxDetailTables).last(), sql);
        d.ButtonSaveClick();
        return int(mrOk);
    });
    // Counted between the two rounds, as the figure that the cancelled removal must leave
    // unchanged.
    const int rows = sqlListRows();
    EXPECT_GE(rows, 1) << "a long statement lives in the SQL store";
    EXPECT_EQ(detailTabs().size(), 3);
    showDialog([&](TFormDetailTable& d) {
        selectDetail(d, sql);
        // Emptied first, so that the text found there afterwards can only have come from the
        // removal.
        d.EditSQL->setText(QString());
        d.ButtonToLeftClick();
        EXPECT_EQ(d.EditSQL->text(), sql) << "a statement goes back into the editor";
        EXPECT_FALSE(items(d.ListBoxTables).contains(sql));
        // The page disappears at once, before anything is saved. The stored statement may not be
        // deleted that early, since cancelling has to bring the detail back.
        EXPECT_EQ(detailTabs().size(), 2);
        d.ButtonCancelClick();
        return int(mrCancel);
    });
    EXPECT_EQ(sqlListRows(), rows) << "the cancelled removal deleted nothing";
    open(kClass);
    open(kMasterDetail);
    EXPECT_EQ(detailTabs().size(), 3);
    TDataSet* ds = DataMdl->FindDetailAdoTable(sql);
    ASSERT_NE(ds, nullptr);
    // An active data set shows that the full statement was found again and could be run.
    EXPECT_TRUE(ds->Active());
}

// Cancelling affects two things differently: the settings go back to their stored state at once,
// while the page already created stays until the node is opened again.
TEST_P(DetailTableDialog, CancelDropsTheSettingsButLeavesThePageUntilTheNodeOpensAgain)
{
    open(kGoods);
    const QString orders = table("Orders");
    showDialog([&](TFormDetailTable& d) {
        choose(d.ListBoxTables, orders);
        d.ButtonToRightClick();
        selectDetail(d, orders);
        // A pair added and deleted again leaves both keys empty, not absent.
        choose(d.ComboBoxMasterFields, field("ID"));
        d.ComboBoxDetailFieldsDropDown();
        choose(d.ComboBoxDetailFields, field("GoodsID"));
        d.ButtonAddClick();
        // Deleting works on the selected pair, so the row has to be made current first.
        d.ListBoxMastDetail->setCurrentRow(0);
        d.ButtonDelClick();
        TTreeNode* node = DataMdl->Node().GetNodeOfTableORSQL(orders);
        for (const char* key : {"MasterFields", "IndexFieldNames"}) {
            TTreeNode* k = FindChildNode(*form->TreeViewDetailTable()->Items(), node, key);
            // Each key must still be there with exactly one child, whose value is empty. The test
            // for null comes first because the lookup may find nothing.
            EXPECT_TRUE(k && k->Count() == 1 && KeyValue(k).isEmpty()) << key;
        }
        d.ButtonCancelClick();
        return int(mrCancel);
    });
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesCount(), 0) << "the tree is read back as stored";
    // The node had no detail settings before, and its column still holds no value, so neither
    // adding the table nor cancelling wrote to the library.
    EXPECT_FALSE(templateColumn(kGoods, "DetailTable").isValid());
    // The page outlives its settings here; the empty tab list after opening the node again shows
    // when it goes.
    EXPECT_EQ(detailTabs(), QStringList({orders}));
    open(kClass);
    open(kGoods);
    EXPECT_TRUE(detailTabs().isEmpty());
}

// Covers both kinds of rule for a detail table: formulas that calculate a field, and named
// conditions that a record has to meet.
TEST_P(DetailTableDialog, CalculationAndValidationRules)
{
    open(kMasterDetail);
    const QString notes = QStringLiteral("Notes");
    showDialog([&](TFormDetailTable& d) {
        selectDetail(d, notes);
        showPage(d, d.TabSheetCalc);
        choose(d.ComboBoxFields, field("GoodsID"));
        d.ComboBoxFieldsChange();
        // The dialog puts the field name and the equals sign in front of the formula itself, so a
        // formula containing one is refused and nothing is stored.
        d.MemoCompExp->setPlainText("a=b");
        dialogs->expectMessage("公式设置不需要=号", IDOK, QStringLiteral("设置错误"));
        d.ButtonSaveExpClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRCCount(notes), 0);
        // Saving a second formula for the same field replaces the first. One rule remains,
        // GoodsID=ID*3, and not two that compete.
        for (const char* formula : {"ID*2", "ID*3"}) {
            d.MemoCompExp->setPlainText(formula);
            d.ButtonSaveExpClick();
        }
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRCCount(notes), 1);
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRCString(notes, 0), field("GoodsID") + "=ID*3");
        d.ComboBoxFieldsChange();
        // Choosing the field again shows only the part after the equals sign, in the form in which
        // it was typed.
        EXPECT_EQ(d.MemoCompExp->toPlainText(), QStringLiteral("ID*3"));
        d.ButtonDelExpClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRCCount(notes), 0);

        showPage(d, d.TabSheetValid);
        // The answer to the name prompt is queued before the click that asks for it.
        dialogs->expectInput("请为该验证输入一个名称", QStringLiteral("备注检查"));
        d.ButtonAddSelectClick();
        choose(d.ListBoxRecordFilt, QStringLiteral("备注检查"));
        // The condition can't be added until field, comparison, value and end mark are chosen,
        // which is why the same button is checked again below.
        EXPECT_FALSE(d.ButtonAddFilt->isEnabled());
        // The builder offers only what the rule evaluator judges: one
        // comparison of numbers, no link words, no quoted texts.
        EXPECT_EQ(items(d.RelativeComb), QStringList({"=", ">", ">=", "<", "<="}));
        EXPECT_EQ(items(d.LinkComb), QStringList({QStringLiteral("<结束>")}));
        choose(d.FieldComb, field("GoodsID"));
        choose(d.RelativeComb, ">=");
        d.VariableComb->setEditText("2");
        choose(d.LinkComb, QStringLiteral("<结束>"));
        EXPECT_TRUE(d.ButtonAddFilt->isEnabled());
        d.ButtonAddFiltClick();
        // The builder puts a space before the condition. It is kept when the rule is saved and
        // follows the dash after the rule's name.
        EXPECT_EQ(d.SQLMemo->toPlainText(), " " + field("GoodsID") + " >= 2");
        d.ButtonSaveSelectClick();
        {
            // The built rule is judged on the detail table's records instead
            // of failing every save of them.
            const QStringList rules{DataMdl->Node().GetCurDetailTablesRVString(notes, 0)};
            // Runs a query on the library and applies the stored rule to its records one by one,
            // on the detail side, as a save of such a record would.
            const auto judge = [&](const QString& select) {
                TADOQuery rows;
                rows.setConnection(&db());
                rows.SQL.setText(select);
                rows.Open();
                for (rows.First(); !rows.Eof(); rows.Next())
                    RunValidRules(rows, rules, {RuleSide::Detail, QString()});
            };
            EXPECT_NO_THROW(judge("SELECT * FROM Notes"));  // GoodsID 2, 3, 3
            // The query below replaces GoodsID with the constant 1. Since 1 >= 2 is false, the
            // rule shows its message and then aborts.
            dialogs->expectMessage(QStringLiteral("不符合条件:"), IDOK, QStringLiteral("验证失败"));
            EXPECT_THROW(judge("SELECT ID, 1 AS " + field("GoodsID") + ", Remark FROM Notes WHERE ID = 1"), EAbort);
        }
        d.SQLMemo->setPlainText(" " + field("Remark") + " <> ''");
        // The name is still selected, so this overwrites the condition under it instead of adding
        // a second rule. A condition typed by hand may compare texts, which the builder does not
        // offer.
        d.ButtonSaveSelectClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRVCount(notes), 1) << "saved twice under one name";
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRVString(notes, 0), "备注检查- " + field("Remark") + " <> ''");
        d.ListBoxRecordFiltClick();
        // Selecting a rule loads its text, and until that is changed there is nothing to save.
        EXPECT_FALSE(d.ButtonSaveSelect->isEnabled());
        d.ButtonDelSelectClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesRVCount(notes), 0);
        return int(mrCancel);
    });
}

// Two kinds of help for one field, a fixed list of items and a lookup in another table, including
// parameters that are filled from the master record.
TEST_P(DetailTableDialog, PickListsAndInputHelpOfADetailField)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Locate("ID", 1));  // Apple, Qty 3
    const QString notes = QStringLiteral("Notes");
    const QString remark = field("Remark");
    showDialog([&](TFormDetailTable& d) {
        selectDetail(d, notes);
        // Pick items, one a line, written when the memo is left.
        showPage(d, d.TabSheetSelHelp);
        choose(d.ComboBoxSelHlpField, remark);
        // The empty line in the middle counts as an item, so there are three and sour has index 2.
        d.MemoSelItems->setPlainText("ripe\n\nsour");
        // Setting the text from code leaves the document marked as unmodified. The flag is set by
        // hand to stand for typing, since the items are written on leaving only after a change.
        d.MemoSelItems->document()->setModified(true);
        d.MemoSelItemsExit();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItemsCount(notes, remark), 3);
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItem(notes, remark, 2), QStringLiteral("sour"));

        // A table as help source, the help field, a shown field and a replacement.
        showPage(d, d.TabSheetInputHelp);
        choose(d.ComboBoxHlpField, remark);
        d.ComboBoxHlpFieldChange();
        TInputHelpSourcePanel& p = *d.Panel;
        EXPECT_FALSE(items(p.ComboBoxSelTable).contains(table("Template")));
        // The case of the table name may differ between the engines, so it is ignored here and in
        // the comparisons with GOODS below.
        choose(p.ComboBoxSelTable, table("Goods"), Qt::CaseInsensitive);
        d.ComboBoxSelTableChange();
        p.ChooseHelpField(field("Name"));
        p.TickField(field("Qty"));
        // Rows count from 0, so row 1 is GoodsID. The field chosen next becomes its replacement:
        // GoodsID is to take its value from ID of the help table.
        p.SelectCell(1, 2);  // the second field of Notes, GoodsID
        p.ReplaceComboChosen(field("ID"));
        d.ButtonSaveCurFieldHlpClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpTableName(notes, remark).toUpper(), QStringLiteral("GOODS"));
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpFieldName(notes, remark), field("Name"));
        // Only Qty was ticked by hand. The help field Name counts as a shown field too, which
        // makes two.
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(notes, remark), 2);
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceByFieldName(notes, remark, field("GoodsID")), field("ID"));

        // An SQL source whose parameter only the master has takes the master's value.
        p.SetSql("SELECT * FROM Goods WHERE Qty > :Qty");
        d.ButtonUseSQLClick();
        // Notes has no field Qty, so the parameter takes its value from the master record located
        // at the start, Apple with 3.
        EXPECT_EQ(DataMdl->ADODataSetother->RecordCount(), 2) << "Pear and Plum, above Apple's 3";
        // Remembered before the faulty statement, so that its failure can be shown to leave the
        // lists alone.
        const QStringList fields = items(p.ComboBoxSelField);
        p.SetSql("SELECT * FROM Goods WHERE Qty > :NoSuchField");
        dialogs->expectMessage("NoSuchField", IDOK, QStringLiteral("SQL语句参数错误"));
        d.ButtonUseSQLClick();
        EXPECT_EQ(items(p.ComboBoxSelField), fields) << "the lists keep their contents";

        // Choosing the field again shows what was saved.
        p.ClearWorkArea();
        // The work area was cleared just before, so everything checked below must have been read
        // from the saved settings.
        d.ComboBoxHlpFieldChange();
        EXPECT_EQ(p.ChosenTable().toUpper(), QStringLiteral("GOODS"));
        EXPECT_EQ(p.HelpField(), field("Name"));
        EXPECT_EQ(p.TickedFields(), QStringList({field("Name"), field("Qty")}));
        EXPECT_EQ(p.ReplaceRows().value(1).second, field("ID"));
        d.ButtonRemoveHlpClick();
        EXPECT_EQ(DataMdl->Node().GetCurDetailTablesInputHelpFieldsCount(notes), 0);
        return int(mrCancel);
    });
}

// Runs every test of this suite twice, once on each engine, since the dialog must behave the same
// on a library file and on a server.
INSTANTIATE_TEST_SUITE_P(Engines, DetailTableDialog, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);
