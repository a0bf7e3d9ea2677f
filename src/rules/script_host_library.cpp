// The library classes scripts make and use on their own (see the header).
// Stream buffers are strings of one character per byte (the characters 0 to
// 255), as the dialect's TStream.Read and Write take them.
#include "rules/script_host_library.h"

#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_params.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/print/printing.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

namespace {

using Cls = ScriptClass;

// Compares a member or class name without regard to case, so "readbuffer" and "ReadBuffer" reach
// the same branch. The getProperty, setProperty and callMethod chains below are built on it and
// return false when no name matches.
bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Marked noreturn so that callers can use it as the last step of a check without a return value
// after it.
[[noreturn]] void indexError(int i) { throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i)); }

// Maps each byte to the character with the same number, so byte 0xE9 becomes U+00E9 and no
// decoding takes place. bufferToBytes turns such a string back into the same bytes.
QString bytesToBuffer(const QByteArray& b) { return QString::fromLatin1(b); }
// A buffer's first `count` characters as bytes (characters above 255 keep their low byte).
QByteArray bufferToBytes(const QString& s, qint64 count)
{
    // Clamps the count to what the string holds: with 3 characters, a count of 5 gives 3 bytes and
    // a count of -1 gives none. The array is allocated uninitialized, so the loop has to fill all
    // n places.
    const qint64 n = std::min<qint64>(std::max<qint64>(count, 0), s.size());
    QByteArray out(n, Qt::Uninitialized);
    for (qint64 k = 0; k < n; ++k) out[k] = char(s.at(k).unicode() & 0xFF);
    return out;
}

// Gives the script object inside an argument as a T. Nil and an object of another class both come
// back as an empty pointer, so every caller tests the result before using it and picks its own
// error.
template <class T>
std::shared_ptr<T> objectArg(const QVariant& v)
{
    return std::dynamic_pointer_cast<T>(ScriptObjectFromVariant(v));
}

QColor qcolorOf(qint64 tcolor) { return ScriptQColor(tcolor); }
qint64 tcolorOf(const QColor& c) { return ScriptTColor(c); }

// A file a script names, read whole (charged to the run's memory) or written whole.
QByteArray readScriptFile(const QString& name)
{
    QFile f(script::ResolveScriptPath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(f.fileName(), f.errorString()));
    // Charged from the file's size before the read, so a file too large for the run's memory is
    // refused before its bytes are loaded.
    ScriptChargeMemory(f.size());
    return f.readAll();
}
void writeScriptFile(const QString& name, const QByteArray& bytes)
{
    QFile f(script::ResolveScriptPath(name));
    // A short write counts as a failure just like a failed open. Truncate drops the old content
    // first, so a shorter new file keeps no tail of the previous one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(f.fileName(), f.errorString()));
}

// ------------------------------------------------------------------ streams

class StreamObject : public ScriptHostObject {
public:
    StreamObject(QString cls, std::unique_ptr<QIODevice> device) : class_(std::move(cls)), dev_(std::move(device)) {}
    QString className() const override { return class_; }
    bool isAlive() const override { return bool(dev_); }
    void free() override
    {
        // The device goes first because a QBuffer points at memory_. From here on isAlive() is
        // false, and the script may still hold the object, so later calls end in the exception
        // device() throws.
        dev_.reset();
        memory_ = QByteArray();
    }

    // The stream's bytes from its position to its end (TParser reads these).
    QByteArray rest()
    {
        // Moves the position to the end, as any read does. With size 10 and position 4 it returns
        // the last 6 bytes, and a second call returns none.
        return device().read(device().size() - device().pos());
    }
    QByteArray all()
    {
        QIODevice& d = device();
        // The position is saved and put back, so SaveToFile, SaveToStream and being the source of
        // LoadFromStream leave the script's place in the stream untouched.
        const qint64 at = d.pos();
        d.seek(0);
        QByteArray b = d.readAll();
        d.seek(at);
        return b;
    }
    qint64 position() { return device().pos(); }
    void setPosition(qint64 p) { device().seek(std::max<qint64>(0, p)); }
    qint64 size() { return device().size(); }
    // Writes at the current position and returns the number of bytes written; a device error,
    // which Qt reports as -1, becomes 0. WriteBuffer compares that number with the request to
    // raise its exception.
    qint64 write(const QByteArray& bytes)
    {
        if (auto* b = qobject_cast<QBuffer*>(dev_.get())) {
            // Only bytes past the present end cost memory. With 12 bytes held, writing 5 at
            // position 10 charges 3, while writing 5 at position 2 overwrites and charges nothing.
            // File streams are not charged, since their bytes go to disk.
            const qint64 grow = b->pos() + bytes.size() - memory_.size();
            if (grow > 0) ScriptChargeMemory(grow);
        }
        const qint64 n = device().write(bytes);
        changed();
        return std::max<qint64>(n, 0);
    }
    // Replaces the whole content (LoadFromFile, LoadFromStream, Clear).
    void replace(const QByteArray& bytes)
    {
        auto* b = qobject_cast<QBuffer*>(dev_.get());
        // Only buffer-backed streams can have their content swapped; a file stream ends here.
        if (!b) throw EStreamError(QStringLiteral("Stream write error"));
        ScriptChargeMemory(bytes.size());
        // QBuffer ignores setBuffer while it is open, so the order is close, change the array,
        // attach, reopen. Reopening also puts the position at 0, which is where a script finds it
        // after LoadFromFile, LoadFromStream or Clear.
        b->close();
        memory_ = bytes;
        b->setBuffer(&memory_);
        b->open(QIODevice::ReadWrite);
        changed();
    }
    // Cuts or extends the stream; a negative size counts as 0. Both kinds of device are handled,
    // so the Size property works for file streams as well as memory streams.
    void setSize(qint64 n)
    {
        n = std::max<qint64>(0, n);
        if (auto* b = qobject_cast<QBuffer*>(dev_.get())) {
            // Reopening the buffer would reset the position, so it is kept here and restored at
            // the end, limited to the new size: position 8 in a stream cut to 5 becomes 5.
            const qint64 at = std::min(b->pos(), n);
            if (n > memory_.size()) ScriptChargeMemory(n - memory_.size());
            b->close();
            // Added bytes are zeros. As in replace, the array may change only while the buffer is
            // closed.
            memory_.resize(n, '\0');
            b->setBuffer(&memory_);
            b->open(QIODevice::ReadWrite);
            b->seek(at);
        } else if (auto* f = qobject_cast<QFile*>(dev_.get())) {
            if (!f->resize(n)) throw EStreamError(QStringLiteral("Stream write error"));
        }
        changed();
    }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "Position")) v = qlonglong(position());
        else if (is(p.name, "Size")) v = qlonglong(size());
        else if (is(p.name, "Handle")) v = -1;  // no operating-system handle is handed to scripts
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (is(p.name, "Position")) setPosition(v.toLongLong());
        else if (is(p.name, "Size")) setSize(v.toLongLong());
        else return false;
        return true;
    }
    // Runs the stream methods by name. Arguments arrive in `a`, and a var parameter is returned by
    // storing into the same list, which is how Read hands back its buffer.
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r) override
    {
        const QString& n = m.name;
        if (is(n, "Read") || is(n, "ReadBuffer")) {
            const qint64 count = std::max<qint64>(0, a.value(1).toLongLong());
            // The charge is limited to the stream's size, so a script that asks for far more than
            // there is pays only for what could be read.
            ScriptChargeMemory(std::min(count, size()));
            const QByteArray got = device().read(count);
            // Read may return fewer bytes than asked for and reports the number; ReadBuffer takes
            // all or throws. The exception comes before a[0] is assigned, so the script's buffer
            // variable keeps its old value.
            if (is(n, "ReadBuffer") && got.size() != count) throw EReadError(QStringLiteral("Stream read error"));
            a[0] = bytesToBuffer(got);
            r = int(got.size());
        } else if (is(n, "Write") || is(n, "WriteBuffer")) {
            // The count is limited to the length of the buffer here, so a count beyond the string
            // writes the string and no more.
            const QByteArray bytes = bufferToBytes(a.value(0).toString(), a.value(1).toLongLong());
            const qint64 put = write(bytes);
            if (is(n, "WriteBuffer") && put != bytes.size()) throw EWriteError(QStringLiteral("Stream write error"));
            r = int(put);
        } else if (is(n, "Seek")) {
            const qint64 off = a.value(0).toLongLong();
            const int origin = a.value(1).toInt();  // soFromBeginning, soFromCurrent, soFromEnd
            // The offset is added to 0, the current position or the size. In a stream of 10 bytes,
            // Seek(-4, soFromEnd) gives 6; a result below 0 becomes 0 in setPosition. An origin
            // other than 1 or 2 counts from the beginning.
            const qint64 base = origin == 1 ? position() : origin == 2 ? size() : 0;
            setPosition(base + off);
            r = qlonglong(position());
        } else if (is(n, "CopyFrom")) {
            StreamObject& src = of(a.value(0));
            qint64 count = a.value(1).toLongLong();
            // A count of 0 or less means the whole source: it is rewound first, so its current
            // position does not matter. A positive count copies from where the source stands and
            // throws if fewer bytes are left.
            if (count <= 0) {
                src.setPosition(0);
                count = src.size();
            }
            ScriptChargeMemory(count);
            const QByteArray bytes = src.device().read(count);
            if (bytes.size() != count) throw EReadError(QStringLiteral("Stream read error"));
            write(bytes);
            r = qlonglong(count);
        } else if (is(n, "Clear")) {
            replace(QByteArray());
        } else if (is(n, "SetSize")) {
            setSize(a.value(0).toLongLong());
        } else if (is(n, "LoadFromFile")) {
            replace(readScriptFile(a.value(0).toString()));
        } else if (is(n, "SaveToFile")) {
            writeScriptFile(a.value(0).toString(), all());
        } else if (is(n, "LoadFromStream")) {
            // Takes the whole source stream, wherever its position is. A bitmap's LoadFromStream
            // differs: it reads from the position on.
            replace(of(a.value(0)).all());
        } else if (is(n, "SaveToStream")) {
            of(a.value(0)).write(all());
        } else {
            return false;
        }
        return true;
    }

    // Makes an empty, open memory stream. The buffer is attached only after make_shared, because
    // it keeps the address of memory_ and therefore needs the object in its final place.
    static std::shared_ptr<StreamObject> memory(const QString& cls)
    {
        auto s = std::make_shared<StreamObject>(cls, std::make_unique<QBuffer>());
        auto* b = static_cast<QBuffer*>(s->dev_.get());
        b->setBuffer(&s->memory_);
        b->open(QIODevice::ReadWrite);
        return s;
    }

    // The live stream a script passed.
    static StreamObject& of(const QVariant& v)
    {
        // Nil, an object that is no stream and a freed stream get the same error, so callers can
        // use the reference without further tests.
        auto s = objectArg<StreamObject>(v);
        if (!s || !s->isAlive()) throw EStreamError(QStringLiteral("Stream is nil"));
        return *s;  // the argument list keeps the object alive for the call
    }

    // Called after every change (a blob stream writes its field).
    std::function<void(const QByteArray&)> onChange;

