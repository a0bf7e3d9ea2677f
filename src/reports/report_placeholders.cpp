/*
 * Puts field values in place of placeholder names, in rich-text documents and in report
 * expressions, and wraps printed values to a control's width. Both kinds of placeholder are
 * resolved by the same pair of helpers: the name is split into table and field, then the field is
 * looked up in an open data set. The rich-text pass edits the document in place, while the
 * expression pass only reads its string and hands typed values to a callback. Reads are guarded
 * one placeholder at a time, so a field that fails does not stop the rest.
 */
#include "reports/report_placeholders.h"

#include "platform/db/dataset.h"
#include "platform/errors.h"
#include "platform/report/report_data.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Splits at the first dot only: "a.b.c" asks for table "a" and field "b.c". `field` is set even
// when no data set is found.
TDataSet* dataSetOfName(const QString& name, const PlaceholderData& data, QString& field)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        field = name;
        return data.plain;
    }
    field = name.mid(dot + 1);
    return data.table ? data.table(name.left(dot)) : nullptr;
}

TField* fieldOf(TDataSet* ds, const QString& field)
{
    // A closed data set counts as a missing field, so callers need no check of their own.
    return ds && ds->Active() ? ds->FindField(field) : nullptr;
}

QString normalizedBreaks(QString s)
{
    // The pair has to go first; replacing single carriage returns first would turn one "\r\n" into
    // two breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Selects [from, to) and puts `text` there in the formatting of the first
// character of the selection.
void replaceRange(QTextDocument& doc, int from, int to, const QString& text)
{
    QTextCursor c(&doc);
    // A cursor reports the format of the character before it, so it stands one past `from`. The
    // format is read before the removal, while that character still exists.
    c.setPosition(from + 1);
    const QTextCharFormat format = c.charFormat();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.insertText(text, format);
}

int findText(const QTextDocument& doc, const QString& text, int from)
{
    const QTextCursor found = doc.find(text, from, QTextDocument::FindCaseSensitively);
    return found.isNull() ? -1 : found.selectionStart();
}

} // namespace

QString FieldValueText(const TField* field) { return ReportFieldDisplayText(field).trimmed(); }

void ReplaceRichTextPlaceholders(QTextDocument& doc, const PlaceholderData& data)
{
    // Line breaks: at each position a paragraph break is deleted, and the
    // character that moves into its place is not tested again.
    for (int pos = 0; pos < doc.characterCount() - 1; ++pos) {
        // With "a", three breaks and "b", the first and third go and one break stays. The loop
        // bound leaves out the document's own final separator.
        if (doc.characterAt(pos) == QChar::ParagraphSeparator) {
            QTextCursor c(&doc);
            c.setPosition(pos);
            c.deleteChar();
        }
    }
    // "#13#10" written in the text becomes a line break; only the text as
    // written is read for it, before any value goes in, so a record value
    // holding those characters prints them as they are.
    for (int pos = findText(doc, QStringLiteral("#13#10"), 0); pos >= 0;
         pos = findText(doc, QStringLiteral("#13#10"), pos + 1)) {
        // The six characters give way to one block break at `pos`, so the search resumes at pos +
        // 1. The joining pass above is already over and cannot remove this break.
        QTextCursor c(&doc);
        c.setPosition(pos);
        c.setPosition(pos + 6, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        c.insertBlock();
    }
    // Placeholders, each text scanned once.
    int from = 0;
    for (;;) {
        const int open = findText(doc, QStringLiteral("{["), from);
        if (open < 0)
            break;
        const int close = findText(doc, QStringLiteral("]}"), open + 2);
        // An opening mark without a closing one ends the scan, and the rest of the text stays as
        // written.
        if (close < 0)
            break;
        QTextCursor nameCursor(&doc);
        nameCursor.setPosition(open + 2);
        nameCursor.setPosition(close, QTextCursor::KeepAnchor);
        const QString name = nameCursor.selectedText();
        QString replacement = name;
        try {
            QString fieldName;
            if (TField* f = fieldOf(dataSetOfName(name, data, fieldName), fieldName))
                replacement = FieldValueText(f);
        } catch (const Exception&) {
            replacement.clear();
        }
        // Each break must be one character here, because the size of the replacement is used below
        // as the number of document positions it fills.
        replacement = normalizedBreaks(replacement);
        replaceRange(doc, open, close + 2, replacement);
        // A placeholder at 4 replaced by "xyz" continues the scan at 7, just behind the value.
        from = open + int(replacement.size());
    }
}

void BindExpressionPlaceholders(const QString& expression, const PlaceholderData& data,
                                const std::function<void(const QString&, const QVariant&)>& bind)
{
    int from = 0;
    QStringList seen;
    for (;;) {
        const int open = expression.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const int close = expression.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const QString name = expression.mid(open + 1, close - open - 1);
        // Advanced before the duplicate test, so that `continue` cannot find the same bracket
        // again.
        from = close + 1;
        if (seen.contains(name))
            continue;
        seen << name;
        QVariant value;
        try {
            QString fieldName;
            if (TField* f = fieldOf(dataSetOfName(name, data, fieldName), fieldName)) {
                const TFieldType t = f->DataType();
                // A null text binds as an empty string, but a null number or Boolean stays an
                // invalid QVariant and is not turned into 0 or false.
                if (f->IsNull())
                    value = IsTextFieldType(t) || IsMemoFieldType(t) ? QVariant(QString()) : QVariant();
                else if (IsIntegerFieldType(t) || IsFloatFieldType(t))
                    value = f->AsFloat();
                else if (t == ftBoolean)
                    value = f->AsBoolean();
                else
                    value = FieldValueText(f);
            }
        } catch (const Exception&) {
            value = QVariant();  // a value that cannot be read is empty
        }
        // Called for unresolved names too, and outside the try block, so an exception from the
        // callback reaches the caller.
        bind(name, value);
    }
}

QString WrapToWidth(const QString& value, const QFont& font, int width)
{
    QStringList lines;
    const QStringList paragraphs = normalizedBreaks(value).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks between words where possible, and inside a word that is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it is set before the length is
            // read; at least 1 is used for a zero or negative width.
            line.setLineWidth(qMax(1, width));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    // Judged over all paragraphs: a short value comes back untouched, while "a\r\nb" makes two
    // lines and returns as "a\rb".
    if (lines.size() < 2)
        return value;
    return lines.join(QLatin1Char('\r'));
}
