#include "platform/rtf/rtf.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVector>

namespace {

constexpr int kTwipsPerPixel = 15;   // 1440 twips per inch at 96 pixels per inch
constexpr int kListIndentTwips = 360;
constexpr int kDefaultHalfPoints = 24;  // 12 points, the RTF default
constexpr int kMaxGroupDepth = 200;

// The code page of a font's character set, or 0 for "the document's".
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 0;  // symbol fonts: bytes as the document's
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

const char* codecNameOf(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "EUC-KR";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 874: return "windows-874";
    default: return "windows-1252";
    }
}

QString decodeBytes(const QByteArray& bytes, int codePage)
{
    QStringDecoder decoder(codecNameOf(codePage));
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

struct FontEntry {
    QString name;
    int charset = -1;
};

struct CharState {
    int font = -1;  // font number; -1: the default font
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;  // colour table index; 0 = automatic
    int uc = 1;     // fallback characters after \uN
};

enum class ListKind { None, Bullet, Decimal };

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int firstIndent = 0;  // twips
    int leftIndent = 0;
    int rightIndent = 0;
    ListKind list = ListKind::None;
};

enum class Destination { Text, Skip, FontTable, ColorTable, ListNumbering };

struct GroupState {
    CharState ch;
    ParaState para;
    Destination dest = Destination::Text;
};

bool isSkippedDestination(const QString& word)
{
    static const QStringList words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict"), QStringLiteral("object"),
        QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("headerl"), QStringLiteral("headerr"),
        QStringLiteral("headerf"), QStringLiteral("footerl"), QStringLiteral("footerr"), QStringLiteral("footerf"),
        QStringLiteral("footnote"), QStringLiteral("pntext"), QStringLiteral("listtext"), QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
        QStringLiteral("nonshppict"), QStringLiteral("shppict"), QStringLiteral("shp"), QStringLiteral("fldinst"),
        QStringLiteral("generator"), QStringLiteral("panose"), QStringLiteral("falt"), QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"), QStringLiteral("annotation"), QStringLiteral("atnid"), QStringLiteral("atnauthor")};
    return words.contains(word);
}

class RtfReader {
public:
    RtfReader(const QString& input, bool rawBytes, QTextDocument& document)
        : in_(input), rawBytes_(rawBytes), doc_(document), cursor_(&document)
    {
    }

    void run()
    {
        doc_.clear();
        cursor_ = QTextCursor(&doc_);
        const int n = int(in_.size());
        while (pos_ < n) {
            const QChar c = in_.at(pos_);
            if (c == QLatin1Char('{')) {
                ++pos_;
                flushBytes();
                openGroup();
            } else if (c == QLatin1Char('}')) {
                ++pos_;
                flushBytes();
                closeGroup();
                if (stack_.isEmpty() && seenRoot_)
                    break;
            } else if (c == QLatin1Char('\\')) {
                ++pos_;
                controlWord();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++pos_;
            } else {
                ++pos_;
                if (skipping())
                    continue;
                if (c.unicode() >= 0x80 && rawBytes_)
                    addByte(char(c.unicode()));
                else
                    addChar(c);
            }
        }
        flushBytes();
        finishParagraph(true);
    }

private:
    const QString in_;
    const bool rawBytes_;
    QTextDocument& doc_;
    QTextCursor cursor_;
    int pos_ = 0;
    bool seenRoot_ = false;
    GroupState state_;
    QList<GroupState> stack_;
    int skipDepth_ = 0;  // depth of the outermost skipped group, 0 when none
    bool starPending_ = false;
    int ucSkip_ = 0;  // fallback characters still to skip
    int docCodePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    QString fontName_;           // the entry's name so far
    QByteArray fontNameBytes_;   // its bytes not decoded yet
    QVector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    QByteArray pendingBytes_;
    bool paragraphHasContent_ = false;
    QTextList* list_ = nullptr;
    ListKind listKind_ = ListKind::None;
    bool firstBlock_ = true;

    bool skipping() const { return skipDepth_ > 0 || state_.dest == Destination::Skip; }

