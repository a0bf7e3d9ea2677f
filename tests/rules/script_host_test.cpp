/*
 * Runs Pascal scripts through the data module's RunScript and checks what they do to the records,
 * the main window, the input window and the dialogs. The tests rely on three outcomes: a finished
 * run returns true, a run-time error shows a box and returns false, and a failed compile shows a
 * box and throws EAbort. Further tests cover which host names a script can use, runs nested inside
 * a save, objects freed while a script still refers to them, and windows that a script creates.
 * Replies to dialogs are queued before the run that needs them, and handlers stored on data sets
 * refer to locals of the test.
 */
#include "script_host_fixture.h"

#include "platform/components/components.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "core/script_completion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>

class ScriptHost : public ScriptHostFixture {
protected:
    // Texts and captions of the boxes shown so far.
    QList<ScriptedDialogs::Asked> boxes() const { return dialogs->asked; }
};

TEST_F(ScriptHost, ScriptReadsAndWritesTabledocChangesTheMainWindowAndCancelsPrinting)
{
    // Starts from 1 so that the False assigned by the script is a visible change.
    SystemInfo.CanPrint = 1;
    const QString script = QStringLiteral(
        "var Qty: Integer;\n"
        "begin\n"
        "  DataMdl_Tabledoc.First;\n"
        "  if DataMdl_Tabledoc.FieldByName('Name').AsString <> 'Alpha' then\n"
        "    raise Exception.Create('unexpected first record');\n"
        "  Qty := DataMdl_Tabledoc.FieldByName('Qty').AsInteger;\n"
        "  DataMdl_Tabledoc.Edit;\n"
        "  DataMdl_Tabledoc.FieldByName('Qty').AsInteger := Qty + 5;\n"
        "  DataMdl_Tabledoc.FieldByName('Name').AsString := '甲' + IntToStr(DataMdl_Tabledoc.RecordCount);\n"
        "  DataMdl_Tabledoc.Post;\n"
        "  DataMdl_Tabledoc.Append;\n"
        "  DataMdl_Tabledoc.FieldByName('ID').Value := 3;\n"
        "  DataMdl_Tabledoc.FieldByName('Name').AsString := 'Gamma';\n"
        "  DataMdl_Tabledoc.Post;\n"
        "  MainForm_MenuFileOpenDcn.Caption := 'Opened by script';\n"
        "  MainForm_MenuTablesEdit.Enabled := not MainForm_MenuTablesEdit.Enabled;\n"
        "  MainForm_StatusBar.Visible := False;\n"
        "  MainForm.Caption := MainForm.Caption + '!';\n"
        "  SystemInfo_CanPrint := False;\n"
        "end.");
    // Read before the run because the script inverts the state, so the expected value depends on
    // how the window starts.
    const bool tablesEditBefore = form->MenuTablesEdit->isEnabled();
    EXPECT_TRUE(dm->RunScript(script));
    EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->messages().join('\n').toStdString();

    // The record held 10 and the script added 5 to the value it had read.
    EXPECT_EQ(readValue("SELECT Qty FROM Docs WHERE ID=1").toInt(), 15);
    // The digit is RecordCount, read while the first record was being edited. The appended third
    // record did not exist yet, so it is 2.
    EXPECT_EQ(readValue("SELECT Name FROM Docs WHERE ID=1").toString(), QStringLiteral("甲2"));
    EXPECT_EQ(readValue("SELECT Name FROM Docs WHERE ID=3").toString(), QStringLiteral("Gamma"));
    EXPECT_EQ(form->MenuFileOpenDcn->text(), QStringLiteral("Opened by script"));
    EXPECT_EQ(form->MenuTablesEdit->isEnabled(), !tablesEditBefore);
    // isHidden() reports the bar's own state. isVisible() would also be false just because the
    // parent window is not on the screen, and so would prove nothing.
    EXPECT_TRUE(form->StatusBar->isHidden());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qelor!"));
    // Bound by reference: the flag itself changed, and the host does not reset it.
    EXPECT_EQ(SystemInfo.CanPrint, 0);
    // A second run reads the flag back. It would raise if the script's variable had been set up
    // afresh instead of referring to SystemInfo.
    EXPECT_TRUE(dm->RunScript(QStringLiteral("begin if SystemInfo_CanPrint then raise Exception.Create('x'); end.")));
    EXPECT_EQ(SystemInfo.CanPrint, 0);
}

