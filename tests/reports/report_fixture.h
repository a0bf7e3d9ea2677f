/*
 * Builds a report in memory, stores it in a database row, and reads back what was printed or
 * logged. SetUp opens the goods node, reopens the report table and starts an empty design. Tests
 * then fill that design through band(), add(), dbText() and expr(), and store() writes it to the
 * first report row. storeBlob() bypasses the design and writes raw bytes to the same row.
 * previewTexts() and logRows() give results as plain strings that a test can compare.
 */
#pragma once
// A library whose goods node (Goods: Apple 3 1.5, Pear 8 2.0, Plum 12 0.5)
// holds the report "报表一"; reports built in a test are stored into it.
// Printed pages go to a recorder instead of a printer.
#include "../dataview/node_page_fixture.h"
#include "print_recorder.h"

#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_pages.h"
#include "platform/report/report_preview.h"
#include "reports/form_rpt_show.h"
#include "reports/report_blob.h"
#include "reports/report_runner.h"

#include <QCoreApplication>
#include <QDialog>

class ReportLibrary : public NodePageFixture {
protected:
    PrintRecorder printer;
    std::unique_ptr<TControl> design;  // the report being built, stored by store()

    void SetUp() override
    {
        RegisterReportClasses();
        NodePageFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the node is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        open(kGoods);
        ASSERT_TRUE(doc().Active());
        reloadReports();
        design = newDesign();
    }
    void TearDown() override
    {
        // The preview and the design go first, while the library that the base class closes is
        // still up.
        FreeQuickReportPrv();
        design.reset();
        NodePageFixture::TearDown();
    }

    // The report rows were written behind the open data set's back.
    void reloadReports()
    {
        DataMdl->TableQRep->Close();
        DataMdl->TableQRep->Open();
        ASSERT_FALSE(DataMdl->TableQRep->IsEmpty());
    }
    static std::unique_ptr<TControl> newDesign()
    {
        // Created without an owner, so the returned unique_ptr alone deletes it.
        std::unique_ptr<TControl> r(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
        r->SetName(QStringLiteral("QuickRep"));
        ResetReport(r.get());
        return r;
    }
    TControl* band(TQRBandType type, int height = 20)
    {
        TControl* b = SetBandOn(design.get(), type, false);
        b->SetBounds(0, 0, 700, height);
        return b;
    }
    TControl* add(TControl* parent, const char* cls, const QString& caption = QString(), int left = 0, int width = 150)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), parent));
        // The name is chosen against the whole design, not just the parent, so objects on
        // different bands do not clash.
        c->SetName(NewReportObjectName(design.get(), QString::fromLatin1(cls)));
        c->SetParent(parent);
        c->SetBounds(left, 0, width, 17);
        // Not every class has AutoSize. Where it exists it is switched off before the caption is
        // set, so the text cannot change the given width.
        if (c->FindProp(QStringLiteral("AutoSize")))
            SetPropValue(c, QStringLiteral("AutoSize"), false);
        if (!caption.isEmpty())
            c->SetCaption(caption);
        return c;
    }
    TControl* dbText(TControl* parent, const QString& field, QObject* dataSet, int left = 0)
    {
        TControl* c = add(parent, "TQRDBText", QString(), left);
        // DataSet is an object reference and goes in through its property slot, while DataField
        // below is an ordinary value.
        c->setSlotReference(c->FindProp(QStringLiteral("DataSet"))->Index, dataSet);
        SetPropValue(c, QStringLiteral("DataField"), field);
        return c;
    }
    TControl* expr(TControl* parent, const QString& expression, int left = 0)
    {
        TControl* c = add(parent, "TQRExpr", QString(), left, 300);
        SetPropValue(c, QStringLiteral("Expression"), expression);
        return c;
    }
    // Stores the design into the current report row (the designer's save).
    void store()
    {
        DataMdl->TableQRep->First();
        ASSERT_TRUE(SaveReportToCurrentRow(design.get()));
    }
    void storeBlob(const QByteArray& blob)
    {
        TDataSet* t = DataMdl->TableQRep;
        t->First();
        t->Edit();
        // A null array clears the field to NULL; an empty but non-null array is still written as
        // bytes.
        if (blob.isNull())
            t->FieldByName(QStringLiteral("QRep"))->Clear();
        else
            t->FieldByName(QStringLiteral("QRep"))->setAsBytes(blob);
        t->Post();
    }
    // The texts of the preview's current page.
    static QStringList previewTexts(TReportShowForm& window)
    {
        QStringList out;
        // With no current page the result is an empty list.
        if (const TReportPage* page = window.QRPreview->CurrentPage())
            for (const TPageItem& it : page->items)
                if (it.kind == TPageItem::Text)
                    out << it.text;
        return out;
    }
    // Log rows: "action|item|detail" in order.
    QStringList logRows()
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(QStringLiteral("SELECT * FROM SysLog ORDER BY ID"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("OptionName")->AsString() + QLatin1Char('|') + q.FieldByName("Item")->AsString() +
                       QLatin1Char('|') + q.FieldByName("Detail")->AsString();
        return out;
    }
};
