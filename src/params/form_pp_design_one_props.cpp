// The property pane of the panel designer: place, size and hint of every
// item, and the rows of its class.
#include "params/form_pp_design_one.h"

#include "platform/exception_path.h"

#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/input_design_rules.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Takes the choices from the row definitions in the input design rules. Their order matters,
// because the chosen position is what gets written to the property.
QStringList listOf(InputPropRow row)
{
    return InputPropRowOf(row).Items;
}

bool isOneOf(const TComponent* c, const QStringList& classes)
{
    // The first class that fits decides; an empty list fits nothing. The converted name lives
    // until the call ends, so the pointer into it stays valid.
    for (const QString& cls : classes)
        if (IsDesignClass(c, cls.toLatin1().constData()))
            return true;
    return false;
}

// A position outside the list shows no choice. Signals are blocked because this only displays a
// value.
void setIndex(QComboBox* list, int index)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// Reads a property as a number, so a flag arrives as 0 or 1 and can be used directly as the
// position in a yes/no list. Paths such as "Pen.Width" reach into a sub-object.
int intOf(const TPersistent* holder, const char* property)
{
    return GetPropValue(holder, QLatin1String(property)).toInt();
}

}  // namespace

// Defines the rows, binds each editor to its member and then connects the handlers. The rows exist
// once for all classes; InputStringGridObjPropUpdate decides which of them show for the selected
// item.
void TFormPPDesignOne::buildPropertyPane()
{
    using K = DesignPropRowDef;
    // Adds a length limit to the shared row constructor: the four place and size rows pass 4 and
    // the pen width passes 1.
    auto row = [](const char* caption, const char* name, K::EditorKind kind, QStringList items = {}, int maxLength = 0) {
        DesignPropRowDef r = DesignPropRow(caption, name, kind, std::move(items));
        r.MaxLength = maxLength;
        return r;
    };
    // One list serves the four yes/no rows. Position 1 stands for yes, which is what the handlers
    // compare with when they set a flag.
    const QStringList yesNo = listOf(InputPropRow::AutoSize);
    DesignPropRowDef color = row("背景颜色", "ButtonColor", K::Button);
    // InputStringGridObjPropUpdate names this row in none of its show lists, so its visibility
    // rests on this flag.
    color.AlwaysShown = true;
    // Position and size take any text (a text that is no number shows "50").
    BuildPropertyPane({row("左边距", "MaskEditLeft", K::Text, {}, 4), row("上边距", "MaskEditTop", K::Text, {}, 4),
                       row("宽度", "MaskEditWidth", K::Text, {}, 4), row("高度", "MaskEditHeight", K::Text, {}, 4),
                       row("提示", "EditHint", K::Text), row("隐藏边框", "ComboBoxHideBox", K::List, yesNo),
                       row("标题", "MaskEditCaption", K::Text),
                       row("文字排列", "ComboBoxAlignment", K::List, listOf(InputPropRow::Alignment)),
                       row("自动大小", "ComboBoxAutoSIze", K::List, yesNo),
                       row("文字绕排", "ComboBoxWordWrap", K::List, yesNo),
                       row("透明", "ComboBoxTransparent", K::List, yesNo), row("字体", "ButtonFont", K::Button),
                       row("刷子颜色", "ButtonBrushColor", K::Button),
                       row("刷子风格", "ComboBoxBrushStyle", K::List, listOf(InputPropRow::BrushStyle)),
                       row("画笔颜色", "ButtonPenColor", K::Button),
                       row("画笔方式", "ComboBoxPenMode", K::List, listOf(InputPropRow::PenMode)),
                       row("画笔风格", "ComboBoxPenStyle", K::List, listOf(InputPropRow::PenStyle)),
                       row("画笔线条宽度", "MaskEditPenWidth", K::Text, {}, 1),
                       row("形状", "ComboBoxShape", K::List, listOf(InputPropRow::Shape)), color},
                      220);
    DesignPropertyPane* pane = ScrollBoxPropTable;
    int at = 0;
    // Each call takes the editor at the next position, with the type of the member it fills. The
    // calls below must therefore follow the row list exactly: "隐藏边框" is the sixth row, so
    // ComboBoxHideBox gets position 5. A row added in only one of the two places shifts every
    // member after it.
    auto next = [&]<class T>(T*& target) { target = pane->EditorAs<T>(at++); };
    next(MaskEditLeft);
    next(MaskEditTop);
    next(MaskEditWidth);
    next(MaskEditHeight);
    next(EditHint);
    next(ComboBoxHideBox);
    next(MaskEditCaption);
    next(ComboBoxAlignment);
    next(ComboBoxAutoSIze);
    next(ComboBoxWordWrap);
    next(ComboBoxTransparent);
    next(ButtonFont);
    next(ButtonBrushColor);
    next(ComboBoxBrushStyle);
    next(ButtonPenColor);
    next(ComboBoxPenMode);
    next(ComboBoxPenStyle);
    next(MaskEditPenWidth);
    next(ComboBoxShape);
    next(ButtonColor);

    auto guarded = [this](void (TFormPPDesignOne::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    // The panel's edits apply when left or on Enter; a key alone marks nothing.
    for (QLineEdit* e : {MaskEditLeft, MaskEditTop, MaskEditWidth, MaskEditHeight})
        pane->AddExitRow(e, [this, e] { MaskEditBoundsExit(e); }, false);
    // Hint and caption apply at each keystroke, unlike place and size. textEdited does not fire
    // for setText, so showing another item does not run these handlers.
    connect(EditHint, &QLineEdit::textEdited, this, guarded(&TFormPPDesignOne::EditHintChange));
    connect(MaskEditCaption, &QLineEdit::textEdited, this, guarded(&TFormPPDesignOne::MaskEditCaptionChange));
    pane->AddExitRow(MaskEditPenWidth, [this] { MaskEditPenWidthExit(); }, false);
    // Pairs each list with its handler. They are connected to activated, which answers to the
    // user's choice and not to setCurrentIndex, and which fires even when the same entry is chosen
    // again.
    const std::pair<QComboBox*, void (TFormPPDesignOne::*)()> lists[] = {
        {ComboBoxHideBox, &TFormPPDesignOne::ComboBoxHideBoxChange},
        {ComboBoxAlignment, &TFormPPDesignOne::ComboBoxAlignmentChange},
        {ComboBoxAutoSIze, &TFormPPDesignOne::ComboBoxAutoSIzeChange},
        {ComboBoxWordWrap, &TFormPPDesignOne::ComboBoxWordWrapChange},
        {ComboBoxTransparent, &TFormPPDesignOne::ComboBoxTransparentChange},
        {ComboBoxBrushStyle, &TFormPPDesignOne::ComboBoxBrushStyleChange},
        {ComboBoxPenMode, &TFormPPDesignOne::ComboBoxPenModeChange},
        {ComboBoxPenStyle, &TFormPPDesignOne::ComboBoxPenStyleChange},
        {ComboBoxShape, &TFormPPDesignOne::ComboBoxShapeChange},
        {ComboBoxSelectObject, &TFormPPDesignOne::ComboBoxSelectObjectChange},
    };
    for (const auto& [list, handler] : lists)
        connect(list, &QComboBox::activated, this, guarded(handler));
    const std::pair<QPushButton*, void (TFormPPDesignOne::*)()> buttons[] = {
        {ButtonFont, &TFormPPDesignOne::ButtonFontClick},
        {ButtonBrushColor, &TFormPPDesignOne::ButtonBrushColorClick},
        {ButtonPenColor, &TFormPPDesignOne::ButtonPenColorClick},
        {ButtonColor, &TFormPPDesignOne::ButtonColorClick},
    };
    for (const auto& [b, handler] : buttons)
        connect(b, &QPushButton::clicked, this, guarded(handler));
    // The object list is rebuilt each time it opens, so it reflects the components the panel has
    // at that moment.
    ComboBoxSelectObject->OnDropDown = [this] { ComboBoxSelectObjectDropDown(); };
}

void TFormPPDesignOne::InputStringGridObjPropUpdate()
{
    // With nothing selected the pane keeps what it last showed.
    TControl* c = SelectedControl();
    if (!c)
        return;
    // The change handlers test filling_, so values put into the editors here are not written back
    // to the item. The earlier state is restored at the end in case a fill was already running.
    const bool was = filling_;
    filling_ = true;
    // Every update starts from hidden editors and then shows the five common rows and those of one
    // class. An item that matches no branch keeps just the common ones.
    ScrollBoxPropTable->HideEditors();
    auto show = [](std::initializer_list<QWidget*> editors) {
        for (QWidget* w : editors)
            w->show();
    };
    // setText also clears an edit's modified flag, so leaving a field the user has not typed in
    // changes nothing.
    MaskEditLeft->setText(QString::number(c->Left()));
    MaskEditTop->setText(QString::number(c->Top()));
    MaskEditWidth->setText(QString::number(c->Width()));
    MaskEditHeight->setText(QString::number(c->Height()));
    EditHint->setText(c->Hint());
    show({MaskEditLeft, MaskEditTop, MaskEditWidth, MaskEditHeight, EditHint});
    if (IsFunctionArea(c)) {
        // Position 1, yes, means that the border is hidden, which is the spacer form;
        // ComboBoxHideBoxChange maps it back the same way.
        setIndex(ComboBoxHideBox, FunctionAreaIsSpacer(c) ? 1 : 0);
        show({ComboBoxHideBox});
    } else if (IsDesignClass(c, "TLabel")) {
        MaskEditCaption->setText(c->Caption());
        setIndex(ComboBoxAlignment, intOf(c, "Alignment"));
        setIndex(ComboBoxAutoSIze, intOf(c, "AutoSize"));
        setIndex(ComboBoxWordWrap, intOf(c, "WordWrap"));
        setIndex(ComboBoxTransparent, intOf(c, "Transparent"));
        show({MaskEditCaption, ComboBoxAlignment, ComboBoxAutoSIze, ComboBoxWordWrap, ComboBoxTransparent, ButtonFont});
    } else if (IsDesignClass(c, "TButton")) {
        MaskEditCaption->setText(c->Caption());
        show({MaskEditCaption, ButtonFont});
    } else if (IsDesignClass(c, "TShape")) {
        // The enumeration lists show the property's number as their position, the reverse of what
        // applyListRow writes.
        setIndex(ComboBoxBrushStyle, intOf(c, "Brush.Style"));
        setIndex(ComboBoxPenMode, intOf(c, "Pen.Mode"));
        setIndex(ComboBoxPenStyle, intOf(c, "Pen.Style"));
        MaskEditPenWidth->setText(QString::number(intOf(c, "Pen.Width")));
        setIndex(ComboBoxShape, intOf(c, "Shape"));
        show({ButtonBrushColor, ComboBoxBrushStyle, ButtonPenColor, ComboBoxPenMode, ComboBoxPenStyle, MaskEditPenWidth,
              ComboBoxShape});
    } else if (IsDesignClass(c, "TImage")) {
        // For a picture this row holds the stretch flag; ComboBoxAutoSIzeChange makes the same
        // distinction when writing.
        setIndex(ComboBoxAutoSIze, intOf(c, "Stretch"));
        show({ComboBoxAutoSIze});
    }
    filling_ = was;
}

// Serves all four place and size edits, which differ only in the property they set.
void TFormPPDesignOne::MaskEditBoundsExit(QLineEdit* edit)
{
    TControl* c = SelectedControl();
    if (!c || filling_ || !edit->isModified())
        return;
    // Cleared before the value is applied, so pressing Enter and then leaving the field does not
    // apply it twice.
    edit->setModified(false);
    markModified();
    bool ok = false;
    // Blanks around the number are accepted, so " 12 " gives 12, while an empty text or "4.5"
    // fails the conversion.
    const int v = edit->text().trimmed().toInt(&ok);
    // The edit itself selects the property; whatever is not left, top or width counts as the
    // height.
    const char* property = edit == MaskEditLeft ? "Left" : edit == MaskEditTop ? "Top" : edit == MaskEditWidth ? "Width" : "Height";
    if (ok) {
        SetPropValue(c, QLatin1String(property), v);
    } else {
        // Not a whole number: the edit shows 50; only the height takes it.
        edit->setText(QStringLiteral("50"));
        if (edit == MaskEditHeight)
            SetPropValue(c, QLatin1String(property), 50);
    }
    // The selection box has to follow the item's new place and size. This also runs after a text
    // that was not a number.
    Surface->SelectBoxMove(c);
}

void TFormPPDesignOne::EditHintChange()
{
    if (TControl* c = SelectedControl(); c && !filling_) {
        markModified();
        c->SetHint(EditHint->text());
    }
}

void TFormPPDesignOne::ComboBoxHideBoxChange()
{
    TControl* c = SelectedControl();
    // Only function areas have this row, and a list without a choice changes nothing.
    if (!c || filling_ || !IsFunctionArea(c) || ComboBoxHideBox->currentIndex() < 0)
        return;
    markModified();
    SetFunctionAreaShape(c, ComboBoxHideBox->currentIndex() == 1 ? QStringLiteral("bsSpacer") : QStringLiteral("bsBox"));
}

void TFormPPDesignOne::MaskEditCaptionChange()
{
    TControl* c = SelectedControl();
    // The class test keeps a caption from being written to an item whose pane does not show this
    // row.
    if (!c || filling_ || !isOneOf(c, {QStringLiteral("TLabel"), QStringLiteral("TButton")}))
        return;
    markModified();
    c->SetCaption(MaskEditCaption->text());
    // The new text may need another size, so the item is fitted after the caption is set, not
    // before.
    Surface->FitAutoSize(c);
}

// Common path of the list rows that write one property. The item must belong to one of `classes`,
// since the list's last position could otherwise reach an item without that property.
void TFormPPDesignOne::applyListRow(QComboBox* list, const char* property, const QStringList& classes)
{
    TControl* c = SelectedControl();
    const int position = list->currentIndex();
    if (!c || filling_ || position < 0 || !isOneOf(c, classes))
        return;
    markModified();
    // The type of the property's present value decides how the position is read: position 1 of
    // "WordWrap" becomes true, while position 2 of "Pen.Style" is written as the number 2.
    const QString name = QLatin1String(property);
    // Yes/no lists set a flag, the other lists an enumeration by position.
    if (GetPropValue(c, name).typeId() == QMetaType::Bool)
        SetPropValue(c, name, position == 1);
    else
        SetPropValue(c, name, position);
    // Alignment, wrapping and automatic size can change the space a text takes, so every list
    // change ends with a refit.
    Surface->FitAutoSize(c);
}

void TFormPPDesignOne::ComboBoxAlignmentChange()
{
    applyListRow(ComboBoxAlignment, "Alignment", {QStringLiteral("TLabel")});
}

// The selected item's class picks the property, and applyListRow then tests that class again.
void TFormPPDesignOne::ComboBoxAutoSIzeChange()
{
    // A fixed picture's "自动大小" is its stretching.
    if (TControl* c = SelectedControl(); c && IsDesignClass(c, "TImage"))
        applyListRow(ComboBoxAutoSIze, "Stretch", {QStringLiteral("TImage")});
    else
        applyListRow(ComboBoxAutoSIze, "AutoSize", {QStringLiteral("TLabel")});
}

void TFormPPDesignOne::ComboBoxWordWrapChange()
{
    applyListRow(ComboBoxWordWrap, "WordWrap", {QStringLiteral("TLabel")});
}

void TFormPPDesignOne::ComboBoxTransparentChange()
{
    // The one change of the pane that does not mark the design.
    TControl* c = SelectedControl();
    // applyListRow would mark the design, so this handler sets the flag itself and repeats the
    // tests for an item, a running fill and a missing choice.
    if (c && !filling_ && ComboBoxTransparent->currentIndex() >= 0 &&
        isOneOf(c, {QStringLiteral("TLabel"), QStringLiteral("TImage")}))
        SetPropValue(c, QStringLiteral("Transparent"), ComboBoxTransparent->currentIndex() == 1);
}

void TFormPPDesignOne::ButtonFontClick()
{
    TControl* c = SelectedControl();
    // Stays null without an item or for a class other than label and button, and the test below
    // then ends the handler.
    auto* font = c && isOneOf(c, {QStringLiteral("TLabel"), QStringLiteral("TButton")})
                     ? SubObject<TPersistent>(c, QStringLiteral("Font"))
                     : nullptr;
    if (!font)
        return;
    // Carries the current font into the dialog and the chosen one back. On cancel neither the item
    // nor the design's modified state changes.
    QFont f = DesignFontToQFont(font);
    if (!Dialogs().chooseFont(f))
        return;
    markModified();
    SetDesignFontFromQFont(font, f);
    // The item now has a font of its own, so it must no longer take its parent's.
    SetPropValue(c, QStringLiteral("ParentFont"), false);
    Surface->FitAutoSize(c);
}

// Offers the property's current colour, and writes and marks only when the user confirms. The
// result tells the caller whether a colour was set. The item is used without a test, so callers
// check that it exists and has the property.
bool TFormPPDesignOne::chooseColor(TControl* c, const char* property)
{
    QColor color = ColorToQColor(GetPropValue(c, QLatin1String(property)).toInt());
    if (!Dialogs().chooseColor(color))
        return false;
    markModified();
    SetPropValue(c, QLatin1String(property), DesignColorOf(color));
    return true;
}

void TFormPPDesignOne::ButtonBrushColorClick()
{
    if (TControl* c = SelectedControl(); c && IsDesignClass(c, "TShape"))
        chooseColor(c, "Brush.Color");
}

void TFormPPDesignOne::ComboBoxBrushStyleChange()
{
    // The dotted path names a property of the shape's brush, not of the shape; the pen rows work
    // the same way.
    applyListRow(ComboBoxBrushStyle, "Brush.Style", {QStringLiteral("TShape")});
}

void TFormPPDesignOne::ButtonPenColorClick()
{
    if (TControl* c = SelectedControl(); c && IsDesignClass(c, "TShape"))
        chooseColor(c, "Pen.Color");
}

void TFormPPDesignOne::ComboBoxPenModeChange()
{
    applyListRow(ComboBoxPenMode, "Pen.Mode", {QStringLiteral("TShape")});
}

void TFormPPDesignOne::ComboBoxPenStyleChange()
{
    applyListRow(ComboBoxPenStyle, "Pen.Style", {QStringLiteral("TShape")});
}

void TFormPPDesignOne::MaskEditPenWidthExit()
{
    TControl* c = SelectedControl();
    // Leaving the field counts only when the user has typed in it; the flag is cleared next so
    // that Enter followed by leaving applies the width once.
    if (!c || filling_ || !IsDesignClass(c, "TShape") || !MaskEditPenWidth->isModified())
        return;
    MaskEditPenWidth->setModified(false);
    markModified();
    SetPropValue(c, QStringLiteral("Pen.Width"), DesignStrictInt(MaskEditPenWidth->text()));
}

void TFormPPDesignOne::ComboBoxShapeChange()
{
    applyListRow(ComboBoxShape, "Shape", {QStringLiteral("TShape")});
}

// The conditions run in order, so the dialog opens only for a label, and ParentColor is switched
// off only after a colour was really chosen. A cancelled dialog leaves the label with its parent's
// colour if it had it.
void TFormPPDesignOne::ButtonColorClick()
{
    // Only a label takes a background colour.
    if (TControl* c = SelectedControl(); c && IsDesignClass(c, "TLabel") && chooseColor(c, "Color"))
        SetPropValue(c, QStringLiteral("ParentColor"), false);
}

void TFormPPDesignOne::ComboBoxSelectObjectDropDown()
{
    // Clearing and refilling moves the list's current index, which is no choice by the user.
    const QSignalBlocker block(ComboBoxSelectObject);
    ComboBoxSelectObject->clear();
    for (int i = 0; i < PanelPP->ComponentCount(); ++i)
        ComboBoxSelectObject->addItem(PanelPP->Components(i)->Name());
}

void TFormPPDesignOne::ComboBoxSelectObjectChange()
{
    // The list names every component of the panel, but only controls can be selected. A name that
    // is not found, or that belongs to another kind of component, gives null and leaves the
    // selection as it is.
    if (auto* c = dynamic_cast<TControl*>(PanelPP->FindComponent(ComboBoxSelectObject->currentText())))
        SelectControl(c, false);
}
