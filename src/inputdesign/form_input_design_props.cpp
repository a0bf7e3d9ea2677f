// The designer's property panel: one row per property, the editors of the
// selected control's class shown and filled, every edit written through to
// the control at once, the selected-object list and the panel's layout.
#include "inputdesign/form_input_design.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_binding.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_exe_info.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "rules/form_script.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

namespace {

// The path may be dotted to reach a sub-object's property, as "Pen.Width" or "Items.Strings" do
// below.
QVariant prop(const TPersistent* c, const char* path)
{
    return GetPropValue(c, QString::fromUtf8(path));
}

void setProp(TPersistent* c, const char* path, const QVariant& v)
{
    SetPropValue(c, QString::fromUtf8(path), v);
}

// The "否"/"是" lists: the second entry sets the flag.
QVariant isYes(int position)
{
    // Position 0 gives false and position 1 gives true. The read-only row lists its entries the
    // other way round and so does not use this.
    return QVariant(position == 1);
}

// A file field or file link is marked by the keyword "Yes".
QVariant yesKeyword(int position)
{
    // The keyword is compared with "Yes" exactly when the row is filled, so the spelling here and
    // in InputStringGridObjPropUpdate must stay the same.
    return position == 1 ? QStringLiteral("Yes") : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Building the panel
// ---------------------------------------------------------------------------
void TFormInputDesign::buildPropertyPanel()
{
    using R = InputPropRow;
    using K = DesignPropRowDef;
    // This chooses the kind of editor for each row. A row missing from the cases becomes a plain
    // text editor, and the kind must suit the pointer type fetched for the row further down: a row
    // read through dropDown has to be K::DropDown.
    auto kindOf = [](R row) {
        switch (row) {
        case R::Left: case R::Top: case R::Width: case R::Height: case R::PenWidth: return K::Number;
        case R::Alignment: case R::AutoSize: case R::Transparent: case R::WordWrap: case R::BrushStyle:
        case R::PenMode: case R::PenStyle: case R::Border: case R::ScrollBar: case R::ComboBoxStyle:
        case R::Stretch: case R::AllowInPlace: case R::SizeMode: case R::AutoActivate: case R::ReadOnly:
        case R::BSUpload: case R::BSLook:
            return K::List;
        case R::DataSet: case R::DataField: case R::Shape: case R::DataSetList: case R::DataFieldList:
        case R::KeyFields: case R::FocusControls:
            return K::DropDown;
        case R::Font: case R::BrushColor: case R::PenColor: case R::Color: case R::DBGridSet: case R::Script:
            return K::Button;
        case R::ComboBoxItems: return K::Memo;
        case R::DBNavigator: return K::CheckList;
        case R::ButtonFunction: return K::Holder;
        default: return K::Text;
        }
    };
    // The definitions are appended in enum order, so a row's position in the list equals int(row),
    // the index by which the pane's Editor, Caption and ShowRow are addressed.
    QList<DesignPropRowDef> rows;
    for (int i = 0; i < InputPropRowCount; ++i) {
        const auto row = R(i);
        const InputPropRowInfo& info = InputPropRowOf(row);
        DesignPropRowDef def;
        def.Caption = QString::fromUtf8(info.Caption);
        // The "..." button and the command text share the function row.
        def.EditorName = row == R::ButtonFunction ? QStringLiteral("PanelButtonFunction") : QLatin1String(info.EditorName);
        def.Kind = kindOf(row);
        def.Items = info.Items;
        // The pen width gets one digit and the other rows four.
        def.Digits = row == R::PenWidth ? 1 : 4;
        // The navigator's check list is 10 * 17 + 4 = 174 high and the item memo 66; the other
        // rows pass 0.
        def.Height = row == R::ComboBoxItems ? 66 : row == R::DBNavigator ? 10 * 17 + 4 : 0;
        def.AlwaysShown = InputPropRowAlwaysShown(row);
        def.VisibleItems = row == R::DataField ? 15 : 10;
        rows << def;
    }
    // The editors have to exist before the members below are fetched from the pane, and the
    // members have to be set before the signal tables copy them.
    BuildPropertyPane(rows, 200);
    DesignPropertyPane* pane = ScrollBoxPropTable;
    // The object names are collected afresh each time the list opens, so controls added, deleted
    // or renamed since the last time are shown correctly.
    ComboBoxSelectObject->OnDropDown = [this] { ComboBoxSelectObjectDropDown(); };
    connect(ComboBoxSelectObject, &QComboBox::activated, this,
            [this] { GuardedCall([this] { ComboBoxSelectObjectClick(); }); });

    auto edit = [pane](R row) { return pane->EditorAs<QLineEdit>(int(row)); };
    auto list = [pane](R row) { return pane->EditorAs<QComboBox>(int(row)); };
    // The cast yields nullptr when the row was not built as a DropDownComboBox. OnDropDown is set
    // on several of these pointers below, so a mismatch with kindOf would be a null dereference.
    auto dropDown = [pane](R row) { return qobject_cast<DropDownComboBox*>(pane->Editor(int(row))); };
    auto button = [pane](R row) { return pane->EditorAs<QPushButton>(int(row)); };
    MaskEditCaption = edit(R::Caption);
    MaskEditLeft = edit(R::Left);
    MaskEditTop = edit(R::Top);
    MaskEditWidth = edit(R::Width);
    MaskEditHeight = edit(R::Height);
    ComboBoxAlignment = list(R::Alignment);
    ComboBoxAutoSIze = list(R::AutoSize);
    ButtonFont = button(R::Font);
    ComboBoxTransparent = list(R::Transparent);
    ComboBoxWordWrap = list(R::WordWrap);
    ComboBoxDataSet = dropDown(R::DataSet);
    ComboBoxDataField = dropDown(R::DataField);
    ButtonBrushColor = button(R::BrushColor);
    ComboBoxBrushStyle = list(R::BrushStyle);
    ButtonPenColor = button(R::PenColor);
    ComboBoxPenMode = list(R::PenMode);
    ComboBoxPenStyle = list(R::PenStyle);
    MaskEditPenWidth = edit(R::PenWidth);
    ComboBoxShape = dropDown(R::Shape);
    MaskEditTabOrder = edit(R::TabOrder);
    ComboBoxBorder = list(R::Border);
    ComboBoxScrollBar = list(R::ScrollBar);
    MaskEditMaxLength = edit(R::MaxLength);
    EditCheckString = edit(R::CheckString);
    EditUnCheckString = edit(R::UnCheckString);
    MemoComboBoxItems = pane->EditorAs<QPlainTextEdit>(int(R::ComboBoxItems));
    ComboBoxComboBoxStyle = list(R::ComboBoxStyle);
    ButtonColor = button(R::Color);
    ComboBoxStretch = list(R::Stretch);
    ComboBoxAllowInPlace = list(R::AllowInPlace);
    ComboBoxSizeMode = list(R::SizeMode);
    ComboBoxAutoActivate = list(R::AutoActivate);
    ComboBoxDataSetList = dropDown(R::DataSetList);
    ComboBoxDataFieldList = dropDown(R::DataFieldList);
    ComboBoxKeyFields = dropDown(R::KeyFields);
    CheckListBoxDBNavigator = pane->EditorAs<QListWidget>(int(R::DBNavigator));
    ComboBoxReadOnly = list(R::ReadOnly);
    ButtonDBGridSet = button(R::DBGridSet);
    EditPasswordchar = edit(R::PasswordChar);
    ComboBoxFoucsControls = dropDown(R::FocusControls);
    ComboBoxBSUpload = list(R::BSUpload);
    ComboBoxBSLook = list(R::BSLook);
    ButtonScript = button(R::Script);
    // The function row is an empty holder that takes two children. As its Qt children they are
    // deleted along with it.
    QWidget* holder = pane->Editor(int(R::ButtonFunction));
    ButtonFunction = new QPushButton(QStringLiteral("..."), holder);
    ButtonFunction->setObjectName(QStringLiteral("ButtonFunction"));
    // This keeps Enter, which applies the rows, from pressing the button when the window is a
    // dialog.
    ButtonFunction->setAutoDefault(false);
    ButtonFunction->setGeometry(0, 0, 24, 22);
    MaskEditButtonFunction = new QLineEdit(holder);
    MaskEditButtonFunction->setObjectName(QStringLiteral("MaskEditButtonFunction"));
    MaskEditButtonFunction->setGeometry(25, 0, 80, 22);
    // The command text takes the width left beside the button, whose place ends at 25, but at
    // least 20. An editor width of 105 gives 80, and one of 40 gives 20 rather than 15.
    pane->AfterLayout = [this](int editorWidth) {
        MaskEditButtonFunction->resize(std::max(20, editorWidth - 25), MaskEditButtonFunction->height());
    };

    // The wrapper drops a signal that arrives while the panel is being filled. This matters for
    // the navigator's check list, whose itemChanged is raised by setCheckState in code as well as
    // by the user; without the test, filling the row would write a half-built mask back to the
    // control.
    auto guarded = [this](void (TFormInputDesign::*handler)()) {
        return [this, handler] {
            if (!ScrollBoxPropTable->Filling())
                GuardedCall([&] { (this->*handler)(); });
        };
    };
    // Rows that apply on leaving them (or on Enter), with the key rule.
    const std::pair<QWidget*, void (TFormInputDesign::*)()> exits[] = {
        {MaskEditLeft, &TFormInputDesign::MaskEditLeftExit},
        {MaskEditTop, &TFormInputDesign::MaskEditTopExit},
        {MaskEditWidth, &TFormInputDesign::MaskEditWidthExit},
        {MaskEditHeight, &TFormInputDesign::MaskEditHeightExit},
        {MaskEditPenWidth, &TFormInputDesign::MaskEditPenWidthExit},
        {MaskEditTabOrder, &TFormInputDesign::MaskEditTabOrderExit},
        {MaskEditMaxLength, &TFormInputDesign::MaskEditMaxLengthExit},
        {EditCheckString, &TFormInputDesign::EditCheckStringExit},
        {MaskEditButtonFunction, &TFormInputDesign::MaskEditButtonFunctionExit},
        {MemoComboBoxItems, &TFormInputDesign::MemoComboBoxItemsExit},
    };
    // These editors are not tied to a change signal: their handler runs through the pane's exit
    // rule, so a number is not converted while it is still being typed.
    for (const auto& [editor, exit] : exits)
        pane->AddExitRow(editor, [this, exit] { (this->*exit)(); });

    // textEdited reports typing only, not setText, so these three rows write through on every
    // keystroke without reacting to the panel's own filling.
    connect(MaskEditCaption, &QLineEdit::textEdited, this, guarded(&TFormInputDesign::MaskEditCaptionChange));
    connect(EditUnCheckString, &QLineEdit::textEdited, this, guarded(&TFormInputDesign::EditUnCheckStringChange));
    connect(EditPasswordchar, &QLineEdit::textEdited, this, guarded(&TFormInputDesign::EditPasswordcharChange));
    const std::pair<QComboBox*, void (TFormInputDesign::*)()> combos[] = {
        {ComboBoxAlignment, &TFormInputDesign::ComboBoxAlignmentChange},
        {ComboBoxAutoSIze, &TFormInputDesign::ComboBoxAutoSIzeChange},
        {ComboBoxTransparent, &TFormInputDesign::ComboBoxTransparentChange},
        {ComboBoxWordWrap, &TFormInputDesign::ComboBoxWordWrapChange},
        {ComboBoxDataSet, &TFormInputDesign::ComboBoxDataSetChange},
        {ComboBoxDataField, &TFormInputDesign::ComboBoxDataFieldChange},
        {ComboBoxBrushStyle, &TFormInputDesign::ComboBoxBrushStyleChange},
        {ComboBoxPenMode, &TFormInputDesign::ComboBoxPenModeChange},
        {ComboBoxPenStyle, &TFormInputDesign::ComboBoxPenStyleChange},
        {ComboBoxShape, &TFormInputDesign::ComboBoxShapeChange},
        {ComboBoxBorder, &TFormInputDesign::ComboBoxBorderChange},
        {ComboBoxScrollBar, &TFormInputDesign::ComboBoxScrollBarChange},
        {ComboBoxComboBoxStyle, &TFormInputDesign::ComboBoxComboBoxStyleChange},
        {ComboBoxStretch, &TFormInputDesign::ComboBoxStretchChange},
        {ComboBoxAllowInPlace, &TFormInputDesign::ComboBoxAllowInPlaceChange},
        {ComboBoxSizeMode, &TFormInputDesign::ComboBoxSizeModeChange},
        {ComboBoxAutoActivate, &TFormInputDesign::ComboBoxAutoActivateChange},
        {ComboBoxDataSetList, &TFormInputDesign::ComboBoxDataSetListChange},
        {ComboBoxDataFieldList, &TFormInputDesign::ComboBoxDataFieldListChange},
        {ComboBoxKeyFields, &TFormInputDesign::ComboBoxKeyFieldsChange},
        {ComboBoxReadOnly, &TFormInputDesign::ComboBoxReadOnlyChange},
        {ComboBoxFoucsControls, &TFormInputDesign::ComboBoxFoucsControlsClick},
        {ComboBoxBSUpload, &TFormInputDesign::ComboBoxBSUploadChange},
        {ComboBoxBSLook, &TFormInputDesign::ComboBoxBSLookChange},
    };
    // activated is raised by the user's choice and not by setCurrentIndex. It also comes when the
    // same entry is picked again, so a handler must bear running without a real change.
    for (const auto& [c, handler] : combos)
        connect(c, &QComboBox::activated, this, guarded(handler));
    // These lists are refilled at the moment they open, because their contents depend on other
    // rows or on the controls now in the design.
    ComboBoxShape->OnDropDown = [this] { ComboBoxShapeDropDown(); };
    ComboBoxDataField->OnDropDown = [this] { ComboBoxDataFieldDropDown(); };
    ComboBoxDataFieldList->OnDropDown = [this] { ComboBoxDataFieldListDropDown(); };
    ComboBoxKeyFields->OnDropDown = [this] { ComboBoxKeyFieldsDropDown(); };
    ComboBoxFoucsControls->OnDropDown = [this] { ComboBoxFoucsControlsDropDown(); };
    const std::pair<QPushButton*, void (TFormInputDesign::*)()> buttons[] = {
        {ButtonFont, &TFormInputDesign::ButtonFontClick},
        {ButtonBrushColor, &TFormInputDesign::ButtonBrushColorClick},
        {ButtonPenColor, &TFormInputDesign::ButtonPenColorClick},
        {ButtonColor, &TFormInputDesign::ButtonColorClick},
        {ButtonDBGridSet, &TFormInputDesign::ButtonDBGridSetClick},
        {ButtonFunction, &TFormInputDesign::ButtonFunctionClick},
        {ButtonScript, &TFormInputDesign::ButtonScriptClick},
    };
    for (const auto& [b, handler] : buttons)
        connect(b, &QPushButton::clicked, this, guarded(handler));
    // One tick raises one signal, and the handler then rebuilds the whole mask instead of changing
    // a single bit.
    connect(CheckListBoxDBNavigator, &QListWidget::itemChanged, this, guarded(&TFormInputDesign::CheckListBoxDBNavigatorClick));
}

// ---------------------------------------------------------------------------
// Filling the panel
// ---------------------------------------------------------------------------
TControl* TFormInputDesign::actingOn(InputPropRow row) const
{
    // Most edit handlers start here. nullptr stands both for no selection and for a row that has
    // no meaning for the selected class, so a handler cannot write a property to a control of the
    // wrong class.
    TControl* c = SelectedControl();
    return c && InputPropRowActsOn(row, c->ClassName()) ? c : nullptr;
}

void TFormInputDesign::setComboIndex(QComboBox* combo, int index)
{
    DesignPropertyPane::SetListIndex(combo, index);
}

void TFormInputDesign::applyListRow(InputPropRow row, QComboBox* list, const char* property,
                                    const std::function<QVariant(int)>& value, bool quiet)
{
    TControl* c = actingOn(row);
    // A position of -1 means the list shows no choice, and nothing is written or marked.
    const int position = list->currentIndex();
    if (!c || position < 0)
        return;
    markModified();
    try {
        // Without a converter the position itself is the property's value: the third entry writes
        // 2. With isYes the second entry, position 1, writes true.
        setProp(c, property, value ? value(position) : QVariant(position));
    } catch (const Exception&) {
        if (!quiet)
            throw;  // the shape lists ignore a failure to set their value
    }
}

// Fills the panel from the selected control: all editors are hidden, the rows of the control's
// class are shown and filled one by one, then the data binding and the selected-object list are
// set. With nothing selected the panel stays as it is.
void TFormInputDesign::InputStringGridObjPropUpdate()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    // The scope lasts to the end of the method, and the guarded handlers test Filling(), so the
    // values set below are not taken for edits.
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    using R = InputPropRow;
    ScrollBoxPropTable->HideEditors();
    // These lists are emptied of their choice first, so the previous control's value does not
    // linger when the new class has no such row.
    for (QComboBox* list : {static_cast<QComboBox*>(ComboBoxFoucsControls), ComboBoxBSUpload, ComboBoxBSLook})
        list->setCurrentIndex(-1);

    showBoundsRows(c);
    // Bounds and tab order are filled for every class, outside the loop over the class's own rows.
    MaskEditTabOrder->setText(QString::number(c->TabOrder()));

    // A missing property reads as 0 in flag and as -1 in ordinal. The first selects the "no" entry
    // of a yes/no list, the second leaves a list without a choice; FindProp is asked first so that
    // an absent property is not read.
    auto flag = [&](const char* p) { return c->FindProp(QLatin1String(p)) && prop(c, p).toBool() ? 1 : 0; };
    auto ordinal = [&](const char* p) { return c->FindProp(QLatin1String(p)) ? prop(c, p).toInt() : -1; };
    // The selected-object list first: the focus-control list offers its names.
    ComboBoxSelectObjectDropDown();
    for (R row : InputPropRowsOfClass(c->ClassName())) {
        ScrollBoxPropTable->ShowRow(int(row));
        switch (row) {
        case R::Caption: MaskEditCaption->setText(c->Caption()); break;
        case R::Alignment: setComboIndex(ComboBoxAlignment, ordinal("Alignment")); break;
        case R::AutoSize: setComboIndex(ComboBoxAutoSIze, flag("AutoSize")); break;
        case R::Transparent: setComboIndex(ComboBoxTransparent, flag("Transparent")); break;
        case R::WordWrap: setComboIndex(ComboBoxWordWrap, flag("WordWrap")); break;
        case R::FocusControls: {
            // The names have to be in the list before the linked control's name is searched for. A
            // link to a control that is not offered gives -1 and shows as no choice.
            ComboBoxFoucsControlsDropDown();
            const auto* focus = c->FindProp(QStringLiteral("FocusControl"))
                                    ? dynamic_cast<const TComponent*>(prop(c, "FocusControl").value<QObject*>())
                                    : nullptr;
            ComboBoxFoucsControls->setCurrentIndex(focus ? ComboBoxFoucsControls->findText(focus->Name()) : -1);
            break;
        }
        case R::ButtonFunction:
            // This row edits the control's Hint. The modified flag is cleared so that leaving the
            // row untouched does not write the hint again.
            MaskEditButtonFunction->setText(c->Hint());
            MaskEditButtonFunction->setModified(false);
            break;
        case R::BSLook:
        case R::BSUpload:
            // Both rows show the same property, HelpKeyword, and differ only in the list they
            // fill.
            setComboIndex(row == R::BSLook ? ComboBoxBSLook : ComboBoxBSUpload,
                          c->HelpKeyword() == QLatin1String("Yes") ? 1 : 0);
            break;
        case R::Border: setComboIndex(ComboBoxBorder, ordinal("BorderStyle")); break;
        case R::PasswordChar: EditPasswordchar->setText(RowTextOfPasswordChar(prop(c, "PasswordChar").toString())); break;
        // Here the first entry means read-only, so the flag is turned round: true selects position
        // 0, and false or a missing property selects position 1. ComboBoxReadOnlyChange writes by
        // the same rule.
        case R::ReadOnly: setComboIndex(ComboBoxReadOnly, flag("ReadOnly") ? 0 : 1); break;
        case R::ScrollBar: setComboIndex(ComboBoxScrollBar, ordinal("ScrollBars")); break;
        case R::MaxLength: MaskEditMaxLength->setText(QString::number(ordinal("MaxLength"))); break;
        case R::CheckString: EditCheckString->setText(prop(c, "ValueChecked").toString()); break;
        case R::UnCheckString: EditUnCheckString->setText(prop(c, "ValueUnchecked").toString()); break;
        case R::BrushStyle: setComboIndex(ComboBoxBrushStyle, prop(c, "Brush.Style").toInt()); break;
        case R::PenMode: setComboIndex(ComboBoxPenMode, prop(c, "Pen.Mode").toInt()); break;
        case R::PenStyle: setComboIndex(ComboBoxPenStyle, prop(c, "Pen.Style").toInt()); break;
        case R::Shape:
            // The items are put back before the position is set, since a position can only be
            // selected in a filled list.
            ComboBoxShapeDropDown();
            setComboIndex(ComboBoxShape, ordinal("Shape"));
            break;
        case R::PenWidth: MaskEditPenWidth->setText(QString::number(prop(c, "Pen.Width").toInt())); break;
        // One item goes on each line; MemoComboBoxItemsExit splits the text at the same character.
        case R::ComboBoxItems: MemoComboBoxItems->setPlainText(prop(c, "Items.Strings").toStringList().join('\n')); break;
        case R::ComboBoxStyle: setComboIndex(ComboBoxComboBoxStyle, ordinal("Style")); break;
        // TDBImageEx keeps this choice in ShrinkToFit and the other classes in Stretch;
        // ComboBoxStretchChange must pick the property by the same test.
        case R::Stretch: setComboIndex(ComboBoxStretch, IsDesignClass(c, "TDBImageEx") ? flag("ShrinkToFit") : flag("Stretch")); break;
        case R::AllowInPlace: setComboIndex(ComboBoxAllowInPlace, flag("AllowInPlace")); break;
        // The list's order differs from the property's values, so the value is converted here and
        // converted back in ComboBoxSizeModeChange.
        case R::SizeMode: setComboIndex(ComboBoxSizeMode, ListPositionOfSizeMode(ordinal("SizeMode"))); break;
        case R::AutoActivate: setComboIndex(ComboBoxAutoActivate, ordinal("AutoActivate")); break;
        case R::DBNavigator: {
            // Item i of the list stands for bit i of the set: a value of 5, binary 101, ticks the
            // first and third items and clears the rest.
            const quint32 visible = prop(c, "VisibleButtons").toUInt();
            for (int i = 0; i < CheckListBoxDBNavigator->count(); ++i)
                CheckListBoxDBNavigator->item(i)->setCheckState(visible & (1u << i) ? Qt::Checked : Qt::Unchecked);
            break;
        }
        default: break;
        }
        // The exit handlers for pen width and length act only on a modified editor, so a value
        // just filled in must count as unmodified or leaving the row would write it back.
        for (QLineEdit* e : {MaskEditCaption, MaskEditPenWidth, MaskEditMaxLength, EditCheckString})
            e->setModified(false);
    }
    // The loop may have shown rows for this class, but a TDBText has its tab-order row switched
    // off afterwards, so this has to follow the loop.
    if (IsDesignClass(c, "TDBText"))
        ScrollBoxPropTable->ShowRow(int(R::TabOrder), false);
    for (QLineEdit* e : {MaskEditTop, MaskEditLeft, MaskEditHeight, MaskEditWidth, MaskEditTabOrder})
        e->setModified(false);
    // The binding rows are filled here and not in the switch, because the field choice depends on
    // the data-set choice and showBinding sets them in that order.
    if (IsDesignDataControl(c) || IsDesignGridOrNavigator(c) || IsDesignOleContainer(c))
        showBinding(c);
    // The container's object is loaded from the field named by its hint. An inactive data set, an
    // unknown field or a null value leaves the container as it was.
    if (IsDesignOleContainer(c))
        OleContainerRead(c);
    // The list was refilled above and lost its choice, so the selected control's name is chosen
    // again last.
    ComboBoxSelectObject->setCurrentIndex(ComboBoxSelectObject->findText(c->Name()));
}

// Setting the text and clearing the flag go together: positionRowExit writes only modified rows,
// so bounds that came from a drag or a resize are not applied a second time as if typed.
void TFormInputDesign::showBoundsRows(const TControl* c)
{
    const std::pair<QLineEdit*, int> rows[] = {
        {MaskEditTop, c->Top()}, {MaskEditLeft, c->Left()}, {MaskEditHeight, c->Height()}, {MaskEditWidth, c->Width()}};
    for (const auto& [edit, value] : rows) {
        edit->setText(QString::number(value));
        edit->setModified(false);
    }
}

void TFormInputDesign::ScrollBoxPropTableResize()
{
    ScrollBoxPropTable->LayoutRows();
}

void TFormInputDesign::PaneSelectObjectResize()
{
    ScrollBoxPropTable->PaneSelectObjectResize();
}

// ---------------------------------------------------------------------------
// The selected-object list
// ---------------------------------------------------------------------------
void TFormInputDesign::ComboBoxSelectObjectDropDown()
{
    ComboBoxSelectObject->clear();
    // The panel's list comes from the components it owns, while the tab pages are read through the
    // controls lying directly on them.
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i)
        ComboBoxSelectObject->addItem(PanelInputDesign->Components(i)->Name());
    for (int p = 0; p < PageControlInput->ControlCount(); ++p) {
        TControl* page = PageControlInput->Controls(p);
        // Children of the page control that are not tab sheets are passed over.
        if (!page->InheritsFrom(QStringLiteral("TTabSheet")))
            continue;
        for (int i = 0; i < page->ControlCount(); ++i)
            ComboBoxSelectObject->addItem(page->Controls(i)->Name());
    }
}

