// The documentation window opened from the tools menu on a library of three
// nodes: the system information document and the field dictionary as
// written files, the output rules, and a walk that changes nothing.
#include "docs_fixture.h"

#include "dataview/data_view_state.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QDir>

namespace {

// Drives the documentation window through scripted dialogs and compares the file it writes,
// decoded from GBK, with the expected markup. generate() is the common path: set up the window,
// press one of its buttons, answer the save dialog and read the file back. bodyLines() then cuts
// off the page frame so that tests can address body lines by index. The full-tree test and the
// first dictionary test also take a digest of the library before generating and compare it
// afterwards, so that a stray write shows. The final test replaces the library by overriding
// build().
class SystemInfoDocument : public DocsLibrary {
protected:
    // Generates through the window: the save dialog answers `chosen`; the
    // window is set up by `setup` first. Returns the page as text.
    QString generate(const QString& chosen, const std::function<void(TFormMadeDoc&)>& setup = {},
                     QPushButton* TFormMadeDoc::*button = &TFormMadeDoc::ButtonOK)
    {
        // The first callback acts on the open window; the second queues the answer that the click
        // uses up.
        withDocWindow(
            [&](TFormMadeDoc& w) {
                // An empty std::function tests as false, so a caller passing {} gets the window
                // with its defaults; calling it unchecked would throw.
                if (setup)
                    setup(w);
                (w.*button)->click();
            },
            [&](ScriptedDialogs& d) { d.expectSaveFile(chosen); });
        // The page is read under the name from DocOutputPath, not the chosen one, because an
        // extension may be added: "Node" is written as "Node.htm", while "Names.htm" stays as it
        // is.
        return FromGbk(fileBytes(DocOutputPath(chosen)));
    }

    // Expects a page whose last line also ends with CR LF. Head, title, three body lines and the
    // closing line split into 7 pieces, the last one empty, so mid(2, 3) returns the three body
    // lines. An empty page gives one piece, the start index 2 lies past it, and the result is an
    // empty list.
    static QStringList bodyLines(const QString& page)
    {
        QStringList lines = page.split(QStringLiteral("\r\n"));
        // The head, the title line, then the body up to "</body></html>" and the final empty piece.
        return lines.mid(2, lines.size() - 4);
    }
};

// The window keeps its default settings here, so the test fixes both what the defaults are and the
// full page they produce.
TEST_F(SystemInfoDocument, TheWholeTreeIsWrittenAsGbkWithItsSectionsAndNothingElseChanges)
{
    // The selection is a node other than the first, so a walk that moved it and did not put it
    // back would be noticed at the end.
    markCurrent(QStringLiteral("分类"));
    QTreeWidgetItem* selected = form->TreeTemplate->currentItem();
    // The node's triggers hold UPDATE and DELETE statements on Goods. They must appear in the page
    // as text only, which the digest comparison at the end checks.
    const QByteArray before = libraryDigest();
    const QString path = exeFile("SysInfo.htm");

    withDocWindow(
        [&](TFormMadeDoc& w) {
            // Set QELOR_SCREENSHOTS to a folder to keep a picture of the window.
            if (const QString keep = qEnvironmentVariable("QELOR_SCREENSHOTS"); !keep.isEmpty()) {
                QDir().mkpath(keep);
                w.PageControl1->setCurrentWidget(w.TabSheetInfoDoc);
                w.grab().save(QDir(keep).filePath(QStringLiteral("FormMadeDoc.png")));
                // The help page is brought back to the front because the next check expects it
                // there, with or without a screenshot.
                w.PageControl1->setCurrentWidget(w.TabSheetHelp);
            }
            EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetHelp);
            EXPECT_EQ(w.TreeOrNodeIndex(), 0);
            w.ButtonOK->click();
        },
        [&](ScriptedDialogs& d) { d.expectSaveFile(exeFile("SysInfo")); });
    // The save dialog is the second thing asked, so its texts sit at index 1; the assert keeps
    // that index in range.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("创建系统信息文档"));
    EXPECT_EQ(asked[1].file.filter, QStringLiteral("网页文件(*.htm)|*.htm|所有文件(*.*)|*.*"));
    EXPECT_EQ(asked[1].file.initialDir, exeDir.path());

