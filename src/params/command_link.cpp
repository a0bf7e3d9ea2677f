/*
 * Turns the text of a command link into calls on a CommandLinkHost and works out what an "@O"
 * target opens as. RunCommandLink cuts the text down to its link part, then a short-lived
 * Interpreter picks a handler by the first two characters, parses the numbers and drives the host
 * in a fixed order: node first, then the object inside it. The dialect passed in decides how the
 * text is read and which commands count. PlanOpenTarget and IsTrustedLinkSource touch no host:
 * they answer from their arguments and the file system alone.
 */
#include "params/command_link.h"
#include "platform/shell/shell.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

QString CommandLinkPart(const QString& text, const QString& libraryPath)
{
    QString s = text;
    if (!libraryPath.isEmpty()) {
        // Backslashes become slashes first, because QFileInfo does not split at them on every
        // platform. "/data/lib/a.db" gives "/data/lib", and the slash added below keeps a
        // neighbour such as "/data/lib2/" from being cut.
        QString folder = QFileInfo(QString(libraryPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // An address may write the folder with either separator; the rest of
        // the text (the link's own fields) is kept as written.
        s.remove(folder, Qt::CaseInsensitive);
        s.remove(QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\')), Qt::CaseInsensitive);
    }
    const qsizetype at = s.indexOf(QLatin1Char('@'));
    // Null, not merely empty, is the sign of an ordinary address that RunCommandLink tests for; a
    // found part holds at least the "@".
    return at < 0 ? QString() : s.mid(at);
}

QList<ParameterEntry> CommandLinkParameters(const QString& text)
{
    QList<ParameterEntry> entries;
    const qsizetype start = text.indexOf(QLatin1String("PARA("), 0, Qt::CaseInsensitive);
    if (start < 0)
        return entries;
    QString rest = text.mid(start).trimmed();
    // Drops the 5 characters of "PARA(" and the last one: "PARA(a:1,b:2)" has 13 characters, so 7
    // are kept from position 5, "a:1,b:2". The qMax matters for a bare "PARA(", where 5 - 6 is
    // negative and mid would read that as "to the end".
    rest = rest.mid(5, qMax<qsizetype>(0, rest.size() - 6));
    // Each turn consumes a colon, so the loop ends. A tail without one is dropped: "a:1,b" yields
    // only a = 1. A piece without a colon before a later pair joins that pair's name: "x,b:2"
    // gives the name "x,b".
    while (rest.contains(QLatin1Char(':'))) {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        ParameterEntry e;
        e.DataSet = TParameterTable::MasterDataSet();
        e.Name = rest.left(colon);
        rest = rest.mid(colon + 1);
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            e.Value = rest.left(comma);
            rest = rest.mid(comma + 1);
        } else {
            e.Value = rest;
            rest.clear();
        }
        entries.append(e);
    }
    return entries;
}

CommandLinkDialect MainWindowLinkDialect()
{
    return CommandLinkDialect{};
}

CommandLinkDialect AutoTaskLinkDialect()
{
    CommandLinkDialect d;
    d.removeLibraryFolder = false;
    d.caseBlindLetters = true;
    d.reopenSelectedNode = true;
    // With this off, "@P" matches no branch in Interpreter::run and does nothing, though
    // RunCommandLink still returns 1.
    d.parameterLinks = false;
    return d;
}

namespace {

// Blanks around the number are accepted; empty text is not a number and raises, so "@T:" with
// nothing behind it ends in EConvertError.
int toInteger(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// The text before the first ":" (all of it without one) and the text after it.
QString beforeColon(const QString& s)
{
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    return colon < 0 ? s : s.left(colon);
}
QString afterColon(const QString& s)
{
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : s.mid(colon + 1);
}

// Lives for one link. It keeps references to the host and the dialect, so both must outlast the
// run call.
class Interpreter {
public:
    Interpreter(CommandLinkHost& host, const CommandLinkDialect& dialect, CommandLinkOrigin origin)
        : host_(host), dialect_(dialect), origin_(origin)
    {
    }

    void run(const QString& link, const QString& paraText)
    {
        QString command = link.left(2);
        if (dialect_.caseBlindLetters)
            command = command.toUpper();
        // Skips the two command characters and whatever single character follows them: "@T:12:G"
        // leaves "12:G".
        const QString rest = link.mid(3);
        if (command == QLatin1String("@T"))
            nodeLink(rest);
        else if (command == QLatin1String("@P") && dialect_.parameterLinks)
            parameterLink(rest, paraText);
        else if (command == QLatin1String("@F"))
            processingLink(rest);
        else if (command == QLatin1String("@E"))
            exchangeLink(rest);
        else if (command == QLatin1String("@O"))
            openLink(rest);
        else if (command == QLatin1String("@M"))
            host_.RunMenuItem(rest.trimmed());
    }

private:
    QChar letter(const QString& s) const
    {
        if (s.isEmpty())
            return QChar();
        return dialect_.caseBlindLetters ? s.at(0).toUpper() : s.at(0);
    }

    void nodeLink(const QString& s)
    {
        // The number is converted before the host is touched, so a bad one leaves the selection
        // alone. The object number is converted later, in objectPart, when the node has already
        // been selected.
        const int node = toInteger(beforeColon(s));
        const int current = host_.CurrentNodeId();
        if (node != current)
            host_.FindNode(node);
        else if (dialect_.reopenSelectedNode)
            host_.ReopenSelectedNode();
        objectPart(afterColon(s), false);
    }

    void parameterLink(const QString& s, const QString& paraText)
    {
        const int node = toInteger(beforeColon(s));
        const int current = host_.CurrentNodeId();
        const QList<ParameterEntry> entries = CommandLinkParameters(paraText);
        // The values are set before the node is selected or reopened, since opening it is what
        // uses them. An empty list is passed on too, but then an already selected node is not
        // reopened.
        host_.SetParameters(entries);
        if (node != current)
            host_.FindNode(node);
        else if (!entries.isEmpty())
            host_.ReopenSelectedNode();
        objectPart(afterColon(s), true);
    }

    // The kind and id after the node: "G", or "I", "R", "D" and the object's AutoID.
    void objectPart(const QString& s, bool idEndsAtColon)
    {
        const QChar kindLetter = letter(s);
        NodeObjectKind kind;
        if (kindLetter == QLatin1Char('I'))
            kind = NodeObjectKind::InputWindow;
        else if (kindLetter == QLatin1Char('R'))
            kind = NodeObjectKind::Report;
        else if (kindLetter == QLatin1Char('D'))
            kind = NodeObjectKind::Chart;
        else
            return;  // "G" (the grid only) and anything else end here
        // Skips the kind letter and its separator: "I:3" leaves "3". For "@P" the remainder may be
        // "3:PARA(a:1)", which is cut to "3"; for "@T" such a tail makes the conversion raise.
        QString id = s.mid(2);
        if (idEndsAtColon)
            id = beforeColon(id);
        const int autoId = toInteger(id);
        // OpenObject gets no id and relies on LocateObject having made the object current. The
        // right is asked only once the object is found.
        if (!host_.LocateObject(kind, autoId) || !host_.MayOpenObject(kind))
            return;
        host_.OpenObject(kind);
    }

    void processingLink(const QString& group)
    {
        if (host_.MayRunProcessing())
            host_.RunProcessingGroup(group);
    }

    void exchangeLink(const QString& group)
    {
        // The user's exchange right is checked whatever the link says.
        if (host_.MayRunExchange())
            host_.RunExchangeGroup(group);
    }

    void openLink(const QString& target)
    {
        // Trimming and upper-casing serve the comparison only; the host receives the target as
        // written.
        if (target.trimmed().toUpper() == QLatin1String("[REFRESH]"))
            host_.RefreshData();
        else
            host_.OpenTarget(target, origin_);
    }

    CommandLinkHost& host_;
    const CommandLinkDialect& dialect_;
    CommandLinkOrigin origin_;
};

}  // namespace

int RunCommandLink(const QString& text, const QString& libraryPath, CommandLinkHost& host,
                   const CommandLinkDialect& dialect, CommandLinkOrigin origin)
{
    const QString link = CommandLinkPart(text, dialect.removeLibraryFolder ? libraryPath : QString());
    if (link.isNull())
        return 0;
    Interpreter(host, dialect, origin).run(link, text);
    return 1;
}

// ---------------------------------------------------------------- "@O"

bool OpensAsProgram(const QString& path)
{
    // One rule for every file the system opens for the user.
    return IsRunnableFile(path);
}

OpenTargetPlan PlanOpenTarget(const QString& target, const QString& baseFolder)
{
    OpenTargetPlan plan;
    const QString t = target.trimmed();
    if (t.isEmpty())
        return plan;
    const QUrl url(t, QUrl::StrictMode);
    // A one-letter "scheme" is a drive letter, not a scheme.
    const bool hasScheme = url.isValid() && url.scheme().size() >= 2;
    // "file" addresses pass on to the path handling below, so they are classified like plain
    // paths.
    if (hasScheme && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        static const QStringList followed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
        if (!followed.contains(url.scheme().toLower())) {
            plan.kind = OpenTargetPlan::Refused;
            return plan;
        }
        plan.kind = OpenTargetPlan::Address;
        plan.url = url;
        return plan;
    }
    QString path = hasScheme ? url.toLocalFile() : QString(t).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) {
        plan.kind = OpenTargetPlan::Refused;
        return plan;
    }
    if (QFileInfo(path).isRelative())
        path = QDir(baseFolder).filePath(path);
    // Cleaning comes before the program test, so the path that is judged is the one handed out:
    // "docs/../a.txt" under "/lib" becomes "/lib/a.txt".
    plan.path = QDir::cleanPath(path);
    plan.url = QUrl::fromLocalFile(plan.path);
    plan.kind = OpensAsProgram(plan.path) ? OpenTargetPlan::Program : OpenTargetPlan::File;
    return plan;
}

// ---------------------------------------------------------------- trust

namespace {
// Whether the file really lies inside the folder: both are taken as the
// files they resolve to, so a symbolic link in the folder to a page elsewhere
// is not inside it.
bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString f = QDir(folder).canonicalPath();
    const QString p = QFileInfo(path).canonicalFilePath();
    // A canonical path is empty when the file or folder does not exist. Without this test an empty
    // folder would reduce the prefix below to "/", which matches every absolute path.
    if (f.isEmpty() || p.isEmpty())
        return false;
    // The slash keeps "/data/lib2/x.htm" from counting as inside "/data/lib".
    return p.startsWith(f + QLatin1Char('/')) || p == f;
}
}  // namespace

bool IsTrustedLinkSource(const WebNavigationOrigin& source, const QString& libraryFolder,
                         const QString& executableFolder)
{
    switch (source.kind) {
    case WebNavigationOrigin::Program:
        return true;
    case WebNavigationOrigin::Page:
        return false;
    case WebNavigationOrigin::LinkClicked:
        break;
    }
    const QString scheme = source.page.scheme().toLower();
    // Pages the system generates are shown from text; blank pages hold nothing.
    if (scheme == QLatin1String("data") || scheme == QLatin1String("about"))
        return true;
    if (scheme != QLatin1String("file"))
        return false;
    const QString path = source.page.toLocalFile();
    return isInside(path, libraryFolder) || isInside(path, executableFolder);
}
