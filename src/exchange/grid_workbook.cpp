#include "exchange/grid_workbook.h"

#include "dataview/grid_export.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"
#include "platform/lazy_library.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
#include <xlsxwriter.h>
}

namespace {

// The writer library, loaded with the first workbook written (it brings a
// cryptography library that nothing else at start needs).
struct XlsxLibrary {
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_set_properties) workbook_set_properties;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_strerror) lxw_strerror;
    QString error;  // empty once loaded
};

const XlsxLibrary& xlsx(const QString& path)
{
    static const XlsxLibrary library = [] {
        XlsxLibrary l{};
        l.error = LoadLibrarySymbols("libxlsxwriter.so.4", {
            {LazySlot(l.workbook_new), "workbook_new"},
            {LazySlot(l.workbook_validate_sheet_name), "workbook_validate_sheet_name"},
            {LazySlot(l.workbook_add_worksheet), "workbook_add_worksheet"},
            {LazySlot(l.workbook_add_format), "workbook_add_format"},
            {LazySlot(l.workbook_set_properties), "workbook_set_properties"},
            {LazySlot(l.format_set_bold), "format_set_bold"},
            {LazySlot(l.format_set_num_format), "format_set_num_format"},
            {LazySlot(l.worksheet_write_string), "worksheet_write_string"},
            {LazySlot(l.worksheet_write_number), "worksheet_write_number"},
            {LazySlot(l.worksheet_set_column), "worksheet_set_column"},
            {LazySlot(l.workbook_close), "workbook_close"},
            {LazySlot(l.lxw_strerror), "lxw_strerror"},
        });
        return l;
    }();
    if (!library.error.isEmpty())
        throw EInOutError(WorkbookFileError(path, library.error));
    return library;
}

// A cell holds at most 32767 characters; a longer text keeps its beginning
// (never half a character).
QByteArray cellText(const QString& text)
{
    constexpr qsizetype kMax = 32767;
    if (text.size() <= kMax)
        return text.toUtf8();
    qsizetype n = kMax;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n).toUtf8();
}

// A date, time or date and time as the workbook's date number (days since
// 30 December 1899, the time of day as the fraction), with the number
// format it is shown in; false for a value that is none, or a date before
// March 1900, which the workbook's dates do not count right.
bool workbookDate(const QVariant& v, double& serial, int& style)
{
    static const QDate epoch(1899, 12, 30);
    auto dayFraction = [](const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; };
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (!v.toDate().isValid() || v.toDate() < QDate(1900, 3, 1))
            return false;
        serial = double(epoch.daysTo(v.toDate()));
        style = 0;
        return true;
    case QMetaType::QDateTime: {
        const QDateTime at = v.toDateTime();
        if (!at.isValid() || at.date() < QDate(1900, 3, 1))
            return false;
        serial = double(epoch.daysTo(at.date())) + dayFraction(at.time());
        style = at.time() == QTime(0, 0) ? 0 : 1;
        return true;
    }
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return false;
        serial = dayFraction(v.toTime());
        style = 2;
        return true;
    default: return false;
    }
}

// Closes the workbook when the writing stops early (the work file is removed by its owner).
struct BookGuard {
    const XlsxLibrary& x;
    lxw_workbook* book;
    ~BookGuard()
    {
        if (book)
            x.workbook_close(book);
    }
};

}  // namespace

QString WorkbookFileError(const QString& path, const QString& reason)
{
    return QStringLiteral("Excel文件%1无法写入或打开：%2").arg(QDir::toNativeSeparators(path), reason);
}

double WorkbookColumnWidth(int pixels)
{
    // Whole characters of 6 pixels; a narrow column keeps one character, as
    // a width of 0 would hide it.
    return qMax(1, pixels / 6);
}