    void openGroup()
    {
        if (stack_.size() >= kMaxGroupDepth) {
            // Too deep to be a document: skip the rest of this group.
            stack_.append(state_);
            if (skipDepth_ == 0)
                skipDepth_ = int(stack_.size());
            return;
        }
        seenRoot_ = true;
        stack_.append(state_);
        starPending_ = false;
        ucSkip_ = 0;
    }

    void closeGroup()
    {
        if (state_.dest == Destination::FontTable && fontEntry_ >= 0)
            endFontEntry();
        if (stack_.isEmpty())
            return;
        if (skipDepth_ > 0 && int(stack_.size()) == skipDepth_)
            skipDepth_ = 0;
        state_ = stack_.takeLast();
        ucSkip_ = 0;
    }

    // The code page text bytes of the current font are written in.
    int currentCodePage() const
    {
        const int font = state_.ch.font >= 0 ? state_.ch.font : defaultFont_;
        const auto it = fonts_.constFind(font);
        if (it != fonts_.constEnd()) {
            const int cp = codePageOfCharset(it->charset);
            if (cp != 0)
                return cp;
        }
        return docCodePage_;
    }

    void addByte(char b)
    {
        if (consumeFallback())
            return;
        if (state_.dest == Destination::FontTable) {
            fontNameBytes_.append(b);
            return;
        }
        if (state_.dest != Destination::Text)
            return;
        pendingBytes_.append(b);
    }

    void flushBytes()
    {
        if (pendingBytes_.isEmpty())
            return;
        const QString text = decodeBytes(pendingBytes_, currentCodePage());
        pendingBytes_.clear();
        insertText(text);
    }

    bool consumeFallback()
    {
        if (ucSkip_ > 0) {
            --ucSkip_;
            return true;
        }
        return false;
    }

