// Charts of a node: the definition tree and the stored data-set texts, the
// chart window's commands, save and closing rules, its rights and log, the
// designer's series list and data page, and the exports and print preview.
// A saved chart is reopened in a fresh process.
#include "chart_fixture.h"

#include "core/form_helpers.h"
#include "core/node_power.h"
#include "platform/chart/chart_print.h"
#include "platform/report/printer_setup_dialog.h"
#include "platform/text/text.h"
#include "platform/components/component_stream.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QLabel>
#include <QFile>
#include <QListWidget>
#include <QBarCategoryAxis>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtEndian>

namespace {

// Lists the texts of the direct children only, in sibling order. A null node gives an empty list,
// so a mode node that is absent compares as having no children.
QStringList childTexts(const TTreeNode* node)
{
    QStringList out;
    for (const TTreeNode* c = node ? node->getFirstChild() : nullptr; c; c = c->getNextSibling())
        out << c->Text;
    return out;
}

// Builds a statement of the asked GBK length. The base text takes 37 bytes, spaces fill it to
// bytes - 1 and a final '1' completes it: for 225 that is 37 + 187 + 1. The last character is not
// a space because data-set texts are trimmed when written, and trailing padding would be lost.
// Expects more than 37 bytes.
QString selectOfBytes(int bytes)
{
    QString sql = QStringLiteral("SELECT * FROM Orders WHERE Amount > 0");
    while (GbkByteLength(sql) < bytes - 1)
        sql += QLatin1Char(' ');
    return sql + QString(bytes - GbkByteLength(sql), QLatin1Char('1'));
}

// Environment variable that hands the library path from the parent test to its child process. When
// it is empty, the child test skips itself.
const char* kChildLibrary = "QELOR_CHART_CHILD_LIBRARY";

}  // namespace

