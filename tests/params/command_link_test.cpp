/*
 * Checks how an address becomes a command: the link part is cut out of the text, then run against
 * a host, and the host's calls are compared with an expected list. FakeLinkHost stands in for the
 * main window and keeps the selected node, the rights and an ordered log of calls, so a command
 * that does nothing shows as an empty log. Because running a link can change the selected node,
 * the cases build a fresh host. The remaining tests cover the steps around this: parsing
 * parameters, judging which page a click came from, matching a click to recent user input, and
 * sorting a target into address, file or program. Those last checks use real temporary files where
 * paths matter and passed-in times where timing matters.
 */
#include "params/command_link.h"

#include <QFile>
#include <QDir>
#include <gtest/gtest.h>

TEST(CommandLinkPart, FindsTheLinkAfterTheLibraryFolderIsTakenOut)
{
    const struct {
        const char* name;
        QString text;
        QString library;
        QString link;  // null: an ordinary address
    } cases[] = {
        {"bare link", "@T:12:G", "/srv/lib/Shop.Qel", "@T:12:G"},
        {"link made a file address by the browser", "file:///srv/lib/@T:12:I:7", "/srv/lib/Shop.Qel", "@T:12:I:7"},
        {"link in a sub-folder page", "file:///srv/lib/pages/@F:日结", "/srv/lib/Shop.Qel", "@F:日结"},
        {"fields after the first @ are kept as written", "x@O:a@b c ", "/srv/lib/Shop.Qel", "@O:a@b c "},
        {"lower-case command is still a link", "@t:12:G", "", "@t:12:G"},
        {"ordinary page", "http://example.com/a.htm", "/srv/lib/Shop.Qel", QString()},
        {"empty text", "", "/srv/lib/Shop.Qel", QString()},
        // The library's own folder may hold an "@": its pages are no links.
        {"page of a library folder holding @", "file:///home/a@b/lib/page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"folder found without regard to case", "FILE:///HOME/A@B/LIB/page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"folder written with backslashes", "\\home\\a@b\\lib\\page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"link in a page of such a folder", "file:///home/a@b/lib/@E:sync", "/home/a@b/lib/Shop.Qel", "@E:sync"},
        {"no library open: nothing is taken out", "file:///home/a@b/lib/page.htm", "", "@b/lib/page.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = CommandLinkPart(c.text, c.library);
        EXPECT_EQ(link, c.link);
        // QString compares a null string equal to an empty one, so the line above would accept ""
        // for an ordinary address. Callers can tell "no link" apart by null, which is why it is
        // compared separately.
        EXPECT_EQ(link.isNull(), c.link.isNull());
    }
}

#include "platform/errors.h"

#include <QTemporaryDir>

namespace {

// Records what a link does; node 12 is selected, the objects 7 (input
// window), 8 (report) and 9 (chart) belong to it.
class FakeLinkHost : public CommandLinkHost {
public:
    // FindNode overwrites this, and LocateObject reads it. A link that first moves to another node
    // therefore loses access to the objects of node 12.
    int current = 12;
    // All rights start granted, so a case has to switch off just the one it is about.
    bool objectRight = true, processingRight = true, exchangeRight = true;
    QStringList calls;
    QList<ParameterEntry> parameters;

    int CurrentNodeId() override { return current; }
    // Accepts any id and makes it current at once, so a lookup later in the same link already sees
    // the new node.
    void FindNode(int id) override
    {
        calls << QStringLiteral("find %1").arg(id);
        current = id;
    }
    void ReopenSelectedNode() override { calls << QStringLiteral("reopen"); }
    // Leaves no entry in the log. For "@T:5:I:7" FindNode sets the current node to 5, the
    // comparison with 12 fails, and the log ends at "find 5".
    bool LocateObject(NodeObjectKind kind, int autoId) override
    {
        const int owned = kind == NodeObjectKind::InputWindow ? 7 : kind == NodeObjectKind::Report ? 8 : 9;
        return current == 12 && autoId == owned;
    }
    // The right is the same for all kinds. A refusal is not logged either and shows as a missing
    // "open" entry.
    bool MayOpenObject(NodeObjectKind) override { return objectRight; }
    void OpenObject(NodeObjectKind kind) override
    {
        calls << (kind == NodeObjectKind::InputWindow ? QStringLiteral("open input")
                  : kind == NodeObjectKind::Report    ? QStringLiteral("open report")
                                                      : QStringLiteral("open chart"));
    }
    // Logs one fixed word, so the call lists check when parameters are set, not their values; the
    // splitting into names and values has its own test.
    void SetParameters(const QList<ParameterEntry>& entries) override
    {
        calls << QStringLiteral("parameters");
        parameters = entries;
    }
    bool MayRunProcessing() override { return processingRight; }
    bool MayRunExchange() override { return exchangeRight; }
    // The name is appended as it arrives, so a trailing blank that got trimmed on the way would
    // make the comparison fail.
    void RunProcessingGroup(const QString& group) override { calls << QStringLiteral("processing ") + group; }
    void RunExchangeGroup(const QString& group) override { calls << QStringLiteral("exchange ") + group; }
    void OpenTarget(const QString& target, CommandLinkOrigin origin) override
    {
        // The brackets make leading and trailing blanks visible in a failure message. Passing both
        // values to one arg() call fills them in a single pass, so a target that itself contains
        // "%2" stays as it is.
        calls << QStringLiteral("open [%1]%2").arg(target, origin == CommandLinkOrigin::Record ? " record" : "");
    }
    void RefreshData() override { calls << QStringLiteral("refresh"); }
    void RunMenuItem(const QString& name) override { calls << QStringLiteral("menu ") + name; }
};

}  // namespace

// The result 1 means that the address was used up, not that something ran: an unknown command and
// a lower-case "@t" also give 1 with no calls. Only the ordinary address in this table gives 0.
TEST(RunCommandLink, EachCommandDoesWhatItsLinkSays)
{
    // The lists compare in order. "@P:12:I:7:PARA(a:1)" must set the parameters, then reopen the
    // node, then open the window; reopening before the parameters are set would fail here. With an
    // empty PARA() the selected node is not reopened.
    const struct {
        const char* name;
        QString text;
        int result;
        QStringList calls;
    } cases[] = {
        {"ordinary address", "http://example.com/page.htm", 0, {}},
        {"mail address: cancelled, nothing else", "mailto:someone@example.com", 1, {}},
        {"grid of the selected node: nothing", "@T:12:G", 1, {}},
        {"grid of another node", "@T:5:G", 1, {"find 5"}},
        {"link made a file address", "file:///srv/lib/@T:5:G", 1, {"find 5"}},
        {"input window of the node", "@T:12:I:7", 1, {"open input"}},
        {"report of the node", "@T:12:R:8", 1, {"open report"}},
        {"chart of the node", "@T:12:D:9", 1, {"open chart"}},
        {"object of another node opens nothing", "@T:5:I:7", 1, {"find 5"}},
        {"lower-case command: nothing", "@t:5:G", 1, {}},
        {"lower-case kind: node only", "@T:5:i:7", 1, {"find 5"}},
        {"unknown command", "@X:1", 1, {}},
        {"parameters for the selected node reopen it", "@P:12:G:PARA(a:1)", 1, {"parameters", "reopen"}},
        {"parameters for another node", "@P:5:G:PARA(a:1)", 1, {"parameters", "find 5"}},
        {"no parameters, selected node: nothing reopens", "@P:12:G:PARA()", 1, {"parameters"}},
        {"parameters, then an object", "@P:12:I:7:PARA(a:1)", 1, {"parameters", "reopen", "open input"}},
        {"processing group as written", "@F:日结 ", 1, {"processing 日结 "}},
        {"exchange group", "@E:sync", 1, {"exchange sync"}},
        {"open a target, case and blanks kept", "@O: Docs/A.pdf", 1, {"open [ Docs/A.pdf]"}},
        {"save and refresh, any case and blanks", "@O: [refresh] ", 1, {"refresh"}},
        {"menu item", "@M:MenuFileOpen", 1, {"menu MenuFileOpen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLinkHost host;
        // This dialect is case-sensitive for the command and for the object kind. A lower-case
        // command stops at once, while "@T:5:i:7" still selects node 5 before the unknown kind
        // ends it.
        EXPECT_EQ(RunCommandLink(c.text, QStringLiteral("/srv/lib/Shop.Qel"), host, MainWindowLinkDialect()), c.result);
        EXPECT_EQ(host.calls, c.calls);
    }
}

// A refused link still returns 1, so it is not passed on as an ordinary address. Each row takes
// away a single right, which shows that the three are checked independently.
TEST(RunCommandLink, RightsStopALinkSilently)
{
    const struct {
        const char* name;
        QString text;
        bool object, processing, exchange;
        QStringList calls;
    } cases[] = {
        {"object without the right", "@T:12:I:7", false, true, true, {}},
        {"processing without the right", "@F:abc", true, false, true, {}},
        {"exchange without the right", "@E:abc", true, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLinkHost host;
        host.objectRight = c.object;
        host.processingRight = c.processing;
        host.exchangeRight = c.exchange;
        EXPECT_EQ(RunCommandLink(c.text, QString(), host, MainWindowLinkDialect()), 1);
        EXPECT_EQ(host.calls, c.calls);
    }
}

// The bad number surfaces as an exception and not as a return value, so a caller of RunCommandLink
// has to be ready for EConvertError.
TEST(RunCommandLink, ANumberThatIsNoIntegerStopsTheLink)
{
    for (const QString& text : {QStringLiteral("@T:x:G"), QStringLiteral("@T:5:I:seven")}) {
        SCOPED_TRACE(text.toStdString());
        FakeLinkHost host;
        EXPECT_THROW(RunCommandLink(text, QString(), host, MainWindowLinkDialect()), EConvertError);
        // For "@T:5:I:seven" the node number is valid and may have been acted on before the object
        // number fails. The test therefore rules out an opened window but does not demand an empty
        // log.
        EXPECT_FALSE(host.calls.contains(QStringLiteral("open input")));
    }
}

// The origin is the optional last argument. It has to reach OpenTarget unchanged, where the fake
// turns it into the " record" suffix.
TEST(RunCommandLink, ALinkFilledFromARecordOpensAsARecordsTarget)
{
    FakeLinkHost host;
    RunCommandLink(QStringLiteral("@O:/tmp/a.txt"), QString(), host, MainWindowLinkDialect(), CommandLinkOrigin::Record);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open [/tmp/a.txt] record")});
}

// The automatic-task dialect differs in three ways: "@t" and "i" are accepted in lower case, node
// 12 is reopened although it is already selected, and "@P" does nothing. In the main window's
// dialect "@T:12:I:7" gives just "open input".
TEST(RunCommandLink, AutoTasksReadLettersInAnyCaseAndReopenTheSelectedNode)
{
    FakeLinkHost host;
    EXPECT_EQ(RunCommandLink(QStringLiteral("@t:12:i:7"), QString(), host, AutoTaskLinkDialect()), 1);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("reopen"), QStringLiteral("open input")}));
    // A second host keeps the two calls of the first link out of the empty-log check.
    FakeLinkHost p;
    RunCommandLink(QStringLiteral("@P:5:G:PARA(a:1)"), QString(), p, AutoTaskLinkDialect());
    EXPECT_TRUE(p.calls.isEmpty());
}

// The list is cut at commas first and each piece at its first colon, so "b:x:y" becomes name "b"
// with value "x:y". A comma thus cannot be part of a value, while blanks, quotes and later colons
// survive.
TEST(CommandLinkParameters, PairsSplitAtCommasAndTheFirstColon)
{
    const struct {
        const char* name;
        QString text;
        QList<QPair<QString, QString>> pairs;
    } cases[] = {
        {"two pairs", "@P:12:G:PARA(a:1,b:2)", {{"a", "1"}, {"b", "2"}}},
        {"a value holding colons", "@P:12:G:PARA(a:1,b:x:y)", {{"a", "1"}, {"b", "x:y"}}},
        {"lower-case PARA, blanks and case kept", "@P:12:G:para( Name:O'Brien ,d:2024-03-01)", {{" Name", "O'Brien "}, {"d", "2024-03-01"}}},
        {"trailing blanks after the parenthesis", "@P:1:G:PARA(a:1)  ", {{"a", "1"}}},
        {"empty list", "@P:1:G:PARA()", {}},
        {"no list", "@P:1:G", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ParameterEntry> entries = CommandLinkParameters(c.text);
        // This has to be an assertion that ends the test: the loop indexes both lists by the size
        // of one, and unequal sizes would read past the end of the other.
        ASSERT_EQ(entries.size(), c.pairs.size());
        for (int i = 0; i < entries.size(); ++i) {
            // A link carries no data set name; every parsed entry is assigned to the master data
            // set.
            EXPECT_EQ(entries[i].DataSet, TParameterTable::MasterDataSet());
            EXPECT_EQ(entries[i].Name, c.pairs[i].first);
            EXPECT_EQ(entries[i].Value, c.pairs[i].second);
        }
    }
}

// Pages are judged by where they really lie on disk. A plain text prefix test would get
// "library/x.htm" wrong, because it begins with "lib", and would also accept links that lead out
// of the folder.
TEST(IsTrustedLinkSource, OnlyTheLibrarysOwnPagesAndTheUsersClicksCount)
{
    // Real folders: the library's, the program's, one elsewhere, and one
    // named like the library's; links resolve to what they point at.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    for (const char* folder : {"lib/pages", "qelor", "home/Downloads", "library"})
        ASSERT_TRUE(r.mkpath(QString::fromLatin1(folder)));
    for (const char* file : {"lib/pages/panel.htm", "lib/panel.htm", "qelor/help.htm", "home/Downloads/x.htm", "library/x.htm"}) {
        // Opening for writing is enough to create the file, and the destructor closes it. The
        // files have to exist, since a missing page is not accepted even inside the library.
        QFile f(r.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first argument is the existing target, the second the new link. "lib/linked.htm" lies in
    // the library by name but resolves to "home/Downloads/x.htm".
    ASSERT_TRUE(QFile::link(r.filePath("home/Downloads/x.htm"), r.filePath("lib/linked.htm")));
    ASSERT_TRUE(QFile::link(r.filePath("home"), r.filePath("lib/elsewhere")));
    // The opposite direction: "lib-link/panel.htm" lies outside by name but resolves to
    // "lib/panel.htm", so it counts as a library page.
    ASSERT_TRUE(QFile::link(r.filePath("lib"), r.filePath("lib-link")));
    const QString lib = r.filePath(QStringLiteral("lib")), exe = r.filePath(QStringLiteral("qelor"));
    // Builds the address in the form a browser reports it, so the code under test has to turn the
    // URL back into a path.
    auto file = [&](const char* path) { return QUrl::fromLocalFile(r.filePath(QString::fromLatin1(path))).toString(); };
    const struct {
        const char* name;
        WebNavigationOrigin::Kind kind;
        QString page;
        bool trusted;
    } cases[] = {
        {"the program's own navigation", WebNavigationOrigin::Program, "", true},
        {"click in a library page", WebNavigationOrigin::LinkClicked, file("lib/pages/panel.htm"), true},
        {"click in a page beside the program", WebNavigationOrigin::LinkClicked, file("qelor/help.htm"), true},
        {"click in a generated page", WebNavigationOrigin::LinkClicked, "data:text/html,x", true},
        {"click in a remote page", WebNavigationOrigin::LinkClicked, "http://example.com/a.htm", false},
        {"click in an https page", WebNavigationOrigin::LinkClicked, "https://example.com/a.htm", false},
        {"click in a local file elsewhere", WebNavigationOrigin::LinkClicked, file("home/Downloads/x.htm"), false},
        {"a folder named like the library's", WebNavigationOrigin::LinkClicked, file("library/x.htm"), false},
        {"a link in the library to a page elsewhere", WebNavigationOrigin::LinkClicked, file("lib/linked.htm"), false},
        {"a linked folder in the library", WebNavigationOrigin::LinkClicked, file("lib/elsewhere/Downloads/x.htm"), false},
        {"the library reached through a link", WebNavigationOrigin::LinkClicked, file("lib-link/panel.htm"), true},
        {"a page that does not exist", WebNavigationOrigin::LinkClicked, file("lib/missing.htm"), false},
        {"a page's script in a library page", WebNavigationOrigin::Page, file("lib/panel.htm"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is decisive at both ends: the program's own navigation passes with an empty
        // page address, and a page's script fails even from a library page that would pass for a
        // click.
        EXPECT_EQ(IsTrustedLinkSource(WebNavigationOrigin{c.kind, QUrl(c.page)}, lib, exe), c.trusted);
    }
}

// A link click counts as the user's only when their own press and release
// came just before it, and only once.
TEST(UserGestureGate, OnlyANavigationRightAfterTheUsersInputIsTheirs)
{
    // Times are plain millisecond values given by the caller, so nothing has to wait. One gate is
    // used throughout and carries its state from step to step.
    UserGestureGate gate;
    EXPECT_FALSE(gate.takeFor(100)) << "no input yet";
    gate.noteActivation(1000);
    EXPECT_TRUE(gate.takeFor(1200));
    // 1250 is close enough to the activation at 1000, but the successful call at 1200 has used it
    // up.
    EXPECT_FALSE(gate.takeFor(1250)) << "one navigation per activation";
    gate.noteActivation(2000);
    EXPECT_FALSE(gate.takeFor(2000 + UserGestureGate::kWindowMs + 1)) << "too long after the input";
    gate.noteActivation(5000);
    // The difference is -1000, which a bare "not more than the window" test would let through; a
    // time before the activation must be refused too.
    EXPECT_FALSE(gate.takeFor(4000)) << "before the input";
}

// Relative names are resolved against the folder passed as second argument, and backslashes count
// as separators, so ".\\a.pdf" and "a.pdf" give the same path.
TEST(PlanOpenTarget, AddressesFilesAndProgramsAreToldApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile doc(dir.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    // The script is empty and is given no execute permission, so it must be recognised as a
    // program by its name.
    QFile script(dir.filePath(QStringLiteral("run.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    const struct {
        const char* name;
        QString target;
        OpenTargetPlan::Kind kind;
        QString path;
    } cases[] = {
        {"empty", "  ", OpenTargetPlan::Nothing, ""},
        {"web address", "https://example.com/x", OpenTargetPlan::Address, ""},
        {"mail address", "mailto:a@example.com", OpenTargetPlan::Address, ""},
        {"other scheme refused", "javascript:alert(1)", OpenTargetPlan::Refused, ""},
        {"relative document", "a.pdf", OpenTargetPlan::File, dir.filePath("a.pdf")},
        {"backslashes", ".\\a.pdf", OpenTargetPlan::File, dir.filePath("a.pdf")},
        {"folder", dir.path(), OpenTargetPlan::File, dir.path()},
        {"script asks first", "run.sh", OpenTargetPlan::Program, dir.filePath("run.sh")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenTargetPlan plan = PlanOpenTarget(c.target, dir.path());
        EXPECT_EQ(plan.kind, c.kind);
        // Rows with an empty path check the kind alone; plan.path is then left unchecked. The
        // expected path is normalised because the plan returns a cleaned one.
        if (!c.path.isEmpty()) {
            EXPECT_EQ(plan.path, QDir::cleanPath(c.path));
        }
    }
}
