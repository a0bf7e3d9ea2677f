// The SQL rule editor and the data-set procedure editor on a real library, on
// each data engine: what they store is what the record events run.
#include "platform/errors.h"
#include "rules/form_post_proc_setup.h"
#include "rules/form_sql_cv_set.h"
#include "test_library.h"
#include "core/current_node.h"
#include "platform/editor/code_editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// A user's edit of a line edit, a choice in a combo box, a tick in a list.
void edit(QLineEdit* e, const QString& text)
{
    e->setText(text);
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for typing, so the
    // signal is emitted by hand to reach slots that wait for a user's edit.
    emit e->textEdited(text);
}

// A text missing from the list is a fatal failure, but ASSERT_GE returns from this helper alone:
// the calling test goes on with the old choice still shown.
void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the helper sends it
    // itself, after the index has changed.
    emit c->activated(i);
}

void tick(QListWidget* list, const QString& text, bool on = true)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    // Exactly one match is required, so a missing or a doubled entry fails here instead of ticking
    // the wrong row.
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    items[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Keeps the order of the list, not the order of ticking, so a test can compare the result with a
// fixed QStringList.
QStringList ticked(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Fixture with goods as the master data set and lines as its detail, joined by id and gid. The
// tests open an editor through the form's menu command, drive its widgets from a callback while it
// is modal, then check the library tables and what a post does.
class RuleEditors : public LibraryTest {
protected:
    ScriptedDialogs dialogs;  // a box no test expects fails the test
    const QString lines = QStringLiteral("lines");

    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // asked for here before the library is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TADOConnection& c = library();
        c.Execute("CREATE TABLE goods (id int IDENTITY(1,1) PRIMARY KEY CLUSTERED, code varchar(20), name varchar(50),"
                  " qty int, total float, n int)");
        c.Execute("CREATE TABLE lines (lid int IDENTITY(1,1) PRIMARY KEY CLUSTERED, gid int, qty int)");
        // One row per run of the logging procedure, so the row count is the number of runs.
        c.Execute("CREATE TABLE steplog (sid int IDENTITY(1,1) PRIMARY KEY CLUSTERED, step varchar(50))");
        c.Execute("CREATE TABLE counter (id int PRIMARY KEY, n int)");
        c.Execute("INSERT INTO counter (id, n) VALUES (1, 0)");
        // The identity column numbers these rows 1 and 2. Apple as id 1 is what column() reads by
        // default and what the lines row with gid 1 belongs to. n starts at 0 because n+1 on a
        // NULL would stay NULL.
        c.Execute("INSERT INTO goods (code, name, qty, n) VALUES ('A1', 'Apple', 3, 0)");
        c.Execute("INSERT INTO goods (code, name, qty, n) VALUES ('P1', 'Pear', 8, 0)");
        c.Execute("INSERT INTO lines (gid, qty) VALUES (1, 1)");
        dm->RefreshWaitMs = 0;
        dm->ADOConnectionOut->setConnectionString(libraryConnection);
        dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM goods ORDER BY id"));
        dm->Tabledoc->Open();
        dm->TableSQLRecCV->Open();
        DataMdl->Node().AddDetailTables(lines);
        DataMdl->Node().SetCurDetailTablesMasterFields(lines, QStringLiteral("id"));
        DataMdl->Node().SetCurDetailTablesIndexFieldNames(lines, QStringLiteral("gid"));
        // Stores the detail's definition in the library, so a test that loads the settings tree
        // again still finds lines there.
        ASSERT_TRUE(form->SaveNodeSettingsTree(form->TreeViewDetailTable()));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped or failed SetUp too, when dm may not exist
        // yet.
        if (dm) {
            dm->Tabledoc->Close();
            for (TADODataSet* d : dm->DetailDataSets())
                dm->DelDetailTable(d->DesignerData);
        }
        LibraryTest::TearDown();
    }

    // Uses the same table and key pair that SetUp registers on the node. A test that leaves this
    // call out works with a detail that is defined but not open.
    TADODataSet* openDetail() { return dm->AddNewTable(lines, QString(), QStringLiteral("id"), QStringLiteral("gid")); }
    TField* field(const char* name) { return dm->Tabledoc->FieldByName(QString::fromLatin1(name)); }
    QVariant column(const char* table, const char* name, int id = 1)
    {
        // Reads the stored value past the data sets, so an edit that was not posted does not show.
        // It fits goods and counter, which have an id column; lines and steplog have their keys
        // under other names.
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id=%3").arg(QLatin1String(name), QLatin1String(table)).arg(id));
    }
    // There is no WHERE clause, so this makes sense only while a single rule is stored. A test
    // with two rules selects by CVName instead. A NULL comes back as an empty string.
    QString rule(const char* column) { return scalar(QStringLiteral("SELECT %1 FROM RecSQLListCV").arg(QLatin1String(column))).toString(); }
    int rules() { return scalar(QStringLiteral("SELECT COUNT(*) FROM RecSQLListCV")).toInt(); }
    int steps() { return scalar(QStringLiteral("SELECT COUNT(*) FROM steplog")).toInt(); }
    QString templateText(const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM [Template] WHERE ID=1").arg(QLatin1String(column))).toString();
    }
    void addRule(const QString& name, const QString& sql, const QString& repFields = {})
    {
        // Writes the rule past the editor, as a calculation from the master to the master that
        // runs before the save. Only the name, the statements and the column mapping vary.
        library().Execute("INSERT INTO [RecSQLListCV] ([ID],[CVName],[CVType],[SQLList],[CSQLRepFieldList],[UsedForTable],"
                          "[TouchTable],[ExeTache]) VALUES (1,:N,'计算',:S,:R,'(主表)','(主表)','记录保存前')",
                          {{"N", name}, {"S", sql}, {"R", repFields}});
        // The insert above leaves ExeSort unset, so it is filled from AutoID for every rule in the
        // table.
        library().Execute("UPDATE [RecSQLListCV] SET [ExeSort]=[AutoID]");
        // The rows were added behind the data set's back; it has to be opened again to hold them.
        dm->TableSQLRecCV->Close();
        dm->TableSQLRecCV->Open();
    }

    // Opens the SQL rule editor through its menu command and drives it.
    void inSQLRuleEditor(const std::function<void(TFormSQLCVSet&)>& drive, int result = mrOk)
    {
        // The callback is queued before the menu command, because trigger() returns only after the
        // modal dialog has been driven and closed.
        dialogs.expectModal("FormSQLCVSet", [&](QDialog& d) {
            auto& w = static_cast<TFormSQLCVSet&>(d);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL方式计算与验证设置"));
            drive(w);
            return result;
        });
        // Cleared first, so that a true value afterwards comes from this session. The check holds
        // for each session, even one that only looks at a rule.
        SystemInfo.LibModified = false;
        form->MenuItemSQLCVSet->trigger();
        EXPECT_TRUE(SystemInfo.LibModified);
        // Both the global window pointer and the reload hook in dm must be empty after closing;
        // either one left set would refer to a window that is gone.
        EXPECT_EQ(FormSQLCVSet, nullptr);
        EXPECT_FALSE(dm->OnSQLRuleEditorReload);
    }
    void inProcedureEditor(const std::function<void(TFormPostProcSetup&)>& drive)
    {
        dialogs.expectModal("FormPostProcSetup", [&](QDialog& d) {
            auto& w = static_cast<TFormPostProcSetup&>(d);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("触发器存储过程"));
            drive(w);
            // Hands back the dialog's own result, so the session ends as OK only if drive pressed
            // the OK button.
            return w.result();
        });
        form->MenuItemProcSetup->trigger();
        EXPECT_EQ(FormPostProcSetup, nullptr);
    }
    // A new choice as the user makes it: entering the control stores what is
    // shown, the choice then reads the new procedure.
    static void showProcedure(TFormPostProcSetup& w, int dataSet, DataSetProcMoment moment)
    {
        // Index 0 is the master and 1 the detail lines. The data set changes while the old moment
        // is still chosen, so that pair is shown for a while; entering the moment group then
        // stores it as read, before the asked moment is shown.
        w.ComboBoxDataSetEnter();
        w.ComboBoxDataSet->setCurrentIndex(dataSet);
        w.ComboBoxDataSetClick();
        w.RadioGroupSQLProcEnter();
        w.ChooseMoment(moment);
        w.RadioGroupSQLProcClick();
    }
    // "新建设置" and a rule of the master data set typed in.
    static void newRule(TFormSQLCVSet& w, const QString& name, const QString& type, const QString& stage, const QString& sql)
    {
        // Has to come first, since the edits that follow go to the current rule. The rule is left
        // unsaved: the caller still has to press the save button.
        w.ButtonNewCVSetClick();
        edit(w.DBEditCVName, name);
        choose(w.DBComboBoxCVType, type);
        choose(w.ComboBoxUsedForTable, QStringLiteral("(主表)"));
        choose(w.ComboBoxTouchTable, QStringLiteral("(主表)"));
        choose(w.DBComboBoxTouchTime, stage);
        w.DBMemoSQLList->setText(sql);
    }
    static int mappingRow(const TFormSQLCVSet& w, const QString& target)
    {
        // Column 0 holds the target field. QTableWidget returns null for a cell that was not set,
        // hence the test before text(). A target without a row gives -1.
        for (int r = 0; r < w.StringGridFieldsRep->rowCount(); ++r)
            if (w.StringGridFieldsRep->item(r, 0) && w.StringGridFieldsRep->item(r, 0)->text() == target)
                return r;
        return -1;
    }
    static QString mapped(const TFormSQLCVSet& w, const QString& target)
    {
        const int r = mappingRow(w, target);
        // An empty string can mean no such row, no cell or an empty cell; a test that must tell a
        // missing row apart asks mappingRow().
        return r >= 0 && w.StringGridFieldsRep->item(r, 1) ? w.StringGridFieldsRep->item(r, 1)->text() : QString();
    }
};

