// A report made from an input-window design: the class map, the names, the
// band by the kind of report, and the new report row.
#include "report_fixture.h"

#include "reports/report_designer.h"
#include "reports/report_designer_entry.h"
#include "reports/report_from_design.h"

#include <QToolButton>

namespace {

// Holds an input panel with nine controls, seven of which have a printable counterpart; the button
// and the grid have none. The tests turn this panel into a report, either directly with
// BuildReportFromDesign() or through the whole dialog sequence of InputDesignToReport().
class ReportFromDesign : public ReportLibrary {
protected:
    std::unique_ptr<TControl> panel;

    // The panel is both owner and parent of the control. The order of the calls to place()
    // matters, because the first test expects the printables in that same order.
    TControl* place(const char* cls, const char* name, QRect r)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), panel.get()));
        c->SetName(QString::fromLatin1(name));
        c->SetParent(panel.get());
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        return c;
    }
    void bind(TControl* c, TDataSource* source, const QString& fieldName)
    {
        c->setSlotReference(c->FindProp(QStringLiteral("DataSource"))->Index, source);
        SetPropValue(c, QStringLiteral("DataField"), fieldName);
    }
    void SetUp() override
    {
        ReportLibrary::SetUp();
        // The bindings below need the open goods node, so nothing is built when the base SetUp
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterStreamClasses({"TPanel", "TLabel", "TStaticText", "TDBEdit", "TDBMemo", "TDBRichEdit", "TDBImage",
                               "TButton", "TShape", "TDBGrid", "TDBLookupComboBox"});
        panel.reset(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TPanel"), nullptr)));
        panel->SetName(QStringLiteral("PanelInputDesign"));
        panel->SetBounds(0, 0, 600, 300);
        TControl* label = place("TLabel", "DLabel1", {10, 12, 60, 13});
        label->SetCaption(QStringLiteral("名称"));
        // A size set on purpose, so the test can see that the font is carried over to the printed
        // label.
        SetPropValue(label, QStringLiteral("Font.Size"), 12);
        place("TStaticText", "DStaticText1", {10, 40, 60, 17})->SetCaption(QStringLiteral("数量"));
        TControl* edit = place("TDBEdit", "DEdit1", {80, 10, 121, 21});
        bind(edit, DataMdl->DocSource, field("Name"));
        TControl* memo = place("TDBMemo", "DMemo1", {80, 40, 185, 89});
        bind(memo, DataMdl->DocSource, field("Qty"));
        TControl* lookup = place("TDBLookupComboBox", "DLookup1", {80, 140, 145, 21});
        bind(lookup, DataMdl->DocSource, field("Price"));
        // The lookup has a key field as well as a data field; the printable is expected to take
        // the data field, Price.
        SetPropValue(lookup, QStringLiteral("KeyField"), QStringLiteral("ID"));
        place("TButton", "DButton1", {300, 10, 75, 25});
        place("TDBGrid", "DDBGrid1", {300, 50, 200, 100});
        place("TShape", "DShape1", {5, 5, 280, 200});
        TControl* image = place("TDBImage", "DDBImage1", {300, 160, 105, 105});
        // A field name without a data source: the printable must keep the name and end up with no
        // data set.
        bind(image, nullptr, QStringLiteral("Photo"));
    }
};