TControl* TFormInputDesign::findDesignControl(const QString& name) const
{
    // The name's first five characters decide where to search: "DPane..." is looked up among the
    // panel's components, and every other name among the page control's. Names given to controls
    // must keep this prefix rule or the object list and the focus links will not find them. The
    // result is nullptr for an unknown name.
    const TComponent* owner = name.left(5) == QLatin1String("DPane") ? PanelInputDesign : PageControlInput;
    return dynamic_cast<TControl*>(owner->FindComponent(name));
}

void TFormInputDesign::ComboBoxSelectObjectClick()
{
    // A name that no longer belongs to a control leaves the selection unchanged.
    if (TControl* c = findDesignControl(ComboBoxSelectObject->currentText()))
        selectControl(c);
}

// ---------------------------------------------------------------------------
// Editors
// ---------------------------------------------------------------------------
void TFormInputDesign::MaskEditCaptionChange()
{
    if (TControl* c = actingOn(InputPropRow::Caption)) {
        c->SetCaption(MaskEditCaption->text());
        // The caption is set first, because the size is fitted to the text the control now has.
        fitAutoSize(c);
    }
}

void TFormInputDesign::fitAutoSize(TControl* c)
{
    Surface->FitAutoSize(c);
    // The fit may change the bounds, so the position rows and the selection box follow, but only
    // when the fitted control is the selected one; otherwise they would show another control's
    // bounds.
    if (c == SelectedControl()) {
        showBoundsRows(c);
        SelectBoxMove(c);
    }
}