void WriteGridWorkbook(const GridContent& content, const QString& path, const GridWorkbookOptions& options)
{
    const XlsxLibrary& x = xlsx(path);
    const QFileInfo info(path);
    // The workbook is written under a work name beside the target and renamed
    // when complete.
    QTemporaryFile reserve(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!reserve.open())
        throw EInOutError(WorkbookFileError(path, reserve.errorString()));
    const QString work = reserve.fileName();
    reserve.close();
    const QByteArray workName = QFile::encodeName(work);
    struct RemoveWork {
        QString path;
        bool keep = false;
        ~RemoveWork()
        {
            if (!keep)
                QFile::remove(path);
        }
    } removeWork{work};

    BookGuard guard{x, x.workbook_new(workName.constData())};
    if (!guard.book)
        throw EInOutError(QStringLiteral("新建Excel工作表出错！"));
    const QByteArray sheetName = options.sheetName.toUtf8();
    if (!options.sheetName.isEmpty() && x.workbook_validate_sheet_name(guard.book, sheetName.constData()) != LXW_NO_ERROR)
        throw EInOutError(QStringLiteral("工作表命名错误！"));
    lxw_worksheet* sheet = x.workbook_add_worksheet(guard.book, options.sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!sheet)
        throw EInOutError(options.sheetName.isEmpty() ? QStringLiteral("新建Excel工作表出错！") : QStringLiteral("工作表命名错误！"));
    QByteArray title = options.title.toUtf8();
    if (!options.title.isEmpty()) {
        lxw_doc_properties properties{};
        properties.title = title.data();
        x.workbook_set_properties(guard.book, &properties);
    }
    lxw_format* bold = x.workbook_add_format(guard.book);
    x.format_set_bold(bold);
    // Dates, dates with a time of day, and times of day.
    lxw_format* dateStyles[3];
    const char* const dateFormats[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"};
    for (int i = 0; i < 3; ++i) {
        dateStyles[i] = x.workbook_add_format(guard.book);
        x.format_set_num_format(dateStyles[i], dateFormats[i]);
    }

    const int columns = int(content.titles.size());
    for (int c = 0; c < columns; ++c) {
        x.worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(content.titles[c]).constData(), bold);
        x.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), WorkbookColumnWidth(content.widths.value(c)), nullptr);
    }
    const int rows = int(content.texts.size());
    for (int r = 0; r < rows; ++r) {
        if (options.progress && !options.progress(r + 1, rows))
            Abort();
        const lxw_row_t row = lxw_row_t(r + 1);
        const QStringList& texts = content.texts[r];
        const QVariantList& values = content.values.value(r);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = values.value(c);
            const TGridFieldKind kind = content.kinds.value(c);
            if (IsNumericFieldKind(kind)) {
                // A number as the number it is, whatever its display format.
                bool ok = false;
                const double number = v.toDouble(&ok);
                if (v.isValid() && !v.isNull() && ok) {
                    x.worksheet_write_number(sheet, row, lxw_col_t(c), number, nullptr);
                    continue;
                }
            }
            if (kind == TGridFieldKind::Date || kind == TGridFieldKind::Time || kind == TGridFieldKind::DateTime) {
                // A date as a date cell: the date number in a date style.
                double serial = 0;
                int style = 0;
                if (workbookDate(v, serial, style)) {
                    x.worksheet_write_number(sheet, row, lxw_col_t(c), serial, dateStyles[style]);
                    continue;
                }
            }
            // A memo field gives its whole text, every other field what the grid shows.
            const QString text = kind == TGridFieldKind::Memo && v.isValid() ? v.toString() : texts.value(c);
            if (!text.isEmpty())
                x.worksheet_write_string(sheet, row, lxw_col_t(c), cellText(text).constData(), nullptr);
        }
    }
    lxw_workbook* book = guard.book;
    guard.book = nullptr;
    const lxw_error error = x.workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw EInOutError(WorkbookFileError(path, QString::fromUtf8(x.lxw_strerror(error))));
    // The finished file takes the name; a file there is replaced at once. A
    // new file gets the user's normal permissions, not the work file's own.
    const bool existed = info.exists();
    if (std::rename(workName.constData(), QFile::encodeName(path).constData()) != 0)
        throw EInOutError(WorkbookFileError(path, QString::fromLocal8Bit(std::strerror(errno))));
    removeWork.keep = true;
    if (!existed)
        SetNormalFilePermissions(path);
}
