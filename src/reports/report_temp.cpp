/*
 * Turns the visible columns of a grid into a printable report, shows it in a window of its own and
 * can store a copy as a permanent report. ShowGridTemporaryReport puts the grid and its data set
 * into SystemInfo, replaces the old report and window and starts the preview. The preview hook
 * then resets the report, builds bands and column objects from SystemInfo and attaches the
 * window's preview control. The window's buttons reach the report through the global
 * QuickReportPrvTemp, so both globals must be set before Preview runs; they are cleared when their
 * objects go.
 */
#include "reports/report_temp.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_preview.h"
#include "reports/report_blob.h"
#include "reports/report_designer_entry.h"
#include "reports/report_designer_rules.h"
#include "reports/report_runner.h"
#include "tree/node_objects.h"
#include "platform/components/component_stream.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QToolButton>
#include <QTreeWidget>

// Null when no such object is alive or when it is already due for deletion; the window's buttons
// test this before they act.
TQuickReportPrvTemp* QuickReportPrvTemp = nullptr;
TFormRptShowTemp* FormRptShowTemp = nullptr;
int RptShowTempLastPage = 0;

namespace {

TControl* addObject(const char* cls, TControl* band, const QString& name)
{
    // The band is both owner, which frees the object, and parent, which places it.
    auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), band));
    c->SetName(name);
    c->SetParent(band);
    return c;
}

void setRef(TControl* c, QObject* target)
{
    // A class without a DataSet property is left as it is.
    if (const TPropInfo* p = c->FindProp(QStringLiteral("DataSet")))
        c->setSlotReference(p->Index, target);
}

// A font of the grid on a stored font, without its style.
void setPlainFont(TPersistent* owner, const QFont& source, const QColor& color = QColor())
{
    QFont f = source;
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    QFontToFont(f, SubObject<TPersistent>(owner, QStringLiteral("Font")), color);
    // With ParentFont off the object keeps the font set above instead of following its parent's.
    if (owner->FindProp(QStringLiteral("ParentFont")))
        SetPropValue(owner, QStringLiteral("ParentFont"), false);
}

bool rightAligned(const TField* field)
{
    // A null field, as with a closed data set, counts as not numeric, so the text keeps its
    // default alignment.
    return field && IsNumberColumnFieldType(field->DataType());
}

QString selectedNodeText()
{
    if (!MainFormFrame() || !MainFormFrame()->TreeTemplate || !MainFormFrame()->TreeTemplate->currentItem())
        return QString();
    return MainFormFrame()->TreeTemplate->currentItem()->text(0);
}

void freeTemporaryReport()
{
    // The global is cleared before the delete, so code that runs while the window is torn down
    // finds no window. Deleting null does nothing, so the first report needs no special case.
    TFormRptShowTemp* window = FormRptShowTemp;
    FormRptShowTemp = nullptr;
    delete window;
    delete QuickReportPrvTemp;
    QuickReportPrvTemp = nullptr;
}

} // namespace

// ---------------------------------------------------------------- TQuickReportPrvTemp

TQuickReportPrvTemp::TQuickReportPrvTemp(QObject* owner) : TQuickRep(QStringLiteral("TQuickReportPrvTemp"), owner)
{
    ApplyRunTimeReportDefaults(Report());
    ModalPreview = false;
    // The content is built in the preview hook and not here, because it depends on SystemInfo and
    // the window at the time of the preview.
    OnPreview = [this](TQuickRep& s) { QuickRepPreview(s); };
    AfterPrint = [this](TQuickRep& s) { QuickRepAfterPrint(s); };
}

TQuickReportPrvTemp::~TQuickReportPrvTemp()
{
    if (QuickReportPrvTemp == this)
        QuickReportPrvTemp = nullptr;
}

// Keeping the paper size lets a page chosen in the printer setup survive the rebuild that
// BitBtnPrintSetupClick starts.
void TQuickReportPrvTemp::QuickRepInit() { ResetReport(Report(), true); }

QString TQuickReportPrvTemp::GetQRContolName(const QString& ClassName) const
{
    return NewReportObjectName(Report(), ClassName);
}