// Works on a bare tree view without any window: each definition is written with
// WriteSeriesDefinition, checked as node texts and read back with ReadSeriesDefinition.
TEST_F(ChartLibrary, DefinitionTreeLayoutAndStoredDataSetTexts)
{
    std::unique_ptr<TTreeView> tree(static_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    TTreeNodes& items = *tree->Items();
    ChartDataAccess access = CurrentNodeChartAccess(*form);

    // keyChildren are the texts directly under the series node, with the mode first. modeChildren
    // are the texts under that mode node, where the data set is kept.
    struct Case {
        const char* label;
        SeriesDefinition definition;
        QStringList keyChildren;
        QStringList modeChildren;
    };
    SeriesDefinition horizontal;
    horizontal.mode = TChartDataMode::Horizontal;
    horizontal.dataSet = QStringLiteral("  Orders  ");
    horizontal.labelField = QStringLiteral("Name");
    horizontal.yField = QStringLiteral("Qty");
    SeriesDefinition vertical;
    vertical.mode = TChartDataMode::Vertical;
    vertical.dataSet = QStringLiteral("(主表)");
    vertical.recordNumber = 3;
    // Qty is listed twice on purpose: duplicates and their order must survive both the write and
    // the read.
    vertical.fields = {QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Qty")};
    // The horizontal case shows that positions matter: the field left unset between Name and Qty
    // still gets an empty node, so Qty stays the fourth child. A random series has a mode node and
    // nothing else.
    const Case cases[] = {
        {"random", SeriesDefinition(), {"Random"}, {}},
        {"horizontal, a name trimmed", horizontal, {"Horizontal", "Name", "", "Qty"}, {"Orders"}},
        {"vertical", vertical, {"Vertical", "3", "Qty", "Price", "Qty"}, {"(主表)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rewriting a series replaces its whole definition.
        WriteSeriesDefinition(access, items, "Series4", SeriesDefinition());
        // The series already exists here as a default, random one, so this second write has to
        // replace it. A leftover "Random" child or a second top node would fail the checks below.
        TTreeNode* key = WriteSeriesDefinition(access, items, "Series4", c.definition);
        EXPECT_EQ(items.TopCount(), 1);
        EXPECT_EQ(key->Text, QStringLiteral("Series4"));
        EXPECT_EQ(childTexts(key), c.keyChildren);
        EXPECT_EQ(childTexts(key->getFirstChild()), c.modeChildren);
        SeriesDefinition back;
        ASSERT_TRUE(ReadSeriesDefinition(access, key, back));
        // The data set is checked through the node texts above and not here, because "  Orders  "
        // comes back trimmed and would differ from the definition that was written.
        EXPECT_EQ(int(back.mode), int(c.definition.mode));
        EXPECT_EQ(back.fields, c.definition.fields);
        EXPECT_EQ(back.recordNumber, c.definition.recordNumber);
    }

    // Data-set texts: a SELECT of 225 GBK bytes stays in the node, a longer
    // one goes to one SQLList row that every later apply reuses.
    SeriesDefinition sql;
    sql.mode = TChartDataMode::Horizontal;
    // 225 is the last length kept in the node, 226 the first one moved out, and 300 lies well past
    // the limit.
    for (int bytes : {225, 226, 300}) {
        SCOPED_TRACE(bytes);
        // Clearing removes the Series0 of the previous length. Otherwise the 300-byte text would
        // reuse the row made for 226 bytes, and the count would not grow by one.
        items.Clear();
        const int rowsBefore = sqlListRows();
        sql.dataSet = selectOfBytes(bytes);
        ASSERT_EQ(GbkByteLength(sql.dataSet), bytes);
        // The two steps down go from the series node to its mode node and from there to the
        // data-set node.
        TTreeNode* ds = WriteSeriesDefinition(access, items, "Series0", sql)->getFirstChild()->getFirstChild();
        if (bytes <= 225) {
            EXPECT_EQ(ds->Text, sql.dataSet);
            EXPECT_EQ(sqlListRows(), rowsBefore);
            continue;
        }
        EXPECT_EQ(ds->Text, QStringLiteral(":SQL"));
        EXPECT_EQ(sqlListRows(), rowsBefore + 1);
        // The node shows only the marker ":SQL". The ID of the SQLList row that holds the
        // statement sits in the node's Data, so text and Data belong together.
        const int row = ds->Data;
        EXPECT_EQ(dbValue(QStringLiteral("SELECT SQL FROM SQLList WHERE ID = %1").arg(row)).toString(), sql.dataSet);
        // The data-set node is taken from the returned series node after each apply, since a
        // rewrite may replace the nodes below it.
        for (int apply = 0; apply < 2; ++apply)
            ds = WriteSeriesDefinition(access, items, "Series0", sql)->getFirstChild()->getFirstChild();
        EXPECT_EQ(ds->Data, row);
        EXPECT_EQ(sqlListRows(), rowsBefore + 1);
        SeriesDefinition back;
        ASSERT_TRUE(ReadSeriesDefinition(access, FindSeriesKeyNode(items, "Series0"), back));
        // Reading resolves the marker: the caller gets the full statement, not ":SQL".
        EXPECT_EQ(back.dataSet, sql.dataSet);
        // Written and read through the tree's own stream.
        std::unique_ptr<TTreeView> copy(static_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
        LoadTreeViewFromBlob(SaveTreeViewToBlob(tree.get()), copy.get());
        // Data has to survive the stream along with the text. Without it a reloaded tree would
        // keep the marker but lose the link to its row.
        EXPECT_EQ(copy->Items()->GetFirstNode()->getFirstChild()->getFirstChild()->Data, row);
    }
}

// The parent designs and saves a bar chart, then starts this same executable again to reopen it,
// so nothing held in memory can stand in for what was stored.
TEST_F(ChartLibrary, DesignedBarSeriesSavedAndReopenedInAFreshProcess)
{
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("信息图形分析"));
            EXPECT_FALSE(SystemInfo.ChartModified);
            withDesigner(d, w, [&](TChartEditDlg& dlg) {
                EXPECT_TRUE(w.Designing()) << "the designer disables the chart window's controls";
                TChartSeries* series = addSeries(d, dlg, 1, QStringLiteral("数量"));
                ASSERT_NE(series, nullptr);
                EXPECT_EQ(series->Count(), 10) << "a new series shows random values";
                bindHorizontal(dlg, QStringLiteral("(主表)"), QStringLiteral("Name"), QStringLiteral("Qty"));
                dlg.ButtonShowDataClick();
                EXPECT_EQ(pointValues(series), (QList<double>{3, 8, 12}));
            });
            EXPECT_FALSE(w.Designing());
            EXPECT_TRUE(SystemInfo.ChartModified);
            // Cleared by hand so that the check after saving proves that the save itself marks the
            // library as modified.
            SystemInfo.LibModified = false;
            EXPECT_TRUE(w.BitBtnSaveChartClick());
            EXPECT_FALSE(SystemInfo.ChartModified);
            EXPECT_TRUE(SystemInfo.LibModified);
        });
    }
    EXPECT_FALSE(dbValue("SELECT DecisionChart FROM Decision WHERE DecisionName = '图一'").isNull());
    // The library is closed before the child starts, so that the child opens the file on its own
    // and sees only what was written to it.
    DataMdl->CloseAll();
    const QString library = lib;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildLibrary), library);
    // The offscreen platform lets the child create its windows without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Errors of the child go straight to the parent's error output, while its standard output
    // stays captured for the check below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChartReopen.Child")});
    // Waits at most two minutes, so a child that hangs fails the test instead of blocking the run.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code alone is not enough, because a skipped test also ends with 0. The printed line
    // proves that the chart was really reopened.
    EXPECT_TRUE(out.contains(QStringLiteral("bars: 数量 3 8 12 | Apple Pear Plum"))) << out.toStdString();
}