private:
    // The one way to the device for the shared operations. It turns use after free() into a script
    // exception instead of a null dereference.
    QIODevice& device()
    {
        if (!dev_) throw Exception(QStringLiteral("Access to a freed object"));
        return *dev_;
    }
    void changed()
    {
        // Passes the complete content, not just the part that changed. A listener is set only by
        // createBlobStream, whose stream is a memory stream, so memory_ is the full content there.
        if (onChange) onChange(memory_);
    }
    QString class_;
    QByteArray memory_;  // before the buffer reading it, so it outlives it
    std::unique_ptr<QIODevice> dev_;
};

// Opens a file for a script's TFileStream. Only the create bits and the lowest two bits of the
// mode count: fmOpenReadWrite with fmShareDenyNone is 0x42, whose low bits are 2, so it opens for
// reading and writing.
ScriptObjectRef createFileStream(const QVariantList& a)
{
    const QString path = script::ResolveScriptPath(a.value(0).toString());
    const int mode = a.value(1).toInt();
    auto file = std::make_unique<QFile>(path);
    // fmCreate ($FF00, older $FFFF) makes or empties the file; otherwise the
    // low bits choose fmOpenRead, fmOpenWrite or fmOpenReadWrite. Share modes
    // have no meaning here.
    const bool create = (mode & 0xFF00) == 0xFF00;
    QIODevice::OpenMode om = create ? QIODevice::ReadWrite | QIODevice::Truncate
                             : (mode & 3) == 1 ? QIODevice::WriteOnly
                             : (mode & 3) == 2 ? QIODevice::ReadWrite
                                               : QIODevice::ReadOnly;
    // Qt creates a missing file when it opens one for writing. This test keeps the modes other
    // than fmCreate from doing so and also turns away directories.
    if (!create && !QFileInfo(path).isFile())
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". No such file").arg(path));
    if (!file->open(om))
        throw EStreamError(QString::fromLatin1(create ? "Cannot create file \"%1\". %2" : "Cannot open file \"%1\". %2")
                               .arg(path, file->errorString()));
    return std::make_shared<StreamObject>(QStringLiteral("TFileStream"), std::move(file));
}

// ------------------------------------------------------------------ TBits

class BitsObject : public ScriptHostObject {
public:
    QString className() const override { return QStringLiteral("TBits"); }
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        if (is(p.name, "Size")) v = int(bits_.size());
        else if (is(p.name, "Bits")) {
            const int i = checked(index.value(0).toInt());
            // The bounds test has to stand first, since vector's operator[] does no checking of
            // its own.
            v = size_t(i) < bits_.size() && bits_[size_t(i)];
        } else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList& index, const QVariant& v) override
    {
        if (is(p.name, "Size")) {
            resize(checked(v.toInt()));
        } else if (is(p.name, "Bits")) {
            const int i = checked(index.value(0).toInt());
            // Writing bit 9 of an empty list makes its size 10, with bits 0 to 8 false. The limit
            // in checked() keeps i + 1 within int.
            if (size_t(i) >= bits_.size()) resize(i + 1);  // writing past the end grows the list
            bits_[size_t(i)] = v.toBool();
        } else {
            return false;
        }
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant& r) override
    {
        // Finds the lowest clear bit. When all bits are set the result equals Size: three set bits
        // give 3, an index that the next write adds to the list.
        if (!is(m.name, "OpenBit")) return false;
        int k = 0;
        while (size_t(k) < bits_.size() && bits_[size_t(k)]) ++k;
        r = k;
        return true;
    }

private:
    // Used both for indexes and for a new Size. It rejects negatives, so the casts to size_t that
    // follow cannot turn one into a huge number, and it caps how large a list a script can ask
    // for.
    static int checked(int i)
    {
        if (i < 0 || i >= 0x7FFFFFF) throw EListError(QStringLiteral("Bits index out of range"));
        return i;
    }
    void resize(int n)
    {
        // Only growth is charged, at eight flags to the byte plus one for the remainder: from 10
        // to 30 bits it is 20 / 8 + 1 = 3 bytes. The charge comes before the allocation, so a
        // refusal leaves the list as it was.
        if (size_t(n) > bits_.size()) ScriptChargeMemory((qint64(n) - qint64(bits_.size())) / 8 + 1);
        bits_.resize(size_t(n), false);
    }
    std::vector<bool> bits_;
};

// ------------------------------------------------------------------ TParser

// The token reader of the class library: symbols, strings ('...' with ''
// and #nn), integers ($hex too), floats, and single characters; toEOF at the end.
class ParserObject : public ScriptHostObject {
public:
    // The first token is read at once, so a script can look at Token before its first NextToken.
    // It also means that a malformed first token, such as an unclosed string, already fails the
    // construction.
    explicit ParserObject(const QByteArray& text) : s_(QString::fromUtf8(text)) { next(); }
    QString className() const override { return QStringLiteral("TParser"); }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Token")) v = QString(token_);
        else if (is(n, "SourcePos")) v = start_;
        else if (is(n, "SourceLine")) v = line_;
        else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r) override
    {
        const QString& n = m.name;
        if (is(n, "NextToken")) r = QString(next());
        else if (is(n, "TokenString")) r = text_;
        else if (is(n, "TokenComponentIdent")) {
            // Joins a dotted name into one result. For "A.B.C = 1" it returns "A.B.C" and leaves C
            // as the current token, so the script's next NextToken gives "=".
            checkToken(kSymbol);
            QString ident = text_;
            // Looks at the character directly behind the current token, so a dot after a space
            // does not continue the name. The dot is stepped over by hand because next() would
            // deliver it as a token of its own.
            while (at(pos_) == QLatin1Char('.')) {
                ++pos_;
                next();
                checkToken(kSymbol);
                ident += QLatin1Char('.') + text_;
            }
            r = ident;
        } else if (is(n, "TokenFloat")) {
            bool ok = false;
            // Works from the text and not from the token kind, so an integer token such as 12 is
            // accepted as a float too.
            const double d = text_.toDouble(&ok);
            if (!ok) error(QStringLiteral("Invalid floating point number: %1").arg(text_));
            r = d;
        } else if (is(n, "TokenInt")) {
            bool ok = false;
            // A leading $ marks hexadecimal and is cut off before the conversion: "$1F" gives 31.
            // A $ with no digits leaves an empty text, fails to convert and ends in the error
            // below.
            const qlonglong i = text_.startsWith(QLatin1Char('$')) ? text_.mid(1).toLongLong(&ok, 16) : text_.toLongLong(&ok);
            if (!ok) error(QStringLiteral("Invalid integer value: %1").arg(text_));
            r = i;
        } else if (is(n, "CheckToken")) {
            const QString t = a.value(0).toString();
            // An empty argument stands for character 0, which is the end-of-text kind.
            checkToken(t.isEmpty() ? QChar() : t.at(0));
        } else if (is(n, "CheckTokenSymbol")) {
            if (!symbolIs(a.value(0).toString())) error(QStringLiteral("%1 expected").arg(a.value(0).toString()));
        } else if (is(n, "TokenSymbolIs")) {
            r = symbolIs(a.value(0).toString());
        } else if (is(n, "Error")) {
            error(a.value(0).toString());
        } else {
            return false;
        }
        return true;
    }

    // Token kinds share one QChar with single-character tokens: these low codes name the kinds,
    // and any other character stands for itself, such as '=' for an equals sign. They have to
    // agree with the to... constants RegisterScriptLibraryClasses gives to scripts.
    static constexpr QChar kEof{0}, kSymbol{1}, kString{2}, kInteger{3}, kFloat{4};

private:
    // Past the end it answers with character 0, which is neither letter, digit nor quote. The
    // look-ahead in next() can therefore test pos_ + 1 or pos_ + 2 without checking the length.
    QChar at(int i) const { return i < s_.size() ? s_.at(i) : QChar(0); }
    bool symbolIs(const QString& sym) const { return token_ == kSymbol && text_.compare(sym, Qt::CaseInsensitive) == 0; }
    void checkToken(QChar t) const
    {
        if (token_ == t) return;
        // No case needs a break, because error() does not return.
        switch (t.unicode()) {
        case 1: error(QStringLiteral("Identifier expected"));
        case 2: error(QStringLiteral("String expected"));
        case 3: case 4: error(QStringLiteral("Number expected"));
        default: error(QStringLiteral("'%1' expected").arg(t));
        }
    }
    [[noreturn]] void error(const QString& what) const
    {
        // line_ is the line the scanner has reached, counted from 1, so messages point at the
        // current token.
        throw EParserError(QStringLiteral("%1 on line %2").arg(what).arg(line_));
    }
    // Skips white space, then decides the token's kind from its first character and takes as many
    // characters as belong to it. It returns the kind as well as storing it, which lets NextToken
    // pass the result straight on.
    QChar next()
    {
        while (pos_ < s_.size() && at(pos_).isSpace()) {
            // Lines are counted only here. That is enough, because no token can contain a line
            // break: a string that meets one is an error.
            if (at(pos_) == QLatin1Char('\n')) ++line_;
            ++pos_;
        }
        start_ = pos_;
        text_.clear();
        const QChar c = at(pos_);
        // The end is recognized by position and not by the character, since at() gives 0 there as
        // well.
        if (pos_ >= s_.size()) {
            token_ = kEof;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (at(pos_).isLetterOrNumber() || at(pos_) == QLatin1Char('_')) text_ += s_.at(pos_++);
            token_ = kSymbol;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            // Quoted pieces and # codes that touch each other form one string token: 'It''s'#33 is
            // read as It's! because #33 is the exclamation mark.
            while (at(pos_) == QLatin1Char('\'') || at(pos_) == QLatin1Char('#')) {
                if (at(pos_) == QLatin1Char('#')) {
                    ++pos_;
                    QString digits;
                    while (at(pos_).isDigit()) digits += s_.at(pos_++);
                    if (digits.isEmpty()) error(QStringLiteral("Invalid string constant"));
                    // The number after # is taken as one UTF-16 unit; the mask keeps it within 16
                    // bits.
                    text_ += QChar(char16_t(digits.toInt() & 0xFFFF));
                } else {
                    ++pos_;
                    for (;;) {
                        if (pos_ >= s_.size() || at(pos_) == QLatin1Char('\n')) error(QStringLiteral("Unterminated string"));
                        if (at(pos_) == QLatin1Char('\'')) {
                            // A single quote ends the piece, and a doubled one stands for a quote:
                            // the first of the pair is skipped and the second is appended below.
                            // After the break pos_ is on the closing quote, which the increment
                            // behind the loop steps over.
                            if (at(pos_ + 1) != QLatin1Char('\'')) break;
                            ++pos_;
                        }
                        text_ += s_.at(pos_++);
                    }
                    ++pos_;
                }
            }
            token_ = kString;
        } else if (c == QLatin1Char('$')) {
            // The $ stays in the text, as TokenInt uses it to choose base 16.
            text_ += s_.at(pos_++);
            while (at(pos_).isDigit() || QStringLiteral("abcdefABCDEF").contains(at(pos_))) text_ += s_.at(pos_++);
            token_ = kInteger;
        } else if (c.isDigit() || (c == QLatin1Char('-') && at(pos_ + 1).isDigit())) {
            text_ += s_.at(pos_++);
            token_ = kInteger;
            while (at(pos_).isDigit()) text_ += s_.at(pos_++);
            // The dot needs a digit behind it, so "1..5" gives the integer 1 and leaves the dots
            // as separate tokens.
            if (at(pos_) == QLatin1Char('.') && at(pos_ + 1).isDigit()) {
                token_ = kFloat;
                text_ += s_.at(pos_++);
                while (at(pos_).isDigit()) text_ += s_.at(pos_++);
            }
            // The exponent is taken only if it is complete: "12e" gives the integer 12 followed by
            // the symbol e. For "1e-3" the two lines below take the e and the sign, for "1e5" the
            // e and the first digit; the loop takes the remaining digits.
            if ((at(pos_) == QLatin1Char('e') || at(pos_) == QLatin1Char('E')) &&
                (at(pos_ + 1).isDigit() || ((at(pos_ + 1) == QLatin1Char('-') || at(pos_ + 1) == QLatin1Char('+')) && at(pos_ + 2).isDigit()))) {
                token_ = kFloat;
                text_ += s_.at(pos_++);
                text_ += s_.at(pos_++);
                while (at(pos_).isDigit()) text_ += s_.at(pos_++);
            }
        } else {
            // Any other character is a token by itself, with the character as its kind. At least
            // one character is consumed, so repeated calls always move on.
            text_ = QString(s_.at(pos_++));
            token_ = c;
        }
        return token_;
    }
    QString s_;
    int pos_ = 0;
    int start_ = 0;
    int line_ = 1;
    QChar token_;
    QString text_;
};

