// The node hint editor and copying designs to other nodes, in the real main
// window on a library file and a server library.
#include "dataview/form_cur_node_info.h"
#include "dataview/form_save_as.h"
#include "node_settings_fixture.h"
#include "params/para_form.h"
#include "platform/components/component_stream.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"

#include <QAction>
#include "platform/errors.h"
#include "platform/rtf/rtf.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Drives the hint editor and the copy window through the main window. A test hands over a function
// that works on the open modal window and returns the modal result; what was stored is then read
// back from the library.
class NodeHintAndCopy : public NodeSettings {
protected:
    void showHint(const std::function<int(TFormCurNodeInfo&)>& drive)
    {
        withWindow<TFormCurNodeInfo>("FormCurNodeInfo", [this] { form->PopMainMenuCurNodeInfo->trigger(); }, drive);
    }
    // textCursor() returns a copy, so the moved cursor has to be set again before the editor
    // follows. Positions count from the start of the document, with one for each paragraph break.
    static void moveTo(TFormCurNodeInfo& w, int position)
    {
        QTextCursor c = w.Editor->textCursor();
        c.setPosition(position);
        w.Editor->setTextCursor(c);
    }
    // Panel 0 shows the caret's row and column, panel 1 the mark of a changed text.
    static QString panel(const TFormCurNodeInfo& w, int i) { return w.StatusPanels[i]->text(); }
    // Writes a hint: a bold, centred title and two bulleted items.
    static void writeHint(TFormCurNodeInfo& w)
    {
        QTextCursor c = w.Editor->textCursor();
        c.insertText(QStringLiteral("标题"));
        w.Editor->setTextCursor(c);
        // Bold and centring apply to the selection, so the title is selected first.
        c.select(QTextCursor::BlockUnderCursor);
        w.Editor->setTextCursor(c);
        // setChecked does not emit clicked, so the handler is called by hand, after the state it
        // is to apply has been set.
        w.BoldButton->setChecked(true);
        w.BoldButtonClick();
        w.CenterAlign->setChecked(true);
        w.CenterAlignClick();
        // Moving to the end drops the selection; bold is then switched off for the text that
        // follows, and the title keeps it.
        c.movePosition(QTextCursor::End);
        w.Editor->setTextCursor(c);
        w.BoldButton->setChecked(false);
        w.BoldButtonClick();
        c = w.Editor->textCursor();
        // A new block inherits the format of the one before it, so the centring has to be undone
        // before the list starts.
        c.insertBlock();
        w.Editor->setTextCursor(c);
        w.LeftAlign->setChecked(true);
        w.LeftAlignClick();
        w.BulletsButton->setChecked(true);
        w.BulletsButtonClick();
        c = w.Editor->textCursor();
        c.insertText(QStringLiteral("要点一"));
        // Inside a list a new block becomes the next item of that same list, so the bullets button
        // is not needed again.
        c.insertBlock();
        c.insertText(QStringLiteral("要点二"));
        w.Editor->setTextCursor(c);
    }
    // Finds a tree node of the copy window by its stored ID. A missing node is recorded as a
    // failure and gives null, since a fatal assertion cannot be used in a function that returns a
    // value.
    QTreeWidgetItem* windowItem(QTreeWidget* tree, int id)
    {
        // The iterator walks nested nodes as well, so a target deep in the tree is found without
        // expanding it.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, TreeItemIdRole).toInt() == id)
                return *it;
        ADD_FAILURE() << "no node " << id;
        return nullptr;
    }
};

