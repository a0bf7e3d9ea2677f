/*
 * Copies what a grid shows into a GridContent and turns that copy into CSV, tabbed text, HTML or
 * RTF bytes, or paints it on pages. ReadGridContent comes first; the converters and PaintGridPages
 * then need no grid. Titles, kinds, widths and the cells of a row share one column index, and the
 * output code depends on that. For a file, the dialog's filter index gives the format, the format
 * completes the file name, and ExportGridContent picks the converter and writes the bytes. A
 * failed write or print start is raised as EInOutError.
 */
#include "dataview/grid_export.h"

#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/files/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Quotes only a field that needs it. A field a"b,c becomes "a""b,c", while plain text is returned
// unchanged.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString htmlEscaped(const QString& text)
{
    // Escaping comes before the line breaks are replaced; the other way round the inserted <br>
    // would be escaped as well.
    QString s = text.toHtmlEscaped();
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

QString rtfEscaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        // A carriage return is dropped, so a CR LF pair gives one \line and not two.
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\line ");
        else if (c == QLatin1Char('\r'))
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

// Turns the error text of WriteWholeFile into an exception that also names the path.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!WriteWholeFile(path, bytes, &error))
        throw EInOutError(QStringLiteral("不能写入文件%1：%2").arg(QDir::toNativeSeparators(path), error));
}

}  // namespace

// Without a model the result is empty. Fetching the remaining rows changes the model, so a large
// table is read completely by this call.
GridContent ReadGridContent(TDBGridEh& grid)
{
    GridContent content;
    QAbstractItemModel* model = grid.model();
    if (!model)
        return content;
    QList<int> columns;
    for (int i = 0; i < grid.Columns.Count(); ++i) {
        TColumnEh* c = grid.Columns[i];
        // Hidden columns and those with no model column are left out of all the lists alike, which
        // keeps the indexes aligned.
        if (!c->Visible() || c->ModelColumn() < 0)
            continue;
        columns << c->ModelColumn();
        // A bar separates the levels of a multi-line title in the grid; in one line "A|B" becomes
        // "A B".
        content.titles << c->TitleText().replace(QLatin1Char('|'), QLatin1Char(' '));
        content.kinds << c->FieldKind();
        content.widths << c->Width();
    }
    // Every row: a model still reading its rows reads the rest first.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // Counted after fetching, as the number grows while the model reads.
    const int rows = model->rowCount();
    content.texts.reserve(rows);
    content.values.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        QVariantList values;
        for (int col : columns) {
            const QModelIndex index = model->index(r, col);
            // The display text comes from the grid, with its formatting, and the raw value from
            // the model. The converters in this unit use the texts only.
            texts << grid.CellDisplayText(index);
            values << model->data(index, RawValueRole);
        }
        content.texts << texts;
        content.values << values;
    }
    return content;
}

// Indexes start at 1 and follow the order of GridExportFilter, so both must be changed together.
// The sixth entry, all files, gives None.
GridExportFormat GridExportFormatOfFilter(int filterIndex)
{
    switch (filterIndex) {
    case 1: return GridExportFormat::Excel;
    case 2: return GridExportFormat::RichText;
    case 3: return GridExportFormat::Html;
    case 4: return GridExportFormat::Csv;
    case 5: return GridExportFormat::Text;
    default: return GridExportFormat::None;
    }
}

// None gives an empty string, which GridExportFileName takes as "leave the name alone".
QString GridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Excel: return QStringLiteral("xls");
    case GridExportFormat::RichText: return QStringLiteral("rtf");
    case GridExportFormat::Html: return QStringLiteral("htm");
    case GridExportFormat::Csv: return QStringLiteral("csv");
    case GridExportFormat::Text: return QStringLiteral("txt");
    case GridExportFormat::None: break;
    }
    return {};
}

QString GridExportFileName(const QString& fileName, GridExportFormat format)
{
    const QString ext = GridExportExtension(format);
    if (ext.isEmpty())
        return fileName;
    // An .xlsx name is accepted for Excel although the format's own extension is xls.
    if (format == GridExportFormat::Excel && fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    // The case is ignored: for Excel, "report.XLS" stays and "report" becomes "report.xls". A
    // different ending is kept and extended, so "report.txt" saved as CSV becomes
    // "report.txt.csv".
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) != 0)
        return fileName + QLatin1Char('.') + ext;
    return fileName;
}