// ------------------------------------------------------------------ collections

// An item of a host list (a TParam, a TFieldDef...) knows its list for Index.
class ListItemObject : public ScriptHostObject {
public:
    // Weak because the list owns its items: a strong pointer back would keep both alive forever. A
    // script may hold an item longer than its list, and then the list reads as nil and Index as
    // -1.
    std::weak_ptr<ScriptCollection> list;
    // Answers the two properties shared by list items. Subclasses call it first and go on to their
    // own names when it returns false.
    bool getCommon(const ScriptProperty& p, QVariant& v)
    {
        auto l = list.lock();
        if (is(p.name, "Collection")) v = ScriptObjectVariant(l);
        else if (is(p.name, "Index")) v = l ? indexIn(*l) : -1;
        else return false;
        return true;
    }
    int indexIn(ScriptCollection& l)
    {
        // The index is searched by address rather than stored, so deleting an item in front cannot
        // leave a stale number. Asking a definition list for its count may make it read its data
        // set again; an old definition is then no longer in it and gets -1.
        for (int k = 0; k < l.count(); ++k)
            if (l.item(k).get() == this) return k;
        return -1;
    }
};

// ------------------------------------------------------------------ TParams

struct ParamData {
    QString name;
    int dataType = 0;   // TFieldType ordinal
    int paramType = 0;  // ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult
    QVariant value;
    // Tells whether a value was assigned, which is separate from the value being null.
    bool bound = false;
};

class ParamObject : public ListItemObject {
public:
    QString className() const override { return QStringLiteral("TParam"); }
    ParamData d;
    // The As... properties convert the stored variant on reading and leave both value and type
    // alone. A cleared parameter reads as an empty string, 0 or false, so a script has to ask
    // IsNull to tell null from zero.
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (getCommon(p, v)) return true;
        if (is(n, "Name")) v = d.name;
        else if (is(n, "DataType")) v = d.dataType;
        else if (is(n, "ParamType")) v = d.paramType;
        else if (is(n, "Value")) v = d.value;
        else if (is(n, "AsString")) v = d.value.isNull() ? QString() : d.value.toString();
        else if (is(n, "AsInteger")) v = d.value.toInt();
        else if (is(n, "AsFloat") || is(n, "AsCurrency")) v = d.value.toDouble();
        else if (is(n, "AsBoolean")) v = d.value.toBool();
        else if (is(n, "AsDateTime")) v = d.value.toDateTime();
        else if (is(n, "IsNull")) v = !d.value.isValid() || d.value.isNull();
        else if (is(n, "Bound")) v = d.bound;
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        const QString& n = p.name;
        // Setting one of the As... properties fixes the type along with the value: AsInteger on a
        // string parameter makes it ftInteger.
        auto typed = [&](int type, const QVariant& value) {
            d.dataType = type;
            d.value = value;
            d.bound = true;
        };
        if (is(n, "Name")) d.name = v.toString();
        else if (is(n, "DataType")) d.dataType = v.toInt();
        else if (is(n, "ParamType")) d.paramType = v.toInt();
        else if (is(n, "Bound")) d.bound = v.toBool();
        else if (is(n, "AsString")) typed(ftString, v.toString());
        else if (is(n, "AsInteger")) typed(ftInteger, v.toInt());
        else if (is(n, "AsFloat")) typed(ftFloat, v.toDouble());
        else if (is(n, "AsCurrency")) typed(ftCurrency, v.toDouble());
        else if (is(n, "AsBoolean")) typed(ftBoolean, v.toBool());
        else if (is(n, "AsDateTime")) typed(ftDateTime, v.toDateTime());
        else if (is(n, "Value")) {
            // Value, unlike the As... properties, keeps a type that is already set. A new
            // parameter given 3 becomes ftInteger, but one declared ftFloat stays ftFloat.
            if (d.dataType == ftUnknown) d.dataType = typeOf(v);
            d.value = v;
            d.bound = true;
        } else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant&) override
    {
        if (!is(m.name, "Clear")) return false;
        // Only the value goes; type, direction and the bound flag stay.
        d.value = QVariant();
        return true;
    }
    static int typeOf(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Bool: return ftBoolean;
        case QMetaType::Int: case QMetaType::LongLong: return ftInteger;
        case QMetaType::Double: return ftFloat;
        case QMetaType::QDateTime: return ftDateTime;
        case QMetaType::QString: return ftString;
        // A null or a value of another kind leaves the type unknown, so a later assignment to
        // Value can still determine it.
        default: return ftUnknown;
        }
    }
};

// The list owns its parameters, and each parameter points back weakly. append and AddParam use
// shared_from_this, so an instance must be held by a shared_ptr, as the registered constructor
// does with make_shared.
class ParamsObject : public ScriptCollection, public std::enable_shared_from_this<ParamsObject> {
public:
    QString className() const override { return QStringLiteral("TParams"); }
    int count() const override { return int(items_.size()); }
    ScriptObjectRef item(int i) override
    {
        // The check also protects the conversion to size_t and the iterator arithmetic in remove,
        // which vector does not check.
        checkIndex(i);
        return items_[size_t(i)];
    }
    ScriptObjectRef add() override { return append(QString()); }
    void remove(int i) override
    {
        checkIndex(i);
        items_.erase(items_.begin() + i);
    }
    void clear() override { items_.clear(); }

    // The one place where the list makes parameters: Add, CreateParam and ParseSQL go through it,
    // so each new parameter is charged and knows its list. Names are not tested for duplicates.
    std::shared_ptr<ParamObject> append(const QString& name)
    {
        ScriptChargeMemory(64);
        auto p = std::make_shared<ParamObject>();
        p->d.name = name;
        p->list = shared_from_this();
        items_.push_back(p);
        return p;
    }
    // Returns the first parameter with the name, ignoring case, or an empty pointer. With two of
    // the same name the later one can be reached only by index.
    std::shared_ptr<ParamObject> find(const QString& name) const
    {
        for (const auto& p : items_)
            if (p->d.name.compare(name, Qt::CaseInsensitive) == 0) return p;
        return nullptr;
    }
    // The strict form of find, for ParamByName and ParamValues: an unknown name is an error there,
    // while FindParam gives the script nil.
    std::shared_ptr<ParamObject> byName(const QString& name) const
    {
        auto p = find(name);
        if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        return p;
    }
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        if (is(p.name, "ParamValues")) {
            v = byName(index.value(0).toString())->d.value;
            return true;
        }
        return ScriptCollection::getProperty(p, index, v);
    }
    bool setProperty(const ScriptProperty& p, const QVariantList& index, const QVariant& v) override
    {
        if (!is(p.name, "ParamValues")) return false;
        auto param = byName(index.value(0).toString());
        param->d.value = v;
        param->d.bound = true;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r) override
    {
        const QString& n = m.name;
        if (is(n, "ParamByName")) r = ScriptObjectVariant(byName(a.value(0).toString()));
        else if (is(n, "FindParam")) r = ScriptObjectVariant(find(a.value(0).toString()));
        else if (is(n, "CreateParam")) {
            auto p = append(a.value(1).toString());
            p->d.dataType = a.value(0).toInt();
            p->d.paramType = a.value(2).toInt();
            r = ScriptObjectVariant(p);
        } else if (is(n, "AddParam")) {
            // The parameter joins this list (it leaves the one it was in).
            auto p = objectArg<ParamObject>(a.value(0));
            if (!p) throw Exception(QStringLiteral("AddParam needs a parameter"));
            // A list that no longer exists locks to an empty pointer, so there is nothing to
            // leave. The old list must be left before p->list is overwritten, since that pointer
            // is the only way to it.
            if (auto old = std::dynamic_pointer_cast<ParamsObject>(p->list.lock()); old && old.get() != this)
                old->detach(p.get());
            // Adding a parameter that is already here changes nothing. One that was deleted from
            // this same list still points to it but is not found, so it joins again at the end.
            if (std::find(items_.begin(), items_.end(), p) == items_.end()) {
                p->list = shared_from_this();
                items_.push_back(p);
            }
        } else if (is(n, "AssignValues")) {
            // Values, types and bound flags of the same-named parameters.
            auto from = objectArg<ParamsObject>(a.value(0));
            if (!from) throw Exception(QStringLiteral("AssignValues needs a parameter list"));
            // Only names that exist on both sides are copied: the list gains no parameters, and
            // those without a partner keep their values. The direction (ParamType) is not copied.
            // The test dst != src skips the pointless copy when a list is assigned to itself.
            for (const auto& src : from->items_)
                if (auto dst = find(src->d.name); dst && dst != src) {
                    dst->d.dataType = src->d.dataType;
                    dst->d.value = src->d.value;
                    dst->d.bound = src->d.bound;
                }
        } else if (is(n, "ParseSQL")) {
            // The statement with "?" for its markers, read by the one SQL
            // scanner; DoCreate makes the list one parameter per marker name.
            const QString sql = a.value(0).toString();
            // With DoCreate the old parameters and their values are discarded first. Without it
            // the list is left alone and only the rewritten statement is returned.
            if (a.value(1).toBool()) {
                clear();
                for (const QString& name : SqlMarkerNames(sql)) append(name);
            }
            r = ParseSqlMarkers(sql, [](int) { return QStringLiteral("?"); }).text;
        } else return ScriptCollection::callMethod(m, a, r);
        return true;
    }

    // Removes by address, so a parameter of the same name is not affected. It leaves the
    // parameter's own list pointer to the caller, which sets it next.
    void detach(const ParamObject* p)
    {
        items_.erase(std::remove_if(items_.begin(), items_.end(), [p](const auto& i) { return i.get() == p; }),
                     items_.end());
    }

private:
    std::vector<std::shared_ptr<ParamObject>> items_;
};

