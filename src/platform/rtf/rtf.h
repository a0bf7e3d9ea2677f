#pragma once
// Rich text in RTF, the form the system's rich-text fields are stored in,
// read into and written from a QTextDocument.
//
// The subset: fonts (with their character sets), sizes, bold, italic,
// underline and strike-out, text colours, paragraph alignment, bullets and
// numbering, first-line, left and right indents, paragraphs and line breaks,
// tabs, the usual special characters, text in code page 936 (and the other
// code pages a font table names) written as "\'hh" bytes, and "\uN"
// characters. Groups the reader does not know ("{\*\...}", pictures, style
// sheets, headers) are skipped; nothing in a document makes the reader fail.
//
// Indents: the document's margins are pixels at 96 dots per inch, so one
// pixel is 15 twips. A bulleted paragraph is a QTextList item; its list
// supplies the hanging indent of 360 twips.
//
// IsRtfText comes from the report engine's RTF pieces (platform/text/rtf.h),
// included here; their reader and writer know no bullets or numbering.
#include "platform/text/rtf.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the document's content with the RTF. Bytes above 0x7F outside
// control words are text in the code page of the current font (the
// document's "\ansicpg" when the font names none).
void ReadRtf(const QByteArray& rtf, QTextDocument& document);
// The same for RTF held as text: characters above 0x7F are taken as text as
// they stand (a stored field converted to text already).
void ReadRtf(const QString& rtf, QTextDocument& document);

// The document as RTF: ASCII only, every other character as code page 936
// bytes where it has them and as "\uN?" otherwise.
QByteArray WriteRtf(const QTextDocument& document);

// Loads a stored rich-text value: RTF is read, anything else is plain text.
void LoadRichText(QTextDocument& document, const QString& stored);
// The plain text of a stored rich-text value (RTF read, other text unchanged).
QString RichTextToPlainText(const QString& stored);
// HTML of a stored rich-text value for showing it in a label (plain text is
// escaped; an empty value gives an empty text).
QString RichTextToHtml(const QString& stored);
