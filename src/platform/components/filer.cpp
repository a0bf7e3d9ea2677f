/*
 * Converts single property values to and from a tagged binary form: one type byte, then a payload
 * whose multi-byte numbers are little-endian. TValueWriter appends to buf_ and picks the tag from
 * the value's size or content. TValueReader walks data_ with the cursor pos_; the tag must be
 * consumed first with readValueType and then handed to the read...Value method that takes the
 * payload. Bounds are checked through need before bytes are touched, and bad input ends in an
 * EReadError. Free functions at the top convert between double, the ten-byte extended format and
 * day-count dates for both classes.
 */
#include "platform/components/filer.h"

#include "platform/components/components.h"
#include "platform/text/text.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

bool isAscii(const QByteArray& b)
{
    for (char c : b)
        if (quint8(c) >= 0x80)
            return false;
    return true;
}

// The order decides ambiguous input: bytes that form valid UTF-8 are taken as UTF-8, and GBK is
// tried only when that check fails. Pure ASCII reads the same either way, so it takes the short
// path.
QString decodeAnsi(const QByteArray& b)
{
    if (isAscii(b))
        return QString::fromLatin1(b);
    if (IsValidUtf8(b))
        return QString::fromUtf8(b);
    return FromGbk(b);
}

// UTF-8 bytes of `s`, at most `maxBytes`, never splitting a character.
QByteArray utf8Prefix(const QString& s, int maxBytes)
{
    QByteArray b = s.toUtf8();
    if (b.size() <= maxBytes)
        return b;
    int n = maxBytes;
    // Steps back while the first dropped byte is a continuation byte (10xxxxxx), so the cut lands
    // on a character start. With 128 two-byte characters and a limit of 255, b[255] is a
    // continuation byte, n becomes 254 and 127 whole characters remain.
    while (n > 0 && (quint8(b[n]) & 0xC0) == 0x80)
        --n;
    return b.left(n);
}

} // namespace

// ---------------------------------------------------------------- extended