TEST_P(RuleEditors, ACalculationMadeInTheEditorIsStoredReadBackAndFiredByAPost)
{
    inSQLRuleEditor([&](TFormSQLCVSet& w) {
        EXPECT_EQ(w.ComboBoxUsedForTable->count(), 2);
        EXPECT_EQ(w.DBComboBoxTouchTime->count(), 6);
        newRule(w, QStringLiteral("加倍"), QStringLiteral("计算"), QStringLiteral("记录保存后"),
                QStringLiteral("SELECT qty*2 AS dbl FROM goods WHERE id=:id"));
        // Loading stays off while the new rule is unsaved; the save further down turns it on
        // again.
        EXPECT_FALSE(w.ButtonLoadSet->isEnabled());
        EXPECT_EQ(w.PageControlCV->currentWidget(), w.TabSheetC);
        edit(w.DBEditExplain, QStringLiteral("数量的两倍"));
        // The order typed key by key keeps its decimal point.
        w.show();
        // Real key events make the field pass through the unfinished text "2."; turning that into
        // a number too early would drop the point and leave 25.
        QTest::keyClicks(w.DBEditExeSort, QStringLiteral("2.5"));
        w.DBCheckBoxAutoPost->click();
        // The test run offers the result's columns; the grid lists the write
        // data set's fields.
        w.ButtonExeSQLClick();
        EXPECT_EQ(w.PageControlSQL->currentWidget(), w.TabSheetResult);
        ASSERT_GE(w.ComboBoxFieldsRep->findText(QStringLiteral("dbl")), 0);
        ASSERT_EQ(w.StringGridFieldsRep->rowCount(), dm->Tabledoc->FieldCount());
        // The combo box writes into the current cell, so the source cell of total has to be chosen
        // before dbl is picked.
        w.StringGridFieldsRep->setCurrentCell(mappingRow(w, QStringLiteral("total")), 1);
        EXPECT_FALSE(w.ComboBoxFieldsRep->isHidden());  // floats over the chosen cell
        choose(w.ComboBoxFieldsRep, QStringLiteral("dbl"));
        EXPECT_EQ(w.MappingLines(), QStringLiteral("total-dbl"));
        // The message is queued ahead of the call that raises it, as a box nobody expects fails
        // the test.
        dialogs.expectMessage(QStringLiteral("当前设置已经保存"), IDOK, QStringLiteral("设置保存"));
        w.ButtonSaveSetClick();
        EXPECT_TRUE(w.ButtonLoadSet->isEnabled());
    });
    EXPECT_EQ(rule("CVName"), QStringLiteral("加倍"));
    EXPECT_EQ(rule("Explain"), QStringLiteral("数量的两倍"));
    EXPECT_EQ(rule("CVType"), QStringLiteral("计算"));
    EXPECT_EQ(rule("UsedForTable"), QStringLiteral("(主表)"));
    EXPECT_EQ(rule("TouchTable"), QStringLiteral("(主表)"));
    EXPECT_EQ(rule("ExeTache"), QStringLiteral("记录保存后"));
    EXPECT_EQ(rule("CSQLRepFieldList"), QStringLiteral("total-dbl"));
    EXPECT_EQ(rule("SQLList"), QStringLiteral("SELECT qty*2 AS dbl FROM goods WHERE id=:id"));
    EXPECT_EQ(scalar("SELECT ExeSort FROM RecSQLListCV").toDouble(), 2.5);

    // An order that is no number stops the save; the stored rule stays.
    inSQLRuleEditor([&](TFormSQLCVSet& w) {
        w.show();
        // With the old text selected, the key replaces 2.5 and the field holds just x, the text
        // the message quotes.
        w.DBEditExeSort->selectAll();
        QTest::keyClicks(w.DBEditExeSort, QStringLiteral("x"));
        dialogs.expectMessage(QStringLiteral("'x'"));
        QTest::mouseClick(w.ButtonSaveSet, Qt::LeftButton);
        // Raised only when the window closes after this callback, because the refused order is
        // still an unsaved change.
        dialogs.expectMessage(QStringLiteral("是否保存"), IDNO);
    });
    EXPECT_EQ(scalar("SELECT ExeSort FROM RecSQLListCV").toDouble(), 2.5);

    // Read back from the library: the window shows the rule as stored.
    dm->TableSQLRecCV->Close();
    dm->TableSQLRecCV->Open();
    inSQLRuleEditor([&](TFormSQLCVSet& w) {
        EXPECT_EQ(w.DBEditCVName->text(), QStringLiteral("加倍"));
        EXPECT_EQ(w.DBComboBoxTouchTime->currentText(), QStringLiteral("记录保存后"));
        EXPECT_EQ(w.ComboBoxUsedForTable->currentText(), QStringLiteral("(主表)"));
        EXPECT_TRUE(w.DBCheckBoxAutoPost->isChecked());
        EXPECT_EQ(mapped(w, QStringLiteral("total")), QStringLiteral("dbl"));
        EXPECT_EQ(w.DBMemoSQLList->text(), QStringLiteral("SELECT qty*2 AS dbl FROM goods WHERE id=:id"));
    });

    // The rule runs at the stage the editor gave it.
    dm->Tabledoc->Edit();
    // The rule runs after the save, so its query already sees qty 7 and gives 14. Run before the
    // save it would still read 3 and give 6.
    field("qty")->setAsInteger(7);
    dm->Tabledoc->Post();
    EXPECT_EQ(column("goods", "total").toDouble(), 14.0);
}

TEST_P(RuleEditors, BrowsingTheRulesRunsNoneOfThemUntilTheRunButton)
{
    // The statement has a side effect on purpose: each run adds 1 to n, so a run that nobody asked
    // for shows in the counter.
    addRule(QStringLiteral("计数"), QStringLiteral("UPDATE counter SET n=n+1"));
    addRule(QStringLiteral("映射"), QStringLiteral("SELECT 1 AS one"), QStringLiteral("total-one\r\nnosuch-one"));
    inSQLRuleEditor([&](TFormSQLCVSet& w) {
        TDataSet& t = *dm->TableSQLRecCV;
        // Three rounds make several moves between the rules and three loads; n must still be 0
        // after them.
        for (int i = 0; i < 3; ++i) {
            t.First();
            EXPECT_EQ(w.DBEditCVName->text(), QStringLiteral("计数"));
            t.Next();
            EXPECT_EQ(w.DBEditCVName->text(), QStringLiteral("映射"));
            w.ButtonLoadSetClick();
        }
        // The stored mapping shows without a run; a target the write data set
        // lacks has no row.
        EXPECT_EQ(mapped(w, QStringLiteral("total")), QStringLiteral("one"));
        EXPECT_EQ(mappingRow(w, QStringLiteral("nosuch")), -1);
        // No query has run yet, so this source name can come only from the stored mapping.
        EXPECT_GE(w.ComboBoxFieldsRep->findText(QStringLiteral("one")), 0);
        EXPECT_EQ(column("counter", "n").toInt(), 0);

        t.First();
        w.ButtonExeSQLClick();
        EXPECT_EQ(column("counter", "n").toInt(), 1);

        // A run needs statements and an open trigger data set.
        w.DBMemoSQLList->setText(QStringLiteral("   "));
        dialogs.expectMessage(QStringLiteral("请设置需要执行的SQL语句！"), IDOK, QStringLiteral("执行SQL语句提示"));
        w.ButtonExeSQLClick();
        // The text is valid again, so the refusal that follows is due to the trigger data set
        // alone.
        w.DBMemoSQLList->setText(QStringLiteral("UPDATE counter SET n=n+1"));
        choose(w.ComboBoxTouchTable, lines);  // its data set is not open
        dialogs.expectMessage(QStringLiteral("触发数据源"), IDOK, QStringLiteral("执行SQL语句提示"));
        w.ButtonExeSQLClick();
        EXPECT_EQ(column("counter", "n").toInt(), 1);
        // Closing with the change unsaved asks; No keeps the stored rule.
        dialogs.expectMessage(QStringLiteral("是否保存"), IDNO);
    });
    EXPECT_EQ(scalar("SELECT SQLList FROM RecSQLListCV WHERE CVName='计数'").toString(), QStringLiteral("UPDATE counter SET n=n+1"));
    // The statement was typed back to its stored form, so this column is the one that shows the
    // discard: the window had lines chosen, the library keeps the master.
    EXPECT_EQ(scalar("SELECT TouchTable FROM RecSQLListCV WHERE CVName='计数'").toString(), QStringLiteral("(主表)"));
}

