/*
 * Converts between RTF and QTextDocument. Reading walks the bytes once with a stack of group
 * states: plain bytes collect in a buffer, and are decoded and inserted with the formatting on top
 * of the stack before that formatting can change. Font and colour tables fill on the way and are
 * looked up when text is inserted. Writing goes the other way: the body is built first,
 * registering fonts and colours in RtfTables, and the header with those tables is put in front at
 * the end.
 */
#include "platform/text/rtf.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextList>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <vector>

namespace {

// Code page of an RTF character set (\fcharset).
QByteArray codecOfCharset(int charset, int ansiCodePage)
{
    // The font's own character set wins; one not listed here, including -1 for none given, falls
    // back to the document's \ansicpg page. So a font without \fcharset in an \ansicpg936 file is
    // read as GBK.
    switch (charset) {
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: break;
    }
    switch (ansiCodePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 1251: return "windows-1251";
    default: return "windows-1252";
    }
}

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    int uc = 1;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0;  // twips
    bool bullet = false;  // a bulleted paragraph
};

// Where a group's content goes: into the document, into one of the two tables, or nowhere.
enum class Dest { Normal, FontTable, ColorTable, Skip };

// Everything a brace saves and restores. A nested group starts as a copy of the one around it, so
// it inherits formatting and destination, and its changes vanish when it closes.
struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Normal;
};

struct FontEntry {
    QString name;
    int charset = -1;
};

// One pass over the RTF bytes into a document. The buffered bytes_ belong to the state on top of
// the stack, so they must be flushed before that state is changed, pushed or popped.
class RtfReader {
public:
    RtfReader(const QByteArray& rtf, QTextDocument& doc) : s_(rtf), doc_(doc), cursor_(&doc) {}

    void run()
    {
        doc_.clear();
        cursor_ = QTextCursor(&doc_);
        // A base group below the outermost brace keeps g() valid even for text outside all braces.
        stack_.push_back(Group());
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '{') {
                // Flushing comes first, while the top of the stack still holds the font and format
                // these bytes were read under.
                flushBytes();
                ++pos_;
                stack_.push_back(stack_.back());
            } else if (c == '}') {
                flushBytes();
                ++pos_;
                endGroup();
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source only wrap the file; paragraphs come from \par or from
                // a backslash before the break.
                ++pos_;
            } else {
                ++pos_;
                byte(char(c));
            }
        }
        flushBytes();
        finish();
    }