TEST_F(ScriptHost, DataSetWalkLocateSqlAndParameters)
{
    // Walks the records to Eof, then finds 'Beta' with a lower-case key, clears its Qty and posts.
    // The clear has to read as null, through both Value and IsNull, before the post. The temporary
    // query then counts the records with Qty of at least 20 through a named parameter, on the
    // library as it stands after the save.
    const QString script = QStringLiteral(
        "var Sum: Integer; Names: String;\n"
        "begin\n"
        "  Sum := 0;\n"
        "  DataMdl_Tabledoc.First;\n"
        "  while not DataMdl_Tabledoc.Eof do begin\n"
        "    Sum := Sum + DataMdl_Tabledoc.FieldByName('Qty').AsInteger;\n"
        "    Names := Names + DataMdl_Tabledoc.Fields[1].AsString + ';';\n"
        "    DataMdl_Tabledoc.Next;\n"
        "  end;\n"
        "  if not DataMdl_Tabledoc.Locate('Name', 'beta', [loCaseInsensitive]) then raise Exception.Create('locate');\n"
        "  DataMdl_Tabledoc.Edit;\n"
        "  DataMdl_Tabledoc.FieldByName('Qty').Clear;\n"
        "  if not VarIsNull(DataMdl_Tabledoc.FieldByName('Qty').Value) then raise Exception.Create('null');\n"
        "  if not DataMdl_Tabledoc.FieldByName('Qty').IsNull then raise Exception.Create('IsNull');\n"
        "  DataMdl_Tabledoc.Post;\n"
        "  DataMdl_ADOQueryTemp.Close;\n"
        "  DataMdl_ADOQueryTemp.SQL.Clear;\n"
        "  DataMdl_ADOQueryTemp.SQL.Add('SELECT COUNT(*) AS N FROM Docs WHERE Qty >= :MinQty');\n"
        "  DataMdl_ADOQueryTemp.Parameters.ParamByName('MinQty').Value := 20;\n"
        "  DataMdl_ADOQueryTemp.Open;\n"
        "  MainForm_MenuFileQuit.Caption := IntToStr(Sum) + '|' + Names + '|' +\n"
        "    DataMdl_Tabledoc.FieldValues['Name'] + '|' + DataMdl_ADOQueryTemp.FieldByName('N').AsString;\n"
        "end.");
    EXPECT_TRUE(dm->RunScript(script)) << dialogs->messages().join('\n').toStdString();
    // The sum is 10 + 20 and the names come in ID order. Tabledoc still stands on the located
    // record, hence 'Beta'. The count is 0 because that record had the one Qty that reached 20,
    // and it has been cleared.
    EXPECT_EQ(form->MenuFileQuit->text(), QStringLiteral("30|Alpha;Beta;|Beta|0"));
    // The save fills an empty integer with 0.
    EXPECT_EQ(readValue("SELECT Qty FROM Docs WHERE ID=2").toInt(), 0);
    // Needed next to the check above, since toInt() gives 0 for a null as well.
    EXPECT_FALSE(readValue("SELECT Qty FROM Docs WHERE ID=2").isNull());
}

// Field values read as numbers in every state a record can be in, and a field
// kept in a variable while its query is opened again on other columns: it
// reads the column of its name in the new result.
TEST_F(ScriptHost, FieldNumbersAndFieldsKeptAcrossAReopen)
{
    // The first loop adds a plain column, a computed one looked up in another letter case, and a
    // column that is null throughout and must count as 0 in AsFloat. The second query puts Qty at
    // index 1 instead of 0. A field that kept its old position would then read Name, while one
    // that follows its name reads 10 + 100 = 110.
    const QString script = QStringLiteral(
        "var F: TField; Sum: Double; S: String;\n"
        "begin\n"
        "  Sum := 0;\n"
        "  DataMdl_ADOQueryTemp.Close;\n"
        "  DataMdl_ADOQueryTemp.SQL.Text := 'SELECT Qty, Qty * 1.5 AS Half, NULL AS Missing, Name FROM Docs ORDER BY ID';\n"
        "  DataMdl_ADOQueryTemp.Open;\n"
        "  F := DataMdl_ADOQueryTemp.FieldByName('Qty');\n"
        "  while not DataMdl_ADOQueryTemp.Eof do begin\n"
        "    Sum := Sum + F.AsFloat + DataMdl_ADOQueryTemp.FieldByName('half').AsFloat\n"
        "      + DataMdl_ADOQueryTemp.FieldByName('Missing').AsFloat;\n"
        "    DataMdl_ADOQueryTemp.Next;\n"
        "  end;\n"
        "  S := FloatToStr(Sum);\n"
        "  DataMdl_ADOQueryTemp.Close;\n"
        "  DataMdl_ADOQueryTemp.SQL.Text := 'SELECT Name, Qty + 100 AS Qty FROM Docs ORDER BY ID';\n"
        "  DataMdl_ADOQueryTemp.Open;\n"
        "  S := S + '|' + FloatToStr(F.AsFloat) + '|' + F.FieldName;\n"
        "  DataMdl_Tabledoc.First;\n"
        "  DataMdl_Tabledoc.Edit;\n"
        "  DataMdl_Tabledoc.FieldByName('Qty').AsInteger := 33;\n"
        "  S := S + '|' + FloatToStr(DataMdl_Tabledoc.FieldByName('Qty').AsFloat);\n"
        "  DataMdl_Tabledoc.Cancel;\n"
        "  S := S + '|' + FloatToStr(DataMdl_Tabledoc.FieldByName('Qty').AsFloat);\n"
        "  MainForm.Caption := S;\n"
        "end.");
    EXPECT_TRUE(dm->RunScript(script)) << dialogs->messages().join('\n').toStdString();
    // 10 + 15 + 20 + 30; the reopened Qty of the first record; the edited
    // value, then the value again after the edit was cancelled.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("75|110|Qty|33|10"));
}

