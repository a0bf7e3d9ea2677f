#pragma once
// Command links: the short texts through which web pages, web nodes, input
// windows and auto tasks make the main window act ("@T:12:G", "@P:12:I:3:
// PARA(a:1,b:2)", "@F:group", "@E:group", "@O:target", "@O:[REFRESH]",
// "@M:MenuItem").
//
// RunCommandLink is the one interpreter of them. What a link does to the
// program goes through a CommandLinkHost, so the interpreter itself holds no
// window: the main window's host runs the links of URLOptions, the auto
// tasks run theirs through the same interpreter in their own dialect.
#include "core/command_link_origin.h"
#include "core/parameter_table.h"
#include "platform/web/web_browser.h"
#include "tree/node_objects.h"

#include <QString>
#include <QUrl>

// The link part of `text`: every occurrence of the open library's folder
// (the folder of `libraryPath` with its trailing separator, any case) is
// removed, then everything before the first "@" is cut off. Returns that
// part when it begins with "@", a null text otherwise (an ordinary address).
// With an empty `libraryPath` (no library open) nothing is removed.
QString CommandLinkPart(const QString& text, const QString& libraryPath);

// The values of a link's "PARA(" part: found without regard to case anywhere
// in `text`, it runs to the end of the text, trimmed, without its last
// character (the closing parenthesis). Pairs are separated by ",", a name
// ends at the first ":" of its pair, so a value may hold ":" but not ",".
// Names and values are kept as written; every entry belongs to "(主表)".
QList<ParameterEntry> CommandLinkParameters(const QString& text);


// What a link does to the program.
class CommandLinkHost {
public:
    virtual ~CommandLinkHost() = default;
    // The ID of the selected information node, the parent's when the
    // selection is one of its input windows, reports or charts; -1 when
    // nothing is selected.
    virtual int CurrentNodeId() = 0;
    // Selects (and so opens) the information node; nothing when none has the ID.
    virtual void FindNode(int id) = 0;
    // Opens the selected node again (its parameter window asks again).
    virtual void ReopenSelectedNode() = 0;
    // Makes the current node's object of that kind with the AutoID current;
    // false when the node has none.
    virtual bool LocateObject(NodeObjectKind kind, int autoId) = 0;
    // The user's right to open the current node's objects of that kind.
    virtual bool MayOpenObject(NodeObjectKind kind) = 0;
    virtual void OpenObject(NodeObjectKind kind) = 0;
    // Replaces the parameter values ("@P"); the parameter window counts as
    // not cancelled.
    virtual void SetParameters(const QList<ParameterEntry>& entries) = 0;
    // The user's rights to run processing and exchange groups.
    virtual bool MayRunProcessing() = 0;
    virtual bool MayRunExchange() = 0;
    virtual void RunProcessingGroup(const QString& group) = 0;
    virtual void RunExchangeGroup(const QString& group) = 0;
    // "@O": the target as written; "@O:[REFRESH]": saves the open data and
    // refreshes the input window.
    virtual void OpenTarget(const QString& target, CommandLinkOrigin origin) = 0;
    virtual void RefreshData() = 0;
    // "@M": the main window's menu item of that name (any case), when the
    // user can reach it.
    virtual void RunMenuItem(const QString& name) = 0;
};

// How a caller's links are read.
struct CommandLinkDialect {
    // The library's folder is taken out of the text first (addresses a
    // browser made of a link in one of the library's pages).
    bool removeLibraryFolder = true;
    // Command and kind letters compared without regard to case ("@t:12:g").
    bool caseBlindLetters = false;
    // "@T" naming the selected node opens it again.
    bool reopenSelectedNode = false;
    // "@P" links fill the parameter values.
    bool parameterLinks = true;
};
// The main window's links (URLOptions) and those of the auto tasks.
CommandLinkDialect MainWindowLinkDialect();
CommandLinkDialect AutoTaskLinkDialect();

// Runs one link. 0 when the text is an ordinary address (nothing is done),
// otherwise 1: also when no command letter matches, a target is not found or
// a right is missing. A node or object number that is no integer raises
// EConvertError and the rest of the link is not run.
int RunCommandLink(const QString& text, const QString& libraryPath, CommandLinkHost& host,
                   const CommandLinkDialect& dialect, CommandLinkOrigin origin = CommandLinkOrigin::Library);

// ---------------------------------------------------------------- "@O"

// What "@O" does with its target.
struct OpenTargetPlan {
    enum Kind {
        Nothing,   // an empty target
        Address,   // an http, https or mailto address, opened with the desktop's handler
        File,      // a document or folder, opened with the desktop's handler
        Program,   // a file that starts a program when opened: asked first
        Refused,   // an address of another kind, or a file name that cannot be resolved
    };
    Kind kind = Nothing;
    QUrl url;      // Address: the address; File, Program: the file's URL
    QString path;  // File, Program: the local path
};
// Plans "@O": an address with a scheme is taken as written; a relative path is
// taken from `baseFolder`; both separators are accepted.
OpenTargetPlan PlanOpenTarget(const QString& target, const QString& baseFolder);
// Whether opening the file starts a program (an executable, a script or a
// desktop entry).
bool OpensAsProgram(const QString& path);

// ---------------------------------------------------------------- trust

// Whether a command link of that navigation is obeyed: the program's own
// navigations always; a click only in a page of the system's own (generated
// pages, shown from text) or in a local file under the library's or the
// executable's folder; never a link a page's script started, never one in a
// remote page.
bool IsTrustedLinkSource(const WebNavigationOrigin& source, const QString& libraryFolder,
                         const QString& executableFolder);