// The child of the test above: opens the library, the node and its chart.
class ChartReopen : public ChartLibrary {
protected:
    // Does not call the base SetUp: the fixture opens the library named in the environment
    // instead. The skip in here also keeps the test body from running.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kChildLibrary))
            GTEST_SKIP() << "run by DesignedBarSeriesSavedAndReopenedInAFreshProcess";
        openExistingLibrary(qEnvironmentVariable(kChildLibrary));
    }
};

TEST_F(ChartReopen, Child)
{
    open(kGoods);
    ASSERT_TRUE(doc().Active());
    ScriptedDialogs d;
    withChartWindow(d, [&](TFormChart& w) {
        ASSERT_EQ(w.DBChart()->SeriesCount(), 1);
        TChartSeries* s = w.DBChart()->Series(0);
        QStringList values, labels;
        for (double v : barValues(w, s))
            values << QString::number(v);
        QBarCategoryAxis* axis = nullptr;
        // The cast gives null for an axis of another kind. The labels then stay empty and the
        // parent's comparison fails, so a missing category axis does not go unnoticed.
        for (QAbstractAxis* a : w.DBChartView->QtChart()->axes(Qt::Horizontal))
            axis = qobject_cast<QBarCategoryAxis*>(a);
        if (axis)
            labels = axis->categories();
        // The parent looks for this text literally, so the format must change in both places.
        // qPrintable writes the local 8-bit encoding and the parent decodes UTF-8; the two must
        // agree for the Chinese title to match.
        printf("bars: %s %s | %s\n", qPrintable(s->Title()), qPrintable(values.join(' ')), qPrintable(labels.join(' ')));
        fflush(stdout);
    });
}

