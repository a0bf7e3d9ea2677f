#pragma once
// The one scanner of SQL text. Everything that needs to know where a quoted
// literal, a bracketed name, a comment, a script block or a colon marker
// stands asks it, so the data layer, the SQL text routines and the runners
// read the same text the same way.
//
// - '...' and "..." are literals; a doubled quote inside is a quote
//   character. [...] is a name; a doubled "]" inside is a "]".
// - "--" starts a comment that runs to the end of the line (the line break
//   is not part of it); "/*" starts one that runs to "*/".
// - A quote, bracket or "/*" that is never closed runs to the end of the text
//   (or of the stretch between two script blocks); its span is not closed.
// - Script blocks, asked for with SqlScripts::AreBlocks, are found before
//   anything else: a position lies inside one when the text up to and
//   including it holds "<SCRIPT>" exactly once more often than "</SCRIPT>"
//   (both without regard to case, wherever they stand). A block's span holds
//   its tags.
// - A colon marker is a colon followed by a raw name that runs to the first
//   delimiter (IsMarkerDelimiter) or the end of the text; its name is the raw
//   name trimmed of blanks (IsSqlBlank). An empty or all-digit name is no
//   marker ("12:30"). A doubled colon ("x::int") is a cast: neither of its
//   colons starts a marker. The same two rules, delimiter and blank, are used by
//   everyone who finds, asks for or binds a marker, so a name that is asked
//   for is the name that gets bound.
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

// Kinds of text the scanner tells apart.
enum class SqlSegment { Code, SingleQuoted, DoubleQuoted, Bracketed, LineComment, BlockComment, Script };

// Whether "<SCRIPT>" ... "</SCRIPT>" blocks are told apart (statement lists
// of the runners) or are plain text (a statement on its way to a database).
enum class SqlScripts { AreText, AreBlocks };

// One stretch of the text, [begin, end): quotes, brackets, comment marks and
// script tags included.
struct SqlSpan {
    SqlSegment kind = SqlSegment::Code;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool closed = true;  // its closing quote, bracket or "*/" is in the text
};

// The text cut into spans that follow one another and cover it.
QList<SqlSpan> SqlSpans(QStringView sql, SqlScripts scripts = SqlScripts::AreText);
// Calls `fn` for every span with its text, in order.
void ScanSql(const QString& sql, const std::function<void(SqlSegment, const QString&)>& fn,
             SqlScripts scripts = SqlScripts::AreText);

// The script blocks of a statement list, by the counting rule above.
class SqlScriptBlocks {
public:
    explicit SqlScriptBlocks(QStringView sql);
    bool contains(qsizetype pos) const;
    // The blocks in text order, each [begin, end) with its tags.
    const QList<std::pair<qsizetype, qsizetype>>& ranges() const { return ranges_; }

private:
    QList<std::pair<qsizetype, qsizetype>> ranges_;
};

// A blank: any character up to U+0020 (blank, tab, line breaks and the other
// controls) and every Unicode white space (no-break space, ideographic space,
// ...). Blanks are trimmed off marker names.
bool IsSqlBlank(QChar c);
QStringView TrimSqlBlanks(QStringView s);

// True for a character that ends a marker's raw name: blank, "'", '"', "#",
// ",", ")", "]", CR, LF, "%", "*", ";", "=", ":", ">", "<", and every Unicode
// white space beyond ASCII (no-break space, ideographic space, ...). A tab
// or another ASCII control belongs to the raw name and is trimmed off it.
bool IsMarkerDelimiter(QChar c);

// True when every character is an ASCII digit 0-9; true for the empty text.
bool IsAllDigits(QStringView text);

// What follows the colon at `colon`.
struct SqlMarker {
    qsizetype colon = -1;
    qsizetype nameBegin = 0;  // the trimmed name, [nameBegin, nameEnd)
    qsizetype nameEnd = 0;
    qsizetype end = 0;        // the end of the raw name: a delimiter or the end of the text
    bool digits = false;      // the name is all digits (a placeholder or a time, no marker)
    bool cast = false;        // one colon of a doubled colon ("x::int"), no marker

    bool hasName() const { return nameEnd > nameBegin; }
    bool isMarker() const { return hasName() && !digits && !cast; }
    QStringView name(QStringView sql) const { return sql.mid(nameBegin, nameEnd - nameBegin); }
    QStringView raw(QStringView sql) const { return sql.mid(colon + 1, end - colon - 1); }
};
SqlMarker SqlMarkerAt(QStringView sql, qsizetype colon);
