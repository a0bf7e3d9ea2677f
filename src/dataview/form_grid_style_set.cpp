/*
 * Changes the look of the master grid or a detail grid, its columns and its footers while the grid
 * shows the result at once. Most handlers write a value into the current node's grid settings
 * through gridWrite, columnWrite or footerWrite, and ApplyLook then lays those settings on the
 * live grid. In the other direction ReadCurDbGridPro, FieldCombChange and fillFooterRow fill the
 * controls from the live grid, with reading_ set so that the filling is not taken for input.
 * ButtonOKClick saves the settings tree; closing in another way opens the node again from what is
 * stored.
 */
#include "dataview/form_grid_style_set.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/node_settings_ui.h"
#include "core/node_staging.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/grid/grid_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TFormGridStyleSet* FormGridStyleSet = nullptr;

namespace {

// This is both the master's entry in the grid combo and the name its settings are written under.
// Comparing with it decides between the main window's own grid and a detail grid.
const QString kMaster = QStringLiteral("(主表)");

MainFrame& mainForm()
{
    return *MainFormFrame();
}

// A stored colour for a live one; an unset live colour is the key's default.
qint32 colorValue(const QColor& live, qint32 fallback)
{
    // An invalid QColor means that no colour is set on the grid; the fallback is stored in its
    // place.
    return live.isValid() ? QColorToTColor(live) : fallback;
}

// The colour picker: it starts from the current colour, and a cancelled
// picker gives that colour back unchanged.
QColor pickColor(const QColor& current)
{
    QColor c = current;
    Dialogs().chooseColor(c);
    return c;
}

// Works like pickColor: the font dialog changes a copy, and the caller writes whatever comes back.
QFont pickFont(const QFont& current)
{
    QFont f = current;
    Dialogs().chooseFont(f);
    return f;
}

// The styles are added up as bits, so a bold and underlined font gives gfsBold | gfsUnderline and
// a plain one gives 0.
GridFontStyles stylesOf(const QFont& f)
{
    GridFontStyles s = 0;
    if (f.bold()) s |= gfsBold;
    if (f.italic()) s |= gfsItalic;
    if (f.underline()) s |= gfsUnderline;
    if (f.strikeOut()) s |= gfsStrikeOut;
    return s;
}

QString familyOf(const QFont& f)
{
    // The first name of the font's family list counts; family() stands in when the list is empty.
    return f.families().value(0, f.family());
}

void showColor(QLabel* shape, const QColor& color)
{
    // An unset colour shows as a bare frame without a background, which keeps it apart from a
    // colour that was chosen.
    shape->setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name())
                                         : QStringLiteral("border: 1px solid gray;"));
}

void showFont(QLabel* panel, const QFont& font)
{
    panel->setFont(font);
}

// The field types whose display format the grid applies.
bool takesDisplayFormat(TFieldType t)
{
    // FieldCombChange and EditMaskDispChange both ask this, so a display format is shown and
    // written for the same types. An unknown type, as from a closed data set, takes none.
    return t == ftInteger || t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftAutoInc || t == ftDateTime;
}


// A label that serves as a button. QLabel has no clicked signal, so the dialog installs itself as
// event filter on each of these and acts on the mouse release.
QLabel* makeShape(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(40, 22);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QSpinBox* makeSpin(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // ReadCurDbGridPro clamps the grid's values to this same range before it shows them.
    s->setRange(0, 100);
    return s;
}



}  // namespace