// Covers scripts that do not compile. Unlike a run-time error, which makes RunScript return false,
// a failed compile throws EAbort once its box has been shown, so a caller has to be ready for
// both.
TEST_F(ScriptHost, FailedCompileShowsOneBoxAndAbortsSilently)
{
    struct Case {
        const char* name;
        QString script;
        int lines;  // "编译信息: " lines in the box
    };
    // The first script breaks the grammar. The other three are well formed but use names that are
    // not declared to scripts in this setting: no input window provider is set, and the browser
    // control and the table component are left out of the declared names.
    const Case cases[] = {
        {"syntax error", QStringLiteral("begin\n  MainForm.Caption := ;\nend."), 1},
        {"input window name without an input window", QStringLiteral("begin FormInput_Edit1.Text := 'x'; end."), 1},
        {"excluded class of the main window", QStringLiteral("begin MainForm_WebBrowserServers.Visible := True; end."), 1},
        {"table component is not declared", QStringLiteral("begin DataMdl_TableTemplate.Open; end."), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->asked.clear();
        // Queued again for each case, because each run shows a box of its own.
        dialogs->expectMessage(QStringLiteral("编译信息: "), IDOK, QStringLiteral("代码异常"));
        EXPECT_THROW(dm->RunScript(c.script), EAbort);
        ASSERT_EQ(dialogs->asked.size(), 1);
        const ScriptedDialogs::Asked& box = dialogs->asked.first();
        EXPECT_EQ(box.caption, QStringLiteral("代码异常"));
        const QStringList lines = box.text.split('\n');
        // The box holds one line per compiler message, so a single line means that the error came
        // without hints and without follow-up errors.
        EXPECT_EQ(lines.size(), c.lines) << box.text.toStdString();
        // The error must be the last line, with its position in brackets after the word.
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("编译信息: [Error] ("))) << box.text.toStdString();
    }
}

TEST_F(ScriptHost, HintsAloneShowNothingAndHintsBeforeAnErrorAreShownWithIt)
{
    // A and B are declared and not used, which at most gives hints. The script must still run, and
    // no box may appear.
    EXPECT_TRUE(dm->RunScript(QStringLiteral("var A, B: Integer;\nbegin\n  MainForm.Caption := 'ok';\nend.")));
    EXPECT_TRUE(dialogs->asked.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ok"));

    // The box holds the messages up to the error, the error last.
    dm->Script->Script = QStringList{QStringLiteral("var A, B: Integer;"), QStringLiteral("begin"),
                                     QStringLiteral("  Nope := 1;"), QStringLiteral("end.")};
    // Compiles the same four lines directly to learn how many messages they give. Taking the
    // number from the compiler keeps the test independent of how many hints it writes for this
    // text.
    ASSERT_FALSE(dm->Script->Compile());
    const int expected = int(dm->Script->CompilerMessages().size());
    dialogs->expectMessage(QStringLiteral("编译信息: "), IDOK, QStringLiteral("代码异常"));
    EXPECT_THROW(dm->RunScript(QStringLiteral("var A, B: Integer;\nbegin\n  Nope := 1;\nend.")), EAbort);
    ASSERT_EQ(dialogs->asked.size(), 1);
    const QStringList lines = dialogs->asked.first().text.split('\n');
    EXPECT_EQ(lines.size(), expected);
    // The prefix stops at the opening bracket, since hints and errors carry different words after
    // it.
    for (const QString& l : lines) EXPECT_TRUE(l.startsWith(QStringLiteral("编译信息: ["))) << l.toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("编译信息: [Error]")));
}

