// The editors of the node data page on a real library (SQLite and
// PostgreSQL): named record and field filters, field calculators, the
// compound filter and the formula rules. What they store is what the data
// page's combos and the record events use.
#include "../support/test_library.h"
#include "dataview/form_cv.h"
#include "dataview/form_filter_editors.h"
#include "dataview/grid_filter_tools.h"
#include "dataview/drop_down_combo.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Selects an entry the way a user does. setCurrentIndex alone does not emit activated, which Qt
// keeps for user choices, so the signal is emitted by hand and the handlers connected to it run. A
// missing text fails here and leaves the combo unchanged, but the assertion returns only from this
// helper, so the calling test goes on.
void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Requires exactly one row with this text, so a duplicate entry fails as well as a missing one. It
// only moves the current row; where a window's click handler matters, the test calls it
// afterwards.
void chooseRow(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->setCurrentItem(items[0]);
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList texts(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Fixture for the editor tests: node 1 shows a four-row goods table, and the helpers read results
// both from the page (shown, gridFields) and straight from the database (templateText, totals).
// Comparing the two tells what an editor applied from what it stored.
class DataEditors : public LibraryTest {
protected:
    // Answers for the windows, inputs and messages a test will cause. An expectation has to be
    // queued before the call that raises the dialog.
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the library is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows below give total no value, so it starts as NULL, and a row no calculator has
        // touched can be told from one that was calculated.
        library().Execute("CREATE TABLE goods (id int PRIMARY KEY, name varchar(50), qty int, price float, total float)");
        // The quote in O'Hara makes the filter tests prove that text values are escaped. The
        // quantities 3, 8, 12 and 5 fall on different sides of the limits used later (4, 10 and
        // 12).
        library().Execute("INSERT INTO goods (id, name, qty, price) VALUES (1, 'Apple', 3, 1.5), (2, 'Pear', 8, 2.0),"
                          " (3, 'Plum', 12, 0.5), (4, 'O''Hara', 5, 1.0)");
        // Both visibility flags take the one bound value V. The row is written before openNode, so
        // that the page opens with these settings.
        library().Execute("UPDATE [Template] SET [NodeVisible]=:V, [GridVisible]=:V, [ReType]=0, [TableName]='goods' WHERE [ID]=1",
                          {{"V", true}});
        openNode(1);
        form->UpdateDocTable();
        ASSERT_TRUE(doc().Active());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a skipped or failed SetUp, so dm may still be null.
        // The data set is closed before the base class takes its own things down.
        if (dm)
            dm->Tabledoc->Close();
        LibraryTest::TearDown();
    }

    TADOQuery& doc() { return *dm->Tabledoc; }
    // Reads the rows as the data set presents them, so an active filter shortens the result.
    QStringList shown(const QString& field)
    {
        QStringList out;
        for (int r = 0; r < doc().rowCount(); ++r)
            out << doc().textAt(r, doc().FieldByName(field)->Index());
        return out;
    }
    // Reads the stored setting from the table rather than from the form. The column name goes in
    // as text because an identifier cannot be a bound parameter.
    QString templateText(const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM [Template] WHERE ID=1").arg(QLatin1String(column))).toString();
    }
    // Uses a query of its own, so the grid's filter has no effect and all four rows come back in
    // id order. NULL becomes "-", and 16.0 becomes "16".
    QStringList totals()
    {
        QStringList out;
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(QStringLiteral("SELECT total FROM goods ORDER BY id"));
        q.Open();
        for (; !q.Eof(); q.Next())
            out << (q.Fields[0]->IsNull() ? QStringLiteral("-") : QString::number(q.Fields[0]->AsFloat()));
        return out;
    }
    QStringList gridFields()
    {
        QStringList out;
        for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
            out << form->DBGridDocs->Columns[i]->FieldName();
        return out;
    }
    // Opens a window through a launcher and drives it.
    template <class Form>
    void in(QAction* launcher, const char* name, const std::function<void(Form&)>& drive)
    {
        // The drive function runs only when the window opens, inside the trigger call below, which
        // is why capturing it by reference is enough. The cast is unchecked: name and Form must
        // denote the same window. Failed expectations inside drive still count for the test.
        dialogs.expectModal(QString::fromLatin1(name), [&](QDialog& d) {
            drive(static_cast<Form&>(d));
            return int(mrOk);
        });
        launcher->trigger();
    }
    // One condition of a filter window's builder.
    static void condition(TFilterConditionDialog& w, const QString& field, const QString& op, const QString& value,
                          const QString& link)
    {
        // Clears the link left by the previous condition. The add button needs a link, so with an
        // old one still chosen the check that it is disabled would fail.
        w.LinkComb->setCurrentIndex(-1);
        choose(w.FieldComb, field);
        choose(w.RelativeComb, op);
        // The value is typed rather than picked, so it need not be in the drop-down list.
        w.VariableComb->setEditText(value);
        EXPECT_FALSE(w.ButtonAddFilt->isEnabled());
        // Choosing the link is the last missing piece; it enables the add button. "And" or "or"
        // announces a further condition, "<结束>" ends the expression.
        choose(w.LinkComb, link);
        EXPECT_TRUE(w.ButtonAddFilt->isEnabled());
        w.ButtonAddFiltClick();
    }
};

// Follows one filter through its whole life: built and tested in the editor, stored in RecordFilt,
// applied from the page's combo, then deleted.
TEST_P(DataEditors, ARecordFilterMadeInItsEditorIsListedAndAppliedByTheDataPage)
{
    // A node without filters opens with the combo hidden.
    EXPECT_TRUE(form->ComboBoxRecordFilt->isHidden());
    in<TFormRecFilt>(form->SpeedButtonDocRecFilt, "FormRecFilt", [&](TFormRecFilt& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("记录筛选设置"));
        EXPECT_EQ(w.ListBoxRecordFilt->count(), 0);
        EXPECT_EQ(texts(w.LinkComb), (QStringList{"And", "or", "<结束>"}));
        // The name is asked during ButtonAddSelectClick, so the answer has to be waiting before
        // that call.
        dialogs.expectInput(QStringLiteral("请为该筛选输入一个名称："), QStringLiteral("多或奥"));
        w.ButtonAddSelectClick();
        EXPECT_EQ(w.ChosenName(), QStringLiteral("多或奥"));
        // The value list holds every value of the field.
        choose(w.FieldComb, QStringLiteral("name"));
        w.VariableCombDropDown();
        EXPECT_EQ(w.VariableComb->count(), 4);
        condition(w, QStringLiteral("name"), QStringLiteral("="), QStringLiteral("O'Hara"), QStringLiteral("or"));
        // The first condition ended with "or", so the expression is incomplete and cannot be tried
        // yet.
        EXPECT_FALSE(w.ExeBtn->isEnabled());
        condition(w, QStringLiteral("qty"), QStringLiteral(">"), QStringLiteral("10"), QStringLiteral("<结束>"));
        EXPECT_TRUE(w.ExeBtn->isEnabled());
        // Quoting follows the field's type: the text O'Hara is put in quotes with its inner quote
        // doubled, while 10 for the numeric qty stays bare. Each condition starts with a space,
        // which is also stored.
        EXPECT_EQ(w.SQLMemo->toPlainText(), QStringLiteral(" name = 'O''Hara' or qty > 10"));
        EXPECT_FALSE(w.ButtonSaveSelect->isEnabled());
        dialogs.expectMessage(QStringLiteral("测试成功"), IDOK, QStringLiteral("测试筛选"));
        w.ExeBtnClick();
        // The trial run filters the page's own data set. Plum passes with 12 > 10 and O'Hara by
        // name; Apple (3) and Pear (8) meet neither condition.
        EXPECT_EQ(shown("name"), (QStringList{"Plum", "O'Hara"}));
        w.ButtonSaveSelectClick();
    });
    // A stored entry is the name, a "-", and then the expression exactly as the memo showed it,
    // leading space included.
    EXPECT_EQ(templateText("RecordFilt"), QStringLiteral("多或奥- name = 'O''Hara' or qty > 10"));
    EXPECT_TRUE(SystemInfo.LibModified);
    EXPECT_FALSE(form->ComboBoxRecordFilt->isHidden());  // the new filter can be chosen at once

    // Removes the filter left on by the trial run, so that the rows seen below can only come from
    // the choice in the combo.
    form->BitBtnFiltCancelClick();
    form->ComboBoxRecordFiltDropDown();
    ASSERT_EQ(texts(form->ComboBoxRecordFilt), QStringList{"多或奥"});
    form->ComboBoxRecordFilt->setCurrentIndex(0);
    form->ComboBoxRecordFiltClick();
    EXPECT_EQ(shown("name"), (QStringList{"Plum", "O'Hara"}));

    // Deleting the only filter leaves "Default", which shows every row.
    in<TFormRecFilt>(form->MenuInfoTableFilt, "FormRecFilt", [&](TFormRecFilt& w) {
        chooseRow(w.ListBoxRecordFilt, QStringLiteral("多或奥"));
        w.ListBoxRecordFiltClick();
        EXPECT_EQ(w.SQLMemo->toPlainText(), QStringLiteral(" name = 'O''Hara' or qty > 10"));
        w.ButtonDelSelectClick();
        EXPECT_EQ(w.ListBoxRecordFilt->count(), 0);
    });
    // Deleting the last filter does not empty the column: an entry named Default with nothing
    // after its "-" remains, and the page lists it like any other.
    EXPECT_EQ(templateText("RecordFilt"), QStringLiteral("Default-"));
    form->ComboBoxRecordFiltDropDown();
    ASSERT_EQ(texts(form->ComboBoxRecordFilt), QStringList{"Default"});
    form->ComboBoxRecordFilt->setCurrentIndex(0);
    form->ComboBoxRecordFiltClick();
    EXPECT_EQ(shown("name").size(), 4);
}

