// Command buttons, script buttons, link labels, data texts and file fields of
// a designed input window, on a library file whose node "商品明细" (Goods with
// the detail tables Orders and Notes) shows the design: what a button queues
// for the main window and what runs once the window has gone, what the
// desktop's handler is asked to open, and what reaches the "Files" folder.
#include "../dataview/node_page_fixture.h"

#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"
#include "inputwindow/library_files.h"
#include "core/parameter_table.h"
#include "platform/components/views.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>

namespace {

// Stands in for the desktop's handlers: records what it was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }

private:
    static constexpr const char* kSchemes[] = {"http", "https", "mailto", "file"};
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class LinksAndFiles : public NodePageFixture {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePageFixture::SetUp();
        db().Execute("ALTER TABLE Goods ADD Doc varchar(200)");
        db().Execute("ALTER TABLE Goods ADD Link varchar(200)");
        libFolder = QFileInfo(lib).absolutePath() + QLatin1Char('/');
        files = libFolder + QStringLiteral("Files");
    }
    void TearDown() override
    {
        ParameterTable.Clear();
        SystemInfo.PendingCommands.clear();
        NodePageFixture::TearDown();
    }

    // Stores a design built by `build` on the panel as the node's input
    // window and selects the node.
    void install(const std::function<void(TControl* panel)>& build)
    {
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        parts.PanelInputDesign->SetBounds(0, 0, 500, 300);
        build(parts.PanelInputDesign);
        db().Execute("DELETE FROM InputType WHERE ID = 4");
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (4, :N, :B)",
                     {{"N", QStringLiteral("商品录入")}, {"B", WriteInputDesignBlob(parts)}});
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kMasterDetail);
        ASSERT_TRUE(doc().Active());
        reopenObjectLists();
        ASSERT_FALSE(DataMdl->TableInputType->IsEmpty());
    }

    static TControl* add(TControl* panel, const char* cls, const char* name, int top)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), panel));
        c->SetName(QLatin1String(name));
        c->SetParent(panel);
        c->SetBounds(10, top, 200, 20);
        return c;
    }
    static TControl* button(TControl* panel, const char* name, const QString& hint, const QString& script = {})
    {
        TControl* b = add(panel, "TButton", name, 10);
        b->SetCaption(QStringLiteral("执行"));
        b->SetHint(hint);
        b->SetHelpKeyword(script);
        return b;
    }
    static TControl* bound(TControl* panel, const char* cls, const char* name, const char* field, int top,
                           const QString& helpKeyword = {})
    {
        TControl* c = add(panel, cls, name, top);
        c->SetHint(QStringLiteral("(主表);") + QLatin1String(field));
        c->SetHelpKeyword(helpKeyword);
        return c;
    }

    // Opens the window through the main window's menu; `drive` runs while it
    // is shown. Dialogs not expected by `drive` fail the test.
    void withWindow(const std::function<void(TFormInput&, ScriptedDialogs&)>& drive)
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            drive(static_cast<TFormInput&>(d), dialogs);
            return int(mrOk);
        });
        form->MenuModeInput->trigger();
        // The window is released, then what it queued runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static TControl* control(TFormInput& w, const char* name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(name)));
    }
    static void click(TFormInput& w, const char* name)
    {
        QWidget* view = w.ViewOf(control(w, name));
        ASSERT_NE(view, nullptr) << name;
        if (auto* b = qobject_cast<QPushButton*>(view))
            b->click();
        else
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Sets a master field and posts it, as typing and saving would.
    void setField(const char* name, const QVariant& value)
    {
        doc().Edit();
        TField* f = doc().FieldByName(QLatin1String(name));
        if (value.isValid())
            f->setAsVariant(value);
        else
            f->Clear();
        doc().Post();
    }
    QString fieldText(const char* name) { return doc().FieldByName(QLatin1String(name))->AsString(); }
    QStringList shownNames()
    {
        QStringList names;
        for (doc().First(); !doc().Eof(); doc().Next())
            names << doc().FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }

    QString libFolder;  // with its trailing "/"
    QString files;
};

}  // namespace