private:
    Group& g() { return stack_.back(); }

    void endGroup()
    {
        // The base group is never popped, so surplus closing braces do no harm to the stack.
        if (stack_.size() > 1)
            stack_.pop_back();
    }

    // Handles what follows a backslash: a single symbol, or a word of letters with an optional
    // number and one optional blank. For example "\fs24 x" gives the word "fs" with 24, and x is
    // left as text.
    void controlWord()
    {
        ++pos_;
        if (pos_ >= s_.size())
            return;
        const char c = s_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\'': {
                // Hex bytes are buffered rather than decoded one by one, since a character may
                // need two: under GBK \'c4\'e3 is a single character. They go to rawByte, so an
                // encoded semicolon does not end a font entry.
                const QByteArray hex = s_.mid(pos_, 2);
                pos_ += 2;
                bool ok = false;
                const int v = hex.toInt(&ok, 16);
                if (ok)
                    rawByte(char(v));
                return;
            }
            case '*':
                // Marks a destination that readers may ignore. Nested groups inherit the skip, and
                // it ends with the closing brace.
                g().dest = Dest::Skip;
                return;
            case '~':
                text(QString(QChar(0xA0)));
                return;
            case '_':
                text(QStringLiteral("-"));
                return;
            case '-':
                return;
            case '\r':
            case '\n':
                flushBytes();
                paragraph();
                return;
            default:
                byte(c);  // \\ \{ \}
                return;
            }
        }
        const int start = pos_;
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        const QByteArray word = s_.mid(start, pos_ - start);
        bool hasArg = false;
        int arg = 0;
        int argStart = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            // hasArg stays false for a lone minus sign or a number too large for int, and arg is
            // then 0.
            arg = s_.mid(argStart, pos_ - argStart).toInt(&hasArg);
        }
        // Only one blank belongs to the control word; further blanks are text.
        if (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
        // Text read so far takes the formatting it was read in.
        flushBytes();
        apply(word, hasArg, arg);
    }

    // Carries out one control word. The order of the tests matters: table and skip destinations
    // return before the formatting words, so a \f inside the font table defines a font instead of
    // selecting one. Unknown words do nothing, and the text after them is still read.
    void apply(const QByteArray& w, bool hasArg, int arg)
    {
        Group& grp = g();
        if (w == "rtf" || w == "ansi")
            return;
        if (w == "ansicpg") {
            ansiCodePage_ = arg;
            return;
        }
        if (w == "fonttbl") {
            grp.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            grp.dest = Dest::ColorTable;
            colors_.clear();
            colorPending_ = QColor(0, 0, 0);
            colorSet_ = false;
            return;
        }
        // Groups whose text must not show up in the document. The skip covers everything nested in
        // them until their closing brace.
        static const QList<QByteArray> skipped = {
            "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr", "footerl", "footerr",
            "pntext", "pntxta", "pntxtb", "listtable", "listoverridetable", "themedata", "colorschememapping",
            "latentstyles", "datastore", "xmlnstbl", "rsidtbl", "generator", "mmathPr", "fldinst", "bkmkstart",
            "bkmkend", "field", "footnote", "annotation", "filetbl", "revtbl"};
        if (skipped.contains(w)) {
            flushBytes();
            grp.dest = Dest::Skip;
            return;
        }
        // Components gather in colorPending_ until a semicolon stores the colour.
        if (grp.dest == Dest::ColorTable) {
            if (w == "red")
                colorPending_.setRed(arg), colorSet_ = true;
            else if (w == "green")
                colorPending_.setGreen(arg), colorSet_ = true;
            else if (w == "blue")
                colorPending_.setBlue(arg), colorSet_ = true;
            return;
        }
        if (grp.dest == Dest::FontTable) {
            if (w == "f") {
                fontEntry_ = arg;
                fontBytes_.clear();
                fontName_.clear();
                fontCharset_ = -1;
            } else if (w == "fcharset") {
                fontCharset_ = arg;
            } else if (w == "u") {
                // Bytes before the escape are decoded first, which keeps the name's characters in
                // order.
                flushFontBytes();
                fontName_ += QChar(char16_t(arg < 0 ? arg + 65536 : arg));
                skipFallback(grp.chr.uc);
            }
            return;
        }
        // A bullet numbering ("{\*\pn\pnlvlblt ...}") is the paragraph's, the group around it.
        if (w == "pnlvlblt") {
            // The top of the stack is the \pn group itself and is popped at its closing brace, so
            // the flag goes to the group below, where the later \par finds it. This runs before
            // the Skip test because \* has already marked the \pn group as skipped.
            if (stack_.size() > 1)
                stack_[stack_.size() - 2].para.bullet = true;
            return;
        }
        if (grp.dest == Dest::Skip)
            return;
        if (w == "f") {
            flushBytes();
            grp.chr.font = arg;
        } else if (w == "fs") {
            // A missing, zero or negative size means the default of 12 points.
            grp.chr.halfPoints = hasArg && arg > 0 ? arg : 24;
        } else if (w == "b") {
            // A switch without a number turns on and one with 0 turns off: \b starts bold, \b0
            // ends it. The other switches work alike.
            grp.chr.bold = !hasArg || arg != 0;
        } else if (w == "i") {
            grp.chr.italic = !hasArg || arg != 0;
        } else if (w == "ul") {
            grp.chr.underline = !hasArg || arg != 0;
        } else if (w == "ulnone") {
            grp.chr.underline = false;
        } else if (w == "strike") {
            grp.chr.strike = !hasArg || arg != 0;
        } else if (w == "cf") {
            grp.chr.color = arg;
        } else if (w == "uc") {
            grp.chr.uc = qMax(0, arg);
        } else if (w == "u") {
            flushBytes();
            const int code = arg < 0 ? arg + 65536 : arg;
            text(QString(QChar(char16_t(code))));
            skipFallback(grp.chr.uc);
        } else if (w == "plain") {
            // The fallback count describes how the text is encoded, not how it looks, so it
            // survives the reset.
            const int uc = grp.chr.uc;
            grp.chr = CharState();
            grp.chr.uc = uc;
        } else if (w == "pard") {
            // Clears the bullet as well as alignment and indents; without \pard a paragraph
            // continues the previous one's settings.
            grp.para = ParaState();
        } else if (w == "ql") {
            grp.para.align = Qt::AlignLeft;
        } else if (w == "qr") {
            grp.para.align = Qt::AlignRight;
        } else if (w == "qc") {
            grp.para.align = Qt::AlignHCenter;
        } else if (w == "qj") {
            grp.para.align = Qt::AlignJustify;
        } else if (w == "li") {
            grp.para.left = arg;
        } else if (w == "ri") {
            grp.para.right = arg;
        } else if (w == "fi") {
            grp.para.first = arg;
        } else if (w == "par") {
            flushBytes();
            paragraph();
        } else if (w == "line") {
            flushBytes();
            text(QString(QChar::LineSeparator));
        } else if (w == "tab") {
            flushBytes();
            text(QStringLiteral("\t"));
        } else if (w == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (w == "endash") {
            text(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            text(QString(QChar(0x201D)));
        }
    }

    // Skips the fallback characters after "\u" (a "\'hh" counts as one).
    void skipFallback(int count)
    {
        while (count > 0 && pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                    pos_ += 4;
                } else {
                    return;  // a control word ends the fallback
                }
            } else {
                ++pos_;
            }
            --count;
        }
    }

    // Takes a literal character, for which a semicolon in either table ends an entry.
    void byte(char c)
    {
        if (g().dest == Dest::FontTable) {
            if (c == ';')
                fontEntryDone();
            else
                fontBytes_ += c;
            return;
        }
        if (g().dest == Dest::ColorTable) {
            if (c == ';') {
                // An entry without components is stored as an invalid colour, meaning the default.
                // In "\colortbl ;\red255\green0\blue0;" index 0 is that entry and \cf1 is red.
                colors_.append(colorSet_ ? colorPending_ : QColor());
                colorPending_ = QColor(0, 0, 0);
                colorSet_ = false;
            }
            return;
        }
        if (g().dest != Dest::Normal)
            return;
        rawByte(c);
    }

    // Takes a byte as pure content, with no meaning given to semicolons.
    void rawByte(char c)
    {
        if (g().dest == Dest::FontTable) {
            fontBytes_ += c;
            return;
        }
        if (g().dest != Dest::Normal)
            return;
        bytes_ += c;
    }

    void flushFontBytes()
    {
        if (fontBytes_.isEmpty())
            return;
        // A font name is encoded in the character set of its own entry, so decoding waits until
        // \fcharset has been read.
        QStringDecoder dec(codecOfCharset(fontCharset_, ansiCodePage_).constData());
        fontName_ += dec.isValid() ? QString(dec(fontBytes_)) : QString::fromLatin1(fontBytes_);
        fontBytes_.clear();
    }

    void fontEntryDone()
    {
        flushFontBytes();
        // An entry that never gave a \f number cannot be referred to and is dropped.
        if (fontEntry_ >= 0) {
            FontEntry e;
            e.charset = fontCharset_;
            e.name = fontName_.trimmed();
            fonts_.insert(fontEntry_, e);
        }
        fontEntry_ = -1;
        fontName_.clear();
    }

    void flushBytes()
    {
        if (bytes_.isEmpty())
            return;
        // An unknown font number yields an empty entry with charset -1, so the document's code
        // page decides. If no decoder exists for the page, each byte is taken as Latin-1.
        const FontEntry f = fonts_.value(g().chr.font);
        QStringDecoder dec(codecOfCharset(f.charset, ansiCodePage_).constData());
        const QString t = dec.isValid() ? QString(dec(bytes_)) : QString::fromLatin1(bytes_);
        bytes_.clear();
        text(t);
    }

    QTextCharFormat charFormat() const
    {
        const CharState& c = stack_.back().chr;
        QTextCharFormat f;
        const FontEntry fe = fonts_.value(c.font);
        if (!fe.name.isEmpty())
            f.setFontFamilies({fe.name});
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        // Index 0, an index outside the table and an entry without components all leave the colour
        // unset.
        if (c.color > 0 && c.color < colors_.size() && colors_[c.color].isValid())
            f.setForeground(colors_[c.color]);
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        const ParaState& p = stack_.back().para;
        QTextBlockFormat b;
        b.setAlignment(p.align);
        // 1440 twips make an inch, so dividing by 15 gives 96 units per inch: \li720 becomes a
        // margin of 48. DocumentToRtf multiplies by the same 15.
        b.setLeftMargin(p.left / 15.0);
        b.setRightMargin(p.right / 15.0);
        b.setTextIndent(p.first / 15.0);
        return b;
    }

    // Inserts decoded text with the current format, first making the paragraph break that an
    // earlier \par left waiting.
    void text(const QString& t)
    {
        if (stack_.back().dest != Dest::Normal || t.isEmpty())
            return;
        if (pendingParagraph_) {
            cursor_.insertBlock(blockFormat(), charFormat());
            pendingParagraph_ = false;
        }
        cursor_.insertText(t, charFormat());
        any_ = true;
    }

    void paragraph()
    {
        if (stack_.back().dest != Dest::Normal)
            return;
        // A break still waiting here means this paragraph is empty, and it has to be created now
        // to be kept: "a\par\par b" gives three blocks, the middle one empty.
        if (pendingParagraph_)
            cursor_.insertBlock(blockFormat(), charFormat());
        // Formats the block that is just ending, with the settings in force at its \par, which may
        // have changed since its first text.
        setBlockFormat();
        // The break is made when something follows, so a final paragraph
        // mark adds no empty paragraph.
        pendingParagraph_ = true;
        any_ = true;
    }

    void finish()
    {
        if (!pendingParagraph_ && any_)
            setBlockFormat();
    }

    // The current paragraph's format; a bulleted one joins the bullet list
    // of the paragraph before it, or starts one.
    void setBlockFormat()
    {
        cursor_.setBlockFormat(blockFormat());
        const QTextBlock block = cursor_.block();
        if (!stack_.back().para.bullet) {
            if (QTextList* list = block.textList())
                list->remove(block);
            return;
        }
        if (block.textList())
            return;
        const QTextBlock prev = block.previous();
        if (QTextList* list = prev.isValid() ? prev.textList() : nullptr) {
            list->add(block);
        } else {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            cursor_.createList(f);
        }
    }

    QByteArray s_;
    QTextDocument& doc_;
    QTextCursor cursor_;
    int pos_ = 0;
    // Never empty once run() has started; the last element is the current group.
    std::vector<Group> stack_;
    // Undecoded document bytes, all read under the same font and formatting.
    QByteArray bytes_;
    int ansiCodePage_ = 1252;
    QHash<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    int fontCharset_ = -1;
    QByteArray fontBytes_;
    QString fontName_;
    QVector<QColor> colors_;
    QColor colorPending_;
    bool colorSet_ = false;
    bool pendingParagraph_ = false;
    bool any_ = false;
};