TEST_P(DataEditors, AFieldFilterMadeInItsEditorChoosesTheGridColumns)
{
    // The entry deliberately lacks the final ";" after qty. The node is opened again below so that
    // the page takes up the changed row.
    library().Execute("UPDATE [Template] SET [FieldFilt]='旧-name;qty' WHERE [ID]=1");
    openNode(1);
    in<TFormFieldFilt>(form->SpeedButtonDocFieldFilt, "FormFieldFilt", [&](TFormFieldFilt& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("字段显示筛选设置"));
        // A stored list whose last field lacks its ";" does not show that field.
        chooseRow(w.ListBoxFieldFilt, QStringLiteral("旧"));
        w.ListBoxFieldFiltClick();
        EXPECT_EQ(texts(w.ListBoxFields2), QStringList{"name"});
        // Since qty was not read from the stored list, it is still among the fields that can be
        // added.
        EXPECT_EQ(texts(w.ListBoxFields1), (QStringList{"id", "qty", "price", "total"}));

        dialogs.expectInput(QStringLiteral("请为该筛选输入一个名称："), QStringLiteral("简表"));
        w.ButtonAddSelectClick();
        EXPECT_FALSE(w.ButtonSaveSelect->isEnabled());
        // Each field leaves the left list when added and goes to the end of the right one, so the
        // order of adding, not the table's order, decides the column order.
        for (const char* f : {"qty", "name", "price"}) {
            chooseRow(w.ListBoxFields1, QString::fromLatin1(f));
            w.ButtonAddClick();
        }
        chooseRow(w.ListBoxFields2, QStringLiteral("price"));
        w.ButtonRemoveClick();
        EXPECT_EQ(texts(w.ListBoxFields2), (QStringList{"qty", "name"}));
        EXPECT_TRUE(w.ButtonSaveSelect->isEnabled());
        w.ButtonSaveSelectClick();
        w.ExeBtnClick();
        // The editor's execute button changes the grid behind it at once, while the window is
        // still open.
        EXPECT_EQ(gridFields(), (QStringList{"qty", "name"}));
    });
    // Saving the new entry leaves the old one as it was, missing ";" included. Entries are
    // separated by CR LF, and the new one has a ";" after every field.
    EXPECT_EQ(templateText("FieldFilt"), QStringLiteral("旧-name;qty\r\n简表-qty;name;"));

    form->ComboBoxFieldFiltDropDown();
    ASSERT_EQ(texts(form->ComboBoxFieldFilt), (QStringList{"旧", "简表"}));
    form->ComboBoxFieldFilt->setCurrentIndex(0);
    form->ComboBoxFieldFiltClick();
    // The page reads the unterminated entry as the editor does: qty is dropped and only name is
    // shown.
    EXPECT_EQ(gridFields(), QStringList{"name"});
    form->ComboBoxFieldFilt->setCurrentIndex(1);
    form->ComboBoxFieldFiltClick();
    EXPECT_EQ(gridFields(), (QStringList{"qty", "name"}));

    in<TFormFieldFilt>(form->MenuInfoTableFieldFielt, "FormFieldFilt", [&](TFormFieldFilt& w) {
        chooseRow(w.ListBoxFieldFilt, QStringLiteral("旧"));
        // Deletion goes by the current row; the list's click handler need not have run first.
        w.ButtonDelSelectClick();
        EXPECT_EQ(texts(w.ListBoxFieldFilt), QStringList{"简表"});
    });
    // The separator goes with the deleted entry, so the remaining text starts directly with the
    // next name.
    EXPECT_EQ(templateText("FieldFilt"), QStringLiteral("简表-qty;name;"));
}

