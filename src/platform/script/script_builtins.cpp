// The dialect's standard routines: strings, arithmetic, dates, variants,
// files, text files and the Dialogs routines (through the dialog service).
#include "platform/dialogs/dialog_service.h"
#include "platform/script/script_nodes.h"
#include "platform/text/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace script {

// Binds Pascal-style routine declarations to native handlers in one table, with the parsing, path,
// dialog and file helpers they share. A handler reads its arguments from an array in declaration
// order, writes var parameters through their pointer and leaves a function result in the last
// parameter; bad input ends in a thrown script exception. A text file's state hangs on the script
// variable itself, so AssignFile must set the path before Reset, Rewrite or Append opens it, and
// reading or writing then checks the stored mode. Directory searches live in a per-thread table
// from FindFirst until FindClose.
QString ResolveScriptPath(const QString& path);
// Thread-local, so each thread running scripts has its own base folder. The declaration must keep
// thread_local to match the definition, or the two would not refer to the same variable.
extern thread_local QString g_scriptBaseFolder;

namespace {

using V = Value;

// Picks the folder whose volume DiskFree and DiskSize measure: the script's base folder, or the
// home folder when none is set. Both routines ignore their Drive argument, so every drive number
// gives the same answer.
QString g_baseFolderForDisk() { return g_scriptBaseFolder.isEmpty() ? QDir::homePath() : g_scriptBaseFolder; }

// The clear comes before the tag and the payload, since it drops whatever the result held before.
// The other result setters below keep the same order.
void rInt(V& o, int64_t v) { o.clear(); o.tag = VT::Int; o.i = v; }
// A Boolean travels in the integer field as 0 or 1, which is why handlers test Boolean arguments
// through .i.
void rBool(V& o, bool v) { o.clear(); o.tag = VT::Bool; o.i = v; }
void rFloat(V& o, double v) { o.clear(); o.tag = VT::Float; o.d = v; }
// Date results carry the Float tag, not Date; the value is a day count with the time as its
// fraction. Code that needs the Date tag for text conversion sets it itself, as DateTimeToStr
// does.
void rDate(V& o, double v) { o.clear(); o.tag = VT::Float; o.d = v; }
// The string is taken by value, so it stays intact through the clear even when it was read from
// the same Value that receives the result.
void rStr(V& o, QString v) { o.clear(); o.tag = VT::Str; o.s = std::move(v); }

// Copies the elements of an open-array argument into a plain vector, so that Format and its
// relatives can pass them on without touching the script's array.
std::vector<Value> openArray(const V& a)
{
    std::vector<Value> out;
    // An argument without a handle counts as an empty array, so the handle must be tested before
    // it is dereferenced.
    if (a.h)
        for (const auto& e : static_cast<ArrayData&>(*a.h).e) out.push_back(e);
    return out;
}

// Parses a whole 64-bit integer, decimal or hexadecimal, and reports failure through the return
// value rather than by throwing. That lets StrToInt raise an error where StrToIntDef falls back to
// its default. Callers wanting 32 bits check the range themselves. On failure v holds nothing
// useful.
bool parseIntStrict(const QString& s, int64_t& v)
{
    // Blanks around the number are accepted; blanks or other characters inside it make the
    // conversion fail, because Qt requires the entire text to be a number.
    QString t = s.trimmed();
    bool ok = false;
    // The prefix is cut off before conversion: "$FF" becomes "FF" in base 16, giving 255, and
    // "0xFF" gives the same through the next branch. The prefix must come first in the text, so
    // "-$10" reaches the decimal branch and is refused.
    if (t.startsWith(QLatin1Char('$'))) v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
    else v = t.toLongLong(&ok, 10);
    return ok;
}

bool parseFloatStrict(const QString& s, double& v)
{
    QString t = s.trimmed();
    bool ok = false;
    v = t.toDouble(&ok);
    // Qt also accepts texts such as "inf" and "nan" as numbers; the finite test turns these away,
    // so they cannot enter script arithmetic from a string.
    return ok && !t.isEmpty() && std::isfinite(v);
}

// Dates: "yyyy-mm-dd" (also "/" and "."), times "hh:nn[:ss[.zzz]]".
bool parseDate(const QString& s, double& v)
{
    QString t = s.trimmed();
    // One pattern covers the three separators, and they may be mixed: "2024-3/5" splits into 2024,
    // 3 and 5. Since "-" separates, a negative number leaves an empty part, which fails the
    // conversion below.
    QStringList parts = t.split(QRegularExpression(QStringLiteral("[-/.]")));
    if (parts.size() != 3) return false;
    bool o1, o2, o3;
    int a = parts[0].toInt(&o1), b = parts[1].toInt(&o2), c = parts[2].toInt(&o3);
    if (!o1 || !o2 || !o3) return false;
    QDate d;
    // The length of the text decides the order, not the value. Four characters first mean year,
    // month, day; four characters last mean month, day, year, so "3/5/2024" is March 5. Otherwise
    // the year comes first and two-digit years are windowed: 24 gives 2024, 49 gives 2049 and 50
    // gives 1950.
    if (parts[0].size() == 4) d = QDate(a, b, c);
    else if (parts[2].size() == 4) d = QDate(c, a, b);
    else d = QDate(a < 50 ? 2000 + a : a < 100 ? 1900 + a : a, b, c);
    // Catches numbers that parse but form no calendar day, such as February 30. The output is left
    // unwritten on this and every earlier failure, which VarToDateTime has to allow for.
    if (!d.isValid()) return false;
    // Midnight is used so that the value has no time part and a parsed time can simply be added to
    // it.
    v = DateTimeFromQt(QDateTime(d, QTime(0, 0)));
    return true;
}

// Turns a clock time into a fraction of a day: "1:30 PM" becomes 13:30, which is 48600000 of
// 86400000 milliseconds, or 0.5625. Seconds and milliseconds are optional, hours and minutes are
// not. The output is written only on success.
bool parseTime(const QString& s, double& v)
{
    QString t = s.trimmed();
    bool pm = false, am = false;
    // The suffix is removed before splitting, with any blank in front of it, because otherwise the
    // last part would not convert to a number.
    if (t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive)) { pm = true; t.chop(2); t = t.trimmed(); }
    else if (t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive)) { am = true; t.chop(2); t = t.trimmed(); }
    QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return false;
    bool ok;
    int h = parts[0].toInt(&ok);
    if (!ok) return false;
    int m = parts[1].toInt(&ok);
    if (!ok) return false;
    int sec = 0, ms = 0;
    if (parts.size() == 3) {
        QStringList sp = parts[2].split(QLatin1Char('.'));
        sec = sp[0].toInt(&ok);
        if (!ok) return false;
        // The fraction is padded on the right and cut to three digits, so it reads as a decimal
        // fraction and not as a count: "5" means 500 milliseconds, "05" means 50 and "1234" means
        // 123.
        if (sp.size() > 1) ms = sp[1].leftJustified(3, QLatin1Char('0')).left(3).toInt();
    }
    // Twelve is the special hour of the 12-hour clock: 12:15 PM stays 12:15, while the next line
    // turns 12:15 AM into 00:15. Hours from 1 to 11 gain 12 in the afternoon.
    if (pm && h < 12) h += 12;
    if (am && h == 12) h = 0;
    QTime tm(h, m, sec, ms);
    // The range check is left to QTime, which refuses an hour of 24 or a minute of 60, so the
    // result stays below one full day.
    if (!tm.isValid()) return false;
    v = tm.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// Builds the day value for EncodeDate, throwing a conversion error instead of returning a flag as