QString GridExportFilter()
{
    // Captions and patterns alternate, separated by bars; each pair counts as one filter index.
    return QStringLiteral("xls文件(*.xls)|*.xls|rtf文件(*.rtf)|*.rtf|网页文件(*.htm)|*.htm|csv文件(*.csv)|*.csv|"
                          "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*");
}

QByteArray GridContentAsCsv(const GridContent& content)
{
    QString out;
    // Titles and rows pass through the same quoting, and each line, including the last, ends in CR
    // LF.
    auto line = [&out](const QStringList& cells) {
        QStringList quoted;
        for (const QString& c : cells)
            quoted << csvField(c);
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    line(content.titles);
    for (const QStringList& row : content.texts)
        line(row);
    // A byte-order mark lets spreadsheets read the Chinese texts as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray GridContentAsText(const GridContent& content)
{
    QString out = content.titles.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const QStringList& row : content.texts) {
        QStringList cells;
        // The loop variable is a copy, so it can be altered in place. Tabs and line feeds would
        // break the table layout: a cell "a", tab, "b", CR LF, "c" becomes "a b c".
        for (QString c : row)
            cells << c.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// The title and the cells are escaped; the charset in the header has to match the UTF-8 conversion
// at the end.
QByteArray GridContentAsHtml(const GridContent& content, const QString& title)
{
    QString out = QStringLiteral("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>") +
                  htmlEscaped(title) + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString& t : content.titles)
        out += QStringLiteral("<th>") + htmlEscaped(t) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (const QStringList& row : content.texts) {
        out += QStringLiteral("<tr>");
        // value() returns a default kind when the list is shorter than the row, so the index
        // cannot run out of range.
        for (int c = 0; c < row.size(); ++c)
            out += (IsNumericFieldKind(content.kinds.value(c)) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                   htmlEscaped(row[c]) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray GridContentAsRtf(const GridContent& content)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0\\fs20\n");
    // Writes the cell definitions first and then the contents, as RTF requires. Both loops run
    // over the titles, so a row with fewer cells is filled up with empty ones and the two parts
    // agree.
    auto row = [&](const QStringList& cells, bool bold) {
        out += QStringLiteral("\\trowd\\trgaph60");
        int right = 0;
        for (int c = 0; c < content.titles.size(); ++c) {
            // \cellx takes the right edge measured from the table's left, so the widths are
            // summed. Columns of 100 and 10 pixels give 1500 and 1800, the second being raised to
            // 20 pixels first.
            right += qMax(content.widths.value(c), 20) * 15;  // pixels to twips at 96 dpi
            out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(right);
        }
        out += QLatin1Char('\n');
        for (int c = 0; c < content.titles.size(); ++c) {
            // Titles stay left-aligned even above a numeric column.
            const bool number = !bold && IsNumericFieldKind(content.kinds.value(c));
            out += QStringLiteral("\\pard\\intbl") + (number ? QStringLiteral("\\qr") : QString()) + QLatin1Char(' ') +
                   (bold ? QStringLiteral("{\\b ") : QStringLiteral("{")) + rtfEscaped(cells.value(c)) + QStringLiteral("}\\cell\n");
        }
        out += QStringLiteral("\\row\n");
    };
    row(content.titles, true);
    for (const QStringList& r : content.texts)
        row(r, false);
    out += QStringLiteral("\\pard\\par\n}\n");
    return out.toUtf8();
}

// Excel raises an error instead of writing something else under that name, and None returns
// without creating a file. The HTML title is the file name without its last extension.
void ExportGridContent(const GridContent& content, GridExportFormat format, const QString& path)
{
    switch (format) {
    case GridExportFormat::Excel:
        // Workbooks are written by the exchange subsystem (ExchangeService::ExportGridToWorkbook).
        throw EInOutError(QStringLiteral("不能写入文件%1。").arg(QDir::toNativeSeparators(path)));
    case GridExportFormat::RichText: writeWhole(path, GridContentAsRtf(content)); return;
    case GridExportFormat::Html: writeWhole(path, GridContentAsHtml(content, QFileInfo(path).completeBaseName())); return;
    case GridExportFormat::Csv: writeWhole(path, GridContentAsCsv(content)); return;
    case GridExportFormat::Text: writeWhole(path, GridContentAsText(content)); return;
    case GridExportFormat::None: return;
    }
}

// Returns the number of pages painted. The title appears on the first page only, the column
// headers on each page.
int PaintGridPages(QPagedPaintDevice& device, const GridContent& content, const QString& title)
{
    QPainter p;
    if (!p.begin(&device))
        throw EInOutError(QStringLiteral("不能开始打印。"));
    const QRect page(0, 0, device.width(), device.height());
    // A thirtieth of the page width, used on all four sides.
    const int margin = page.width() / 30;
    const QRect area = page.adjusted(margin, margin, -margin, -margin);
    // Column widths fitted to the page width, in proportion to the grid's.
    int total = 0;
    // Narrow columns count as 20 pixels here and in the next loop; the two must agree or the
    // widths would not fit the area.
    for (int w : content.widths)
        total += qMax(w, 20);
    QList<int> widths;
    for (int w : content.widths)
        widths << (total > 0 ? qMax(w, 20) * area.width() / total : 0);
    // Sizes in millimetres and points, whatever the device's resolution.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const int padding = qMax(1, int(dotsPerMm * 1.2));
    QPen linePen(QColor(0x90, 0x90, 0x90));
    linePen.setWidthF(qMax(1.0, dotsPerMm * 0.2));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(9);
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(14);
    // Measured for the device, so the height is in its dots: one and a half text lines.
    const int rowHeight = QFontMetrics(font, &device).height() * 3 / 2;
    const QColor header(0xD4, 0xD0, 0xC8), even(0xF4, 0xF8, 0xFF);

    // Starts at 1 because beginning to paint already opens the first page.
    int pages = 1;
    int y = area.top();
    // Draws at the shared y and moves it down by one row. It does not check for room, so the
    // caller has to do that first.
    auto drawRow = [&](const QStringList& cells, bool isHeader, int index) {
        int x = area.left();
        for (int c = 0; c < widths.size(); ++c) {
            const QRect cell(x, y, widths[c], rowHeight);
            if (isHeader)
                p.fillRect(cell, header);
            else if (index % 2 == 1)
                p.fillRect(cell, even);
            // Set again for each cell because the text below switches the pen to black.
            p.setPen(linePen);
            p.drawRect(cell);
            p.setPen(Qt::black);
            const bool right = !isHeader && IsNumericFieldKind(content.kinds.value(c));
            const int align = isHeader ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft;
            // Text too wide for the cell is cut with an ellipsis. It is measured with the
            // painter's current font, so bold headers are measured as bold, and a cell narrower
            // than its padding gets width 0, not a negative one.
            p.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignVCenter | align,
                       QFontMetrics(p.font(), &device).elidedText(cells.value(c), Qt::ElideRight, qMax(0, cell.width() - 2 * padding)));
            x += widths[c];
        }
        y += rowHeight;
    };
    if (!title.isEmpty()) {
        p.setFont(titleFont);
        const int h = QFontMetrics(titleFont, &device).height() * 2;
        p.drawText(QRect(area.left(), y, area.width(), h), Qt::AlignCenter, title);
        y += h;
    }
    p.setFont(font);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    drawRow(content.titles, true, 0);
    p.setFont(font);
    for (int r = 0; r < content.texts.size(); ++r) {
        // Tested before drawing, so no record is split: with a bottom of 1000 and rows of 40, a
        // row at 960 still fits and one at 961 starts a new page.
        if (y + rowHeight > area.bottom()) {
            device.newPage();
            ++pages;
            y = area.top();
            // The header is repeated in bold, and the normal font is restored before the records
            // go on.
            p.setFont(bold);
            drawRow(content.titles, true, 0);
            p.setFont(font);
        }
        drawRow(content.texts[r], false, r);
    }
    // Ends the painting explicitly, so the output is finished before the page count is returned.
    p.end();
    return pages;
}