TFormGridStyleSet::TFormGridStyleSet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormGridStyleSet"));
    setWindowTitle(QStringLiteral("表格界面设置"));
    resize(560, 500);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("表格："), this));
    ComboBoxDataSet = new QComboBox(this);
    ComboBoxDataSet->setObjectName(QStringLiteral("ComboBoxDataSet"));
    top->addWidget(ComboBoxDataSet, 1);
    layout->addLayout(top);
    PageControlGridStyleSet = new QTabWidget(this);
    PageControlGridStyleSet->setObjectName(QStringLiteral("PageControlGridStyleSet"));
    layout->addWidget(PageControlGridStyleSet, 1);

    // "表格属性"
    auto* gridPage = new QWidget(PageControlGridStyleSet);
    gridPage->setObjectName(QStringLiteral("TabSheetGrid"));
    PageControlGridStyleSet->addTab(gridPage, QStringLiteral("表格属性"));
    auto* g = new QGridLayout(gridPage);
    CheckBoxDBGridVisible = MakeNamedCheckBox(gridPage, "CheckBoxDBGridVisible", QStringLiteral("表格显示可见"));
    CheckBoxGridBorder = MakeNamedCheckBox(gridPage, "CheckBoxGridBorder", QStringLiteral("表格边框显示"));
    CheckBoxShowNo = MakeNamedCheckBox(gridPage, "CheckBoxShowNo", QStringLiteral("显示记录序号"));
    CheckBoxShowColLines = MakeNamedCheckBox(gridPage, "CheckBoxShowColLines", QStringLiteral("显示列线"));
    CheckBoxShowRowLines = MakeNamedCheckBox(gridPage, "CheckBoxShowRowLines", QStringLiteral("显示行线"));
    CheckBoxDBGridReadOnly = MakeNamedCheckBox(gridPage, "CheckBoxDBGridReadOnly", QStringLiteral("信息内容只读"));
    CheckBoxConfirmDelete = MakeNamedCheckBox(gridPage, "CheckBoxConfirmDelete", QStringLiteral("记录删除时确认"));
    CheckBoxMultTitle = MakeNamedCheckBox(gridPage, "CheckBoxMultTitle", QStringLiteral("多行标题"));
    const QList<QCheckBox*> checks = {CheckBoxDBGridVisible, CheckBoxGridBorder,   CheckBoxShowNo,
                                      CheckBoxShowColLines,  CheckBoxShowRowLines, CheckBoxDBGridReadOnly,
                                      CheckBoxConfirmDelete, CheckBoxMultTitle};
    // Two checks to a row: the eight fill rows 0 to 3, and the check at index 5 lands in row 2,
    // column 1. The spin boxes therefore start at row 4.
    for (int i = 0; i < checks.size(); ++i)
        g->addWidget(checks[i], i / 2, i % 2);
    // Each entry holds the address of the member pointer, so the loop can create the control and
    // store it in the dialog in one pass.
    struct SpinRow {
        QSpinBox** spin;
        const char* name;
        const char* caption;
    };
    const SpinRow spins[] = {{&SpinEditTitleHeight, "SpinEditTitleHeight", "单行标题行高"},
                             {&SpinEditTitleLines, "SpinEditTitleLines", "标题行行数"},
                             {&SpinEditRowHeight, "SpinEditRowHeight", "表格行高"},
                             {&SpinEditFooterRowCount, "SpinEditFooterRowCount", "汇总区行数"}};
    int row = 4;
    for (const SpinRow& s : spins) {
        g->addWidget(new QLabel(QString::fromUtf8(s.caption), gridPage), row, 0);
        *s.spin = makeSpin(gridPage, s.name);
        g->addWidget(*s.spin, row++, 1);
    }
    SpinEditFrozenCols = makeSpin(gridPage, "SpinEditFrozenCols");
    SpinEditFrozenCols->hide();
    struct ShapeRow {
        QLabel** shape;
        const char* name;
        const char* caption;
        const char* text;
    };
    // The shape beside "奇数行颜色" is the even-row colour, the one beside
    // "偶数行颜色" the odd-row colour.
    const ShapeRow shapes[] = {{&PanelGridFont, "PanelGridFont", "表格字体", "字"},
                               {&PanelGridTitleFont, "PanelGridTitleFont", "标题字体", "字"},
                               {&PanelFooterFont, "PanelFooterFont", "汇总区字体", "字"},
                               {&PanelGridColor, "PanelGridColor", "表格颜色", ""},
                               {&PanelGridFixedColor, "PanelGridFixedColor", "固定项颜色", ""},
                               {&PanelEvenRowColor, "PanelEvenRowColor", "奇数行颜色", ""},
                               {&PanelOddRowColor, "PanelOddRowColor", "偶数行颜色", ""},
                               {&PanelFooterColor, "PanelFooterColor", "汇总区颜色", ""}};
    // The shapes start again at row 0, in columns 2 and 3, beside the checks and spin boxes.
    row = 0;
    for (const ShapeRow& s : shapes) {
        g->addWidget(new QLabel(QString::fromUtf8(s.caption), gridPage), row, 2);
        *s.shape = makeShape(gridPage, s.name, QString::fromUtf8(s.text));
        (*s.shape)->installEventFilter(this);
        g->addWidget(*s.shape, row++, 3);
    }

    // "列属性"
    auto* colPage = new QWidget(PageControlGridStyleSet);
    colPage->setObjectName(QStringLiteral("TabSheetCols"));
    PageControlGridStyleSet->addTab(colPage, QStringLiteral("列属性"));
    auto* c = new QGridLayout(colPage);
    c->addWidget(new QLabel(QStringLiteral("当前设定列(字段):"), colPage), 0, 0);
    FieldComb = new QComboBox(colPage);
    FieldComb->setObjectName(QStringLiteral("FieldComb"));
    c->addWidget(FieldComb, 0, 1, 1, 3);
    ButtonColColor = MakeNamedButton(colPage, "ButtonColColor", QStringLiteral("列颜色"));
    ButtonTitleColor = MakeNamedButton(colPage, "ButtonTitleColor", QStringLiteral("标题颜色"));
    CheckBoxColReadOnly = MakeNamedCheckBox(colPage, "CheckBoxColReadOnly", QStringLiteral("列内容只读"));
    c->addWidget(ButtonColColor, 1, 0);
    c->addWidget(ButtonTitleColor, 1, 1);
    c->addWidget(CheckBoxColReadOnly, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("列宽度"), colPage), 2, 0);
    EditColWidth = new QLineEdit(colPage);
    EditColWidth->setObjectName(QStringLiteral("EditColWidth"));
    // The mask takes digits alone, five at most. Open places are displayed as "_" but are left out
    // of text(), so EditColWidthChange sees plain digits or an empty string.
    EditColWidth->setInputMask(QStringLiteral("99999;_"));
    EditColWidth->setMaxLength(5);
    c->addWidget(EditColWidth, 2, 1);
    c->addWidget(new QLabel(QStringLiteral("列标题:"), colPage), 2, 2);
    EditColCaption = new QLineEdit(colPage);
    EditColCaption->setObjectName(QStringLiteral("EditColCaption"));
    c->addWidget(EditColCaption, 2, 3);
    c->addWidget(new QLabel(QStringLiteral("编辑格式"), colPage), 3, 0);
    EditMask = new QLineEdit(colPage);
    EditMask->setObjectName(QStringLiteral("EditMask"));
    // The edit mask is stored when the field loses the focus and not at each key, so a half-typed
    // mask is not laid on the grid. The event filter is there to see that moment.
    EditMask->installEventFilter(this);
    c->addWidget(EditMask, 3, 1);
    c->addWidget(new QLabel(QStringLiteral("显示格式"), colPage), 3, 2);
    EditMaskDisp = new QLineEdit(colPage);
    EditMaskDisp->setObjectName(QStringLiteral("EditMaskDisp"));
    c->addWidget(EditMaskDisp, 3, 3);
    ButtonColFont = MakeNamedButton(colPage, "ButtonColFont", QStringLiteral("当前列字体属性"));
    ButtonColTitleFont = MakeNamedButton(colPage, "ButtonColTitleFont", QStringLiteral("当前列标题字体属性"));
    ButtonColProReset = MakeNamedButton(colPage, "ButtonColProReset", QStringLiteral("取消当前列属性设置"));
    c->addWidget(ButtonColFont, 4, 0);
    c->addWidget(ButtonColTitleFont, 4, 1);
    c->addWidget(ButtonColProReset, 4, 2, 1, 2);
    GroupBoxFooters = new QGroupBox(QStringLiteral("汇总区设置"), colPage);
    GroupBoxFooters->setObjectName(QStringLiteral("GroupBoxFooters"));
    auto* f = new QGridLayout(GroupBoxFooters);
    f->addWidget(new QLabel(QStringLiteral("行次"), GroupBoxFooters), 0, 0);
    ComboBoxFooterRowNo = new QComboBox(GroupBoxFooters);
    ComboBoxFooterRowNo->setObjectName(QStringLiteral("ComboBoxFooterRowNo"));
    f->addWidget(ComboBoxFooterRowNo, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("信息类型"), GroupBoxFooters), 1, 0);
    ComboBoxValueType = new QComboBox(GroupBoxFooters);
    ComboBoxValueType->setObjectName(QStringLiteral("ComboBoxValueType"));
    // The position in this list is the stored value type: fillFooterRow casts ValueType to an
    // index and ComboBoxValueTypeChange writes the index back. The entries must keep the order of
    // the enum.
    ComboBoxValueType->addItems({"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
    f->addWidget(ComboBoxValueType, 1, 1);
    EditStringValue = new QLineEdit(GroupBoxFooters);
    EditStringValue->setObjectName(QStringLiteral("EditStringValue"));
    f->addWidget(EditStringValue, 1, 2, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("显示格式"), GroupBoxFooters), 2, 0);
    EditFootersEditMaskDisp = new QLineEdit(GroupBoxFooters);
    EditFootersEditMaskDisp->setObjectName(QStringLiteral("EditFootersEditMaskDisp"));
    f->addWidget(EditFootersEditMaskDisp, 2, 1);
    CheckBoxEndEllipsis = MakeNamedCheckBox(GroupBoxFooters, "CheckBoxEndEllipsis", QStringLiteral("省略显示"));
    CheckBoxWordWrap = MakeNamedCheckBox(GroupBoxFooters, "CheckBoxWordWrap", QStringLiteral("自动换行（绕排）"));
    f->addWidget(CheckBoxEndEllipsis, 2, 2);
    f->addWidget(CheckBoxWordWrap, 2, 3);
    f->addWidget(new QLabel(QStringLiteral("排列方向"), GroupBoxFooters), 3, 0);
    ComboBoxFootersAlignment = new QComboBox(GroupBoxFooters);
    ComboBoxFootersAlignment->setObjectName(QStringLiteral("ComboBoxFootersAlignment"));
    // The index is what gets stored: 0 left, 1 right, 2 centred. fillFooterRow maps a footer's
    // alignment to the same numbers, so reordering the entries would change the meaning of saved
    // settings.
    ComboBoxFootersAlignment->addItems({QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中对齐")});
    f->addWidget(ComboBoxFootersAlignment, 3, 1);
    f->addWidget(new QLabel(QStringLiteral("字体属性"), GroupBoxFooters), 3, 2);
    PanelFootersFont = makeShape(GroupBoxFooters, "PanelFootersFont", QStringLiteral("字"));
    PanelFootersFont->installEventFilter(this);
    f->addWidget(PanelFootersFont, 3, 3);
    f->addWidget(new QLabel(QStringLiteral("颜色"), GroupBoxFooters), 4, 2);
    ShapeFootersColor = makeShape(GroupBoxFooters, "ShapeFootersColor", QString());
    ShapeFootersColor->installEventFilter(this);
    f->addWidget(ShapeFootersColor, 4, 3);
    f->addWidget(new QLabel(QStringLiteral("参照其它字段"), GroupBoxFooters), 4, 0);
    ComboBoxSepcFieldName = new QComboBox(GroupBoxFooters);
    ComboBoxSepcFieldName->setObjectName(QStringLiteral("ComboBoxSepcFieldName"));
    f->addWidget(ComboBoxSepcFieldName, 4, 1);
    c->addWidget(GroupBoxFooters, 5, 0, 1, 4);
    c->setRowStretch(6, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ButtonOK = MakeNamedButton(this, "ButtonOK", QStringLiteral("确定"));
    ButtonCancel = MakeNamedButton(this, "ButtonCancel", QStringLiteral("取消"));
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    connect(ComboBoxDataSet, &QComboBox::activated, this, Guarded([this] { ComboBoxDataSetChange(); }));
    // The tables below pair each control with its handler, so that one loop can connect all
    // controls of a kind; a new control needs an entry here to have any effect.
    const std::pair<QCheckBox*, void (TFormGridStyleSet::*)()> clicks[] = {
        {CheckBoxDBGridVisible, &TFormGridStyleSet::CheckBoxDBGridVisibleClick},
        {CheckBoxGridBorder, &TFormGridStyleSet::CheckBoxGridBorderClick},
        {CheckBoxShowNo, &TFormGridStyleSet::CheckBoxShowNoClick},
        {CheckBoxShowColLines, &TFormGridStyleSet::CheckBoxShowColLinesClick},
        {CheckBoxShowRowLines, &TFormGridStyleSet::CheckBoxShowRowLinesClick},
        {CheckBoxDBGridReadOnly, &TFormGridStyleSet::CheckBoxDBGridReadOnlyClick},
        {CheckBoxConfirmDelete, &TFormGridStyleSet::CheckBoxConfirmDeleteClick},
        {CheckBoxMultTitle, &TFormGridStyleSet::CheckBoxMultTitleClick},
        {CheckBoxColReadOnly, &TFormGridStyleSet::CheckBoxColReadOnlyClick},
        {CheckBoxEndEllipsis, &TFormGridStyleSet::CheckBoxEndEllipsisClick},
        {CheckBoxWordWrap, &TFormGridStyleSet::CheckBoxWordWrapClick},
    };
    const std::pair<QSpinBox*, void (TFormGridStyleSet::*)()> spinsChanged[] = {
        {SpinEditTitleHeight, &TFormGridStyleSet::SpinEditTitleHeightChange},
        {SpinEditTitleLines, &TFormGridStyleSet::SpinEditTitleLinesChange},
        {SpinEditRowHeight, &TFormGridStyleSet::SpinEditRowHeightChange},
        {SpinEditFooterRowCount, &TFormGridStyleSet::SpinEditFooterRowCountChange},
    };
    const std::pair<QPushButton*, void (TFormGridStyleSet::*)()> buttons[] = {
        {ButtonColColor, &TFormGridStyleSet::ButtonColColorClick},
        {ButtonTitleColor, &TFormGridStyleSet::ButtonTitleColorClick},
        {ButtonColFont, &TFormGridStyleSet::ButtonColFontClick},
        {ButtonColTitleFont, &TFormGridStyleSet::ButtonColTitleFontClick},
        {ButtonColProReset, &TFormGridStyleSet::ButtonColProResetClick},
        {ButtonOK, &TFormGridStyleSet::ButtonOKClick},
        {ButtonCancel, &TFormGridStyleSet::ButtonCancelClick},
    };
    const std::pair<QComboBox*, void (TFormGridStyleSet::*)()> combos[] = {
        {FieldComb, &TFormGridStyleSet::FieldCombChange},
        {ComboBoxFooterRowNo, &TFormGridStyleSet::ComboBoxFooterRowNoChange},
        {ComboBoxValueType, &TFormGridStyleSet::ComboBoxValueTypeChange},
        {ComboBoxFootersAlignment, &TFormGridStyleSet::ComboBoxFootersAlignmentChange},
        {ComboBoxSepcFieldName, &TFormGridStyleSet::ComboBoxSepcFieldNameChange},
    };
    const std::pair<QLineEdit*, void (TFormGridStyleSet::*)()> edits[] = {
        {EditColWidth, &TFormGridStyleSet::EditColWidthChange},
        {EditColCaption, &TFormGridStyleSet::EditColCaptionChange},
        {EditMaskDisp, &TFormGridStyleSet::EditMaskDispChange},
        {EditStringValue, &TFormGridStyleSet::EditStringValueChange},
        {EditFootersEditMaskDisp, &TFormGridStyleSet::EditFootersEditMaskDispChange},
    };
    // Controls being filled from the grid write nothing; the buttons always act.
    auto wire = [this](const auto& table, auto signal, bool quietWhileReading) {
        for (const auto& [control, handler] : table)
            connect(control, signal, this, [this, handler = handler, quietWhileReading] {
                // The flag is tested when the signal arrives, not when it is connected, so one
                // connection serves both the filling and the user's input.
                if (!quietWhileReading || !reading_)
                    GuardedCall([this, handler] { (this->*handler)(); });
            });
    };
    wire(clicks, &QCheckBox::clicked, true);
    // This is where the flag matters most: valueChanged also comes from setValue in code, while
    // clicked, activated and textEdited come from the user. Without it, showing a grid would write
    // its own heights back as settings.
    wire(spinsChanged, &QSpinBox::valueChanged, true);
    wire(buttons, &QPushButton::clicked, false);
    wire(combos, &QComboBox::activated, true);
    wire(edits, &QLineEdit::textEdited, true);
}

TFormGridStyleSet::~TFormGridStyleSet()
{
    // The global is left alone if it points to another dialog by now.
    if (FormGridStyleSet == this)
        FormGridStyleSet = nullptr;
}

bool TFormGridStyleSet::eventFilter(QObject* watched, QEvent* event)
{
    // The release of any mouse button over a shape counts as its click.
    if (event->type() == QEvent::MouseButtonRelease) {
        const std::pair<QObject*, void (TFormGridStyleSet::*)()> shapes[] = {
            {PanelGridColor, &TFormGridStyleSet::PanelGridColorMouseUp},
            {PanelGridFixedColor, &TFormGridStyleSet::PanelGridFixedColorMouseUp},
            {PanelEvenRowColor, &TFormGridStyleSet::PanelEvenRowColorMouseUp},
            {PanelOddRowColor, &TFormGridStyleSet::PanelOddRowColorMouseUp},
            {PanelFooterColor, &TFormGridStyleSet::PanelFooterColorMouseUp},
            {PanelGridFont, &TFormGridStyleSet::PanelGridFontClick},
            {PanelGridTitleFont, &TFormGridStyleSet::PanelGridTitleFontClick},
            {PanelFooterFont, &TFormGridStyleSet::PanelFooterFontClick},
            {PanelFootersFont, &TFormGridStyleSet::PanelFootersFontClick},
            {ShapeFootersColor, &TFormGridStyleSet::ShapeFootersColorMouseUp},
        };
        for (const auto& [shape, handler] : shapes)
            if (watched == shape) {
                GuardedCall([this, handler = handler] { (this->*handler)(); });
                // The release has been dealt with and goes no further to the label.
                return true;
            }
    }
    // The event is still passed on below, because the line edit needs its own focus handling as
    // well.
    if (watched == EditMask && event->type() == QEvent::FocusOut)
        GuardedCall([this] { EditMaskExit(); });
    return QDialog::eventFilter(watched, event);
}

// The combo's text is half of the address a setting is stored under; ViewName is the other half.
// The same grid can thus have different looks in different views.
QString TFormGridStyleSet::GridName() const
{
    return ComboBoxDataSet->currentText();
}

QString TFormGridStyleSet::ViewName() const
{
    return DataPageOf(mainForm()).GridViewName();
}

// Has to follow each write to the settings tree, since the write by itself does not change the
// grid on the screen.
void TFormGridStyleSet::ApplyLook()
{
    DataPageOf(mainForm()).SetDBGridPro(GridName());
}

// ---------------------------------------------------------------------------
// Showing and choosing the grid
// ---------------------------------------------------------------------------
void TFormGridStyleSet::FormShow()
{
    // The master entry is added even when the node has no detail tables, so there is something to
    // select below.
    QStringList items{kMaster};
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        items << DataMdl->Node().GetCurDetailTablesName(i);
    SetComboItems(ComboBoxDataSet, items);
    SelectComboText(ComboBoxDataSet, kMaster);
    // Selecting an entry in code sends no activated signal, so the handler is called directly to
    // pick up the grid.
    ComboBoxDataSetChange();
}

// Sets Grid and Navigator, on which the other handlers work. If a detail's grid is not found, the
// pages are disabled and the controls keep what they showed.
void TFormGridStyleSet::ComboBoxDataSetChange()
{
    const QString t = GridName();
    if (t == kMaster) {
        Grid = mainForm().DBGridDocs;
        Navigator = mainForm().DBNavigatorDoc;
    } else {
        Grid = DataPageOf(mainForm()).GetCurDetailTablesDBGrid(t);
        Navigator = DataPageOf(mainForm()).GetCurDetailTablesDBNavigator(t);
    }
    PageControlGridStyleSet->setEnabled(Grid != nullptr);
    if (Grid)
        ReadCurDbGridPro();
}

// Needs a grid. It shows the grid's live values and not the tree's, so settings that have no
// stored entry are shown as well.
void TFormGridStyleSet::ReadCurDbGridPro()
{
    reading_ = true;
    QStringList fields;
    for (int i = 0; i < Grid->Columns.Count(); ++i)
        fields << Grid->Columns[i]->FieldName();
    SetComboItems(FieldComb, fields);
    SetComboItems(ComboBoxSepcFieldName, fields);
    CheckBoxGridBorder->setChecked(Grid->BorderStyle());
    CheckBoxShowColLines->setChecked(Grid->Options() & dgColLines);
    CheckBoxShowRowLines->setChecked(Grid->Options() & dgRowLines);
    CheckBoxDBGridReadOnly->setChecked(Grid->ReadOnly());
    // isHidden tells about the grid itself. isVisible would also be false for a grid that is
    // merely on a tab at the back.
    CheckBoxDBGridVisible->setChecked(!Grid->isHidden());
    CheckBoxShowNo->setChecked(Grid->OptionsEh() & dghShowRecNo);
    CheckBoxMultTitle->setChecked(Grid->UseMultiTitle());
    // The navigator's own flag goes before the grid's option; the option is read for a grid
    // without a navigator.
    CheckBoxConfirmDelete->setChecked(Navigator ? Navigator->ConfirmDelete : (Grid->Options() & dgConfirmDelete));
    // The clamping concerns the display: a row height of 140 is shown as 100, but the grid keeps
    // 140 as long as the user leaves the box alone, because reading_ holds back the write.
    SpinEditTitleHeight->setValue(qBound(0, Grid->TitleHeight(), 100));
    SpinEditTitleLines->setValue(qBound(0, Grid->TitleLines(), 100));
    SpinEditRowHeight->setValue(qBound(0, Grid->RowHeight(), 100));
    SpinEditFooterRowCount->setValue(qBound(0, Grid->FooterRowCount(), 100));
    // Without footer rows there is nothing to set up, so the whole footer group is hidden.
    GroupBoxFooters->setVisible(Grid->FooterRowCount() > 0);
    showFont(PanelGridFont, Grid->GridFont());
    showFont(PanelGridTitleFont, Grid->TitleFont());
    showFont(PanelFooterFont, Grid->FooterFont());
    showColor(PanelGridColor, Grid->Color());
    showColor(PanelGridFixedColor, Grid->FixedColor());
    showColor(PanelEvenRowColor, Grid->EvenRowColor());
    showColor(PanelOddRowColor, Grid->OddRowColor());
    showColor(PanelFooterColor, Grid->FooterColor());
    reading_ = false;
}

// ---------------------------------------------------------------------------
// Grid-level settings
// ---------------------------------------------------------------------------
void TFormGridStyleSet::CheckBoxDBGridVisibleClick()
{
    // Hiding needs no more than the settings write and ApplyLook. Showing a detail grid also has
    // to bring back the page it sits on and make room for it.
    if (!Grid)
        return;
    const QString t = GridName();
    DataMdl->Node().SetMainDBGridVisible(t, ViewName(), CheckBoxDBGridVisible->isChecked());
    ApplyLook();
    if (t != kMaster && CheckBoxDBGridVisible->isChecked()) {
        // The detail page shows again, under a main grid of 100 pixels.
        MainFrame& m = mainForm();
        // The grid is expected to sit directly on its tab page; if the parent is not a page of the
        // control, the tab step is skipped.
        QWidget* page = Grid->parentWidget();
        const int index = m.PageControlDetailTable->indexOf(page);
        if (index >= 0)
            m.PageControlDetailTable->setTabVisible(index, true);
        m.PageControlDetailTable->setVisible(true);
        // With a splitter 600 pixels high the sizes are 100 and 500. At 120 the second part would
        // be 20, so the lower limit gives it 50 and the splitter shares out what is missing.
        m.Splitter2->setSizes({100, qMax(50, m.Splitter2->height() - 100)});
    }
}

namespace {
// A write of the edited grid's settings: `write` gets `set(accessor, value)`,
// which writes under the grid's address; the grid then shows the tree.
template <class Write>
void gridWrite(TFormGridStyleSet& d, Write write)
{
    if (!d.Grid)
        return;
    // `setter` is a pointer to a member function of CurrentNode. `write` may call it several
    // times, as writeFont does with four values, and the look is still applied once at the end.
    write([&d](auto setter, auto value) { (DataMdl->Node().*setter)(d.GridName(), d.ViewName(), value); });
    d.ApplyLook();
}

// The same for the chosen column; `write` also gets the column.
template <class Write>
void columnWrite(TFormGridStyleSet& d, Write write)
{
    // The column is looked up at each write, so no pointer to it is held between two events.
    // Without a chosen column nothing is written.
    TColumnEh* c = d.FindMainGridCurCol();
    if (!c)
        return;
    const QString field = c->FieldName();
    write(*c, [&d, &field](auto setter, auto value) { (DataMdl->Node().*setter)(d.GridName(), d.ViewName(), field, value); });
    d.ApplyLook();
}

// The same for the chosen footer row of the chosen column.
template <class Write>
void footerWrite(TFormGridStyleSet& d, Write write)
{
    TColumnEh* c = d.FindMainGridCurCol();
    const int row = d.ComboBoxFooterRowNo->currentIndex();
    // The index is -1 while no footer row is chosen.
    if (!c || row < 0)
        return;
    const QString field = c->FieldName();
    // A copy, with defaults for a row the column has no footer for yet: with one footer and row
    // index 1 chosen, `write` gets an empty footer and the settings still go under row 1.
    const TColumnFooterEh footer = row < int(c->Footers().size()) ? c->Footers()[size_t(row)] : TColumnFooterEh();
    write(footer, [&d, &field, row](auto setter, auto value) {
        (DataMdl->Node().*setter)(d.GridName(), d.ViewName(), field, row, value);
    });
    d.ApplyLook();
}

// Writes a font through four accessors (colour, name, size, styles).
template <class Set, class C, class N, class S, class St>
void writeFont(Set set, const QFont& f, qint32 color, C setColor, N setName, S setSize, St setStyle)
{
    set(setColor, color);
    set(setName, familyOf(f));
    set(setSize, f.pointSize());
    set(setStyle, stylesOf(f));
}
}  // namespace

void TFormGridStyleSet::CheckBoxGridBorderClick()
{
    // The border is set on the live grid first, and the value stored is the one the grid then
    // reports.
    if (Grid)
        Grid->SetBorderStyle(CheckBoxGridBorder->isChecked());
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridBorderStyle, Grid->BorderStyle()); });
}