// Saves one random and one vertical series, then opens the chart twice: the random points must
// differ between openings, and the vertical ones must come from record 2 both times.
TEST_F(ChartLibrary, RandomSeriesChangeOnEveryOpenAndVerticalSeriesMoveToTheirRecord)
{
    // The NULL is written behind the open data set, which is why the node's data is closed and
    // opened again before the chart reads it.
    db().Execute("UPDATE Goods SET Price = NULL WHERE ID = 2");
    doc().Close();
    doc().Open();
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            withDesigner(d, w, [&](TChartEditDlg& dlg) {
                addSeries(d, dlg, 0, QStringLiteral("随机"));
                TChartSeries* v = addSeries(d, dlg, 2, QStringLiteral("第二条"));
                dlg.ComboBoxDataSet->setCurrentIndex(0);
                dlg.ComboBoxDataSetChange();
                dlg.RadioGroupDataVorH->Click(1);
                EXPECT_EQ(dlg.RadioGroupDataVorH->ItemIndex(), 1);
                // isHidden asks for the widget's own state, so the check also holds when the page
                // around it is not on screen. Item 1, the vertical choice, shows GroupBoxDataH and
                // hides GroupBoxHValue.
                EXPECT_FALSE(dlg.GroupBoxDataH->isHidden());
                EXPECT_TRUE(dlg.GroupBoxHValue->isHidden());
                for (const char* field : {"Qty", "Price", "Qty"}) {
                    dlg.ListBoxFieldsWillSelect->setCurrentItem(
                        dlg.ListBoxFieldsWillSelect->findItems(field, Qt::MatchExactly).value(0));
                    dlg.ButtonAddItemClick();
                }
                // Record numbers start at 1. Record 2 has Qty 8 and a NULL Price, so the fields
                // Qty, Price, Qty give the points 8, 0, 8.
                dlg.SpinEditRecNo->setValue(2);
                dlg.ButtonShowDataClick();
                EXPECT_EQ(doc().RecNo(), 2) << "the master grid moves to the record";
                EXPECT_EQ(pointValues(v), (QList<double>{8, 0, 8}));
            });
            EXPECT_TRUE(w.BitBtnSaveChartClick());
        });
    }
    QList<QList<double>> randoms;
    for (int open = 0; open < 2; ++open) {
        // Moves off record 2 first. Otherwise the position check below would pass even if opening
        // the chart did not move the grid.
        doc().First();
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            ASSERT_EQ(w.DBChart()->SeriesCount(), 2);
            randoms << pointValues(w.DBChart()->Series(0));
            TChartSeries* v = w.DBChart()->Series(1);
            EXPECT_EQ(doc().RecNo(), 2);
            EXPECT_EQ(pointValues(v), (QList<double>{8, 0, 8})) << "NULL plots as 0";
            EXPECT_EQ(v->Point(1).Label, QStringLiteral("Price"));
        });
    }
    ASSERT_EQ(randoms.size(), 2);
    EXPECT_EQ(randoms[0].size(), 10);
    // Two equal lists of ten would mean that the points were stored with the chart instead of
    // being drawn anew on opening.
    EXPECT_NE(randoms[0], randoms[1]);
}

TEST_F(ChartLibrary, ClosingRemovesANeverSavedChartOnlyWhenTheUserDidNotSave)
{
    SystemInfo.IRDOption = true;
    // Expectations for one closing run. rowKept describes the outcome of the first answer only;
    // when staysOpen is set, a second close answered with No follows and decides about the row.
    struct Case {
        const char* label;
        bool design;        // "设置" makes the chart changed
        int answer;         // to the closing question (0: none asked)
        bool nameless;
        bool rowKept;
        bool staysOpen;     // the first close is refused
    };
    const Case cases[] = {
        {"untouched new chart", false, 0, false, false, false},
        {"designed, not saved", true, IDNO, false, false, false},
        {"designed, saved on closing", true, IDYES, false, true, false},
        {"saving refused for want of a name", true, IDYES, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a new row 2 without a stored chart and from an empty log, so
        // neither a saved chart nor log lines of the previous case can influence it.
        db().Execute("DELETE FROM Decision WHERE ID = 2");
        db().Execute(c.nameless ? "INSERT INTO Decision (ID, DecisionName) VALUES (2, '')"
                                : "INSERT INTO Decision (ID, DecisionName) VALUES (2, '图一')");
        db().Execute("DELETE FROM SysLog");
        // The rows were changed by direct SQL, so the object lists are reopened before the window
        // uses them.
        reopenObjectLists();
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            // Opening the designer and leaving it without any edit is already enough to make the
            // chart count as changed.
            if (c.design)
                withDesigner(d, w, [](TChartEditDlg&) {});
            // The window has to be visible first, or the visibility check after close would say
            // nothing about whether the close was refused.
            w.show();
            if (c.answer)
                d.expectMessage(QStringLiteral("是否将当前分析图形保存?"), c.answer, QStringLiteral("Confirm"));
            if (c.nameless)
                d.expectMessage(QStringLiteral("请在保存前在图形分析栏里定义好图形名字!"), IDOK);
            w.close();
            EXPECT_EQ(w.isVisible(), c.staysOpen);
            if (c.staysOpen) {
                // The refused save left the chart changed, so the next close asks again. Answering
                // No skips the save and with it the need for a name.
                d.expectMessage(QStringLiteral("是否将当前分析图形保存?"), IDNO);
                w.close();
                EXPECT_FALSE(w.isVisible());
            }
        });
        const int rows = dbValue("SELECT COUNT(*) FROM Decision WHERE ID = 2").toInt();
        // In the last case the first close is refused and the second one discards the chart, so 0
        // rows remain although rowKept is true. Only the case saved on closing leaves 1.
        EXPECT_EQ(rows, c.rowKept && !c.staysOpen ? 1 : 0);
        const QString item = c.nameless ? QStringLiteral("[商品]节点\\") : QStringLiteral("[商品]节点\\图一");
        // One opening and one closing line are expected in all the cases, so a refused close must
        // not write a closing line of its own.
        EXPECT_EQ(logRows(), (QStringList{"打开分析|" + item, "关闭分析|" + item}));
        EXPECT_EQ(FormChart, nullptr);
    }
}