// Shared by the four bounds rows. Only an edited row writes its value, while the selection box is
// moved on every exit as long as a control is selected.
void TFormInputDesign::positionRowExit(InputPropRow row, QLineEdit* edit)
{
    TControl* c = SelectedControl();
    if (edit->isModified()) {
        // Clearing the flag before the value is applied means that one edit is applied once, even
        // if the exit runs again after Enter.
        edit->setModified(false);
        bool fellBack = false;
        const int v = PositionRowValue(row, edit->text(), &fellBack);
        // When the text gives no usable number, the row shows the value used in its place, so the
        // row and the control agree.
        if (fellBack)
            edit->setText(QString::number(v));
        if (c) {
            // All four bounds are read and one is replaced, so changing Left keeps Top, Width and
            // Height. The default case is the height, so this method must be called only for the
            // four bounds rows.
            DesignBounds b = BoundsOf(c);
            switch (row) {
            case InputPropRow::Left: b.Left = v; break;
            case InputPropRow::Top: b.Top = v; break;
            case InputPropRow::Width: b.Width = v; break;
            default: b.Height = v; break;
            }
            SetBoundsOf(c, b);
        }
    }
    if (c)
        SelectBoxMove(c);
}

void TFormInputDesign::MaskEditLeftExit()
{
    positionRowExit(InputPropRow::Left, MaskEditLeft);
}