void TFormGridStyleSet::CheckBoxShowNoClick()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridShowNo, CheckBoxShowNo->isChecked()); });
}

void TFormGridStyleSet::CheckBoxShowColLinesClick()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridShowColLines, CheckBoxShowColLines->isChecked()); });
}

void TFormGridStyleSet::CheckBoxShowRowLinesClick()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridShowRowLines, CheckBoxShowRowLines->isChecked()); });
}

void TFormGridStyleSet::CheckBoxDBGridReadOnlyClick()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridReadOnly, CheckBoxDBGridReadOnly->isChecked()); });
}

void TFormGridStyleSet::CheckBoxConfirmDeleteClick()
{
    // The navigator keeps a flag of its own, and ReadCurDbGridPro reads that one first, so it has
    // to change along with the stored setting.
    if (Navigator)
        Navigator->ConfirmDelete = CheckBoxConfirmDelete->isChecked();
    gridWrite(*this,
              [this](auto set) { set(&CurrentNode::SetMainDBGridConfirmDelete, CheckBoxConfirmDelete->isChecked()); });
}

void TFormGridStyleSet::CheckBoxMultTitleClick()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridMultTitle, CheckBoxMultTitle->isChecked()); });
}

void TFormGridStyleSet::SpinEditTitleHeightChange()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridTitleHeight, SpinEditTitleHeight->value()); });
}

