// The WEB command panel page: the menu command over a real library writes
// the page a hand-written golden file shows; the page's texts stay text.
#include "params/web_panel_page.h"
#include "platform/text/text.h"
#include "test_library.h"

#include <QFile>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WebPanelPage : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));
        TADOConnection& db = library();
        db.Execute(QStringLiteral("DELETE FROM [Template]"));
        const char* const rows[] = {
            "INSERT INTO [Template] ([ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID]) "
            "VALUES (1,0,'仓库管理',1,1,1)",
            "INSERT INTO [Template] ([ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID]) "
            "VALUES (2,1,'入库 <a href=\"http://x.example/\">点此</a>',2,2,2)",
            "INSERT INTO [Template] ([ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID]) "
            "VALUES (3,2,'明细',3,3,3)",
            "INSERT INTO [Template] ([ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID]) "
            "VALUES (4,0,'空节点',4,4,4)",
            // Its parent does not exist: the page leaves it out.
            "INSERT INTO [Template] ([ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID]) "
            "VALUES (5,99,'孤儿',5,5,5)",
            "INSERT INTO [Template] ([ParentID],[Name]) VALUES (0,'无编号')",
            "INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (1,'入库单')",
            "INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (2,'出库单')",
            "INSERT INTO [QuickRep] ([ID],[QRName]) VALUES (1,'月报')",
            "INSERT INTO [Decision] ([ID],[DecisionName]) VALUES (1,'库存分析')",
            "INSERT INTO [Decision] ([ID],[DecisionName]) VALUES (3,'明细分析')",
            "INSERT INTO [FieldOption] ([ID],[OptionGroup]) VALUES (1,'月末结转')",
            "INSERT INTO [FieldOption] ([ID],[OptionGroup]) VALUES (2,NULL)",
            "INSERT INTO [FieldOption] ([ID],[OptionGroup]) VALUES (3,'月末结转')",
            "CREATE TABLE [DataExchange] ([ExchangeGroup] varchar(255))",
            "INSERT INTO [DataExchange] ([ExchangeGroup]) VALUES ('同步 & 备份')",
        };
        for (const char* sql : rows)
            db.Execute(QString::fromUtf8(sql));
    }

    QString target(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

TEST_P(WebPanelPage, MenuCommandWritesThePageOfTheLibraryOnceOnly)
{
    {
        ScriptedDialogs d;
        d.expectSaveFile(target(QStringLiteral("WebPP")));
        form->MemuitemCreateWEBPP->trigger();
        ASSERT_EQ(d.asked.size(), 1);
        const FileDialogRequest& asked = d.asked[0].file;
        EXPECT_EQ(d.asked[0].text, QStringLiteral("创建WEB命令面板"));
        EXPECT_EQ(asked.initialDir, dir.path());
        EXPECT_EQ(asked.filter, QStringLiteral("网页文件(*.htm)|*.htm|所有文件(*.*)|*.*"));
        EXPECT_EQ(asked.fileName, QStringLiteral("WebPP"));
    }
    const QByteArray written = readFile(target(QStringLiteral("WebPP.htm")));
    const QByteArray golden = readFile(FixturePath(QStringLiteral("web_panel/WebPP.htm")));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(FromGbk(written).toStdString(), FromGbk(golden).toStdString());
    EXPECT_EQ(written, golden);

    // A node name holding markup appears as text, never as a link of its own.
    const QString page = FromGbk(written);
    EXPECT_TRUE(page.contains(QStringLiteral(">入库 &lt;a href=&quot;http://x.example/&quot;&gt;点此&lt;/a&gt;<BR></A>")));
    EXPECT_FALSE(page.contains(QStringLiteral("x.example/\">")));

    // The same name again: the file stays as it is.
    QFile::resize(target(QStringLiteral("WebPP.htm")), 10);
    ScriptedDialogs again;
    again.expectSaveFile(target(QStringLiteral("WebPP.htm")));
    again.expectMessage(QStringLiteral("文件已经存在！请用其它文件名。"), IDOK, QStringLiteral("生成WEB命令面板"));
    form->MemuitemCreateWEBPP->trigger();
    EXPECT_EQ(again.messages(), QStringList{QStringLiteral("文件已经存在！请用其它文件名。")});
    EXPECT_EQ(readFile(target(QStringLiteral("WebPP.htm"))).size(), 10);

    // Cancelling writes nothing.
    ScriptedDialogs cancel;
    cancel.expectSaveFile(QString());
    form->MemuitemCreateWEBPP->trigger();
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("WebPP.htm.htm"))));
}