void TQuickReportPrvTemp::LoadQRRep()
{
    TControl* header = SetBandOn(Report(), TQRBandType::rbPageHeader);
    // An object must get its name before the next one is asked for, because the search looks at
    // the names in use: with no labels yet, the heading becomes TQRLabel0 and the first column's
    // label TQRLabel1.
    TControl* heading = addObject("TQRLabel", header, GetQRContolName(QStringLiteral("TQRLabel")));
    heading->SetCaption(selectedNodeText());
    SetPropValue(heading, QStringLiteral("AutoSize"), true);
    heading->SetBounds(300, 10, heading->Width(), heading->Height());
    SetPropValue(heading, QStringLiteral("Transparent"), true);
    SetPropValue(heading, QStringLiteral("ParentFont"), false);
    SetPropValue(heading, QStringLiteral("Font.Size"), 16);
    // FieldsImport looks up this band and the detail band, so both must be on before it runs.
    SetBandOn(Report(), TQRBandType::rbColumnHeader);
    SetBandOn(Report(), TQRBandType::rbDetail);
    FieldsImport();
    if (const TPropInfo* p = Report()->FindProp(QStringLiteral("DataSet")))
        Report()->setSlotReference(p->Index, SystemInfo.CurDataSet);
}

void TQuickReportPrvTemp::FieldsImport()
{
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    TDataSet* data = SystemInfo.CurDataSet;
    // A grid of another class fails the cast above; the report then has its heading and bands but
    // no columns.
    if (!data || !grid)
        return;
    setPlainFont(Report(), grid->GridFont());
    TControl* columnHeader = ReportBand(Report(), TQRBandType::rbColumnHeader);
    TControl* detail = ReportBand(Report(), TQRBandType::rbDetail);
    TControl* lastLabel = nullptr;
    TControl* lastText = nullptr;
    int x = 0;
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        const TColumnEh* column = grid->Columns.Items(i);
        if (!column->Visible())
            continue;
        // A column or title without a font of its own takes the grid's.
        const QFont titleFont = column->Title().Font.value_or(grid->TitleFont());
        const QFont font = column->Font().value_or(grid->GridFont());
        // The field only decides the alignment, so columns are laid out even while the data set is
        // closed.
        const TField* field = data->Active() ? data->FindField(column->FieldName()) : nullptr;

        TControl* text = addObject("TQRDBText", detail, GetQRContolName(QStringLiteral("TQRDBText")));
        SetPropValue(text, QStringLiteral("AutoSize"), false);
        // As wide as the column, or as its field name written in the title's font.
        const int nameWidth = QFontMetrics(titleFont).horizontalAdvance(column->FieldName());
        // With x = 0, a column 80 wide and a name 60 wide, the text starts at 2 and is 80 wide.
        // Its frame is 84 wide from 0, and the next column starts at x = 83.
        text->SetBounds(x + 2, 5, qMax(column->Width(), nameWidth), text->Height());
        setRef(text, data);
        SetPropValue(text, QStringLiteral("DataField"), column->FieldName());
        setPlainFont(text, font, column->FontColor());
        SetPropValue(text, QStringLiteral("Transparent"), true);
        if (rightAligned(field))
            SetPropValue(text, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));

        TControl* label = addObject("TQRLabel", columnHeader, GetQRContolName(QStringLiteral("TQRLabel")));
        SetPropValue(label, QStringLiteral("AutoSize"), false);
        // Label and text share left edge and width, so heading and cell line up. AutoSize is off
        // by now, or the caption could change the width.
        label->SetBounds(text->Left(), 5, text->Width(), label->Height());
        label->SetCaption(column->FieldName());
        setPlainFont(label, titleFont, column->Title().FontColor);
        SetPropValue(label, QStringLiteral("Alignment"), QStringLiteral("taCenter"));
        SetPropValue(label, QStringLiteral("Transparent"), true);

        TControl* headerFrame = addObject("TQRShape", columnHeader, GetQRContolName(QStringLiteral("TQRShape")));
        headerFrame->SetBounds(x, 0, text->Width() + 4, label->Height() + 8);
        // The shape is created after the label and would cover it if it stayed in front.
        headerFrame->SendToBack();
        TControl* cellFrame = addObject("TQRShape", detail, GetQRContolName(QStringLiteral("TQRShape")));
        cellFrame->SetBounds(x, 0, text->Width() + 4, text->Height() + 8);
        cellFrame->SendToBack();

        // Neighbouring frames share their border line.
        x += cellFrame->Width() - 1;
        lastLabel = label;
        lastText = text;
    }
    // Without a visible column both pointers stay null and the bands keep their heights. Otherwise
    // a label 17 high at top 5 ends at 22, inside a band of 23.
    if (lastLabel)
        columnHeader->SetBounds(columnHeader->Left(), columnHeader->Top(), columnHeader->Width(), lastLabel->Height() + 6);
    if (lastText)
        detail->SetBounds(detail->Left(), detail->Top(), detail->Width(), lastText->Height() + 6);
}