// Runs the conversion once as a single-record report, where the objects belong on the title band,
// and once as a multi-record report, where they belong on the detail band.
TEST_F(ReportFromDesign, EachPlacedControlBecomesAPrintableOfTheSamePlace)
{
    for (bool single : {true, false}) {
        SCOPED_TRACE(single);
        // A fresh design for each pass restarts the numbering at 0 and keeps the first pass's
        // objects off the title band, which the second pass expects to be empty.
        design = newDesign();
        BuildReportFromDesign(panel.get(), design.get(), single);
        TControl* band = ReportBand(design.get(), single ? TQRBandType::rbTitle : TQRBandType::rbDetail);
        ASSERT_NE(band, nullptr);
        // The band takes the height of the panel, 300.
        EXPECT_EQ(band->Height(), 300);
        if (!single) {
            EXPECT_EQ(ReportBand(design.get(), TQRBandType::rbTitle)->ControlCount(), 0);
        }
        // A zero width means the size is not compared, as for the auto-sized labels, whose size
        // depends on the text. A null caption or field is not compared either.
        struct Expected {
            const char* name;
            const char* cls;
            QRect box;
            const char* caption;
            const char* field;
        };
        // The number in a name counts per class, so the static text becomes TQRLabel1 after the
        // label's TQRLabel0. The edit and the lookup, both 21 high, become 17 high, while the memo
        // keeps its 89. A data text's caption is its own name.
        const Expected expected[] = {
            {"TQRLabel0", "TQRLabel", {10, 12, 0, 0}, "名称", nullptr},
            {"TQRLabel1", "TQRLabel", {10, 40, 0, 0}, "数量", nullptr},
            {"TQRDBText0", "TQRDBText", {80, 10, 121, 17}, "TQRDBText0", "Name"},
            {"TQRDBText1", "TQRDBText", {80, 40, 185, 89}, "TQRDBText1", "Qty"},
            {"TQRDBText2", "TQRDBText", {80, 140, 145, 17}, "TQRDBText2", "Price"},
            {"TQRShape0", "TQRShape", {5, 5, 280, 200}, nullptr, nullptr},
            {"TQRDBImage0", "TQRDBImage", {300, 160, 105, 105}, nullptr, "Photo"},
        };
        // Fatal on a mismatch, because the loop indexes the table by control number and the checks
        // after it use fixed positions up to 6.
        ASSERT_EQ(band->ControlCount(), int(std::size(expected)));
        for (int i = 0; i < band->ControlCount(); ++i) {
            const Expected& e = expected[i];
            TControl* p = band->Controls(i);
            SCOPED_TRACE(e.name);
            EXPECT_EQ(p->Name(), QString::fromLatin1(e.name));
            EXPECT_EQ(p->ClassName(), QString::fromLatin1(e.cls));
            EXPECT_EQ(p->Owner(), band);
            EXPECT_EQ(p->Left(), e.box.x());
            EXPECT_EQ(p->Top(), e.box.y());
            if (e.box.width()) {
                EXPECT_EQ(p->Width(), e.box.width());
                EXPECT_EQ(p->Height(), e.box.height());
            }
            if (e.caption) {
                EXPECT_EQ(p->Caption(), QString::fromUtf8(e.caption));
            }
            if (e.field) {
                EXPECT_EQ(GetPropValue(p, QStringLiteral("DataField")).toString(), field(e.field));
            }
        }
        TControl* label = band->Controls(0);
        EXPECT_TRUE(GetPropValue(label, QStringLiteral("AutoSize")).toBool());
        EXPECT_TRUE(GetPropValue(label, QStringLiteral("Transparent")).toBool());
        EXPECT_EQ(GetPropValue(label, QStringLiteral("Font.Size")).toInt(), 12);
        TControl* text = band->Controls(2);
        EXPECT_FALSE(GetPropValue(text, QStringLiteral("AutoSize")).toBool());
        // The edit was bound to a data source; the printable refers directly to the data set
        // behind it.
        EXPECT_EQ(text->slotReference(text->FindProp(QStringLiteral("DataSet"))->Index), &doc());
        TControl* picture = band->Controls(6);
        EXPECT_EQ(picture->slotReference(picture->FindProp(QStringLiteral("DataSet"))->Index), nullptr);
        EXPECT_FALSE(GetPropValue(picture, QStringLiteral("Stretch")).toBool());
    }
}

