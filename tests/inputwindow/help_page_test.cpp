// The input window's help page "使用指南" over a real library on each engine:
// built on the first showing of its tab, every name of the library shown as
// text (a name holding markup never becomes a link), the notes of the input
// help numbered across edits and grids, and the picture strip following the
// navigator's buttons.
#include "input_window_session.h"

#include "core/system_info.h"
#include "core/current_node.h"
#include "platform/db_controls/db_navigator.h"
#include "inputwindow/input_window_help.h"
#include "inputwindow/usage_guide.h"
#include "platform/web/web_browser.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

namespace {

const QString kMarkup = QStringLiteral("<a href=x>");
const QString kEscaped = QStringLiteral("&lt;a href=x&gt;");

class HelpPage : public InputWindowSession {
protected:
    // Column help of the master grid's Qty column, replacing Name.
    static void gridRoot(TTreeNodes& items)
    {
        TTreeNode* root = items.Add(nullptr, QStringLiteral("(主表)"));
        TTreeNode* field =
            items.AddChild(items.AddChild(items.AddChild(root, "GridInputHelp"), "InputHelp"), "Qty");
        items.AddChild(items.AddChild(field, "HelpTableName"), "SELECT Code, Price FROM Wares");
        items.AddChild(items.AddChild(field, "HelpFieldName"), "Price");
        items.AddChild(items.AddChild(field, "ShowHelpTableFields"), "Code");
        items.AddChild(items.AddChild(items.AddChild(field, "ReplaceFields"), "Name"), "Code");
    }
    static QStringList stripTexts(TFormInput& w)
    {
        QStringList out;
        for (QLabel* l : w.ScrollBoxHelp->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (!l->text().isEmpty())
                out << l->text();
        return out;
    }
    void nameThings(const QString& windowName, const QString& info)
    {
        db().Execute("UPDATE InputType SET InputTypeName = :N WHERE ID = 20", {{"N", windowName}});
        db().Execute("UPDATE Template SET CurNodeInfo = :I WHERE ID = 20", {{"I", info}});
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        open(kItems);
        reloadDesigns();
    }
};

}  // namespace

TEST_P(HelpPage, ShowsTheLibrarysNamesAsTextAndNumbersTheInputHelpAcrossEditsAndGrids)
{
    useHelp([](TTreeNodes& items) {
        // An edit whose pick also writes a field named like markup, a formula
        // edit (left out), and a grid column.
        editRoot(items, "DDBEdit0", "SELECT Code, Price FROM Wares", "Code", {"Code"}, {{kMarkup, "Price"}});
        TTreeNode* formula = items.Add(nullptr, QStringLiteral("DDBEdit2"));
        formula->ImageIndex = 1;
        gridRoot(items);
    });
    nameThings(QStringLiteral("物品") + kMarkup + QStringLiteral("录入"), QStringLiteral(" 说明") + kMarkup + QStringLiteral(" "));
    withWindow([&](TFormInput& w) {
        EXPECT_TRUE(w.WebBrowserHelp->PageText().isEmpty());  // nothing until the tab shows
        w.PageControl->setCurrentWidget(w.TabSheetHelp);
        const QString page = w.WebBrowserHelp->PageText();
        EXPECT_FALSE(page.contains(kMarkup)) << page.toStdString();
        EXPECT_TRUE(page.startsWith(HelpPageHead()));
        EXPECT_TRUE(page.contains(QStringLiteral("<h4>【物品") + kEscaped + QStringLiteral("录入】</h4><strong>说明:</strong>说明") +
                                  kEscaped + QStringLiteral("</td>")));
        EXPECT_TRUE(page.contains(InputWindowHelpSection()));
        const QString caption = HelpHtmlText(DataMdl->Node().GetCurDetailTablesPageCaption(QStringLiteral("(主表)")));
        const QString notes =
            QStringLiteral("<tr><td><h5>辅助录入说明:</h5>"
                           "1.<strong>[Name]</strong>获得输入焦点(光标)时，将显示一个辅助输入的列表，通过从列表中选择合适的行次后，"
                           "字段[Name]将被填充对应的值。同时，字段【") +
            kEscaped +
            QStringLiteral("】将被同时更新，不再需要手工输入。<br>"
                           "2.<strong>“") +
            caption +
            QStringLiteral("”表格辅助录入:</strong><br>"
                           "<strong>[Qty]</strong>获得输入焦点(光标)时，将显示一个辅助输入的列表，通过从列表中选择合适的行次后，"
                           "字段[Qty]将被填充对应的值。同时，字段【Name】将被同时更新，不再需要手工输入。<br>"
                           "</td></tr></table></body></html>");
        EXPECT_TRUE(page.endsWith(notes)) << page.toStdString();

        // Built once: showing the tab again keeps the page and the strip.
        const int items = int(w.ScrollBoxHelp->widget()->children().size());
        w.PageControl->setCurrentWidget(w.TabSheetInput);
        w.PageControl->setCurrentWidget(w.TabSheetHelp);
        EXPECT_EQ(int(w.ScrollBoxHelp->widget()->children().size()), items);
    });
}

TEST_P(HelpPage, AnEditWithoutItsFourPartsLeavesTheNotesOutAndTheStripFollowsTheNavigator)
{
    useHelp([](TTreeNodes& items) {
        TTreeNode* root = items.Add(nullptr, QStringLiteral("DDBEdit0"));
        items.AddChild(root, QStringLiteral("SELECT Code FROM Wares"));
        gridRoot(items);
    });
    // The main navigator hides its insert button: so does the window's.
    form->DBNavigatorDoc->SetVisibleButtons(TDBNavigator::AllButtons() & ~(1u << TDBNavigator::nbInsert));
    withWindow([&](TFormInput& w) {
        w.PageControl->setCurrentWidget(w.TabSheetHelp);
        EXPECT_FALSE(w.WebBrowserHelp->PageText().contains(QStringLiteral("辅助录入说明")));
        const QStringList texts = stripTexts(w);
        EXPECT_FALSE(texts.contains(QStringLiteral("[增加新记录]")));
        EXPECT_TRUE(texts.contains(QStringLiteral("[删除当前记录]")));
        EXPECT_TRUE(texts.contains(QStringLiteral("其它信息操作按钮:用来实现对信息的打印、查询等操作.")));
        EXPECT_FALSE(texts.contains(QStringLiteral("主表增加记录(Ctrl+A)")));
        // Each report and query button with its hint, in order.
        const QStringList hints{"打印预览(Ctrl+Q)", "开始打印(Ctrl+P)", "查询状态(Ctrl+F)", "执行查询(Ctrl+E)",
                                "刷新/重新查询(Ctrl+R)"};
        EXPECT_EQ(texts.mid(texts.size() - hints.size()), hints);
    });
    form->DBNavigatorDoc->SetVisibleButtons(TDBNavigator::AllButtons());
}

TEST(InputWindowHelpTexts, NavigatorLinesFollowTheShownButtons)
{
    const struct Case {
        unsigned buttons;
        QStringList lines;
    } cases[] = {
        {0u, {}},
        {(1u << 0) | (1u << 4) | (1u << 9), {"[第一条记录]", "[增加新记录]", "[刷新记录内容]"}},
        {(1u << 8) | (1u << 7), {"[保存当前记录]", "[取消当前记录修改]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputNavigatorHelpLines(c.buttons), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Backends, HelpPage, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
