/*
 * Converts between QString and GBK, using Qt's codec when it is available and iconv when it is
 * not, and builds length limits and file decoding on that conversion. Byte counts come from
 * actually encoding the text, so they agree with what ToGbk produces. The remaining helpers
 * compare names and classify stored paths. No state is kept between calls.
 */
#include "platform/text/text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <iconv.h>

namespace {

QByteArray iconvConvert(const char* to, const char* from, const QByteArray& in, bool* ok)
{
    *ok = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // Two GBK bytes grow to at most three UTF-8 bytes and the other direction does not grow, so
    // this size leaves room to spare.
    out.resize(in.size() * 4 + 16);
    char* inbuf = const_cast<char*>(in.constData());
    size_t inleft = size_t(in.size());
    char* outbuf = out.data();
    size_t outleft = size_t(out.size());
    while (inleft > 0) {
        // iconv advances both pointers and both counts, so after a failure inbuf stands at the
        // offending byte and the loop resumes from there.
        if (iconv(cd, &inbuf, &inleft, &outbuf, &outleft) == size_t(-1)) {
            if (errno == E2BIG)
                break;
            // Skip one unconvertible input unit and mark it.
            if (outleft > 0) {
                *outbuf++ = '?';
                --outleft;
            }
            ++inbuf;
            --inleft;
        }
    }
    iconv_close(cd);
    // outleft is the unused tail; cutting it leaves just the bytes written.
    out.resize(out.size() - int(outleft));
    *ok = true;
    return out;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    QStringEncoder enc("GBK");
    if (enc.isValid()) {
        QByteArray out = enc.encode(text);
        if (!enc.hasError())
            return out;
        // Encode character by character so unmappable ones become '?'.
        out.clear();
        for (const QChar* p = text.constData(), *e = p + text.size(); p < e;) {
            // A surrogate pair is encoded as one unit, so a character outside the BMP yields one
            // '?', not two.
            const int n = (p->isHighSurrogate() && p + 1 < e) ? 2 : 1;
            // A fresh encoder for each character keeps one failure from marking later ones as
            // errors.
            QStringEncoder one("GBK");
            QByteArray b = one.encode(QStringView(p, n));
            out += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
            p += n;
        }
        return out;
    }
    bool ok = false;
    const QByteArray out = iconvConvert("GBK", "UTF-8", text.toUtf8(), &ok);
    return ok ? out : text.toLatin1();
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    if (dec.isValid())
        return dec.decode(bytes);
    bool ok = false;
    const QByteArray utf8 = iconvConvert("UTF-8", "GBK", bytes, &ok);
    return ok ? QString::fromUtf8(utf8) : QString::fromLatin1(bytes);
}

int GbkByteLength(const QString& text)
{
    return int(ToGbk(text).size());
}

// With "a中b" and maxBytes 3, the sizes 1 and 2 fit and "b" would make 4, so "a中" is returned; with
// maxBytes 2 only "a" is. A limit of zero or less gives an empty text.
QString LeftGbkBytes(const QString& text, int maxBytes)
{
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int len = GbkByteLength(text.mid(i, n));
        if (used + len > maxBytes)
            break;
        used += len;
        i += n;
    }
    return text.left(i);
}

bool IsValidUtf8(const QByteArray& bytes)
{
    // Invalid sequences decode to U+FFFD and do not survive the round trip.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QString DecodeTextFile(const QByteArray& bytes)
{
    QByteArray b = bytes;
    // The mark is removed before the encoding is chosen, so it reaches neither decoder.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return IsValidUtf8(b) ? QString::fromUtf8(b) : FromGbk(b);
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool SameTextTrimmed(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

int IndexOfTextTrimmed(const QStringList& list, const QString& value)
{
    for (int i = 0; i < list.size(); ++i)
        if (SameTextTrimmed(list.at(i), value))
            return i;
    return -1;
}

QString NormalizeSeparators(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool IsAbsoluteStoredPath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("\\\\")))
        return true;
    // "C:\a" passes, but "C:" and "C:a" do not, because a separator must follow the colon.
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':')
        && (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}