// Writes a hint in one session and opens it again in a second one, so the tool bar's state there
// can come just from the stored RTF.
TEST_P(NodeHintAndCopy, ABoldCentredBulletedHintRoundTripsThroughTheStoredRtf)
{
    open(kGoods);
    showHint([&](TFormCurNodeInfo& w) {
        // Opening the editor puts the record into edit state; both ways of closing it tested here
        // must leave that state again.
        EXPECT_EQ(DataMdl->TableTemplate->State(), dsEdit);
        EXPECT_EQ(panel(w, 0), QStringLiteral("行:   1   列:   1"));
        EXPECT_TRUE(panel(w, 1).isEmpty());
        writeHint(w);
        EXPECT_EQ(panel(w, 1), QStringLiteral("修改"));
        return int(mrCancel);  // the close box stores a changed hint as "确定" does
    });
    const QString stored = templateColumn(kGoods, "CurNodeInfo").toString();
    EXPECT_TRUE(IsRtfText(stored));
    // The bullets are list formatting, not characters, so they do not show up in the plain text.
    EXPECT_EQ(RichTextToPlainText(stored), QStringLiteral("标题\n要点一\n要点二"));
    EXPECT_NE(DataMdl->TableTemplate->State(), dsEdit);
    EXPECT_FALSE(form->PanelCurNodeInfo->isHidden());
    EXPECT_TRUE(form->DBMemoCurNodeInfo()->toHtml().contains(QStringLiteral("要点一")));

    showHint([&](TFormCurNodeInfo& w) {
        QTextDocument& doc = *w.Editor->document();
        EXPECT_EQ(doc.blockCount(), 3);
        // The checks below walk three paragraphs. A fatal assertion does not compile in a lambda
        // that returns a value, so the window is closed by the return instead.
        if (doc.blockCount() != 3)
            return int(mrCancel);
        // The caret in the title presses "加粗" and "居中" only.
        moveTo(w, 1);
        EXPECT_TRUE(w.BoldButton->isChecked());
        EXPECT_TRUE(w.CenterAlign->isChecked());
        EXPECT_FALSE(w.LeftAlign->isChecked());
        EXPECT_FALSE(w.RightAlign->isChecked());
        EXPECT_FALSE(w.BulletsButton->isChecked());
        // The title takes positions 0 to 2 with its break, so the first item starts at 3 and the
        // caret goes to 4, after one character: row 2, column 2 in the panel.
        moveTo(w, doc.begin().next().position() + 1);
        EXPECT_FALSE(w.BoldButton->isChecked());
        EXPECT_TRUE(w.BulletsButton->isChecked());
        EXPECT_TRUE(w.LeftAlign->isChecked());
        EXPECT_EQ(panel(w, 0), QStringLiteral("行:   2   列:   2"));
        // Both items must belong to one list object; two lists of one item each would look alike
        // on screen.
        EXPECT_EQ(doc.begin().next().textList(), doc.lastBlock().textList());
        return int(mrCancel);
    });
    EXPECT_EQ(templateColumn(kGoods, "CurNodeInfo").toString(), stored) << "an unchanged hint is not written";
    EXPECT_NE(DataMdl->TableTemplate->State(), dsEdit) << "and its edit was cancelled";
}

TEST_P(NodeHintAndCopy, AnEmptiedHintIsRemovedAndTheToolBarChecksItsInput)
{
    updateTemplate("UPDATE Template SET [CurNodeInfo]=:H WHERE ID=2", {{"H", QStringLiteral("旧的说明")}});
    open(kGoods);
    EXPECT_FALSE(form->PanelCurNodeInfo->isHidden());
    showHint([&](TFormCurNodeInfo& w) {
        EXPECT_EQ(w.Editor->toPlainText(), QStringLiteral("旧的说明")) << "a plain-text hint is shown as it is";
        // Text typed next takes the chosen font when nothing is selected.
        moveTo(w, 4);
        // The handler is called directly, so the conversion error for a text that is no number
        // reaches EXPECT_THROW.
        w.FontSize->setText("x");
        EXPECT_THROW(w.FontSizeChange(), EConvertError);
        w.FontSize->setText("16");
        w.FontSizeChange();
        w.Editor->textCursor().insertText("!");
        // A cursor's charFormat describes the character just before it, so at the end of the
        // document it reports the format of the "!".
        QTextCursor c(w.Editor->document());
        c.movePosition(QTextCursor::End);
        EXPECT_EQ(c.charFormat().fontPointSize(), 16) << "the character typed last";
        w.Editor->selectAll();
        w.Editor->textCursor().removeSelectedText();
        w.Button1Click();
        return int(mrOk);
    });
    // An emptied editor leaves no value in the column, not the RTF of an empty document, which
    // would still count as a hint.
    EXPECT_FALSE(templateColumn(kGoods, "CurNodeInfo").isValid());
    EXPECT_TRUE(form->PanelCurNodeInfo->isHidden());
}

