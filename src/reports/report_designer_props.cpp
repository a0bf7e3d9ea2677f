// The report designer's property pane: the rows of the selected object's
// kind filled from it, every edit written through to it at once, the data
// set and field lists, and the buttons that open the font and colour
// dialogs, the expression builder and the rich-text editor.
#include "reports/report_designer.h"

#include "core/data_module.h"
#include "core/current_node.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_binding.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/exception_path.h"
#include "reports/dlg_expression.h"
#include "reports/form_rich_edit.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Entry 0 of the data-set list, added by ComboBoxDataSetEnter. Some methods recognise the master
// table by this position and dataSetOfEntry by this text, so it must stay the first entry.
const QString kMaster = QStringLiteral("(主表)");

// A property's value when the object has it (a dotted path: its first part).
QVariant valueOf(const TControl* c, const QString& path)
{
    // Only the first part of the path is looked up: for "Frame.DrawTop" the object must have
    // "Frame", and GetPropValue then takes the full path. An empty path, which
    // ReportPropRowProperty returns for rows without a plain value, gives an invalid QVariant, and
    // StringGridObjPropUpdate tests for that.
    if (path.isEmpty() || !c->FindProp(path.section(QLatin1Char('.'), 0, 0)))
        return {};
    return GetPropValue(c, path);
}

// The yes/no and none/has lists set a flag; the other lists a position.
bool isFlagRow(QRPropRow row)
{
    // The item count alone decides: a list of two is read and written as a bool, with position 1
    // meaning true. A third item added to such a list in ReportPropRows would turn the stored
    // value into a number.
    return ReportPropRows()[int(row)].Items.size() == 2;
}

// The rows whose setter's failures are swallowed.
bool ignoresErrors(QRPropRow row)
{
    using R = QRPropRow;
    // ListRowChange asks this after SetPropValue has thrown an Exception; for a row not listed
    // here it throws again.
    switch (row) {
    case R::WordWrap:
    case R::ResetAfterPrint:
    case R::RemoveBlankLines:
    case R::BrushStyle:
    case R::PenMode:
    case R::PenStyle:
    case R::Shape:
    case R::Stretch: return true;
    default: return false;
    }
}

}  // namespace