// ------------------------------------------------------------------ field and index definitions

TDataSet& aliveDataSet(const QPointer<TDataSet>& ds)
{
    if (ds.isNull()) throw Exception(QStringLiteral("Access to a freed data set"));
    return *ds;
}

// A definition read from the data set when it is made; its values do not change.
class DefObject : public ListItemObject {
public:
    DefObject(QString cls, QVariantHash values) : class_(std::move(cls)), values_(std::move(values)) {}
    QString className() const override { return class_; }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (getCommon(p, v)) return true;
        // A hash lookup is case-sensitive while script names are not, so the few entries are
        // compared one after the other.
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (it.key().compare(p.name, Qt::CaseInsensitive) == 0) {
                v = it.value();
                return true;
            }
        return false;
    }

private:
    QString class_;
    QVariantHash values_;
};

// The definitions of an open data set (its fields, or its key fields as one
// primary index), read again by Update and whenever the data set made its
// fields anew. A data set that is not open has none.
class DefsObject : public ScriptCollection, public std::enable_shared_from_this<DefsObject> {
public:
    DefsObject(TDataSet* ds, bool indexes) : ds_(ds), indexes_(indexes) {}
    QString className() const override { return indexes_ ? QStringLiteral("TIndexDefs") : QStringLiteral("TFieldDefs"); }
    bool isAlive() const override { return !ds_.isNull(); }
    int count() const override
    {
        // count() is const in the base class, yet it may have to refresh the list. The cast is
        // confined to this call.
        const_cast<DefsObject*>(this)->read();
        return int(items_.size());
    }
    ScriptObjectRef item(int i) override
    {
        // The refresh comes before the index check, so that the check uses the present number of
        // fields.
        read();
        checkIndex(i);
        return items_[size_t(i)];
    }
    // The definitions mirror the data set, so the changing members inherited from the collection
    // interface are refused with a message that names the class.
    ScriptObjectRef add() override { throw EDatabaseError(notChangeable()); }
    void remove(int) override { throw EDatabaseError(notChangeable()); }
    void clear() override { throw EDatabaseError(notChangeable()); }

    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r) override
    {
        const QString& n = m.name;
        if (is(n, "Update")) {
            // Sets the start value again, which makes the next comparison fail and forces a
            // rebuild even if the data set reports the same revision.
            revision_ = quint64(-1);
            read();
        } else if (is(n, "IndexOf") || is(n, "Find")) {
            read();
            const QString name = a.value(0).toString();
            int at = -1;
            // Stops at the first match. IndexOf reports a missing name as -1, while Find throws.
            for (int k = 0; k < int(names_.size()) && at < 0; ++k)
                if (names_[size_t(k)].compare(name, Qt::CaseInsensitive) == 0) at = k;
            if (is(n, "IndexOf")) r = at;
            else if (at < 0) throw EDatabaseError(QString::fromLatin1(indexes_ ? "Index '%1' not found" : "Field '%1' not found").arg(name));
            else r = ScriptObjectVariant(items_[size_t(at)]);
        } else {
            return ScriptCollection::callMethod(m, a, r);
        }
        return true;
    }

private:
    QString notChangeable() const
    {
        return QStringLiteral("%1 are read from the data set and cannot be changed by a script").arg(className());
    }
    void read()
    {
        TDataSet& ds = aliveDataSet(ds_);
        const quint64 rev = ds.Active() ? ds.Fields.Revision() : 0;
        // An empty list is read again on every access. A closed data set uses revision 0, so this
        // also covers one that opens while its own revision still equals the stored number.
        if (rev == revision_ && !items_.empty()) return;
        revision_ = rev;
        // Old definitions are dropped, not updated. A script that kept one can go on reading its
        // values, but it no longer belongs to the list.
        items_.clear();
        names_.clear();
        if (!ds.Active()) return;
        // Each definition gets a weak link to this list, so the object must be held by a
        // shared_ptr, as both factory functions below ensure.
        auto self = shared_from_this();
        auto push = [&](const QString& cls, const QString& name, QVariantHash values) {
            values.insert(QStringLiteral("Name"), name);
            auto d = std::make_shared<DefObject>(cls, std::move(values));
            d->list = self;
            items_.push_back(d);
            names_.push_back(name);
        };
        if (!indexes_) {
            for (const auto& f : ds.Fields)
                push(QStringLiteral("TFieldDef"), f->FieldName(),
                     {{QStringLiteral("DataType"), int(f->DataType())}, {QStringLiteral("Size"), f->Size()},
                      {QStringLiteral("Precision"), f->Precision()}, {QStringLiteral("Required"), f->Required},
                      {QStringLiteral("FieldNo"), f->FieldNo()}});
            return;
        }
        QStringList keys;
        // The key fields together make one index: key fields A and B give "PrimaryKey" with Fields
        // "A;B". Without key fields the list stays empty.
        for (const auto& f : ds.Fields)
            if (f->IsKeyField()) keys << f->FieldName();
        if (!keys.isEmpty())
            push(QStringLiteral("TIndexDef"), QStringLiteral("PrimaryKey"),
                 {{QStringLiteral("Fields"), keys.join(QLatin1Char(';'))},
                  {QStringLiteral("Options"), qulonglong(0b11)}});  // [ixPrimary, ixUnique]
    }
    QPointer<TDataSet> ds_;
    bool indexes_;
    quint64 revision_ = quint64(-1);
    std::vector<std::shared_ptr<DefObject>> items_;
    std::vector<QString> names_;
};

// ------------------------------------------------------------------ component collections

class ComponentCollectionObject : public ScriptCollection {
public:
    ComponentCollectionObject(TComponent* owner, TCollection* c, std::function<ScriptObjectRef(TPersistent*)> item)
        : owner_(owner), c_(c), item_(std::move(item)) {}
    QString className() const override { return c_->ClassName(); }
    bool isAlive() const override { return !owner_.isNull(); }
    int count() const override { return coll().Count(); }
    ScriptObjectRef item(int i) override
    {
        // checkIndex asks count(), which goes through coll(), so a destroyed owner is reported
        // before the index is looked at.
        checkIndex(i);
        return item_(coll().Items(i));
    }
    ScriptObjectRef add() override { return item_(coll().Add()); }
    void remove(int i) override
    {
        checkIndex(i);
        coll().Delete(i);
    }
    void clear() override { coll().Clear(); }

private:
    TCollection& coll() const
    {
        if (owner_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *c_;
    }
    QPointer<TComponent> owner_;
    TCollection* c_;
    std::function<ScriptObjectRef(TPersistent*)> item_;
};

// ------------------------------------------------------------------ graphics

// Pen, brush and font of a canvas or a font dialog: plain values.
struct DrawState {
    QColor penColor = Qt::black;
    int penWidth = 1;
    QColor brushColor = Qt::white;
    QFont font = QFont(QStringLiteral("Sans Serif"), 9);
    QColor fontColor = Qt::black;
};

// A view of one part of a DrawState. Canvas.Pen makes a new object on each read, yet
// Canvas.Pen.Color := clRed takes effect, because the object writes into the shared state. It also
// keeps that state alive after its canvas is gone.
class DrawToolObject : public ScriptHostObject {
public:
    enum Kind { Pen, Brush, Font };
    DrawToolObject(std::shared_ptr<DrawState> s, Kind k) : s_(std::move(s)), k_(k) {}
    QString className() const override { return k_ == Pen ? QStringLiteral("TPen") : k_ == Brush ? QStringLiteral("TBrush") : QStringLiteral("TFont"); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Color")) v = tcolorOf(k_ == Pen ? s_->penColor : k_ == Brush ? s_->brushColor : s_->fontColor);
        else if (k_ == Pen && is(n, "Width")) v = s_->penWidth;
        else if (k_ == Font && is(n, "Name")) v = s_->font.family();
        else if (k_ == Font && is(n, "Size")) v = s_->font.pointSize();
        else if (k_ == Font && is(n, "Style"))
            v = qulonglong((s_->font.bold() ? 1 : 0) | (s_->font.italic() ? 2 : 0) | (s_->font.underline() ? 4 : 0) |
                           (s_->font.strikeOut() ? 8 : 0));
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        const QString& n = p.name;
        // The conditional picks one of three colours of the same type, so it is an lvalue and the
        // assignment goes into the shared state itself.
        if (is(n, "Color")) (k_ == Pen ? s_->penColor : k_ == Brush ? s_->brushColor : s_->fontColor) = qcolorOf(v.toLongLong());
        else if (k_ == Pen && is(n, "Width")) s_->penWidth = std::max(0, v.toInt());
        else if (k_ == Font && is(n, "Name")) s_->font.setFamily(v.toString());
        else if (k_ == Font && is(n, "Size")) s_->font.setPointSize(std::max(1, v.toInt()));
        else if (k_ == Font && is(n, "Style")) {
            const qulonglong st = v.toULongLong();
            s_->font.setBold(st & 1);
            s_->font.setItalic(st & 2);
            s_->font.setUnderline(st & 4);
            s_->font.setStrikeOut(st & 8);
        } else return false;
        return true;
    }

private:
    std::shared_ptr<DrawState> s_;
    Kind k_;
};

// The image of a bitmap, shared with its canvas; `changed` tells a picture
// that holds the bitmap.
struct ImageHolder {
    QImage image;
    // Lets a script set the sides one at a time: after Width := 100 the size is 100 x 0 with no
    // image, and Height := 50 then creates the 100 x 50 image.
    QSize size;  // as set; the image is null while one side is 0
    std::function<void(const QImage&)> changed;
    void touch()
    {
        if (changed) changed(image);
    }
};

// Four bytes per pixel, the size of the RGB32 format used for bitmaps: 100 x 50 costs 20000. The
// first factor is 64 bits wide, so the product of two large sides does not overflow int.
void chargeImage(int w, int h) { ScriptChargeMemory(qint64(std::max(w, 0)) * std::max(h, 0) * 4); }

// Draws on the image in the shared holder, using its own pen, brush, font and pen position. Each
// successful change ends with touch(), so a picture that holds the bitmap receives the new pixels.
class CanvasObject : public ScriptHostObject {
public:
    explicit CanvasObject(std::shared_ptr<ImageHolder> img) : img_(std::move(img)), s_(std::make_shared<DrawState>()) {}
    QString className() const override { return QStringLiteral("TCanvas"); }
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Pen")) v = ScriptObjectVariant(std::make_shared<DrawToolObject>(s_, DrawToolObject::Pen));
        else if (is(n, "Brush")) v = ScriptObjectVariant(std::make_shared<DrawToolObject>(s_, DrawToolObject::Brush));
        else if (is(n, "Font")) v = ScriptObjectVariant(std::make_shared<DrawToolObject>(s_, DrawToolObject::Font));
        else if (is(n, "Pixels")) {
            const QPoint at(index.value(0).toInt(), index.value(1).toInt());
            v = img_->image.rect().contains(at) ? tcolorOf(img_->image.pixelColor(at)) : qint64(-1);  // clNone outside
        } else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList& index, const QVariant& v) override
    {
        if (!is(p.name, "Pixels")) return false;
        const QPoint at(index.value(0).toInt(), index.value(1).toInt());
        // A write outside the image is ignored without an error, and touch() is skipped because
        // nothing changed.
        if (img_->image.rect().contains(at)) {
            img_->image.setPixelColor(at, qcolorOf(v.toLongLong()));
            img_->touch();
        }
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r) override
    {
        const QString& n = m.name;
        auto i = [&](int k) { return a.value(k).toInt(); };
        // Moving the pen and measuring text need no image, so they are handled before the test for
        // an empty bitmap.
        if (is(n, "MoveTo")) {
            pos_ = QPoint(i(0), i(1));
            return true;
        }
        if (is(n, "TextWidth") || is(n, "TextHeight")) {
            const QFontMetrics fm(s_->font);
            r = is(n, "TextWidth") ? fm.horizontalAdvance(a.value(0).toString()) : fm.height();
            return true;
        }
        // On a bitmap without pixels the drawing methods do nothing but still count as known.
        // Other names return false, as they would with an image. QPainter could not be started on
        // a null image.
        if (img_->image.isNull()) return is(n, "LineTo") || is(n, "Rectangle") || is(n, "Ellipse") || is(n, "TextOut") || is(n, "Draw");
        {
            // The painter lives in its own block so that it has finished before touch() hands the
            // image to a listener.
            QPainter painter(&img_->image);
            // In Qt a pen of width 0 still draws a thin line, so width 0 is turned into NoPen
            // explicitly.
            painter.setPen(s_->penWidth > 0 ? QPen(s_->penColor, s_->penWidth) : QPen(Qt::NoPen));
            painter.setBrush(s_->brushColor);
            painter.setFont(s_->font);
            if (is(n, "LineTo")) {
                const QPoint to(i(0), i(1));
                painter.drawLine(pos_, to);
                pos_ = to;
            } else if (is(n, "Rectangle") || is(n, "Ellipse")) {
                // The right and bottom edges are outside the shape, as the
                // class library draws it (Qt's outline adds one pixel).
                const QRect rc(i(0), i(1), i(2) - i(0) - 1, i(3) - i(1) - 1);
                if (is(n, "Rectangle")) painter.drawRect(rc);
                else painter.drawEllipse(rc);
            } else if (is(n, "TextOut")) {
                const QFontMetrics fm(s_->font);
                const QString t = a.value(2).toString();
                // The text's background is filled with the brush colour first, so new text covers
                // what stood there.
                painter.fillRect(QRect(i(0), i(1), fm.horizontalAdvance(t), fm.height()), s_->brushColor);
                // QPainter draws text in the pen's colour, so the font colour replaces the line
                // pen set above. The painter is used for this one call only, so nothing has to be
                // restored.
                painter.setPen(s_->fontColor);
                // The script gives the top of the text, while QPainter expects the baseline; the
                // font's ascent is the distance between them.
                painter.drawText(QPoint(i(0), i(1) + fm.ascent()), t);
                // The pen position moves to the right end of the text, so a LineTo that follows
                // starts there.
                pos_ = QPoint(i(0) + fm.horizontalAdvance(t), i(1));
            } else if (is(n, "Draw")) {
                const QImage src = imageOf(a.value(2));
                if (!src.isNull()) painter.drawImage(QPoint(i(0), i(1)), src);
            } else {
                return false;
            }
        }
        img_->touch();
        return true;
    }
    // Defined further down, because it needs the complete bitmap and picture classes.
    static QImage imageOf(const QVariant& v);

private:
    std::shared_ptr<ImageHolder> img_;
    std::shared_ptr<DrawState> s_;
    QPoint pos_;
};

class BitmapObject : public ScriptHostObject {
public:
    explicit BitmapObject(std::shared_ptr<ImageHolder> img = std::make_shared<ImageHolder>()) : img_(std::move(img)) {}
    QString className() const override { return QStringLiteral("TBitmap"); }
    const QImage& image() const { return img_->image; }
    // Replaces the content with an image from outside. Converting to RGB32 gives bitmaps one pixel
    // format, the one chargeImage counts with. A null image empties the bitmap and sets its size
    // to 0 x 0.
    void setImage(const QImage& i)
    {
        chargeImage(i.width(), i.height());
        img_->image = i.convertToFormat(QImage::Format_RGB32);
        img_->size = img_->image.size();
        img_->touch();
    }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Width")) v = img_->size.width();
        else if (is(n, "Height")) v = img_->size.height();
        else if (is(n, "Empty")) v = img_->image.isNull();
        else if (is(n, "Canvas")) {
            // The canvas is made once and kept, so pen, font and position survive between two
            // reads of Canvas.
            if (!canvas_) canvas_ = std::make_shared<CanvasObject>(img_);
            v = ScriptObjectVariant(canvas_);
        } else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        const bool w = is(p.name, "Width");
        if (!w && !is(p.name, "Height")) return false;
        // Only the named side changes and the other keeps its stored value; negative numbers
        // become 0.
        const int width = w ? std::max(0, v.toInt()) : img_->size.width();
        const int height = w ? img_->size.height() : std::max(0, v.toInt());
        // Tested before the charge and the allocation, so an oversized request leaves the bitmap
        // as it was.
        if (width > 32767 || height > 32767) throw EInvalidGraphic(QStringLiteral("Bitmap too large"));
        // A new bitmap is white; resizing keeps what was drawn.
        chargeImage(width, height);
        QImage next(width, height, QImage::Format_RGB32);
        next.fill(Qt::white);
        // Copies the old pixels to the top left corner: enlarging leaves white at the right and
        // bottom, and shrinking cuts there. The painter ends with this block, before `next` is
        // stored.
        if (!img_->image.isNull() && width > 0 && height > 0) {
            QPainter painter(&next);
            painter.drawImage(QPoint(0, 0), img_->image);
        }
        img_->image = width > 0 && height > 0 ? next : QImage();
        img_->size = QSize(width, height);
        img_->touch();
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant&) override
    {
        const QString& n = m.name;
        if (is(n, "LoadFromFile")) {
            load(readScriptFile(a.value(0).toString()));
        } else if (is(n, "SaveToFile")) {
            writeScriptFile(a.value(0).toString(), bytes());
        } else if (is(n, "LoadFromStream")) {
            // Reads from the stream's position on, so an image may follow other data in the same
            // stream.
            load(StreamObject::of(a.value(0)).rest());
        } else if (is(n, "SaveToStream")) {
            StreamObject::of(a.value(0)).write(bytes());
        } else if (is(n, "Assign")) {
            setImage(CanvasObject::imageOf(a.value(0)));
        } else {
            return false;
        }
        return true;
    }
    // A bitmap is written as a BMP file.
    QByteArray bytes() const
    {
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        // An empty bitmap gives an empty byte array, because there are no pixels to encode.
        if (!img_->image.isNull()) img_->image.save(&b, "BMP");
        return out;
    }

private:
    void load(const QByteArray& data)
    {
        QImage i;
        // Qt recognizes the format from the data, so input is not limited to BMP. Decoding goes
        // into a local image, so a failure throws before the bitmap has changed.
        if (!i.loadFromData(data)) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
        setImage(i);
    }
    std::shared_ptr<ImageHolder> img_;
    std::shared_ptr<CanvasObject> canvas_;
};

// A picture: the script's own, or a component's picture property.
class PictureObject : public ScriptHostObject {
public:
    PictureObject() : own_(std::make_shared<TPicture>(FindClassInfo(QStringLiteral("TPicture")))), p_(own_.get()) {}
    PictureObject(TComponent* owner, TPicture* p) : owner_(owner), hasOwner_(true), p_(p) {}
    QString className() const override { return QStringLiteral("TPicture"); }
    bool isAlive() const override { return !hasOwner_ || !owner_.isNull(); }
    TPicture& pic() const
    {
        if (hasOwner_ && owner_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *p_;
    }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Width")) v = pic().Width();
        else if (is(n, "Height")) v = pic().Height();
        else if (is(n, "Bitmap") || is(n, "Graphic")) {
            // Graphic is nil for an empty picture, while Bitmap always gives a bitmap, so a script
            // can set its size and start drawing.
            if (is(n, "Graphic") && pic().IsEmpty()) {
                v = ScriptObjectVariant(nullptr);
                return true;
            }
            // The bitmap draws into this picture: what the script paints on its
            // canvas is stored as the picture's bitmap.
            auto holder = std::make_shared<ImageHolder>();
            holder->image = pic().Image().convertToFormat(QImage::Format_RGB32);
            holder->size = holder->image.size();
            QPointer<TComponent> owner = owner_;
            const bool hasOwner = hasOwner_;
            TPicture* target = p_;
            // The bitmap keeps a picture of the script's own alive; a component's
            // picture lives as long as the component.
            std::shared_ptr<TPicture> keep = own_;
            // The callback captures the pieces it needs rather than this object, since the script
            // may keep the bitmap after the picture object is gone. If the owning component has
            // been destroyed, it returns before touching the target pointer.
            holder->changed = [owner, hasOwner, target, keep](const QImage& image) {
                if (hasOwner && owner.isNull()) return;
                QByteArray bmp;
                QBuffer b(&bmp);
                b.open(QIODevice::WriteOnly);
                // A bitmap with a side of 0 has no image to encode, so the picture is cleared
                // instead.
                if (image.isNull()) target->Clear();
                else if (image.save(&b, "BMP")) target->LoadFromBytes(bmp);
            };
            v = ScriptObjectVariant(std::make_shared<BitmapObject>(holder));
        } else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (!is(p.name, "Bitmap") && !is(p.name, "Graphic")) return false;
        assign(v);
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& a, QVariant&) override
    {
        const QString& n = m.name;
        if (is(n, "LoadFromFile")) {
            const QString name = a.value(0).toString();
            // LoadFromBytes reports data it cannot use by returning false, which becomes a script
            // exception with the name the script gave.
            if (!pic().LoadFromBytes(readScriptFile(name))) throw EInvalidGraphic(QStringLiteral("Unknown picture file: %1").arg(name));
        } else if (is(n, "SaveToFile")) {
            writeScriptFile(a.value(0).toString(), pic().FileBytes());
        } else if (is(n, "Assign")) {
            assign(a.value(0));
        } else {
            return false;
        }
        return true;
    }

private:
    // Copies the source's content into this picture, so the two are independent afterwards. Nil
    // and an empty bitmap both clear the picture; a bitmap is passed on as BMP bytes. Both Assign
    // and the Bitmap and Graphic properties come here.
    void assign(const QVariant& v)
    {
        const ScriptObjectRef src = ScriptObjectFromVariant(v);
        if (!src) {
            pic().Clear();
        } else if (auto* other = dynamic_cast<PictureObject*>(src.get())) {
            pic().Assign(&other->pic());
        } else if (auto* bmp = dynamic_cast<BitmapObject*>(src.get())) {
            if (bmp->image().isNull()) pic().Clear();
            else pic().LoadFromBytes(bmp->bytes());
        } else {
            throw EConvertError(QStringLiteral("Cannot assign a %1 to a TPicture").arg(src->className()));
        }
    }
    std::shared_ptr<TPicture> own_;
    QPointer<TComponent> owner_;
    // Needed because a null owner_ has two meanings: the picture never had an owner, or its owner
    // has been destroyed. Only the second is an error.
    bool hasOwner_ = false;
    TPicture* p_;
};

