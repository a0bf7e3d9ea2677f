// The operation help set written from the documentation window on the
// three-node library, with a wide node and two command panels: the folder's
// files, the contents, the node list, the project file, the links between
// the pages, the sample tables and the pictures; and a run that changes
// nothing of the library or the main window.
#include "docs_fixture.h"
#include "../e2e/main_window_driver.h"

#include "docs/help_set.h"
#include "params/panel_store.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A command panel: a picture and function areas (name, place, action lines).
QByteArray panelBlob(const QList<std::tuple<QString, QRect, QStringList>>& areas)
{
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    const PanelParts parts = CreatePanelParts(root.get());
    parts.Image->SetBounds(10, 10, 300, 200);
    SubObject<TPicture>(parts.Image, QStringLiteral("Picture"))->LoadFromBytes(pngOf(300, 200));
    for (const auto& [name, place, action] : areas) {
        auto* bevel = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TBevel"), parts.PanelPP));
        bevel->SetName(name);
        bevel->SetParent(parts.PanelPP);
        bevel->SetBounds(place.x(), place.y(), place.width(), place.height());
        if (action.isEmpty())
            continue;
        TTreeNode* entry = parts.TreePanelPro->Items()->Add(nullptr, name);
        for (const QString& line : action)
            parts.TreePanelPro->Items()->AddChild(entry, line);
    }
    return WritePanelBlob(parts);
}

// An input window with three tab pages; an edit bound to Price on the second
// page has input help.
QByteArray tabbedDesign()
{
    TreeBlob help;
    help.positional(nullptr, QStringLiteral("DDBEdit5"), QStringLiteral("Goods"), QStringLiteral("Price"), {}, {});
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    InputDesignParts parts = CreateInputDesignParts(root.get());
    parts.PanelInputDesign->SetBounds(0, 0, 400, 300);
    parts.PageControlInput->SetBounds(10, 10, 380, 280);
    QList<TControl*> sheets;
    for (const char* caption : {"基本", "第二页", "第三页"}) {
        auto* sheet = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TTabSheet"), parts.PageControlInput));
        sheet->SetName(QStringLiteral("TabSheet%1").arg(sheets.size()));
        sheet->SetParent(parts.PageControlInput);
        sheet->SetCaption(QString::fromUtf8(caption));
        sheets << sheet;
    }
    auto* edit = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBEdit"), parts.PageControlInput));
    edit->SetName(QStringLiteral("DDBEdit5"));
    edit->SetParent(sheets[1]);
    edit->SetBounds(20, 20, 120, 22);
    edit->SetHint(QStringLiteral("(主表);Price"));
    parts.TreeInputHelp->Items()->Assign(help.tree().Items());
    return WriteInputDesignBlob(parts);
}

class HelpSetRun : public DocsLibrary {
protected:
    bool withPanels = true;
    QString systemName = QStringLiteral("店铺");
    QString groupName;  // another caption of the grouping node