void TFormGridStyleSet::SpinEditTitleLinesChange()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridTitleLines, SpinEditTitleLines->value()); });
}

void TFormGridStyleSet::SpinEditRowHeightChange()
{
    gridWrite(*this, [this](auto set) { set(&CurrentNode::SetMainDBGridRowHeight, SpinEditRowHeight->value()); });
}

void TFormGridStyleSet::SpinEditFooterRowCountChange()
{
    if (!Grid)
        return;
    // The spin box already holds the new number, so the old one is taken from the grid.
    const int old = Grid->FooterRowCount();
    const int wanted = SpinEditFooterRowCount->value();
    GroupBoxFooters->setVisible(old > 0);
    if (wanted == old)
        return;
    // Going from 3 rows to 1 would lose the settings of rows 2 and 3, so the user is asked; going
    // up loses nothing and is done without a question.
    if (wanted < old &&
        MessageBox(QStringLiteral("减少汇总行数,超过设定行数的汇总信息将被清除，继续吗？"), QStringLiteral("减少汇总行数提示"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // Blocking the signals keeps the restored number from being handled as another change.
        const QSignalBlocker block(SpinEditFooterRowCount);
        SpinEditFooterRowCount->setValue(old);
        return;
    }
    // The footers beyond the new count go, new ones are added (the look
    // applied from the tree resizes every column's footers).
    DataMdl->Node().SetMainDBGridFooterRowCount(GridName(), ViewName(), wanted);
    // The look comes first: the lines below read the row count and the footers from the grid,
    // which has the new ones after this call.
    ApplyLook();
    GroupBoxFooters->setVisible(Grid->FooterRowCount() > 0);
    // The list of footer rows depends on the count and is built again for the chosen column.
    FieldCombChange();
}

// The shared course of the five grid colours. `live` reads the colour from the grid, `setter`
// stores it, and `fallback` stands for an unset colour both when the picker opens and when the
// result is written.
void TFormGridStyleSet::pickGridColor(QLabel* shape, QColor (TDBGridEh::*live)() const, qint32 fallback,
                                      void (CurrentNode::*setter)(const QString&, const QString&, int))
{
    gridWrite(*this, [&](auto set) {
        // An unset colour starts the picker at the fallback. Whatever the picker gives back is
        // stored, after a cancel too.
        const QColor now = (Grid->*live)();
        set(setter, colorValue(pickColor(now.isValid() ? now : TColorToQColor(fallback)), fallback));
    });
    // gridWrite has applied the look by now, so the shape shows what the grid took over and not
    // just what was picked. The grid is tested again because gridWrite leaves quietly without one.
    if (Grid)
        showColor(shape, (Grid->*live)());
}

void TFormGridStyleSet::PanelGridColorMouseUp()
{
    pickGridColor(PanelGridColor, &TDBGridEh::Color, 16777215, &CurrentNode::SetMainDBGridColor);
}

void TFormGridStyleSet::PanelGridFixedColorMouseUp()
{
    pickGridColor(PanelGridFixedColor, &TDBGridEh::FixedColor, clBtnFace, &CurrentNode::SetMainDBGridFixedColor);
}

void TFormGridStyleSet::PanelEvenRowColorMouseUp()
{
    pickGridColor(PanelEvenRowColor, &TDBGridEh::EvenRowColor, clBtnFace, &CurrentNode::SetMainDBGridEvenRowColor);
}

void TFormGridStyleSet::PanelOddRowColorMouseUp()
{
    pickGridColor(PanelOddRowColor, &TDBGridEh::OddRowColor, clBtnFace, &CurrentNode::SetMainDBGridOddRowColor);
}

void TFormGridStyleSet::PanelFooterColorMouseUp()
{
    pickGridColor(PanelFooterColor, &TDBGridEh::FooterColor, clBtnFace, &CurrentNode::SetMainDBGridFooterColor);
}

void TFormGridStyleSet::PanelGridFontClick()
{
    gridWrite(*this, [this](auto set) {
        // A QFont carries no colour, so the grid's present font colour is written along with the
        // picked family, size and styles. The title and footer fonts below are handled the same
        // way.
        writeFont(set, pickFont(Grid->GridFont()), colorValue(Grid->FontColor(), 0), &CurrentNode::SetMainDBGridFontColor,
                  &CurrentNode::SetMainDBGridFontName, &CurrentNode::SetMainDBGridFontSize,
                  &CurrentNode::SetMainDBGridFontStyle);
    });
    if (Grid)
        showFont(PanelGridFont, Grid->GridFont());
}

void TFormGridStyleSet::PanelGridTitleFontClick()
{
    gridWrite(*this, [this](auto set) {
        writeFont(set, pickFont(Grid->TitleFont()), colorValue(Grid->TitleFontColor(), 0),
                  &CurrentNode::SetMainDBGridTitleFontColor, &CurrentNode::SetMainDBGridTitleFontName,
                  &CurrentNode::SetMainDBGridTitleFontSize, &CurrentNode::SetMainDBGridTitleFontStyle);
    });
    if (Grid)
        showFont(PanelGridTitleFont, Grid->TitleFont());
}

void TFormGridStyleSet::PanelFooterFontClick()
{
    gridWrite(*this, [this](auto set) {
        writeFont(set, pickFont(Grid->FooterFont()), colorValue(Grid->FooterFontColor(), 0),
                  &CurrentNode::SetMainDBGridFooterFontColor, &CurrentNode::SetMainDBGridFooterFontName,
                  &CurrentNode::SetMainDBGridFooterFontSize, &CurrentNode::SetMainDBGridFooterFontStyle);
    });
    if (Grid)
        showFont(PanelFooterFont, Grid->FooterFont());
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------
QString TFormGridStyleSet::fieldName() const
{
    // The text counts just when an entry is chosen; otherwise the result is empty and
    // FindMainGridCurCol finds no column.
    return FieldComb->currentIndex() >= 0 ? FieldComb->currentText() : QString();
}

// Despite its name this searches the grid being edited, master or detail. It gives the first
// column of the chosen field, and null without a grid, a choice or a match; callers have to test
// for that.
TColumnEh* TFormGridStyleSet::FindMainGridCurCol() const
{
    const QString field = fieldName();
    if (!Grid || field.isEmpty())
        return nullptr;
    for (int i = 0; i < Grid->Columns.Count(); ++i)
        if (Grid->Columns[i]->FieldName() == field)
            return Grid->Columns[i];
    return nullptr;
}

namespace {
TDataSet* gridDataSet(const QString& t)
{
    return t == kMaster ? static_cast<TDataSet*>(DataMdl->Tabledoc) : FindDetailDataSet(t);
}

// A missing or closed data set, or a field it does not have, gives ftUnknown, for which
// takesDisplayFormat says no.
TFieldType fieldTypeOf(const QString& t, const QString& field)
{
    TDataSet* ds = gridDataSet(t);
    const TField* f = ds && ds->Active() ? ds->FindField(field) : nullptr;
    return f ? f->DataType() : ftUnknown;
}
}  // namespace

void TFormGridStyleSet::FieldCombChange()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    // The column's values are shown and not entered, so the handlers stay quiet until the flag is
    // cleared at the end.
    reading_ = true;
    CheckBoxColReadOnly->setChecked(c->ReadOnly());
    EditColWidth->setText(QString::number(c->Width()));
    EditColCaption->setText(c->TitleText());
    EditMask->setText(c->EditMask());
    // The mask counts as untouched until the user types in it; EditMaskExit goes by this flag and
    // writes nothing for a mask that was merely shown.
    EditMask->setModified(false);
    if (takesDisplayFormat(fieldTypeOf(GridName(), c->FieldName())))
        EditMaskDisp->setText(c->DisplayFormat());
    const int rows = Grid->FooterRowCount();
    if (rows > 0) {
        QStringList items;
        // The labels count from 1 and the indexes from 0, so the first label stands for footer
        // index 0.
        for (int i = 1; i <= rows; ++i)
            items << QStringLiteral("第%1行").arg(i);
        SetComboItems(ComboBoxFooterRowNo, items);
        // Setting the index in code sends no activated signal, so the first row's controls are
        // filled by the call below.
        ComboBoxFooterRowNo->setCurrentIndex(0);
        fillFooterRow();
    }
    reading_ = false;
}

void TFormGridStyleSet::ButtonColColorClick()
{
    columnWrite(*this, [](TColumnEh& c, auto set) {
        const QColor color = pickColor(c.Color().isValid() ? c.Color() : TColorToQColor(16777215));
        set(&CurrentNode::SetMainDBGridColsColor, colorValue(color, 16777215));
    });
}

void TFormGridStyleSet::CheckBoxColReadOnlyClick()
{
    columnWrite(*this, [this](TColumnEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsReadOnly, CheckBoxColReadOnly->isChecked());
    });
}

void TFormGridStyleSet::EditColWidthChange()
{
    bool ok = false;
    const int width = EditColWidth->text().trimmed().toInt(&ok);
    // An emptied field is no number; the column keeps its width while the user is still typing.
    if (!ok)
        return;
    columnWrite(*this, [width](TColumnEh& c, auto set) {
        // The width goes to the live column first and is read back, so if the column adjusts it,
        // the adjusted width is the one stored.
        c.SetWidth(width);
        set(&CurrentNode::SetMainDBGridColsWidth, c.Width());
    });
}

void TFormGridStyleSet::ButtonTitleColorClick()
{
    columnWrite(*this, [this](TColumnEh& c, auto set) {
        // A column title without a colour of its own looks like the grid's fixed cells, so the
        // picker starts there, and at clBtnFace when that is unset too.
        const QColor live = c.Title().Color.isValid() ? c.Title().Color : Grid->FixedColor();
        const QColor color = pickColor(live.isValid() ? live : TColorToQColor(clBtnFace));
        set(&CurrentNode::SetMainDBGridColsTitleColor, colorValue(color, clBtnFace));
    });
}

void TFormGridStyleSet::EditColCaptionChange()
{
    columnWrite(*this, [this](TColumnEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsTitleCaption, EditColCaption->text());
    });
}