// the parsers do. QDate knows month lengths and leap years, so February 29 passes in 2024 and
// fails in 2023.
double encodeDate(int64_t y, int64_t m, int64_t d)
{
    QDate dt{int(y), int(m), int(d)};
    // The year limits are tested apart from QDate's own check, because QDate accepts years outside
    // 1 to 9999.
    if (y < 1 || y > 9999 || !dt.isValid()) ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    return DateTimeFromQt(QDateTime(dt, QTime(0, 0)));
}

// Combines the parts from the largest down into milliseconds, then divides by the length of a day.
// For 13, 30, 0, 0 this is (13 * 60 + 30) * 60 * 1000 = 48600000, and the result is 0.5625, the
// same value parseTime gives for "13:30".
double encodeTime(int64_t h, int64_t m, int64_t s, int64_t ms)
{
    // With each part inside its range the largest total is 86399999 milliseconds, so the fraction
    // stays below 1 and cannot spill into the next day when added to a date.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        ThrowConvert(QStringLiteral("Invalid argument to time encode"));
    return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0;
}

// Returns everything up to and including the last slash, backslash or colon, so both path styles
// work on any platform. "C:\dir\a.txt" gives "C:\dir\" and "C:a.txt" gives "C:". With no separator
// the index is -1, and left(0) yields an empty string.
QString extractFilePath(const QString& f)
{
    qsizetype k = std::max(f.lastIndexOf(QLatin1Char('/')), f.lastIndexOf(QLatin1Char('\\')));
    k = std::max(k, f.lastIndexOf(QLatin1Char(':')));
    return f.left(k + 1);
}
// Defined as the remainder after the path part, so path and name joined give back the original
// text.
QString extractFileName(const QString& f) { return f.mid(extractFilePath(f).size()); }
// Returns the extension with its dot, or an empty string. ChangeFileExt relies on the dot being
// included when it cuts off the old extension by length.
QString extractFileExt(const QString& f)
{
    // Searching the name alone keeps a dot in a folder from counting: "/a.b/c" has no extension.
    // The last dot wins, so "x.tar.gz" gives ".gz".
    QString n = extractFileName(f);
    qsizetype k = n.lastIndexOf(QLatin1Char('.'));
    return k < 0 ? QString() : n.mid(k);
}

// Translates a script's button set and dialog type into message box flags. Each button is one bit,
// numbered by its position in the set. A set that matches no known combination ends as a plain OK
// box, so the dialog has at least one button.
unsigned dialogFlags(int type, uint64_t buttons)
{
    auto has = [&](int bit) { return (buttons >> bit) & 1; };
    unsigned f;
    // The three-button test has to precede the two-button one, or the cancel button would be lost.
    // A mask of 11 has bits 0, 1 and 3 and gives yes, no and cancel; a mask of 3 gives yes and no;
    // 12 falls through to OK and cancel.
    if (has(0) && has(1) && has(3)) f = MB_YESNOCANCEL;
    else if (has(0) && has(1)) f = MB_YESNO;
    else if (has(4) || has(6)) f = MB_ABORTRETRYIGNORE;
    else if (has(5) && has(3)) f = MB_RETRYCANCEL;
    else if (has(2) && has(3)) f = MB_OKCANCEL;
    else f = MB_OK;
    // The icon is added to the button flags. A type outside 0 to 3 adds no icon, in step with
    // dialogCaption, which then uses the application's name.
    switch (type) {
    case 0: f |= MB_ICONWARNING; break;
    case 1: f |= MB_ICONERROR; break;
    case 2: f |= MB_ICONINFORMATION; break;
    case 3: f |= MB_ICONQUESTION; break;
    default: break;
    }
    return f;
}

QString dialogCaption(int type)
{
    switch (type) {
    case 0: return QStringLiteral("Warning");
    case 1: return QStringLiteral("Error");
    case 2: return QStringLiteral("Information");
    case 3: return QStringLiteral("Confirm");
    default: return QCoreApplication::applicationName();
    }
}

// Common path of MessageDlg, MessageDlgPos and MessageDlgPosHelp, which pass on text, type and
// buttons but neither position nor help data. The box's answer is returned to the script
// unchanged.
int messageDlg(const QString& msg, int type, uint64_t buttons)
{
    return MessageBox(msg, dialogCaption(type), dialogFlags(type, buttons));
}

// Finds the state behind a TextFile variable, creating it on first use, so any file routine may be
// the first to touch the variable. The argument must be a reference, because the state is stored
// in the script's own variable; the cast relies on its handle holding nothing but TextFileData.
TextFileData& textFile(V& ref)
{
    V& f = *ref.p;
    if (!f.h) f.h = std::make_shared<TextFileData>();
    return static_cast<TextFileData&>(*f.h);
}

// Does not return, and callers depend on that: they dereference the stream or go on with a file
// right after a failed check without a return of their own. The code is carried in the message
// text, while IOResult reports 0.
[[noreturn]] void ioError(int code, const QString& what)
{
    Throw(QStringLiteral("EInOutError"), QStringLiteral("I/O error %1: %2").arg(code).arg(what));
}

// Opens the assigned file for reading (1), rewriting (2) or appending (3). Opening a variable that
// is already open closes the earlier file first. A failure leaves the variable closed but still
// assigned, so the script can try again.
void openText(V& ref, int mode)
{
    TextFileData& t = textFile(ref);
    if (t.path.isEmpty()) ioError(102, QStringLiteral("File not assigned"));
    // The stream goes before the file because it holds a plain pointer to it and flushes pending
    // text when destroyed. Replacing the file first would leave it writing to a destroyed device.
    t.stream.reset();
    // The path is resolved on opening, not in AssignFile, so the base folder in force at this
    // moment counts. The stored path stays as the script wrote it.
    t.file = std::make_unique<QFile>(ResolveScriptPath(t.path));
    QIODevice::OpenMode m = mode == 1 ? QIODevice::ReadOnly : mode == 2 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!t.file->open(m | QIODevice::Text)) {
        // The state is put back to closed before the throw, since nothing after ioError runs.
        // Later reads and writes then fail their mode check instead of reaching a missing stream.
        t.file.reset();
        t.mode = 0;
        ioError(mode == 1 ? 2 : 5, mode == 1 ? QStringLiteral("File not found") : QStringLiteral("Access denied"));
    }
    t.stream = std::make_unique<QTextStream>(t.file.get());
    // Append and rewrite are both stored as 2, so 1 means input, 2 output and 0 closed. A non-zero
    // mode goes with an existing stream, and the other routines test the mode before using it.
    t.mode = mode == 1 ? 1 : 2;
}