TEST_P(DataEditors, ACalculatorMadeInItsEditorRunsFromTheDataPage)
{
    // Keeps Apple (qty 3) out of the grid. Its total then shows whether a run respected the filter
    // or went over the whole table.
    ApplyFilterText(doc(), QStringLiteral("qty > 4"));
    EXPECT_TRUE(form->ComboBoxFieldsoOption->isHidden());
    in<TFormFieldOption>(form->SpeedButtonFieldOption, "FormFieldOption", [&](TFormFieldOption& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("字段批量赋值设置"));
        EXPECT_EQ(texts(w.ListBoxOption), (QStringList{"+", "-", "*", "/", "(", ")", "&", "%"}));
        choose(w.ComboBoxFields, QStringLiteral("total"));
        // The formula is put together by double-clicking field and operator rows, each adding its
        // text to the memo: "qty", then "*", then "price".
        for (auto [list, item] : {std::pair{w.ListBoxFields, "qty"}, std::pair{w.ListBoxOption, "*"},
                                  std::pair{w.ListBoxFields, "price"}}) {
            chooseRow(list, QString::fromLatin1(item));
            emit list->itemDoubleClicked(list->currentItem());
        }
        EXPECT_EQ(w.MemoCompExp->toPlainText(), QStringLiteral("qty*price"));
        EXPECT_FALSE(w.ButtonSaveExp->isEnabled());
        // The test really updates the rows the grid shows.
        dialogs.expectMessage(QStringLiteral("公式定义正确！"), IDOK, QStringLiteral("计算字段公式定义"));
        w.ButtonFieldOptionTestClick();
        // Apple is filtered out and stays NULL. The others get 8 * 2 = 16, 12 * 0.5 = 6 and 5 * 1
        // = 5.
        EXPECT_EQ(totals(), (QStringList{"-", "16", "6", "5"}));
        EXPECT_TRUE(w.ButtonSaveExp->isEnabled());
        w.ButtonSaveExpClick();
        // A blank expression for a field without a calculator adds nothing.
        choose(w.ComboBoxFields, QStringLiteral("price"));
        EXPECT_EQ(w.MemoCompExp->toPlainText(), QString());
        // That nothing was added shows in the CompFieldExp check after the window, which finds the
        // total line alone.
        w.ButtonSaveExpClick();
        // "计算处理" updates every row, the grid's filter notwithstanding.
        library().Execute("UPDATE goods SET price = 2");
        dialogs.expectMessage(QStringLiteral("处理完毕！"), IDOK, QStringLiteral("处理操作"));
        w.ButtonFieldsOptionClick();
        // With every price at 2 the totals are 6, 16, 24 and 10. Apple is now calculated too,
        // although the filter qty > 4 is still set.
        EXPECT_EQ(totals(), (QStringList{"6", "16", "24", "10"}));
        EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("准备"));
    });
    EXPECT_EQ(templateText("CompFieldExp"), QStringLiteral("total=qty*price"));
    EXPECT_TRUE(SystemInfo.LibModified);
    EXPECT_FALSE(form->ComboBoxFieldsoOption->isHidden());

    // The data page lists it and runs it on the rows its filter admits.
    library().Execute("UPDATE goods SET price = 3");
    form->ComboBoxFieldsoOptionDropDown();
    // The first entry stands for all calculators, so the named ones start at index 1.
    ASSERT_EQ(texts(form->ComboBoxFieldsoOption), (QStringList{"所有计算字段...", "total"}));
    form->ComboBoxFieldsoOption->setCurrentIndex(1);
    dialogs.expectMessage(QStringLiteral("处理完毕！"));
    form->ComboBoxFieldsoOptionClick();
    // Price is now 3. Apple, outside the filter, keeps the 6 of the run before; the others become
    // 24, 36 and 15.
    EXPECT_EQ(totals(), (QStringList{"6", "24", "36", "15"}));

    in<TFormFieldOption>(form->MenuInfoTableFieldOption, "FormFieldOption", [&](TFormFieldOption& w) {
        choose(w.ComboBoxFields, QStringLiteral("total"));
        EXPECT_EQ(w.MemoCompExp->toPlainText(), QStringLiteral("qty*price"));
        w.ButtonDelExpClick();
    });
    // Unlike the record filters, the calculators leave no Default entry: the column becomes empty
    // and the combo is hidden again.
    EXPECT_EQ(templateText("CompFieldExp"), QString());
    EXPECT_TRUE(form->ComboBoxFieldsoOption->isHidden());
}