void TFormGridStyleSet::EditMaskExit()
{
    // Called on losing the focus and again from ButtonOKClick; the modified flag makes the second
    // call do nothing when the first has stored the mask.
    if (!EditMask->isModified())
        return;
    columnWrite(*this, [this](TColumnEh&, auto set) { set(&CurrentNode::SetMainDBGridColsEditMask, EditMask->text()); });
    EditMask->setModified(false);
}

void TFormGridStyleSet::EditMaskDispChange()
{
    TColumnEh* c = FindMainGridCurCol();
    // A text field, for example, takes no display format, so what is typed here for it is not
    // stored.
    if (!c || !takesDisplayFormat(fieldTypeOf(GridName(), c->FieldName())))
        return;
    columnWrite(*this, [this](TColumnEh&, auto set) { set(&CurrentNode::SetMainDBGridColsDispMask, EditMaskDisp->text()); });
}

void TFormGridStyleSet::ButtonColFontClick()
{
    columnWrite(*this, [this](TColumnEh& c, auto set) {
        // A column without its own font starts from the grid's. The write stores all four font
        // settings for the column, even if just the size was changed.
        writeFont(set, pickFont(c.Font().value_or(Grid->GridFont())), colorValue(c.FontColor(), 0),
                  &CurrentNode::SetMainDBGridColsFontColor, &CurrentNode::SetMainDBGridColsFontName,
                  &CurrentNode::SetMainDBGridColsFontSize, &CurrentNode::SetMainDBGridColsFontStyle);
    });
}

