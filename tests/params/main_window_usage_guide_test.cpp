// The usage guide tab of the main window over a real library.
#include "../dataview/node_page_fixture.h"
#include "core/system_info.h"
#include "params/form_pp.h"
#include "platform/db/ado.h"
#include "platform/web/web_browser.h"
#include "../support/web_engine_asan_options.h"

#include <QBuffer>
#include <QLabel>
#include <QScrollArea>

namespace {

// Shows the usage guide tab over a real library and checks both the HTML page and the column of
// pictures and captions beside it. Each test first selects a node with open or clears the tree's
// current item, then calls showGuide, and only then reads the result, because the guide reflects
// the state at the moment it is shown. The column is rebuilt on each showing, so captions must be
// read again afterwards and label pointers must not be kept across calls.
class UsageGuide : public NodePageFixture {
protected:
    // Passes through the data tab first, because a tab widget reports a change only when the
    // current page really changes. Without that step a second call would find the guide already
    // current and leave it as it was.
    QString showGuide()
    {
        form->PageControlPaD->setCurrentWidget(form->TabSheetData);
        form->PageControlPaD->setCurrentWidget(form->TabSheetHelp);
        return form->WebBrowserHelp->PageText();
    }
    // The captions of the picture column, top to bottom.
    QStringList captions() const
    {
        // Children come in child order, which says nothing about where they sit, so they are
        // sorted by their y position. Labels of equal height keep their child order.
        QList<QLabel*> labels =
            form->ScrollBoxHelp->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        std::stable_sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        QStringList texts;
        // Labels without text, such as the ones that carry pictures, are left out.
        for (QLabel* l : labels)
            if (!l->text().isEmpty())
                texts << l->text();
        return texts;
    }
};

}  // namespace

TEST_F(UsageGuide, ShowingTheTabDescribesTheSelectedNode)
{
    // The first formula is a plain expression and the second a function call, so both wordings of
    // the calculated field section are covered. The description has markup and outer blanks to
    // test escaping and trimming.
    db().Execute("UPDATE Template SET RecC = 'Total=Qty*Price\r\nCode=@^PYM(Name)', "
                 "CurNodeInfo = ' <script>alert(1)</script> ' WHERE ID = 2");
    // The row was changed by direct SQL, so the open table must be read again before the node is
    // selected.
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kGoods);
    const QString page = showGuide();
    EXPECT_TRUE(page.contains(QStringLiteral("<h4>【商品】</h4><strong>说明:</strong>&lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td><h5>表格界面说明:</h5>")));
    // The field is written Name in the formula but appears as NAME in the description.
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
    // The column is drawn on its pale background.
    QWidget* column = form->ScrollBoxHelp->widget();
    EXPECT_EQ(column->grab().toImage().pixelColor(column->width() - 1, column->height() - 1), QColor(0xFF, 0xFB, 0xF0));
    // Shown again, the column is rebuilt, not appended to.
    showGuide();
    EXPECT_EQ(captions(), withTree);

    form->Panel1->hide();
    showGuide();
    const QStringList withoutTree = captions();
    EXPECT_FALSE(withoutTree.contains(QStringLiteral("信息管理树:通过信息管理树可以直接访问系统的其它信息.")));
    // Hiding the tree panel removes its own caption and one more, while the navigation bar keeps
    // its figure number.
    EXPECT_EQ(withoutTree.size(), withTree.size() - 2);
    EXPECT_TRUE(withoutTree.contains(QStringLiteral("(图二)记录导航栏:")));
}

