// The usage guide tab of the main window over a real library.
#include "../dataview/node_page_fixture.h"
#include "platform/web/web_browser.h"

namespace {

class UsageGuide : public NodePageFixture {
protected:
    QString showGuide()
    {
        form->PageControlPaD->setCurrentWidget(form->TabSheetData);
        form->PageControlPaD->setCurrentWidget(form->TabSheetHelp);
        return form->WebBrowserHelp->PageText();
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
