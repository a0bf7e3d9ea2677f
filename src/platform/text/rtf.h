#pragma once
// Rich text in RTF, the subset rich-text fields and report rich texts use:
// font table (with character sets), colour table, font, size, bold, italic,
// underline, strike-out, colour, paragraphs with alignment and indents, line
// breaks and tabs, "\'hh" bytes in the font's code page and "\u" characters.
// Unknown destinations and pictures are skipped on reading.
#include <QByteArray>
#include <QString>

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
