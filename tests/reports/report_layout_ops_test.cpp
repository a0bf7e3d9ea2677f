// The report settings' operations on many objects at once, on a designer
// driven without its window: laying out a table of the goods node's fields
// (rows on the body, columns on the bands, rows in one band) and moving or
// copying every printable of one area into another.
#include "report_fixture.h"

#include "platform/grid/db_grid_eh.h"
#include "reports/report_designer.h"
#include "reports/report_layout_ops.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

namespace {

class ReportLayoutOps : public ReportLibrary {
protected:
    TFormQRDesign* w = nullptr;

    void SetUp() override
    {
        ReportLibrary::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        w = new TFormQRDesign(form.get());
        w->FormShow();
        // The grid's columns: Name wide, Qty and Price narrow.
        TDBGridEh* grid = form->DBGridDocs;
        for (int i = 0; i < grid->Columns.Count(); ++i) {
            TColumnEh* c = grid->Columns[i];
            c->SetWidth(c->FieldName() == QStringLiteral("Name") ? 300 : 60);
        }
    }
    void TearDown() override
    {
        delete w;
        SystemInfo.ReportModified = false;
        ReportLibrary::TearDown();
    }
    TControl* bandOn(TQRBandType type, int height)
    {
        TControl* band = SetBandOn(w->QuickRep, type, false);
        band->SetBounds(band->Left(), band->Top(), band->Width(), height);
        w->LayoutBands();
        return band;
    }
    ReportFieldsImportRequest request(const QStringList& fields, const QString& position = QStringLiteral("标准位置"))
    {
        ReportFieldsImportRequest r;
        r.dataSet = QStringLiteral("(主表)");
        r.fields = fields;
        r.position = position;
        return r;
    }
    // A printable named as the designer names new objects.
    TControl* object(TControl* container, const char* cls, QRect r, const QString& caption = QString())
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), container));
        c->SetName(w->GetQRContolName(QString::fromLatin1(cls)));
        c->SetParent(container);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        if (!caption.isEmpty())
            c->SetCaption(caption);
        return c;
    }
    static TControl* named(const TControl* container, const QString& name)
    {
        for (int i = 0; i < container->ControlCount(); ++i)
            if (container->Controls(i)->Name() == name)
                return container->Controls(i);
        return nullptr;
    }
    static QRect rectOf(const TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }
    static int indexOf(const TControl* c)
    {
        for (int i = 0; i < c->Parent()->ControlCount(); ++i)
            if (c->Parent()->Controls(i) == c)
                return i;
        return -1;
    }
    static bool rightAligned(const TControl* c)
    {
        return GetPropValue(c, QStringLiteral("Alignment")).toInt() == 1;
    }
    static int columnWidth(const QString& field)
    {
        return field == QStringLiteral("Name") ? 300 : 60;
    }
};

// The list comes from the grid's columns (checked) or the data set's fields
// (unchecked); a detail table's grid is found by its table name in any case.
TEST_F(ReportLayoutOps, TheFieldListComesFromTheGridOrTheDataSet)
{
    QStringList columns;
    for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
        columns << form->DBGridDocs->Columns[i]->FieldName();
    ASSERT_FALSE(columns.isEmpty());
    QList<QPair<QString, bool>> fromGrid, fromFields;
    for (const QString& c : columns)
        fromGrid.append({c, true});
    for (int i = 0; i < doc().FieldCount(); ++i)
        fromFields.append({doc().Fields[i]->FieldName(), false});
    EXPECT_EQ(ReportImportFieldList(QStringLiteral("(主表)"), true), fromGrid);
    EXPECT_EQ(ReportImportFieldList(QStringLiteral("(主表)"), false), fromFields);
    EXPECT_TRUE(ReportImportFieldList(QString(), true).isEmpty());
    EXPECT_TRUE(ReportImportFieldList(QStringLiteral("NoSuchTable"), false).isEmpty());

    delete w;
    w = nullptr;
    open(kMasterDetail);
    w = new TFormQRDesign(form.get());
    const QList<QPair<QString, bool>> orders = ReportImportFieldList(QStringLiteral(" orders "), true);
    ASSERT_FALSE(orders.isEmpty());
    EXPECT_TRUE(orders.contains(QPair<QString, bool>(QStringLiteral("Amount"), true)));
    EXPECT_FALSE(orders.contains(QPair<QString, bool>(QStringLiteral("Remark"), true)));
}