// The grid tools and the tree panel's strip are described button by button,
// in their order, each with the button's picture.
TEST_F(UsageGuide, PictureColumnDescribesEveryToolButton)
{
    open(kGoods);
    // The hint is set before the guide is shown, since the captions are made at that moment.
    form->SpeedButtonLeftVisible->setToolTip(QStringLiteral("<b>x</b>"));
    showGuide();
    const QStringList texts = captions();
    const QString tools[] = {
        form->ToolButtonime->text() + QStringLiteral(":指定在系统中使用的输入法，设定后在系统的整个操作过程中均有效，除非手动改变成其他的输入法."),
        form->ToolButtonFiltForm->text() + QStringLiteral(":刷新显示数据."),
        QStringLiteral("查询组合:组合在一起完成筛选记录的条件设置,依次为："),
        QStringLiteral("执行筛选:执行筛选，根据前面的查询条件，刷新表格信息."),
        QStringLiteral("复合筛选:进行更高级的复合筛选."),
        QStringLiteral("取消筛选:取消设置的所有筛选，刷新显示所有的记录."),
        QStringLiteral("取消排序:如果通过点击表格表头字段名称进行了排序，通过点击该按钮，则恢复正常顺序显示记录."),
        QStringLiteral("表格打印:预览（打印）当前显示的信息记录."),
        QStringLiteral("(图四)左侧工具栏:提供其它常用功能"),
        // A hint holding markup is shown as written.
        QStringLiteral("隐藏/显示信息管理树(<b>x</b>)."),
    };
    // Starting at -1 also catches a missing first text: indexOf then returns -1, which is not
    // greater than -1. Later entries must each lie below the one before.
    qsizetype at = -1;
    for (const QString& text : tools) {
        const qsizetype next = texts.indexOf(text);
        ASSERT_GT(next, at) << text.toStdString();
        at = next;
    }
    // Each button item carries a picture to the left of its caption.
    const QList<QLabel*> labels =
        form->ScrollBoxHelp->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* l : labels)
        if (l->text() == QStringLiteral("复合筛选:进行更高级的复合筛选.")) {
            // The picture must start exactly 3 pixels above its caption: for a caption at y 103
            // only a picture at y 100 counts.
            const bool pictured = std::any_of(labels.begin(), labels.end(), [l](QLabel* p) {
                return !p->pixmap().isNull() && p->x() < l->x() && std::abs(p->y() - (l->y() - 3)) <= 0;
            });
            EXPECT_TRUE(pictured);
        }
}

TEST_F(UsageGuide, WelcomeColumnShowsTheCommandPanelWhileItExists)
{
    // A start panel with a 40x30 picture.
    CreatePanelPPTable(&db());
    RegisterPanelStreamClasses();
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
    const PanelParts parts = CreatePanelParts(root.get());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(9, 99, 199));
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "BMP");
    // The picture is handed over as the bytes of a BMP file, built in memory.
    SubObject<TPicture>(parts.Image, QStringLiteral("Picture"))->LoadFromBytes(bmp);
    db().Execute(QStringLiteral("INSERT INTO [PanelPP] ([Name],[Main],[Pro]) VALUES (:N,:M,:P)"),
                 {{"N", QStringLiteral("首页")}, {"M", PanelMainYes()}, {"P", WritePanelBlob(parts)}});
    SystemInfo.HasPanelPP = true;
    SystemInfo.PPType = 0;
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);

    form->TreeTemplate->setCurrentItem(nullptr);
    showGuide();
    EXPECT_EQ(captions().value(0), QStringLiteral("请通过“系统导航”来使用系统，如下图所示："));
    bool panelPicture = false;
    // This search is recursive, unlike the one in captions, so the panel's picture is found at
    // whatever depth it lies. Size and one pixel's colour together identify it.
    for (QLabel* l : form->ScrollBoxHelp->widget()->findChildren<QLabel*>())
        if (!l->pixmap().isNull() && l->pixmap().size() == QSize(40, 30))
            panelPicture = l->pixmap().toImage().pixel(10, 10) == qRgb(9, 99, 199);
    EXPECT_TRUE(panelPicture);

    // Once the panel is freed, the welcome text points to another way of working.
    form->FreeCommandPanel();
    showGuide();
    EXPECT_EQ(captions().value(0), QStringLiteral("请通过“信息操作”来使用系统，如下图所示："));
}
