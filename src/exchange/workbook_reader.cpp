/*
 * Reads .xls and .xlsx workbooks into rows of typed values and presents one worksheet as a
 * read-only data set. WorkbookFile looks at the leading bytes of the file and picks a reader,
 * which loads freexl or libzip on first use and collects the sheet names in its constructor. Both
 * readers deliver the same few value kinds: double, text, date-time, time, truth value or empty.
 * MakeSheetTable relies on that to derive column names and types, and TSheetDataSet copies its
 * result into the column store when it is opened.
 */
#include "exchange/workbook_reader.h"

#include "platform/errors.h"
#include "platform/lazy_library.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>

extern "C" {
#include <freexl.h>
#include <zip.h>
}

namespace {

// Both arguments go into one arg call, so a percent sign in the path is not mistaken for a
// placeholder.
QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("不能读取Excel文件%1：%2").arg(QDir::toNativeSeparators(path), reason);
}

// A date-time of a serial day number (days since the epoch of the workbook's
// date system, the fraction the time of day).
QVariant serialDateTime(double serial, bool date1904)
{
    // A number that cannot be a date in this range is handed back as a plain number instead of
    // being lost.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)  // up to 9999-12-31
        return serial;
    // Rounding to whole milliseconds before the split lets a fraction just under one carry into
    // the next day. Serial 1.5 becomes 129600000 ms, that is day 1 and 43200000 ms, or 12:00.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const qint64 days = ms / 86400000;
    const int msOfDay = int(ms % 86400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    // Serial 0.25 thus gives the time 06:00. In the 1904 system day 0 is a real date, 1904-01-01,
    // so it is not treated this way.
    if (!date1904 && days == 0)
        return time;  // a time of day without a date
    // The 1900 system counts a 29 February 1900 that never was: serials
    // below 60 are one day later than the plain count from 1899-12-30.
    QDate date = date1904 ? QDate(1904, 1, 1).addDays(days)
                          : (days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days));
    // With these bases serial 59 gives 1900-02-28 and serial 61 gives 1900-03-01; serial 60, the
    // day that never was, falls on 1900-02-28 too.
    return QDateTime(date, time);
}

}  // namespace

class WorkbookFile::Reader {
public:
    // What both file formats must provide. The index given to readSheet is a position in
    // sheetNames, so an implementation has to keep the two in the same order.
    virtual ~Reader() = default;
    virtual QStringList sheetNames() const = 0;
    virtual QList<SheetRow> readSheet(int index) const = 0;
};