TEST_F(ScriptHost, RunTimeErrorShowsPositionAndKeepsEarlierEffects)
{
    dialogs->expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    // The bad conversion happens inside a procedure called from the main part, so the error has to
    // end both. The post comes before it, and the last assignment shows whether the run went on.
    const QString script = QStringLiteral(
        "procedure Fail;\n"
        "begin\n"
        "  MainForm.Caption := IntToStr(StrToInt('abc'));\n"
        "end;\n"
        "begin\n"
        "  DataMdl_Tabledoc.Edit;\n"
        "  DataMdl_Tabledoc.FieldByName('Qty').AsInteger := 99;\n"
        "  DataMdl_Tabledoc.Post;\n"
        "  Fail;\n"
        "  MainForm.Caption := 'not reached';\n"
        "end.");
    EXPECT_FALSE(dm->RunScript(script));  // returns: the caller goes on
    ASSERT_EQ(dialogs->asked.size(), 1);
    const ScriptedDialogs::Asked& box = dialogs->asked.first();
    EXPECT_EQ(box.caption, QStringLiteral("代码异常"));
    // The message must be a single line that ends in ' at 1.' and digits, because the dot in the
    // pattern does not match a line break.
    const QRegularExpression shape(QStringLiteral("^.+ at 1\\.\\d+$"));
    EXPECT_TRUE(shape.match(box.text).hasMatch()) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("abc"))) << box.text.toStdString();
    // The post finished before the error and is not rolled back: a failed run keeps the changes it
    // had already saved.
    EXPECT_EQ(readValue("SELECT Qty FROM Docs WHERE ID=1").toInt(), 99);
    EXPECT_NE(form->windowTitle(), QStringLiteral("not reached"));
}

// The memory a script run may take is a setting (MiB); a run past it ends
// with the box "Out of memory" instead of taking the machine's memory.
TEST_F(ScriptHost, MemoryLimitComesFromTheSetting)
{
    // No setting has been written yet, so this is the default. The shift by 20 turns MiB into
    // bytes: 1024 << 20 is 1,073,741,824. The cast comes first, so the shift is done in 64 bits.
    EXPECT_EQ(dm->Script->MemoryLimit, qint64(1024) << 20);
    {
        TRegistry reg(HKEY_CURRENT_USER);
        // The registry is a file in the test's temporary folder, set in SetUp, so the value
        // disappears with the test. Passing true creates the key when it is missing. The block
        // closes the registry object before the new data module is built.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SoftWare\\Qelor\\Script"), true));
        reg.WriteString(QStringLiteral("MemoryLimitMB"), QStringLiteral("16"));
    }
    // The first module keeps the limit it started with, so the new value is checked on a second
    // one. The global pointer has to follow, since the assignment destroys the old module. The new
    // one has no open connections, which is enough here because the script touches no data.
    dm = std::make_unique<TDataMdl>();
    DataMdl = dm.get();
    EXPECT_EQ(dm->Script->MemoryLimit, qint64(16) << 20);
    dialogs->expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    // The string doubles each time round, so from one character it passes 16 million in 24 rounds.
    // The run ends quickly at the limit, although the loop itself has no end.
    EXPECT_FALSE(dm->RunScript(QStringLiteral("var S: String;\nbegin\n  S := 'x';\n  while True do S := S + S;\nend.")));
    ASSERT_EQ(dialogs->asked.size(), 1);
    EXPECT_TRUE(dialogs->asked.first().text.startsWith(QStringLiteral("Out of memory at 0."))) << dialogs->asked.first().text.toStdString();
}

