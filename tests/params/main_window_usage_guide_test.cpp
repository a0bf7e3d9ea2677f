// The usage guide tab of the main window over a real library.
#include "../dataview/node_page_fixture.h"
#include "core/system_info.h"
#include "platform/web/web_browser.h"
#include "../support/web_engine_asan_options.h"

#include <QLabel>
#include <QScrollArea>

namespace {

class UsageGuide : public NodePageFixture {
protected:
    QString showGuide()
    {
        form->PageControlPaD->setCurrentWidget(form->TabSheetData);
        form->PageControlPaD->setCurrentWidget(form->TabSheetHelp);
        return form->WebBrowserHelp->PageText();
    }
    // The captions of the picture column, top to bottom.
    QStringList captions() const
    {
        QList<QLabel*> labels =
            form->ScrollBoxHelp->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        std::stable_sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        QStringList texts;
        for (QLabel* l : labels)
            if (!l->text().isEmpty())
                texts << l->text();
        return texts;
    }
};

}  // namespace

TEST_F(UsageGuide, ShowingTheTabDescribesTheSelectedNode)
{
    db().Execute("UPDATE Template SET RecC = 'Total=Qty*Price\r\nCode=@^PYM(Name)', "
                 "CurNodeInfo = ' <script>alert(1)</script> ' WHERE ID = 2");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kGoods);
    const QString page = showGuide();
    EXPECT_TRUE(page.contains(QStringLiteral("<h4>【商品】</h4><strong>说明:</strong>&lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td><h5>表格界面说明:</h5>")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td><h5>信息处理相关说明:</h5>1.自动计算的字段:<br>(1).<strong>Total</strong>=Qty*Price。<br>"
        "(2).<strong>Code</strong>:获得字段\"NAME\"的值并转拼音码。<br></td></tr>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table></body></html>")));

    // Without a selected node the welcome page shows.
    form->TreeTemplate->setCurrentItem(nullptr);
    EXPECT_TRUE(showGuide().contains(QStringLiteral("<h4>欢迎阅读使用指南！</h4>")));
}

TEST_F(UsageGuide, PictureColumnFollowsTheTreePanel)
{
    open(kGoods);
    showGuide();
    const QStringList withTree = captions();
    EXPECT_EQ(withTree.value(0), QStringLiteral("(图一)表格界面:"));
    EXPECT_TRUE(withTree.contains(QStringLiteral("信息管理树:通过信息管理树可以直接访问系统的其它信息.")));
    EXPECT_TRUE(withTree.contains(QStringLiteral("(图二)记录导航栏:")));
    EXPECT_GT(SystemInfo.HelpTop, 10);
    // Shown again, the column is rebuilt, not appended to.
    showGuide();
    EXPECT_EQ(captions(), withTree);

    form->Panel1->hide();
    showGuide();
    const QStringList withoutTree = captions();
    EXPECT_FALSE(withoutTree.contains(QStringLiteral("信息管理树:通过信息管理树可以直接访问系统的其它信息.")));
    EXPECT_EQ(withoutTree.size(), withTree.size() - 2);
    EXPECT_TRUE(withoutTree.contains(QStringLiteral("(图二)记录导航栏:")));
}