// A hand-made library can hold a text where a node's ID belongs (the
// embedded library keeps it as text): such a row is left out of the page and
// named in a message, so no stored text reaches an element name or the
// page's script.
TEST_P(WebPanelPage, NodesWhoseIDIsNoWholeNumberAreLeftOutAndNamed)
{
    if (GetParam() != LibraryBackend::SQLite)
        GTEST_SKIP() << "only the embedded library keeps a text in a number column";
    library().Execute(QStringLiteral(
        "INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES ('8 onclick=alert(1)',0,'坏编号')"));
    library().Execute(QStringLiteral(
        "INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (9,'0);alert(2);//','坏父节点')"));
    const WebPanelSnapshot snapshot = ReadWebPanelSnapshot(library());
    EXPECT_EQ(snapshot.SkippedNodeIDs, QStringList{QStringLiteral("8 onclick=alert(1)")});
    const QString page = WebPanelPageLines(snapshot).join(QLatin1Char('\n'));
    EXPECT_FALSE(page.contains(QStringLiteral("alert"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("坏编号")));

    ScriptedDialogs d;
    d.expectSaveFile(target(QStringLiteral("Hostile")));
    d.expectMessage(QStringLiteral("以下节点的编号不是整数，没有写入WEB命令面板：8 onclick=alert(1)"), IDOK,
                    QStringLiteral("生成WEB命令面板"));
    form->MemuitemCreateWEBPP->trigger();
    EXPECT_TRUE(QFile::exists(target(QStringLiteral("Hostile.htm"))));
}

INSTANTIATE_TEST_SUITE_P(Backends, WebPanelPage, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

TEST(WebPanelPageFile, ExtensionIsAddedOnlyToANameWithoutAnyDot)
{
    const struct {
        const char* chosen;
        const char* file;
    } cases[] = {
        {"/data/WebPP", "/data/WebPP.htm"},
        {"/data/page.html", "/data/page.html"},
        {"/data/my.pages/WebPP", "/data/my.pages/WebPP"},  // a dot in a folder counts
        {"WebPP", "/exe/WebPP.htm"},                        // taken inside the folder given
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebPanelPageFileName(QString::fromUtf8(c.chosen), QStringLiteral("/exe")), QString::fromUtf8(c.file))
            << c.chosen;
}

TEST(WebPanelPageText, EdgesOfTheTreeAndTheSections)
{
    WebPanelSnapshot s;
    // A node that is its own parent under the root value is written once.
    s.Nodes = {{"0", "0", "根", "", "", ""}, {"7", "0", QStringLiteral("表情😀"), "", "", ""}};
    const QStringList lines = WebPanelPageLines(s);
    const QString body = lines.mid(33).join(QLatin1Char('\n'));
    EXPECT_EQ(body.count(QStringLiteral("href=\"@T:0:G\"")), 1);
    // Without groups and exchange tables no section is written.
    for (const char* heading : {"数据处理调用", "交换功能调用", "远程交换功能调用"})
        EXPECT_FALSE(body.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"</font>", "</BODY>", "</html>"}));

    // A character code page 936 cannot hold is kept as a character reference;
    // every line break inside a block is CR LF.
    const QByteArray bytes = WebPanelPageBytes(lines);
    EXPECT_TRUE(bytes.contains(ToGbk(QStringLiteral("表情&#128512;<BR>"))));
    EXPECT_FALSE(bytes.contains('?'));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // Remote exchange groups get "@E" links of their own section; the texts
    // and addresses of groups are escaped.
    s.ClientExchangeGroups = {QStringLiteral("a\"><script>")};
    const QString remote = WebPanelPageLines(s).join(QLatin1Char('\n'));
    EXPECT_TRUE(remote.contains(QStringLiteral(
        "远程交换功能调用:<BR>\n<A href=\"@E:a%22%3E%3Cscript%3E\">a&quot;&gt;&lt;script&gt;<BR></A>\n")));
}

namespace {
class PanelViewCommands : public LibraryTest {};
}  // namespace

TEST_P(PanelViewCommands, BackgroundCommandSwapsTheDataPanelAndTheBackgroundPage)
{
    SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));
    SystemInfo.BackgroundURL = dir.filePath(QStringLiteral("background.htm"));
    EXPECT_EQ(form->MenuItemBackground->shortcut(), QKeySequence(Qt::Key_F9));
    // The data panel comes back only for a node whose grid the user may see.
    for (const bool gridVisible : {true, false}) {
        SCOPED_TRACE(gridVisible);
        library().Execute(QStringLiteral("UPDATE [Template] SET [GridVisible]=%1 WHERE [ID]=1").arg(gridVisible ? 1 : 0));
        form->Panel7->show();
        form->MenuItemBackground->trigger();
        EXPECT_TRUE(form->Panel7->isHidden());
        form->MenuItemBackground->trigger();
        EXPECT_EQ(form->Panel7->isHidden(), !gridVisible);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PanelViewCommands, testing::Values(LibraryBackend::SQLite), LibraryBackendName);