// The name of the n-th placeholder of a "PARA(" part: numbers are no names
// and the search goes on behind them; the index counts colons.
TEST(FindParamD, FindsTheNthPlaceholderName)
{
    const struct {
        const char* text;
        int index;
        const char* name;
    } cases[] = {
        {"PARA(MINQTY:QTY)", 0, "QTY"},
        {"PARA(A:12,B:NAME)", 0, "NAME"},
        {"PARA(A:QTY,B:NAME)", 1, "NAME"},
        {"PARA(A:QTY,B:NAME)", 2, ""},
        {"PARA(A::X)", 0, "X"},
        {"PARA(A:X Y)", 0, "X"},
        {"PARA(A:123)", 0, ""},
        {"no colon", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormInput::FindParamD(QString::fromUtf8(c.text), c.index), QString::fromUtf8(c.name))
            << c.text << " #" << c.index;
}

// Relative markers are resolved in one pass; "/" markers only where the
// address begins, so an ordinary address keeps its "./".
TEST(LibraryRelativePaths, ExpandInOnePass)
{
    const QString folder = QStringLiteral("/lib/");
    const struct {
        const char* text;
        int prefix;
        const char* expanded;
    } cases[] = {
        {"HTTP://.\\guide\\a.htm", 7, "HTTP:///lib/guide\\a.htm"},
        {"HTTP://..\\share\\a.htm", 7, "HTTP:///lib/..\\share\\a.htm"},
        {"HTTP://../a.htm", 7, "HTTP:///lib/../a.htm"},
        {"@O:.\\Files\\x.txt", 3, "@O:/lib/Files\\x.txt"},
        {"@O:./x.txt", 3, "@O:/lib/x.txt"},
        {"http://host/./a/../b", 7, "http://host/./a/../b"},
        {"http://host/a.htm", 7, "http://host/a.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLibraryRelativePaths(QString::fromUtf8(c.text), folder, c.prefix), QString::fromUtf8(c.expanded))
            << c.text;
}

// A button's link that opens another object is queued and the window closes;
// the link runs once the window has gone. "@P" takes its values from the
// current record: the master's fields first, then the detail tables' in
// their list order.
TEST_F(LinksAndFiles, CommandButtonsQueueTheirLinkAndItRunsAfterTheWindowHasGone)
{
    const struct Case {
        const char* name;
        const char* hint;
        QVariant qty;           // Apple's Qty
        const char* queued;     // the one link queued
        int node;               // the node selected afterwards
        QStringList shown;      // the query node's rows, when it is selected
    } cases[] = {
        {"grid, written in lower case", " @t:2:g ", 3, "@T:2:G", kGoods, {}},
        {"master field", "@p:3:g:para(MinQty:Qty)", 3, "@P:3:G:PARA(MINQTY:3)", kQuery, {"Pear", "Plum"}},
        {"number first", "@P:3:G:PARA(X:12,MinQty:Qty)", 8, "@P:3:G:PARA(X:12,MINQTY:8)", kQuery, {"Plum"}},
        {"detail field", "@P:3:G:PARA(MinQty:Amount)", 3, "@P:3:G:PARA(MINQTY:10)", kQuery, {"Plum"}},
        {"null field", "@P:3:G:PARA(MinQty:Qty)", QVariant(), "@P:3:G:PARA(MINQTY:Null)", kQuery, {}},
        {"whole names only", "@P:3:G:PARA(MinQty:Qty,B:QtyX)", 3, "@P:3:G:PARA(MINQTY:3,B:QTYX)", kQuery,
         {"Pear", "Plum"}},
        {"a name no data set has ends the filling", "@P:3:G:PARA(A:QtyX,MinQty:Qty)", 3,
         "@P:3:G:PARA(A:QTYX,MINQTY:QTY)", kQuery, {}},
    };
    install([](TControl* panel) { button(panel, "DButton0", QString()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE Goods SET Qty = :Q WHERE Name = 'Apple'", {{"Q", c.qty}});
        open(kClass);
        open(kMasterDetail);
        ASSERT_TRUE(doc().Locate(QStringLiteral("Name"), QStringLiteral("Apple")));
        ASSERT_EQ(doc().FieldByName(QStringLiteral("Qty"))->IsNull(), c.qty.isNull());
        bool closedByButton = false;
        withWindow([&](TFormInput& w, ScriptedDialogs&) {
            control(w, "DButton0")->SetHint(QString::fromUtf8(c.hint));
            click(w, "DButton0");
            EXPECT_EQ(SystemInfo.PendingCommands, QStringList{QString::fromUtf8(c.queued)});
            EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));  // nothing runs while the window is open
            QPointer<TFormInput> window(&w);
            QCoreApplication::processEvents();
            closedByButton = !window || FormInput != window;
        });
        EXPECT_TRUE(closedByButton);
        EXPECT_TRUE(SystemInfo.PendingCommands.isEmpty());
        EXPECT_EQ(FormInput, nullptr);
        EXPECT_EQ(form->CurrentNodeId(), c.node);
        if (c.node == kQuery && !c.shown.isEmpty()) {
            EXPECT_EQ(shownNames(), c.shown);
        }
    }
}

// "@O" runs at once and the window stays open; its target keeps the letter
// case it was written in. Other links do nothing.
TEST_F(LinksAndFiles, OpenLinksRunAtOnceAndOtherLinksDoNothing)
{
    install([](TControl* panel) { button(panel, "DButton0", QString()); });
    UrlCatcher desktop;
    withWindow([&](TFormInput& w, ScriptedDialogs&) {
        for (const char* hint : {" @o:Guide.TXT ", "@F:nothing", "http://example.com", "@M:MenuNothing"}) {
            SCOPED_TRACE(hint);
            control(w, "DButton0")->SetHint(QString::fromUtf8(hint));
            click(w, "DButton0");
            QCoreApplication::processEvents();
            EXPECT_EQ(FormInput, &w);
            EXPECT_TRUE(SystemInfo.PendingCommands.isEmpty());
        }
        w.close();
    });
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), libFolder + QStringLiteral("Guide.TXT"));
    EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));
}

