#pragma once
// Byte-level coding of component stream values: tags, integers, the 80-bit
// extended float, the three text forms, sets, lists and binary payloads.
// The reader never reads past its buffer: every read is bounds-checked and an
// early end throws EReadError("Stream read error").
#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

enum TValueType : quint8 {
    vaNull = 0x00, // vtEndOfList
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaCollection = 0x0E,
    vaSingle = 0x0F,
    vaCurrency = 0x10,
    vaDate = 0x11,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUTF8String = 0x14,
    vaDouble = 0x15,
};
constexpr quint8 kMaxValueType = vaDouble;

// The 80-bit extended float <-> double. Every double is exactly representable
// as an extended, so ToExtended is exact. FromExtended rounds the 64-bit
// mantissa to 53 bits to nearest, ties to even (the FPU's default mode);
// results beyond the double range become +/-infinity, results below it are
// rounded into the double's subnormal range (or to a signed zero); infinities
// and NaNs are kept (a NaN keeps the top bits of its payload and stays quiet).
// Extended encodings that the FPU treats as invalid (explicit leading bit clear
// with a non-zero exponent) read as NaN.
void DoubleToExtended(double value, quint8 out[10]);
double ExtendedToDouble(const quint8 in[10]);

// Reference dates: a TDateTime is days since 1899-12-30.
double DateTimeToDelphi(const QDateTime& dt);
QDateTime DelphiToDateTime(double value);

class TValueWriter {
public:
    QByteArray& bytes() { return buf_; }
    const QByteArray& bytes() const { return buf_; }

    void writeByte(quint8 b) { buf_.append(char(b)); }
    void writeRaw(const QByteArray& b) { buf_.append(b); }
    void writeInt32Raw(qint32 v);
    void writeInt16Raw(qint16 v);
    void writeInt64Raw(qint64 v);
    // UTF-16LE code units, no count.
    void writeUtf16Raw(const QChar* text, qsizetype n);
    // ShortStr: UTF-8 bytes (GBK-compatible for ASCII), cut after 255 bytes at
    // a character boundary.
    void writeShortStr(const QString& s);
    void writePropName(const QString& name) { writeShortStr(name); }
    void writeListBegin() { writeByte(vaList); }
    void writeListEnd() { writeByte(vaNull); }

    // Tagged values.
    void writeInteger(qint64 v);      // vaInt8/16/32, or vaInt64 beyond 32 bits
    void writeInt64(qint64 v) { writeInteger(v); }
    void writeBoolean(bool v) { writeByte(v ? vaTrue : vaFalse); }
    // Identifier; "False", "True", "nil", "Null" (any case) become their tags.
    void writeIdent(const QString& ident);
    void writeFloat(double v);        // vaExtended
    void writeSingle(float v);
    void writeCurrency(qint64 scaledBy10000);
    void writeDate(double delphiDate);
    // Text property rule: vaString/vaLString (ASCII), vaUTF8String or vaWString.
    void writeText(const QString& s);
    // Code-page text rule (string-list lines, variant texts, characters):
    // ASCII as vaString/vaLString, anything else as vaUTF8String.
    void writeAnsiText(const QString& s);
    void writeSet(const QStringList& members);
    void writeBinary(const QByteArray& payload);
    void writeNil() { writeByte(vaNil); }
    // Variant rule.
    void writeVariant(const QVariant& v);

private:
    void writeAsciiOrLString(const QByteArray& ascii);
    QByteArray buf_;
};

class TValueReader {
public:
    TValueReader(const char* data, qsizetype size) : data_(data), size_(size) {}
    // The reader keeps a pointer into `b`, which must outlive it.
    explicit TValueReader(const QByteArray& b) : data_(b.constData()), size_(b.size()) {}
    TValueReader(QByteArray&&) = delete;

    qsizetype position() const { return pos_; }
    qsizetype size() const { return size_; }
    bool atEnd() const { return pos_ >= size_; }

    [[noreturn]] static void readError();        // "Stream read error"
    [[noreturn]] static void invalidValue();     // "Invalid property value"

    quint8 readByte();
    quint8 peekByte() const;
    QByteArray readBytes(qsizetype n);
    void skipBytes(qsizetype n);
    qint16 readInt16Raw();
    qint32 readInt32Raw();
    qint64 readInt64Raw();
    QString readShortStr();
    // Reads a byte that must be vaNull (end of a list).
    bool endOfList();     // true (and consumes) when the next byte is 0
    void readListEnd();

    // Tag-level reads. Each consumes tag and payload and throws
    // "Invalid property value" for a tag that does not fit.
    TValueType readValueType();
    TValueType peekValueType() const;
    qint64 readIntegerValue(TValueType t);     // payload of an integer tag
    static bool isIntegerTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
    static bool isTextTag(TValueType t) { return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String; }
    QString readTextValue(TValueType t);       // payload of a text tag
    double readFloatValue(TValueType t);       // extended, double, single or integer
    QStringList readSetValue();                // payload of vaSet
    QByteArray readBinaryValue();              // payload of vaBinary
    QVariant readVariantValue(TValueType t);
    // Steps over any value (tag included); nesting is bounded.
    void skipValue();
    // Raw bytes of the next complete tagged value.
    QByteArray readRawValue();

    qint64 readInteger();
    QString readIdent(); // vaIdent, vaFalse/vaTrue/vaNil/vaNull as their names
    QString readText();

private:
    void need(qsizetype n) const;
    void skipValueOfType(TValueType t, int depth);
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
};

// Maximum nesting of components and lists in one stream.
constexpr int kMaxStreamDepth = 64;