void TFormInputDesign::MaskEditTopExit()
{
    positionRowExit(InputPropRow::Top, MaskEditTop);
}

void TFormInputDesign::MaskEditWidthExit()
{
    positionRowExit(InputPropRow::Width, MaskEditWidth);
}

void TFormInputDesign::MaskEditHeightExit()
{
    positionRowExit(InputPropRow::Height, MaskEditHeight);
}

void TFormInputDesign::ComboBoxAlignmentChange()
{
    TControl* c = actingOn(InputPropRow::Alignment);
    const int i = ComboBoxAlignment->currentIndex();
    // A TDBCheckBox takes positions 0 and 1 only, for text on the left or right; the third
    // position is ignored for it and nothing is marked as changed.
    if (!c || i < 0 || (IsDesignClass(c, "TDBCheckBox") && i > 1))
        return;
    markModified();
    setProp(c, "Alignment", i);
}

void TFormInputDesign::ComboBoxAutoSIzeChange()
{
    // The property is written before the refit, since the fit depends on whether the control sizes
    // itself.
    applyListRow(InputPropRow::AutoSize, ComboBoxAutoSIze, "AutoSize", isYes);
    if (TControl* c = actingOn(InputPropRow::AutoSize))
        fitAutoSize(c);
}

void TFormInputDesign::ButtonFontClick()
{
    TControl* c = actingOn(InputPropRow::Font);
    // The font is an object inside the control and is edited in place; a control without one ends
    // the command here.
    auto* font = c ? SubObject<TPersistent>(c, QStringLiteral("Font")) : nullptr;
    if (!font)
        return;
    markModified();
    // The dialog works on a QFont copy, and the control's own font is written only when the dialog
    // is accepted.
    QFont f = DesignFontToQFont(font);
    if (Dialogs().chooseFont(f))
        SetDesignFontFromQFont(font, f);
    // A new font changes the size of the text, so a control sized by its caption must be measured
    // again.
    fitAutoSize(c);
}