TEST_P(DataEditors, TheCompoundFilterPutsItsConditionsOnTheGrid)
{
    // Only queued here. The body runs at the button click below, after qty < 10 has been put on
    // the data set.
    dialogs.expectModal(QStringLiteral("FormRecFiltTemp"), [&](QDialog& d) {
        auto& w = static_cast<TFormRecFiltTemp&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("复合筛选"));
        choose(w.FieldComb, QStringLiteral("name"));
        EXPECT_EQ(w.VariableComb->currentText(), QStringLiteral("Apple"));  // the current record's value
        EXPECT_EQ(w.RelativeComb->currentText(), QStringLiteral("="));
        choose(w.LinkComb, QStringLiteral("or"));
        // Adds name = 'Apple' from the values the window filled in itself; only the field and the
        // link were chosen.
        w.ButtonAddFiltClick();
        EXPECT_FALSE(w.ExeBtn->isEnabled());
        condition(w, QStringLiteral("qty"), QStringLiteral(">="), QStringLiteral("12"), QStringLiteral("<结束>"));
        EXPECT_TRUE(w.ExeBtn->isEnabled());
        w.ExeBtnClick();
        return int(mrOk);
    });
    ApplyFilterText(doc(), QStringLiteral("qty < 10"));
    form->ToolButtonExeTempFilt->click();
    // Apple comes in by name and Plum by qty >= 12. Plum would be missing if the earlier qty < 10
    // were still combined with the new conditions.
    EXPECT_EQ(shown("name"), (QStringList{"Apple", "Plum"}));  // the old filter is replaced
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("当前记录数 2"));
    // The grid's popup item opens the same window.
    dialogs.expectModal(QStringLiteral("FormRecFiltTemp"), [](QDialog&) { return int(mrCancel); });
    form->PopMenuTempFilt->trigger();
}