void TFormQRDesign::buildPropertyPane()
{
    // This creates the editors, so it has to come before the lookups below, which fetch each one
    // by its row number.
    BuildPropertyPane(ReportPropRows(), 200);
    DesignPropertyPane* pane = ScrollBoxPropTable;
    using R = QRPropRow;
    auto edit = [pane](R row) { return pane->EditorAs<QLineEdit>(int(row)); };
    auto list = [pane](R row) { return pane->EditorAs<QComboBox>(int(row)); };
    auto dropDown = [pane](R row) { return qobject_cast<DropDownComboBox*>(pane->Editor(int(row))); };
    auto button = [pane](R row) { return pane->EditorAs<QPushButton>(int(row)); };
    MaskEditCaption = edit(R::Caption);
    MaskEditLeft = edit(R::Left);
    MaskEditTop = edit(R::Top);
    MaskEditWidth = edit(R::Width);
    MaskEditHeight = edit(R::Height);
    ComboBoxAlignment = list(R::Alignment);
    ComboBoxAutoSIze = list(R::AutoSize);
    ComboBoxAutoStretch = list(R::AutoStretch);
    ComboBoxEnabled = list(R::Enabled);
    ButtonFont = button(R::Font);
    ButtonFrameColor = button(R::FrameColor);
    ComboBoxFrameDrawTop = list(R::FrameDrawTop);
    ComboBoxFrameDrawBottom = list(R::FrameDrawBottom);
    ComboBoxFrameDrawLeft = list(R::FrameDrawLeft);
    ComboBoxFrameDrawRight = list(R::FrameDrawRight);
    ComboBoxFrameStyle = list(R::FrameStyle);
    MaskEditFrameWidth = edit(R::FrameWidth);
    ComboBoxTransparent = list(R::Transparent);
    ComboBoxWordWrap = list(R::WordWrap);
    ComboBoxDataSet = dropDown(R::DataSet);
    ComboBoxDataField = dropDown(R::DataField);
    MaskEditMask = edit(R::Mask);
    ButtonExpression = button(R::Expression);
    ComboBoxResetAfterPrint = list(R::ResetAfterPrint);
    ComboBoxRemoveBlankLines = list(R::RemoveBlankLines);
    ButtonBrushColor = button(R::BrushColor);
    ComboBoxBrushStyle = list(R::BrushStyle);
    ButtonPenColor = button(R::PenColor);
    ComboBoxPenMode = list(R::PenMode);
    ComboBoxPenStyle = list(R::PenStyle);
    MaskEditPenWidth = edit(R::PenWidth);
    ComboBoxShape = dropDown(R::Shape);
    ComboBoxSysDataType = list(R::SysDataType);
    ComboBoxStretch = list(R::Stretch);
    ComboBoxCenter = list(R::Center);

    // Wraps a handler for the signals below. While the pane is being filled the handler is
    // skipped, so showing an object's values neither writes them back nor marks the report
    // modified.
    auto guarded = [this](std::function<void()> handler) {
        return [this, handler = std::move(handler)] {
            if (!ScrollBoxPropTable->Filling())
                GuardedCall(handler);
        };
    };
    ComboBoxSelectObject->OnDropDown = [this] { ComboBoxSelectObjectDropDown(); };
    connect(ComboBoxSelectObject, &QComboBox::activated, this, guarded([this] { ComboBoxSelectObjectClick(); }));
    // These fields are applied when they are left, not at each keystroke, so the "1" of a
    // half-typed "120" is not set on the object. The caption, connected below, follows the typing
    // instead.
    const std::pair<QLineEdit*, void (TFormQRDesign::*)()> exits[] = {
        {MaskEditLeft, &TFormQRDesign::MaskEditLeftExit},
        {MaskEditTop, &TFormQRDesign::MaskEditTopExit},
        {MaskEditWidth, &TFormQRDesign::MaskEditWidthExit},
        {MaskEditHeight, &TFormQRDesign::MaskEditHeightExit},
        {MaskEditFrameWidth, &TFormQRDesign::MaskEditFrameWidthExit},
        {MaskEditMask, &TFormQRDesign::MaskEditMaskExit},
        {MaskEditPenWidth, &TFormQRDesign::MaskEditPenWidthExit},
    };
    for (const auto& [e, exit] : exits)
        pane->AddExitRow(e, [this, exit] { (this->*exit)(); });
    connect(MaskEditCaption, &QLineEdit::textEdited, this, guarded([this] { MaskEditCaptionChange(); }));
    for (int i = 0; i < QRPropRowCount; ++i) {
        const auto row = R(i);
        // These three have handlers of their own below, because their list position is not the
        // value to store. Connecting them here as well would run two handlers for one choice.
        if (row == R::DataSet || row == R::DataField || row == R::SysDataType)
            continue;
        // Rows without a combo box give null and are passed over. The drop-down of Shape is a
        // combo box too, so it is served by ListRowChange like the plain lists.
        if (auto* l = list(row))
            connect(l, &QComboBox::activated, this, guarded([this, row] { ListRowChange(row); }));
    }
    connect(ComboBoxSysDataType, &QComboBox::activated, this, guarded([this] { ComboBoxSysDataTypeChange(); }));
    connect(ComboBoxDataSet, &QComboBox::activated, this, guarded([this] { ComboBoxDataSetChange(); }));
    connect(ComboBoxDataField, &QComboBox::activated, this, guarded([this] { ComboBoxDataFieldChange(); }));
    ComboBoxDataSet->installEventFilter(this);
    ComboBoxDataField->OnDropDown = [this] { ComboBoxDataFieldDropDown(); };
    ComboBoxShape->OnDropDown = [this] { ComboBoxShapeDropDown(); };
    const std::pair<QPushButton*, void (TFormQRDesign::*)()> buttons[] = {
        {ButtonFont, &TFormQRDesign::ButtonFontClick},
        {ButtonFrameColor, &TFormQRDesign::ButtonFrameColorClick},
        {ButtonBrushColor, &TFormQRDesign::ButtonBrushColorClick},
        {ButtonPenColor, &TFormQRDesign::ButtonPenColorClick},
        {ButtonExpression, &TFormQRDesign::ButtonExpressionClick},
    };
    for (const auto& [b, handler] : buttons)
        connect(b, &QPushButton::clicked, this, guarded([this, handler = handler] { (this->*handler)(); }));
}

bool TFormQRDesign::eventFilter(QObject* watched, QEvent* e)
{
    // Entering the data-set list refills it.
    if (watched == ComboBoxDataSet && e->type() == QEvent::FocusIn)
        GuardedCall([this] { ComboBoxDataSetEnter(); });
    // The focus event is only observed: it goes on to the base class, so the combo box still
    // handles it normally.
    return DesignerWindow::eventFilter(watched, e);
}

void TFormQRDesign::ScrollBoxPropTableResize()
{
    ScrollBoxPropTable->LayoutRows();
}