// Accepts a bitmap or a picture and gives a null image for nil, which makes Draw do nothing and
// Bitmap.Assign empty the bitmap. Other objects are refused.
QImage CanvasObject::imageOf(const QVariant& v)
{
    const ScriptObjectRef src = ScriptObjectFromVariant(v);
    if (auto* b = dynamic_cast<BitmapObject*>(src.get())) return b->image();
    if (auto* p = dynamic_cast<PictureObject*>(src.get())) return p->pic().Image();
    if (src) throw EConvertError(QStringLiteral("Cannot assign a %1 to a TBitmap").arg(src->className()));
    return QImage();
}

// ------------------------------------------------------------------ common dialogs

class DialogObject : public ScriptHostObject {
public:
    explicit DialogObject(QString cls) : class_(std::move(cls)), font_(std::make_shared<DrawState>()), files_(std::make_shared<ScriptStringList>())
    {
        // ofHideReadOnly and ofEnableSizing, the class library's default options.
        values_.insert(QStringLiteral("OPTIONS"), qulonglong((1u << 2) | (1u << 19)));
        values_.insert(QStringLiteral("FILTERINDEX"), 1);
        values_.insert(QStringLiteral("COLOR"), qlonglong(0));
        // Filters are written as pairs of description and pattern, separated by bars; patterns
        // within a pair are separated by semicolons.
        if (is(class_, "TOpenPictureDialog") || is(class_, "TSavePictureDialog"))
            values_.insert(QStringLiteral("FILTER"),
                           QStringLiteral("图片文件 (*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.ico;*.wmf;*.emf)|*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.ico;*.wmf;*.emf"
                                          "|位图 (*.bmp)|*.bmp|JPEG 图片 (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG 图片 (*.png)|*.png"));
        else if (is(class_, "TOpenTextFileDialog") || is(class_, "TSaveTextFileDialog"))
            values_.insert(QStringLiteral("FILTER"), QStringLiteral("文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*"));
    }
    QString className() const override { return class_; }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "Font")) v = ScriptObjectVariant(std::make_shared<DrawToolObject>(font_, DrawToolObject::Font));
        else if (is(p.name, "Files")) v = ScriptObjectVariant(files_);
        else if (is(p.name, "Owner")) v = ScriptObjectVariant(nullptr);
        else {
            const QVariant stored = values_.value(p.name.toUpper());
            // A property not yet set has no entry, so its default follows from its declared type:
            // an empty string for String and 0 for the rest.
            v = stored.isValid() ? stored : p.typeName.compare(QLatin1String("String"), Qt::CaseInsensitive) == 0 ? QVariant(QString()) : QVariant(0);
        }
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        // Stored under the upper-case name, the same key getProperty and execute() use. A key in
        // another case would never be found again.
        values_.insert(p.name.toUpper(), v);
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant& r) override
    {
        if (!is(m.name, "Execute")) return false;
        r = execute();
        return true;
    }

private:
    QString text(const char* key) const { return values_.value(QLatin1String(key)).toString(); }
    bool execute()
    {
        // File dialogs are told apart by parts of the class name, so the picture and text variants
        // need no branch of their own. A new class whose name contains Open or Save would land
        // here as well.
        const bool save = class_.contains(QLatin1String("Save"), Qt::CaseInsensitive);
        if (class_.contains(QLatin1String("Open"), Qt::CaseInsensitive) || save) {
            const qulonglong opts = values_.value(QStringLiteral("OPTIONS")).toULongLong();
            FileDialogRequest q;
            q.title = text("TITLE");
            q.initialDir = script::ResolveScriptPath(text("INITIALDIR"));
            q.filter = text("FILTER");
            q.fileName = text("FILENAME");
            // Filters are counted from 1, so an unset or negative index becomes the first one.
            q.filterIndex = std::max(1, values_.value(QStringLiteral("FILTERINDEX")).toInt());
            q.defaultExt = text("DEFAULTEXT");
            q.multiSelect = !save && (opts & (1u << 9));         // ofAllowMultiSelect
            q.showReadOnly = !save && !(opts & (1u << 2));      // not ofHideReadOnly
            q.readOnly = opts & 1u;                              // ofReadOnly
            // On cancel nothing has been stored yet, so the script's properties keep their values.
            if (!(save ? Dialogs().saveFile(q) : Dialogs().openFile(q))) return false;
            QStringList files = q.multiSelect && !q.files.isEmpty() ? q.files : QStringList{q.fileName};
            values_.insert(QStringLiteral("FILENAME"), files.value(0));
            values_.insert(QStringLiteral("FILTERINDEX"), q.filterIndex);
            // The read-only bit follows the check box only when the box was shown. With options 0
            // and the box ticked they become 1; when the box is hidden the script's own bit stays.
            if (q.showReadOnly) values_.insert(QStringLiteral("OPTIONS"), q.readOnly ? (opts | 1u) : (opts & ~qulonglong(1)));
            files_->assign(files);
            return true;
        }
        if (is(class_, "TFontDialog")) {
            // The dialog works on a copy, so cancelling leaves the script's font unchanged. Only
            // the font is replaced; its colour stays.
            QFont f = font_->font;
            if (!Dialogs().chooseFont(f)) return false;
            font_->font = f;
            return true;
        }
        if (is(class_, "TColorDialog")) {
            QColor c = qcolorOf(values_.value(QStringLiteral("COLOR")).toLongLong());
            if (!Dialogs().chooseColor(c)) return false;
            values_.insert(QStringLiteral("COLOR"), tcolorOf(c));
            return true;
        }
        if (is(class_, "TPrintDialog") || is(class_, "TPrinterSetupDialog")) {
            // Declared before the dialog, which is built on it, so that the dialog is destroyed
            // first.
            const std::unique_ptr<SystemPrinter> printer = CreateSystemPrinter(false);
            const std::unique_ptr<QDialog> dialog = CreatePrintDialog(*printer, nullptr);
            dialog->setObjectName(class_.mid(1));  // "PrintDialog", "PrinterSetupDialog"
            const int copies = values_.value(QStringLiteral("COPIES")).toInt();
            // Without a positive Copies value the printer keeps its own number. After OK the
            // number chosen is stored for the script to read.
            if (copies > 0) printer->setCopyCount(copies);
            if (Dialogs().showModal(*dialog) != mrOk) return false;
            values_.insert(QStringLiteral("COPIES"), printer->copyCount());
            return true;
        }
        // Asks with plain input boxes: one for the text to find and, for the replace dialog, a
        // second for the replacement. Each starts with the value stored before.
        if (is(class_, "TFindDialog") || is(class_, "TReplaceDialog")) {
            const bool replace = is(class_, "TReplaceDialog");
            InputRequest find{replace ? QStringLiteral("替换") : QStringLiteral("查找"), QStringLiteral("查找内容:"), text("FINDTEXT")};
            if (!Dialogs().input(find)) return false;
            values_.insert(QStringLiteral("FINDTEXT"), find.value);
            if (!replace) return true;
            InputRequest with{QStringLiteral("替换"), QStringLiteral("替换为:"), text("REPLACETEXT")};
            if (!Dialogs().input(with)) return false;
            values_.insert(QStringLiteral("REPLACETEXT"), with.value);
            return true;
        }
        return false;
    }
    QString class_;
    QVariantHash values_;
    std::shared_ptr<DrawState> font_;
    std::shared_ptr<ScriptStringList> files_;
};

// The window CreateMessageDialog makes: the message box MessageDlg shows,
// with a caption the script may change before ShowModal.
class MessageDialogObject : public ScriptHostObject {
public:
    MessageDialogObject(QString text, int type, qulonglong buttons)
        : text_(std::move(text)), caption_(script::MessageDlgCaption(type)), flags_(script::MessageDlgFlags(type, buttons)) {}
    QString className() const override { return QStringLiteral("TForm"); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        const QString& n = p.name;
        if (is(n, "Caption")) v = caption_;
        else if (is(n, "ModalResult")) v = result_;
        else if (is(n, "Name")) v = QStringLiteral("MessageDialog");
        else if (is(n, "Tag")) v = tag_;
        else if (is(n, "Visible")) v = false;
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (is(p.name, "Caption")) caption_ = v.toString();
        else if (is(p.name, "ModalResult")) result_ = v.toInt();
        else if (is(p.name, "Tag")) tag_ = v.toInt();
        else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant& r) override
    {
        if (!is(m.name, "ShowModal") && !is(m.name, "Show")) return false;
        // Show comes here too and waits for the answer like ShowModal. The answer is kept, so
        // ModalResult can still be read after the call.
        result_ = MessageBox(text_, caption_, flags_);  // the box's IDs are the modal results
        r = result_;
        return true;
    }

private:
    QString text_;
    QString caption_;
    unsigned flags_;
    int result_ = 0;
    int tag_ = 0;
};

// ------------------------------------------------------------------ blob streams

ScriptObjectRef createBlobStream(const QVariantList& a)
{
    const ScriptObjectRef fieldRef = ScriptObjectFromVariant(a.value(0));
    TField* f = ScriptFieldOf(fieldRef);
    if (!f) throw EDatabaseError(QStringLiteral("A blob stream needs a field"));
    const int mode = a.value(1).toInt();  // bmRead, bmWrite, bmReadWrite
    // Text fields give their text as UTF-8 bytes.
    const bool memo = !IsBlobFieldType(f->DataType());
    auto s = StreamObject::memory(QStringLiteral("TADOBlobStream"));
    if (mode != 1) s->replace(memo ? f->AsString().toUtf8() : f->AsBytes());
    // Without a listener the stream is a detached copy: what a script writes into a bmRead stream
    // stays in memory and does not reach the field.
    if (mode == 0) return s;
    // Writing goes to the field at once (the record must be in edit or
    // insert; the field refuses otherwise); bmWrite starts from an empty value.
    auto write = [fieldRef, memo](const QByteArray& bytes) {
        // The script reference is kept and the field looked up on each write, because the field
        // may have gone since the stream was made.
        TField* field = ScriptFieldOf(fieldRef);
        if (!field) throw Exception(QStringLiteral("Access to a freed object"));
        if (memo) field->setAsString(QString::fromUtf8(bytes));
        else field->setAsBytes(bytes);
    };
    // Empties the field at once, so a record that cannot be edited fails here and not at the first
    // write.
    if (mode == 1) write(QByteArray());
    // Set only after the initial load; otherwise replace() above would write the loaded value
    // straight back to the field.
    s->onChange = write;
    return s;
}

// ------------------------------------------------------------------ registration helpers

template <class F>
Cls& creatable(Cls& c, F make)
{
    c.create = [make](const ScriptMethod&, const QVariantList& args) -> ScriptObjectRef { return make(args); };
    return c;
}

// Declares the members that ScriptCollection answers, so the names here and in its getProperty and
// callMethod have to agree. The item class is a parameter so that Items and Add have the right
// type in each list, such as TParam for TParams.
Cls& collectionMembers(Cls& c, const QString& itemClass)
{
    return c.property(QStringLiteral("Count"), QStringLiteral("Integer"), true)
        .indexedProperty(QStringLiteral("Items"), itemClass, {QStringLiteral("Integer")}, true, true)
        .method(QStringLiteral("function Add: %1").arg(itemClass))
        .method(QStringLiteral("procedure Clear"))
        .method(QStringLiteral("procedure Delete(Index: Integer)"))
        .method(QStringLiteral("procedure BeginUpdate"))
        .method(QStringLiteral("procedure EndUpdate"));
}

}  // namespace

// ------------------------------------------------------------------ ScriptCollection

void ScriptCollection::checkIndex(int i) const
{
    // count() is virtual, so the check uses the list's present length. Lists that refresh
    // themselves do it in this call as well.
    if (i < 0 || i >= count()) indexError(i);
}

// Subclasses with properties of their own handle those first and leave the rest to this method.
// Items goes through the virtual item(), where the shown collections check the index.
bool ScriptCollection::getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v)
{
    if (is(p.name, "Count")) v = count();
    else if (is(p.name, "Items")) v = ScriptObjectVariant(item(index.value(0).toInt()));
    else return false;
    return true;
}

// Maps the common list methods to the virtual functions of the subclass. A read-only list
// therefore needs no handling here: its add, remove and clear throw.
bool ScriptCollection::callMethod(const ScriptMethod& m, QVariantList& a, QVariant& r)
{
    const QString& n = m.name;
    if (is(n, "Add")) r = ScriptObjectVariant(add());
    else if (is(n, "Clear")) clear();
    else if (is(n, "Delete")) remove(a.value(0).toInt());
    else if (is(n, "BeginUpdate") || is(n, "EndUpdate")) {
        // Views follow the collection when the script's run ends.
    } else return false;
    return true;
}

// Nothing is read yet; the list asks the data set on first access, so it can be made for one that
// is still closed.
ScriptObjectRef ScriptFieldDefsObject(TDataSet* ds) { return std::make_shared<DefsObject>(ds, false); }
ScriptObjectRef ScriptIndexDefsObject(TDataSet* ds) { return std::make_shared<DefsObject>(ds, true); }
// The owner must be the component whose life covers the picture, since the script object judges by
// the owner whether the picture still exists.
ScriptObjectRef ScriptPictureObject(TComponent* owner, TPicture* picture) { return std::make_shared<PictureObject>(owner, picture); }
ScriptObjectRef ScriptComponentCollectionObject(TComponent* owner, TCollection* collection,
                                                std::function<ScriptObjectRef(TPersistent*)> itemObject)
{
    return std::make_shared<ComponentCollectionObject>(owner, collection, std::move(itemObject));
}

// ------------------------------------------------------------------ registration