    void addChar(QChar c)
    {
        if (consumeFallback())
            return;
        switch (state_.dest) {
        case Destination::FontTable:
            if (c == QLatin1Char(';')) {
                endFontEntry();
            } else if (fontEntry_ >= 0) {
                flushFontNameBytes();
                fontName_ += c;
            }
            return;
        case Destination::ColorTable:
            if (c == QLatin1Char(';')) {
                colors_.append(colorSet_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorSet_ = false;
            }
            return;
        case Destination::Text:
            flushBytes();
            insertText(QString(c));
            return;
        default:
            return;
        }
    }

    void flushFontNameBytes()
    {
        if (fontNameBytes_.isEmpty() || fontEntry_ < 0)
            return;
        const int cp = codePageOfCharset(fonts_[fontEntry_].charset);
        fontName_ += decodeBytes(fontNameBytes_, cp != 0 ? cp : docCodePage_);
        fontNameBytes_.clear();
    }

    void endFontEntry()
    {
        if (fontEntry_ < 0)
            return;
        flushFontNameBytes();
        fonts_[fontEntry_].name = fontName_.trimmed();
        fontName_.clear();
        fontNameBytes_.clear();
        fontEntry_ = -1;
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        const int font = state_.ch.font >= 0 ? state_.ch.font : defaultFont_;
        const auto it = fonts_.constFind(font);
        if (it != fonts_.constEnd() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        f.setFontPointSize(state_.ch.halfPoints / 2.0);
        f.setFontWeight(state_.ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state_.ch.italic);
        f.setFontUnderline(state_.ch.underline);
        f.setFontStrikeOut(state_.ch.strike);
        if (state_.ch.color > 0 && state_.ch.color < colors_.size() && colors_.at(state_.ch.color).isValid())
            f.setForeground(colors_.at(state_.ch.color));
        return f;
    }

    void insertText(const QString& text)
    {
        if (text.isEmpty() || state_.dest != Destination::Text || skipDepth_ > 0)
            return;
        if (!paragraphHasContent_)
            cursor_.setBlockCharFormat(charFormat());
        cursor_.insertText(text, charFormat());
        paragraphHasContent_ = true;
    }

    // Gives the paragraph being written its format; `last` ends the document.
    void finishParagraph(bool last)
    {
        if (last && !paragraphHasContent_ && !firstBlock_ && cursor_.block().length() <= 1) {
            // A final "\par" ends the last paragraph; it opens no new one.
            QTextCursor c = cursor_;
            c.deletePreviousChar();
            return;
        }
        const ParaState& p = state_.para;
        QTextBlockFormat bf;
        bf.setAlignment(p.alignment);
        if (p.list == ListKind::None) {
            bf.setLeftMargin(qMax(0, p.leftIndent) / double(kTwipsPerPixel));
            bf.setTextIndent(p.firstIndent / double(kTwipsPerPixel));
        } else {
            bf.setLeftMargin(qMax(0, p.leftIndent - kListIndentTwips) / double(kTwipsPerPixel));
        }
        bf.setRightMargin(qMax(0, p.rightIndent) / double(kTwipsPerPixel));
        if (!paragraphHasContent_)
            cursor_.setBlockCharFormat(charFormat());
        cursor_.setBlockFormat(bf);
        if (p.list != ListKind::None) {
            if (list_ && listKind_ == p.list) {
                list_->add(cursor_.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
                lf.setIndent(1);
                list_ = cursor_.createList(lf);
                listKind_ = p.list;
            }
        } else {
            list_ = nullptr;
            listKind_ = ListKind::None;
        }
        if (!last) {
            cursor_.insertBlock(QTextBlockFormat(), charFormat());
            paragraphHasContent_ = false;
            firstBlock_ = false;
        }
    }

    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    static bool isLetter(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }

    void controlWord()
    {
        const int n = int(in_.size());
        if (pos_ >= n)
            return;
        const QChar c = in_.at(pos_);
        if (!isLetter(c)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const int start = pos_;
        while (pos_ < n && isLetter(in_.at(pos_)))
            ++pos_;
        const QString word = in_.mid(start, pos_ - start);
        bool hasParam = false;
        int param = 0;
        if (pos_ < n && (in_.at(pos_) == QLatin1Char('-') || in_.at(pos_).isDigit())) {
            const int numStart = pos_;
            if (in_.at(pos_) == QLatin1Char('-'))
                ++pos_;
            while (pos_ < n && in_.at(pos_).isDigit() && pos_ - numStart < 11)
                ++pos_;
            while (pos_ < n && in_.at(pos_).isDigit())
                ++pos_;  // absurdly long numbers are cut
            bool ok = false;
            const qlonglong v = in_.mid(numStart, qMin(pos_ - numStart, 11)).toLongLong(&ok);
            hasParam = ok;
            param = int(qBound(qlonglong(INT_MIN), v, qlonglong(INT_MAX)));
        }
        if (pos_ < n && in_.at(pos_) == QLatin1Char(' '))
            ++pos_;
        if (word == QLatin1String("bin")) {
            flushBytes();
            pos_ = qMin(n, pos_ + qMax(0, param));
            return;
        }
        if (word != QLatin1String("u") && ucSkip_ > 0 && state_.dest == Destination::Text) {
            // A control word stands for one fallback character.
            --ucSkip_;
            return;
        }
        applyWord(word, hasParam, param);
    }

    void controlSymbol(QChar c)
    {
        switch (c.unicode()) {
        case '\'': {
            const int n = int(in_.size());
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < n) {
                const int d = hexDigit(in_.at(pos_));
                if (d < 0)
                    break;
                value = value * 16 + d;
                ++digits;
                ++pos_;
            }
            if (skipping())
                return;
            if (digits > 0)
                addByte(char(value));
            return;
        }
        case '*':
            starPending_ = true;
            return;
        case '\\':
        case '{':
        case '}':
            if (!skipping())
                addChar(c);
            return;
        case '~':
            if (!skipping())
                addChar(QChar(0x00A0));
            return;
        case '_':
            if (!skipping())
                addChar(QChar(0x2011));
            return;
        case '-':
            return;  // optional hyphen
        case '\r':
        case '\n':
            applyWord(QStringLiteral("par"), false, 0);
            return;
        default:
            return;
        }
    }

    // The numbering group sets the list of the paragraph it stands in, which
    // keeps it after the group closes.
    void setParagraphList(ListKind kind)
    {
        state_.para.list = kind;
        if (!stack_.isEmpty())
            stack_.last().para.list = kind;
    }

    void setDestinationSkip()
    {
        if (skipDepth_ == 0)
            skipDepth_ = int(stack_.size());
    }

    void applyWord(const QString& w, bool hasParam, int param)
    {
        const bool star = starPending_;
        starPending_ = false;
        if (skipDepth_ > 0)
            return;
        // Destinations.
        if (w == QLatin1String("fonttbl")) {
            flushBytes();
            state_.dest = Destination::FontTable;
            return;
        }
        if (w == QLatin1String("colortbl")) {
            flushBytes();
            state_.dest = Destination::ColorTable;
            colors_.clear();
            return;
        }
        if (w == QLatin1String("pn")) {
            flushBytes();
            state_.dest = Destination::ListNumbering;
            if (state_.para.list == ListKind::None)
                setParagraphList(ListKind::Bullet);
            return;
        }
        if (isSkippedDestination(w)) {
            flushBytes();
            setDestinationSkip();
            return;
        }
        if (star && !isKnownWord(w)) {
            flushBytes();
            setDestinationSkip();
            return;
        }
        if (state_.dest == Destination::FontTable) {
            if (w == QLatin1String("f") && hasParam) {
                if (fontEntry_ >= 0)
                    endFontEntry();
                fontEntry_ = param;
                fonts_[param] = FontEntry{};
                fontName_.clear();
                fontNameBytes_.clear();
            } else if (w == QLatin1String("fcharset") && hasParam && fontEntry_ >= 0) {
                fonts_[fontEntry_].charset = param;
            }
            return;
        }
        if (state_.dest == Destination::ColorTable) {
            int* part = w == QLatin1String("red")     ? &red_
                        : w == QLatin1String("green") ? &green_
                        : w == QLatin1String("blue")  ? &blue_
                                                      : nullptr;
            if (part) {
                *part = qBound(0, param, 255);
                colorSet_ = true;
            }
            return;
        }
        if (state_.dest == Destination::ListNumbering) {
            if (w == QLatin1String("pnlvlblt"))
                setParagraphList(ListKind::Bullet);
            else if (w == QLatin1String("pnlvlbody") || w == QLatin1String("pndec"))
                setParagraphList(ListKind::Decimal);
            return;
        }
        // Header words.
        if (w == QLatin1String("ansicpg") && hasParam) {
            docCodePage_ = param;
            return;
        }
        if (w == QLatin1String("deff") && hasParam) {
            defaultFont_ = param;
            return;
        }
        // Character formatting.
        const bool on = !hasParam || param != 0;
        if (w == QLatin1String("plain")) {
            flushBytes();
            const int uc = state_.ch.uc;
            state_.ch = CharState{};
            state_.ch.uc = uc;
            return;
        }
        if (w == QLatin1String("f") && hasParam) { flushBytes(); state_.ch.font = param; return; }
        if (w == QLatin1String("fs") && hasParam) { flushBytes(); state_.ch.halfPoints = param > 0 ? qMin(param, 3276) : kDefaultHalfPoints; return; }
        if (w == QLatin1String("b")) { flushBytes(); state_.ch.bold = on; return; }
        if (w == QLatin1String("i")) { flushBytes(); state_.ch.italic = on; return; }
        if (w == QLatin1String("ul")) { flushBytes(); state_.ch.underline = on; return; }
        if (w == QLatin1String("uld") || w == QLatin1String("uldb") || w == QLatin1String("ulw")) { flushBytes(); state_.ch.underline = on; return; }
        if (w == QLatin1String("ulnone")) { flushBytes(); state_.ch.underline = false; return; }
        if (w == QLatin1String("strike")) { flushBytes(); state_.ch.strike = on; return; }
        if (w == QLatin1String("cf") && hasParam) { flushBytes(); state_.ch.color = param; return; }
        if (w == QLatin1String("uc") && hasParam) { state_.ch.uc = qBound(0, param, 10); return; }
        if (w == QLatin1String("u") && hasParam) {
            flushBytes();
            const int code = param < -32768 || param > 65535 ? 0xFFFD : param < 0 ? param + 65536 : param;
            insertText(QString(QChar(char16_t(code))));
            ucSkip_ = state_.ch.uc;
            return;
        }
        // Paragraph formatting.
        if (w == QLatin1String("pard")) { flushBytes(); state_.para = ParaState{}; return; }
        if (w == QLatin1String("ql")) { state_.para.alignment = Qt::AlignLeft; return; }
        if (w == QLatin1String("qc")) { state_.para.alignment = Qt::AlignHCenter; return; }
        if (w == QLatin1String("qr")) { state_.para.alignment = Qt::AlignRight; return; }
        if (w == QLatin1String("qj")) { state_.para.alignment = Qt::AlignJustify; return; }
        if (w == QLatin1String("fi") && hasParam) { state_.para.firstIndent = param; return; }
        if (w == QLatin1String("li") && hasParam) { state_.para.leftIndent = param; return; }
        if (w == QLatin1String("ri") && hasParam) { state_.para.rightIndent = param; return; }
        if (w == QLatin1String("ls") && hasParam) { state_.para.list = ListKind::Bullet; return; }
        // Breaks and special characters.
        if (w == QLatin1String("par") || w == QLatin1String("sect")) {
            if (state_.dest != Destination::Text)
                return;
            flushBytes();
            finishParagraph(false);
            return;
        }
        if (w == QLatin1String("line")) { addChar(QChar(QChar::LineSeparator)); return; }
        if (w == QLatin1String("tab")) { addChar(QLatin1Char('\t')); return; }
        if (w == QLatin1String("emdash")) { addChar(QChar(0x2014)); return; }
        if (w == QLatin1String("endash")) { addChar(QChar(0x2013)); return; }
        if (w == QLatin1String("bullet")) { addChar(QChar(0x2022)); return; }
        if (w == QLatin1String("lquote")) { addChar(QChar(0x2018)); return; }
        if (w == QLatin1String("rquote")) { addChar(QChar(0x2019)); return; }
        if (w == QLatin1String("ldblquote")) { addChar(QChar(0x201C)); return; }
        if (w == QLatin1String("rdblquote")) { addChar(QChar(0x201D)); return; }
    }

    static bool isKnownWord(const QString& w)
    {
        return w == QLatin1String("pn") || w == QLatin1String("fonttbl") || w == QLatin1String("colortbl");
    }
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
QByteArray gbkOf(QStringView ch)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        return {};
    QByteArray b = enc.encode(ch);
    if (enc.hasError() || b.isEmpty())
        return {};
    if (b == "?" && ch != u"?")
        return {};
    return b;
}

void appendEscaped(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n' || u == QChar::ParagraphSeparator) {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            const int len = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
            const QStringView piece = QStringView(text).mid(i, len);
            const QByteArray gbk = len == 1 ? gbkOf(piece) : QByteArray();
            if (!gbk.isEmpty()) {
                for (char b : gbk)
                    out += QByteArray("\\'") + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
            } else {
                for (qsizetype k = 0; k < len; ++k) {
                    const int v = int(piece.at(k).unicode());
                    out += "\\u" + QByteArray::number(v > 32767 ? v - 65536 : v) + '?';
                }
            }
            i += len - 1;
        }
    }
}

struct RunLook {
    int font = 0;
    int halfPoints = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument& doc) : doc_(doc)
    {
        const QFont f = doc.defaultFont();
        defaultFamily_ = f.families().value(0, f.family());
        defaultHalfPoints_ = f.pointSizeF() > 0 ? qRound(f.pointSizeF() * 2) : 20;
        tables_.Font(defaultFamily_);
    }