TControl* TFormQRDesign::actingOn(QRPropRow row) const
{
    // The gate for most edit handlers: null when nothing is selected or when ReportPropRowActsOn
    // refuses the row for the selected class. Callers take null as "nothing to change".
    TControl* c = SelectedControl();
    return c && ReportPropRowActsOn(row, c->ClassName()) ? c : nullptr;
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------
void TFormQRDesign::StringGridObjPropUpdate()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    // Keeps the handlers wrapped by guarded in buildPropertyPane silent until this method returns,
    // so it must stand before the first change to an editor.
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    // Removes the rows left from the previously selected kind; the loop then shows just the rows
    // of this class. A class without rows leaves the pane empty.
    ScrollBoxPropTable->HideEditors();
    using R = QRPropRow;
    const QString cls = c->ClassName();
    for (R row : ReportPropRowsOfClass(cls)) {
        ScrollBoxPropTable->ShowRow(int(row));
        const QVariant v = valueOf(c, ReportPropRowProperty(row, cls));
        QWidget* editor = RowEditor(row);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (v.isValid())
                line->setText(v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toInt()));
            // With the edited mark cleared, leaving a number field without typing makes
            // positionRowExit and MaskEditPenWidthExit return at once.
            line->setModified(false);
        } else if (row == R::SysDataType) {
            // Must be tested before the general list branch, since the stored kind differs from
            // the list position: stored 5 is shown at position 2.
            DesignPropertyPane::SetListIndex(ComboBoxSysDataType, ListPositionOfSysData(v.toInt()));
        } else if (auto* list = qobject_cast<QComboBox*>(editor); list && row != R::DataSet && row != R::DataField) {
            // A flag shows true at position 1 and false at 0. Other lists use the stored number as
            // the position, so a Frame.Style of 3 selects the fourth entry.
            if (v.isValid())
                DesignPropertyPane::SetListIndex(list, isFlagRow(row) ? (v.toBool() ? 1 : 0) : v.toInt());
        }
    }
    // The loop leaves out the DataSet and DataField lists because the second depends on the choice
    // in the first; both are set here in that order.
    if (IsReportDataBoundKind(cls))
        showDataBinding(c);
}