namespace {

// ---------------------------------------------------------------------------
// .xls through freexl (loaded with the first workbook read)
// ---------------------------------------------------------------------------
struct FreexlLibrary {
    // The pointer types are taken from the library's own header, so the calls are checked against
    // its signatures although the symbols are found at run time.
    decltype(&::freexl_open) open;
    decltype(&::freexl_close) close;
    decltype(&::freexl_get_info) get_info;
    decltype(&::freexl_get_worksheet_name) get_worksheet_name;
    decltype(&::freexl_select_active_worksheet) select_active_worksheet;
    decltype(&::freexl_worksheet_dimensions) worksheet_dimensions;
    decltype(&::freexl_get_cell_value) get_cell_value;
    QString error;
};

const FreexlLibrary& freexl(const QString& path)
{
    // Loading is tried once per process. A failure is kept in the error text and thrown again at
    // each later call, with the path of the workbook then being read.
    static const FreexlLibrary library = [] {
        FreexlLibrary l{};
        l.error = LoadLibrarySymbols("libfreexl.so.1", {
            {LazySlot(l.open), "freexl_open"},
            {LazySlot(l.close), "freexl_close"},
            {LazySlot(l.get_info), "freexl_get_info"},
            {LazySlot(l.get_worksheet_name), "freexl_get_worksheet_name"},
            {LazySlot(l.select_active_worksheet), "freexl_select_active_worksheet"},
            {LazySlot(l.worksheet_dimensions), "freexl_worksheet_dimensions"},
            {LazySlot(l.get_cell_value), "freexl_get_cell_value"},
        });
        return l;
    }();
    if (!library.error.isEmpty())
        throw EInOutError(readError(path, library.error));
    return library;
}

QVariant isoDateTime(const char* text, int type)
{
    const QString s = QString::fromUtf8(text);
    // A date alone gets midnight so that it is a QDateTime like a full date-time; a time alone
    // stays a QTime, as in serialDateTime.
    if (type == FREEXL_CELL_DATE)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (type == FREEXL_CELL_TIME)
        return QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class XlsReader : public WorkbookFile::Reader {
public:
    explicit XlsReader(const QString& path) : x_(freexl(path)), path_(path)
    {
        // The handle is closed also when the opening fails half-way.
        try {
            readNames();
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the handle
            // has to be closed here.
            if (handle_)
                x_.close(handle_);
            throw;
        }
    }
    ~XlsReader() override
    {
        if (handle_)
            x_.close(handle_);
    }

    QStringList sheetNames() const override { return names_; }

    QList<SheetRow> readSheet(int index) const override
    {
        // The dimensions and the cell values below refer to the sheet made active here. That
        // choice is state inside the shared handle, so two reads through one reader must not
        // overlap, even though the method is const.
        int rc = x_.select_active_worksheet(handle_, (unsigned short)(index));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (rc == FREEXL_OK)
            rc = x_.worksheet_dimensions(handle_, &rows, &columns);
        if (rc != FREEXL_OK)
            fail(rc);
        QList<SheetRow> out;
        out.reserve(qsizetype(rows));
        for (unsigned int r = 0; r < rows; ++r) {
            SheetRow row;
            row.reserve(columns);
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                rc = x_.get_cell_value(handle_, r, c, &cell);
                if (rc != FREEXL_OK)
                    fail(rc);
                switch (cell.type) {
                // Integers are widened to double because MakeSheetTable recognises numbers by that
                // type; an int would turn the whole column into text.
                case FREEXL_CELL_INT: row << double(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: row << cell.value.double_value; break;
                case FREEXL_CELL_TEXT:
                // The text belongs to freexl; the conversion makes a copy that outlives the
                // handle.
                case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(cell.value.text_value); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: row << isoDateTime(cell.value.text_value, cell.type); break;
                // An empty cell still takes its place, so the position in the row stays the column
                // index.
                default: row << QVariant(); break;
                }
            }
            out << row;
        }
        return out;
    }

private:
    void readNames()
    {
        const QByteArray name = QFile::encodeName(path_);
        const int rc = x_.open(name.constData(), &handle_);
        if (rc != FREEXL_OK)
            fail(rc);
        unsigned int password = 0;
        // A workbook can open without error and still be encrypted, so this is asked separately
        // before anything is read from it.
        if (x_.get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
            throw EInOutError(readError(path_, QStringLiteral("工作簿有密码保护")));
        unsigned int count = 0;
        if (x_.get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            fail(FREEXL_BIFF_WORKBOOK_NOT_FOUND);
        for (unsigned int i = 0; i < count; ++i) {
            const char* sheet = nullptr;
            // A sheet without a readable name gets a made-up one, such as Sheet3 for index 2.
            // Leaving it out would shift the later names away from their sheet indexes.
            if (x_.get_worksheet_name(handle_, (unsigned short)(i), &sheet) == FREEXL_OK && sheet)
                names_ << QString::fromUtf8(sheet);
            else
                names_ << QStringLiteral("Sheet%1").arg(i + 1);
        }
    }

    [[noreturn]] void fail(int rc) const
    {
        throw EInOutError(readError(path_, rc == FREEXL_FILE_NOT_FOUND ? QStringLiteral("文件不存在")
                                                                       : QStringLiteral("不是有效的Excel文件（错误%1）").arg(rc)));
    }

    const FreexlLibrary& x_;
    QString path_;
    // Owned by the reader; null until the opening has produced a handle.
    const void* handle_ = nullptr;
    QStringList names_;
};

// ---------------------------------------------------------------------------
// .xlsx: XML parts of a zip file (libzip, loaded with the first one read)
// ---------------------------------------------------------------------------
struct ZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_fopen) fopen;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    QString error;
};

const ZipLibrary& zipLibrary(const QString& path)
{
    // The same pattern as for freexl: one attempt, with its error remembered.
    static const ZipLibrary library = [] {
        ZipLibrary l{};
        l.error = LoadLibrarySymbols("libzip.so.4", {
            {LazySlot(l.open), "zip_open"},
            {LazySlot(l.discard), "zip_discard"},
            {LazySlot(l.fopen), "zip_fopen"},
            {LazySlot(l.fread), "zip_fread"},
            {LazySlot(l.fclose), "zip_fclose"},
        });
        return l;
    }();
    if (!library.error.isEmpty())
        throw EInOutError(readError(path, library.error));
    return library;
}

// Whether a number format shows a date or a time.
bool isDateFormat(int id, const QString& code)
{
    // Built-in formats are recognised by their id, because the styles part need not spell out a
    // code for them.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Quoted texts, escaped characters and bracketed parts (colours, locales)
    // say nothing about the kind; the letters of dates and times do.
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            // Quoted text is dropped: 0.00"days" leaves 0.00 and counts as a number, although the
            // unit contains d, y and s.
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these three signs applies to the character after it, which is skipped along
            // with it.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            // [h]:mm is recognised here at once, while [Red]0.00 loses its bracket and goes on. A
            // bracket that is not closed takes in the rest of the code.
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m") ||
                inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                return true;  // elapsed time
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    for (QChar c : plain)
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h') ||
            c == QLatin1Char('s'))
            return true;
    return false;
}

// The column index of a cell reference ("AB12" -> 27), -1 when it has none.
int columnOfReference(QStringView ref)
{
    // The letters are digits in base 26 with A as 1: for AB, 1 * 26 + 2 = 28, less one gives 27.
    // The limit is tested inside the loop so that a long run of letters cannot overflow the int.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return -1;
    }
    return i == 0 ? -1 : col - 1;
}