    void build(TADOConnection& db) override
    {
        DocsLibrary::build(db);
        db.Execute("UPDATE SysOptions SET SysName=:N", {{"N", systemName}});
        if (!groupName.isEmpty())
            db.Execute("UPDATE [Template] SET [Name]=:N WHERE [ID]=2", {{"N", groupName}});
        // A node over a table of seven fields whose names have 200 characters.
        QStringList columns;
        for (int i = 0; i < 7; ++i)
            columns << QStringLiteral("F%1%2").arg(i).arg(QString(i < 4 ? 27 : 26, QLatin1Char('x')));
        db.Execute(QStringLiteral("CREATE TABLE Wide (%1 varchar(10))").arg(columns.join(QStringLiteral(" varchar(10), "))));
        db.Execute(QStringLiteral("INSERT INTO Wide (%1) VALUES ('<b>x</b>')").arg(columns.first()));
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID]) VALUES (4,2,'宽表',1,0,'Wide',1,1,4)");
        db.Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (1, '分页录入', :B)", {{"B", tabbedDesign()}});
        if (!withPanels)
            return;
        RegisterStreamClasses({QStringLiteral("TBevel")});
        CreatePanelPPTable(&db);
        db.Execute("INSERT INTO PanelPP (Name, Main, Pro) VALUES ('主面板', '是', :P)",
                   {{"P", panelBlob({{QStringLiteral("Bevel1"), QRect(20, 30, 50, 40), {"0", "1", "1", "商品录入"}},
                                     {QStringLiteral("Bevel2"), QRect(100, 30, 50, 40), {"2", "财务"}},
                                     {QStringLiteral("Bevel3"), QRect(200, 30, 50, 40), {}},
                                     {QStringLiteral("Bevel4"), QRect(20, 100, 50, 40), {"0", "99"}}})}});
        db.Execute("INSERT INTO PanelPP (Name, Main, Pro) VALUES ('财务', '否', :P)",
                   {{"P", panelBlob({{QStringLiteral("Bevel1"), QRect(40, 40, 60, 60), {"0", "2", "2", "没有的报表"}}})}});
    }

    QString folder() const { return exeFile("Shop_Help"); }
    QString text(const QString& name) const { return FromGbk(fileBytes(folder() + QLatin1Char('/') + name)); }

    // Runs the help set through the window; the save dialog answers `chosen`.
    void run(const QString& chosen, int range = 0, const QString& rights = QString())
    {
        withDocWindow(
            [&](TFormMadeDoc& w) {
                w.RadioGroupTreeOrNodeDocItems->button(range)->setChecked(true);
                w.RightsInfo->setPlainText(rights);
                w.ButtonMadeHelpFile->click();
            },
            [&](ScriptedDialogs& d) { d.expectSaveFile(chosen); });
    }
};