    // Written in code page 936 with CR LF line ends, and opened.
    const QByteArray bytes = fileBytes(path);
    // Stops here on an empty file, for which the line end comparison below would hold trivially as
    // 0 equals 0.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.contains(ToGbk(QStringLiteral("系统信息文档"))));
    // The Chinese text in GBK does not form valid UTF-8 sequences, so a page written as UTF-8 by
    // mistake fails here.
    EXPECT_FALSE(IsValidUtf8(bytes));
    // A lone LF raises only the first count: three CR LF and one bare LF would give 4 against 3.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("</body></html>\r\n"));
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_EQ(urls->opened[0].toLocalFile(), path);

    const QString page = FromGbk(bytes);
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    // The head names gb2312 although the bytes are code page 936; browsers treat that label as
    // GBK, which contains GB2312.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("charset=gb2312")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("<title>系统信息文档</title></head><body>")));
    EXPECT_EQ(lines[1], QStringLiteral("店铺信息文档:<br>"));
    const QStringList body = bodyLines(page);
    EXPECT_EQ(body.first(), DocHeads::Tree);
    EXPECT_EQ(body.last(), QStringLiteral("  </table>"));
    EXPECT_TRUE(body.contains(DocHeads::FirstLevel));
    EXPECT_TRUE(body.contains(QStringLiteral("■数据源:<br>") + DocHeads::Nested));

    // One section per element: two nodes with data, one with everything.
    const struct {
        const char* heading;
        int count;
    } sections[] = {
        {"■数据源:<br>", 2},
        {"■字段项目:<br>", 2},
        {"■触发器:<br>", 1},
        {"■记录级计算与验证、记录筛选、字段筛选、批量计算:<br>", 1},
        {"■SQL方式计算与验证:<br>", 1},
        {"■表格界面辅助录入设置:<br>", 1},
        {"■录入窗口设置:<br>", 1},
        {"■报表设置:<br>", 1},
        {"■信息分析设置:<br>", 1},
    };
    // Occurrences are counted, not just looked for, so a section printed for a node that lacks it
    // is caught too: two nodes have data, yet the trigger heading must occur once.
    for (const auto& s : sections)
        EXPECT_EQ(page.count(QString::fromUtf8(s.heading)), s.count) << s.heading;

    // The node without data is its name only; the child sits in the nested table.
    const int grouping = body.indexOf(QStringLiteral("<td>【分类】"));
    ASSERT_GE(grouping, 0);
    // The cell closes on the very next line, so no section was written for this node.
    EXPECT_EQ(body[grouping + 1], QStringLiteral("</td>"));
    // The child of the first node comes before that node's next sibling: the walk goes down before
    // it goes on.
    EXPECT_LT(body.indexOf(QStringLiteral("<td>【价格查询】")), grouping);

