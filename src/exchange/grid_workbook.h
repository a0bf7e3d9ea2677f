#pragma once
// The one writer of Excel workbooks (.xlsx, through libxlsxwriter): a grid's
// content as one worksheet, the titles in row 1, one row per record below.
#include <QString>
#include <functional>

struct GridContent;

struct GridWorkbookOptions {
    QString sheetName;  // the worksheet's name; empty: the writer's default ("Sheet1")
    QString title;      // the workbook's title property; empty: none
    // Called before each record row with the row number (from 1) and the
    // number of rows; returning false stops the writing.
    std::function<bool(int row, int rows)> progress;
};

// The worksheet's column width, in characters, of a column `pixels` wide.
double WorkbookColumnWidth(int pixels);

// Writes the content to `path` (a file there is replaced only once the whole
// workbook is written). Numeric columns get numbers, date and time columns
// date cells (the date number in a date style), memo columns their whole
// text, every other cell the text the grid shows. Throws EInOutError when the
// file cannot be written, the error "工作表命名错误！" for a sheet name a
// workbook cannot hold, and EAbort when `progress` stopped it (no file is
// left then).
void WriteGridWorkbook(const GridContent& content, const QString& path, const GridWorkbookOptions& options = {});

// "Excel文件<path>无法写入或打开：<reason>": the message of a workbook that
// could not be written or handed to the spreadsheet program.
QString WorkbookFileError(const QString& path, const QString& reason);