    QByteArray write()
    {
        // Fonts and colours first: the body refers to them by number.
        QByteArray body;
        RunLook look;
        look.halfPoints = -1;
        bool first = true;
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
            if (!first)
                body += "\\par\n";
            first = false;
            writeParagraph(body, block, look);
        }
        QByteArray out = tables_.Header();
        out += "\\viewkind4\\uc1";
        out += body;
        out += "\\par\n}\n";
        return out;
    }

private:
    const QTextDocument& doc_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 20;
    RtfTables tables_;

    int fontIndex(const QString& family) { return tables_.Font(family.isEmpty() ? defaultFamily_ : family); }

    int colorIndex(const QTextCharFormat& f)
    {
        return f.foreground().style() == Qt::NoBrush ? 0 : tables_.Color(f.foreground().color());
    }

    RunLook lookOf(const QTextCharFormat& f)
    {
        RunLook l;
        const QStringList families = f.fontFamilies().toStringList();
        l.font = fontIndex(families.value(0));
        l.halfPoints = f.fontPointSize() > 0 ? qRound(f.fontPointSize() * 2) : defaultHalfPoints_;
        l.color = colorIndex(f);
        l.bold = f.fontWeight() >= QFont::DemiBold;
        l.italic = f.fontItalic();
        l.underline = f.fontUnderline();
        l.strike = f.fontStrikeOut();
        return l;
    }

    static void switchTo(QByteArray& out, RunLook& cur, const RunLook& next)
    {
        QByteArray words;
        if (cur.font != next.font) words += "\\f" + QByteArray::number(next.font);
        if (cur.halfPoints != next.halfPoints) words += "\\fs" + QByteArray::number(next.halfPoints);
        if (cur.color != next.color) words += "\\cf" + QByteArray::number(next.color);
        if (cur.bold != next.bold) words += next.bold ? "\\b" : "\\b0";
        if (cur.italic != next.italic) words += next.italic ? "\\i" : "\\i0";
        if (cur.underline != next.underline) words += next.underline ? "\\ul" : "\\ulnone";
        if (cur.strike != next.strike) words += next.strike ? "\\strike" : "\\strike0";
        if (!words.isEmpty())
            out += words + ' ';
        cur = next;
    }

    void writeParagraph(QByteArray& out, const QTextBlock& block, RunLook& look)
    {
        const QTextBlockFormat bf = block.blockFormat();
        out += "\\pard";
        QTextList* list = block.textList();
        if (list) {
            const bool bullet = list->format().style() == QTextListFormat::ListDisc ||
                                list->format().style() == QTextListFormat::ListCircle ||
                                list->format().style() == QTextListFormat::ListSquare;
            if (bullet)
                out += "{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}";
            else
                out += "{\\pntext\\f0 " + QByteArray::number(list->itemNumber(block) + 1) +
                       ".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
        }
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & (Qt::AlignRight | Qt::AlignTrailing))
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        int li = qRound(bf.leftMargin() * kTwipsPerPixel);
        int fi = qRound(bf.textIndent() * kTwipsPerPixel);
        if (list) {
            li += kListIndentTwips;
            fi = -kListIndentTwips;
        }
        if (fi != 0) out += "\\fi" + QByteArray::number(fi);
        if (li != 0) out += "\\li" + QByteArray::number(li);
        const int ri = qRound(bf.rightMargin() * kTwipsPerPixel);
        if (ri != 0) out += "\\ri" + QByteArray::number(ri);
        out += ' ';
        bool wroteText = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            switchTo(out, look, lookOf(frag.charFormat()));
            appendEscaped(out, frag.text());
            wroteText = true;
        }
        if (!wroteText)
            switchTo(out, look, lookOf(block.charFormat()));
    }
};

}  // namespace