// Without a detail band the fields go onto the body in rows: caption, a
// rule around it, the value after it; with captions a row ends before a
// value would not fit twice, without them everything stays on one row.
TEST_F(ReportLayoutOps, RowsOnTheBodyWithDefaultsAndWrapping)
{
    ImportReportFields(*w, request({QStringLiteral("Name"), QStringLiteral("Qty")}));
    TControl* r = w->QuickRep;
    TControl* caption = named(r, QStringLiteral("TQRLabel0"));
    ASSERT_NE(caption, nullptr);
    const int cw = caption->Width(), ch = caption->Height();
    EXPECT_GT(cw, 0);
    EXPECT_EQ(caption->Caption(), QStringLiteral("Name"));
    EXPECT_EQ(rectOf(caption).topLeft(), QPoint(0, 0));
    EXPECT_FALSE(GetPropValue(caption, QStringLiteral("AutoSize")).toBool());
    TControl* rule = named(r, QStringLiteral("TQRShape0"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rectOf(rule), QRect(-5, 0, cw + 10, 10 + ch));
    EXPECT_LT(indexOf(rule), indexOf(caption));  // behind the caption
    TControl* name = named(r, QStringLiteral("TQRDBText0"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(rectOf(name).topLeft(), QPoint(cw + 5, 0));
    EXPECT_EQ(name->Width(), 300);
    EXPECT_EQ(GetPropValue(name, QStringLiteral("DataField")).toString(), QStringLiteral("Name"));
    EXPECT_EQ(name->slotReference(name->FindProp(QStringLiteral("DataSet"))->Index), &doc());
    EXPECT_FALSE(rightAligned(name));
    EXPECT_EQ(rectOf(named(r, QStringLiteral("TQRShape1"))), QRect(cw + 5, 0, 310, 10 + name->Height()));
    // 794 wide: after Name less than 600 is left, so Qty starts a new row.
    TControl* qtyCaption = named(r, QStringLiteral("TQRLabel1"));
    TControl* qty = named(r, QStringLiteral("TQRDBText1"));
    ASSERT_TRUE(qtyCaption && qty);
    EXPECT_EQ(rectOf(qtyCaption).topLeft(), QPoint(0, 10 + name->Height()));
    EXPECT_EQ(qty->Top(), 10 + name->Height());
    EXPECT_TRUE(rightAligned(qty));
    EXPECT_EQ(ReportBand(r, TQRBandType::rbColumnHeader), nullptr);

    // Without captions or rules, at a given place: one row however wide.
    ReportFieldsImportRequest bare = request({QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Name")});
    bare.hasLabel = bare.hasShape = false;
    bare.left = 20;
    bare.top = 200;
    bare.colGap = 4;
    ImportReportFields(*w, bare);
    QList<QPoint> at;
    for (const char* n : {"TQRDBText2", "TQRDBText3", "TQRDBText4"})
        at << rectOf(named(r, QString::fromLatin1(n))).topLeft();
    EXPECT_EQ(at, (QList<QPoint>{{20, 200}, {324, 200}, {628, 200}}));
    EXPECT_EQ(named(r, QStringLiteral("TQRShape4")), nullptr);
}

// With a detail band: values in the detail band at x+5, captions in the
// column header band (switched on), sums in the summary band only for
// numeric fields, and rules that share their borders.
TEST_F(ReportLayoutOps, ColumnsOnTheBandsWithSumsOfNumericFields)
{
    TControl* detail = bandOn(TQRBandType::rbDetail, 30);
    TControl* summary = bandOn(TQRBandType::rbSummary, 30);
    const QStringList fields = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Qty")};
    ImportReportFields(*w, request(fields));
    TControl* header = ReportBand(w->QuickRep, TQRBandType::rbColumnHeader);
    ASSERT_NE(header, nullptr);
    const QList<TControl*> texts = ChildrenOfClass(detail, QStringLiteral("TQRDBText"));
    const QList<TControl*> labels = ChildrenOfClass(header, QStringLiteral("TQRLabel"));
    ASSERT_EQ(texts.size(), 3);
    ASSERT_EQ(labels.size(), 3);
    ASSERT_EQ(ChildrenOfClass(detail, QStringLiteral("TQRShape")).size(), 3);
    ASSERT_EQ(ChildrenOfClass(header, QStringLiteral("TQRShape")).size(), 3);
    int x0 = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(fields[i].toStdString());
        const int width = columnWidth(fields[i]);
        EXPECT_EQ(rectOf(texts[i]), QRect(x0 + 5, 2, width, texts[i]->Height()));
        EXPECT_EQ(labels[i]->Caption(), fields[i]);
        EXPECT_EQ(rectOf(labels[i]).topLeft(), QPoint(x0 + 7, 2));
        const int x = x0 + width + 14;
        EXPECT_EQ(rectOf(ChildrenOfClass(detail, QStringLiteral("TQRShape")).at(2 - i)),
                  QRect(x0 + 3, 0, width + 15, 10 + texts[i]->Height()));
        EXPECT_EQ(rectOf(ChildrenOfClass(header, QStringLiteral("TQRShape")).at(2 - i)),
                  QRect(x0 + 3, 0, x - x0 + 1, 10 + labels[i]->Height() + 4));
        x0 = x;
    }
    // Sums: the auto-number and the integer, not the text.
    QStringList sums;
    for (const TControl* e : ChildrenOfClass(summary, QStringLiteral("TQRExpr"))) {
        sums << GetPropValue(e, QStringLiteral("Expression")).toString();
        EXPECT_TRUE(rightAligned(e));
        EXPECT_FALSE(GetPropValue(e, QStringLiteral("AutoSize")).toBool());
    }
    EXPECT_EQ(sums, (QStringList{"Sum([ID])", "Sum([Qty])"}));
    const TControl* qtySum = ChildrenOfClass(summary, QStringLiteral("TQRExpr")).at(1);
    EXPECT_EQ(rectOf(qtySum), QRect(texts[2]->Left(), 2, 60, qtySum->Height()));
    EXPECT_EQ(ChildrenOfClass(summary, QStringLiteral("TQRShape")).size(), 3);
    EXPECT_TRUE(rightAligned(texts[0]));
    EXPECT_FALSE(rightAligned(texts[1]));
    // The band heights stay.
    EXPECT_EQ(detail->Height(), 30);
    EXPECT_EQ(summary->Height(), 30);
}

// No summary band: no sums. No field checked: nothing made, but the column
// header band is switched on.
TEST_F(ReportLayoutOps, ColumnsWithoutSummaryOrFields)
{
    TControl* detail = bandOn(TQRBandType::rbDetail, 30);
    ImportReportFields(*w, request({}));
    ASSERT_NE(ReportBand(w->QuickRep, TQRBandType::rbColumnHeader), nullptr);
    EXPECT_EQ(detail->ControlCount(), 0);
    EXPECT_EQ(ReportBand(w->QuickRep, TQRBandType::rbColumnHeader)->ControlCount(), 0);
    ImportReportFields(*w, request({QStringLiteral("Qty")}));
    EXPECT_EQ(ChildrenOfClass(detail, QStringLiteral("TQRDBText")).size(), 1);
    EXPECT_EQ(ReportBand(w->QuickRep, TQRBandType::rbSummary), nullptr);
}

// Rows in a named band grow it to the bottom of the last value, never
// shrink it; a field the data set lacks stops with the data set's error and
// keeps what was made; a closed grid's data set or no data set imports nothing.
TEST_F(ReportLayoutOps, RowsInOneBandGrowItAndStopAtAMissingField)
{
    TControl* detail = bandOn(TQRBandType::rbDetail, 5);
    ReportFieldsImportRequest r = request({QStringLiteral("Qty")}, QStringLiteral("细节区"));
    r.top = 8;
    ImportReportFields(*w, r);
    TControl* qty = named(detail, QStringLiteral("TQRDBText0"));
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(detail->Height(), 8 + qty->Height());
    EXPECT_NE(named(detail, QStringLiteral("TQRLabel0")), nullptr);
    EXPECT_EQ(ReportBand(w->QuickRep, TQRBandType::rbColumnHeader), nullptr);

    detail->SetBounds(detail->Left(), detail->Top(), detail->Width(), 200);
    ImportReportFields(*w, r);
    EXPECT_EQ(detail->Height(), 200);

    const int before = detail->ControlCount();
    EXPECT_ANY_THROW(ImportReportFields(*w, request({QStringLiteral("Qty"), QStringLiteral("Nope")}, QStringLiteral("细节区"))));
    EXPECT_GT(detail->ControlCount(), before);

    const int made = detail->ControlCount();
    ReportFieldsImportRequest none = r;
    none.dataSet.clear();
    ImportReportFields(*w, none);
    none.dataSet = QStringLiteral("Orders");  // no such detail table open
    ImportReportFields(*w, none);
    EXPECT_EQ(detail->ControlCount(), made);
}

// Moving the body into the detail band takes every object there and grows
// the band to the lowest one; a band into the body changes no band height;
// a band into itself shifts; missing choices or a missing source band do nothing.
TEST_F(ReportLayoutOps, MovingBetweenTheBodyAndTheBands)
{
    TControl* detail = bandOn(TQRBandType::rbDetail, 20);
    TControl* title = ReportBand(w->QuickRep, TQRBandType::rbTitle);
    TControl* a = object(w->QuickRep, "TQRLabel", {10, 0, 150, 17}, QStringLiteral("a"));
    TControl* b = object(w->QuickRep, "TQRShape", {40, 30, 50, 25});
    EXPECT_TRUE(RunReportBatchMoveCopy(*w, {QStringLiteral("报表主体"), QStringLiteral("细节区"), 5, 3, false}));
    EXPECT_EQ(a->Parent(), detail);
    EXPECT_EQ(b->Owner(), detail);
    EXPECT_EQ(rectOf(a).topLeft(), QPoint(15, 3));
    EXPECT_EQ(rectOf(b).topLeft(), QPoint(45, 33));
    EXPECT_EQ(detail->Height(), 58);
    EXPECT_EQ(a->Name(), QStringLiteral("TQRLabel0"));

    EXPECT_TRUE(RunReportBatchMoveCopy(*w, {QStringLiteral("细节区"), QStringLiteral("细节区"), -5, 0, false}));
    EXPECT_EQ(rectOf(a).topLeft(), QPoint(10, 3));
    EXPECT_EQ(a->Parent(), detail);

    const int titleHeight = title->Height();
    EXPECT_TRUE(RunReportBatchMoveCopy(*w, {QStringLiteral("细节区"), QStringLiteral("报表主体"), 0, 100, false}));
    EXPECT_EQ(a->Parent(), w->QuickRep);
    EXPECT_EQ(b->Owner(), w->QuickRep);
    EXPECT_EQ(a->Top(), 103);
    EXPECT_EQ(detail->Height(), 58);
    EXPECT_EQ(title->Height(), titleHeight);

    for (const ReportBatchRequest& nothing : {ReportBatchRequest{QString(), QStringLiteral("细节区"), 0, 0, false},
                                              ReportBatchRequest{QStringLiteral("报表主体"), QString(), 0, 0, true},
                                              ReportBatchRequest{QStringLiteral("汇总区"), QStringLiteral("细节区"), 0, 0, true}})
        EXPECT_FALSE(RunReportBatchMoveCopy(*w, nothing));
    EXPECT_EQ(a->Parent(), w->QuickRep);
    EXPECT_EQ(ReportBand(w->QuickRep, TQRBandType::rbSummary), nullptr);
}

// Copying the detail band into a missing summary band switches it on and
// fills it with copies (fresh names, the same look and data set); the
// originals keep their names and place; the clipboard keeps what it held.
// Copying within one band duplicates in place by the offset.
TEST_F(ReportLayoutOps, CopyingMakesCopiesWithFreshNamesAndLeavesTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    TControl* detail = bandOn(TQRBandType::rbDetail, 40);
    TControl* label = object(detail, "TQRLabel", {10, 0, 80, 17}, QStringLiteral("数量"));
    TControl* text = object(detail, "TQRDBText", {100, 0, 60, 17});
    text->setSlotReference(text->FindProp(QStringLiteral("DataSet"))->Index, &doc());
    SetPropValue(text, QStringLiteral("DataField"), QStringLiteral("Qty"));
    ASSERT_EQ(label->Name(), QStringLiteral("TQRLabel0"));
    ASSERT_EQ(text->Name(), QStringLiteral("TQRDBText0"));

    EXPECT_TRUE(RunReportBatchMoveCopy(*w, {QStringLiteral("细节区"), QStringLiteral("汇总区"), 0, 0, true}));
    TControl* summary = ReportBand(w->QuickRep, TQRBandType::rbSummary);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->ControlCount(), 2);
    EXPECT_EQ(detail->ControlCount(), 2);
    EXPECT_EQ(label->Name(), QStringLiteral("TQRLabel0"));
    EXPECT_EQ(text->Name(), QStringLiteral("TQRDBText0"));
    EXPECT_EQ(label->Parent(), detail);
    const TControl* labelCopy = ChildrenOfClass(summary, QStringLiteral("TQRLabel")).value(0);
    const TControl* textCopy = ChildrenOfClass(summary, QStringLiteral("TQRDBText")).value(0);
    ASSERT_TRUE(labelCopy && textCopy);
    EXPECT_NE(labelCopy->Name().compare(label->Name(), Qt::CaseInsensitive), 0);
    EXPECT_NE(textCopy->Name().compare(text->Name(), Qt::CaseInsensitive), 0);
    EXPECT_EQ(labelCopy->Caption(), QStringLiteral("数量"));
    EXPECT_EQ(rectOf(labelCopy), rectOf(label));
    EXPECT_EQ(labelCopy->Owner(), summary);
    EXPECT_EQ(GetPropValue(textCopy, QStringLiteral("DataField")).toString(), QStringLiteral("Qty"));
    EXPECT_EQ(textCopy->slotReference(textCopy->FindProp(QStringLiteral("DataSet"))->Index), &doc());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));

    // In place: the copies lie beside the originals, every name once.
    EXPECT_TRUE(RunReportBatchMoveCopy(*w, {QStringLiteral("细节区"), QStringLiteral("细节区"), 0, 20, true}));
    ASSERT_EQ(detail->ControlCount(), 4);
    EXPECT_EQ(rectOf(detail->Controls(2)), rectOf(label).translated(0, 20));
    EXPECT_EQ(detail->Controls(2)->Caption(), QStringLiteral("数量"));
    QStringList names;
    for (const TControl* o : ReportSelectableObjects(w->QuickRep))
        names << o->Name().toUpper();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());

    // The stored report holds the copies.
    DataMdl->TableQRep->First();
    ASSERT_TRUE(SaveReportToCurrentRow(w->QuickRep));
    std::unique_ptr<TControl> stored = newDesign();
    ASSERT_TRUE(ReadReportBlob(DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes(), stored.get()));
    EXPECT_EQ(ReportBand(stored.get(), TQRBandType::rbSummary)->ControlCount(), 2);
}

}  // namespace
