/*
 * Turns an input-window design into a report. InputDesignToReport asks for a name and a report
 * kind, appends a row to TableQRep and resets a temporary report, which BuildReportFromDesign
 * fills before it goes to the report designer. For each control the panel owns, targetOf picks a
 * kind from the class name, printableClass gives the class to create, and the switch copies place,
 * binding and font size as that kind needs. The row is appended before the report is built and
 * shown.
 */
#include "reports/report_from_design.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "inputdesign/design_blob.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/input_design_dialogs.h"
#include "platform/components/components.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/report/report_bands.h"
#include "reports/report_blob.h"
#include "reports/report_designer_entry.h"
#include "tree/node_objects.h"

#include <memory>

namespace {

QVariant prop(const TPersistent* o, const char* path) { return GetPropValue(o, QString::fromLatin1(path)); }

// The printable's data set and field are the design control's live binding.
void setDataBinding(TControl* printable, const TControl* control)
{
    // A control without a data source clears the printable's data set to null, while the field
    // name is still copied.
    const TDataSource* source = DesignControlDataSource(control);
    if (const TPropInfo* p = printable->FindProp(QStringLiteral("DataSet")))
        printable->setSlotReference(p->Index, source ? source->DataSet() : nullptr);
    SetPropValue(printable, QStringLiteral("DataField"), DesignControlDataField(control));
}

void copyFontSize(TControl* printable, const TControl* control)
{
    // Only the size is carried over; font name, style and colour stay as the new printable has
    // them.
    SetPropValue(printable, QStringLiteral("Font.Size"), prop(control, "Font.Size"));
}

enum class Target { None, Label, Text, Memo, RichText, Image, Shape };

// Matches the exact class name, so a class derived from one listed here gives None and is skipped.
Target targetOf(const QString& cls)
{
    static const QHash<QString, Target> map = {
        {QStringLiteral("TLabel"), Target::Label},          {QStringLiteral("TStaticText"), Target::Label},
        {QStringLiteral("TDBText"), Target::Text},          {QStringLiteral("TDBEdit"), Target::Text},
        {QStringLiteral("TDBCheckBox"), Target::Text},      {QStringLiteral("TDBComboBox"), Target::Text},
        {QStringLiteral("TDBLookupComboBox"), Target::Text}, {QStringLiteral("TDBMemo"), Target::Memo},
        {QStringLiteral("TDBRichEdit"), Target::RichText},  {QStringLiteral("TDBImage"), Target::Image},
        {QStringLiteral("TDBImageEx"), Target::Image},      {QStringLiteral("TShape"), Target::Shape},
    };
    return map.value(cls, Target::None);
}

// Text and Memo create the same class and differ only in the height they are given. None yields a
// null pointer, so callers filter it out first.
const char* printableClass(Target t)
{
    switch (t) {
    case Target::Label: return "TQRLabel";
    case Target::Text:
    case Target::Memo: return "TQRDBText";
    case Target::RichText: return "TQRDBRichText";
    case Target::Image: return "TQRDBImage";
    case Target::Shape: return "TQRShape";
    case Target::None: break;
    }
    return nullptr;
}

} // namespace

void BuildReportFromDesign(const TControl* designPanel, TControl* report, bool singleRecord)
{
    TControl* band = SetBandOn(report, singleRecord ? TQRBandType::rbTitle : TQRBandType::rbDetail, false);
    // The band takes the panel's height, so a control at top 120 keeps that offset inside the
    // band; the band's width is unchanged.
    band->SetBounds(band->Left(), band->Top(), band->Width(), designPanel->Height());
    for (int i = 0; i < designPanel->ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(designPanel->Components(i));
        if (!control)
            continue;
        const Target target = targetOf(control->ClassName());
        if (target == Target::None)
            continue;
        const QString cls = QString::fromLatin1(printableClass(target));
        // The band becomes the owner, so the printable is not deleted here.
        auto* p = dynamic_cast<TControl*>(CreateComponent(cls, band));
        p->SetName(NewReportObjectName(report, cls));
        p->SetParent(band);
        switch (target) {
        case Target::Label:
            p->SetCaption(p->Name());
            // The control's own width and height are not used: AutoSize is switched on before the
            // real caption is set, so the label fits its text.
            p->SetBounds(control->Left(), control->Top(), p->Width(), p->Height());
            SetPropValue(p, QStringLiteral("AutoSize"), true);
            SetPropValue(p, QStringLiteral("Transparent"), true);
            p->SetCaption(control->Caption());
            copyFontSize(p, control);
            break;
        case Target::Text:
        case Target::Memo:
            p->SetCaption(p->Name());
            // Switched off before the bounds are set, so the width stays the control's instead of
            // following the text. A memo 90 high stays 90 high, while an edit keeps only its width
            // and the printable's default height.
            SetPropValue(p, QStringLiteral("AutoSize"), false);
            p->SetBounds(control->Left(), control->Top(), control->Width(),
                         target == Target::Memo ? control->Height() : p->Height());
            SetPropValue(p, QStringLiteral("Transparent"), true);
            setDataBinding(p, control);
            copyFontSize(p, control);
            break;
        case Target::RichText:
            p->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
            setDataBinding(p, control);
            copyFontSize(p, control);
            break;
        case Target::Image:
            p->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
            setDataBinding(p, control);
            SetPropValue(p, QStringLiteral("Stretch"), false);
            break;
        case Target::Shape:
            // Only the bounds are copied, not the kind of shape, its pen or its brush.
            p->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
            break;
        case Target::None:
            break;
        }
    }
}

void InputDesignToReport(const TControl* designPanel, QWidget* owner)
{
    if (!designPanel || !DataMdl)
        return;
    QString name = QStringLiteral("根据录入窗口创建报表");
    if (!InputQuery(QStringLiteral("请为新建报表输入一个名称"), QStringLiteral("注意不要与其他报表同名！    "), name))
        return;
    // Any answer but Yes gives a list report, built in the detail band.
    const bool single = MessageBox(QStringLiteral("是单记录报表么?"), QStringLiteral("报表格式"),
                                   MB_YESNO | MB_ICONQUESTION) == IDYES;
    TDataSet* table = DataMdl->TableQRep;
    // Comes after both questions, so cancelling the name box leaves the table untouched.
    table->Append();
    table->FieldByName(QStringLiteral("QRName"))->setAsString(name);
    RegisterReportClasses();
    // Created without an owner, so this pointer alone frees it; the designer's raw pointer is
    // valid only until this function returns.
    const std::unique_ptr<TControl> report(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
    report->SetName(QStringLiteral("QuickRep"));
    ResetReport(report.get());
    BuildReportFromDesign(designPanel, report.get(), single);
    // Finished and saved in the report designer; a report never stored
    // there leaves no row.
    ShowReportDesigner(report.get(), TReportDesignerUse::Finish, owner);
    // A stored report shows under its node at once.
    if (MainFrame* frame = MainFormFrame())
        RefreshNodeObjectNodes(*frame, NodeObjectKind::Report);
}