bool IsRtfText(const QByteArray& bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

bool IsRtfText(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

void ReadRtf(const QByteArray& rtf, QTextDocument& document)
{
    if (!IsRtfText(rtf) && !rtf.isEmpty()) {
        document.setPlainText(QString::fromUtf8(rtf));
        return;
    }
    RtfReader(QString::fromLatin1(rtf), true, document).run();
}

void ReadRtf(const QString& rtf, QTextDocument& document)
{
    if (!IsRtfText(rtf) && !rtf.isEmpty()) {
        document.setPlainText(rtf);
        return;
    }
    RtfReader(rtf, false, document).run();
}

QByteArray RtfEscapeText(const QString& text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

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
    return int(i) + 1;
}

QByteArray RtfTables::Header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        // A font name is one line.
        appendEscaped(out, QString(fonts_.at(i)).remove(QLatin1Char('\n')).remove(QChar(QChar::LineSeparator)));
        out += ";}";
    }
    out += "}\n";
    if (!colors_.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor& c : colors_)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += "}\n";
    }
    return out;
}

QByteArray WriteRtf(const QTextDocument& document)
{
    return RtfWriter(document).write();
}

void LoadRichText(QTextDocument& document, const QString& stored)
{
    if (IsRtfText(stored))
        ReadRtf(stored, document);
    else
        document.setPlainText(stored);
}

QString RichTextToPlainText(const QString& stored)
{
    if (!IsRtfText(stored))
        return stored;
    QTextDocument doc;
    ReadRtf(stored, doc);
    return doc.toPlainText();
}

QString RichTextToHtml(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    QTextDocument doc;
    LoadRichText(doc, stored);
    return doc.toHtml();
}