// Defines a calculation and a validation in one window, then checks both through real saves,
// before and after the validation is deleted.
TEST_P(DataEditors, FormulaRulesMadeInTheRuleEditorApplyToTheNextSave)
{
    in<TFormCV>(form->ToolButtonCV, "FormCV", [&](TFormCV& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("记录计算与验证"));
        EXPECT_EQ(w.PageControl->tabText(0), QStringLiteral("记录计算设定"));
        EXPECT_EQ(w.PageControl->tabText(1), QStringLiteral("记录验证设定"));
        // Only what the evaluator judges is offered.
        EXPECT_EQ(texts(w.RelativeComb), (QStringList{"=", ">", ">=", "<", "<="}));
        // The text field name is missing: conditions here are offered for the numeric fields only.
        EXPECT_EQ(texts(w.FieldComb), (QStringList{"id", "qty", "price", "total"}));
        choose(w.ComboBoxFields, QStringLiteral("total"));
        w.MemoCompExp->setPlainText(QStringLiteral("qty*price"));
        w.ButtonSaveExpClick();

        dialogs.expectInput(QStringLiteral("请为该验证输入一个名称："), QStringLiteral("数量上限"));
        w.ButtonAddSelectClick();
        choose(w.FieldComb, QStringLiteral("qty"));
        choose(w.RelativeComb, QStringLiteral("<="));
        // This builder has no link to choose, so the value is the last thing the add button waits
        // for.
        EXPECT_FALSE(w.ButtonAddFilt->isEnabled());
        w.VariableComb->setEditText(QStringLiteral("100"));
        EXPECT_TRUE(w.ButtonAddFilt->isEnabled());
        w.ButtonAddFiltClick();
        EXPECT_EQ(w.SQLMemo->toPlainText(), QStringLiteral(" qty <= 100"));
        EXPECT_TRUE(w.ButtonSaveSelect->isEnabled());
        w.ButtonSaveSelectClick();
    });
    // Calculations are stored as field=expression in RecC, validations as name, "-" and condition
    // in RecV.
    EXPECT_EQ(templateText("RecC"), QStringLiteral("total=qty*price"));
    EXPECT_EQ(templateText("RecV"), QStringLiteral("数量上限- qty <= 100"));
    EXPECT_TRUE(SystemInfo.LibModified);

    // Active at once: the next save is judged and calculated.
    doc().First();
    doc().Edit();
    doc().FieldByName(QStringLiteral("qty"))->setAsInteger(200);
    dialogs.expectMessage(QStringLiteral("不符合条件: qty <= 100"), IDOK, QStringLiteral("验证失败"));
    // A rejected save shows the message and then throws EAbort. The record stays in edit mode, so
    // the next lines can correct qty and post again without another Edit.
    EXPECT_THROW(doc().Post(), EAbort);
    doc().FieldByName(QStringLiteral("qty"))->setAsInteger(10);
    doc().Post();
    // The saved quantity passes the limit, and total is worked out during the save: 10 * 1.5 = 15.
    EXPECT_EQ(totals().first(), QStringLiteral("15"));

    // Deleting the last validation leaves "Default-", which judges nothing.
    in<TFormCV>(form->MenuItemCV, "FormCV", [&](TFormCV& w) {
        ASSERT_EQ(texts(w.ListBoxRecordFilt), QStringList{"数量上限"});
        chooseRow(w.ListBoxRecordFilt, QStringLiteral("数量上限"));
        w.ListBoxRecordFiltClick();
        EXPECT_EQ(w.SQLMemo->toPlainText(), QStringLiteral(" qty <= 100"));
        // Selecting a stored rule only displays it, so there is nothing to save yet.
        EXPECT_FALSE(w.ButtonSaveSelect->isEnabled());
        w.ButtonDelSelectClick();
        EXPECT_EQ(w.ListBoxRecordFilt->count(), 0);
    });
    EXPECT_EQ(templateText("RecV"), QStringLiteral("Default-"));
    // The same 200 that was rejected above now has to pass; an exception from Post would fail the
    // test.
    doc().Edit();
    doc().FieldByName(QStringLiteral("qty"))->setAsInteger(200);
    doc().Post();
    in<TFormCV>(form->ToolButtonCV, "FormCV", [&](TFormCV& w) {
        // The list was empty right after the deletion; the stored Default entry appears once the
        // window is opened again.
        EXPECT_EQ(texts(w.ListBoxRecordFilt), QStringList{"Default"});
    });
}