TEST_P(RuleEditors, AValidationRefusesThePostUntilItIsDeleted)
{
    inSQLRuleEditor([&](TFormSQLCVSet& w) {
        // The query returns a row when another record has the same code, and a returned row
        // refuses the post. Giving Apple, id 1, the code P1 finds Pear, id 2.
        newRule(w, QStringLiteral("编码唯一"), QStringLiteral("验证"), QStringLiteral("记录保存前"),
                QStringLiteral("SELECT id FROM goods WHERE code=:code AND id<>:id"));
        EXPECT_EQ(w.PageControlCV->currentWidget(), w.TabSheetV);
        ASSERT_EQ(w.HintModes->buttons().size(), 4);
        // The id of the chosen button is what VRecEmptyHint holds after the save, here 0.
        w.HintModes->button(0)->click();
        w.DBMemoHintText->setPlainText(QStringLiteral("编码已经存在！"));
        dialogs.expectMessage(QStringLiteral("当前设置已经保存"));
        w.ButtonSaveSetClick();
    });
    EXPECT_EQ(rule("VRecEmptyHint").toInt(), 0);
    EXPECT_EQ(rule("CSQLRepFieldList"), QString());  // no mapped column

    // Edits the first record, id 1. If the post throws, the data set stays in edit state and the
    // caller has to cancel.
    auto postCode = [&](const char* code) {
        dm->Tabledoc->First();
        dm->Tabledoc->Edit();
        field("code")->setAsString(QString::fromLatin1(code));
        dm->Tabledoc->Post();
    };
    dialogs.expectMessage(QStringLiteral("编码已经存在！"), IDOK, QStringLiteral("验证提示"));
    EXPECT_THROW(postCode("P1"), EAbort);
    // Drops the refused P1 and ends the edit, so the later postCode() starts from the stored A1.
    dm->Tabledoc->Cancel();

    // No comes first and must leave the rule in place, so that the second round still has one to
    // delete.
    for (const int answer : {IDNO, IDYES}) {
        inSQLRuleEditor([&](TFormSQLCVSet& w) {
            dialogs.expectMessage(QStringLiteral("真的删除当前选定计算/验证设置吗?"), answer, QStringLiteral("当前选定计算/验证设置"));
            w.ButtonDeleteCVSetClick();
        });
        EXPECT_EQ(rules(), answer == IDYES ? 0 : 1);
    }
    // The same post that was refused now passes: the column has no unique constraint, so only the
    // rule stood in the way.
    postCode("P1");
    EXPECT_EQ(column("goods", "code").toString(), QStringLiteral("P1"));
}