void TFormGridStyleSet::ButtonColTitleFontClick()
{
    columnWrite(*this, [this](TColumnEh& c, auto set) {
        // As with the column's font, a title without a font of its own starts from the grid's
        // title font.
        writeFont(set, pickFont(c.Title().Font.value_or(Grid->TitleFont())), colorValue(c.Title().FontColor, 0),
                  &CurrentNode::SetMainDBGridColsTitleFontColor, &CurrentNode::SetMainDBGridColsTitleFontName,
                  &CurrentNode::SetMainDBGridColsTitleFontSize, &CurrentNode::SetMainDBGridColsTitleFontStyle);
    });
}

void TFormGridStyleSet::ButtonColProResetClick()
{
    // Resets the live column by hand and then removes its stored settings. ApplyLook is not called
    // here, so without the setters below the old look would stay on the screen.
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    // The column takes the grid's look again (its width stays).
    c->SetColor(Grid->Color());
    c->SetReadOnly(Grid->ReadOnly());
    c->SetTitleCaption(c->FieldName());
    c->SetTitleColor(Grid->FixedColor());
    c->SetTitleFont(Grid->TitleFont());
    c->SetFont(Grid->GridFont());
    // The column's controls show its reset values.
    reading_ = true;
    CheckBoxColReadOnly->setChecked(c->ReadOnly());
    EditColWidth->setText(QString::number(c->Width()));
    EditColCaption->setText(c->TitleText());
    EditMask->setText(c->EditMask());
    EditMask->setModified(false);
    reading_ = false;
    // The column's stored entry goes, footers included: the parent of any
    // of its settings is the column's node.
    const QString t = GridName();
    const QString v = ViewName();
    TTreeNode* column = nullptr;
    // Finding any one setting is enough to reach the column's node. For a column with just a
    // stored width, "Color" and "ReadOnly" give null, and "Width" gives the node whose parent is
    // wanted.
    const QStringList keys = {"Color",          "ReadOnly",      "Width",          "TitleColor",  "TitleCaption",
                              "FontColor",      "FontName",      "FontSize",       "FontStyles",  "TitleFontColor",
                              "TitleFontName",  "TitleFontSize", "TitleFontStyles", "EditMask",   "DispMask",
                              "FooterSets"};
    for (const QString& key : keys)
        if (TTreeNode* p = DataMdl->Node().GetMainDBGridColsProNodeForRead(t, v, c->FieldName(), key)) {
            column = p->Parent();
            break;
        }
    // A column without stored settings has no node to delete.
    if (column)
        TreeDBGridPro()->Items()->Delete(column);
}

// ---------------------------------------------------------------------------
// Footers
// ---------------------------------------------------------------------------
int TFormGridStyleSet::footerRow() const
{
    // The result is -1 while no row is chosen; fillFooterRow then leaves the controls alone.
    return ComboBoxFooterRowNo->currentIndex();
}

void TFormGridStyleSet::fillFooterRow()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    // The grid may have more footer rows than the column has footers; such a row leaves the
    // controls as they are.
    if (!c || row < 0 || row >= int(c->Footers().size()))
        return;
    // The flag is put back to its earlier value instead of being cleared, since FieldCombChange
    // calls this in the middle of its own filling and still needs it set.
    const bool wasReading = reading_;
    reading_ = true;
    const TColumnFooterEh& ft = c->Footers()[size_t(row)];
    ComboBoxValueType->setCurrentIndex(int(ft.ValueType));
    EditStringValue->setText(ft.Value);
    EditFootersEditMaskDisp->setText(ft.DisplayFormat);
    CheckBoxEndEllipsis->setChecked(ft.EndEllipsis);
    CheckBoxWordWrap->setChecked(ft.WordWrap);
    // A footer without an alignment of its own shows no entry at all, which differs from left,
    // index 0.
    int alignment = -1;
    if (ft.Alignment) {
        // The vertical bits are masked out first. AlignRight | AlignVCenter gives 1, AlignHCenter
        // gives 2, and anything else counts as left.
        const Qt::Alignment a = *ft.Alignment & Qt::AlignHorizontal_Mask;
        alignment = (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
    }
    ComboBoxFootersAlignment->setCurrentIndex(alignment);
    showFont(PanelFootersFont, ft.Font.value_or(Grid->FooterFont()));
    showColor(ShapeFootersColor, ft.Color);
    SelectComboText(ComboBoxSepcFieldName, ft.FieldName);
    reading_ = wasReading;
}

void TFormGridStyleSet::ComboBoxFooterRowNoChange()
{
    fillFooterRow();
}

void TFormGridStyleSet::ComboBoxValueTypeChange()
{
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        // The index is the value type itself. For static text the present text is stored in the
        // same write, so the footer has its text as soon as the type changes.
        const int type = ComboBoxValueType->currentIndex();
        set(&CurrentNode::SetMainDBGridColsFootersValueType, type);
        if (type == fvtStaticText)
            set(&CurrentNode::SetMainDBGridColsFootersStaticText, EditStringValue->text());
    });
}

void TFormGridStyleSet::EditStringValueChange()
{
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersStaticText, EditStringValue->text());
    });
}

void TFormGridStyleSet::EditFootersEditMaskDispChange()
{
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersDisplayFormat, EditFootersEditMaskDisp->text());
    });
}

void TFormGridStyleSet::CheckBoxEndEllipsisClick()
{
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersEndEllipsis, CheckBoxEndEllipsis->isChecked());
    });
}

void TFormGridStyleSet::CheckBoxWordWrapClick()
{
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersWordWrap, CheckBoxWordWrap->isChecked());
    });
}

void TFormGridStyleSet::ComboBoxFootersAlignmentChange()
{
    // Index -1 means that no alignment is chosen, and it is not a value to store.
    if (ComboBoxFootersAlignment->currentIndex() < 0)
        return;
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersAlignment, ComboBoxFootersAlignment->currentIndex());
    });
}

void TFormGridStyleSet::PanelFootersFontClick()
{
    footerWrite(*this, [this](const TColumnFooterEh& ft, auto set) {
        writeFont(set, pickFont(ft.Font.value_or(Grid->FooterFont())), colorValue(ft.FontColor, 0),
                  &CurrentNode::SetMainDBGridColsFootersFontColor, &CurrentNode::SetMainDBGridColsFootersFontName,
                  &CurrentNode::SetMainDBGridColsFootersFontSize, &CurrentNode::SetMainDBGridColsFootersFontStyle);
    });
    // The font sample is refreshed from the footer after the look has been applied, not from the
    // picked font.
    fillFooterRow();
}

void TFormGridStyleSet::ShapeFootersColorMouseUp()
{
    // A footer colour may stay unset: the picker starts from the invalid colour, and if it is
    // cancelled, clNone is stored.
    footerWrite(*this, [](const TColumnFooterEh& ft, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersColor, colorValue(pickColor(ft.Color), clNone));
    });
    fillFooterRow();
}

void TFormGridStyleSet::ComboBoxSepcFieldNameChange()
{
    if (ComboBoxSepcFieldName->currentIndex() < 0)
        return;
    footerWrite(*this, [this](const TColumnFooterEh&, auto set) {
        set(&CurrentNode::SetMainDBGridColsFootersFieldName, ComboBoxSepcFieldName->currentText());
    });
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
void TFormGridStyleSet::ButtonOKClick()
{
    // The dialog can be confirmed while the cursor is still in the edit mask, for instance with
    // the Enter key. The pending mask has to be in the tree before the tree is saved.
    EditMaskExit();
    // A failed save keeps the dialog open with closed_ still false, so a later cancel still
    // restores the node.
    if (!DataMdl->Node().SaveNodeSettingsTree(TreeDBGridPro()))
        return;
    closed_ = true;
    accept();
}

void TFormGridStyleSet::ButtonCancelClick()
{
    reject();
}

void TFormGridStyleSet::FormClose()
{
    // This is set on both ways out, before the test below, so a cancelled dialog marks the library
    // as well.
    SystemInfo.LibModified = true;
    if (closed_)
        return;
    // Set before the node is opened again, so another call to this method returns early instead of
    // opening it twice.
    closed_ = true;
    // The node opens again from its stored settings.
    GuardedCall([] { ReopenSelectedNode(*MainFormFrame()); });
}