TEST_P(NodeHintAndCopy, InputWindowsReportsAndChartsAreCopiedByteForByte)
{
    // The lengths are given because the bytes contain a zero, at which a plain literal would end:
    // 2 + 4 + 2 + 7 = 15 here, and 5 + 2 = 7 for the chart.
    QByteArray design("\x00\x01TPF0\xff\xfe design", 15);
    const QByteArray chart("chart\x00\x7f", 7);
    db().Execute("UPDATE InputType SET InputType=:D WHERE ID=2", {{"D", design}});
    db().Execute("UPDATE QuickRep SET QRep=:D WHERE ID=2", {{"D", design}});
    db().Execute("INSERT INTO Decision (ID, DecisionName, DecisionGrid, DecisionChart) VALUES (2, '分析一', :G, :C)",
                 {{"G", design}, {"C", chart}});
    // The rows were changed by direct statements, past these datasets, so they are reopened to
    // read the new contents.
    for (TDataSet* ds : {static_cast<TDataSet*>(DataMdl->TableInputType), static_cast<TDataSet*>(DataMdl->TableQRep),
                         static_cast<TDataSet*>(DataMdl->TableDecision)}) {
        ds->Close();
        ds->Open();
    }
    // copy is the main window's menu handler, designColumn the column that must arrive unchanged,
    // and target the node that receives the copy.
    struct Case {
        void (TMainForm::*copy)();
        const char* table;
        const char* nameColumn;
        const char* name;
        const char* designColumn;
        int target;
    };
    const Case cases[] = {
        {&TMainForm::MenuSaveInputToClick, "InputType", "InputTypeName", "录入二", "InputType", kQuery},
        {&TMainForm::MenuSaveQrepToClick, "QuickRep", "QRName", "报表一", "QRep", kQuery},
        {&TMainForm::MenuSaveChartToClick, "Decision", "DecisionName", "分析一", "DecisionGrid", kQuery},
        {&TMainForm::MenuSaveQrepToClick, "QuickRep", "QRName", "报表一", "QRep", kGoods},  // onto its own node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        open(kGoods);
        DataMdl->TableInputType->Last();  // the input window with a design
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID=%2 AND %3=:N").arg(c.table).arg(c.target).arg(c.nameColumn);
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(count);
        q.Parameters.ParamByName("N")->setValue(QString::fromUtf8(c.name));
        q.Open();
        // Counted before the copy, because a target may already have a row of that name: when a
        // report is copied onto its own node, the source itself is counted.
        const int before = q.Fields[0]->AsInteger();
        q.Close();
        withWindow<TFormSaveAs>("FormSaveAs", [&] { (form.get()->*c.copy)(); }, [&](TFormSaveAs& w) {
            EXPECT_EQ(w.SourceName, QString::fromUtf8(c.name));
            w.TreeTemplate->setCurrentItem(windowItem(w.TreeTemplate, c.target));
            // Choosing a target in the copy window moves the main window to that node too, which
            // is why its return is checked afterwards.
            EXPECT_EQ(form->CurrentNodeId(), c.target);
            w.ButtonSaveToSelNodeClick();
            return int(mrOk);
        });
        EXPECT_EQ(form->CurrentNodeId(), int(kGoods)) << "the main window is back on its node";
        // The query was closed before the copy, so this runs it again with the same parameter.
        q.Open();
        EXPECT_EQ(q.Fields[0]->AsInteger(), before + 1);
        TADOQuery copied;
        copied.setConnection(&db());
        // The newest row comes first, so the copy is read even where the source row has the same
        // node.
        copied.SQL.setText(QStringLiteral("SELECT * FROM %1 WHERE ID=%2 ORDER BY AutoID DESC").arg(c.table).arg(c.target));
        copied.Open();
        EXPECT_EQ(copied.FieldByName(c.designColumn)->AsBytes(), design);
        // A chart has a second design column, which has to travel with the grid.
        if (QString::fromLatin1(c.table) == "Decision") {
            EXPECT_EQ(copied.FieldByName("DecisionChart")->AsBytes(), chart);
        }
    }
}