TEST_F(ChartLibrary, CommandsFollowTheDesignRightAndTheStoredChart)
{
    // Without the design right: "设置" and "新建" are disabled and do nothing.
    NodePowers powers = NodePowers::All();
    powers[NodeRight::ChartCanEdit] = false;
    // The restricted rights are set before the window is created and apply to this node. All other
    // rights stay granted, which is why saving remains enabled.
    CurrentUserNodePowers().set(kGoods, powers);
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            // This message belongs to BitBtnOpenChartClick further down. It is announced early, so
            // the two calls in between must not bring up a message or a designer.
            d.expectMessage(QStringLiteral("当前信息表没有存在的图形分析！"), IDOK, QStringLiteral("图形分析"));
            EXPECT_FALSE(w.ToolButtonChartSetup->isEnabled());
            EXPECT_FALSE(w.BitBtnNewChart->isEnabled());
            EXPECT_TRUE(w.BitBtnSaveChart->isEnabled());
            // Calling the handlers directly bypasses the disabled buttons, so the handlers have to
            // check the right themselves.
            w.ToolButtonChartSetupClick();  // no designer is asked for
            w.BitBtnNewChartClick();
            EXPECT_FALSE(SystemInfo.ChartModified);
            w.BitBtnOpenChartClick();
            // "设置" without the node's data open says so.
            doc().Close();
            d.expectMessage(QStringLiteral("当前没有打开信息(数据)源"), IDOK, QStringLiteral("信息分析设计"));
            // The design right is still missing here and yet the message appears, so the check for
            // open data comes before the check of the right.
            w.ToolButtonChartSetupClick();
            doc().Open();
        });
    }
    // Removes the restriction so that the save refused below is due to the unreadable chart and
    // not to missing rights.
    CurrentUserNodePowers().clear();

    // A stored chart that cannot be read is reported and never written over.
    db().Execute("INSERT INTO Decision (ID, DecisionName, DecisionChart) VALUES (2, '坏图', X'545046300154')");
    reopenObjectLists();
    // Makes the row just inserted the current one, so that the window opens on the damaged chart.
    DataMdl->TableDecision->Last();
    const QByteArray before = dbValue("SELECT DecisionChart FROM Decision WHERE DecisionName = '坏图'").toByteArray();
    {
        ScriptedDialogs d;
        // Announced before the window is created, because the failed read is reported while the
        // chart is being opened.
        d.expectMessage(QStringLiteral("坏图"), IDOK);
        withChartWindow(d, [&](TFormChart& w) {
            d.expectMessage(QStringLiteral("不能保存"), IDOK);
            EXPECT_EQ(w.DBChart()->SeriesCount(), 0);
            // After the failed read the chart in the window is empty. Saving it would replace the
            // stored bytes with an empty chart, so the save must report a refusal and return
            // false.
            EXPECT_FALSE(w.BitBtnSaveChartClick());
        });
    }
    EXPECT_EQ(dbValue("SELECT DecisionChart FROM Decision WHERE DecisionName = '坏图'").toByteArray(), before);

}

