/*
 * Drives the script editing window, its word completion and its test runs against a real main
 * form. Text goes in and out through SystemInfo.ScriptText, which the window reads when it is
 * constructed and writes on a save. FormScript points at the open window and must be null again
 * after closing, so the tests that create a window on the heap, directly or through the designer
 * call, flush the deferred deletes at the end. Message boxes are answered from a queue, so an
 * expected box is queued before the call that raises it. A test run keeps handling events inside
 * the click, which lets a timer stop or close the window in mid-run.
 */
#include "script_host_fixture.h"

#include "rules/form_script.h"
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

class ScriptEditor : public ScriptHostFixture {};

TEST_F(ScriptEditor, HandOverThroughScriptText)
{
    struct Case {
        const char* name;
        bool edit;
        bool save;          // "保存退出" (else "放弃退出")
        int answer;         // answer to the save question (0: no question expected)
        const char* result; // ScriptText afterwards
    };
    const Case cases[] = {
        {"save stores without a question", true, true, 0, "begin X; end."},
        {"cancel after a change, answer No", true, false, IDNO, "begin end."},
        {"cancel after a change, answer Yes", true, false, IDYES, "begin X; end."},
        {"cancel without a change", false, false, 0, "begin end."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box count is compared in every pass, so boxes of the previous case must not linger.
        dialogs->asked.clear();
        SystemInfo.ScriptText = QStringLiteral("begin end.");
        // There is no matching delete: the Save or Cancel handler closes the window, and the flush
        // at the end of the pass frees it.
        auto* f = new TFormScript(form.get());
        EXPECT_EQ(FormScript, f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("脚本编辑器"));
        EXPECT_EQ(f->MemoScript->text(), QStringLiteral("begin end."));
        EXPECT_EQ(f->MemoScript->language(), TCodeLanguage::Pascal);
        if (c.edit) f->MemoScript->setText(QStringLiteral("begin X; end."));
        if (c.answer) dialogs->expectMessage(QStringLiteral("脚本已经修改,是否保存?"), c.answer, QStringLiteral("保存脚本"));
        if (c.save) f->ButtonSaveClick();
        else f->ButtonCancelClick();
        EXPECT_EQ(dialogs->asked.size(), c.answer ? 1 : 0);
        EXPECT_EQ(SystemInfo.ScriptText, QString::fromUtf8(c.result));
        EXPECT_EQ(FormScript, nullptr);
        // No event loop runs between the passes, so deferred deletes are delivered by hand;
        // otherwise closed windows would pile up under the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ScriptEditor, ListsAreAttachedAndChosenEntriesAreRewritten)
{
    SystemInfo.ScriptText.clear();
    TFormScript f(form.get());
    // Fatal on a mismatch, because the next lines index the list.
    ASSERT_EQ(f.Completion->lists().size(), 3);
    EXPECT_EQ(f.Completion->lists()[0], dm->SynCompletionProposalObject);
    EXPECT_EQ(f.Completion->lists()[1], dm->SynCompletionProposalpas);
    EXPECT_EQ(f.Completion->lists()[2], dm->SynCompletionProposalTables);
    // The table list holds the library's tables, system tables among them.
    const QStringList tables = dm->SynCompletionProposalTables->ItemList();
    EXPECT_TRUE(tables.contains(QStringLiteral("Docs")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Template")));
    EXPECT_TRUE(dm->SynCompletionProposalObject->ItemList().contains(QStringLiteral("MainForm_TreeTemplate")));

    // Fixed list sizes and shape.
    const QStringList pas = dm->SynCompletionProposalpas->ItemList();
    ASSERT_EQ(pas.size(), 329);
    EXPECT_EQ(pas.first(), QStringLiteral("absolute"));
    EXPECT_EQ(pas[105], QStringLiteral("xor"));
    // Indexes 106 to 109 are blank entries between the reserved words, which end with xor at 105,
    // and the described routines, which start at 110.
    for (int i = 106; i < 110; ++i) EXPECT_TRUE(pas[i].isEmpty());
    EXPECT_TRUE(pas[110].startsWith(QStringLiteral("Abort 命令 ")));
    EXPECT_TRUE(pas.last().startsWith(QStringLiteral("ZeroMemory ")));
    EXPECT_EQ(dm->SynCompletionProposalSQL->ItemList().size(), 224);
    EXPECT_EQ(PropertyHelpLines().size(), 63);

    struct Case {
        TSynCompletionProposal* list;
        const char* before;
        const char* entry;
        const char* after;
    };
    // A chosen entry replaces the word left of the caret, here "Co" or "Cap", but not the dot or
    // bracket before it. The description is cut off: the pas and object lists keep the first word,
    // while the SQL list keeps all up to "--", so "SELECT --..." leaves "SELECT " with its blank
    // and a pure comment line leaves nothing.
    const Case cases[] = {
        {dm->SynCompletionProposalpas, "S := Co", "Copy 函数 返回一字符串的子串", "S := Copy"},
        {dm->SynCompletionProposalObject, "(Main", "MainForm_TreeTemplate", "(MainForm_TreeTemplate"},
        {dm->SynCompletionProposalObject, "MainForm.Cap", "Caption 属性 标题文字", "MainForm.Caption"},
        {dm->SynCompletionProposalSQL, "x", "--数据操作", ""},
        {dm->SynCompletionProposalSQL, "", "SELECT --从数据库表中检索数据行和列", "SELECT "},
        {dm->SynCompletionProposalSQL, "a ", "select * from employee", "a select * from employee"},
        {dm->SynCompletionProposalTables, "FROM [Do", "Docs", "FROM [Docs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        f.MemoScript->setText(QString::fromUtf8(c.before));
        // setText alone does not put the caret behind the typed word, and the completion works
        // from the caret.
        f.MemoScript->setCursorPosition(0, int(QString::fromUtf8(c.before).size()));
        f.Completion->choose(c.list, QString::fromUtf8(c.entry));
        EXPECT_EQ(f.MemoScript->text(), QString::fromUtf8(c.after));
    }
}

TEST_F(ScriptEditor, SqlAndScriptSwitchByTagCountsBeforeTheCaret)
{
    struct Case {
        const char* text;
        bool script;
    };
    // The function gets the text before the caret and compares the numbers of opening and closing
    // tags, in any case. Two openings against one closing is script; one against one is SQL. A
    // lone closing tag also counts as script, since 0 and 1 differ.
    for (const Case& c : {Case{"", false}, Case{"SELECT 1; <script>", true}, Case{"<SCRIPT> begin end. </Script> UPDATE", false},
                          Case{"<SCRIPT>a</SCRIPT><SCRIPT>", true}, Case{"</SCRIPT>", true}}) {
        EXPECT_EQ(CaretInScriptBlock(QString::fromUtf8(c.text)), c.script) << c.text;
    }

    TCodeEditor editor;
    ScriptEditorCompletion completion(&editor);
    // The Chinese character is one QString unit but three bytes in UTF-8, so a caret offset
    // counted in bytes would be off for all later lines.
    const QString text = QStringLiteral("SELECT '中' FROM T;\n<SCRIPT>\nbegin end.\n</SCRIPT>\nDELETE FROM T");
    editor.setText(text);
    editor.setCursorPosition(0, 3);
    // Enabling the switch evaluates the caret at once, so the first checks need no update call;
    // after later caret moves the test calls it explicitly.
    completion.enableSqlScriptSwitch(dm->SynSQL, dm->SynPas, {dm->SynCompletionProposalSQL, dm->SynCompletionProposalTables},
                                     {dm->SynCompletionProposalObject, dm->SynCompletionProposalpas});
    EXPECT_EQ(editor.language(), TCodeLanguage::Sql);
    EXPECT_EQ(completion.lists().first(), dm->SynCompletionProposalSQL);
    editor.setCursorPosition(2, 2);
    completion.updateSqlScriptSwitch();
    EXPECT_EQ(editor.language(), TCodeLanguage::Pascal);
    EXPECT_EQ(completion.lists().first(), dm->SynCompletionProposalObject);
    editor.setCursorPosition(4, 1);
    completion.updateSqlScriptSwitch();
    EXPECT_EQ(editor.language(), TCodeLanguage::Sql);
}

TEST_F(ScriptEditor, EndlessTestRunIsStoppedByTheUserAndTheProgramStaysUsable)
{
    SystemInfo.ScriptText = QStringLiteral("var I: Integer;\nbegin\n  while True do I := I + 1;\nend.");
    TFormScript f(form.get());
    f.show();
    dialogs->expectMessage(QStringLiteral("stopped"), IDOK, QStringLiteral("代码异常"));
    bool stopEnabledDuringRun = false;
    bool runningSeen = false;
    // The timer fires while the click further down is still inside the run, so the lambda sees the
    // state in mid-run.
    QTimer::singleShot(300, &f, [&] {
        runningSeen = f.TestRunning();
        stopEnabledDuringRun = f.ButtonStop->isEnabled() && !f.ButtonExeTest->isEnabled();
        f.ButtonStop->click();
    });
    QElapsedTimer clock;
    clock.start();
    // The click returns after the run has ended, so the clock covers the whole run: about 300 ms
    // until the stop, with ample slack up to the limit.
    f.ButtonExeTest->click();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(runningSeen);
    EXPECT_TRUE(stopEnabledDuringRun);
    EXPECT_FALSE(f.TestRunning());
    ASSERT_EQ(dialogs->asked.size(), 1);
    EXPECT_EQ(dialogs->asked.first().caption, QStringLiteral("代码异常"));
    EXPECT_TRUE(f.ButtonExeTest->isEnabled());
    EXPECT_FALSE(f.ButtonStop->isEnabled());

    // The editor and the engine work on: the next test run changes the main window.
    dialogs->asked.clear();
    f.MemoScript->setText(QStringLiteral("  begin MainForm_MenuFileQuit.Caption := 'still alive'; end.  \n"));
    f.ButtonExeTestClick();
    EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->messages().join('\n').toStdString();
    EXPECT_EQ(form->MenuFileQuit->text(), QStringLiteral("still alive"));

    // A test run that does not compile shows the compile box; the window stays open.
    dialogs->expectMessage(QStringLiteral("编译信息: "), IDOK, QStringLiteral("代码异常"));
    f.MemoScript->setText(QStringLiteral("begin Nope; end."));
    f.ButtonExeTestClick();
    EXPECT_EQ(dialogs->asked.size(), 1);
    EXPECT_TRUE(f.isVisible());
    // The text was changed after loading; clearing the flag leaves nothing to ask about when the
    // window goes away.
    f.MemoScript->setModified(false);
}

TEST_F(ScriptEditor, ClosingDuringATestRunStopsTheRunFirst)
{
    SystemInfo.ScriptText = QStringLiteral("begin while True do ; end.");
    auto* f = new TFormScript(form.get());
    f->show();
    dialogs->allowUnexpected = true;
    // Starts as true so that a timer that never fired fails the check below.
    bool closedWhileRunning = true;
    // A close during a run is refused and just stops the run; the window stays registered in
    // FormScript until the second close.
    QTimer::singleShot(200, f, [&] { closedWhileRunning = f->close(); });
    f->ButtonExeTestClick();
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_EQ(FormScript, f);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(FormScript, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ScriptEditor, DesignerProtocolTakesTheSavedTextBack)
{
    // The handler plays the user while the dialog is modal; the text it saves becomes the return
    // value of the call below.
    dialogs->expectModal(QStringLiteral("FormScript"), [](QDialog& d) {
        auto& f = static_cast<TFormScript&>(d);
        EXPECT_EQ(f.MemoScript->text(), QStringLiteral("begin end."));
        f.MemoScript->setText(QStringLiteral("begin MainForm.Caption := 'x'; end."));
        f.ButtonSaveClick();
        return int(mrOk);
    });
    EXPECT_EQ(EditScriptInFormScript(form.get(), QStringLiteral("begin end.")), QStringLiteral("begin MainForm.Caption := 'x'; end."));
    EXPECT_EQ(FormScript, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