// A script button runs its script, which reaches the window's controls by
// name; one that does not compile shows the engine's box and does nothing else.
TEST_F(LinksAndFiles, ScriptButtonsRunTheirScript)
{
    install([](TControl* panel) {
        button(panel, "DButton0", QStringLiteral("@T:2:G"),
               QStringLiteral("begin\n  FormInput_DLabel0.Caption := 'ran';\nend."));
        add(panel, "TLabel", "DLabel0", 40)->SetCaption(QStringLiteral("waiting"));
    });
    withWindow([&](TFormInput& w, ScriptedDialogs& dialogs) {
        click(w, "DButton0");
        EXPECT_EQ(control(w, "DLabel0")->Caption(), QStringLiteral("ran"));
        EXPECT_TRUE(SystemInfo.PendingCommands.isEmpty());  // the hint is not a link here
        control(w, "DButton0")->SetHelpKeyword(QStringLiteral("begin\n  FormInput_DLabel0.Caption := ;\nend."));
        dialogs.expectMessage(QStringLiteral("编译信息"));
        click(w, "DButton0");
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(control(w, "DLabel0")->Caption(), QStringLiteral("ran"));
        EXPECT_EQ(FormInput, &w);
        w.close();
    });
    EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));
}

// Link labels open their address or the library's file they name; a data
// text's value is an address, an "@O:" link that asks first (the record
// wrote it, not the library) or a mail address.
TEST_F(LinksAndFiles, LinkLabelsAndDataTextsOpenWhatTheyName)
{
    install([](TControl* panel) {
        add(panel, "TLabel", "DLabel0", 40)->SetCaption(QStringLiteral("http://example.com/a?b=1"));
        add(panel, "TLabel", "DLabel1", 70)->SetCaption(QStringLiteral(" HTTP://.\\guide\\a.htm"));
        add(panel, "TLabel", "DLabel2", 100)->SetCaption(QStringLiteral("HTTP://..\\share\\b.htm"));
        add(panel, "TLabel", "DLabel3", 130)->SetCaption(QStringLiteral("see http://example.com"));
        bound(panel, "TDBText", "DDBText0", "Link", 160);
    });
    const QString parent = QDir::cleanPath(libFolder + QStringLiteral(".."));
    const struct Case {
        const char* name;
        const char* control;
        const char* value;   // the Link field's value
        int answer;          // the answer to the question asked first (0: none asked)
        QString opened;      // what the desktop's handler was asked to open (empty: nothing)
    } cases[] = {
        {"web label", "DLabel0", "", 0, "http://example.com/a?b=1"},
        {"label beside the library", "DLabel1", "", 0, QUrl::fromLocalFile(libFolder + "guide/a.htm").toString()},
        {"label above the library", "DLabel2", "", 0, QUrl::fromLocalFile(parent + "/share/b.htm").toString()},
        {"plain label", "DLabel3", "", 0, ""},
        // A record's web address asks first, as its "@O:" values do.
        {"web value, yes", "DDBText0", " http://example.com/x ", IDYES, "http://example.com/x"},
        {"web value, no", "DDBText0", "HTTP://example.com/x", IDNO, ""},
        {"mail value", "DDBText0", "ann@example.com", 0, "mailto:ann@example.com"},
        {"open value, yes", "DDBText0", "@O:.\\Files\\x.txt", IDYES,
         QUrl::fromLocalFile(libFolder + "Files/x.txt").toString()},
        {"open value, no", "DDBText0", "@O:.\\Files\\x.txt", IDNO, ""},
        {"plain value", "DDBText0", "just text", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setField("Link", QString::fromUtf8(c.value));
        UrlCatcher desktop;
        withWindow([&](TFormInput& w, ScriptedDialogs& dialogs) {
            if (c.answer)
                dialogs.expectMessage(QStringLiteral("确定要打开"), c.answer);
            click(w, c.control);
            EXPECT_EQ(dialogs.messages().size(), c.answer ? 1 : 0);
            w.close();
        });
        QStringList opened;
        for (const QUrl& u : desktop.opened)
            opened << u.toString();
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
}

// The pointer over a data text shows which values are links.
TEST_F(LinksAndFiles, ThePointerShowsLinkValues)
{
    install([](TControl* panel) { bound(panel, "TDBText", "DDBText0", "Link", 40); });
    const struct {
        const char* value;
        bool hand;
    } cases[] = {{"http://example.com", true}, {"@o:x", true}, {"a@b", true}, {"text", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setField("Link", QString::fromUtf8(c.value));
        withWindow([&](TFormInput& w, ScriptedDialogs&) {
            QWidget* view = w.ViewOf(control(w, "DDBText0"));
            ASSERT_NE(view, nullptr);
            w.DBTextMouseMove(control(w, "DDBText0"));
            EXPECT_EQ(view->cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
            w.close();
        });
    }
}

// The "▲" of a file field copies the chosen file into the library's "Files"
// folder and the field takes its bare name; a name already there is asked
// about, a record that cannot be edited is refused, and a copy that fails is
// reported and leaves the field as it was.
TEST_F(LinksAndFiles, SubmittingAFileCopiesItIntoTheFilesFolder)
{
    install([](TControl* panel) { bound(panel, "TDBEdit", "DDBEdit0", "Doc", 40, QStringLiteral("Yes")); });
    const QString outside = exeFile(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString chosen = outside + QStringLiteral("/报告 一.txt");
    ASSERT_TRUE(writeFile(chosen, "first"));
    const QString target = files + QStringLiteral("/报告 一.txt");
    ASSERT_TRUE(doc().Locate(QStringLiteral("Name"), QStringLiteral("Apple")));

    auto submit = [&](const std::function<void(ScriptedDialogs&)>& expect) {
        withWindow([&](TFormInput& w, ScriptedDialogs& dialogs) {
            TControl* up = nullptr;
            for (TControl* c : {control(w, "DTButton0"), control(w, "DButton0")})
                if (c && c->HelpKeyword() == QLatin1String("DDBEdit0"))
                    up = c;
            ASSERT_NE(up, nullptr);
            EXPECT_EQ(up->Caption(), QStringLiteral("▲"));
            expect(dialogs);
            qobject_cast<QPushButton*>(w.ViewOf(up))->click();
            w.close();
        });
    };

    // A new file: the folder is made, the file copied, the name stored.
    submit([&](ScriptedDialogs& d) { d.expectOpenFile(chosen); });
    EXPECT_EQ(readFile(target), "first");
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("报告 一.txt"));
    EXPECT_EQ(dbValue("SELECT Doc FROM Goods WHERE Name = 'Apple'").toString(), QStringLiteral("报告 一.txt"));

    // The same name again: No leaves the file and the field, Yes replaces the file.
    ASSERT_TRUE(writeFile(chosen, "second"));
    setField("Doc", QStringLiteral("kept"));
    submit([&](ScriptedDialogs& d) {
        d.expectOpenFile(chosen).expectMessage(QStringLiteral("资源目录已经存在同名文件"), IDNO);
    });
    EXPECT_EQ(readFile(target), "first");
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("kept"));
    submit([&](ScriptedDialogs& d) {
        d.expectOpenFile(chosen).expectMessage(QStringLiteral("资源目录已经存在同名文件"), IDYES);
    });
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("报告 一.txt"));

    // A copy that fails (a folder of that name is in the way) is reported.
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/busy.txt/inside")));
    const QString busy = outside + QStringLiteral("/busy.txt");
    ASSERT_TRUE(writeFile(busy, "busy"));
    setField("Doc", QStringLiteral("kept"));
    submit([&](ScriptedDialogs& d) {
        d.expectOpenFile(busy)
            .expectMessage(QStringLiteral("资源目录已经存在同名文件"), IDYES)
            .expectMessage(QStringLiteral("不能复制到资源目录"));
    });
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("kept"));
    EXPECT_TRUE(QFileInfo(files + QStringLiteral("/busy.txt/inside")).isDir());
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("报告 一.txt")});

    // Cancelling the dialog changes nothing; a record that cannot be edited is refused.
    submit([&](ScriptedDialogs& d) { d.expectOpenFile(QString()); });
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("kept"));
    DataMdl->DocSource->AutoEdit = false;
    submit([&](ScriptedDialogs& d) { d.expectMessage(QStringLiteral("当前不是数据更新状态")); });
    DataMdl->DocSource->AutoEdit = true;
    EXPECT_EQ(fieldText("Doc"), QStringLiteral("kept"));
}