QString attribute(const QXmlStreamReader& x, QLatin1String name) { return x.attributes().value(name).toString(); }

class XlsxReader : public WorkbookFile::Reader {
public:
    explicit XlsxReader(const QString& path) : z_(zipLibrary(path)), path_(path)
    {
        int error = 0;
        zip_ = z_.open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_)
            throw EInOutError(readError(path_, QStringLiteral("不是有效的Excel文件")));
        try {
            // These parts are read up front because readCell needs them for cells of any sheet:
            // the shared strings, the date styles and the date system.
            readWorkbook();
            readSharedStrings();
            readStyles();
        } catch (...) {
            // Discard closes the archive without writing; it was opened for reading, so there is
            // nothing to save.
            z_.discard(zip_);
            throw;
        }
    }
    ~XlsxReader() override
    {
        if (zip_)
            z_.discard(zip_);
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const auto& s : sheets_)
            names << s.first;
        return names;
    }

    QList<SheetRow> readSheet(int index) const override
    {
        const QByteArray xml = entry(sheets_[index].second, true);
        QXmlStreamReader x(xml);
        QList<SheetRow> rows;
        int rowIndex = -1;
        SheetRow* row = nullptr;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = attribute(x, QLatin1String("r")).toInt(&ok) - 1;
                // Row numbers in the file start at 1 and may be left out. A missing number, or one
                // that does not increase, means the row after the previous one.
                rowIndex = ok && r > rowIndex ? r : rowIndex + 1;
                if (rowIndex > 1048575)
                    break;
                // Skipped rows become empty ones: a row numbered 5 right after row 1 first adds
                // blanks for 2 to 4. The pointer is taken after the list has grown, since
                // appending may move the rows.
                while (rows.size() <= rowIndex)
                    rows << SheetRow();
                row = &rows[rowIndex];
            } else if (x.name() == QLatin1String("c") && row) {
                readCell(x, *row);
            }
        }
        // Broken XML raises an error instead of returning the rows read up to that point.
        if (x.hasError())
            throw EInOutError(readError(path_, x.errorString()));
        return rows;
    }