TEST_F(ScriptHost, ScriptNamesFollowTheEligibilityRules)
{
    // A nameless control, and a tool window owned by the main window with a named control.
    auto* nameless = new QLabel(form->Panel1);
    (void)nameless;
    // Owned by the main window and named, as the label on it is, yet neither may be offered: a
    // separate window's controls do not count as the main window's.
    auto* tool = new QDialog(form.get());
    tool->setObjectName(QStringLiteral("FormTool"));
    auto* toolLabel = new QLabel(tool);
    toolLabel->setObjectName(QStringLiteral("LabelOfTool"));

    // Builds the completion list that the checks below read. The tool window and the nameless
    // label have to exist before this call to have a chance of being listed.
    dm->FillObjectCompletionList();
    const QStringList items = dm->SynCompletionProposalObject->ItemList();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), QStringLiteral("Application"));
    // Data sets: queries and data sets in component order, no tables.
    const int tabledoc = items.indexOf(QStringLiteral("DataMdl_Tabledoc"));
    const int query = items.indexOf(QStringLiteral("DataMdl_ADOQuery"));
    // indexOf() gives -1 for a missing name, so with the query at index 1 this also proves that
    // Tabledoc is in the list.
    EXPECT_GT(tabledoc, query);
    // The first data set follows directly after Application at index 0.
    EXPECT_EQ(query, 1);
    EXPECT_TRUE(items.contains(QStringLiteral("DataMdl_ADOQueryOutTemp")));
    EXPECT_FALSE(items.contains(QStringLiteral("DataMdl_TableTemplate")));
    EXPECT_FALSE(items.contains(QStringLiteral("DataMdl_ADOTableOther")));
    // The main window and its controls, menu items and tool buttons.
    for (const char* n : {"MainForm", "MainForm_TreeTemplate", "MainForm_PageControlPaD", "MainForm_TabSheetData",
                          "MainForm_MenuFile", "MainForm_MenuFileOpenDcn", "MainForm_StatusBar", "MainForm_BitBtnLeft",
                          "MainForm_SpeedButtonLeftVisible"})
        EXPECT_TRUE(items.contains(QString::fromLatin1(n))) << n;
    // These must be missing: two controls of excluded classes, the tool window and its label, and
    // the bare prefix that the nameless label would have produced.
    for (const char* n : {"MainForm_WebBrowserServers", "MainForm_DBNavigatorDoc", "MainForm_FormTool",
                          "MainForm_LabelOfTool", "MainForm_"})
        EXPECT_FALSE(items.contains(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(items.contains(QStringLiteral("FormInput")));
    // The property help lines close the list.
    EXPECT_EQ(items.mid(items.size() - 63), PropertyHelpLines());

    // Declared names compile with their classes' members.
    EXPECT_TRUE(dm->RunScript(QStringLiteral(
        "begin\n"
        "  MainForm_PageControlPaD.ActivePageIndex := 1;\n"
        "  MainForm_MenuFile.Caption := MainForm_MenuFile.Items[0].Caption;\n"
        "end.")))
        << dialogs->messages().join('\n').toStdString();
    // The script gave the File menu the caption of its first item, which is the entry for a new
    // library. This shows that Items[0] reaches the real menu action.
    EXPECT_EQ(form->MenuFile->title(), form->MenuFileNewLib->text());
}

namespace {

// An input window of component-model controls, as the input window issue will hand it over.
struct FakeInputWindow {
    // Declared before the panel, so it is destroyed after the panel and the controls that the
    // panel owns.
    QWidget window;
    std::unique_ptr<TComponent> panel;
    FakeInputWindow(const QString& name)
    {
        window.setObjectName(name);
        panel.reset(CreateComponent(QStringLiteral("TPanel"), nullptr));
        panel->SetName(QStringLiteral("PanelInputDesign"));
        TComponent* edit = CreateComponent(QStringLiteral("TEdit"), panel.get());
        edit->SetName(QStringLiteral("Edit1"));
        // Named, but of a class the script engine does not know, so that its absence from the list
        // comes from its class and not from its name.
        TComponent* picture = CreateComponent(QStringLiteral("TDBImageEx"), panel.get());
        picture->SetName(QStringLiteral("Picture1"));
        // Has no name, so nothing can be declared for it. It stays in the list passed to the host,
        // which has to cope with it.
        TComponent* nameless = CreateComponent(QStringLiteral("TLabel"), panel.get());
        (void)nameless;
    }
    // Describes the same controls as either an input window or a designer, so the test can change
    // the kind and keep the rest equal.
    ScriptInputWindow info(ScriptInputWindow::Kind kind)
    {
        ScriptInputWindow w;
        w.kind = kind;
        w.window = &window;
        for (int i = 0; i < panel->ComponentCount(); ++i) w.panelComponents << panel->Components(i);
        return w;
    }
};

} // namespace

TEST_F(ScriptHost, InputWindowAndDesignerNames)
{
    struct Case {
        const char* windowName;
        ScriptInputWindow::Kind kind;
        bool formInputDeclared;
    };
    // Both kinds declare the controls under the prefix FormInput_, even though the designer window
    // is named FormInputDesign. A script written in the designer therefore keeps its names when it
    // runs in the input window. The window itself is declared for the input window alone.
    for (const Case& c : {Case{"FormInput", ScriptInputWindow::InputWindow, true},
                          Case{"FormInputDesign", ScriptInputWindow::Designer, false}}) {
        SCOPED_TRACE(c.windowName);
        FakeInputWindow w(QString::fromLatin1(c.windowName));
        // Refers to w and c, which live for one turn of the loop, and is therefore cleared at the
        // end of the turn.
        ScriptInputWindowProvider = [&] { return w.info(c.kind); };
        dm->FillObjectCompletionList();
        const QStringList items = dm->SynCompletionProposalObject->ItemList();
        EXPECT_TRUE(items.contains(QStringLiteral("FormInput_Edit1")));
        EXPECT_FALSE(items.contains(QStringLiteral("FormInput_Picture1")));  // a class the engine does not know
        EXPECT_EQ(items.contains(QStringLiteral("FormInput")), c.formInputDeclared);
        EXPECT_FALSE(items.contains(QStringLiteral("FormInputDesign")));
        // The input window's names come before the main window's.
        EXPECT_LT(items.indexOf(QStringLiteral("FormInput_Edit1")), items.indexOf(QStringLiteral("MainForm")));

        // The list is for completion, so the name is also compiled and used here, for both kinds
        // of window.
        EXPECT_TRUE(dm->RunScript(QStringLiteral("begin FormInput_Edit1.Text := 'typed'; FormInput_Edit1.Visible := False; end.")))
            << dialogs->messages().join('\n').toStdString();
        // Looks the control up in the panel again, so the two properties are read from the
        // component itself and not through the script.
        auto* edit = qobject_cast<TControl*>(w.panel->FindComponent(QStringLiteral("Edit1")));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Caption(), QStringLiteral("typed"));
        EXPECT_FALSE(edit->Visible());
        // Has to come before w is destroyed at the end of this turn, or the provider would refer
        // to a window that is gone.
        ScriptInputWindowProvider = nullptr;
    }
}