TEST_P(RuleEditors, MasterProceduresAreStoredWhenTheChoiceMovesAndRunOnTheirTriggerFields)
{
    const QString before = QStringLiteral("INSERT INTO steplog (step) VALUES ('before')");
    inProcedureEditor([&](TFormPostProcSetup& w) {
        // No data set is chosen at first although a moment is, so the first showProcedure() enters
        // the controls with no procedure of a data set on show.
        EXPECT_EQ(w.ComboBoxDataSet->currentIndex(), -1);
        EXPECT_EQ(texts(w.CheckListBoxRefresh), (QStringList{"(主表)", lines}));
        EXPECT_TRUE(ticked(w.CheckListBoxRefresh).isEmpty());
        EXPECT_EQ(w.ChosenMoment(), DataSetProcMoment::AfterPost);
        showProcedure(w, 0, DataSetProcMoment::BeforePost);
        EXPECT_EQ(texts(w.CheckListBoxTouchFields), dm->Tabledoc->FieldNames());
        tick(w.CheckListBoxTouchFields, QStringLiteral("qty"));
        tick(w.CheckListBoxRefresh, lines);
        w.MemoProc->setText(before);
        // Moving to another moment stores the shown one first.
        showProcedure(w, 0, DataSetProcMoment::BeforeOpen);
        // Read while the window is still open: a master procedure reaches the Template row as soon
        // as the choice moves, without the OK button. Details behave differently, as the next test
        // shows.
        EXPECT_EQ(templateText("SQLProcBefore"), before);
        EXPECT_EQ(templateText("SQLProcBeforeFields"), QStringLiteral("qty"));
        EXPECT_EQ(templateText("SQLProcBeforeRefresh"), lines);
        // The open moment has the text alone; the refresh list keeps its ticks.
        EXPECT_FALSE(w.CheckListBoxTouchFields->isEnabled());
        EXPECT_FALSE(w.CheckListBoxRefresh->isEnabled());
        EXPECT_EQ(ticked(w.CheckListBoxRefresh), QStringList{lines});
        EXPECT_EQ(w.MemoProc->text(), QString());
        showProcedure(w, 0, DataSetProcMoment::BeforePost);
        EXPECT_EQ(w.MemoProc->text(), before);
        EXPECT_EQ(ticked(w.CheckListBoxTouchFields), QStringList{"qty"});
        // The editor switches to script highlighting inside a script block.
        w.MemoProc->setText(before + QStringLiteral("\n<SCRIPT>\nShowMessage('x');"));
        w.MemoProc->setCursorPosition(2, 3);
        w.MemoProcKeyPress();
        EXPECT_EQ(w.MemoProc->language(), TCodeLanguage::Pascal);
        w.MemoProc->setCursorPosition(0, 3);
        w.MemoProcKeyPress();
        EXPECT_EQ(w.MemoProc->language(), TCodeLanguage::Sql);
        // Emptied and closed without a new choice or "确  定": the stored text stays.
        w.ButtonDelProcClick();
        EXPECT_EQ(w.MemoProc->text(), QString());
    });
    EXPECT_EQ(templateText("SQLProcBefore"), before);

    openNode(1);
    dm->Tabledoc->Edit();
    // Only qty was ticked as a trigger field, so a changed name logs nothing, while qty going from
    // 3 to 4 logs one row.
    field("name")->setAsString(QStringLiteral("Apfel"));
    dm->Tabledoc->Post();
    EXPECT_EQ(steps(), 0);  // no trigger field changed
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(4);
    dm->Tabledoc->Post();
    EXPECT_EQ(steps(), 1);
}

