#pragma once
// Printed report pages go to a recorder instead of a printer while one lives.
#include "platform/report/quick_rep.h"
#include "platform/report/report_pages.h"

#include <QList>
#include <QStringList>

// Keeps the texts of every printed page.
class PrintRecorder : public TQRPrintTarget {
public:
    PrintRecorder() { SetReportPrintTarget(this); }
    ~PrintRecorder() override { SetReportPrintTarget(nullptr); }
    QList<QStringList> pages;  // texts per printed page
    int jobs = 0;
    QString failWith;  // not empty: every print fails with this error
    bool PrintPages(const TReportDocument& doc, const TQRPrinterSettings&, QString& error) override
    {
        if (!failWith.isEmpty()) {
            error = failWith;
            return false;
        }
        ++jobs;
        for (const TReportPage& page : doc.pages) {
            QStringList texts;
            for (const TPageItem& it : page.items)
                if (it.kind == TPageItem::Text)
                    texts << it.text;
            pages << texts;
        }
        return true;
    }
    QStringList allTexts() const
    {
        QStringList out;
        for (const QStringList& p : pages)
            out << p;
        return out;
    }
};