TEST_F(HelpSetRun, TheWholeSetIsWrittenWithLinksThatResolve)
{
    markCurrent(QStringLiteral("分类"));
    QTreeWidgetItem* selected = form->TreeTemplate->currentItem();
    form->resize(900, 650);
    const QSize size = form->size();
    const QByteArray before = libraryDigest();

    run(exeFile("Shop_Help"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("创建系统操作帮助文件"));
    EXPECT_EQ(asked[1].file.fileName, QStringLiteral("Shop_Help"));

    // The index page beside the folder, opened.
    const QString index = FromGbk(fileBytes(exeFile("Shop_Help.htm")));
    EXPECT_TRUE(index.contains(QStringLiteral("帮助文档已经生成完毕！\r\n</body></html>\r\n")));
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_EQ(urls->opened[0].toLocalFile(), exeFile("Shop_Help.htm"));

    const QDir dir(folder());
    // Set QELOR_SCREENSHOTS to a folder to keep the set.
    if (const QString keep = qEnvironmentVariable("QELOR_SCREENSHOTS"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        for (const QString& f : dir.entryList(QDir::Files))
            QFile::copy(dir.filePath(f), QDir(keep).filePath(f));
    }
    for (const char* name : {"Node1.html", "Node2.html", "Node3.html", "Node4.html", "NodeList.html", "Operation.hhc",
                             "店铺.hhp", "FormBakAndRes.html", "FormUsersPower.html", "QelPack.html",
                             "FormUsersLogs.html", "FormGridAndExcel.html", "MainFormGrid.html", "FormInput.html",
                             "FormReport.html", "PpFile.html", "PPImage1.jpg", "PPImage2.jpg"})
        EXPECT_TRUE(dir.exists(QString::fromUtf8(name))) << name;

    // The project file, in eight lines.
    EXPECT_EQ(text(QStringLiteral("店铺.hhp")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{"[OPTIONS]", "Compatibility=1.1 or later", "Compiled file=店铺.chm",
                           "Contents file=Operation.hhc", "Default topic=PpFile.html", "Display compile progress=No",
                           "Language=0x804 中文(中国)", "Title=店铺帮助"}));

    // The contents: three groups, the nodes with their children nested.
    const QString hhc = text(QStringLiteral("Operation.hhc"));
    EXPECT_TRUE(hhc.contains(QStringLiteral("<param name=\"Name\" value=\"业务明细\"><param name=\"Local\" value=\"PpFile.html\">")));
    EXPECT_TRUE(hhc.contains(QStringLiteral("<param name=\"Name\" value=\"常用界面\">")));
    EXPECT_TRUE(hhc.contains(QStringLiteral("<param name=\"Name\" value=\"常用功能\">")));
    EXPECT_TRUE(hhc.contains(QStringLiteral("<li><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"商品&lt;b&gt;x&lt;/b&gt;\">"
                                            "<param name=\"Local\" value=\"Node1.html\"></OBJECT><ul><li>")));
    EXPECT_TRUE(hhc.endsWith(QStringLiteral("</UL></BODY></HTML>")));
    EXPECT_TRUE(hhc.contains(QStringLiteral("<param name=\"Local\" value=\"FormChart.html\">")));

    // The node list links by relative names.
    const QString list = text(QStringLiteral("NodeList.html"));
    EXPECT_TRUE(list.contains(QStringLiteral("<li><a href=\"Node1.html\" target=\"right\">商品&lt;b&gt;x&lt;/b&gt;</a></li>")));
    EXPECT_TRUE(list.contains(QStringLiteral("<li><a href=\"QelPack.html\" target=\"right\">信息库压缩</a></li>")));

    // Every link and picture of every page is a file of the folder (or an anchor of its page).
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString& name : dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.hhc")}, QDir::Files)) {
        const QString page = text(name);
        for (auto it = link.globalMatch(page); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith(QLatin1Char('#'))) {
                EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\"").arg(target.mid(1)))) << name.toStdString() << " " << target.toStdString();
                continue;
            }
            EXPECT_FALSE(target.contains(QLatin1Char('/'))) << target.toStdString();
            EXPECT_TRUE(dir.exists(target)) << name.toStdString() << " -> " << target.toStdString();
        }
    }
    const QString local = QStringLiteral("<param name=\"Local\" value=\"");
    for (qsizetype at = hhc.indexOf(local); at >= 0; at = hhc.indexOf(local, at + 1)) {
        const QString target = hhc.mid(at + local.size()).section(QLatin1Char('"'), 0, 0);
        EXPECT_TRUE(dir.exists(target)) << target.toStdString();
    }

    // The panel page: one area per function area, linked to the right place.
    const QString panels = text(QStringLiteral("PpFile.html"));
    EXPECT_EQ(panels.count(QStringLiteral("<area ")), 5);
    EXPECT_TRUE(panels.contains(QStringLiteral("<area shape=\"rect\" coords=\"10,20,60,60\" href=\"Node1.html\" "
                                               "title=\"点击进入[商品录入]业务\">")));
    EXPECT_TRUE(panels.contains(QStringLiteral("<area shape=\"rect\" coords=\"90,20,140,60\" href=\"#PP2\" "
                                               "title=\"点击进入[财务]导航面板\">")));
    EXPECT_TRUE(panels.contains(QStringLiteral("<area shape=\"rect\" coords=\"190,20,240,60\"#>")));
    EXPECT_TRUE(panels.contains(QStringLiteral("<area shape=\"rect\" coords=\"10,90,60,130\"#>")));  // no such node page
    EXPECT_TRUE(panels.contains(QStringLiteral("<area shape=\"rect\" coords=\"30,30,90,90\" href=\"Node2.html\" "
                                               "title=\"点击进入对应业务的表格界面\">")));
    EXPECT_LT(panels.indexOf(QStringLiteral("<a name=\"PP1\">")), panels.indexOf(QStringLiteral("<a name=\"PP2\">")));
    EXPECT_TRUE(panels.contains(QStringLiteral("style=\"height:204Px; overflow:hidden\">")));

    // Node pages: the caption, the grid section with escaped samples, the
    // sub-function list of a node with children.
    const QString node1 = text(QStringLiteral("Node1.html"));
    EXPECT_TRUE(node1.contains(QStringLiteral("<title>店铺_商品&lt;b&gt;x&lt;/b&gt;</title>")));
    EXPECT_TRUE(node1.contains(QStringLiteral("<td>&lt;b&gt;x&lt;/b&gt;</td>")));
    EXPECT_TRUE(node1.contains(QStringLiteral("<br>当前功能包含如下子功能:<ol><li><a href=\"Node3.html\">价格查询</a></li></ol>")));
    EXPECT_TRUE(node1.contains(QStringLiteral("<strong>[明细]</strong><br>")));
    EXPECT_TRUE(node1.contains(QStringLiteral("<img src=\"Report2.jpg\"")));
    EXPECT_TRUE(node1.contains(QStringLiteral("<strong>纸张类型:</strong>A3;<strong>纸张放置:</strong>横放;"
                                              "<strong>报表类型:</strong>多记录报表;")));
    // The input window's bound edit with help gets a note naming its field.
    EXPECT_TRUE(node1.contains(QStringLiteral("<strong>辅助录入说明:</strong><br>1.<strong>[Name]</strong>获得输入焦点")));
    EXPECT_FALSE(node1.contains(QLatin1String("<b>x</b>")));
    // A window with three pages: a picture per page, the later ones under their captions.
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(dir.exists(QStringLiteral("inputForm3page%1.jpg").arg(n))) << n;
    EXPECT_TRUE(node1.contains(QStringLiteral("【第二页】<br><img src=\"inputForm3page1.jpg\"  alt=\"店铺_商品&lt;b&gt;x&lt;/b&gt;"
                                              "信息维护窗口_第二页\"  border=\"1\"> <br><strong>辅助录入说明:</strong><br>1.<strong>"
                                              "[Price]</strong>")));
    EXPECT_FALSE(node1.contains(QStringLiteral("【基本】")));
    // Processing notes of the master, the detail table and the SQL rules.
    for (const char* note : {"<strong>信息处理相关说明:</strong><br>1.主表自动计算的字段:<br>(1).",
                             "2.“明细”自动计算的字段:<br>(1).", "3.“明细”需要满足的验证关系:<br>Qty&gt;0<br><br>",
                             "4.“(主表)”的字段<strong>[Price]</strong>将在“(主表)”记录保存前被自动生成。<br>",
                             "5.在“(主表)”记录保存前您可能遇到“没有&lt;记录&gt;”的提示！请注意保证输入信息的完整性和合法性。<br>"})
        EXPECT_TRUE(node1.contains(QString::fromUtf8(note))) << note;
    const QString node2 = text(QStringLiteral("Node2.html"));
    EXPECT_TRUE(node2.contains(QStringLiteral("<h3>【分类】</h3><strong>说明:</strong>分组说明</td></tr></table>")));
    EXPECT_FALSE(node2.contains(QStringLiteral("表格界面：")));

    // Seven fields of 200 characters: blocks of 2, 2 and 3 fields.
    const QString node4 = text(QStringLiteral("Node4.html"));
    EXPECT_EQ(node4.count(QStringLiteral("</table>(续表)<br>")), 2);
    QList<int> widths;
    for (const QString& table : node4.split(QStringLiteral("<table  class=\"table_border\">")).mid(1))
        widths << int(table.section(QStringLiteral("</tr>"), 0, 0).count(QStringLiteral("<td nowrap>")));
    EXPECT_EQ(widths, (QList<int>{2, 2, 3}));

    // The report's and the chart's pictures are not blank; the report's ends in white rows.
    auto inked = [](const QImage& picture, int rowsLeftOut) {
        for (int y = 0; y < picture.height() - rowsLeftOut; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const QImage report(folder() + QStringLiteral("/Report2.jpg"));
    ASSERT_FALSE(report.isNull());
    EXPECT_TRUE(inked(report, 20));
    const QImage chart(folder() + QStringLiteral("/Chart1.jpg"));
    EXPECT_GT(chart.width(), 100);
    EXPECT_TRUE(inked(chart, 0));
    EXPECT_TRUE(dir.exists(QStringLiteral("ToolBarDecision.jpg")));
    for (const char* window : {"FormBakAndRes.jpg", "FormUsersPower.jpg", "TabSheetLog.jpg", "FormUsersLogs.jpg",
                           "FormGridAndExcel.jpg"})
        EXPECT_TRUE(dir.exists(QString::fromUtf8(window))) << window;
    // The 20 rows at the bottom are white; the page's last row of ink lies just above them.
    int lastInked = -1;
    for (int y = 0; y < report.height(); ++y)
        for (int x = 0; x < report.width() && lastInked < y; ++x)
            if (qGray(report.pixel(x, y)) < 200)
                lastInked = y;
    EXPECT_LE(lastInked, report.height() - 21);
    EXPECT_GE(lastInked, report.height() - 24);  // antialiased ink may fade in its last rows
    for (int y = report.height() - 20; y < report.height(); ++y)
        for (int x = 0; x < report.width(); x += 3)
            ASSERT_GT(qGray(report.pixel(x, y)), 235) << x << "," << y;

    // Nothing of the library or of the main window changed.
    EXPECT_EQ(libraryDigest(), before);
    EXPECT_EQ(form->TreeTemplate->currentItem(), selected);
    EXPECT_EQ(form->size(), size);
}

// A user's run from the shown main window with a node open: the grid page's
// picture is the main window's data page with the window at 800 by 600 (or
// as narrow as its tool bars allow), showing that node; afterwards the
// window has its size again and the node stays open.
TEST_F(HelpSetRun, FromTheShownMainWindowWithANodeOpen)
{
    ShowMainWindow(*form);
    form->TreeTemplate->expandAll();
    ClickTreeNode(*form, QStringLiteral("宽表"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    QApplication::processEvents();
    const QSize size = form->size();
    const QByteArray before = libraryDigest();

    run(exeFile("Shop_Help"));
    const QImage grid(folder() + QStringLiteral("/MainformGrid.jpg"));
    ASSERT_FALSE(grid.isNull());
    EXPECT_GT(grid.width(), 400);
    EXPECT_LT(grid.width(), qMax(800, form->minimumSizeHint().width()));
    EXPECT_GT(grid.height(), 300);
    EXPECT_LT(grid.height(), 600);
    // The open node's grid is on it: its header and row lines are darker than the page.
    int dark = 0;
    for (int y = 0; y < grid.height(); y += 2)
        for (int x = 0; x < grid.width(); x += 2)
            dark += qGray(grid.pixel(x, y)) < 160;
    EXPECT_GT(dark, 50);

    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(form->TreeTemplate->currentItem()->text(0), QStringLiteral("宽表"));
    EXPECT_TRUE(DataMdl->Tabledoc->Active());
    EXPECT_EQ(libraryDigest(), before);
}

TEST_F(HelpSetRun, TheCurrentNodeWithRightsAndAnExistingFile)
{
    markCurrent(QStringLiteral("价格查询"));
    run(exeFile("Shop_Help"), 1, QStringLiteral("版权<所有>\n2026"));
    const QDir dir(folder());
    EXPECT_TRUE(dir.exists(QStringLiteral("Node3.html")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Node1.html")));
    const QString page = text(QStringLiteral("Node3.html"));
    EXPECT_TRUE(page.contains(QStringLiteral("<body>\r\n<table width=\"100%\" cellpadding=\"4\"><tr><td>版权&lt;所有&gt;"
                                             "<br>2026</td></tr></table>\r\n")));
    EXPECT_FALSE(page.contains(QStringLiteral("当前功能包含如下子功能")));
    // The five pages of the common functions are written whatever the range.
    for (const char* name : {"FormBakAndRes.html", "FormUsersPower.html", "QelPack.html", "FormUsersLogs.html",
                             "FormGridAndExcel.html"})
        EXPECT_TRUE(dir.exists(QString::fromUtf8(name))) << name;

    // The index page exists now: a second run is refused and writes nothing.
    const QByteArray hhc = fileBytes(folder() + QStringLiteral("/Operation.hhc"));
    withDocWindow([](TFormMadeDoc& w) { w.ButtonMadeHelpFile->click(); },
                  [&](ScriptedDialogs& d) {
                      d.expectSaveFile(exeFile("Shop_Help"));
                      d.expectMessage(QStringLiteral("文件已经存在！请用其它文件名。"));
                  });
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/Operation.hhc")), hhc);
}

TEST_F(HelpSetRun, CancelledOrPlacedInAFolderWithADot)
{
    withDocWindow([&](TFormMadeDoc& w) { w.ButtonMadeHelpFile->click(); },
                  [](ScriptedDialogs& d) { d.expectSaveFile(QString()); });
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(urls->opened.isEmpty());

    // The folder name comes from the file-name part only.
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QStringLiteral("doc.v2")));
    run(exeFile("doc.v2/Help"));
    EXPECT_TRUE(QFileInfo::exists(exeFile("doc.v2/Help.htm")));
    EXPECT_TRUE(QFileInfo::exists(exeFile("doc.v2/Help/NodeList.html")));
}

class HelpSetWithoutPanels : public HelpSetRun {
protected:
    void SetUp() override
    {
        withPanels = false;
        systemName = QStringLiteral("a/../b<i>");
        groupName = QStringLiteral("a/../b<i>");
        HelpSetRun::SetUp();
    }
};

TEST_F(HelpSetWithoutPanels, NoPanelPageAndLibraryTextsStayInsideTheFolder)
{
    run(exeFile("Shop_Help"));
    const QDir dir(folder());
    EXPECT_FALSE(dir.exists(QStringLiteral("PpFile.html")));
    EXPECT_TRUE(text(QStringLiteral("Operation.hhc"))
                    .contains(QStringLiteral("<param name=\"Name\" value=\"业务明细\"></OBJECT><UL>")));
    // The project file is named after the title, as one name inside the folder.
    const QStringList projects = dir.entryList({QStringLiteral("*.hhp")}, QDir::Files);
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0], QStringLiteral("a_.._b_i_.hhp"));
    EXPECT_TRUE(QDir(exeDir.path()).entryList({QStringLiteral("*.hhp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(text(QStringLiteral("Node1.html")).contains(QStringLiteral("<title>a/../b&lt;i&gt;_商品&lt;b&gt;x&lt;/b&gt;</title>")));
    // A node caption of the same kind names no file: its page is "Node2.html"
    // in the folder, its caption escaped wherever it is shown.
    EXPECT_TRUE(text(QStringLiteral("Node2.html")).contains(QStringLiteral("<h3>【a/../b&lt;i&gt;】</h3>")));
    EXPECT_TRUE(text(QStringLiteral("NodeList.html"))
                    .contains(QStringLiteral("<li><a href=\"Node2.html\" target=\"right\">a/../b&lt;i&gt;</a></li>")));
    EXPECT_TRUE(text(QStringLiteral("Operation.hhc")).contains(QStringLiteral("value=\"a/../b&lt;i&gt;\">")));
    EXPECT_FALSE(QFileInfo::exists(exeFile("b<i>")));
    EXPECT_FALSE(QFileInfo::exists(exeFile("Shop_Help/a")));
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
        EXPECT_FALSE(text(name).contains(QLatin1String("b<i>"))) << name.toStdString();
}

TEST(HelpSampleBlocks, FieldsPerBlockFollowTheNameLengths)
{
    auto names = [](int n, int total) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString(total / n + (i < total % n ? 1 : 0), QLatin1Char('a'));
        return out;
    };
    auto sizes = [](const QList<QPair<int, int>>& blocks) {
        QList<int> out;
        for (const auto& [first, last] : blocks)
            out << last - first + 1;
        return out;
    };
    const struct {
        int fields, characters;
        QList<int> blocks;
    } cases[] = {
        {7, 200, {2, 2, 3}},
        {10, 120, {3, 3, 4}},
        {10, 40, {10}},
        {1, 200, {1}},
        {2, 400, {2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizes(HelpSampleBlocks(names(c.fields, c.characters))), c.blocks) << c.fields << "/" << c.characters;
    EXPECT_TRUE(HelpSampleBlocks({}).isEmpty());
}

TEST(HelpPictureTrim, WhiteRowsAtTheBottomBecomeExactlyTwenty)
{
    QImage page(40, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int x = 5; x < 30; ++x)
        page.setPixel(x, 60, qRgb(0, 0, 0));
    const QImage trimmed = TrimReportPicture(page);
    EXPECT_EQ(trimmed.height(), 61 + 20);
    EXPECT_EQ(trimmed.pixel(10, 60), qRgb(0, 0, 0));
    EXPECT_EQ(TrimReportPicture(QImage()).height(), 20);
}

TEST(HelpFileNames, OneNameInsideTheFolder)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {{"店铺", "店铺"}, {"a/../b<i>", "a_.._b_i_"}, {"..", "_"}, {"", "_"}, {"c:\\x", "c__x"}};
    for (const auto& c : cases)
        EXPECT_EQ(HelpFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
}

}  // namespace