private:
    // The bytes of a zip entry ("xl/..."); an entry that is not there gives
    // nothing, or an error when `required`.
    QByteArray entry(const QString& name, bool required) const
    {
        constexpr qint64 kLimit = 512ll * 1024 * 1024;  // no part of a worksheet is that large
        QByteArray bytes;
        zip_file_t* f = z_.fopen(zip_, name.toUtf8().constData(), 0);
        if (!f) {
            if (required)
                throw EInOutError(readError(path_, QStringLiteral("缺少%1").arg(name)));
            return bytes;
        }
        char buffer[65536];
        zip_int64_t n;
        while ((n = z_.fread(f, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, qsizetype(n));
            // This counts unpacked bytes as they arrive, so reading stops soon after the limit is
            // passed, whatever the packed size.
            if (bytes.size() > kLimit) {
                z_.fclose(f);
                throw EInOutError(readError(path_, QStringLiteral("%1太大").arg(name)));
            }
        }
        // Closed before the result is tested, so the entry is released on the error path as well.
        z_.fclose(f);
        if (n < 0)
            throw EInOutError(readError(path_, QStringLiteral("%1已损坏").arg(name)));
        return bytes;
    }

    void readWorkbook()
    {
        QHash<QString, QString> targets;  // relationship id -> part name
        QXmlStreamReader rels(entry(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!rels.atEnd())
            if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
                QString target = attribute(rels, QLatin1String("Target"));
                // Targets are relative to the xl folder unless they begin with a slash:
                // worksheets/sheet1.xml and /xl/worksheets/sheet1.xml both become
                // xl/worksheets/sheet1.xml. Zip entry names have no leading slash, and cleanPath
                // resolves any ".." parts.
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(attribute(rels, QLatin1String("Id")), QDir::cleanPath(target));
            }
        QXmlStreamReader x(entry(QStringLiteral("xl/workbook.xml"), true));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = attribute(x, QLatin1String("date1904"));
                date1904_ = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet")) {
                QString id;
                // The relationship id carries a namespace prefix, usually r:id. Comparing the
                // local name works with any prefix and does not confuse it with sheetId.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                const QString target = targets.value(id);
                // A sheet whose relationship is unknown has no part to read and is left out of the
                // names as well.
                if (!target.isEmpty())
                    sheets_.append({attribute(x, QLatin1String("name")), target});
            }
        }
        if (x.hasError())
            throw EInOutError(readError(path_, x.errorString()));
    }

    void readSharedStrings()
    {
        // The part is optional, as a workbook without shared texts may lack it; the list then
        // stays empty.
        QXmlStreamReader x(entry(QStringLiteral("xl/sharedStrings.xml"), false));
        QString current;
        int phonetic = 0;  // inside a reading guide, whose text is no part of the string
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si"))
                    current.clear();
                else if (x.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (x.name() == QLatin1String("t") && phonetic == 0)
                    current += x.readElementText();
            } else if (x.isEndElement()) {
                // Cells refer to strings by position, so an empty string must be stored too.
                if (x.name() == QLatin1String("si"))
                    shared_ << current;
                else if (x.name() == QLatin1String("rPh"))
                    --phonetic;
            }
        }
    }

    void readStyles()
    {
        QXmlStreamReader x(entry(QStringLiteral("xl/styles.xml"), false));
        QHash<int, QString> codes;
        // Other sections of the styles part hold xf elements as well, but the style number of a
        // cell counts those inside cellXfs.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    codes.insert(attribute(x, QLatin1String("numFmtId")).toInt(), attribute(x, QLatin1String("formatCode")));
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (x.name() == QLatin1String("xf") && inCellXfs) {
                    const int id = attribute(x, QLatin1String("numFmtId")).toInt();
                    // One flag per xf keeps the list aligned with the style numbers. The codes are
                    // already known here, because the format puts numFmts ahead of cellXfs.
                    dateStyles_ << isDateFormat(id, codes.value(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    void readCell(QXmlStreamReader& x, SheetRow& row) const
    {
        const int column = columnOfReference(attribute(x, QLatin1String("r")));
        // A cell without a usable reference goes right behind the last one stored in the row.
        const int at = column >= 0 ? column : int(row.size());
        const QString type = attribute(x, QLatin1String("t"));
        // A missing style attribute converts to 0, which is the default style.
        const int style = attribute(x, QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasValue = false;
        // Reads up to the closing tag of the cell, so the loop in readSheet continues with the
        // next one. A formula element is passed over; its stored result in v is what gets used.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("c"))
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("v")) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == QLatin1String("t")) {
                inlineText += x.readElementText();
                hasValue = true;
            }
        }
        // A cell that has formatting but no content adds nothing, so rows may end before the last
        // column of the sheet.
        if (!hasValue || at > 16383)
            return;
        QVariant cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            // The value is an index into the shared strings; one out of range gives an empty text.
            cell = ok && i >= 0 && i < shared_.size() ? shared_[i] : QString();
        } else if (type == QLatin1String("inlineStr")) {
            cell = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell = value;
        } else if (type == QLatin1String("b")) {
            cell = value.trimmed() == QLatin1String("1");
        } else if (type == QLatin1String("d")) {
            cell = QDateTime::fromString(value, Qt::ISODateWithMs);
        } else {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // Plain numbers and cells without a type end up here. With a date style 45292.5
            // becomes 2024-01-01 12:00, without one it stays a number, and content that is not
            // numeric is kept as text.
            if (!ok)
                cell = value;
            else if (style >= 0 && style < dateStyles_.size() && dateStyles_[style])
                cell = serialDateTime(number, date1904_);
            else
                cell = number;
        }
        // Fills the gap up to the target column: for index 3 a row of one cell grows to four. If a
        // reference occurs twice, the later cell wins.
        while (row.size() <= at)
            row << QVariant();
        row[at] = cell;
    }

    const ZipLibrary& z_;
    QString path_;
    zip_t* zip_ = nullptr;
    // The order here defines the sheet index for sheetNames and readSheet.
    QList<QPair<QString, QString>> sheets_;  // name, part
    QStringList shared_;
    // Indexed by the style number of a cell.
    QList<bool> dateStyles_;
    bool date1904_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// WorkbookFile
// ---------------------------------------------------------------------------
WorkbookFile::WorkbookFile(const QString& path) : path_(path)
{
    // Opening the file here first gives the system's own reason when it is missing or locked. It
    // is closed again before a reader opens it by path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(readError(path, file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    // The content decides and not the extension, so a renamed workbook is still read by the
    // matching reader.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        reader_ = std::make_unique<XlsReader>(path);
    else if (head.startsWith("PK\x03\x04"))
        reader_ = std::make_unique<XlsxReader>(path);
    else
        throw EInOutError(readError(path, QStringLiteral("不是Excel工作簿（.xls或.xlsx）")));
}

// Defined here because destroying the reader needs the complete Reader class.
WorkbookFile::~WorkbookFile() = default;

QStringList WorkbookFile::SheetNames() const { return reader_->sheetNames(); }

QList<SheetRow> WorkbookFile::ReadSheet(const QString& name) const
{
    // The name must match exactly, including case; with equal names the first sheet is taken.
    const int index = int(reader_->sheetNames().indexOf(name));
    if (index < 0)
        throw EInOutError(readError(path_, QStringLiteral("没有工作表%1").arg(name)));
    return reader_->readSheet(index);
}

// ---------------------------------------------------------------------------
// TSheetDataSet
// ---------------------------------------------------------------------------
SheetTable MakeSheetTable(const QList<SheetRow>& rows)
{
    // The first row supplies the column names and the rest the data. Types are known after a pass
    // over all data rows, so the values are converted in a second pass.
    SheetTable t;
    qsizetype columns = 0;
    // The widest row sets the number of columns; shorter rows read as empty beyond their end.
    for (const SheetRow& r : rows)
        columns = qMax(columns, r.size());
    auto empty = [](const QVariant& v) {
        return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    QSet<QString> taken;
    const SheetRow header = rows.value(0);
    for (qsizetype c = 0; c < columns; ++c) {
        QString name = FieldValueText(header.value(c)).trimmed();
        // An untitled or repeated heading is named after its position: a second "Name" in the
        // third column becomes F3.
        if (name.isEmpty() || taken.contains(name))
            name = QStringLiteral("F%1").arg(c + 1);
        taken.insert(name);
        t.names << name;
    }
    QList<SheetRow> data;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        bool any = false;
        for (const QVariant& v : rows[r])
            any = any || !empty(v);
        // Rows without any content are dropped, wherever they stand in the sheet.
        if (any)
            data << rows[r];
    }
    for (qsizetype c = 0; c < columns; ++c) {
        int kinds = 0;  // bits: 1 number, 2 date-time, 4 truth value, 8 text
        int longest = 0;
        for (const SheetRow& r : data) {
            const QVariant v = r.value(c);
            if (empty(v))
                continue;
            switch (v.typeId()) {
            case QMetaType::Double: kinds |= 1; break;
            case QMetaType::QDateTime:
            case QMetaType::QTime: kinds |= 2; break;
            case QMetaType::Bool: kinds |= 4; break;
            default: kinds |= 8; break;
            }
            longest = qMax(longest, int(FieldValueText(v).size()));
        }
        // A column gets a specific type if all its filled cells are of one kind. Numbers mixed
        // with dates give 1 | 2 = 3 and fall to text, as does a column without values.
        const TFieldType type = kinds == 1 ? ftFloat : kinds == 2 ? ftDateTime : kinds == 4 ? ftBoolean : ftWideString;
        t.types << type;
        // Text columns are as wide as their longest value, with at least 1 for an empty column.
        t.sizes << (type == ftWideString ? qMax(longest, 1) : 0);
    }
    for (const SheetRow& r : data) {
        QVariantList values;
        for (qsizetype c = 0; c < columns; ++c) {
            QVariant v = r.value(c);
            if (empty(v)) {
                values << QVariant();
                continue;
            }
            // In a mixed column each value takes its text form. A bare time in a date-time column
            // is put on 1899-12-30, day zero of the serial count, since the column holds full
            // date-times.
            if (t.types[c] == ftWideString)
                v = FieldValueText(v);
            else if (t.types[c] == ftDateTime && v.typeId() == QMetaType::QTime)
                v = QDateTime(QDate(1899, 12, 30), v.toTime());
            values << v;
        }
        t.rows << values;
    }
    return t;
}

TSheetDataSet::TSheetDataSet(QObject* owner) : TDataSet(owner) { ReadOnly = true; }

void TSheetDataSet::setSheet(const WorkbookFile* workbook, const QString& sheetName)
{
    // The workbook is not copied: it must stay alive until the data set has been opened. A new
    // choice takes effect at the next opening.
    workbook_ = workbook;
    sheetName_ = sheetName;
}

void TSheetDataSet::InternalOpen()
{
    if (!workbook_)
        DatabaseError(QStringLiteral("no worksheet chosen"));
    // The sheet is read again at each opening; afterwards the rows live in the store.
    const SheetTable t = MakeSheetTable(workbook_->ReadSheet(sheetName_));
    std::vector<qdb::ColumnMeta> columns;
    store_.clear();
    store_.cols.resize(size_t(t.names.size()));
    for (qsizetype c = 0; c < t.names.size(); ++c) {
        qdb::ColumnMeta m;
        m.name = t.names[c];
        m.type = t.types[c];
        m.size = t.sizes[c];
        columns.push_back(m);
        // Each column store needs its type before the first row is appended.
        store_.cols[size_t(c)].init(m.type);
    }
    std::vector<QVariant> values(columns.size());
    for (const QVariantList& r : t.rows) {
        for (size_t c = 0; c < columns.size(); ++c)
            values[c] = r.value(qsizetype(c));
        store_.appendRow(values);
    }
    // This comes last because it moves the column list away, and the row loop still uses its size.
    setColumns(std::move(columns));
}
