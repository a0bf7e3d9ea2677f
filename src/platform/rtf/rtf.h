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
// pixel is 15 twips. A bulleted or numbered paragraph is a QTextList item;
// its list supplies the hanging indent of 360 twips.
//
// The rich-text fields, the rich-text editors and the report engine (rich
// texts of reports, the RTF export) all read and write through this module.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// True when the text begins like an RTF document ("{\rtf").
bool IsRtfText(const QByteArray& bytes);
bool IsRtfText(const QString& text);

// Replaces the document's content with the RTF. Bytes above 0x7F outside
// control words are text in the code page of the current font (the
// document's "\ansicpg" when the font names none). A final paragraph mark
// adds no empty paragraph (as rich edits show it). Text that is not RTF is
// taken as plain text (UTF-8).
void ReadRtf(const QByteArray& rtf, QTextDocument& document);
// The same for RTF held as text: characters above 0x7F are taken as text as
// they stand (a stored field converted to text already).
void ReadRtf(const QString& rtf, QTextDocument& document);

// The document as RTF: ASCII only, every other character as code page 936
// bytes where it has them and as "\uN?" otherwise.
QByteArray WriteRtf(const QTextDocument& document);

// A text escaped for an RTF body in the same way: "\", "{" and "}" escaped,
// line breaks as "\line", tabs as "\tab".
QByteArray RtfEscapeText(const QString& text);

// The font and colour tables of an RTF being written.
class RtfTables {
public:
    // The index of a font family (from 0) / a colour (from 1), added when new.
    int Font(const QString& family);
    int Color(const QColor& color);
    bool HasFonts() const { return !fonts_.isEmpty(); }
    // "{\rtf1\ansi\ansicpg936\deff0...", the font table (character set 134)
    // and, when there are colours, the colour table.
    QByteArray Header() const;

private:
    QStringList fonts_;
    QList<QColor> colors_;
};

// Loads a stored rich-text value: RTF is read, anything else is plain text.
void LoadRichText(QTextDocument& document, const QString& stored);
// The plain text of a stored rich-text value (RTF read, other text unchanged).
QString RichTextToPlainText(const QString& stored);
// HTML of a stored rich-text value for showing it in a label (plain text is
// escaped; an empty value gives an empty text).
QString RichTextToHtml(const QString& stored);
