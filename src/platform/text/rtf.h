#pragma once
// Rich text in RTF, the subset rich-text fields and report rich texts use:
// font table (with character sets), colour table, font, size, bold, italic,
// underline, strike-out, colour, paragraphs with alignment and indents, line
// breaks and tabs, "\'hh" bytes in the font's code page and "\u" characters.
// Unknown destinations and pictures are skipped on reading.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// True when the text begins like an RTF document ("{\rtf").
bool IsRtfText(const QByteArray& bytes);
bool IsRtfText(const QString& text);
// Replaces the document's content with the RTF's. Text that is not RTF is
// taken as plain text. A final paragraph mark of the RTF adds no empty
// paragraph (as rich edits show it).
void RtfToDocument(const QByteArray& rtf, QTextDocument& document);
// The same for RTF held as text (characters beyond ASCII read as themselves).
void RtfToDocument(const QString& rtf, QTextDocument& document);
// The document as RTF (ASCII; other characters as "\u" with a "?" fallback).
QByteArray DocumentToRtf(const QTextDocument& document);
// A text escaped for an RTF body: "\", "{" and "}" escaped, other than ASCII
// characters as "\uN?", line breaks as "\line", tabs as "\tab".
QByteArray RtfEscapeText(const QString& text);

// The font and colour tables of an RTF being written.
class RtfTables {
public:
    // The index of a font family (from 0) / a colour (from 1), added when new.
    int Font(const QString& family);
    int Color(const QColor& color);
    bool HasFonts() const { return !fonts_.isEmpty(); }
    // "{\rtf1\ansi\ansicpg936\deff0", the font table (character set 134) and,
    // when there are colours, the colour table.
    QByteArray Header() const;

private:
    QStringList fonts_;
    QList<QColor> colors_;
};