TEST_P(RuleEditors, DetailProceduresReachTheLibraryOnlyWithOK)
{
    // :gid comes from the posted detail row, so a post of the line with gid 1 raises n of Apple.
    const QString kept = QStringLiteral("UPDATE goods SET n=n+1 WHERE id=:gid");
    // The detail must be open before the editor is, since the list of trigger fields is filled
    // from its fields.
    openDetail();
    inProcedureEditor([&](TFormPostProcSetup& w) {
        showProcedure(w, 1, DataSetProcMoment::AfterPost);
        EXPECT_EQ(texts(w.CheckListBoxTouchFields), dm->FindDetailAdoTable(lines)->FieldNames());
        tick(w.CheckListBoxTouchFields, QStringLiteral("qty"));
        w.MemoProc->setText(kept);
        w.ButtonOkClick();
        EXPECT_EQ(w.result(), int(mrOk));
    });
    // Taken after the confirmed session, as the count that the abandoned one must leave unchanged.
    const int rows = sqlListRows();
    // Another session changes it and closes without "确  定".
    inProcedureEditor([&](TFormPostProcSetup& w) {
        showProcedure(w, 1, DataSetProcMoment::AfterPost);
        EXPECT_EQ(w.MemoProc->text(), kept);
        w.MemoProc->setText(QStringLiteral("UPDATE goods SET n=100"));
        showProcedure(w, 1, DataSetProcMoment::BeforeOpen);
        w.MemoProc->setText(QStringLiteral("UPDATE goods SET n=200"));
        // This last move is there to make the editor take over the text typed for the open moment;
        // closing without OK must then drop both changed texts.
        showProcedure(w, 1, DataSetProcMoment::BeforePost);
    });
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostProc(lines), kept);
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesBeforeOpenProc(lines), QString());
    EXPECT_EQ(sqlListRows(), rows);

    // The library read again holds the procedure, and a detail post runs it.
    dm->Tabledoc->Close();
    for (TADODataSet* d : dm->DetailDataSets())
        dm->DelDetailTable(d->DesignerData);
    openNode(1);
    form->LoadNodeSettingsTree(form->TreeViewDetailTable());
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostProc(lines), kept);
    // For a detail each ticked field is stored with a line break after it, even a single one; the
    // master's column holds plain qty.
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostFields(lines), QStringLiteral("qty\r\n"));
    dm->Tabledoc->Open();
    TADODataSet* detail = openDetail();
    detail->Edit();
    // qty goes from 1 to 5, which is the trigger field. n ends at 1, not 100 or 200, so the
    // confirmed text is the one that ran, and it ran once.
    detail->FieldByName(QStringLiteral("qty"))->setAsInteger(5);
    detail->Post();
    EXPECT_EQ(column("goods", "n").toInt(), 1);
}