// Open FindFirst searches of this thread: handle -> remaining entries.
struct Search { QFileInfoList entries; int next = 0; int attr = 0; };
// An entry stays here until FindClose, even after FindNext has reported the end; a FindFirst
// without a match removes its own. Being per thread, the table needs no lock, but a handle works
// only on the thread that made it.
thread_local QHash<int, Search> t_searches;
// Numbering starts at 1, so a search record whose handle is 0 matches no search.
thread_local int t_nextSearch = 1;

// Builds the attribute bits that searchStep filters on and the script sees. A read-only ordinary
// file gives 0x01 + 0x20 = 0x21, and a writable hidden folder gives 0x02 + 0x10 = 0x12. The last
// two bits exclude each other.
int attrOf(const QFileInfo& fi)
{
    int a = 0;
    if (!fi.isWritable()) a |= 0x01;
    if (fi.isHidden()) a |= 0x02;
    if (fi.isDir()) a |= 0x10;
    else a |= 0x20;
    return a;
}

// Packs a time into the 32-bit DOS layout, with two-second precision. For 2024-03-05 13:30:10 the
// fields are 44, 3, 5, 13, 30 and 5, which pack to 1483041733. FileDateToDateTime unpacks the same
// layout, so the two must change together.
int dosDate(const QDateTime& m)
{
    QDate d = m.date();
    QTime t = m.time();
    // The year has seven bits counted from 1980, so 2107 is the last one that fits. Anything else,
    // an invalid time included, gives 0, which FileDateToDateTime refuses because its month would
    // be 0.
    if (d.year() < 1980 || d.year() > 2107) return 0;
    // Computed in 64 bits because from 2044 on the year offset reaches 64 and sets bit 31, which
    // would overflow a signed 32-bit shift.
    int64_t dos = (int64_t(d.year() - 1980) << 25) | (int64_t(d.month()) << 21) | (int64_t(d.day()) << 16)
        | (t.hour() << 11) | (t.minute() << 5) | (t.second() / 2);
    // Keeps the bit pattern but reads it as signed, so dates from 2044 on come out negative. The
    // way back casts to unsigned before taking the fields apart.
    return int32_t(uint32_t(dos));
}

// Fills the TSearchRec with the next entry; 0 on success, 18 (no more files) otherwise.
int searchStep(Value& rec)
{
    // Fields are reached by position: 0 time, 1 size, 2 attributes, 3 name and 5 the search
    // handle. The numbers must follow the order of the record's declaration.
    auto& f = static_cast<RecordData&>(*rec.h).f;
    auto it = t_searches.find(int(f[5].i));
    // A closed or unknown handle is reported just like the end of the list, so FindNext after
    // FindClose returns 18 and does not throw.
    if (it == t_searches.end()) return 18;
    while (it->next < it->entries.size()) {
        // The position advances before the filters run, so an entry that is skipped is not looked
        // at again and the loop is sure to end.
        const QFileInfo& fi = it->entries.at(it->next++);
        int attr = attrOf(fi);
        // Directories only when asked for (faDirectory); ordinary files always.
        if ((attr & 0x10) && !(it->attr & 0x10)) continue;
        // Hidden entries need their bit in the request, as folders do. The read-only bit is not a
        // filter: such files are returned whatever was asked for.
        if ((attr & 0x02) && !(it->attr & 0x02)) continue;
        f[0].i = dosDate(fi.lastModified());
        // Folders report size 0, because the size a file system gives for a folder says nothing
        // about its contents.
        f[1].i = fi.isDir() ? 0 : fi.size();
        f[2].i = attr;
        f[3].s = fi.fileName();
        return 0;
    }
    return 18;
}

// Wraps a handler body in a lambda with the common signature. The plus sign turns it into a plain
// function pointer, which works only without captures, so handlers keep no state of their own. The
// variadic parameter lets bodies contain commas, and a return inside a body leaves just that
// handler.
#define FN(...) +[](Exec& x, Value* a, int n, Value& r) { (void)x; (void)a; (void)n; (void)r; __VA_ARGS__; }

}  // namespace

// Gives code outside this unit the same button and icon mapping that the MessageDlg routines use,
// so both show the same box for the same request.
unsigned MessageDlgFlags(int type, quint64 buttons) { return dialogFlags(type, buttons); }
QString MessageDlgCaption(int type) { return dialogCaption(type); }

// Expects the target in a[0], a line-end flag in a[1] and then pairs of slots, of which the first
// holds the value. The text is complete before any output starts, so an exception during
// conversion leaves nothing half written. Without a file reference the text goes to standard
// output.
void BuiltinTextWrite(Exec&, Value* a, int n, Value&)
{
    QString out;
    // The bound admits complete pairs only: with n = 6 the values are a[2] and a[4]. With n = 2
    // the loop does nothing, and just the line end may be written.
    for (int k = 2; k + 1 < n; k += 2) {
        const Value& v = a[k];
        // Null is written as an empty text without being passed to ToStr, as VarToStr also does.
        out += v.tag == VT::Null ? QString() : ToStr(v);
    }
    if (a[1].i) out += QLatin1Char('\n');
    if (a[0].tag != VT::Ref) {
        // The bytes are written by length rather than as a C string, so a zero character inside
        // the text does not cut the output short.
        QByteArray b = out.toUtf8();
        fwrite(b.constData(), 1, size_t(b.size()), stdout);
        return;
    }
    TextFileData& t = textFile(a[0]);
    // Must come before the stream is used: a closed file has no stream, and one opened by Reset is
    // for input.
    if (t.mode != 2) ioError(105, QStringLiteral("File not open for output"));
    *t.stream << out;
}

// Takes one whole line from the file and hands it out to the targets in order, dropping what is
// left over. The slots follow BuiltinTextWrite's layout, except that the second of each pair
// carries the target's type. At the end of the file the line is empty, and string targets become
// empty.
void BuiltinTextRead(Exec&, Value* a, int n, Value&)
{
    if (a[0].tag != VT::Ref) Throw(QStringLiteral("EInOutError"), QStringLiteral("I/O error 104: File not open for input"));
    TextFileData& t = textFile(a[0]);
    if (t.mode != 1) ioError(104, QStringLiteral("File not open for input"));
    QString line = t.stream->readLine();
    for (int k = 2; k + 1 < n; k += 2) {
        Value& target = *a[k].p;
        // The type's address travels in an integer slot, so whoever prepares the call must put a
        // valid Type pointer there; nothing here can check it.
        Type* ty = reinterpret_cast<Type*>(intptr_t(a[k + 1].i));
        Value v = Value::ofStr(line);
        // A string or variant target takes all that remains of the line, so it should come last:
        // the targets after it find an empty text.
        if (ty->kind == TK::String || ty->kind == TK::Variant) {
            CopyInto(ty, v, target);
            line.clear();
        } else {
            // Other types take the next word up to a blank. Reading "12 34 abc" into two integers
            // and a string gives 12, then 34, and the string receives " abc" with its leading
            // blank.
            QString tok = line.trimmed().section(QLatin1Char(' '), 0, 0);
            // The cut is made on the trimmed text, as the word was found there; cutting the
            // untrimmed line by the same length would leave part of the word behind.
            line = line.trimmed().mid(tok.size());
            Value tv = Value::ofStr(tok);
            // The word is converted while still in a temporary, so if the conversion throws, the
            // target keeps its old value. Targets filled earlier from this line stay changed.
            ConvertTo(ty, tv);
            CopyInto(ty, tv, target);
        }
    }
}