void RegisterScriptLibraryClasses(ScriptRegistry& r)
{
    r.addConstant(QStringLiteral("fmCreate"), QStringLiteral("Integer"), 0xFF00);
    r.addConstant(QStringLiteral("fmOpenRead"), QStringLiteral("Integer"), 0);
    r.addConstant(QStringLiteral("fmOpenWrite"), QStringLiteral("Integer"), 1);
    r.addConstant(QStringLiteral("fmOpenReadWrite"), QStringLiteral("Integer"), 2);
    r.addConstant(QStringLiteral("fmShareCompat"), QStringLiteral("Integer"), 0);
    r.addConstant(QStringLiteral("fmShareExclusive"), QStringLiteral("Integer"), 0x10);
    r.addConstant(QStringLiteral("fmShareDenyWrite"), QStringLiteral("Integer"), 0x20);
    r.addConstant(QStringLiteral("fmShareDenyRead"), QStringLiteral("Integer"), 0x30);
    r.addConstant(QStringLiteral("fmShareDenyNone"), QStringLiteral("Integer"), 0x40);
    r.addConstant(QStringLiteral("soFromBeginning"), QStringLiteral("Integer"), 0);
    r.addConstant(QStringLiteral("soFromCurrent"), QStringLiteral("Integer"), 1);
    r.addConstant(QStringLiteral("soFromEnd"), QStringLiteral("Integer"), 2);
    const char* const tokens[] = {"toEOF", "toSymbol", "toString", "toInteger", "toFloat", "toWString"};
    // The position in the array is the token's value, so the order must not change: toSymbol is
    // character 1, as kSymbol is in ParserObject.
    for (int k = 0; k < 6; ++k) r.addConstant(QString::fromLatin1(tokens[k]), QStringLiteral("Char"), QString(QChar(k)));

    creatable(r.addClass(QStringLiteral("TBits"), QStringLiteral("TObject")), [](const QVariantList&) { return std::make_shared<BitsObject>(); })
        .method(QStringLiteral("constructor Create"))
        .property(QStringLiteral("Size"), QStringLiteral("Integer"))
        .indexedProperty(QStringLiteral("Bits"), QStringLiteral("Boolean"), {QStringLiteral("Integer")}, true)
        .method(QStringLiteral("function OpenBit: Integer"));

    r.addClass(QStringLiteral("TStream"), QStringLiteral("TObject"))
        .property(QStringLiteral("Position"), QStringLiteral("Int64"))
        .property(QStringLiteral("Size"), QStringLiteral("Int64"))
        .method(QStringLiteral("function Read(var Buffer: String; Count: Integer): Integer"))
        .method(QStringLiteral("function Write(const Buffer: String; Count: Integer): Integer"))
        .method(QStringLiteral("procedure ReadBuffer(var Buffer: String; Count: Integer)"))
        .method(QStringLiteral("procedure WriteBuffer(const Buffer: String; Count: Integer)"))
        .method(QStringLiteral("function Seek(Offset: Int64; Origin: Integer): Int64"))
        .method(QStringLiteral("function CopyFrom(Source: TStream; Count: Int64): Int64"));
    // The members of streams held in memory. They replace or copy the whole content and are kept
    // out of TStream, so file streams do not offer them.
    auto memoryMembers = [](Cls& c) -> Cls& {
        return c.method(QStringLiteral("procedure Clear"))
            .method(QStringLiteral("procedure SetSize(NewSize: Int64)"))
            .method(QStringLiteral("procedure LoadFromStream(Stream: TStream)"))
            .method(QStringLiteral("procedure SaveToStream(Stream: TStream)"))
            .method(QStringLiteral("procedure LoadFromFile(const FileName: String)"))
            .method(QStringLiteral("procedure SaveToFile(const FileName: String)"));
    };
    memoryMembers(creatable(r.addClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream")),
                            [](const QVariantList&) { return StreamObject::memory(QStringLiteral("TMemoryStream")); }))
        .method(QStringLiteral("constructor Create"));
    r.addClass(QStringLiteral("THandleStream"), QStringLiteral("TStream")).property(QStringLiteral("Handle"), QStringLiteral("Integer"), true);
    // The host object made here is the same class that serves memory streams; only its device and
    // class name differ.
    creatable(r.addClass(QStringLiteral("TFileStream"), QStringLiteral("THandleStream")), createFileStream)
        .method(QStringLiteral("constructor Create(const FileName: String; Mode: Integer)"));
    r.addClass(QStringLiteral("TResourceStream"), QStringLiteral("TStream"));  // no resources in the program's file

    creatable(r.addClass(QStringLiteral("TParser"), QStringLiteral("TObject")),
              [](const QVariantList& a) -> ScriptObjectRef {
                  // Takes the text from the stream's position on and leaves the stream at its end.
                  const QByteArray text = StreamObject::of(a.value(0)).rest();
                  // Qt strings use two bytes per character, so 1000 bytes of plain ASCII text are
                  // charged as 2000.
                  ScriptChargeMemory(text.size() * 2);  // the text the parser keeps
                  return std::make_shared<ParserObject>(text);
              })
        .method(QStringLiteral("constructor Create(Stream: TStream)"))
        .property(QStringLiteral("Token"), QStringLiteral("Char"), true)
        .property(QStringLiteral("SourcePos"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("SourceLine"), QStringLiteral("Integer"), true)
        .method(QStringLiteral("function NextToken: Char"))
        .method(QStringLiteral("function TokenString: String"))
        .method(QStringLiteral("function TokenComponentIdent: String"))
        .method(QStringLiteral("function TokenFloat: Extended"))
        .method(QStringLiteral("function TokenInt: Int64"))
        .method(QStringLiteral("procedure CheckToken(T: Char)"))
        .method(QStringLiteral("procedure CheckTokenSymbol(const S: String)"))
        .method(QStringLiteral("function TokenSymbolIs(const S: String): Boolean"))
        .method(QStringLiteral("procedure Error(const Ident: String)"));

    r.addClass(QStringLiteral("TCollectionItem"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Index"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Collection"), QStringLiteral("TCollection"), true);
    collectionMembers(r.addClass(QStringLiteral("TCollection"), QStringLiteral("TPersistent")), QStringLiteral("TCollectionItem"));
    r.addClass(QStringLiteral("TOwnedCollection"), QStringLiteral("TCollection"));
}

// Declares the drawing classes. TBitmap inherits size, file and stream members from TGraphic, all
// answered by BitmapObject, and adds only its constructor and Canvas. In TPicture, Width and
// Height are read-only, because PictureObject takes them from the picture's content.
void RegisterScriptLibraryGraphics(ScriptRegistry& r)
{
    r.addClass(QStringLiteral("TCanvas"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Pen"), QStringLiteral("TPen"), true)
        .property(QStringLiteral("Brush"), QStringLiteral("TBrush"), true)
        .property(QStringLiteral("Font"), QStringLiteral("TFont"), true)
        .indexedProperty(QStringLiteral("Pixels"), QStringLiteral("TColor"), {QStringLiteral("Integer"), QStringLiteral("Integer")})
        .method(QStringLiteral("procedure MoveTo(X, Y: Integer)"))
        .method(QStringLiteral("procedure LineTo(X, Y: Integer)"))
        .method(QStringLiteral("procedure Rectangle(X1, Y1, X2, Y2: Integer)"))
        .method(QStringLiteral("procedure Ellipse(X1, Y1, X2, Y2: Integer)"))
        .method(QStringLiteral("procedure TextOut(X, Y: Integer; const Text: String)"))
        .method(QStringLiteral("function TextWidth(const Text: String): Integer"))
        .method(QStringLiteral("function TextHeight(const Text: String): Integer"))
        .method(QStringLiteral("procedure Draw(X, Y: Integer; Graphic: TGraphic)"));
    r.addClass(QStringLiteral("TGraphic"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Width"), QStringLiteral("Integer"))
        .property(QStringLiteral("Height"), QStringLiteral("Integer"))
        .property(QStringLiteral("Empty"), QStringLiteral("Boolean"), true)
        .method(QStringLiteral("procedure LoadFromFile(const FileName: String)"))
        .method(QStringLiteral("procedure SaveToFile(const FileName: String)"))
        .method(QStringLiteral("procedure LoadFromStream(Stream: TStream)"))
        .method(QStringLiteral("procedure SaveToStream(Stream: TStream)"))
        .method(QStringLiteral("procedure Assign(Source: TPersistent)"));
    creatable(r.addClass(QStringLiteral("TBitmap"), QStringLiteral("TGraphic")), [](const QVariantList&) { return std::make_shared<BitmapObject>(); })
        .method(QStringLiteral("constructor Create"))
        .property(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), true);
    creatable(r.addClass(QStringLiteral("TPicture"), QStringLiteral("TPersistent")), [](const QVariantList&) { return std::make_shared<PictureObject>(); })
        .method(QStringLiteral("constructor Create"))
        .property(QStringLiteral("Width"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Height"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Graphic"), QStringLiteral("TGraphic"))
        .property(QStringLiteral("Bitmap"), QStringLiteral("TBitmap"))
        .method(QStringLiteral("procedure LoadFromFile(const FileName: String)"))
        .method(QStringLiteral("procedure SaveToFile(const FileName: String)"))
        .method(QStringLiteral("procedure Assign(Source: TPersistent)"));
}

void RegisterScriptLibraryDialogs(ScriptRegistry& r)
{
    r.addEnum(QStringLiteral("TOpenOption"),
              {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
               "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt",
               "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
               "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"});
    r.addSet(QStringLiteral("TOpenOptions"), QStringLiteral("TOpenOption"));
    // Registers one dialog class with its constructor. The name is captured by value, since the
    // creating function runs long after this lambda and its local string are gone; DialogObject
    // then uses the name to choose the dialog.
    auto dialog = [&r](const char* name, const char* ancestor) -> Cls& {
        const QString cls = QString::fromLatin1(name);
        return creatable(r.addClass(cls, QString::fromLatin1(ancestor)), [cls](const QVariantList&) { return std::make_shared<DialogObject>(cls); })
            .method(QStringLiteral("constructor Create(AOwner: TComponent)"));
    };
    r.addClass(QStringLiteral("TCommonDialog"), QStringLiteral("TComponent")).method(QStringLiteral("function Execute: Boolean"));
    dialog("TOpenDialog", "TCommonDialog")
        .property(QStringLiteral("FileName"), QStringLiteral("String"))
        .property(QStringLiteral("Filter"), QStringLiteral("String"))
        .property(QStringLiteral("FilterIndex"), QStringLiteral("Integer"))
        .property(QStringLiteral("InitialDir"), QStringLiteral("String"))
        .property(QStringLiteral("Title"), QStringLiteral("String"))
        .property(QStringLiteral("DefaultExt"), QStringLiteral("String"))
        .property(QStringLiteral("Options"), QStringLiteral("TOpenOptions"))
        .property(QStringLiteral("Files"), QStringLiteral("TStrings"), true);
    // Inherits all properties of TOpenDialog. What makes it a save dialog is the word Save in its
    // name, which DialogObject looks for.
    dialog("TSaveDialog", "TOpenDialog");
    dialog("TFontDialog", "TCommonDialog").property(QStringLiteral("Font"), QStringLiteral("TFont"), true);
    dialog("TColorDialog", "TCommonDialog").property(QStringLiteral("Color"), QStringLiteral("TColor"));
    dialog("TPrintDialog", "TCommonDialog").property(QStringLiteral("Copies"), QStringLiteral("Integer"));
    dialog("TPrinterSetupDialog", "TCommonDialog");
    dialog("TFindDialog", "TCommonDialog").property(QStringLiteral("FindText"), QStringLiteral("String"));
    dialog("TReplaceDialog", "TFindDialog").property(QStringLiteral("ReplaceText"), QStringLiteral("String"));
    // ExtDlgs.
    dialog("TOpenPictureDialog", "TOpenDialog");
    dialog("TSavePictureDialog", "TOpenPictureDialog");
    dialog("TOpenTextFileDialog", "TOpenDialog");
    dialog("TSaveTextFileDialog", "TOpenTextFileDialog");

    r.addFunction(QStringLiteral("function CreateMessageDialog(const Msg: String; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons): TForm"),
                  [](QVariantList& a) {
                      // The set of buttons arrives as a number with one bit per button, hence the
                      // unsigned 64-bit conversion.
                      return ScriptObjectVariant(std::make_shared<MessageDialogObject>(a.value(0).toString(), a.value(1).toInt(), a.value(2).toULongLong()));
                  });
}

// Declares parameters, definition lists and their enumerations. The order of the field type names
// matters: ParamObject and the definitions give scripts the program's own type numbers, and a
// script reads them by position in this list.
void RegisterScriptLibraryDb(ScriptRegistry& r)
{
    r.addEnum(QStringLiteral("TFieldType"),
              {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
               "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
               "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
               "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
               "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo"});
    r.addEnum(QStringLiteral("TParamType"), {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"});
    r.addEnum(QStringLiteral("TIndexOption"), {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression", "ixNonMaintained"});
    r.addSet(QStringLiteral("TIndexOptions"), QStringLiteral("TIndexOption"));

    // Index and Collection are inherited from TCollectionItem and answered by getCommon in the
    // host object.
    r.addClass(QStringLiteral("TParam"), QStringLiteral("TCollectionItem"))
        .property(QStringLiteral("Name"), QStringLiteral("String"))
        .property(QStringLiteral("DataType"), QStringLiteral("TFieldType"))
        .property(QStringLiteral("ParamType"), QStringLiteral("TParamType"))
        .property(QStringLiteral("Value"), QStringLiteral("Variant"))
        .property(QStringLiteral("AsString"), QStringLiteral("String"))
        .property(QStringLiteral("AsInteger"), QStringLiteral("Integer"))
        .property(QStringLiteral("AsFloat"), QStringLiteral("Double"))
        .property(QStringLiteral("AsCurrency"), QStringLiteral("Currency"))
        .property(QStringLiteral("AsBoolean"), QStringLiteral("Boolean"))
        .property(QStringLiteral("AsDateTime"), QStringLiteral("TDateTime"))
        .property(QStringLiteral("IsNull"), QStringLiteral("Boolean"), true)
        .property(QStringLiteral("Bound"), QStringLiteral("Boolean"))
        .method(QStringLiteral("procedure Clear"));
    // The constructor takes an owner, as scripts expect to pass one, but the function that makes
    // the list does not use it.
    collectionMembers(creatable(r.addClass(QStringLiteral("TParams"), QStringLiteral("TCollection")),
                                [](const QVariantList&) { return std::make_shared<ParamsObject>(); }),
                      QStringLiteral("TParam"))
        .method(QStringLiteral("constructor Create(Owner: TPersistent)"))
        .indexedProperty(QStringLiteral("ParamValues"), QStringLiteral("Variant"), {QStringLiteral("String")})
        .method(QStringLiteral("function ParamByName(const Value: String): TParam"))
        .method(QStringLiteral("function FindParam(const Value: String): TParam"))
        .method(QStringLiteral("function CreateParam(FldType: TFieldType; const ParamName: String; ParamType: TParamType): TParam"))
        .method(QStringLiteral("procedure AddParam(Value: TParam)"))
        .method(QStringLiteral("procedure AssignValues(Value: TParams)"))
        .method(QStringLiteral("function ParseSQL(SQL: String; DoCreate: Boolean): String"));

    r.addClass(QStringLiteral("TFieldDef"), QStringLiteral("TCollectionItem"))
        .property(QStringLiteral("Name"), QStringLiteral("String"), true)
        .property(QStringLiteral("DataType"), QStringLiteral("TFieldType"), true)
        .property(QStringLiteral("Size"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Precision"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Required"), QStringLiteral("Boolean"), true)
        .property(QStringLiteral("FieldNo"), QStringLiteral("Integer"), true);
    r.addClass(QStringLiteral("TIndexDef"), QStringLiteral("TCollectionItem"))
        .property(QStringLiteral("Name"), QStringLiteral("String"), true)
        .property(QStringLiteral("Fields"), QStringLiteral("String"), true)
        .property(QStringLiteral("Options"), QStringLiteral("TIndexOptions"), true);
    for (const char* defs : {"TFieldDefs", "TIndexDefs"}) {
        // The item class is the list's name without its last letter: TFieldDefs gives TFieldDef
        // and TIndexDefs gives TIndexDef.
        const QString item = QString::fromLatin1(defs).chopped(1);
        collectionMembers(r.addClass(QString::fromLatin1(defs), QStringLiteral("TCollection")), item)
            .method(QStringLiteral("procedure Update"))
            .method(QStringLiteral("function IndexOf(const Name: String): Integer"))
            .method(QStringLiteral("function Find(const Name: String): %1").arg(item));
    }
}

void RegisterScriptLibraryAdo(ScriptRegistry& r)
{
    // createBlobStream compares the mode as a number, so the order must stay: bmRead 0, bmWrite 1,
    // bmReadWrite 2.
    r.addEnum(QStringLiteral("TBlobStreamMode"), {"bmRead", "bmWrite", "bmReadWrite"});
    // Descends from TMemoryStream, so Clear, SetSize and the Load methods are available too. On a
    // stream opened for writing each of them updates the field like Write does.
    creatable(r.addClass(QStringLiteral("TADOBlobStream"), QStringLiteral("TMemoryStream")), createBlobStream)
        .method(QStringLiteral("constructor Create(Field: TField; Mode: TBlobStreamMode)"));
}

// Declares the grid column classes without constructors: a script gets columns from a grid's
// collection, through Items or Add, and does not create them by itself.
void RegisterScriptLibraryGrids(ScriptRegistry& r)
{
    r.addEnum(QStringLiteral("TAlignment"), {"taLeftJustify", "taRightJustify", "taCenter"});
    r.addEnum(QStringLiteral("TColumnButtonStyle"), {"cbsAuto", "cbsEllipsis", "cbsNone"});
    r.addClass(QStringLiteral("TColumnTitle"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Caption"), QStringLiteral("String"))
        .property(QStringLiteral("Alignment"), QStringLiteral("TAlignment"))
        .property(QStringLiteral("Color"), QStringLiteral("TColor"))
        .property(QStringLiteral("Font"), QStringLiteral("TFont"), true);
    r.addClass(QStringLiteral("TColumn"), QStringLiteral("TCollectionItem"))
        .property(QStringLiteral("FieldName"), QStringLiteral("String"))
        .property(QStringLiteral("Width"), QStringLiteral("Integer"))
        .property(QStringLiteral("Visible"), QStringLiteral("Boolean"))
        .property(QStringLiteral("ReadOnly"), QStringLiteral("Boolean"))
        .property(QStringLiteral("Color"), QStringLiteral("TColor"))
        .property(QStringLiteral("Alignment"), QStringLiteral("TAlignment"))
        .property(QStringLiteral("ButtonStyle"), QStringLiteral("TColumnButtonStyle"))
        .property(QStringLiteral("DropDownRows"), QStringLiteral("Integer"))
        .property(QStringLiteral("Font"), QStringLiteral("TFont"), true)
        .property(QStringLiteral("PickList"), QStringLiteral("TStrings"), true)
        .property(QStringLiteral("Title"), QStringLiteral("TColumnTitle"), true);
    collectionMembers(r.addClass(QStringLiteral("TDBGridColumns"), QStringLiteral("TCollection")), QStringLiteral("TColumn"));
}

// A TColor keeps red in its lowest byte, the reverse of the usual RRGGBB notation: 0xFF8000 splits
// into red 0, green 128 and blue 255. ColorToRGB runs first, so the bytes are taken from its
// result and not from the script's number.
QColor ScriptQColor(qint64 tcolor)
{
    const quint32 rgb = ColorToRGB(qint32(tcolor));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Packs the bytes in the same order: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
// Transparency has no place in the number and is dropped.
qint64 ScriptTColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