// A file link opens only a file of "Files": a name that leads out of the
// folder (a relative or absolute path, a link pointing elsewhere) is refused,
// a missing file is said to be missing.
TEST_F(LinksAndFiles, FileLinksOpenOnlyFilesInsideTheFilesFolder)
{
    install([](TControl* panel) { bound(panel, "TDBText", "DDBText0", "Doc", 40, QStringLiteral("Yes")); });
    ASSERT_TRUE(QDir().mkpath(files));
    ASSERT_TRUE(writeFile(files + QStringLiteral("/a.txt"), "a"));
    const QString secret = exeFile(QStringLiteral("secret.txt"));
    ASSERT_TRUE(writeFile(secret, "secret"));
    ASSERT_TRUE(QFile::link(secret, files + QStringLiteral("/out.txt")));
    ASSERT_TRUE(QFile::link(files + QStringLiteral("/a.txt"), files + QStringLiteral("/alias.txt")));
    const QString refused = QStringLiteral("不是资源目录中的文件"), missing = QStringLiteral("指定文件不存在");
    const struct Case {
        const char* value;
        QString message;   // empty: the file opens
    } cases[] = {
        {" a.txt ", {}},
        {"alias.txt", {}},
        {"..\\..\\secret.txt", refused},
        {"../secret.txt", refused},
        {"/etc/passwd", refused},
        {"out.txt", refused},
        {"..", refused},
        {"nothing.txt", missing},
        {"", missing},
        // "HTTP://" is no way out of the folder either.
        {"HTTP://../secret.txt", refused},
        {"HTTP://..\\secret.txt", refused},
        {"http://./a.txt", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setField("Doc", QString::fromUtf8(c.value));
        UrlCatcher desktop;
        withWindow([&](TFormInput& w, ScriptedDialogs& dialogs) {
            if (!c.message.isEmpty())
                dialogs.expectMessage(c.message, IDOK, QStringLiteral("资料查看"));
            click(w, "DDBText0");
            EXPECT_EQ(dialogs.messages().size(), c.message.isEmpty() ? 0 : 1);
            w.close();
        });
        if (c.message.isEmpty()) {
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(desktop.opened[0].toLocalFile(), files + QLatin1Char('/') + QString::fromUtf8(c.value).trimmed());
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty());
        }
    }

    // A web address in a file field is the record's: it asks before the browser opens.
    for (const int answer : {IDNO, IDYES}) {
        setField("Doc", QStringLiteral("HTTP://example.com/doc"));
        UrlCatcher desktop;
        withWindow([&](TFormInput& w, ScriptedDialogs& dialogs) {
            dialogs.expectMessage(QStringLiteral("确定要打开"), answer);
            click(w, "DDBText0");
            EXPECT_EQ(dialogs.messages().size(), 1);
            w.close();
        });
        EXPECT_EQ(desktop.opened.size(), answer == IDYES ? 1 : 0);
    }
}

#include "links_and_files_test.moc"