// A stored parameter window without controls; the width tells two apart.
static QByteArray emptyParaWindow(int width)
{
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    root->SetName(QStringLiteral("Designer"));
    const ParaFormParts parts = CreateParaFormParts(root.get());
    // The width goes into the stored bytes, so windows of 302 and 304 give different blobs and a
    // comparison shows which one a node holds.
    parts.PanelInputDesign->SetBounds(0, 0, width, 200);
    return WriteParaFormBlob(parts);
}

TEST_P(NodeHintAndCopy, AParameterWindowReplacesTheTargetsAfterAQuestion)
{
    const QByteArray form2 = emptyParaWindow(302), form4 = emptyParaWindow(304);
    updateTemplate("UPDATE Template SET [ParaForm]=:P WHERE ID=2", {{"P", form2}});
    updateTemplate("UPDATE Template SET [ParaForm]=:P WHERE ID=4", {{"P", form4}});
    struct Case {
        int target;
        int answer;  // 0: no question
        // A reference to form2 or form4, which therefore have to outlive the case table.
        const QByteArray& result;
    };
    // The order matters, as the last two cases share a target: "no" must leave form4 there, and
    // "yes" then replaces it with form2. The first target has no parameter window yet, so nothing
    // is asked.
    const Case cases[] = {{kQuery, 0, form2}, {kMasterDetail, IDNO, form4}, {kMasterDetail, IDYES, form2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The node asks its (empty) parameter window whenever it opens: when it
        // is first chosen, and again when the main window returns to it after
        // the copy.
        const auto accept = [](QDialog& w) {
            w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
            return w.result();
        };
        // Expected just when the node really has to be chosen; later rounds start with the main
        // window already back on it.
        if (form->CurrentNodeId() != int(kGoods))
            dialogs->expectModal(QStringLiteral("FormParaInputForm"), accept);
        open(kGoods);
        withWindow<TFormSaveAs>("FormSaveAs", [this] { form->PopMainMenuSaveParaTo->trigger(); }, [&](TFormSaveAs& w) {
            w.TreeTemplate->setCurrentItem(windowItem(w.TreeTemplate, c.target));
            // The question comes up during the click below, so its answer has to be in place
            // beforehand.
            if (c.answer)
                dialogs->expectMessage("参数窗口已存在，要覆盖么？", c.answer, QStringLiteral("参数窗口复制"));
            w.ButtonSaveToSelNodeClick();
            dialogs->expectModal(QStringLiteral("FormParaInputForm"), accept);
            return int(mrOk);
        });
        EXPECT_EQ(templateColumn(c.target, "ParaForm").toByteArray(), c.result);
        EXPECT_EQ(form->CurrentNodeId(), int(kGoods));
    }
}

// A copied parameter window gets its own stored statements: deleting the
// source's statement leaves the copy's in place.
TEST_P(NodeHintAndCopy, ACopiedParameterWindowGetsItsOwnStoredStatements)
{
    // The long literal makes a shortened copy show up in the comparison at the end.
    const QString statement = QStringLiteral("SELECT Name FROM Goods WHERE Name <> '") + QString(240, QLatin1Char('x')) + "'";
    db().Execute("INSERT INTO SQLList (ID, [SQL]) VALUES (77, :S)", {{"S", statement}});
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    const ParaFormParts parts = CreateParaFormParts(root.get());
    TTreeNodes* items = parts.TreeInputHelp->Items();
    // The calls nest from the inside out and build ParaNode, DEdit0 and DataSet as a chain, with
    // the statement's node below.
    TTreeNode* dataSet = items->AddChild(items->AddChild(items->Add(nullptr, "ParaNode"), "DEdit0"), "DataSet");
    // Data holds the ID of the row in SQLList, not the statement's text; copying the number as it
    // is would make both windows share one row.
    items->AddChild(dataSet, ":SQL")->Data = 77;
    updateTemplate("UPDATE Template SET [ParaForm]=:P WHERE ID=2", {{"P", WriteParaFormBlob(parts)}});
    if (form->CurrentNodeId() != int(kGoods))
        dialogs->expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
            w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
            return w.result();
        });
    open(kGoods);
    withWindow<TFormSaveAs>("FormSaveAs", [this] { form->PopMainMenuSaveParaTo->trigger(); }, [&](TFormSaveAs& w) {
        w.TreeTemplate->setCurrentItem(windowItem(w.TreeTemplate, kQuery));
        w.ButtonSaveToSelNodeClick();
        dialogs->expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
            return d.result();
        });
        return int(mrOk);
    });
    // The copied blob is read into a fresh set of parts, so nothing of the source tree can be
    // mistaken for the copy.
    std::unique_ptr<TComponent> copyRoot(CreateComponent(QStringLiteral("TForm"), nullptr));
    const ParaFormParts copy = CreateParaFormParts(copyRoot.get());
    ReadParaFormBlob(templateColumn(kQuery, "ParaForm").toByteArray(), copy);
    TTreeNode* stored = nullptr;
    // The nodes are indexed as one flat list across the levels, so the nested ":SQL" node is
    // reached without descending.
    for (int i = 0; i < copy.TreeInputHelp->Items()->Count(); ++i)
        if (copy.TreeInputHelp->Items()->Item(i)->Text == QStringLiteral(":SQL"))
            stored = copy.TreeInputHelp->Items()->Item(i);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->Data, 77);
    // With the source's row gone, the text can be found just if the copy refers to a row of its
    // own.
    db().Execute("DELETE FROM SQLList WHERE ID = 77");
    EXPECT_EQ(dbValue(QStringLiteral("SELECT [SQL] FROM SQLList WHERE ID = %1").arg(stored->Data)).toString(), statement);
}