void TFormQRDesign::showDataBinding(TControl* object)
{
    QObject* bound = valueOf(object, QStringLiteral("DataSet")).value<QObject*>();
    ComboBoxDataSet->setCurrentIndex(-1);
    // Entry 0 is compared with null, so an object without a data set shows the master entry.
    // Detail entries are resolved by name and compared by pointer.
    for (int i = 0; i < ComboBoxDataSet->count(); ++i)
        if ((i == 0 ? nullptr : dataSetOfEntry(ComboBoxDataSet->itemText(i))) == bound) {
            ComboBoxDataSet->setCurrentIndex(i);
            break;
        }
    // An object bound explicitly to the master table also belongs at entry 0, which the loop above
    // cannot find because it compares that entry with null.
    if (DataMdl && bound == DataMdl->Tabledoc && ComboBoxDataSet->count() > 0)
        ComboBoxDataSet->setCurrentIndex(0);
    // Fills the field list from the data set just selected, so it must run after that selection
    // and before the search for the field name.
    ComboBoxDataFieldDropDown();
    ComboBoxDataField->setCurrentIndex(-1);
    // A name missing from the list gives -1, which leaves the field box without a selection. The
    // case of the letters must match.
    ComboBoxDataField->setCurrentIndex(ComboBoxDataField->findText(
        valueOf(object, QStringLiteral("DataField")).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// ---------------------------------------------------------------------------
// Data set and field
// ---------------------------------------------------------------------------
TDataSet* TFormQRDesign::dataSetOfEntry(const QString& entry) const
{
    // Callers must be ready for null: no entry resolves without the data module, not even the
    // master one.
    if (!DataMdl)
        return nullptr;
    if (entry == kMaster)
        return DataMdl->Tabledoc;
    return DataMdl->FindDetailAdoTable(entry);
}

void TFormQRDesign::ComboBoxDataSetEnter()
{
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    // Rebuilt at each focus from the current node, so the names follow its detail tables.
    ComboBoxDataSet->clear();
    ComboBoxDataSet->addItem(kMaster);
    if (DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    // Nothing stays chosen after the refill. Until the user picks an entry,
    // ComboBoxDataFieldDropDown returns early and the field list keeps its items.
    ComboBoxDataSet->setCurrentIndex(-1);
}

void TFormQRDesign::ComboBoxDataSetChange()
{
    // The mark is set before the checks, so the report counts as modified even if the method then
    // returns without a change.
    markReportModified();
    TControl* c = SelectedControl();
    const int entry = ComboBoxDataSet->currentIndex();
    if (!c || entry < 0)
        return;
    // The data set is an object reference, stored through the property's slot index and not
    // through SetPropValue. An entry that resolves to no data set stores null.
    if (ReportPropRowActsOn(QRPropRow::DataSet, c->ClassName()))
        if (const TPropInfo* p = c->FindProp(QStringLiteral("DataSet")))
            c->setSlotReference(p->Index, dataSetOfEntry(entry == 0 ? kMaster : ComboBoxDataSet->currentText()));
    // Only the list is refilled for the new table; the object's DataField is not written until the
    // user picks a field.
    ComboBoxDataFieldDropDown();
}

void TFormQRDesign::ComboBoxDataFieldDropDown()
{
    const int entry = ComboBoxDataSet->currentIndex();
    if (entry < 0)
        return;
    // Read before clear() empties the box. If the new data set has a field of the same name it is
    // selected again, otherwise nothing is.
    const QString remembered = ComboBoxDataField->currentText();
    const TDataSet* ds = dataSetOfEntry(entry == 0 ? kMaster : ComboBoxDataSet->currentText());
    // A detail entry that cannot be resolved keeps the old field list. Entry 0 goes on even with a
    // null data set.
    if (entry > 0 && !ds)
        return;
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(DesignFieldNames(ds));
    ComboBoxDataField->setCurrentIndex(ComboBoxDataField->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TFormQRDesign::ComboBoxDataFieldEnter()
{
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(DesignFieldNames(DataMdl ? DataMdl->Tabledoc : nullptr));
}

void TFormQRDesign::ComboBoxDataFieldChange()
{
    markReportModified();
    TControl* c = actingOn(QRPropRow::DataField);
    if (!c || ComboBoxDataField->currentIndex() < 0)
        return;
    const QString name = ComboBoxDataField->currentText();
    SetPropValue(c, QStringLiteral("DataField"), name);
    if (!IsDesignClass(c, "TQRDBText"))
        return;
    // A number field's text is right-aligned, any other left-aligned.
    auto* ds = dynamic_cast<TDataSet*>(valueOf(c, QStringLiteral("DataSet")).value<QObject*>());
    const TField* field = ds ? ds->FindField(name) : nullptr;
    // ftFloat gives 1; a text field, or a name the data set does not have, gives 0. Choosing a
    // field thus replaces an alignment set earlier.
    SetPropValue(c, QStringLiteral("Alignment"), field && IsNumericFieldType(field->DataType()) ? 1 : 0);
}

void TFormQRDesign::ComboBoxShapeDropDown()
{
    // clear() drops the current position, so it is saved here and restored after the refill;
    // otherwise opening the list would lose the displayed shape.
    const int at = ComboBoxShape->currentIndex();
    ComboBoxShape->clear();
    ComboBoxShape->addItems(ReportPropRows()[int(QRPropRow::Shape)].Items);
    ComboBoxShape->setCurrentIndex(at);
}

// ---------------------------------------------------------------------------
// Editors
// ---------------------------------------------------------------------------
void TFormQRDesign::MaskEditCaptionChange()
{
    markReportModified();
    if (TControl* c = actingOn(QRPropRow::Caption))
        SetPropValue(c, ReportPropRowProperty(QRPropRow::Caption, c->ClassName()), MaskEditCaption->text());
}

void TFormQRDesign::positionRowExit(QRPropRow row, QLineEdit* edit)
{
    if (!edit->isModified())
        return;
    // Cleared before the value is applied, so a later leave does not apply the same text again,
    // even if a step below throws.
    edit->setModified(false);
    bool fellBack = false;
    // Text that cannot be used as a number is replaced by the row's default, 50 for a width, and
    // the field then shows the value really applied.
    const int v = ReportRowNumber(row, edit->text(), &fellBack);
    if (fellBack)
        edit->setText(QString::number(v));
    TControl* c = actingOn(row);
    if (!c)
        return;
    SetPropValue(c, ReportPropRowProperty(row, c->ClassName()), v);
    // Comes after the property is set, so that the selection box is placed by the new bounds.
    SelectBoxMove(c);
}

void TFormQRDesign::MaskEditLeftExit()
{
    positionRowExit(QRPropRow::Left, MaskEditLeft);
}

void TFormQRDesign::MaskEditTopExit()
{
    positionRowExit(QRPropRow::Top, MaskEditTop);
}

void TFormQRDesign::MaskEditWidthExit()
{
    positionRowExit(QRPropRow::Width, MaskEditWidth);
}

void TFormQRDesign::MaskEditHeightExit()
{
    positionRowExit(QRPropRow::Height, MaskEditHeight);
}

void TFormQRDesign::MaskEditFrameWidthExit()
{
    positionRowExit(QRPropRow::FrameWidth, MaskEditFrameWidth);
}

void TFormQRDesign::MaskEditMaskExit()
{
    // The mask applies at every leave; a setter's failure is ignored.
    if (TControl* c = actingOn(QRPropRow::Mask))
        try {
            SetPropValue(c, QStringLiteral("Mask"), MaskEditMask->text());
        } catch (const Exception&) {
        }
}

void TFormQRDesign::MaskEditPenWidthExit()
{
    if (!MaskEditPenWidth->isModified())
        return;
    MaskEditPenWidth->setModified(false);
    // No default is supplied here, unlike in positionRowExit: the text goes straight to
    // DesignStrictInt. The bounds do not change, so the selection box is left alone.
    if (TControl* c = actingOn(QRPropRow::PenWidth))
        SetPropValue(c, QStringLiteral("Pen.Width"), DesignStrictInt(MaskEditPenWidth->text()));
}

void TFormQRDesign::ListRowChange(QRPropRow row)
{
    markReportModified();
    auto* list = qobject_cast<QComboBox*>(RowEditor(row));
    TControl* c = actingOn(row);
    const int position = list ? list->currentIndex() : -1;
    if (!c || position < 0)
        return;
    const QString path = ReportPropRowProperty(row, c->ClassName());
    // Position 1 of a yes/no list becomes true, while position 3 of the frame styles is stored as
    // the number 3.
    const QVariant value = isFlagRow(row) ? QVariant(position == 1) : QVariant(position);
    try {
        SetPropValue(c, path, value);
    } catch (const Exception&) {
        if (!ignoresErrors(row))
            throw;
    }
}

void TFormQRDesign::ComboBoxSysDataTypeChange()
{
    markReportModified();
    TControl* c = actingOn(QRPropRow::SysDataType);
    // Translates the position into the stored kind: position 0 gives 1. Without a selection the
    // result is -1 and nothing is written.
    const int kind = SysDataOfListPosition(ComboBoxSysDataType->currentIndex());
    if (c && kind >= 0)
        SetPropValue(c, QStringLiteral("Data"), kind);
}

void TFormQRDesign::ButtonFontClick()
{
    markReportModified();
    TControl* c = actingOn(QRPropRow::Font);
    // This is the object's own font, changed in place below, so no separate write of a "Font"
    // property is needed.
    auto* font = c ? SubObject<TPersistent>(c, QStringLiteral("Font")) : nullptr;
    if (!font)
        return;
    // The dialog's font is applied: cancelling applies the unchanged preset.
    QFont f = DesignFontToQFont(font);
    Dialogs().chooseFont(f);
    SetDesignFontFromQFont(font, f);
    // While ParentFont is on, a control follows its parent's font, so it is switched off to keep
    // the chosen one.
    if (c->FindProp(QStringLiteral("ParentFont")))
        SetPropValue(c, QStringLiteral("ParentFont"), false);
}

void TFormQRDesign::chooseColor(const char* property)
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    QColor color = ColorToQColor(GetPropValue(c, QLatin1String(property)).toInt());
    Dialogs().chooseColor(color);
    // Written whatever the dialog answered, so after a cancel the colour still held in the
    // variable is stored again.
    SetPropValue(c, QLatin1String(property), DesignColorOf(color));
}

void TFormQRDesign::ButtonFrameColorClick()
{
    markReportModified();
    if (actingOn(QRPropRow::FrameColor))
        chooseColor("Frame.Color");
}

void TFormQRDesign::ButtonBrushColorClick()
{
    markReportModified();
    // chooseColor itself checks only that something is selected, so the class test has to be made
    // here: "Brush.Color" is meant for TQRShape alone.
    if (actingOn(QRPropRow::BrushColor))
        chooseColor("Brush.Color");
}

void TFormQRDesign::ButtonPenColorClick()
{
    markReportModified();
    if (actingOn(QRPropRow::PenColor))
        chooseColor("Pen.Color");
}

void TFormQRDesign::ButtonExpressionClick()
{
    markReportModified();
    TControl* c = SelectedControl();
    if (!c)
        return;
    // The pane shows this row for the two expression classes and for TQRRichText, so from there
    // the other branch opens the editor for rich text.
    if (IsDesignClass(c, "TQRExpr") || IsDesignClass(c, "TQRExprMemo"))
        ShowDlgExpression(this);
    else
        ShowFormRichEdit(this);
}