void DoubleToExtended(double value, quint8 out[10])
{
    const quint64 bits = std::bit_cast<quint64>(value);
    const quint16 sign = quint16(bits >> 63);
    const int exp = int((bits >> 52) & 0x7FF);
    const quint64 frac = bits & ((quint64(1) << 52) - 1);
    quint64 mant = 0;
    int e = 0;
    if (exp == 0 && frac == 0) {
        mant = 0;
        e = 0;
    } else if (exp == 0x7FF) {
        // Infinity and NaN share this path: a zero fraction leaves only bit 63 set, which
        // ExtendedToDouble recognises as infinity.
        mant = (quint64(1) << 63) | (frac << 11);
        e = 0x7FFF;
    } else if (exp == 0) {
        // Subnormal double: frac * 2^-1074, normalised for the extended.
        const int lz = std::countl_zero(frac);
        // Extended has exponent range to spare, so the value becomes a normal number. The smallest
        // double, frac = 1, has lz = 63, which gives mantissa 2^63 and e = 15309.
        mant = frac << lz;
        e = (63 - lz) - 1074 + 16383;
    } else {
        mant = (quint64(1) << 63) | (frac << 11);
        e = exp - 1023 + 16383;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = quint8(mant >> (8 * i));
    const quint16 se = quint16((sign << 15) | quint16(e));
    out[8] = quint8(se);
    out[9] = quint8(se >> 8);
}

// Narrows 64 mantissa bits to 53, rounding to nearest with ties to even. Values too large for a
// double become infinity and values too small become a signed zero.
double ExtendedToDouble(const quint8 in[10])
{
    quint64 m = 0;
    for (int i = 0; i < 8; ++i)
        m |= quint64(in[i]) << (8 * i);
    const quint16 se = quint16(in[8] | (in[9] << 8));
    const quint64 sign = quint64(se >> 15) << 63;
    const int e = se & 0x7FFF;
    const quint64 expMask = quint64(0x7FF) << 52;
    if (e == 0x7FFF) {
        // Infinity is exactly bit 63 and nothing else; every other mantissa under this exponent is
        // treated as NaN.
        if ((m & ~(quint64(1) << 63)) == 0 && (m >> 63))
            return std::bit_cast<double>(sign | expMask);
        // NaN: keep the top payload bits, quiet.
        quint64 frac = ((m >> 11) & ((quint64(1) << 52) - 1)) | (quint64(1) << 51);
        return std::bit_cast<double>(sign | expMask | frac);
    }
    // Must come before the normalisation below: with m equal to zero the leading-zero count would
    // be 64, and shifting by 64 is undefined.
    if (m == 0)
        return std::bit_cast<double>(sign);
    if (e != 0 && !(m >> 63))
        return std::bit_cast<double>(expMask | (quint64(1) << 51)); // unnormal: invalid
    // value = m * 2^(E - 63)
    int E = (e == 0 ? 1 : e) - 16383;
    // Brings denormal input to the same shape as normal input, with bit 63 set. From here on the
    // value is m * 2^(E - 63) with E as its true binary exponent.
    const int lz = std::countl_zero(m);
    m <<= lz;
    E -= lz;
    if (E > 1023)
        return std::bit_cast<double>(sign | expMask);
    if (E >= -1022) {
        // The low 11 bits do not fit; 0x400 is exactly half a unit, and then only an odd mantissa
        // is raised.
        quint64 mant = m >> 11;
        const quint64 rem = m & 0x7FF;
        if (rem > 0x400 || (rem == 0x400 && (mant & 1)))
            ++mant;
        // Rounding up a mantissa of all ones carries to 2^53, one bit too many. Halving it and
        // raising the exponent keeps the value, and may push it past the largest double.
        if (mant == (quint64(1) << 53)) {
            mant >>= 1;
            ++E;
            if (E > 1023)
                return std::bit_cast<double>(sign | expMask);
        }
        return std::bit_cast<double>(sign | (quint64(E + 1023) << 52) | (mant & ((quint64(1) << 52) - 1)));
    }
    // Subnormal result: k * 2^-1074 with k = m * 2^(E - 63 + 1074).
    const int s = -1011 - E; // > 11
    quint64 k = 0;
    bool roundUp = false;
    // A shift by 64 or more is undefined, hence the separate cases. For s above 64 the value is
    // below half of the smallest subnormal, so k stays 0 and only the sign survives.
    if (s < 64) {
        k = m >> s;
        const quint64 rem = m & ((quint64(1) << s) - 1);
        const quint64 half = quint64(1) << (s - 1);
        roundUp = rem > half || (rem == half && (k & 1));
    } else if (s == 64) {
        const quint64 half = quint64(1) << 63;
        roundUp = m > half; // tie rounds to the even k = 0
    }
    if (roundUp)
        ++k; // k == 2^52 yields the smallest normal number
    return std::bit_cast<double>(sign | k);
}

// Returns days since 1899-12-30 with the time of day as the fraction. The fraction always points
// away from zero, so it counts forward in time on both sides of the base date.
double DateTimeToDelphi(const QDateTime& dt)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), dt.timeSpec());
    const qint64 ms = base.msecsTo(dt);
    // Whole days (rounded down) and the time of day; before the base date the
    // value is the negative day number minus the time-of-day fraction.
    qint64 days = ms / 86400000;
    // Integer division truncates toward zero, so negative remainders need one more day down. For
    // 1899-12-29 06:00, ms is -64800000, days goes from 0 to -1, frac is 0.25 and the result is
    // -1.25.
    if (ms % 86400000 < 0)
        --days;
    const double frac = double(ms - days * 86400000) / 86400000.0;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime DelphiToDateTime(double value)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // Undoes DateTimeToDelphi: truncation, not floor, separates the day, and the fraction is added
    // forward whatever the sign. -1.25 gives day -1 plus 6 hours. Rounding to whole milliseconds
    // absorbs the inexact binary fraction.
    const double days = std::trunc(value);
    const double frac = std::fabs(value - days);
    return base.addDays(qint64(days)).addMSecs(qint64(std::llround(frac * 86400000.0)));
}