// A copied input window gets its own stored help statements (its design's
// fifth record is the input-help tree).
TEST_P(NodeHintAndCopy, ACopiedInputWindowGetsItsOwnStoredHelpStatements)
{
    db().Execute("INSERT INTO SQLList (ID, [SQL]) VALUES (78, 'UPDATE Goods SET Name = Name')");
    std::unique_ptr<TComponent> tree(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    TTreeNodes* items = static_cast<TTreeView*>(tree.get())->Items();
    items->AddChild(items->Add(nullptr, "DDBEdit0"), ":SQL")->Data = 78;
    QByteArray design;
    // Four placeholder records come first, because the help tree is looked up by its place in the
    // design.
    for (int record = 0; record < 4; ++record)
        AppendDesignRecord(design, QByteArray("TPF0", 4));
    AppendDesignRecord(design, WriteComponentStream(tree.get()));
    db().Execute("UPDATE InputType SET InputType=:D WHERE ID=2", {{"D", design}});
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();
    open(kGoods);
    DataMdl->TableInputType->Last();
    withWindow<TFormSaveAs>("FormSaveAs", [this] { form->MenuSaveInputToClick(); }, [&](TFormSaveAs& w) {
        w.TreeTemplate->setCurrentItem(windowItem(w.TreeTemplate, kQuery));
        w.ButtonSaveToSelNodeClick();
        return int(mrOk);
    });
    TADOQuery copied;
    copied.setConnection(&db());
    copied.SQL.setText(QStringLiteral("SELECT InputType FROM InputType WHERE ID=%1 ORDER BY AutoID DESC").arg(int(kQuery)));
    copied.Open();
    // Fatal, because the field of the newest row is read next.
    ASSERT_FALSE(copied.IsEmpty());
    const QByteArray blob = copied.Fields[0]->AsBytes();
    // Each read moves pos past its record, so the records have to be read in order; the first four
    // must come through unchanged before the tree is reached.
    qsizetype pos = 0;
    for (int record = 0; record < 4; ++record)
        EXPECT_EQ(ReadDesignRecord(blob, pos), QByteArray("TPF0", 4));
    std::unique_ptr<TComponent> copyTree(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    ReadComponentStream(ReadDesignRecord(blob, pos), copyTree.get());
    TTreeNodes* copyItems = static_cast<TTreeView*>(copyTree.get())->Items();
    // The root and its statement node, which makes the statement item 1 of the flat list.
    ASSERT_EQ(copyItems->Count(), 2);
    const int id = copyItems->Item(1)->Data;
    EXPECT_NE(id, 78);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT [SQL] FROM SQLList WHERE ID = %1").arg(id)).toString(),
              QStringLiteral("UPDATE Goods SET Name = Name"));
}

// Runs each test of the class once per engine, with BackendName supplying the suffix that tells
// the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, NodeHintAndCopy, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);