    // Library texts are escaped; the password is masked.
    EXPECT_FALSE(page.contains(QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>【商品&lt;b&gt;x&lt;/b&gt;】")));
    // The password is searched in the raw bytes, so it is found wherever it stands in the file,
    // head and title line included.
    EXPECT_FALSE(bytes.contains(kSecret));
    EXPECT_TRUE(page.contains(QStringLiteral("User ID=***;Password=***")));

    // Rows of the sections.
    const QStringList rows = {
        QStringLiteral(" <tr><td>主表</td><td>Goods  </td><td>Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                       "User ID=***;Password=***  </td></tr>")
            .arg(lib),
        QStringLiteral(" <tr><td>从表:明细</td><td>GoodsDetail</td><td>(主表):ID</td><td>GoodsID</td><td></td></tr>"),
        QStringLiteral(" <tr><td>2</td><td>Name</td><td>文本</td><td>50</td></tr>"),
        QStringLiteral(" <tr><td>3</td><td>Price</td><td>精度数字</td><td>　</td></tr>"),
        QStringLiteral(" <tr><td>4</td><td>Memo</td><td>备注</td><td>　</td></tr>"),
        QStringLiteral(" <tr><td>记录保存前</td><td>UPDATE Goods SET Price=0</td></tr>"),
        QStringLiteral(" <tr><td>数据集打开前</td><td>DELETE FROM Goods</td></tr>"),
        QStringLiteral(" <tr><td>记录保存后</td><td>UPDATE Goods SET Price=Price+1</td></tr>"),
        QStringLiteral(" <tr><td>主表</td><td>Price=1<br>Memo='a'</td><td></td><td>&lt;b&gt;x&lt;/b&gt;  </td><td></td>"
                       "<td></td></tr>"),
        QStringLiteral(" <tr><td>从表:明细</td><td>Qty=1<br></td><td>Qty&gt;0<br></td></tr>"),
        QStringLiteral(" <tr><td>算价</td><td>计算</td><td>(主表)</td><td>(主表)</td><td>记录保存前</td>"
                       "<td>SELECT 1 AS P</td><td>字段替换关系:<br>Price-P</td></tr>"),
        QStringLiteral(" <tr><td>查重</td><td>验证</td><td colspan=\"2\">(主表)</td><td>记录保存前</td>"
                       "<td>SELECT * FROM Goods</td><td>记录为空时提示:<br>没有&lt;记录&gt;</td></tr>"),
        // The master grid leaves out a replacement without filling field, the detail grid shows it.
        QStringLiteral(" <tr><td>Name</td><td>Goods</td><td>Name</td><td>Name<br>Price<br></td><td>Price-Price<br>"
                       "</td></tr>"),
        QStringLiteral(" <tr><td>Qty</td><td>Goods</td><td>ID</td><td></td><td>GoodsID-<br></td></tr>"),
        // Every report row with a stored report, the first one has none.
        QStringLiteral("<tr><td>清单&lt;i&gt;</td><td>A3</td><td>横放</td><td>多记录报表</td></tr>"),
        QStringLiteral("<tr><td>单据</td><td>A4</td><td>竖放</td><td>单记录报表</td></tr>"),
        QStringLiteral("<tr><td>销量分析</td><td>销量<br>比例&lt;&gt;<br></td><td>柱状图<br>饼状图<br></td></tr>"),
    };
    for (const QString& row : rows) {
        // Takes the text between the first cell's tags, such as 算价 for the calculation row. If a
        // row is not found, the page lines sharing that text are printed, which shows the near
        // miss.
        const QString firstCell = row.section(QStringLiteral("<td>"), 1, 1).section(QStringLiteral("</td>"), 0, 0);
        // contains() on a string list compares whole elements, so a row must match its full line,
        // including the leading space and the padding inside cells.
        EXPECT_TRUE(body.contains(row)) << row.toStdString() << "\nlines with its first cell:\n"
                                        << body.filter(firstCell).join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(page.contains(QStringLiteral("空报表")));

    // The input window: its bound edit only, its grid with the filling-less replacement.
    const QString window = QStringLiteral(
        "<tr><td bgcolor=\"#CCCCCC\">商品录入</td><td>录入窗口辅助录入设置:<br>%1%2 <tr><td>DDBEdit0</td><td>Goods</td>"
        "<td>Name</td><td>Name<br>Price<br></td><td>Price-Price<br></td></tr></Table></td></tr>")
                               .arg(DocHeads::FullWidth, DocControlHelpColumnHeader());
    EXPECT_TRUE(body.contains(window));
    EXPECT_FALSE(page.contains(QStringLiteral("DDBEdit1")));
    EXPECT_FALSE(page.contains(QStringLiteral("DDBEdit2")));
    EXPECT_FALSE(page.contains(QStringLiteral("未设计")));
    EXPECT_TRUE(body.contains(QStringLiteral(" <tr><td>Qty</td><td>Goods</td><td>ID</td><td>ID<br>Name<br></td>"
                                             "<td>GoodsID-<br></td></tr>")));

    // The statement node: its fields, read without asking its parameter.
    EXPECT_EQ(page.count(QStringLiteral(" <tr><td>2</td><td>Name</td><td>文本</td><td>50</td></tr>")), 2);

    // Nothing was run or written, the user's node is still selected, no window shown.
    EXPECT_EQ(libraryDigest(), before);
    // Compares item pointers, so it is the same tree item that must be selected, not just one with
    // the same name.
    EXPECT_EQ(form->TreeTemplate->currentItem(), selected);
    // The page lists the fields of the nodes, but the main data set must not be left open by that.
    EXPECT_FALSE(DataMdl->Tabledoc->Active());
}

TEST_F(SystemInfoDocument, TheCurrentNodeAloneWithTheChosenSections)
{
    // markCurrent gets the name as stored, with its raw markup; the page is expected to show it
    // escaped.
    markCurrent(QStringLiteral("商品<b>x</b>"));
    const QString page = generate(exeFile("Node"), [](TFormMadeDoc& w) {
        w.SetTreeOrNodeIndex(1);
        // One comparison per box switches the report section on and the others off, whatever their
        // defaults are.
        for (QCheckBox* box : w.GroupBoxContents->findChildren<QCheckBox*>())
            box->setChecked(box == w.CheckBoxQR);
    });
    const QStringList body = bodyLines(page);
    ASSERT_FALSE(body.isEmpty());
    // For a single node the body starts directly with the node's cell and ends with its closing
    // tag; the table that wraps the whole tree is absent.
    EXPECT_EQ(body.first(), QStringLiteral("<td>【商品&lt;b&gt;x&lt;/b&gt;】"));
    EXPECT_EQ(body[1], DocHeads::Nested);
    EXPECT_EQ(body.last(), QStringLiteral("</td>"));
    EXPECT_FALSE(body.contains(DocHeads::Tree));
    // The section headings start with this mark, so a count of one means exactly one section.
    EXPECT_EQ(page.count(QStringLiteral("■")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("■报表设置:<br>")));
    // This is a child of the current node; its absence shows that the range does not include the
    // nodes below.
    EXPECT_FALSE(page.contains(QStringLiteral("价格查询")));
}

TEST_F(SystemInfoDocument, AllSwitchesOffLeaveOnlyTheNames)
{
    const QString page = generate(exeFile("Names.htm"), [](TFormMadeDoc& w) {
        for (QCheckBox* box : w.GroupBoxContents->findChildren<QCheckBox*>())
            box->setChecked(false);
    });
    EXPECT_FALSE(page.contains(QStringLiteral("■")));
    const QStringList body = bodyLines(page);
    // Each name must be followed at once by the end of its cell. The child is still listed, so
    // switching the sections off does not shorten the walk.
    for (const char* name : {"<td>【商品&lt;b&gt;x&lt;/b&gt;】", "<td>【分类】", "<td>【价格查询】"}) {
        const int at = body.indexOf(QString::fromUtf8(name));
        ASSERT_GE(at, 0) << name;
        EXPECT_EQ(body[at + 1], QStringLiteral("</td>"));
    }
}

TEST_F(SystemInfoDocument, OutputFileChoice)
{
    // An existing file is refused and kept as it was.
    writeExeFile("SysInfo.htm", "old");
    withDocWindow([](TFormMadeDoc& w) { w.ButtonOK->click(); },
                  [&](ScriptedDialogs& d) {
                      // The answer has no extension, yet the refusal must come: the existence
                      // check has to use the completed name "SysInfo.htm", not the bare "SysInfo".
                      d.expectSaveFile(exeFile("SysInfo"));
                      d.expectMessage(QStringLiteral("文件已经存在！请用其它文件名。"), IDOK,
                                      QStringLiteral("生成系统信息文档"));
                  });
    EXPECT_EQ(fileBytes(exeFile("SysInfo.htm")), QByteArray("old"));

    // A folder with a dot in its name: the file still gets ".htm"; a name
    // with an extension keeps it.
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QStringLiteral("doc.v2")));
    // Looking for the last dot in the whole path would take "v2/Info" for an extension and add
    // nothing.
    generate(exeFile("doc.v2/Info"));
    EXPECT_TRUE(QFileInfo::exists(exeFile("doc.v2/Info.htm")));
    generate(exeFile("Info.html"));
    EXPECT_TRUE(QFileInfo::exists(exeFile("Info.html")));
    EXPECT_FALSE(QFileInfo::exists(exeFile("Info.html.htm")));

    // Cancelling the dialog writes nothing.
    const int files = QDir(exeDir.path()).entryList(QDir::Files).size();
    // An empty answer stands for a cancelled dialog. The files were counted after the cases above
    // had written theirs, so a new file under whatever name changes the number.
    withDocWindow([](TFormMadeDoc& w) { w.ButtonOK->click(); },
                  [](ScriptedDialogs& d) { d.expectSaveFile(QString()); });
    EXPECT_EQ(QDir(exeDir.path()).entryList(QDir::Files).size(), files);
}

TEST_F(SystemInfoDocument, FieldDictionaryListsEveryNodeByLevel)
{
    const QByteArray before = libraryDigest();
    // The range is set to the current node on purpose, and the dictionary button is pressed
    // instead of the default one.
    const QString page =
        generate(exeFile("FieldsDic"), [](TFormMadeDoc& w) { w.SetTreeOrNodeIndex(1); }, &TFormMadeDoc::ButtonStart);
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("<title>系统管理信息详细描述文档</title></head><body>")));
    EXPECT_EQ(lines[1], QStringLiteral("<div align=\"right\">行业管理软件《店铺》信息结构描述文档</div>"));
    // The range of the first page does not limit it.
    const QStringList expected = {
        QStringLiteral("<table width=\"96%\"  border=\"0\" cellspacing=\"10\" >"),
        QStringLiteral("<tr><td><h4>【商品&lt;b&gt;x&lt;/b&gt;】</h4><strong>　　主表:</strong>ID Name Price Memo "
                       "<br><strong>　　明细:</strong>ID GoodsID Qty </td></tr>"),
        QStringLiteral("<tr><td><table width=\"96%\"  border=\"0\" cellspacing=\"10\" align=\"right\">"),
        QStringLiteral("<tr><td><h4>【价格查询】</h4><strong>　　主表:</strong>ID Name </td></tr>"),
        QStringLiteral("</table></td></tr>"),
        QStringLiteral("<tr><td><h3>●分类</h3>　　<strong>说明:分组说明</strong><br><br></td></tr>"),
        QStringLiteral("  </table>"),
    };
    // Comparing the complete list also fixes the order: the child sits in a nested table right
    // after its parent, then the outer level goes on with the node without a table, which shows
    // its description instead of fields.
    EXPECT_EQ(bodyLines(page), expected);
    EXPECT_EQ(libraryDigest(), before);
}