TEST_F(ScriptHost, NestedRunLeavesTheOuterRunIntact)
{
    int innerRuns = 0;
    QString innerScript = QStringLiteral("var I: Integer; begin I := 1000; MainForm_MenuFileNewLib.Caption := 'inner' + IntToStr(I); end.");
    // The data module's own after-post (which ends the save) runs first.
    const auto savesRecord = dm->Tabledoc->AfterPost;
    // innerScript is captured by reference, so changing the string later changes what the next
    // post runs. The old handler is captured by value.
    dm->Tabledoc->AfterPost = [&, savesRecord](TDataSet* d) {
        if (savesRecord)
            savesRecord(d);
        ++innerRuns;
        dm->RunScript(innerScript);
    };
    // The post in the middle starts the inner run. Afterwards the script still needs its own
    // variable and its data set, so both are used again.
    const QString outer = QStringLiteral(
        "var I: Integer;\n"
        "begin\n"
        "  I := 41;\n"
        "  DataMdl_Tabledoc.Edit;\n"
        "  DataMdl_Tabledoc.FieldByName('Qty').AsInteger := 1;\n"
        "  DataMdl_Tabledoc.Post;\n"
        "  I := I + 1;\n"
        "  MainForm_MenuFileQuit.Caption := IntToStr(I) + DataMdl_Tabledoc.FieldByName('Name').AsString;\n"
        "end.");
    EXPECT_TRUE(dm->RunScript(outer)) << dialogs->messages().join('\n').toStdString();
    EXPECT_EQ(innerRuns, 1);
    EXPECT_EQ(form->MenuFileNewLib->text(), QStringLiteral("inner1000"));
    EXPECT_EQ(form->MenuFileQuit->text(), QStringLiteral("42Alpha"));

    // An inner script that does not compile shows its box once; the outer run ends
    // silently (the post that fired it is the caller that was aborted).
    innerScript = QStringLiteral("begin Nope; end.");
    dialogs->expectMessage(QStringLiteral("编译信息: "), IDOK, QStringLiteral("代码异常"));
    // The inner failed compile throws EAbort inside the after-post handler. It passes through Post
    // into the outer script, which stops and returns false without a box of its own.
    EXPECT_FALSE(dm->RunScript(outer));
    // The first outer run showed nothing, so the one box is that of the inner compile.
    EXPECT_EQ(dialogs->asked.size(), 1) << dialogs->messages().join('\n').toStdString();
}