void TFormInputDesign::ComboBoxTransparentChange()
{
    TControl* c = actingOn(InputPropRow::Transparent);
    if (c && ComboBoxTransparent->currentIndex() >= 0)
        setProp(c, "Transparent", ComboBoxTransparent->currentIndex() == 1);
}

void TFormInputDesign::ComboBoxWordWrapChange()
{
    applyListRow(InputPropRow::WordWrap, ComboBoxWordWrap, "WordWrap", isYes);
    // Wrapping changes how the caption's lines break, and with it the size fitted to the text.
    if (TControl* c = actingOn(InputPropRow::WordWrap))
        fitAutoSize(c);
}

void TFormInputDesign::chooseColor(TPersistent* holder, const char* property)
{
    markModified();
    // The stored number is converted to a QColor to preset the dialog and converted back on
    // acceptance; cancelling leaves the property as it was.
    QColor color = ColorToQColor(prop(holder, property).toInt());
    if (Dialogs().chooseColor(color))
        setProp(holder, property, DesignColorOf(color));
}

void TFormInputDesign::ButtonBrushColorClick()
{
    if (TControl* c = actingOn(InputPropRow::BrushColor))
        chooseColor(c, "Brush.Color");
}

void TFormInputDesign::ButtonPenColorClick()
{
    if (TControl* c = actingOn(InputPropRow::PenColor))
        chooseColor(c, "Pen.Color");
}

