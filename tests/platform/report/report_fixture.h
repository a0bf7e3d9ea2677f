/*
 * Lets a test build a report in a few calls and read back what was printed. A TestReport owns the
 * TQuickRep and its sources; the helpers put bands on the report and printables on the bands, and
 * tie them to a source through the DataSet property. When the report runs, it hands such a
 * reference to DataSourceResolver, which finds the matching MemorySource. Once Prepare has run,
 * pageTexts and textItems pick the texts out of a page.
 */
#pragma once
// Building reports in tests: bands and printables on a TQuickRep, and an
// in-memory data source the report reaches through a data-set reference.
#include "platform/components/components.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// Rows in memory, named like a data set.
class MemorySource : public QObject, public TReportDataSource {
public:
    // The two lists run in parallel: kinds needs an entry for each field, in the same order, since
    // FieldKind reads it by the field's index.
    MemorySource(const QString& name, QStringList fields, std::vector<TReportFieldKind> kinds)
        : fields_(std::move(fields)), kinds_(std::move(kinds))
    {
        setObjectName(name);
    }
    // A row holds one value per field in the order of fields; Value does not check the index.
    std::vector<QVariantList> rows;
    int pos = 0;
    // Counts the BeginRun calls, so a test can tell whether a report went through the data more
    // than once.
    int runs = 0;

    QString Name() const override { return objectName(); }
    bool Active() const override { return true; }
    void First() override { pos = 0; }
    // May run past the end; Eof and Value both allow for that.
    void Next() override { ++pos; }
    bool Eof() const override { return pos >= int(rows.size()); }
    int RecordCount() const override { return int(rows.size()); }
    int FieldIndex(const QString& name) const override
    {
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString FieldName(int f) const override { return fields_[f]; }
    TReportFieldKind FieldKind(int f) const override { return kinds_[size_t(f)]; }
    // After the end the last record stays current, as with data sets.
    QVariant Value(int f) const override
    {
        // With 3 rows and pos 3 the index becomes 2. The test for no rows has to come first,
        // because size minus 1 would be -1 and turn into a huge size_t.
        return rows.empty() ? QVariant() : rows[size_t(qMin(pos, int(rows.size()) - 1))][f];
    }
    QString Text(int f) const override { return Value(f).toString(); }
    QByteArray Bytes(int f) const override { return Value(f).toByteArray(); }
    void BeginRun() override { ++runs; }
    // Rewinding leaves a trace: pos is 0 after a run that was ended properly, even one that was
    // cut short.
    void EndRun() override { pos = 0; }

private:
    QStringList fields_;
    std::vector<TReportFieldKind> kinds_;
};

// A report whose data-set references resolve to memory sources.
struct TestReport {
    TQuickRep rep;
    // Held by pointer, so the addresses given out by source() stay good when the vector grows.
    std::vector<std::unique_ptr<MemorySource>> sources;

    TestReport()
    {
        // The match is by address as a QObject, while the result is the object's other base class,
        // so the typed pointer is returned and not o. The lambda keeps this, so a TestReport must
        // stay where it was built.
        rep.DataSourceResolver = [this](QObject* o) -> TReportDataSource* {
            for (auto& s : sources)
                if (s.get() == o)
                    return s.get();
            return nullptr;
        };
    }
    TControl* report() { return rep.Report(); }

    MemorySource* source(const QString& name, QStringList fields, std::vector<TReportFieldKind> kinds)
    {
        sources.push_back(std::make_unique<MemorySource>(name, std::move(fields), std::move(kinds)));
        return sources.back().get();
    }
    void setDataSet(QObject* ds) { setRef(report(), ds); }
    // The reference is stored under the property's index, so c must be of a class that has a
    // DataSet property.
    static void setRef(TControl* c, QObject* ds) { c->setSlotReference(c->FindProp(QStringLiteral("DataSet"))->Index, ds); }

    TControl* band(TQRBandType type, int height)
    {
        TControl* b = SetBandOn(report(), type);
        // Position 0, 0 is only a placeholder here; the layout puts bands where the page has got
        // to, and the height is what counts.
        b->SetBounds(0, 0, 700, height);
        return b;
    }
    static TControl* add(TControl* parent, const char* cls, int left, int top, int width, int height)
    {
        // cls must name a class derived from TControl, or the cast gives null and the next call on
        // c fails.
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), parent));
        // One counter for all reports of the process, so no two printables made here share a name.
        static int n = 0;
        c->SetName(QStringLiteral("P%1").arg(++n));
        c->SetParent(parent);
        c->SetBounds(left, top, width, height);
        return c;
    }
    static TControl* label(TControl* band, const QString& caption, int left = 0, int top = 0, int width = 100)
    {
        TControl* c = add(band, "TQRLabel", left, top, width, 17);
        // With AutoSize off the printed box keeps the given width, so tests can work out
        // positions; those about sizing switch it on again.
        SetPropValue(c, QStringLiteral("AutoSize"), false);
        c->SetCaption(caption);
        return c;
    }
    static TControl* text(TControl* band, QObject* ds, const QString& field, int left = 0, int top = 0, int width = 100)
    {
        TControl* c = add(band, "TQRDBText", left, top, width, 17);
        SetPropValue(c, QStringLiteral("AutoSize"), false);
        setRef(c, ds);
        SetPropValue(c, QStringLiteral("DataField"), field);
        return c;
    }
    static TControl* expr(TControl* band, const QString& expression, int left = 0, int top = 0, int width = 200)
    {
        TControl* c = add(band, "TQRExpr", left, top, width, 17);
        SetPropValue(c, QStringLiteral("AutoSize"), false);
        SetPropValue(c, QStringLiteral("Expression"), expression);
        return c;
    }
    static TControl* sysData(TControl* band, int data, const QString& prefix, int left = 0, int top = 0)
    {
        // data picks the value to print and prefix stands before it, as in "page 1".
        TControl* c = add(band, "TQRSysData", left, top, 150, 17);
        SetPropValue(c, QStringLiteral("Data"), data);
        SetPropValue(c, QStringLiteral("Text"), prefix);
        return c;
    }
};

// The texts of a page's text items, in page order.
inline QStringList pageTexts(const TReportPage& page)
{
    QStringList out;
    for (const TPageItem& it : page.items)
        if (it.kind == TPageItem::Text)
            out << it.text;
    return out;
}

// The text items of a page whose text starts with `prefix`.
inline std::vector<const TPageItem*> textItems(const TReportPage& page, const QString& prefix = QString())
{
    std::vector<const TPageItem*> out;
    // Taken by reference because the addresses are kept: they point into page.items and hold only
    // as long as the page is neither changed nor destroyed.
    for (const TPageItem& it : page.items)
        if (it.kind == TPageItem::Text && it.text.startsWith(prefix))
            out.push_back(&it);
    return out;
}