// Holds the declarations with their handlers, built once on the first call. The order of
// parameters in a declaration fixes the indexes its handler uses: in Pos, a[0] is the substring
// and a[1] the text. Changing a signature therefore means renumbering the handler, and the
// compiler will not notice a mismatch.
const std::vector<BuiltinDef>& Builtins()
{
    static const std::vector<BuiltinDef> defs = {
        // ------------------------------------------------ strings
        {"function Pos(const SubStr, S: String): Integer", FN(rInt(r, a[0].s.isEmpty() ? 0 : a[1].s.indexOf(a[0].s) + 1))},
        {"function AnsiPos(const SubStr, S: String): Integer", FN(rInt(r, a[0].s.isEmpty() ? 0 : a[1].s.indexOf(a[0].s) + 1))},
        {"procedure Delete(var S: String; Index, Count: Integer)", FN({
            QString& s = a[0].p->s;
            int64_t i = a[1].i, c = a[2].i;
            if (i >= 1 && i <= s.size() && c > 0) s.remove(qsizetype(i - 1), qsizetype(std::min<int64_t>(c, s.size())));
        })},
        {"procedure Insert(const Source: String; var S: String; Index: Integer)", FN({
            QString& s = a[1].p->s;
            ChargeString(int64_t(s.size()) + a[0].s.size());
            int64_t i = std::clamp<int64_t>(a[2].i, 1, s.size() + 1);
            s.insert(qsizetype(i - 1), a[0].s);
        })},
        {"function UpperCase(const S: String): String", FN({
            QString s = a[0].s;
            for (QChar& c : s) if (c.unicode() < 128) c = c.toUpper();
            rStr(r, s);
        })},
        {"function LowerCase(const S: String): String", FN({
            QString s = a[0].s;
            for (QChar& c : s) if (c.unicode() < 128) c = c.toLower();
            rStr(r, s);
        })},
        {"function AnsiUpperCase(const S: String): String", FN(rStr(r, a[0].s.toUpper()))},
        {"function AnsiLowerCase(const S: String): String", FN(rStr(r, a[0].s.toLower()))},
        {"function Trim(const S: String): String", FN({
            const QString& s = a[0].s;
            qsizetype b = 0, e = s.size();
            while (b < e && s.at(b).unicode() <= 32) ++b;
            while (e > b && s.at(e - 1).unicode() <= 32) --e;
            rStr(r, s.mid(b, e - b));
        })},
        {"function TrimLeft(const S: String): String", FN({
            const QString& s = a[0].s;
            qsizetype b = 0;
            while (b < s.size() && s.at(b).unicode() <= 32) ++b;
            rStr(r, s.mid(b));
        })},
        {"function TrimRight(const S: String): String", FN({
            const QString& s = a[0].s;
            qsizetype e = s.size();
            while (e > 0 && s.at(e - 1).unicode() <= 32) --e;
            rStr(r, s.left(e));
        })},
        {"function IntToStr(Value: Int64): String", FN(rStr(r, QString::number(a[0].i)))},
        {"function StrToInt(const S: String): Integer", FN({
            int64_t v;
            if (!parseIntStrict(a[0].s, v) || v > INT32_MAX || v < INT32_MIN)
                ThrowConvert(QStringLiteral("'%1' is not a valid integer value").arg(a[0].s));
            rInt(r, v);
        })},
        {"function StrToInt64(const S: String): Int64", FN({
            int64_t v;
            if (!parseIntStrict(a[0].s, v)) ThrowConvert(QStringLiteral("'%1' is not a valid integer value").arg(a[0].s));
            rInt(r, v);
        })},
        {"function StrToIntDef(const S: String; Default: Integer): Integer", FN({
            int64_t v;
            rInt(r, parseIntStrict(a[0].s, v) && v <= INT32_MAX && v >= INT32_MIN ? v : a[1].i);
        })},
        {"function StrToInt64Def(const S: String; Default: Int64): Int64", FN({
            int64_t v;
            rInt(r, parseIntStrict(a[0].s, v) ? v : a[1].i);
        })},
        {"function FloatToStr(Value: Extended): String", FN(rStr(r, FloatToStrDelphi(a[0].d)))},
        {"function StrToFloat(const S: String): Extended", FN({
            double v;
            if (!parseFloatStrict(a[0].s, v)) ThrowConvert(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].s));
            rFloat(r, v);
        })},
        {"function StrToFloatDef(const S: String; Default: Extended): Extended", FN({
            double v;
            rFloat(r, parseFloatStrict(a[0].s, v) ? v : a[1].d);
        })},
        {"function StrToCurr(const S: String): Currency", FN({
            double v;
            if (!parseFloatStrict(a[0].s, v)) ThrowConvert(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].s));
            rFloat(r, std::round(v * 10000.0) / 10000.0);
        })},
        {"function CurrToStr(Value: Currency): String", FN(rStr(r, FloatToStrDelphi(a[0].d)))},
        {"function Format(const Fmt: String; const Args: array of const): String", FN(rStr(r, FormatDelphi(a[0].s, openArray(a[1]))))},
        {"procedure FmtStr(var Result: String; const Fmt: String; const Args: array of const)", FN(a[0].p->s = FormatDelphi(a[1].s, openArray(a[2])))},
        {"function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String", FN({
            bool all = a[3].h && static_cast<SetData&>(*a[3].h).has(0);
            bool icase = a[3].h && static_cast<SetData&>(*a[3].h).has(1);
            QString s = a[0].s;
            if (a[1].s.isEmpty()) { rStr(r, s); return; }
            Qt::CaseSensitivity cs = icase ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // A longer pattern can multiply the text: its size is known before it is built.
            const int64_t growth = a[2].s.size() - a[1].s.size();
            if (growth > 0) ChargeString(s.size() + growth * (all ? int64_t(s.count(a[1].s, cs)) : 1));
            if (all) s.replace(a[1].s, a[2].s, cs);
            else {
                // Without the replace-all flag only the first match changes. The search uses the
                // same case rule as the full replacement, and -1 leaves the text as it was.
                qsizetype k = s.indexOf(a[1].s, 0, cs);
                if (k >= 0) s.replace(k, a[1].s.size(), a[2].s);
            }
            rStr(r, s);
        })},
        {"function QuotedStr(const S: String): String", FN({
            QString s = a[0].s;
            s.replace(QLatin1Char('\''), QLatin1String("''"));
            rStr(r, QLatin1Char('\'') + s + QLatin1Char('\''));
        })},
        {"function IntToHex(Value: Int64; Digits: Integer): String", FN({
            QString h = QString::number(quint64(a[0].i < 0 && a[0].i >= INT32_MIN ? uint32_t(a[0].i) : uint64_t(a[0].i)), 16).toUpper();
            if (a[1].i > h.size()) {
                // Charged before the padding is built, so an oversized Digits value is refused
                // before the memory is taken.
                ChargeString(a[1].i);
                // Digits is a minimum width: 255 with 4 digits gives "00FF", while 4096 with 2
                // digits stays "1000", since the condition above skips padding when the number is
                // already long enough.
                h = h.rightJustified(qsizetype(a[1].i), QLatin1Char('0'));
            }
            rStr(r, h);
        })},
        {"function CompareStr(const S1, S2: String): Integer", FN(rInt(r, QString::compare(a[0].s, a[1].s, Qt::CaseSensitive)))},
        {"function CompareText(const S1, S2: String): Integer", FN(rInt(r, QString::compare(a[0].s, a[1].s, Qt::CaseInsensitive)))},
        {"function AnsiCompareStr(const S1, S2: String): Integer", FN(rInt(r, QString::localeAwareCompare(a[0].s, a[1].s)))},
        {"function AnsiCompareText(const S1, S2: String): Integer", FN(rInt(r, QString::localeAwareCompare(a[0].s.toLower(), a[1].s.toLower())))},
        {"function SameText(const S1, S2: String): Boolean", FN(rBool(r, SameText(a[0].s, a[1].s)))},
        {"function AnsiSameText(const S1, S2: String): Boolean", FN(rBool(r, SameText(a[0].s, a[1].s)))},
        {"function UpCase(Ch: Char): Char", FN(rInt(r, a[0].i < 128 ? QChar(char16_t(a[0].i)).toUpper().unicode() : a[0].i))},
        {"function StringOfChar(Ch: Char; Count: Integer): String", FN({
            const int64_t count = std::max<int64_t>(0, a[1].i);
            ChargeString(count);  // beyond the string limit: "Out of memory", as SetLength
            rStr(r, QString(qsizetype(count), QChar(char16_t(a[0].i))));
        })},
        {"function AdjustLineBreaks(const S: String): String", FN({
            QString s = a[0].s;
            s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            rStr(r, s);
        })},
        {"function IsValidIdent(const Ident: String): Boolean", FN({
            const QString& s = a[0].s;
            bool ok = !s.isEmpty() && (s.at(0).isLetter() || s.at(0) == QLatin1Char('_'));
            for (QChar c : s) ok = ok && (c.isLetterOrNumber() || c == QLatin1Char('_')) && c.unicode() < 128;
            rBool(r, ok);
        })},
        {"function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): String", FN({
            double v = a[0].d;
            int prec = int(std::clamp<int64_t>(a[2].i, 1, 18)), dig = int(std::clamp<int64_t>(a[3].i, 0, 18));
            std::vector<Value> args{Value::ofFloat(v)};
            switch (a[1].i) {
            // The format text is put together at run time, "%.5e" for a precision of 5, so that
            // Format and FloatToStrF share one formatter. The precision was limited to 1 to 18
            // beforehand.
            case 1: { QString f = QStringLiteral("%.") + QString::number(prec) + QStringLiteral("e"); rStr(r, FormatDelphi(f, args)); break; }
            // Fixed notation depends on Digits alone and goes straight to Qt: 1234.5 with 2 digits
            // gives "1234.50", with a point in any locale.
            case 2: rStr(r, QString::number(v, 'f', dig)); break;
            case 3: rStr(r, FormatDelphi(QStringLiteral("%.") + QString::number(dig) + QStringLiteral("n"), args)); break;
            case 4: rStr(r, FormatDelphi(QStringLiteral("%.") + QString::number(dig) + QStringLiteral("m"), args)); break;
            // Takes 0 and every unlisted format value, so an unknown format still produces a
            // number. Like the exponent form it uses the precision and ignores Digits.
            default: rStr(r, FormatDelphi(QStringLiteral("%.") + QString::number(prec) + QStringLiteral("g"), args)); break;
            }
        })},
        {"function FormatFloat(const Format: String; Value: Extended): String", FN(rStr(r, FormatFloatDelphi(a[0].s, a[1].d)))},
        {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String", FN(rStr(r, a[1].i ? (a[0].i ? QStringLiteral("True") : QStringLiteral("False")) : (a[0].i ? QStringLiteral("-1") : QStringLiteral("0"))))},
        // ------------------------------------------------ arithmetic
        {"function Round(X: Extended): Int64", FN({
            if (!(std::fabs(a[0].d) < 9.2e18)) Throw(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            rInt(r, int64_t(std::nearbyint(a[0].d)));
        })},
        {"function Trunc(X: Extended): Int64", FN({
            if (!(std::fabs(a[0].d) < 9.2e18)) Throw(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            rInt(r, int64_t(std::trunc(a[0].d)));
        })},
        {"function Int(X: Extended): Extended", FN(rFloat(r, std::trunc(a[0].d)))},
        {"function Frac(X: Extended): Extended", FN(rFloat(r, a[0].d - std::trunc(a[0].d)))},
        {"function Sqrt(X: Extended): Extended", FN({
            if (a[0].d < 0) Throw(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            rFloat(r, std::sqrt(a[0].d));
        })},
        {"function Exp(X: Extended): Extended", FN(rFloat(r, std::exp(a[0].d)))},
        {"function Ln(X: Extended): Extended", FN({
            if (a[0].d <= 0) Throw(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            rFloat(r, std::log(a[0].d));
        })},
        {"function Sin(X: Extended): Extended", FN(rFloat(r, std::sin(a[0].d)))},
        {"function Cos(X: Extended): Extended", FN(rFloat(r, std::cos(a[0].d)))},
        {"function ArcTan(X: Extended): Extended", FN(rFloat(r, std::atan(a[0].d)))},
        {"function Pi: Extended", FN(rFloat(r, M_PI))},
        {"function Odd(X: Int64): Boolean", FN(rBool(r, a[0].i & 1))},
        {"procedure Randomize", FN({})},
        {"function Hi(X: Integer): Byte", FN(rInt(r, (a[0].i >> 8) & 0xFF))},
        {"function Lo(X: Integer): Byte", FN(rInt(r, a[0].i & 0xFF))},
        {"function Swap(X: Integer): Integer", FN(rInt(r, (a[0].i & ~int64_t(0xFFFF)) | ((a[0].i & 0xFF) << 8) | ((a[0].i >> 8) & 0xFF)))},
        // ------------------------------------------------ dates
        {"function Now: TDateTime", FN(rDate(r, DateTimeFromQt(QDateTime::currentDateTime())))},
        {"function Date: TDateTime", FN(rDate(r, DateTimeFromQt(QDateTime(QDate::currentDate(), QTime(0, 0)))))},
        {"function Time: TDateTime", FN(rDate(r, QTime::currentTime().msecsSinceStartOfDay() / 86400000.0))},
        {"function FormatDateTime(const Format: String; DateTime: TDateTime): String", FN(rStr(r, FormatDateTimeDelphi(a[0].s, a[1].d)))},
        {"procedure DateTimeToString(var Result: String; const Format: String; DateTime: TDateTime)", FN(a[0].p->s = FormatDateTimeDelphi(a[1].s, a[2].d))},
        {"function DateToStr(DateTime: TDateTime): String", FN(rStr(r, FormatDateTimeDelphi(QStringLiteral("yyyy-mm-dd"), a[0].d)))},
        {"function TimeToStr(DateTime: TDateTime): String", FN(rStr(r, FormatDateTimeDelphi(QStringLiteral("hh:nn:ss"), a[0].d)))},
        {"function DateTimeToStr(DateTime: TDateTime): String", FN({ Value v; v.tag = VT::Date; v.d = a[0].d; rStr(r, ToStr(v)); })},
        {"function StrToDate(const S: String): TDateTime", FN({
            double v;
            if (!parseDate(a[0].s, v)) ThrowConvert(QStringLiteral("'%1' is not a valid date").arg(a[0].s));
            rDate(r, v);
        })},
        {"function StrToTime(const S: String): TDateTime", FN({
            double v;
            if (!parseTime(a[0].s, v)) ThrowConvert(QStringLiteral("'%1' is not a valid time").arg(a[0].s));
            rDate(r, v);
        })},
        {"function StrToDateTime(const S: String): TDateTime", FN({
            QString s = a[0].s.trimmed();
            qsizetype sp = s.indexOf(QLatin1Char(' '));
            double d = 0, t = 0;
            bool ok = sp < 0 ? parseDate(s, d) : (parseDate(s.left(sp), d) && parseTime(s.mid(sp + 1), t));
            if (!ok) ThrowConvert(QStringLiteral("'%1' is not a valid date and time").arg(a[0].s));
            rDate(r, d >= 0 ? d + t : d - t);
        })},
        {"function EncodeDate(Year, Month, Day: Word): TDateTime", FN(rDate(r, encodeDate(a[0].i, a[1].i, a[2].i)))},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", FN(rDate(r, encodeTime(a[0].i, a[1].i, a[2].i, a[3].i)))},
        {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)", FN({
            QDate d = DateTimeToQt(a[0].d).date();
            a[1].p->i = d.year();
            a[2].p->i = d.month();
            a[3].p->i = d.day();
        })},
        {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", FN({
            QTime t = DateTimeToQt(a[0].d).time();
            a[1].p->i = t.hour();
            a[2].p->i = t.minute();
            a[3].p->i = t.second();
            a[4].p->i = t.msec();
        })},
        {"function DayOfWeek(const DateTime: TDateTime): Word", FN(rInt(r, DateTimeToQt(a[0].d).date().dayOfWeek() % 7 + 1))},
        {"function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer): TDateTime", FN({
            QDateTime d = DateTimeToQt(a[0].d);
            rDate(r, DateTimeFromQt(QDateTime(d.date().addMonths(int(a[1].i)), d.time())));
        })},
        {"function IsLeapYear(Year: Word): Boolean", FN(rBool(r, QDate::isLeapYear(int(a[0].i))))},
        // ------------------------------------------------ variants
        {"function VarIsNull(const V: Variant): Boolean", FN(rBool(r, a[0].tag == VT::Null))},
        {"function VarIsEmpty(const V: Variant): Boolean", FN(rBool(r, a[0].tag == VT::Empty))},
        {"function VarIsArray(const V: Variant): Boolean", FN(rBool(r, a[0].tag == VT::Array))},
        {"function VarType(const V: Variant): Integer", FN(rInt(r, VarTypeCode(a[0])))},
        {"function Null: Variant", FN({ r.clear(); r.tag = VT::Null; })},
        {"function Unassigned: Variant", FN({ r.clear(); r.tag = VT::Empty; })},
        {"function VarToStr(const V: Variant): String", FN(rStr(r, a[0].tag == VT::Null ? QString() : ToStr(a[0])))},
        {"function VarToDateTime(const V: Variant): TDateTime", FN({
            if (a[0].tag == VT::Str) {
                // The time starts at 0 because a text holding just a date never sets it. The date
                // has no start value and must be set on every path that succeeds.
                double d, t = 0;
                QString s = a[0].s.trimmed();
                qsizetype sp = s.indexOf(QLatin1Char(' '));
                // A text without a blank may be a date or a time alone. When the date parser fails
                // it leaves d unset, so the comma expression sets it to 0 once the time has
                // parsed: "13:30" gives 0.5625. With a blank, both halves have to parse.
                bool ok = sp < 0 ? (parseDate(s, d) || (parseTime(s, t) && ((d = 0), true)))
                                 : (parseDate(s.left(sp), d) && parseTime(s.mid(sp + 1), t));
                // A variant error is raised here, unlike StrToDateTime's conversion error, so
                // scripts that catch by class must tell the two apart.
                if (!ok) Throw(QStringLiteral("EVariantError"), QStringLiteral("Could not convert variant of type (String) into type (Date)"));
                rDate(r, d + t);
                return;
            }
            rDate(r, ToFloat(a[0]));
        })},
        {"function VarArrayOf(const Values: array of const): Variant", FN({
            r.clear();
            auto arr = std::make_shared<ArrayData>();
            if (a[0].h) {
                // Bound by reference, so the elements are counted and charged before any copy of
                // them exists.
                const auto& items = static_cast<ArrayData&>(*a[0].h).e;
                ChargeMemory(int64_t(items.size() * sizeof(Value)));
                // The new array gets its own element list; adding or removing elements in it later
                // does not change the length of the argument's array.
                arr->e = items;
            }
            r.tag = VT::Array;
            r.h = arr;
        })},
        {"function VarArrayCreate(const Bounds: array of Integer; VarType: Integer): Variant", FN({
            auto b = openArray(a[0]);
            if (b.size() != 2) Throw(QStringLiteral("EVariantError"), QStringLiteral("Only one-dimensional variant arrays are supported"));
            int64_t lo = b[0].i, hi = b[1].i;
            if (hi < lo - 1 || hi - lo > 10000000) Throw(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant array bounds"));
            ChargeMemory((hi - lo + 1) * int64_t(sizeof(Value)));
            auto arr = std::make_shared<ArrayData>();
            arr->lo = lo;
            arr->e.resize(size_t(hi - lo + 1));
            r.clear();
            r.tag = VT::Array;
            r.h = arr;
        })},
        {"function VarArrayLowBound(const A: Variant; Dim: Integer): Integer", FN({
            if (a[0].tag != VT::Array) Throw(QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
            rInt(r, static_cast<ArrayData&>(*a[0].h).lo);
        })},
        {"function VarArrayHighBound(const A: Variant; Dim: Integer): Integer", FN({
            if (a[0].tag != VT::Array) Throw(QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
            auto& d = static_cast<ArrayData&>(*a[0].h);
            rInt(r, d.lo + int64_t(d.e.size()) - 1);
        })},
        {"function VarArrayDimCount(const A: Variant): Integer", FN(rInt(r, a[0].tag == VT::Array ? 1 : 0))},
        {"procedure VarClear(var V: Variant)", FN(a[0].p->clear())},
        {"function VarAsType(const V: Variant; VarType: Integer): Variant", FN({
            Value v = a[0];
            switch (a[1].i & 0xFFF) {
            // The cases are variant type codes with the flag bits above 0xFFF masked off. Code 0
            // needs the clear alone, because a cleared Value is an empty one, whereas Null in the
            // next case needs its own tag.
            case 0: v.clear(); break;
            case 1: v.clear(); v.tag = VT::Null; break;
            // The number is read out before the clear, which would otherwise destroy the source of
            // the conversion. The cases below follow the same three steps: convert, clear, then
            // set tag and payload.
            case 2: case 3: case 16: case 17: case 18: { int64_t i = ToInt(v); v.clear(); v.tag = VT::Int; v.i = i; break; }
            case 19: case 20: { int64_t i = ToInt(v); v.clear(); v.tag = VT::Int64; v.i = i; break; }
            case 4: case 5: { double d = ToFloat(v); v.clear(); v.tag = VT::Float; v.d = d; break; }
            // Currency keeps four decimals, as in StrToCurr: 1.23456 * 10000 is 12345.6, which
            // rounds to 12346 and gives 1.2346.
            case 6: { double d = ToFloat(v); v.clear(); v.tag = VT::Currency; v.d = std::round(d * 10000) / 10000; break; }
            // The number is the same as in the float case; the tag is what makes later text
            // conversion treat it as a date.
            case 7: { double d = ToFloat(v); v.clear(); v.tag = VT::Date; v.d = d; break; }
            case 11: { bool b = ToBool(v); v.clear(); v.tag = VT::Bool; v.i = b; break; }
            // The two codes above 0xFF are the reason the mask keeps twelve bits: a mask of 0xFF
            // would turn 0x100 into 0, and the value would come back empty.
            case 8: case 0x100: case 0x102: { QString s = ToStr(v); v.clear(); v.tag = VT::Str; v.s = s; break; }
            // A code without a case returns the value unchanged and raises no error.
            default: break;
            }
            r = v;
        })},
        // ------------------------------------------------ files
        {"function FileExists(const FileName: String): Boolean", FN(rBool(r, QFileInfo(ResolveScriptPath(a[0].s)).isFile()))},
        {"function DirectoryExists(const Directory: String): Boolean", FN(rBool(r, QFileInfo(ResolveScriptPath(a[0].s)).isDir()))},
        {"function DeleteFile(const FileName: String): Boolean", FN(rBool(r, QFile::remove(ResolveScriptPath(a[0].s))))},
        {"function RenameFile(const OldName, NewName: String): Boolean", FN({
            QString to = ResolveScriptPath(a[1].s);
            rBool(r, !QFileInfo::exists(to) && QFile::rename(ResolveScriptPath(a[0].s), to));
        })},
        {"function ExtractFilePath(const FileName: String): String", FN(rStr(r, extractFilePath(a[0].s)))},
        {"function ExtractFileDir(const FileName: String): String", FN({
            QString p = extractFilePath(a[0].s);
            if (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))) && !p.endsWith(QLatin1String(":\\"))) p.chop(1);
            rStr(r, p);
        })},
        {"function ExtractFileName(const FileName: String): String", FN(rStr(r, extractFileName(a[0].s)))},
        {"function ExtractFileExt(const FileName: String): String", FN(rStr(r, extractFileExt(a[0].s)))},
        {"function ChangeFileExt(const FileName, Extension: String): String", FN({
            QString ext = extractFileExt(a[0].s);
            rStr(r, a[0].s.left(a[0].s.size() - ext.size()) + a[1].s);
        })},
        {"function ExpandFileName(const FileName: String): String", FN(rStr(r, QDir::cleanPath(QFileInfo(ResolveScriptPath(a[0].s)).absoluteFilePath())))},
        {"procedure AssignFile(var F: TextFile; const FileName: String)", FN({ TextFileData& t = textFile(a[0]); t.stream.reset(); t.file.reset(); t.mode = 0; t.path = a[1].s; })},
        {"procedure Assign(var F: TextFile; const FileName: String)", FN({ TextFileData& t = textFile(a[0]); t.stream.reset(); t.file.reset(); t.mode = 0; t.path = a[1].s; })},
        {"procedure Reset(var F: TextFile)", FN(openText(a[0], 1))},
        {"procedure Rewrite(var F: TextFile)", FN(openText(a[0], 2))},
        {"procedure Append(var F: TextFile)", FN(openText(a[0], 3))},
        {"procedure CloseFile(var F: TextFile)", FN({
            TextFileData& t = textFile(a[0]);
            if (t.mode == 0) ioError(103, QStringLiteral("File not open"));
            if (t.stream) t.stream->flush();
            t.stream.reset();
            t.file.reset();
            t.mode = 0;
        })},
        {"procedure Flush(var F: TextFile)", FN({ TextFileData& t = textFile(a[0]); if (t.stream) t.stream->flush(); })},
        {"procedure Erase(var F: TextFile)", FN({
            TextFileData& t = textFile(a[0]);
            if (!QFile::remove(ResolveScriptPath(t.path))) ioError(2, QStringLiteral("File not found"));
        })},
        {"function Eof(var F: TextFile): Boolean", FN({
            TextFileData& t = textFile(a[0]);
            if (t.mode != 1) ioError(104, QStringLiteral("File not open for input"));
            rBool(r, t.stream->atEnd());
        })},
        // ------------------------------------------------ dialogs
        {"procedure ShowMessage(const Msg: String)", FN(ShowMessage(a[0].s))},
        {"procedure ShowMessageFmt(const Msg: String; Params: array of const)", FN(ShowMessage(FormatDelphi(a[0].s, openArray(a[1]))))},
        {"procedure ShowMessagePos(const Msg: String; X, Y: Integer)", FN(ShowMessage(a[0].s))},
        {"function MessageDlg(const Msg: String; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer): Integer", FN({
            rInt(r, messageDlg(a[0].s, int(a[1].i), a[2].h ? static_cast<SetData&>(*a[2].h).bits[0] : 0));
        })},
        {"function MessageDlgPos(const Msg: String; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer; X, Y: Integer): Integer", FN({
            rInt(r, messageDlg(a[0].s, int(a[1].i), a[2].h ? static_cast<SetData&>(*a[2].h).bits[0] : 0));
        })},
        {"function MessageDlgPosHelp(const Msg: String; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer; X, Y: Integer; const HelpFileName: String): Integer", FN({
            rInt(r, messageDlg(a[0].s, int(a[1].i), a[2].h ? static_cast<SetData&>(*a[2].h).bits[0] : 0));
        })},
        {"function InputBox(const ACaption, APrompt, ADefault: String): String", FN(rStr(r, InputBox(a[0].s, a[1].s, a[2].s)))},
        {"function InputQuery(const ACaption, APrompt: String; var Value: String): Boolean", FN({
            QString v = a[2].p->s;
            bool ok = InputQuery(a[0].s, a[1].s, v);
            if (ok) a[2].p->s = v;
            rBool(r, ok);
        })},
        {"function PromptForFileName(var AFileName: String; const AFilter: String = ''; const ADefaultExt: String = ''; const ATitle: String = ''; const AInitialDir: String = ''; SaveDialog: Boolean = False): Boolean", FN({
            FileDialogRequest q;
            q.fileName = a[0].p->s;
            q.filter = a[1].s;
            q.defaultExt = a[2].s;
            q.title = a[3].s;
            q.initialDir = a[4].s;
            bool ok = a[5].i ? Dialogs().saveFile(q) : Dialogs().openFile(q);
            if (ok) a[0].p->s = q.fileName;
            rBool(r, ok);
        })},
        {"procedure MkDir(const Dir: String)", FN({
            if (!QDir().mkdir(ResolveScriptPath(a[0].s))) ioError(5, QStringLiteral("Access denied"));
        })},
        {"procedure RmDir(const Dir: String)", FN({
            if (!QDir().rmdir(ResolveScriptPath(a[0].s))) ioError(5, QStringLiteral("Access denied"));
        })},
        {"function ForceDirectories(const Dir: String): Boolean", FN(rBool(r, QDir().mkpath(ResolveScriptPath(a[0].s))))},
        {"function CreateDir(const Dir: String): Boolean", FN(rBool(r, QDir().mkdir(ResolveScriptPath(a[0].s))))},
        {"function FileSearch(const Name, DirList: String): String", FN({
            QString found;
            for (const QString& dir : a[1].s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // Each folder of the list is resolved like any other script path, so relative
                // entries start from the script's base folder. An absolute file name is returned
                // by filePath as it is, and the folder then plays no part.
                QString path = QDir(ResolveScriptPath(dir)).filePath(a[0].s);
                // The first hit ends the search, so the order of the list is the order of
                // preference. A folder with the wanted name does not count, and no hit at all
                // returns an empty string.
                if (QFileInfo(path).isFile()) { found = path; break; }
            }
            rStr(r, found);
        })},
        {"function FileAge(const FileName: String): Integer", FN({
            QFileInfo fi(ResolveScriptPath(a[0].s));
            if (!fi.isFile()) { rInt(r, -1); return; }
            rInt(r, dosDate(fi.lastModified()));
        })},
        {"function FileDateToDateTime(FileDate: Integer): TDateTime", FN({
            uint32_t v = uint32_t(a[0].i);
            QDate d(int((v >> 25) & 0x7F) + 1980, int((v >> 21) & 0xF), int((v >> 16) & 0x1F));
            QTime t(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int((v & 0x1F) * 2));
            if (!d.isValid() || !t.isValid()) ThrowConvert(QStringLiteral("Invalid argument to date encode"));
            rDate(r, DateTimeFromQt(QDateTime(d, t)));
        })},
        {"function DateTimeToFileDate(DateTime: TDateTime): Integer", FN({
            rInt(r, dosDate(DateTimeToQt(a[0].d)));
        })},
        {"function DiskFree(Drive: Byte): Int64", FN(rInt(r, QStorageInfo(g_baseFolderForDisk()).bytesAvailable()))},
        {"function DiskSize(Drive: Byte): Int64", FN(rInt(r, QStorageInfo(g_baseFolderForDisk()).bytesTotal()))},
        {"function Eoln(var F: TextFile): Boolean", FN({
            TextFileData& t = textFile(a[0]);
            if (t.mode != 1) ioError(104, QStringLiteral("File not open for input"));
            QString c;
            if (t.stream->atEnd()) { rBool(r, true); return; }
            qint64 pos = t.stream->pos();
            c = t.stream->read(1);
            t.stream->seek(pos);
            rBool(r, c == QLatin1String("\n") || c == QLatin1String("\r"));
        })},
        {"procedure Rename(var F: TextFile; const NewName: String)", FN({
            TextFileData& t = textFile(a[0]);
            if (t.mode != 0) ioError(102, QStringLiteral("File is open"));
            QString to = ResolveScriptPath(a[1].s);
            if (QFileInfo::exists(to) || !QFile::rename(ResolveScriptPath(t.path), to)) ioError(5, QStringLiteral("Access denied"));
            t.path = a[1].s;
        })},
        {"function IOResult: Integer", FN(rInt(r, 0))},
        {"procedure RunError(ErrorCode: Byte)", FN(Throw(QStringLiteral("Exception"), QStringLiteral("Runtime error %1").arg(a[0].i)))},
        {"procedure VarCopy(var Dest: Variant; const Source: Variant)", FN(CopyInto(&T().Variant, a[1], *a[0].p))},
        {"procedure VarArrayRedim(var A: Variant; HighBound: Integer)", FN({
            Value& v = *a[0].p;
            if (v.tag != VT::Array || !v.h) Throw(QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
            auto& d = static_cast<ArrayData&>(*v.h);
            int64_t n = a[1].i - d.lo + 1;
            if (n < 0 || n > 10000000) Throw(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant array bounds"));
            if (n > int64_t(d.e.size())) ChargeMemory((n - int64_t(d.e.size())) * int64_t(sizeof(Value)));
            d.e.resize(size_t(n));
        })},
        {"function FindFirst(const Path: String; Attr: Integer; var F: TSearchRec): Integer", FN({
            QString path = ResolveScriptPath(a[0].s);
            QFileInfo pi(path);
            QDir dir(pi.path());
            QString pattern = pi.fileName();
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
            Search s;
            s.attr = int(a[1].i);
            s.entries = dir.entryInfoList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
            int h = t_nextSearch++;
            t_searches.insert(h, s);
            Value& rec = *a[2].p;
            static_cast<RecordData&>(*rec.h).f[5].i = h;
            int res = searchStep(rec);
            if (res != 0) t_searches.remove(h);
            rInt(r, res);
        })},
        {"function FindNext(var F: TSearchRec): Integer", FN(rInt(r, searchStep(*a[0].p)))},
        {"procedure FindClose(var F: TSearchRec)", FN(t_searches.remove(int(static_cast<RecordData&>(*a[0].p->h).f[5].i)))},
        // Null-terminated string routines, on strings.
        {"function StrPas(const Str: String): String", FN(rStr(r, a[0].s))},
        {"function StrLen(const Str: String): Integer", FN(rInt(r, a[0].s.size()))},
        {"function StrComp(const Str1, Str2: String): Integer", FN(rInt(r, QString::compare(a[0].s, a[1].s, Qt::CaseSensitive)))},
        {"function StrIComp(const Str1, Str2: String): Integer", FN(rInt(r, QString::compare(a[0].s, a[1].s, Qt::CaseInsensitive)))},
        {"function StrLComp(const Str1, Str2: String; MaxLen: Integer): Integer", FN(rInt(r, QString::compare(a[0].s.left(qsizetype(std::max<int64_t>(0, a[2].i))), a[1].s.left(qsizetype(std::max<int64_t>(0, a[2].i))), Qt::CaseSensitive)))},
        {"function StrLIComp(const Str1, Str2: String; MaxLen: Integer): Integer", FN(rInt(r, QString::compare(a[0].s.left(qsizetype(std::max<int64_t>(0, a[2].i))), a[1].s.left(qsizetype(std::max<int64_t>(0, a[2].i))), Qt::CaseInsensitive)))},
        {"function StrUpper(const Str: String): String", FN(rStr(r, a[0].s.toUpper()))},
        {"function StrLower(const Str: String): String", FN(rStr(r, a[0].s.toLower()))},
        // ------------------------------------------------ misc
        {"procedure Abort", FN(Throw(QStringLiteral("EAbort"), QStringLiteral("Operation aborted")))},
        {"function ParamCount: Integer", FN(rInt(r, std::max<qsizetype>(0, QCoreApplication::arguments().size() - 1)))},
        {"function ParamStr(Index: Integer): String", FN(rStr(r, QCoreApplication::arguments().value(qsizetype(a[0].i))))},
    };
    // The table is static and constant, so the reference stays valid until the program ends and
    // may be read from several threads at once.
    return defs;
}

}  // namespace script