// ---------------------------------------------------------------- writer

void TValueWriter::writeInt16Raw(qint16 v)
{
    const quint16 u = quint16(v);
    const char b[2] = {char(u), char(u >> 8)};
    buf_.append(b, 2);
}

void TValueWriter::writeInt32Raw(qint32 v)
{
    const quint32 u = quint32(v);
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    buf_.append(b, 4);
}

void TValueWriter::writeInt64Raw(qint64 v)
{
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char(quint64(v) >> (8 * i));
    buf_.append(b, 8);
}

// n counts UTF-16 code units, not characters, so a surrogate pair takes two units and four bytes.
void TValueWriter::writeUtf16Raw(const QChar* text, qsizetype n)
{
    const qsizetype at = buf_.size();
    buf_.resize(at + 2 * n);
    char* out = buf_.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
}

// The length is a single byte, so text longer than 255 UTF-8 bytes is cut at a character boundary
// without an error.
void TValueWriter::writeShortStr(const QString& s)
{
    const QByteArray b = utf8Prefix(s, 255);
    writeByte(quint8(b.size()));
    buf_.append(b);
}

// Uses the narrowest signed tag that holds the value: 100 takes vaInt8, 200 takes vaInt16 with
// bytes C8 00. Readers must therefore accept every integer width, as readIntegerValue does.
void TValueWriter::writeInteger(qint64 v)
{
    if (v >= -128 && v <= 127) {
        writeByte(vaInt8);
        writeByte(quint8(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        writeByte(vaInt16);
        writeInt16Raw(qint16(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        writeByte(vaInt32);
        writeInt32Raw(qint32(v));
    } else {
        writeByte(vaInt64);
        writeInt64Raw(v);
    }
}

// These four words have tags of their own and carry no text. Case is ignored here, so "true" comes
// back from readIdent as "True".
void TValueWriter::writeIdent(const QString& ident)
{
    if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        writeByte(vaFalse);
    else if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        writeByte(vaTrue);
    else if (ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        writeByte(vaNil);
    else if (ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        writeByte(vaNull);
    else {
        writeByte(vaIdent);
        writeShortStr(ident);
    }
}

void TValueWriter::writeFloat(double v)
{
    quint8 ext[10];
    DoubleToExtended(v, ext);
    writeByte(vaExtended);
    buf_.append(reinterpret_cast<const char*>(ext), 10);
}

void TValueWriter::writeSingle(float v)
{
    writeByte(vaSingle);
    writeInt32Raw(qint32(std::bit_cast<quint32>(v)));
}

// The caller passes the amount already multiplied by 10000, so 12.5 arrives as 125000;
// readFloatValue divides by the same factor.
void TValueWriter::writeCurrency(qint64 scaled)
{
    writeByte(vaCurrency);
    writeInt64Raw(scaled);
}

void TValueWriter::writeDate(double d)
{
    writeByte(vaDate);
    writeInt64Raw(qint64(std::bit_cast<quint64>(d)));
}

// Up to 255 bytes the length fits one byte; from 256 on, the vaLString tag announces a four-byte
// length.
void TValueWriter::writeAsciiOrLString(const QByteArray& ascii)
{
    if (ascii.size() <= 255) {
        writeByte(vaString);
        writeByte(quint8(ascii.size()));
    } else {
        writeByte(vaLString);
        writeInt32Raw(qint32(ascii.size()));
    }
    buf_.append(ascii);
}

// Picks UTF-8 only when it is strictly shorter than UTF-16. Two Chinese characters need 6 bytes
// against 4 and go out as vaWString, while "abc" needs 3 against 6 and goes out as vaString. Empty
// text compares 0 with 0 and is written as a vaWString of length zero.
void TValueWriter::writeText(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    if (utf8.size() < 2 * s.size()) {
        if (isAscii(utf8))
            writeAsciiOrLString(utf8);
        else {
            writeByte(vaUTF8String);
            writeInt32Raw(qint32(utf8.size()));
            buf_.append(utf8);
        }
        return;
    }
    writeByte(vaWString);
    writeInt32Raw(qint32(s.size()));
    writeUtf16Raw(s.constData(), s.size());
}

// Unlike writeText it does not weigh sizes and never emits vaWString; empty text counts as ASCII
// and becomes a vaString of length zero.
void TValueWriter::writeAnsiText(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    if (isAscii(utf8)) {
        writeAsciiOrLString(utf8);
        return;
    }
    writeByte(vaUTF8String);
    writeInt32Raw(qint32(utf8.size()));
    buf_.append(utf8);
}

void TValueWriter::writeSet(const QStringList& members)
{
    writeByte(vaSet);
    // A zero length byte ends the set, so an empty member name would cut off the members after it.
    for (const QString& m : members)
        if (!m.isEmpty())
            writeShortStr(m);
    writeByte(0);
}

void TValueWriter::writeBinary(const QByteArray& payload)
{
    writeByte(vaBinary);
    writeInt32Raw(qint32(payload.size()));
    buf_.append(payload);
}

void TValueWriter::writeVariant(const QVariant& v)
{
    // An invalid variant and a null variant are different values with different tags, and
    // readVariantValue restores each as its own kind.
    if (!v.isValid()) {
        writeNil();
        return;
    }
    if (IsNullVariant(v)) {
        writeByte(vaNull);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        writeBoolean(v.toBool());
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        writeInteger(v.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        writeInteger(qint64(v.toULongLong()));
        return;
    case QMetaType::Float:
        writeSingle(v.toFloat());
        return;
    case QMetaType::Double:
        writeFloat(v.toDouble());
        return;
    case QMetaType::QDateTime:
        writeDate(DateTimeToDelphi(v.toDateTime()));
        return;
    case QMetaType::QDate:
        // A plain date is stored as midnight of that day, so readVariantValue returns it as a
        // date-time.
        writeDate(DateTimeToDelphi(QDateTime(v.toDate(), QTime(0, 0))));
        return;
    case QMetaType::QByteArray:
        writeAnsiText(decodeAnsi(v.toByteArray()));
        return;
    default:
        writeText(v.toString());
    }
}

// ---------------------------------------------------------------- reader

void TValueReader::readError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

void TValueReader::invalidValue()
{
    throw EReadError(QStringLiteral("Invalid property value"));
}

// Compares with the bytes left instead of computing pos_ + n, which could overflow for a huge n.
// The negative test catches corrupt 32-bit lengths passed straight in by the callers.
void TValueReader::need(qsizetype n) const
{
    if (n < 0 || n > size_ - pos_)
        readError();
}

quint8 TValueReader::readByte()
{
    need(1);
    return quint8(data_[pos_++]);
}

quint8 TValueReader::peekByte() const
{
    need(1);
    return quint8(data_[pos_]);
}

QByteArray TValueReader::readBytes(qsizetype n)
{
    need(n);
    QByteArray b(data_ + pos_, n);
    pos_ += n;
    return b;
}

void TValueReader::skipBytes(qsizetype n)
{
    need(n);
    pos_ += n;
}

qint16 TValueReader::readInt16Raw()
{
    need(2);
    const quint16 u = quint16(quint8(data_[pos_]) | (quint8(data_[pos_ + 1]) << 8));
    pos_ += 2;
    return qint16(u);
}

qint32 TValueReader::readInt32Raw()
{
    need(4);
    quint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= quint32(quint8(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return qint32(u);
}

qint64 TValueReader::readInt64Raw()
{
    need(8);
    quint64 u = 0;
    for (int i = 0; i < 8; ++i)
        u |= quint64(quint8(data_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return qint64(u);
}

QString TValueReader::readShortStr()
{
    const int n = readByte();
    return decodeAnsi(readBytes(n));
}

// Consumes the zero terminator only when it is there; otherwise the byte stays in place as the
// start of the next item.
bool TValueReader::endOfList()
{
    if (peekByte() == 0) {
        ++pos_;
        return true;
    }
    return false;
}

void TValueReader::readListEnd()
{
    if (readByte() != 0)
        invalidValue();
}

// The range check comes before the cast, so the switches on the tag only see values up to
// kMaxValueType. The tag byte is already consumed when this throws.
TValueType TValueReader::readValueType()
{
    const quint8 t = readByte();
    if (t > kMaxValueType)
        invalidValue();
    return TValueType(t);
}

TValueType TValueReader::peekValueType() const
{
    const quint8 t = peekByte();
    if (t > kMaxValueType)
        invalidValue();
    return TValueType(t);
}

qint64 TValueReader::readIntegerValue(TValueType t)
{
    switch (t) {
    case vaInt8:
        // The cast to qint8 restores the sign: byte FE gives -2, not 254.
        return qint8(readByte());
    case vaInt16:
        return readInt16Raw();
    case vaInt32:
        return readInt32Raw();
    case vaInt64:
        return readInt64Raw();
    default:
        invalidValue();
    }
}

QString TValueReader::readTextValue(TValueType t)
{
    switch (t) {
    case vaString: {
        const int n = readByte();
        return decodeAnsi(readBytes(n));
    }
    case vaLString: {
        const qint32 n = readInt32Raw();
        return decodeAnsi(readBytes(n));
    }
    case vaUTF8String: {
        const qint32 n = readInt32Raw();
        return QString::fromUtf8(readBytes(n));
    }
    case vaWString: {
        const qint32 n = readInt32Raw();
        // The length is in code units. It is widened to 64 bits before doubling and checked before
        // the string is allocated, so a corrupt count cannot trigger a huge allocation or a read
        // past the end.
        if (n < 0 || qint64(n) * 2 > size_ - pos_)
            readError();
        QString s(n, Qt::Uninitialized);
        for (qint32 i = 0; i < n; ++i)
            s[i] = QChar(char16_t(quint8(data_[pos_ + 2 * i]) | (quint8(data_[pos_ + 2 * i + 1]) << 8)));
        pos_ += qsizetype(n) * 2;
        return s;
    }
    default:
        invalidValue();
    }
}

double TValueReader::readFloatValue(TValueType t)
{
    switch (t) {
    case vaExtended: {
        need(10);
        quint8 ext[10];
        std::memcpy(ext, data_ + pos_, 10);
        pos_ += 10;
        return ExtendedToDouble(ext);
    }
    case vaDouble:
    case vaDate:
        return std::bit_cast<double>(quint64(readInt64Raw()));
    case vaSingle:
        return double(std::bit_cast<float>(quint32(readInt32Raw())));
    case vaCurrency:
        return double(readInt64Raw()) / 10000.0;
    default:
        // Whole numbers may have been stored with an integer tag, so those are accepted where a
        // float is expected.
        if (isIntegerTag(t))
            return double(readIntegerValue(t));
        invalidValue();
    }
}

QStringList TValueReader::readSetValue()
{
    QStringList out;
    for (;;) {
        // The terminating zero byte reads as a short string of length zero, so the empty name
        // doubles as the end mark.
        const QString s = readShortStr();
        if (s.isEmpty())
            return out;
        out << s;
    }
}

QByteArray TValueReader::readBinaryValue()
{
    const qint32 n = readInt32Raw();
    return readBytes(n);
}

QVariant TValueReader::readVariantValue(TValueType t)
{
    switch (t) {
    case vaNil:
        return QVariant();
    case vaNull:
        return NullVariant();
    // The three narrow widths all become a 32-bit integer, so the stored width does not show in
    // the variant's type; only vaInt64 yields a 64-bit one.
    case vaInt8:
    case vaInt16:
    case vaInt32:
        return QVariant(qint32(readIntegerValue(t)));
    case vaInt64:
        return QVariant(qint64(readInt64Raw()));
    case vaSingle:
        return QVariant(std::bit_cast<float>(quint32(readInt32Raw())));
    case vaExtended:
    case vaDouble:
    case vaCurrency:
        return QVariant(readFloatValue(t));
    case vaDate:
        return QVariant(DelphiToDateTime(readFloatValue(t)));
    case vaFalse:
        return QVariant(false);
    case vaTrue:
        return QVariant(true);
    default:
        if (isTextTag(t))
            return QVariant(readTextValue(t));
        invalidValue();
    }
}

// Advances past a payload whose tag has already been read, without decoding it. Each tag must skip
// exactly what its read method would consume, or everything after it is misread.
void TValueReader::skipValueOfType(TValueType t, int depth)
{
    // Lists and collections recurse, so the limit turns excessively nested input into an exception
    // before the call stack runs out.
    if (depth > kMaxStreamDepth)
        throw EReadError(QStringLiteral("Invalid stream format"));
    switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaList:
        while (!endOfList())
            skipValueOfType(readValueType(), depth + 1);
        return;
    case vaInt8:
        skipBytes(1);
        return;
    case vaInt16:
        skipBytes(2);
        return;
    case vaInt32:
    case vaSingle:
        skipBytes(4);
        return;
    case vaExtended:
        skipBytes(10);
        return;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        skipBytes(8);
        return;
    case vaString:
    case vaIdent:
        // The inner call consumes the length byte first, then that many bytes are skipped; the
        // four-byte lengths below work alike.
        skipBytes(readByte());
        return;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        skipBytes(readInt32Raw());
        return;
    case vaWString: {
        const qint32 n = readInt32Raw();
        if (n < 0)
            readError();
        skipBytes(qsizetype(n) * 2);
        return;
    }
    case vaSet:
        for (;;) {
            const int n = readByte();
            if (n == 0)
                return;
            skipBytes(n);
        }
    case vaCollection:
        // Each item is an optional integer, then a vaList tag, then pairs of property name and
        // value up to a zero byte. Another zero byte ends the collection itself.
        while (!endOfList()) {
            TValueType it = readValueType();
            if (isIntegerTag(it)) {
                readIntegerValue(it);
                it = readValueType();
            }
            if (it != vaList)
                invalidValue();
            while (!endOfList()) {
                skipBytes(readByte()); // property name
                skipValueOfType(readValueType(), depth + 1);
            }
        }
        return;
    }
}

void TValueReader::skipValue()
{
    skipValueOfType(readValueType(), 0);
}

QByteArray TValueReader::readRawValue()
{
    // Taken before the tag is read, so the returned copy includes the tag and can be parsed again
    // as a complete value.
    const qsizetype start = pos_;
    skipValue();
    return QByteArray(data_ + start, pos_ - start);
}

qint64 TValueReader::readInteger()
{
    const TValueType t = readValueType();
    if (!isIntegerTag(t))
        invalidValue();
    return readIntegerValue(t);
}

// Counterpart of writeIdent: the tags without text are turned back into their words, so callers
// handle them like any other identifier.
QString TValueReader::readIdent()
{
    switch (readValueType()) {
    case vaIdent:
        return readShortStr();
    case vaFalse:
        return QStringLiteral("False");
    case vaTrue:
        return QStringLiteral("True");
    case vaNil:
        return QStringLiteral("nil");
    case vaNull:
        return QStringLiteral("Null");
    default:
        invalidValue();
    }
}

QString TValueReader::readText()
{
    const TValueType t = readValueType();
    if (!isTextTag(t))
        invalidValue();
    return readTextValue(t);
}