void TQuickReportPrvTemp::QuickRepPreview(TQuickRep&)
{
    // The reset comes first, so a repeated preview starts afresh instead of adding a second set of
    // objects to the bands.
    QuickRepInit();
    LoadQRRep();
    if (FormRptShowTemp)
        SetPreviewControl(FormRptShowTemp->QRPreview);
}

void TQuickReportPrvTemp::QuickRepAfterPrint(TQuickRep&)
{
    if (SystemInfo.IRDOption && DataMdl)
        DataMdl->AppendLog(QStringLiteral("打印报表"), ReportLogItem(QStringLiteral("临时报表")), ReportPrintSummary(Report()));
}

// ---------------------------------------------------------------- TFormRptShowTemp

TFormRptShowTemp::TFormRptShowTemp(QWidget* owner)
    : TReportShowForm(owner, QStringLiteral("FormRptShowTemp"), QStringLiteral("表格界面预览打印"))
{
    setWindowFlag(Qt::Window);
    ToolButtonSave = addTool("ToolButtonSave", QStringLiteral("保存报表"), QStringLiteral("保存报表"),
                             [this] { ToolButtonSaveClick(); });
    // closeEvent arranges the deletion itself, together with that of the report.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TFormRptShowTemp::~TFormRptShowTemp()
{
    // The global may already name a newer window, which must stay registered.
    if (FormRptShowTemp == this)
        FormRptShowTemp = nullptr;
}

void TFormRptShowTemp::BitBtnPrintSetupClick()
{
    // A cancelled printer setup leaves the shown pages as they are.
    if (!QuickReportPrvTemp || !QuickReportPrvTemp->PrinterSetup())
        return;
    // Built again with the new page and shown in this window.
    QuickReportPrvTemp->Preview();
}

void TFormRptShowTemp::BitBtnPrintClick()
{
    if (QuickReportPrvTemp)
        QuickReportPrvTemp->Print();
}

void TFormRptShowTemp::ToolButtonSaveAsClick()
{
    if (!QuickReportPrvTemp)
        return;
    // The extensions stand in the same order as the filters, one for each; a new format has to be
    // added to both lists at the same position.
    ExportReport(*QuickReportPrvTemp, QStringLiteral("Text files (*.txt)|*.TXT|Htm  files (*.htm)|*.HTM|Csv files(*.csv)|*.CSV"),
                 {QStringLiteral(".txt"), QStringLiteral(".htm"), QStringLiteral(".csv")});
}

void TFormRptShowTemp::ToolButtonSaveClick()
{
    if (!QuickReportPrvTemp || !DataMdl)
        return;
    QString name = QStringLiteral("新建报表");
    // No row is inserted before the name is confirmed, so cancelling leaves the table untouched.
    if (!InputQuery(QStringLiteral("请为新建报表输入一个名称"), QStringLiteral("注意不要与其他报表同名！    "), name))
        return;
    TDataSet* table = DataMdl->TableQRep;
    table->Insert();
    table->FieldByName(QStringLiteral("QRName"))->setAsString(name);
    table->Post();
    table->Close();
    table->Open();
    table->Last();
    // The designer stores the report, built from an in-memory copy.
    const std::unique_ptr<TControl> copy(CopyTemporaryReport(QuickReportPrvTemp->Report()));
    // The designer gets a borrowed pointer: the copy is freed when this method returns.
    ShowReportDesigner(copy.get(), TReportDesignerUse::SaveOnly, this);
    // The new report shows under its node at once.
    if (MainFormFrame())
        RefreshNodeObjectNodes(*MainFormFrame(), NodeObjectKind::Report);
}

void TFormRptShowTemp::lastPageChanged(int page) { RptShowTempLastPage = page; }

void TFormRptShowTemp::closeEvent(QCloseEvent* event)
{
    TReportShowForm::closeEvent(event);
    // The report ends with its window; both go once the event is over.
    if (QuickReportPrvTemp && QuickReportPrvTemp->PreviewControl() == QRPreview) {
        // Deletion waits for the event loop because this code still runs inside the window. The
        // global is cleared at once, so nothing picks up the dying report, and a report attached
        // to another window's preview is not touched.
        QuickReportPrvTemp->deleteLater();
        QuickReportPrvTemp = nullptr;
    }
    if (FormRptShowTemp == this) {
        FormRptShowTemp = nullptr;
        deleteLater();
    }
}

// ---------------------------------------------------------------- storing and the entry

TControl* CopyTemporaryReport(const TControl* temporary)
{
    RegisterReportClasses();
    // Created without an owner, so the caller must free the result.
    auto* report = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr));
    report->SetName(QStringLiteral("QuickRep"));
    for (TQRBandType type : {TQRBandType::rbPageHeader, TQRBandType::rbTitle, TQRBandType::rbColumnHeader,
                             TQRBandType::rbDetail}) {
        TControl* band = SetBandOn(report, type);
        // Only the height is taken over; left, top and width stay those of the new report. A band
        // the temporary report lacks, such as the title that LoadQRRep does not switch on, keeps
        // its default height.
        if (const TControl* source = ReportBand(temporary, type))
            band->SetBounds(band->Left(), band->Top(), band->Width(), source->Height());
    }
    for (const char* path : {"Page.PaperSize", "Page.Orientation", "Page.Width", "Page.Length"})
        SetPropValue(report, QString::fromLatin1(path), GetPropValue(temporary, QString::fromLatin1(path)));
    auto* font = SubObject<TPersistent>(report, QStringLiteral("Font"));
    font->Assign(SubObject<TPersistent>(temporary, QStringLiteral("Font")));
    // Assign brings the style along, so it can be cleared only afterwards.
    SetPropValue(font, QStringLiteral("Style"), QStringList());
    SetPropValue(report, QStringLiteral("ParentFont"), false);
    for (TQRBandType type : {TQRBandType::rbPageHeader, TQRBandType::rbColumnHeader, TQRBandType::rbDetail}) {
        const TControl* source = ReportBand(temporary, type);
        TControl* target = ReportBand(report, type);
        // A missing source band gives no rounds at all.
        for (int i = 0; source && i < source->ControlCount(); ++i) {
            const TControl* object = source->Controls(i);
            if (IsBand(object))
                continue;
            auto* copy = dynamic_cast<TControl*>(CreateComponent(object->ClassName(), target));
            copy->SetParent(target);
            // The stream carries the object's stored properties, so no class needs copying code of
            // its own here.
            ReadComponentStream(WriteComponentStream(object), copy);
        }
    }
    return report;
}

void ShowGridTemporaryReport(QWidget* grid, QWidget* owner)
{
    TDataSet* master = DataMdl ? DataMdl->Tabledoc : nullptr;
    // Leaving before anything is replaced keeps an open preview alive when the master data set is
    // closed.
    if (!master || !master->Active())
        return;
    // The preview hook reads both values, so they are set before Preview.
    SystemInfo.CurGrid = grid;
    SystemInfo.CurDataSet = master;
    freeTemporaryReport();
    QuickReportPrvTemp = new TQuickReportPrvTemp(owner);
    // The window must exist before Preview, or QuickRepPreview finds no preview control to attach.
    // Both objects also have the owner as parent; if it destroys them first, their destructors
    // clear the globals.
    FormRptShowTemp = new TFormRptShowTemp(owner);
    FormRptShowTemp->show();
    QuickReportPrvTemp->Preview();
}