TEST_P(DataEditors, TheEditorsStandInTheirMenusAndNeedTheDesignMode)
{
    // Collects object names in menu order, so the comparisons below check order and completeness
    // together. An action without a name would show up as an empty string.
    const auto names = [](const QMenu* m) {
        QStringList out;
        for (const QAction* a : m->actions())
            out << a->objectName();
        return out;
    };
    EXPECT_EQ(form->MenuInfoCalc->title(), QStringLiteral("信息计算"));
    EXPECT_EQ(names(form->MenuInfoCalc), (QStringList{"MenuItemSQLCVSet", "MenuItemCV", "MenuInfoTableFieldOption",
                                                       "MenuInfoTableSequence", "MenuItemProcSetup"}));
    // The popup variant differs from the main menu only in its first and last entries.
    EXPECT_EQ(names(form->PopMenuInfoCalc), (QStringList{"PopMenuSQLCVSet", "MenuItemCV", "MenuInfoTableFieldOption",
                                                          "MenuInfoTableSequence", "PopMenuPostProcSetup"}));
    EXPECT_TRUE(form->MenuInfoMg->actions().contains(form->MenuInfoCalc->menuAction()));
    // The tree's popup menu: "信息计算" and then "表格界面" follow "信息关联设置".
    const QList<QAction*> popup = form->PopupMenuTreeTemplate->actions();
    const qsizetype links = popup.indexOf(form->MenuDataSource);
    // indexOf gives -1 for an absent action. Together with the next check this keeps the two
    // lookups after it within the list.
    ASSERT_GE(links, 0);
    ASSERT_LT(links + 2, popup.size());
    EXPECT_EQ(popup[links + 1], form->PopMenuInfoCalc->menuAction());
    EXPECT_EQ(popup[links + 2], form->PopMenuGridView->menuAction());
    EXPECT_EQ(form->PopMenuGridView->title(), QStringLiteral("表格界面"));
    EXPECT_EQ(names(form->PopMenuGridView), (QStringList{"MenuItemRecordGroup", "MenuItemGridColSelect", "MenuInfoTableFilt",
                                                          "MenuInfoTableFieldFielt", "MenuItemGridSet", "MenuInputHelp",
                                                          "MenuGridAndExcel"}));
    EXPECT_EQ(form->MenuItemCV->text(), QStringLiteral("信息计算与验证(记录级)(&V)"));
    EXPECT_EQ(form->ToolButtonCV->text(), QStringLiteral("触发设定"));

    // Without the design mode no editor opens, whatever starts it, and the
    // data page's editor buttons are hidden.
    SystemInfo.NoDesign = true;
    for (QAction* a : {form->MenuItemSQLCVSet, form->PopMenuSQLCVSet, form->MenuItemCV, form->ToolButtonCV,
                       form->MenuInfoTableFilt, form->MenuInfoTableFieldFielt, form->MenuInfoTableFieldOption,
                       form->SpeedButtonDocRecFilt, form->SpeedButtonDocFieldFilt, form->SpeedButtonFieldOption,
                       form->MenuItemProcSetup, form->PopMenuPostProcSetup})
        a->trigger();
    // No window was announced to the scripted dialogs, and none of the triggers may have asked for
    // one.
    EXPECT_TRUE(dialogs.asked.isEmpty());
    // Changing the flag does not by itself refresh the buttons; PowerOption applies it to the
    // page.
    form->PowerOption();
    for (const char* button : {"SpeedButtonDocRecFiltButton", "SpeedButtonDocFieldFiltButton", "SpeedButtonFieldOptionButton"}) {
        auto* b = form->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(b->isHidden()) << button;
    }
    // Switching the flag back and applying it again must bring the button back, so the hiding is
    // not permanent.
    SystemInfo.NoDesign = false;
    form->PowerOption();
    EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("SpeedButtonDocRecFiltButton"))->isHidden());
}

// Runs every DataEditors test once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, DataEditors, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace
