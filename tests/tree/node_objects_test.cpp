// The input windows, reports and charts of a node: the lists under the tree,
// the tool buttons and their choice menus, opening by right, creating,
// renaming, deleting and copying, and the node's rights on the commands.
#include "node_objects_fixture.h"

#include "inputdesign/form_input_design.h"
#include "reports/form_chart.h"
#include "reports/report_designer.h"
#include "platform/grid/db_grid_eh.h"

#include <QAction>
#include <QCoreApplication>
#include <QSplitter>
#include <QTabWidget>

namespace {
struct KindCase {
    const char* label;
    NodeObjectKind kind;
    const char* table;
    const char* nameColumn;
    void (TMainForm::*create)();
    void (TMainForm::*rename)();
    void (TMainForm::*remove)();
    const char* createPrompt;
    const char* deleteQuestion;
    const char* designerNote;  // the status note of the window the creation opens (none: a designer opens)
    int treeImage;
    const char* designer;      // the window the creation opens, by name
};
const KindCase kKinds[] = {
    {"input window", NodeObjectKind::InputWindow, "InputType", "InputTypeName", &TMainForm::MenuItemNewInputClick,
     &TMainForm::MenuItemInputRenameClick, &TMainForm::MenuItemDeleteInputClick, "注意不要与其他录入窗口同名！",
     "真的删除选定录入窗口吗?", nullptr, 8, "FormInputDesign"},
    {"report", NodeObjectKind::Report, "QuickRep", "QRName", &TMainForm::MenuItemNewReportClick,
     &TMainForm::MenuItemReportRenameClick, &TMainForm::MenuItemDeleteReportClick, "注意不要与其他报表同名！",
     "真的删除选定报表吗?", nullptr, 9, "FormQRDesign"},
    {"chart", NodeObjectKind::Chart, "Decision", "DecisionName", &TMainForm::MenuItemNewChartClick,
     &TMainForm::MenuItemChartRenameClick, &TMainForm::MenuItemDeleteChartClick, "注意不要与其他图形分析同名！",
     "真的删除选定分析吗?", nullptr, 10, "FormChart"},
};

QString currentName(NodeObjectKind kind)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    return ds->FieldByName(QString::fromUtf8(NodeObjectTraitsOf(kind).nameColumn))->AsString();
}
}  // namespace

TEST_F(NodeObjectsFixture, ListsShowTheNodesObjectsAndTheTreeHangsThemUnderIt)
{
    open(kGoods);
    const std::pair<TDBGridEh*, QStringList> lists[] = {
        {form->DBGridInputType, {"录入一", "录入二"}},
        {form->DBGridQRRep, {"报表一"}},
        {form->DBGridChart, {"图一"}},
    };
    for (const auto& [grid, names] : lists) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_EQ(grid->model()->rowCount(), names.size());
        ASSERT_EQ(grid->Columns.Count(), 1);
        const int column = grid->Columns[0]->ModelColumn();
        ASSERT_GE(column, 0);
        for (int row = 0; row < names.size(); ++row)
            EXPECT_EQ(grid->model()->index(row, column).data().toString(), names[row]);
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, column)) & Qt::ItemIsEditable);
    }
    EXPECT_EQ(form->DBGridInputType->Columns[0]->TitleText(), QStringLiteral("录入窗口"));
    EXPECT_EQ(form->DBGridQRRep->Columns[0]->TitleText(), QStringLiteral("报表输出"));
    EXPECT_EQ(form->DBGridChart->Columns[0]->TitleText(), QStringLiteral("信息分析"));
    // Objects first, then the sub-node.
    const QList<std::pair<QString, int>> expected = {
        {"录入一", 8}, {"录入二", 8}, {"报表一", 9}, {"图一", 10}, {"商品子项", 2}};
    EXPECT_EQ(children(item(kGoods)), expected);
}

TEST_F(NodeObjectsFixture, OpenCommandsFollowTheRightAndTheDesign)
{
    struct Case {
        const char* label;
        NodeRight right;
        std::function<void(TMainForm&)> open;
        QAction* TMainForm::*button;
        QAction* TMainForm::*menuItem;
        const char* withDesign;   // the note of the window that opens (nullptr: the input window or the preview shows)
        const char* noDesign;     // the box of an object without design (nullptr: none)
    };
    const Case cases[] = {
        {"input window", NodeRight::Panel, [](TMainForm& f) { f.MenuModeInputClick(); }, &TMainForm::SpeedButtonModeInput,
         &TMainForm::MenuModeInput, nullptr, "当前录入窗口没有设置完毕，请选择表格界面"},
        {"report", NodeRight::Replort, [](TMainForm& f) { f.MenuInfoDocShowClick(); }, &TMainForm::SpeedButtonQRepDisp,
         &TMainForm::MenuInfoDocShow, nullptr, nullptr},
        {"chart", NodeRight::Chart, [](TMainForm& f) { f.MenuCurInfoDecClick(); }, &TMainForm::SpeedButtonQRChart,
         &TMainForm::MenuCurInfoDec, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // With the right: the first input window has no design and says so.
        open(kGoods);
        EXPECT_TRUE((form.get()->*c.button)->isEnabled());
        EXPECT_TRUE((form.get()->*c.menuItem)->isEnabled());
        form->StatusBar->clearMessage();
        if (c.noDesign) {
            ScriptedDialogs d;
            d.expectMessage(QString::fromUtf8(c.noDesign), IDOK, QStringLiteral("打开录入窗口"));
            c.open(*form);
            EXPECT_TRUE(status().isEmpty());
            DataMdl->TableInputType->Next();
        }
        {
            ScriptedDialogs d;
            if (!c.withDesign && c.right == NodeRight::Replort)
                expectReportPreview(d, QStringLiteral("报表一"));
            else if (!c.withDesign && c.right == NodeRight::Chart)
                d.expectModal("FormChart", [](QDialog& chart) {
                    // The chart window opens on the node's chart; saved, the row stays.
                    EXPECT_EQ(DataMdl->TableDecision->FieldByName("DecisionName")->AsString(), QStringLiteral("图一"));
                    EXPECT_TRUE(static_cast<TFormChart&>(chart).BitBtnSaveChartClick());
                    return int(mrOk);
                });
            else if (!c.withDesign)
                expectInputWindow(d, QStringLiteral("录入二"));
            c.open(*form);
            releaseClosedWindows();
            if (c.withDesign) {
                EXPECT_EQ(status(), QString::fromUtf8(c.withDesign));
            }
        }

        // A user whose rights row refuses it: the button and the item are
        // disabled, and the command itself does nothing.
        NodePowers powers = NodePowers::All();
        powers[c.right] = false;
        CurrentUserNodePowers().set(kGoods, powers);
        form->TreeTemplateChange(item(kGoods));
        EXPECT_FALSE((form.get()->*c.button)->isEnabled());
        EXPECT_FALSE((form.get()->*c.menuItem)->isEnabled());
        form->StatusBar->clearMessage();
        {
            ScriptedDialogs d;  // nothing may be asked
            DataMdl->TableInputType->Last();
            c.open(*form);
            EXPECT_TRUE(status().isEmpty()) << status().toStdString();
        }
        CurrentUserNodePowers().clear();
    }
}

TEST_F(NodeObjectsFixture, WithoutGridRightTheGridIsHidden)
{
    NodePowers powers = NodePowers::All();
    powers[NodeRight::GridVisible] = false;
    CurrentUserNodePowers().set(kGoods, powers);
    open(kGoods);
    EXPECT_TRUE(form->Panel7->isHidden());
    EXPECT_TRUE(form->DBGridDocs->isHidden());
    CurrentUserNodePowers().clear();
    open(kClass);
    open(kGoods);
    EXPECT_FALSE(form->DBGridDocs->isHidden());
    EXPECT_FALSE(form->Panel7->isHidden());
}

TEST_F(NodeObjectsFixture, ToolButtonsOfferAChoiceForSeveralObjectsAndOpenASingleOne)
{
    open(kGoods);
    // Two input windows: the choice menu pops up with both names.
    form->SpeedButtonModeInputClick();
    QMenu* choice = form->PopupMenuInputForm;
    EXPECT_TRUE(choice->isVisible());
    QStringList names, captions;
    for (QAction* a : choice->actions()) {
        names << a->objectName();
        captions << a->text();
        EXPECT_EQ(a->property("ImageIndex").toInt(), 4);
    }
    EXPECT_EQ(names, QStringList({"InputName0", "InputName1"}));
    EXPECT_EQ(captions, QStringList({"录入一", "录入二"}));
    choice->hide();
    // Item 1 makes the second row current and opens it.
    DataMdl->TableInputType->First();
    {
        ScriptedDialogs d;
        expectInputWindow(d, QStringLiteral("录入二"));
        form->PopupMenuItemInputFormClick(choice->actions().at(1));
        releaseClosedWindows();
    }
    EXPECT_EQ(currentName(NodeObjectKind::InputWindow), QStringLiteral("录入二"));

    // One report: it opens at once, no menu.
    {
        ScriptedDialogs d;
        expectReportPreview(d, QStringLiteral("报表一"));
        form->SpeedButtonQRepDispClick();
    }
    EXPECT_FALSE(form->PopupMenuPrintRpt->isVisible());

    // The query node's one report is offered by name in its choice menu.
    openQuery();
    form->PopupMenuPrintRptPopup();
    ASSERT_EQ(form->PopupMenuPrintRpt->actions().size(), 1);
    EXPECT_EQ(form->PopupMenuPrintRpt->actions().first()->objectName(), QStringLiteral("QRptName0"));
    EXPECT_EQ(form->PopupMenuPrintRpt->actions().first()->text(), QStringLiteral("查询报表"));
}

TEST_P(NodeObjectsOn, CreateRenameAndDeleteWriteTheRowsAndUpdateTheTree)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.label);
        open(kGoods);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 2").arg(QLatin1String(c.table));
        const int before = dbValue(count).toInt();

        // Cancelling the name box creates nothing.
        {
            ScriptedDialogs d;
            d.expectInput(QString::fromUtf8(c.createPrompt), std::nullopt);
            (form.get()->*c.create)();
        }
        EXPECT_EQ(dbValue(count).toInt(), before);

        // Create: the row carries the node's link ID, is current, shows in
        // the tree after the objects of its kind, and its designer opens.
        SystemInfo.LibModified = false;
        {
            ScriptedDialogs d;
            d.expectInput(QString::fromUtf8(c.createPrompt), QStringLiteral("新的'对象"));
            if (c.designer)
                d.expectModal(c.designer, [&](QDialog& designer) {
                    // The designer works on the new row; a saved design keeps it.
                    EXPECT_EQ(currentName(c.kind), QStringLiteral("新的'对象"));
                    if (c.kind == NodeObjectKind::Chart)
                        EXPECT_TRUE(static_cast<TFormChart&>(designer).BitBtnSaveChartClick());
                    else if (c.kind == NodeObjectKind::Report)
                        static_cast<TFormQRDesign&>(designer).ButtonQRSaveClick();
                    else
                        static_cast<TFormInputDesign&>(designer).BitBtnSaveDesignClick();
                    return int(mrOk);
                });
            (form.get()->*c.create)();
            if (c.designerNote) {
                EXPECT_EQ(status(), QString::fromUtf8(c.designerNote) + QStringLiteral("在此版本中不可用。"));
            }
        }
        EXPECT_TRUE(SystemInfo.LibModified);
        EXPECT_EQ(dbValue(count).toInt(), before + 1);
        const int autoId = autoIdOf(c.table, c.nameColumn, "新的''对象");
        ASSERT_GT(autoId, 0);
        EXPECT_EQ(currentName(c.kind), QStringLiteral("新的'对象"));
        QTreeWidgetItem* goods = item(kGoods);
        QList<std::pair<QString, int>> kids = children(goods);
        int lastOfKind = -1;
        for (int i = 0; i < kids.size(); ++i)
            if (kids[i].second == c.treeImage)
                lastOfKind = i;
        ASSERT_GE(lastOfKind, 0);
        EXPECT_EQ(kids[lastOfKind].first, QStringLiteral("新的'对象"));
        EXPECT_EQ(goods->child(lastOfKind)->data(0, TreeItemIdRole).toInt(), autoId);
        EXPECT_EQ(kids.last().first, QStringLiteral("商品子项"));
        EXPECT_EQ(form->TreeTemplate->currentItem(), goods);

        // Rename: the box shows the current name; the row and the tree node follow.
        {
            ScriptedDialogs d;
            d.expectInput(QString::fromUtf8(c.createPrompt), QStringLiteral("改过"));
            (form.get()->*c.rename)();
            ASSERT_EQ(d.asked.size(), 1);
        }
        EXPECT_EQ(dbValue(QStringLiteral("SELECT %1 FROM %2 WHERE AutoID = %3")
                              .arg(QLatin1String(c.nameColumn), QLatin1String(c.table))
                              .arg(autoId))
                      .toString(),
                  QStringLiteral("改过"));
        EXPECT_EQ(goods->child(lastOfKind)->text(0), QStringLiteral("改过"));

        // Delete: No keeps it, Yes removes the row and its tree node.
        {
            ScriptedDialogs d;
            d.expectMessage(QString::fromUtf8(c.deleteQuestion), IDNO);
            (form.get()->*c.remove)();
        }
        EXPECT_EQ(dbValue(count).toInt(), before + 1);
        {
            ScriptedDialogs d;
            d.expectMessage(QString::fromUtf8(c.deleteQuestion), IDYES);
            (form.get()->*c.remove)();
        }
        EXPECT_EQ(dbValue(count).toInt(), before);
        EXPECT_EQ(children(goods).size(), kids.size() - 1);
        bool stillThere = false;
        for (int i = 0; i < goods->childCount(); ++i)
            stillThere = stillThere || (goods->child(i)->data(0, TreeItemIdRole).toInt() == autoId &&
                                        goods->child(i)->data(0, TreeItemImageRole).toInt() == c.treeImage);
        EXPECT_FALSE(stillThere);
    }
}

TEST_F(NodeObjectsFixture, DesignCommandsAreRefusedOutsideTheDesignMode)
{
    open(kGoods);
    becomeUser(QStringLiteral("张三"));
    const int inputs = dbValue("SELECT COUNT(*) FROM InputType").toInt();
    ScriptedDialogs d;  // nothing may be asked
    for (const KindCase& c : kKinds) {
        (form.get()->*c.create)();
        (form.get()->*c.rename)();
        (form.get()->*c.remove)();
    }
    form->SpeedButtonInputDesignClick();
    form->MenuSaveInputToClick();
    form->MenuNewChartClick();
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType").toInt(), inputs);
    // The list popups hide their design items; the open items stay.
    form->PopupMenuReportPopup();
    QStringList shown;
    for (QAction* a : form->PopupMenuReport->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, QStringList({"打开报表", "打印所有记录"}));
    becomeUser(QStringLiteral("Admin"));
    form->PopupMenuReportPopup();
    int visible = 0;
    for (QAction* a : form->PopupMenuReport->actions())
        visible += a->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 8);
}

TEST_F(NodeObjectsFixture, DesigningAnInputWindow)
{
    // A node without data: it is reopened, the warning shows, the designer
    // still opens for the object that was current.
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (1, '类录入一')");
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (1, '类录入二')");
    reloadObjects();
    open(kClass);
    DataMdl->TableInputType->Last();
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("当前没有打开信息源，如果您进行录入窗口设计"), IDOK, QString());
        d.expectModal("FormInputDesign", [&](QDialog&) {
            EXPECT_EQ(currentName(NodeObjectKind::InputWindow), QStringLiteral("类录入二"));
            return int(mrOk);
        });
        form->SpeedButtonInputDesignClick();
    }
    // Closed without a design, the new input window leaves no row.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType WHERE InputTypeName = '类录入二'").toInt(), 0);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType WHERE InputTypeName = '类录入一'").toInt(), 1);

    // A node without input windows asks for the name of a new one.
    openQuery();
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("请为新录入窗口输入一个名称"), std::nullopt);
        form->SpeedButtonInputDesignClick();
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].text, QStringLiteral("注意不要与其他录入窗口同名！    "));
    }
    // A report designer for a node without reports creates one first.
    open(kGoodsPart);
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("请为新建报表输入一个名称"), QStringLiteral("子项报表"));
        d.expectModal("FormQRDesign", [&](QDialog&) {
            EXPECT_EQ(currentName(NodeObjectKind::Report), QStringLiteral("子项报表"));
            return int(mrOk);
        });
        form->MenuInfoEditClick();
    }
    // Closed without a saved report, the new report leaves no row.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE QRName = '子项报表'").toInt(), 0);
}

TEST_F(NodeObjectsFixture, CopyNeedsADesignAndReopensTheNode)
{
    struct Case {
        void (TMainForm::*copy)();
        NodeObjectKind kind;
        const char* noDesign;
        char saveAsKind;
    };
    const Case cases[] = {
        {&TMainForm::MenuSaveInputToClick, NodeObjectKind::InputWindow, "当前信息没有选定录入窗口！", 'I'},
        {&TMainForm::MenuSaveQrepToClick, NodeObjectKind::Report, "当前信息没有选定报表！", 'Q'},
        {&TMainForm::MenuSaveChartToClick, NodeObjectKind::Chart, "当前信息没有选定图形分析！", 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveAsKind);
        open(kGoods);
        SystemInfo.SaveAsKind = 0;
        if (c.kind != NodeObjectKind::Report) {
            // The first input window and the chart have no design.
            ScriptedDialogs d;
            d.expectMessage(QString::fromUtf8(c.noDesign), IDOK);
            (form.get()->*c.copy)();
            EXPECT_EQ(SystemInfo.SaveAsKind, 0);
            if (c.kind == NodeObjectKind::Chart)
                continue;
            DataMdl->TableInputType->Last();
        }
        DataMdl->Tabledoc->Close();
        {
            ScriptedDialogs d;
            d.expectModal("FormSaveAs", [](QDialog&) { return int(mrCancel); });
            (form.get()->*c.copy)();
        }
        EXPECT_EQ(SystemInfo.SaveAsKind, int(c.saveAsKind));
        EXPECT_TRUE(DataMdl->Tabledoc->Active());  // the node was opened again
    }
}

TEST_F(NodeObjectsFixture, SelectingAnObjectNodeMakesItCurrentAndOpensIt)
{
    struct Case {
        const char* name;
        NodeObjectKind kind;
        const char* message;  // nullptr: the window opens
        const char* caption;
        const char* note;     // the status note of the window (nullptr: the input window shows or nothing)
        bool inputWindow;
        bool preview = false;  // the report preview shows
    };
    const Case cases[] = {
        {"录入二", NodeObjectKind::InputWindow, nullptr, nullptr, nullptr, true},
        {"录入一", NodeObjectKind::InputWindow, "当前录入窗口没有设置完毕，请选择表格界面", "打开录入窗口", nullptr, false},
        {"报表一", NodeObjectKind::Report, nullptr, nullptr, nullptr, false, true},
        {"图一", NodeObjectKind::Chart, "当前信息分析没有设置完毕！请选择表格界面。", "打开信息分析", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openQuery();
        QTreeWidgetItem* target = nullptr;
        for (int i = 0; i < item(kGoods)->childCount(); ++i)
            if (item(kGoods)->child(i)->text(0) == QString::fromUtf8(c.name))
                target = item(kGoods)->child(i);
        ASSERT_NE(target, nullptr);
        form->StatusBar->clearMessage();
        ScriptedDialogs d;
        if (c.message)
            d.expectMessage(QString::fromUtf8(c.message), IDOK, QString::fromUtf8(c.caption));
        if (c.inputWindow)
            expectInputWindow(d, QString::fromUtf8(c.name));
        if (c.preview)
            expectReportPreview(d, QString::fromUtf8(c.name));
        form->TreeTemplate->setCurrentItem(target);
        releaseClosedWindows();
        EXPECT_EQ(form->CurrentNodeId(), int(kGoods));
        EXPECT_EQ(currentName(c.kind), QString::fromUtf8(c.name));
        if (c.note) {
            EXPECT_EQ(status(), QString::fromUtf8(c.note));
        } else {
            EXPECT_FALSE(status().contains(QStringLiteral("不可用"))) << status().toStdString();
        }
    }
}

TEST_F(NodeObjectsFixture, OnlyTheLastQueuedLinkRunsAfterTheInputWindow)
{
    open(kGoods);
    DataMdl->TableInputType->Last();
    form->StatusBar->clearMessage();
    {
        // The window's buttons queue two links.
        ScriptedDialogs d;
        expectInputWindow(d, QStringLiteral("录入二"), [] {
            SystemInfo.PendingCommands = {QStringLiteral("@T:6"), QStringLiteral("@T:4")};
        });
        form->MenuModeInputClick();
    }
    EXPECT_TRUE(SystemInfo.PendingCommands.isEmpty());
    // Not yet: it runs from the event loop, after the window is gone.
    EXPECT_EQ(form->CurrentNodeId(), int(kGoods));
    releaseClosedWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));
}

TEST_F(NodeObjectsFixture, DoubleClicksOpenTheCurrentInputWindow)
{
    open(kGoods);
    DataMdl->TableInputType->Last();
    for (const auto& doubleClick : {std::function<void()>([&] { form->DBGridDocsDblClick(); }),
                                    std::function<void()>([&] { form->TreeTemplateDblClick(); })}) {
        ScriptedDialogs d;
        expectInputWindow(d, QStringLiteral("录入二"));
        doubleClick();
        releaseClosedWindows();
    }
    // Without the right, or on an input window without design, the grid's
    // double click opens nothing.
    NodePowers powers = NodePowers::All();
    powers[NodeRight::Panel] = false;
    CurrentUserNodePowers().set(kGoods, powers);
    form->NodeUserPower();
    {
        ScriptedDialogs d;
        form->DBGridDocsDblClick();
    }
    CurrentUserNodePowers().clear();
    form->NodeUserPower();
    DataMdl->TableInputType->First();
    ScriptedDialogs d;
    form->DBGridDocsDblClick();
}

TEST_F(NodeObjectsFixture, TitleClicksExpandOneListAndTheSplitterKeepsIt)
{
    // The window is not shown here: the panel gets its height directly.
    form->Panel9->resize(120, 150);
    const int height = form->Panel9->height();
    ASSERT_GT(height, 60);
    form->ExpandReportList();
    EXPECT_EQ(form->DBGridQRRep->maximumHeight(), height - 36);
    EXPECT_EQ(form->DBGridInputType->maximumHeight(), 18);
    EXPECT_EQ(form->DBGridChart->maximumHeight(), 18);
    form->DBGridChartTitleClick(nullptr);
    EXPECT_EQ(form->DBGridChart->maximumHeight(), height - 36);
    EXPECT_EQ(form->DBGridQRRep->maximumHeight(), 18);
    // A moved splitter lays the expanded list out for the new height.
    form->Panel9->resize(120, 200);
    form->Splitter7Moved();
    EXPECT_EQ(form->DBGridChart->maximumHeight(), form->Panel9->height() - 36);
    EXPECT_EQ(form->DBGridInputType->maximumHeight(), 18);
    // The column fills its list but for 20 pixels.
    open(kGoods);
    form->Panel9Resize();
    EXPECT_EQ(form->DBGridInputType->Columns[0]->Width(), form->DBGridInputType->width() - 20);
}

namespace {
// A main window whose command panel exists.
class FormWithCommandPanel : public TMainForm {
public:
    bool CommandPanelExists() const override { return true; }
};
}  // namespace

TEST_F(CoreSandbox, TheCommandPanelPageGivesWayToTheDataPage)
{
    struct Case { int ppType; bool panel; bool release; bool dataShown; bool buttonDown; };
    const Case cases[] = {
        {0, true, true, true, false},  {5, true, false, true, true}, {2, true, true, false, false},
        {0, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "placement " << c.ppType << " panel " << c.panel);
        std::unique_ptr<TMainForm> form = c.panel ? std::make_unique<FormWithCommandPanel>() : std::make_unique<TMainForm>();
        SystemInfo.PPType = c.ppType;
        form->PageControlPaD->setCurrentWidget(form->TabSheetPP);
        form->ToolButtonShowPanel->setCheckable(true);
        form->ToolButtonShowPanel->setChecked(true);
        form->CommandPanelRule(c.release);
        EXPECT_EQ(form->PageControlPaD->currentWidget() == form->TabSheetData, c.dataShown);
        EXPECT_EQ(form->ToolButtonShowPanel->isChecked(), c.buttonDown);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, NodeObjectsOn, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