// Follows one designer session on a master-detail node; the steps build on each other, and the row
// numbers used later depend on the series added and deleted before.
TEST_F(ChartLibrary, SeriesListNamesPagesAndDetailTables)
{
    open(kMasterDetail);
    reopenObjectLists();
    ScriptedDialogs d;
    withChartWindow(d, [&](TFormChart& w) {
        withDesigner(d, w, [&](TChartEditDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("图形编辑"));
            // No type chosen: nothing is asked and nothing added.
            dlg.ButtonAddSeriersClick();
            EXPECT_EQ(w.DBChart()->SeriesCount(), 0);
            // Internal names whatever the captions; a freed name is taken again.
            addSeries(d, dlg, 0, QStringLiteral("甲"));
            addSeries(d, dlg, 1, QStringLiteral("乙"));
            addSeries(d, dlg, 2, QStringLiteral("丙"));
            QStringList names;
            for (TChartSeries* s : w.DBChart()->SeriesList())
                names << s->Name();
            EXPECT_EQ(names, (QStringList{"Series0", "Series1", "Series2"}));
            dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(1));
            dlg.ButtonDeleteSeriesClick();
            // Deleting a series must also remove its definition from the tree. A stale node would
            // otherwise be picked up by the next series that takes the name Series1.
            EXPECT_EQ(FindSeriesKeyNode(*w.TreeViewChartData()->Items(), "Series1"), nullptr);
            TChartSeries* again = addSeries(d, dlg, 1, QStringLiteral("丁"));
            EXPECT_EQ(again->Name(), QStringLiteral("Series1"));
            EXPECT_EQ(dlg.StaticTextCurSeries->text(), QStringLiteral("当前数列:丁."));

            // The format pages follow the class of the current series.
            struct Pages {
                int row;
                QList<QWidget*> hidden;
            };
            // After the deletion row 0 is 甲, added as type 0, and row 1 is 丙, added as type 2. The
            // new 丁 has the name Series1 but does not take the old place in the list.
            const Pages pages[] = {
                {0, {dlg.TabSheetFormatBar, dlg.TabSheetFormatPie, dlg.TabSheetGeneralPie}},
                {1, {dlg.TabSheetFormatLine, dlg.TabSheetFormatBar, dlg.TabSheetPointLine, dlg.TabSheetGeneralLineBar}},
            };
            for (const Pages& p : pages) {
                dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(p.row));
                for (int i = 0; i < dlg.PageControlSeries->count(); ++i) {
                    QWidget* page = dlg.PageControlSeries->widget(i);
                    EXPECT_EQ(dlg.PageControlSeries->isTabVisible(i), !p.hidden.contains(page))
                        << dlg.PageControlSeries->tabText(i).toStdString();
                }
            }
            // Renaming a row renames its series.
            dlg.ListViewSeries->topLevelItem(0)->setText(0, QStringLiteral("改名"));
            EXPECT_EQ(w.DBChart()->Series(0)->Title(), QStringLiteral("改名"));

            // The detail tables are offered; their fields come from their grid.
            EXPECT_EQ(dlg.ComboBoxDataSet->count(), 3);
            dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(1));
            bindHorizontal(dlg, QStringLiteral("Orders"), QString(), QStringLiteral("Amount"));
            EXPECT_TRUE(ListItems(dlg.ListBoxFieldsWillSelect).contains(field("Amount")));
            dlg.ComboBoxXFieldDropDown();
            EXPECT_TRUE(dlg.ComboBoxYField->currentText().isEmpty()) << "opening the X list empties Y";
            dlg.ComboBoxYFieldDropDown();
            EXPECT_GE(dlg.ComboBoxYField->findText(field("Amount")), 0);
            dlg.ComboBoxLabelFieldDropDown();
            // Y is entered last because opening the X list empties it, which also discards the
            // value that bindHorizontal had set.
            dlg.ComboBoxYField->setEditText(field("Amount"));
            dlg.ButtonShowDataClick();
            // Only the detail rows of the current master record are plotted, here the two orders
            // with amounts 10 and 20.
            EXPECT_EQ(pointValues(CurSeries), (QList<double>{10, 20})) << "the orders of Apple";
            // Selecting it again reads the definition back into the page.
            dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(0));
            // Row 0 is selected in between because choosing the row that is already current would
            // be no change and would not reload the page.
            dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(1));
            EXPECT_EQ(dlg.ComboBoxDataSet->currentText(), QStringLiteral("Orders"));
            EXPECT_EQ(dlg.ComboBoxYField->currentText(), field("Amount"));
        });
    });
}

// Exports the chart to both file formats, then carries the printer choice made in the designer
// over to the preview opened from the chart window.
TEST_F(ChartLibrary, ExportsAndPrintPreview)
{
    ScriptedDialogs d;
    withChartWindow(d, [&](TFormChart& w) {
        // A fixed size, so that the width and height in the bitmap header can be compared with
        // known numbers.
        w.DBChart()->SetBounds(0, 0, 500, 300);
        withDesigner(d, w, [&](TChartEditDlg& dlg) {
            addSeries(d, dlg, 1, QStringLiteral("数量"));
            bindHorizontal(dlg, QStringLiteral("(主表)"), QStringLiteral("Name"), QStringLiteral("Qty"));
            dlg.ButtonShowDataClick();
            // A bitmap to a typed name ending in .bmp gets no second extension.
            const QString bmp = exeFile("chart.bmp");
            d.expectSaveFile(bmp);
            dlg.ButtonTOFileClick();
            QFile file(bmp);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith("BM"));
            // In a BMP header the width is a little-endian 32-bit number at offset 18 and the
            // height follows at offset 22. The height may be negative for rows stored top down,
            // hence the absolute value.
            EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 18), 500);
            EXPECT_EQ(std::abs(qFromLittleEndian<qint32>(bytes.constData() + 22)), 300);
            // SVG: the name gets its extension and the file parses as XML.
            dlg.RadioGroupExportType->Click(1);
            d.expectSaveFile(exeFile("chart"));
            dlg.ButtonTOFileClick();
            // The dialog was given "chart" without an extension, so finding chart.svg shows that
            // the export added it.
            QFile svgFile(exeFile("chart.svg"));
            ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
            QDomDocument svg;
            // Depending on the Qt version setContent returns a bool or a result object; the
            // explicit conversion accepts both.
            EXPECT_TRUE(bool(svg.setContent(svgFile.readAll())));
            // The printer set-up's choice is the one the preview starts with.
            d.expectModal("PrinterSetupDialog", [](QDialog& setup) {
                // The cast relies on the name passed to expectModal: only the dialog of that name
                // may reach this function.
                auto& s = static_cast<TQRPrinterSetupDialog&>(setup);
                s.SetPrinter(QString(), QStringLiteral("/tmp/chart-print.pdf"));
                s.SetLandscape(false);
                return int(mrOk);
            });
            dlg.BitBtnPrintSetupClick();
        });
        // The designer is already closed here, so the orientation must live in the shared print
        // settings and not in the dialog.
        EXPECT_FALSE(ChartPrintSettings().landscape);
        // Announced before the click, because the preview is modal and this function has to answer
        // it while the click is still running.
        d.expectModal("ChartPrintPreview", [](QDialog& preview) {
            auto& p = static_cast<TChartPrintPreview&>(preview);
            EXPECT_EQ(p.PageCount(), 1);
            EXPECT_TRUE(p.RadioButtonPortrait->isChecked());
            return int(mrOk);
        });
        w.ToolButtonPrintChartClick();
    });
}