// Replaces the three-node library by one with a single table node and keeps the helpers of the
// base class.
class OneNodeLibrary : public SystemInfoDocument {
protected:
    void build(TADOConnection& db) override
    {
        db.Execute("CREATE TABLE Items (ID integer, Name varchar(20))");
        // The old options row goes first, so that the inserted one is the only row.
        db.Execute("DELETE FROM SysOptions");
        db.Execute("INSERT INTO SysOptions (SysName, TreeHide, HidePP) VALUES ('仓库', 0, 1)");
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID]) VALUES (1,0,'物品',1,0,'Items',1,1,1)");
    }
};

// With no child there must be no nested table: one row stands between the opening and closing
// lines. The empty setup leaves the range at its default.
TEST_F(OneNodeLibrary, FieldDictionaryOfOneTableNode)
{
    const QString page = generate(exeFile("FieldsDic"), {}, &TFormMadeDoc::ButtonStart);
    EXPECT_EQ(bodyLines(page), (QStringList{QStringLiteral("<table width=\"96%\"  border=\"0\" cellspacing=\"10\" >"),
                                            QStringLiteral("<tr><td><h4>【物品】</h4><strong>　　主表:</strong>ID Name </td></tr>"),
                                            QStringLiteral("  </table>")}));
}

}  // namespace