// Goes through the dialogs twice, first without a name and then with one, and reads the stored
// report back to prove that the row holds the built objects.
TEST_F(ReportFromDesign, TheNewReportIsStoredForTheNode)
{
    const int before = dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt();
    {
        ScriptedDialogs d;
        // With no name given, neither the record question nor the designer is scripted, and the
        // row count must stay the same.
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), std::nullopt);
        InputDesignToReport(panel.get());
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before);
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), QStringLiteral("根据录入窗口创建报表"));
        // Yes chooses the single-record form, so the seven objects are on the title band and the
        // stored report has no detail band.
        d.expectMessage(QStringLiteral("是单记录报表么?"), IDYES, QStringLiteral("报表格式"));
        // The designer shows the built report; its save stores it.
        d.expectModal(QStringLiteral("FormQRDesign"), [](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            EXPECT_EQ(ReportBand(w.QuickRep, TQRBandType::rbTitle)->ControlCount(), 7);
            w.ButtonQRSave->click();
            return int(mrOk);
        });
        InputDesignToReport(panel.get());
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before + 1);
    // The report is loaded from the current row into a new preview, so the checks below see the
    // stored bytes and not the designer's objects.
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    EXPECT_EQ(QuickReportPrv->ReportName(), QStringLiteral("根据录入窗口创建报表"));
    EXPECT_EQ(ReportBand(QuickReportPrv->Report(), TQRBandType::rbTitle)->ControlCount(), 7);
    EXPECT_EQ(ReportBand(QuickReportPrv->Report(), TQRBandType::rbDetail), nullptr);
}

// The designer's session on the new report: stored, the row stays; never
// stored (the save refuses an empty name), the appended row is gone and the
// current row is the one before.
TEST_F(ReportFromDesign, AReportTheDesignerNeverStoredLeavesNoRow)
{
    const struct {
        const char* what;
        QString name;
        bool stored;
    } cases[] = {
        {"a named report", QStringLiteral("按录入窗口"), true},
        {"an empty name", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSet* table = DataMdl->TableQRep;
        const int before = dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt();
        // Read anew for each case: in the second one the row before is the report that the first
        // case has just stored.
        const QString current = table->FieldByName(QStringLiteral("QRName"))->AsString();
        {
            ScriptedDialogs d;
            d.expectInput(QStringLiteral("注意不要与其他报表同名！"), c.name);
            d.expectMessage(QStringLiteral("是单记录报表么?"), IDNO, QStringLiteral("报表格式"));
            d.expectModal(QStringLiteral("FormQRDesign"), [](QDialog& dialog) {
                static_cast<TFormQRDesign&>(dialog).ButtonQRSave->click();
                return int(mrOk);
            });
            // Only the empty name brings up this refusal, in answer to the click on save.
            if (!c.stored)
                d.expectMessage(QStringLiteral("请在保存前在报表格式栏里定义好报表名字!"), IDOK, QStringLiteral("保存报表"));
            InputDesignToReport(panel.get());
        }
        // No append may be left pending, whether the row was kept or dropped.
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before + (c.stored ? 1 : 0));
        EXPECT_EQ(table->FieldByName(QStringLiteral("QRName"))->AsString(), c.stored ? c.name : current);
        EXPECT_EQ(FormQRDesign, nullptr);  // released when it closed
    }
}

// The closing rule on a posted row: one without a stored report is deleted,
// one with a report is kept.
TEST_F(ReportFromDesign, ClosingDeletesAPostedRowWithoutAStoredReport)
{
    TDataSet* table = DataMdl->TableQRep;
    const int before = dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt();
    table->Append();
    table->FieldByName(QStringLiteral("QRName"))->setAsString(QStringLiteral("有报表"));
    // The design is still empty here, so a report without any objects also counts as stored.
    table->FieldByName(QStringLiteral("QRep"))->setAsBytes(WriteReportBlob(design.get()));
    table->Post();
    // Works on the current row, which is the one just posted.
    DeleteUnstoredReportRow();
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before + 1);
    EXPECT_EQ(table->FieldByName(QStringLiteral("QRName"))->AsString(), QStringLiteral("有报表"));
    table->Append();
    table->FieldByName(QStringLiteral("QRName"))->setAsString(QStringLiteral("空报表"));
    table->Post();
    // Shows that the empty row really reached the database, so the drop from before + 2 to before
    // + 1 comes from the call below.
    ASSERT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before + 2);
    DeleteUnstoredReportRow();
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID = 2").toInt(), before + 1);
    // The count alone would also fit if the other new row had been deleted; this makes sure it was
    // the empty one.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE QRName = '空报表'").toInt(), 0);
}

} // namespace