void TFormInputDesign::ButtonColorClick()
{
    if (TControl* c = actingOn(InputPropRow::Color))
        chooseColor(c, "Color");
}

void TFormInputDesign::ComboBoxBrushStyleChange()
{
    // The empty converter writes the list position as the style's value, and the final true makes
    // applyListRow swallow an Exception from the property. The pen and shape lists below work the
    // same way.
    applyListRow(InputPropRow::BrushStyle, ComboBoxBrushStyle, "Brush.Style", {}, true);
}

void TFormInputDesign::ComboBoxPenModeChange()
{
    applyListRow(InputPropRow::PenMode, ComboBoxPenMode, "Pen.Mode", {}, true);
}

void TFormInputDesign::ComboBoxPenStyleChange()
{
    applyListRow(InputPropRow::PenStyle, ComboBoxPenStyle, "Pen.Style", {}, true);
}

void TFormInputDesign::ComboBoxShapeChange()
{
    applyListRow(InputPropRow::Shape, ComboBoxShape, "Shape", {}, true);
}

void TFormInputDesign::ComboBoxShapeDropDown()
{
    // The choice is remembered by position, as clearing the list drops it; the items are always
    // the same, so the position still means the same shape. A position of -1 stays without a
    // choice.
    const int at = ComboBoxShape->currentIndex();
    ComboBoxShape->clear();
    ComboBoxShape->addItems(InputPropRowOf(InputPropRow::Shape).Items);
    ComboBoxShape->setCurrentIndex(at);
}

