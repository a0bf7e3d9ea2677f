#pragma once
// Export filters: a report's pages written as plain text, an HTML document,
// comma-separated values or RTF. Each filter is created on a file name and
// writes the pages the report was laid out into.
#include "platform/report/report_pages.h"

#include <QByteArray>
#include <QString>

class TQRExportFilter {
public:
    explicit TQRExportFilter(const QString& fileName) : fileName_(fileName) {}
    virtual ~TQRExportFilter() = default;
    QString FileName() const { return fileName_; }
    // The file's bytes for these pages.
    virtual QByteArray Render(const TReportDocument& document) const = 0;
    // Writes the file (replacing it); throws EStreamError when it cannot be written.
    void Export(const TReportDocument& document) const;

private:
    QString fileName_;
};

// Plain text: the texts of each page placed in lines and columns as on the
// page (UTF-8, CR LF line ends, pages separated by a form feed).
class TQRAsciiExportFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    QByteArray Render(const TReportDocument& document) const override;
};

// Comma-separated values: one line per printed band holding texts, its
// texts left to right (top to bottom for texts above one another), quoted
// where they hold the separator, a quote or a line break (UTF-8 with a byte
// order mark, CR LF line ends).
class TQRCommaSeparatedFilter : public TQRExportFilter {
public:
    explicit TQRCommaSeparatedFilter(const QString& fileName, QChar separator = QLatin1Char(','))
        : TQRExportFilter(fileName), separator_(separator)
    {
    }
    QByteArray Render(const TReportDocument& document) const override;

private:
    QChar separator_;
};

// An HTML document: every page as a box of its size holding its texts,
// lines, rectangles and pictures at their places (UTF-8; texts escaped).
class TQRHTMLDocumentFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    QByteArray Render(const TReportDocument& document) const override;
};

// RTF: every page with its texts in frames at their places and its lines
// and rectangles as drawing objects; a page break between pages.
class TQRRTFExportFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    QByteArray Render(const TReportDocument& document) const override;
};