// Writes text as pure ASCII, so the result does not depend on a code page. In a font name line
// breaks are dropped, elsewhere they become \line; carriage returns are dropped in both.
QByteArray escapeChars(const QString& text, bool fontName)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n' || u == QChar::LineSeparator) {
            out += fontName ? "" : "\\line ";
        } else if (u == '\r') {
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            out += "\\u";
            out += QByteArray::number(qint16(u));
            out += '?';
        }
    }
    return out;
}

} // namespace

bool IsRtfText(const QByteArray& bytes) { return bytes.trimmed().startsWith("{\\rtf"); }
bool IsRtfText(const QString& text) { return text.trimmed().startsWith(QLatin1String("{\\rtf")); }

void RtfToDocument(const QByteArray& rtf, QTextDocument& document)
{
    // Input without the RTF signature is taken as plain UTF-8 text.
    if (!IsRtfText(rtf)) {
        document.setPlainText(QString::fromUtf8(rtf));
        return;
    }
    RtfReader(rtf, document).run();
}

void RtfToDocument(const QString& rtf, QTextDocument& document)
{
    if (!IsRtfText(rtf)) {
        document.setPlainText(rtf);
        return;
    }
    // Characters beyond ASCII become "\u" escapes (with no fallback), so
    // the reader never takes them for bytes of a code page.
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar ch : rtf) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            bytes += char(u);
        else
            bytes += "{\\uc0\\u" + QByteArray::number(qint16(u)) + "}";
    }
    RtfReader(bytes, document).run();
}