void TFormInputDesign::MaskEditPenWidthExit()
{
    if (!MaskEditPenWidth->isModified())
        return;
    // The flag is cleared before the text is converted, so text that fails to convert is not tried
    // again until it is edited.
    MaskEditPenWidth->setModified(false);
    if (TControl* c = actingOn(InputPropRow::PenWidth))
        setProp(c, "Pen.Width", DesignStrictInt(MaskEditPenWidth->text()));
}

void TFormInputDesign::MaskEditTabOrderExit()
{
    if (!MaskEditTabOrder->isModified())
        return;
    MaskEditTabOrder->setModified(false);
    // The tab order is shown for any selected control, so this asks for the selection itself and
    // not for a class the row acts on.
    if (TControl* c = SelectedControl())
        c->SetTabOrder(DesignStrictInt(MaskEditTabOrder->text()));
}

void TFormInputDesign::ComboBoxBorderChange()
{
    applyListRow(InputPropRow::Border, ComboBoxBorder, "BorderStyle");
}

void TFormInputDesign::ComboBoxScrollBarChange()
{
    applyListRow(InputPropRow::ScrollBar, ComboBoxScrollBar, "ScrollBars");
}

void TFormInputDesign::MaskEditMaxLengthExit()
{
    if (!MaskEditMaxLength->isModified())
        return;
    // As with the pen width, the flag goes first and the number is converted only for a control
    // whose class has this row.
    MaskEditMaxLength->setModified(false);
    if (TControl* c = actingOn(InputPropRow::MaxLength))
        setProp(c, "MaxLength", DesignStrictInt(MaskEditMaxLength->text()));
}

void TFormInputDesign::EditCheckStringExit()
{
    // The text is written whenever the row is left, without testing the modified flag; the
    // unchecked value below is instead written on each keystroke.
    if (TControl* c = actingOn(InputPropRow::CheckString))
        setProp(c, "ValueChecked", EditCheckString->text());
}

void TFormInputDesign::EditUnCheckStringChange()
{
    if (TControl* c = actingOn(InputPropRow::UnCheckString)) {
        markModified();
        setProp(c, "ValueUnchecked", EditUnCheckString->text());
    }
}

void TFormInputDesign::MemoComboBoxItemsExit()
{
    TControl* c = actingOn(InputPropRow::ComboBoxItems);
    if (!c)
        return;
    // Splitting leaves an empty last element when the text ends in a line break, and one such
    // element is removed: "a", "b" and a final break give two items. An empty memo splits into one
    // empty string and so becomes an empty list, while empty lines in the middle are kept as
    // items.
    QStringList lines = MemoComboBoxItems->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The exit runs even when nothing was typed, so equal lists end here and looking at the row
    // does not mark the design as changed.
    if (lines == prop(c, "Items.Strings").toStringList())
        return;
    markModified();
    setProp(c, "Items.Strings", lines);
}