TEST_F(ScriptHost, EndlessNestingIsStoppedWithABox)
{
    // Every post fires a script that posts again.
    dm->Tabledoc->AfterPost = [&](TDataSet*) {
        // RunScript posts, the post calls this handler, and the handler calls RunScript again.
        // Nothing in the scripts ends this, so the host's own limit on nesting has to.
        dm->RunScript(QStringLiteral("begin DataMdl_Tabledoc.Edit; DataMdl_Tabledoc.Post; end."));
    };
    // How many boxes appear while the nested runs unwind is not fixed by this test, so boxes that
    // were not queued are accepted.
    dialogs->allowUnexpected = true;
    // Fails only when the run returned true and showed no box. Which level reports the failure is
    // left open.
    EXPECT_FALSE(dm->RunScript(QStringLiteral("begin DataMdl_Tabledoc.Edit; DataMdl_Tabledoc.Post; end.")) &&
                 dialogs->asked.isEmpty());
    ASSERT_FALSE(dialogs->asked.isEmpty());
    // The first box belongs to the run that met the limit, so its text has to name the cause.
    EXPECT_TRUE(dialogs->asked.first().text.contains(QStringLiteral("nested too deeply"))) << dialogs->asked.first().text.toStdString();
    EXPECT_EQ(dialogs->asked.first().caption, QStringLiteral("代码异常"));
    // Breaks the circle before the engine is used again for an ordinary script.
    dm->Tabledoc->AfterPost = nullptr;
    // The engine is usable afterwards.
    dialogs->asked.clear();
    EXPECT_TRUE(dm->RunScript(QStringLiteral("begin MainForm.Caption := 'again'; end.")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("again"));
}

TEST_F(ScriptHost, FreedObjectsRaiseInsteadOfCrashing)
{
    // Created with the data module as owner and given a name, so that scripts can reach it as
    // DataMdl_ExtraQuery.
    TADOQuery* extra = new TADOQuery(dm.get());
    extra->setObjectName(QStringLiteral("ExtraQuery"));
    extra->setConnection(dm->ADOConnection);
    // A script that frees the data set through a nested host action and then uses it.
    dm->Tabledoc->AfterPost = [&](TDataSet*) { delete extra; };
    dialogs->expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    // The name is valid when the script is compiled, and the object disappears halfway through the
    // run. The post fires the handler that deletes it, and the Open that follows must raise. The
    // script posts once, so the delete runs once.
    EXPECT_FALSE(dm->RunScript(QStringLiteral(
        "begin DataMdl_Tabledoc.Edit; DataMdl_Tabledoc.Post; DataMdl_ExtraQuery.Open; end.")));
    ASSERT_EQ(dialogs->asked.size(), 1);
    EXPECT_EQ(dialogs->asked.first().caption, QStringLiteral("代码异常"));
}

TEST_F(ScriptHost, ScriptsCreateAndFreeTheirOwnQueries)
{
    // The command and the query are created without an owner and borrow their connection from data
    // sets of the module. The finally block frees the query, and the last statement then uses it
    // on purpose.
    const QString script = QStringLiteral(
        "var Q: TADOQuery; C: TADOCommand;\n"
        "begin\n"
        "  C := TADOCommand.Create(nil);\n"
        "  C.Connection := DataMdl_Tabledoc.Connection;\n"
        "  C.CommandText := 'UPDATE Docs SET Qty = Qty * 2';\n"
        "  C.Execute;\n"
        "  C.Free;\n"
        "  Q := TADOQuery.Create(nil);\n"
        "  try\n"
        "    Q.Connection := DataMdl_ADOQuery.Connection;\n"
        "    Q.SQL.Text := 'SELECT SUM(Qty) AS S FROM Docs';\n"
        "    Q.Open;\n"
        "    MainForm.Caption := Q.Fields[0].AsString;\n"
        "  finally\n"
        "    Q.Free;\n"
        "  end;\n"
        "  Q.Open;\n"
        "end.");
    // Using the freed query is a run-time error, not a crash.
    dialogs->expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    EXPECT_FALSE(dm->RunScript(script));
    // Doubled, the quantities are 20 and 40, so the sum is 60. The caption was set before the
    // error and stays.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("60"));
    EXPECT_EQ(dialogs->asked.size(), 1);
}

TEST_F(ScriptHost, ScriptsBuildAWindowWithControlsAndShowItModally)
{
    // Builds a form with four controls, shows it, and reads the controls after it has closed but
    // before it is freed. The statement after F.Free uses a control that went with the form, so
    // the run has to end with an error.
    const QString script = QStringLiteral(
        "var F: TForm; E: TEdit; B: TButton; L: TLabel; C: TCheckBox; R: Integer;\n"
        "begin\n"
        "  F := TForm.Create(Application);\n"
        "  F.Name := 'FormAsk';\n"
        "  F.Caption := 'Ask';\n"
        "  F.Width := 300; F.Height := 200;\n"
        "  L := TLabel.Create(F); L.Parent := F; L.Caption := 'Name:'; L.Left := 8; L.Top := 8;\n"
        "  E := TEdit.Create(F); E.Parent := F; E.Text := 'old'; E.Left := 8; E.Top := 30;\n"
        "  C := TCheckBox.Create(F); C.Parent := F; C.Caption := 'Sure'; C.Top := 60;\n"
        "  B := TButton.Create(F); B.Parent := F; B.Caption := 'OK'; B.ModalResult := mrOk; B.Top := 90;\n"
        "  R := F.ShowModal;\n"
        "  if R = mrOk then MainForm.Caption := E.Text + '/' + IntToStr(Ord(C.Checked)) + '/' + IntToStr(F.ControlCount);\n"
        "  F.Free;\n"
        "  E.Text := 'x';\n"
        "end.");
    // Becomes null by itself when the dialog is deleted, which the last check relies on.
    QPointer<QDialog> shown;
    // Called in place of waiting for a user, once the form named FormAsk is shown. The handler
    // fills in the real widgets and presses the button.
    dialogs->expectModal(QStringLiteral("FormAsk"), [&](QDialog& d) {
        shown = &d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ask"));
        EXPECT_EQ(d.width(), 300);
        auto* label = d.findChild<QLabel*>();
        EXPECT_TRUE(label && label->text() == QStringLiteral("Name:"));
        auto* edit = d.findChild<QLineEdit*>();
        auto* check = d.findChild<QCheckBox*>();
        auto* button = d.findChild<QPushButton*>();
        // The ASSERT macros return without a value and so cannot be used in a lambda that returns
        // int. The failure is recorded by hand, and 0 closes the dialog without pointers being
        // used that may be null.
        if (!edit || !check || !button) {
            ADD_FAILURE() << "controls missing";
            return 0;
        }
        EXPECT_EQ(edit->text(), QStringLiteral("old"));
        edit->setText(QStringLiteral("new"));
        check->setChecked(true);
        button->click();  // ModalResult closes the window
        // Returns the result that the click has set on the dialog, so the script sees mrOk because
        // the button worked and not because the test supplied it.
        return d.result();
    });
    // The edit was freed with its window: using it is a run-time error, not a crash.
    dialogs->expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    EXPECT_FALSE(dm->RunScript(script));
    // The typed text, 1 for the ticked box, and the four controls: label, edit, check box and
    // button.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("new/1/4"));
    // Two requests: the modal form and the box for the error after it.
    EXPECT_EQ(dialogs->asked.size(), 2) << dialogs->messages().join('\n').toStdString();
    // The test runs no event loop of its own here, so objects given to deleteLater() would stay.
    // Sending the deferred deletes lets the next check see whether the dialog was released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(ScriptHost, AShownWindowOutlivesTheScriptUntilClosed)
{
    // The form has no owner and the script neither frees it nor waits for it, so the window has to
    // stay open after the run has returned.
    EXPECT_TRUE(dm->RunScript(QStringLiteral(
        "var F: TForm; M: TMemo;\n"
        "begin\n"
        "  F := TForm.Create(nil); F.Caption := 'Tool';\n"
        "  M := TMemo.Create(F); M.Parent := F; M.Lines.Add('one'); M.Lines.Add('two');\n"
        "  F.Show;\n"
        "end.")));
    QDialog* tool = nullptr;
    // The test has no pointer to the script's form, so it looks for a visible top-level dialog
    // with that title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->windowTitle() == QStringLiteral("Tool") && d->isVisible()) tool = d;
    ASSERT_NE(tool, nullptr);
    auto* memo = tool->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
    QPointer<QDialog> guard = tool;
    // Closes the window as the user would. The script ended long before, so nothing but the host
    // can clean up the form.
    tool->reject();
    // Closed and no longer referred to (the next run replaces the program):
    // the form goes first, then its view.
    EXPECT_TRUE(dm->RunScript(QStringLiteral("begin end.")));
    // Freeing takes more than one step, as an object released in one round may post the deletion
    // of the next. Plain processEvents() leaves deferred deletes waiting when no event loop runs,
    // so they are sent explicitly. Three rounds is the limit, so a leaked window fails the check
    // instead of hanging the test.
    for (int i = 0; i < 3 && !guard.isNull(); ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ScriptHost, AScriptWaitingInAnEventLoopStopsWhenTheLibraryCloses)
{
    // While ShowModal is still waiting, the handler runs an event loop, and the library is closed
    // from inside it. The script is then in the middle of a statement and cannot be stopped until
    // the dialog returns.
    dialogs->expectModal(QStringLiteral("FormWait"), [&](QDialog&) {
        QEventLoop loop;
        // A delay of 0 fires as soon as the loop runs. The quit after the close ends the loop, so
        // exec() returns and the handler can finish.
        QTimer::singleShot(0, &loop, [&] {
            form->MenuFileCloseLibClick();
            loop.quit();
        });
        loop.exec();
        // Lets ShowModal return normally, so that what stops the script is the closed library and
        // not a failed dialog.
        return 1;
    });
    dialogs->allowUnexpected = true;  // the box of the stopped run
    EXPECT_FALSE(dm->RunScript(QStringLiteral(
        "var F: TForm;\n"
        "begin\n"
        "  F := TForm.Create(nil); F.Name := 'FormWait';\n"
        "  F.ShowModal;\n"
        "  MainForm.Caption := 'went on';\n"
        "end.")));
    // The assignment directly after ShowModal must not have run.
    EXPECT_NE(form->windowTitle(), QStringLiteral("went on"));
    // The next run starts fresh.
    EXPECT_TRUE(dm->RunScript(QStringLiteral("begin MainForm.Caption := 'again'; end.")));
    // The request to stop belonged to the earlier run and must not end this one.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("again"));
}