TEST_P(RuleEditors, ADetailThatIsNotOpenKeepsItsStoredTriggerFields)
{
    // Stored straight through the node, without the editor, because the detail stays closed in
    // this test.
    DataMdl->Node().SetCurDetailTablesBeforePostProc(lines, QStringLiteral("UPDATE goods SET n=1"), QStringLiteral("qty"), {});
    ASSERT_TRUE(form->SaveNodeSettingsTree(form->TreeViewDetailTable()));
    inProcedureEditor([&](TFormPostProcSetup& w) {
        showProcedure(w, 1, DataSetProcMoment::BeforePost);
        // A closed detail offers no fields to tick. Saving must not take the empty list for a
        // choice of no fields, which would wipe the stored qty.
        EXPECT_EQ(w.CheckListBoxTouchFields->count(), 0);
        EXPECT_EQ(w.MemoProc->text(), QStringLiteral("UPDATE goods SET n=1"));
        w.MemoProc->setText(QStringLiteral("UPDATE goods SET n=2"));
        w.ButtonOkClick();
    });
    // Loads the settings from the library again, so the checks below see what was stored and not
    // what the node still had in memory.
    form->LoadNodeSettingsTree(form->TreeViewDetailTable());
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesBeforePostProc(lines), QStringLiteral("UPDATE goods SET n=2"));
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesBeforePostFields(lines), QStringLiteral("qty\r\n"));
}

// Runs each test once on SQLite and once on PostgreSQL, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, RuleEditors, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace
