/*
 * Turns memo text into lines, looks entries up by the text before their first "-" or "=", and
 * joins edited lines again. The lookups and editors of both line formats start from NodeMemoLines,
 * so they agree on what a line is; the semicolon lists are split separately. An editor stores
 * nothing: it returns new text that the caller has to keep, with CR LF between the lines and no
 * final line break.
 */
#include "core/node_memo.h"

// ---------------------------------------------------------------------------
// Named lines
// ---------------------------------------------------------------------------
QStringList NodeMemoLines(const QString& memo)
{
    if (memo.isEmpty())
        return {};
    QString t = memo;
    // CR LF goes first: with the lone CR replaced before it, "a\r\nb" would become "a\n\nb" and
    // gain an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // One empty line at most is dropped, so "a\r\n\r\n" still gives "a" and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList NamedLineNames(const QString& memo)
{
    QStringList names;
    for (const QString& line : NodeMemoLines(memo)) {
        const int dash = line.indexOf(QLatin1Char('-'));
        // An empty name keeps the result in step with the lines: name i belongs to line i.
        names << (dash < 0 ? QString() : line.left(dash));
    }
    return names;
}

QStringList NamedLineNamesWithValue(const QString& memo)
{
    QStringList names;
    for (const QString& line : NodeMemoLines(memo)) {
        const int dash = line.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            names << line.left(dash);
    }
    return names;
}

std::optional<QString> NamedLineValue(const QString& memo, const QString& name)
{
    for (const QString& line : NodeMemoLines(memo)) {
        const int dash = line.indexOf(QLatin1Char('-'));
        // Later dashes stay in the value: "A-B-C" has the name "A" and the value "B-C".
        if (dash >= 0 && line.left(dash) == name)
            return line.mid(dash + 1);
    }
    return std::nullopt;
}

QStringList SemicolonListItems(const QString& text)
{
    QStringList items = text.split(QLatin1Char(';'));
    // split returns at least one item even for empty text, so there is one to remove: "a;b;c" and
    // "a;b;" both give "a" and "b".
    items.removeLast();
    return items;
}

QStringList FieldAssignNames(const QString& memo)
{
    QStringList names;
    for (const QString& line : NodeMemoLines(memo))
        names << line.left(line.indexOf(QLatin1Char('=')));
    return names;
}

std::optional<QString> FieldAssignLine(const QString& memo, const QString& name)
{
    for (const QString& line : NodeMemoLines(memo))
        if (line.left(line.indexOf(QLatin1Char('='))) == name)
            return line;
    return std::nullopt;
}

QString NodeMemoText(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

namespace {
// The index of the first line named `name` that holds a "-", -1 when none.
qsizetype namedLineIndex(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype dash = lines[i].indexOf(QLatin1Char('-'));
        if (dash >= 0 && lines[i].left(dash) == name)
            return i;
    }
    return -1;
}

// A text as one memo line: its line breaks become blanks, so it cannot
// spill into lines of their own.
QString oneLine(QString text)
{
    // The pair is replaced first so that it becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

qsizetype fieldAssignIndex(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].left(lines[i].indexOf(QLatin1Char('='))) == name)
            return i;
    return -1;
}
}  // namespace

QString NamedLineSet(const QString& memo, const QString& name, const QString& text)
{
    QStringList lines = NodeMemoLines(memo);
    const QString line = oneLine(name + QLatin1Char('-') + text);
    const qsizetype at = namedLineIndex(lines, name);
    if (at >= 0)
        lines[at] = line;
    else
        lines << line;
    return NodeMemoText(lines);
}

std::optional<QString> NamedLineDelete(const QString& memo, const QString& name)
{
    QStringList lines = NodeMemoLines(memo);
    const QString head = name + QLatin1Char('-');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype dash = lines[i].indexOf(QLatin1Char('-'));
        if (dash < 0 || lines[i].left(dash + 1) != head)
            continue;
        // The size counts lines without a "-" too: deleting "A" from "x" and "A-1" leaves "x",
        // while "A-1" alone turns into "Default-".
        if (lines.size() == 1)
            lines[0] = QStringLiteral("Default-");
        else
            lines.removeAt(i);
        // Returning at once leaves later lines of the same name in place and the shifted indexes
        // unused.
        return NodeMemoText(lines);
    }
    return std::nullopt;
}

QString FieldAssignSet(const QString& memo, const QString& name, const QString& expression)
{
    QStringList lines = NodeMemoLines(memo);
    const qsizetype at = fieldAssignIndex(lines, name);
    if (expression.trimmed().isEmpty()) {
        if (at >= 0)
            lines.removeAt(at);
    } else if (at >= 0) {
        // A line holding just the name matches as well, so "F" becomes "F=expression".
        lines[at] = oneLine(name + QLatin1Char('=') + expression);
    } else {
        lines << oneLine(name + QLatin1Char('=') + expression);
    }
    return NodeMemoText(lines);
}