QByteArray RtfEscapeText(const QString& text) { return escapeChars(text, false); }

// Returns the family's index in the font table, adding it on first use; the same family gives the
// same number again.
int RtfTables::Font(const QString& family)
{
    qsizetype i = fonts_.indexOf(family);
    if (i < 0) {
        fonts_ << family;
        i = fonts_.size() - 1;
    }
    return int(i);
}

int RtfTables::Color(const QColor& color)
{
    qsizetype i = colors_.indexOf(color);
    if (i < 0) {
        colors_ << color;
        i = colors_.size() - 1;
    }
    // Numbers start at 1 because Header writes an empty entry 0 for the default colour: the first
    // colour registered is \cf1.
    return int(i) + 1;
}

// Writes the tables as they stand, so it has to be called after the last Font or Color call. The
// outermost brace is left open for the caller to close after the body.
QByteArray RtfTables::Header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + escapeChars(fonts_[i], true) + ";}";
    out += "}";
    if (!colors_.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor& c : colors_)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ";";
        out += "}";
    }
    return out;
}

QByteArray DocumentToRtf(const QTextDocument& document)
{
    RtfTables tables;
    const QString defaultFamily = document.defaultFont().family();
    // Registered before any other font, so the default family gets index 0, which the header names
    // with \deff0.
    tables.Font(defaultFamily);
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        // Each paragraph starts from cleared settings, so only values that differ from the
        // defaults are written.
        body += "\\pard";
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight)
            body += "\\qr";
        else if (a & Qt::AlignHCenter)
            body += "\\qc";
        else if (a & Qt::AlignJustify)
            body += "\\qj";
        if (bf.leftMargin() != 0)
            body += "\\li" + QByteArray::number(qRound(bf.leftMargin() * 15));
        if (bf.rightMargin() != 0)
            body += "\\ri" + QByteArray::number(qRound(bf.rightMargin() * 15));
        if (bf.textIndent() != 0)
            body += "\\fi" + QByteArray::number(qRound(bf.textIndent() * 15));
        // A list item is a bulleted paragraph, as rich edits write one (the
        // runs that follow are groups: no blank ends the groups).
        if (block.textList())
            body += "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}";
        else
            body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const QStringList families = cf.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? defaultFamily : families.first();
            // A run without a point size takes the document font's size, or 9 if that has none
            // either, as with a font sized in pixels.
            double points = cf.fontPointSize();
            if (points <= 0)
                points = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 9;
            // Every run is a group of its own, so its formatting ends at the brace and nothing has
            // to be switched off. Sizes are in half-points: 10.5 points become \fs21.
            body += "{\\f" + QByteArray::number(tables.Font(family)) + "\\fs" + QByteArray::number(qRound(points * 2));
            if (cf.fontWeight() >= QFont::DemiBold)
                body += "\\b";
            if (cf.fontItalic())
                body += "\\i";
            if (cf.fontUnderline())
                body += "\\ul";
            if (cf.fontStrikeOut())
                body += "\\strike";
            if (cf.hasProperty(QTextFormat::ForegroundBrush))
                body += "\\cf" + QByteArray::number(tables.Color(cf.foreground().color()));
            // This blank ends the last control word; without it a run "5" after \fs21 would read
            // as \fs215.
            body += ' ';
            body += escapeChars(frag.text(), false);
            body += '}';
        }
        if (block.next().isValid())
            body += "\\par\r\n";
    }
    // The header comes last in time though first in the output, since the loop above filled its
    // tables. The last block gets its \par here, and the brace closes the group Header opened.
    return tables.Header() + "\\viewkind4\\uc1\r\n" + body + "\\par\r\n}";
}