void TFormInputDesign::ComboBoxComboBoxStyleChange()
{
    TControl* c = actingOn(InputPropRow::ComboBoxStyle);
    const int i = ComboBoxComboBoxStyle->currentIndex();
    if (!c || i < 0 || i > 2)
        return;  // only the three listed styles
    markModified();
    setProp(c, "Style", i);
}

void TFormInputDesign::ComboBoxStretchChange()
{
    TControl* c = actingOn(InputPropRow::Stretch);
    if (!c || ComboBoxStretch->currentIndex() < 0)
        return;
    markModified();
    // The property is chosen by the same class test that fills the row, so what is written is what
    // is shown again later.
    setProp(c, IsDesignClass(c, "TDBImageEx") ? "ShrinkToFit" : "Stretch", ComboBoxStretch->currentIndex() == 1);
}

void TFormInputDesign::ComboBoxAllowInPlaceChange()
{
    applyListRow(InputPropRow::AllowInPlace, ComboBoxAllowInPlace, "AllowInPlace", isYes);
}

void TFormInputDesign::ComboBoxAutoActivateChange()
{
    applyListRow(InputPropRow::AutoActivate, ComboBoxAutoActivate, "AutoActivate");
}

void TFormInputDesign::ComboBoxSizeModeChange()
{
    // The position is converted to the property's value, the reverse of ListPositionOfSizeMode
    // used in filling.
    applyListRow(InputPropRow::SizeMode, ComboBoxSizeMode, "SizeMode",
                 [](int position) { return QVariant(SizeModeOfListPosition(position)); });
}

void TFormInputDesign::CheckListBoxDBNavigatorClick()
{
    TControl* c = actingOn(InputPropRow::DBNavigator);
    if (!c)
        return;
    markModified();
    // The mask is built from nothing, so unticked buttons drop out by themselves. Ticks on the
    // first and third items give 1 | 4 = 5, which the filling code reads back as the same two
    // ticks.
    quint32 mask = 0;
    for (int i = 0; i < CheckListBoxDBNavigator->count(); ++i)
        if (CheckListBoxDBNavigator->item(i)->checkState() == Qt::Checked)
            mask |= 1u << i;
    setProp(c, "VisibleButtons", mask);
}

void TFormInputDesign::ComboBoxReadOnlyChange()
{
    // The first entry, "是", stands for a read-only control.
    applyListRow(InputPropRow::ReadOnly, ComboBoxReadOnly, "ReadOnly", [](int position) { return QVariant(position == 0); });
}

void TFormInputDesign::EditPasswordcharChange()
{
    // The row's text and the stored character are converted by a pair of functions, this one and
    // RowTextOfPasswordChar; a change to one needs the matching change to the other.
    if (TControl* c = actingOn(InputPropRow::PasswordChar))
        setProp(c, "PasswordChar", PasswordCharOfRowText(EditPasswordchar->text()));
}

void TFormInputDesign::ComboBoxFoucsControlsDropDown()
{
    ComboBoxFoucsControls->clear();
    // The names are taken from the selected-object list and not from the design, so that list has
    // to be filled first; InputStringGridObjPropUpdate does this before it reaches the focus row.
    for (int i = 0; i < ComboBoxSelectObject->count(); ++i)
        if (OfferedAsFocusControl(ComboBoxSelectObject->itemText(i)))
            ComboBoxFoucsControls->addItem(ComboBoxSelectObject->itemText(i));
}

void TFormInputDesign::ComboBoxFoucsControlsClick()
{
    if (TControl* c = actingOn(InputPropRow::FocusControls))
        setProp(c, "FocusControl",
                QVariant::fromValue<QObject*>(findDesignControl(ComboBoxFoucsControls->currentText())));
}

void TFormInputDesign::ButtonFunctionClick()
{
    if (!actingOn(InputPropRow::ButtonFunction))
        return;
    markModified();
    ShowExeInfo(this);
    // The exit handler ignores an unmodified row, and text set by code counts as unmodified.
    // Raising the flag makes the call below write whatever the row holds after ShowExeInfo into
    // the control's hint.
    MaskEditButtonFunction->setModified(true);
    MaskEditButtonFunctionExit();
}

void TFormInputDesign::MaskEditButtonFunctionExit()
{
    if (!MaskEditButtonFunction->isModified())
        return;
    MaskEditButtonFunction->setModified(false);
    // The command text is stored in the control's Hint, where the panel reads it when it fills the
    // row.
    if (TControl* c = SelectedControl())
        c->SetHint(MaskEditButtonFunction->text());
}

void TFormInputDesign::ComboBoxBSUploadChange()
{
    // The second entry stores "Yes" and the first an empty string. This row and the next write the
    // same property, HelpKeyword, so a control can hold only one meaning there.
    applyListRow(InputPropRow::BSUpload, ComboBoxBSUpload, "HelpKeyword", yesKeyword);
}

void TFormInputDesign::ComboBoxBSLookChange()
{
    applyListRow(InputPropRow::BSLook, ComboBoxBSLook, "HelpKeyword", yesKeyword);
}

void TFormInputDesign::ButtonScriptClick()
{
    TControl* c = actingOn(InputPropRow::Script);
    if (!c)
        return;
    markModified();
    // The script's text is kept in HelpKeyword, the property the two file rows use for their
    // keyword. The editor receives the present text and its result replaces it.
    c->SetHelpKeyword(EditScriptInFormScript(this, c->HelpKeyword()));
}
