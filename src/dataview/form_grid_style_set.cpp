#include "dataview/form_grid_style_set.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/db_navigator.h"
#include "dataview/node_settings_ui.h"
#include "dataview/node_staging.h"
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

const QString kMaster = QStringLiteral("(主表)");

TMainForm& mainForm()
{
    return *MainForm;
}

// A stored colour for a live one; an unset live colour is the key's default.
qint32 colorValue(const QColor& live, qint32 fallback)
{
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

QFont pickFont(const QFont& current)
{
    QFont f = current;
    Dialogs().chooseFont(f);
    return f;
}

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
    return f.families().value(0, f.family());
}

void showColor(QLabel* shape, const QColor& color)
{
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
    return t == ftInteger || t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftAutoInc || t == ftDateTime;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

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
    s->setRange(0, 100);
    return s;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

template <class F>
auto guarded(F f)
{
    return [f] { GuardedCall(f); };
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
    CheckBoxDBGridVisible = makeCheck(gridPage, "CheckBoxDBGridVisible", QStringLiteral("表格显示可见"));
    CheckBoxGridBorder = makeCheck(gridPage, "CheckBoxGridBorder", QStringLiteral("表格边框显示"));
    CheckBoxShowNo = makeCheck(gridPage, "CheckBoxShowNo", QStringLiteral("显示记录序号"));
    CheckBoxShowColLines = makeCheck(gridPage, "CheckBoxShowColLines", QStringLiteral("显示列线"));
    CheckBoxShowRowLines = makeCheck(gridPage, "CheckBoxShowRowLines", QStringLiteral("显示行线"));
    CheckBoxDBGridReadOnly = makeCheck(gridPage, "CheckBoxDBGridReadOnly", QStringLiteral("信息内容只读"));
    CheckBoxConfirmDelete = makeCheck(gridPage, "CheckBoxConfirmDelete", QStringLiteral("记录删除时确认"));
    CheckBoxMultTitle = makeCheck(gridPage, "CheckBoxMultTitle", QStringLiteral("多行标题"));
    const QList<QCheckBox*> checks = {CheckBoxDBGridVisible, CheckBoxGridBorder,   CheckBoxShowNo,
                                      CheckBoxShowColLines,  CheckBoxShowRowLines, CheckBoxDBGridReadOnly,
                                      CheckBoxConfirmDelete, CheckBoxMultTitle};
    for (int i = 0; i < checks.size(); ++i)
        g->addWidget(checks[i], i / 2, i % 2);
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
    ButtonColColor = makeButton(colPage, "ButtonColColor", QStringLiteral("列颜色"));
    ButtonTitleColor = makeButton(colPage, "ButtonTitleColor", QStringLiteral("标题颜色"));
    CheckBoxColReadOnly = makeCheck(colPage, "CheckBoxColReadOnly", QStringLiteral("列内容只读"));
    c->addWidget(ButtonColColor, 1, 0);
    c->addWidget(ButtonTitleColor, 1, 1);
    c->addWidget(CheckBoxColReadOnly, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("列宽度"), colPage), 2, 0);
    EditColWidth = new QLineEdit(colPage);
    EditColWidth->setObjectName(QStringLiteral("EditColWidth"));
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
    EditMask->installEventFilter(this);
    c->addWidget(EditMask, 3, 1);
    c->addWidget(new QLabel(QStringLiteral("显示格式"), colPage), 3, 2);
    EditMaskDisp = new QLineEdit(colPage);
    EditMaskDisp->setObjectName(QStringLiteral("EditMaskDisp"));
    c->addWidget(EditMaskDisp, 3, 3);
    ButtonColFont = makeButton(colPage, "ButtonColFont", QStringLiteral("当前列字体属性"));
    ButtonColTitleFont = makeButton(colPage, "ButtonColTitleFont", QStringLiteral("当前列标题字体属性"));
    ButtonColProReset = makeButton(colPage, "ButtonColProReset", QStringLiteral("取消当前列属性设置"));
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
    ComboBoxValueType->addItems({"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
    f->addWidget(ComboBoxValueType, 1, 1);
    EditStringValue = new QLineEdit(GroupBoxFooters);
    EditStringValue->setObjectName(QStringLiteral("EditStringValue"));
    f->addWidget(EditStringValue, 1, 2, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("显示格式"), GroupBoxFooters), 2, 0);
    EditFootersEditMaskDisp = new QLineEdit(GroupBoxFooters);
    EditFootersEditMaskDisp->setObjectName(QStringLiteral("EditFootersEditMaskDisp"));
    f->addWidget(EditFootersEditMaskDisp, 2, 1);
    CheckBoxEndEllipsis = makeCheck(GroupBoxFooters, "CheckBoxEndEllipsis", QStringLiteral("省略显示"));
    CheckBoxWordWrap = makeCheck(GroupBoxFooters, "CheckBoxWordWrap", QStringLiteral("自动换行（绕排）"));
    f->addWidget(CheckBoxEndEllipsis, 2, 2);
    f->addWidget(CheckBoxWordWrap, 2, 3);
    f->addWidget(new QLabel(QStringLiteral("排列方向"), GroupBoxFooters), 3, 0);
    ComboBoxFootersAlignment = new QComboBox(GroupBoxFooters);
    ComboBoxFootersAlignment->setObjectName(QStringLiteral("ComboBoxFootersAlignment"));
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
    ButtonOK = makeButton(this, "ButtonOK", QStringLiteral("确定"));
    ButtonCancel = makeButton(this, "ButtonCancel", QStringLiteral("取消"));
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    connect(ComboBoxDataSet, &QComboBox::activated, this, guarded([this] { ComboBoxDataSetChange(); }));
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
    for (const auto& [box, handler] : clicks)
        connect(box, &QCheckBox::clicked, this, [this, handler = handler] {
            if (!reading_)
                GuardedCall([this, handler] { (this->*handler)(); });
        });
    const std::pair<QSpinBox*, void (TFormGridStyleSet::*)()> spinsChanged[] = {
        {SpinEditTitleHeight, &TFormGridStyleSet::SpinEditTitleHeightChange},
        {SpinEditTitleLines, &TFormGridStyleSet::SpinEditTitleLinesChange},
        {SpinEditRowHeight, &TFormGridStyleSet::SpinEditRowHeightChange},
        {SpinEditFooterRowCount, &TFormGridStyleSet::SpinEditFooterRowCountChange},
    };
    for (const auto& [spin, handler] : spinsChanged)
        connect(spin, &QSpinBox::valueChanged, this, [this, handler = handler] {
            if (!reading_)
                GuardedCall([this, handler] { (this->*handler)(); });
        });
    const std::pair<QPushButton*, void (TFormGridStyleSet::*)()> buttons[] = {
        {ButtonColColor, &TFormGridStyleSet::ButtonColColorClick},
        {ButtonTitleColor, &TFormGridStyleSet::ButtonTitleColorClick},
        {ButtonColFont, &TFormGridStyleSet::ButtonColFontClick},
        {ButtonColTitleFont, &TFormGridStyleSet::ButtonColTitleFontClick},
        {ButtonColProReset, &TFormGridStyleSet::ButtonColProResetClick},
        {ButtonOK, &TFormGridStyleSet::ButtonOKClick},
        {ButtonCancel, &TFormGridStyleSet::ButtonCancelClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            GuardedCall([this, handler] { (this->*handler)(); });
        });
    const std::pair<QComboBox*, void (TFormGridStyleSet::*)()> combos[] = {
        {FieldComb, &TFormGridStyleSet::FieldCombChange},
        {ComboBoxFooterRowNo, &TFormGridStyleSet::ComboBoxFooterRowNoChange},
        {ComboBoxValueType, &TFormGridStyleSet::ComboBoxValueTypeChange},
        {ComboBoxFootersAlignment, &TFormGridStyleSet::ComboBoxFootersAlignmentChange},
        {ComboBoxSepcFieldName, &TFormGridStyleSet::ComboBoxSepcFieldNameChange},
    };
    for (const auto& [combo, handler] : combos)
        connect(combo, &QComboBox::activated, this, [this, handler = handler] {
            if (!reading_)
                GuardedCall([this, handler] { (this->*handler)(); });
        });
    const std::pair<QLineEdit*, void (TFormGridStyleSet::*)()> edits[] = {
        {EditColWidth, &TFormGridStyleSet::EditColWidthChange},
        {EditColCaption, &TFormGridStyleSet::EditColCaptionChange},
        {EditMaskDisp, &TFormGridStyleSet::EditMaskDispChange},
        {EditStringValue, &TFormGridStyleSet::EditStringValueChange},
        {EditFootersEditMaskDisp, &TFormGridStyleSet::EditFootersEditMaskDispChange},
    };
    for (const auto& [edit, handler] : edits)
        connect(edit, &QLineEdit::textEdited, this, [this, handler = handler] {
            if (!reading_)
                GuardedCall([this, handler] { (this->*handler)(); });
        });
}

TFormGridStyleSet::~TFormGridStyleSet()
{
    if (FormGridStyleSet == this)
        FormGridStyleSet = nullptr;
}

bool TFormGridStyleSet::eventFilter(QObject* watched, QEvent* event)
{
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
                return true;
            }
    }
    if (watched == EditMask && event->type() == QEvent::FocusOut)
        GuardedCall([this] { EditMaskExit(); });
    return QDialog::eventFilter(watched, event);
}

QString TFormGridStyleSet::GridName() const
{
    return ComboBoxDataSet->currentText();
}

QString TFormGridStyleSet::ViewName() const
{
    return mainForm().GridViewName();
}

void TFormGridStyleSet::applyLook()
{
    mainForm().SetDBGridPro(GridName());
}

// ---------------------------------------------------------------------------
// Showing and choosing the grid
// ---------------------------------------------------------------------------
void TFormGridStyleSet::FormShow()
{
    QStringList items{kMaster};
    const int count = mainForm().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        items << mainForm().GetCurDetailTablesName(i);
    SetComboItems(ComboBoxDataSet, items);
    SelectComboText(ComboBoxDataSet, kMaster);
    ComboBoxDataSetChange();
}

void TFormGridStyleSet::ComboBoxDataSetChange()
{
    const QString t = GridName();
    if (t == kMaster) {
        Grid = mainForm().DBGridDocs;
        Navigator = mainForm().DBNavigatorDoc;
    } else {
        Grid = mainForm().GetCurDetailTablesDBGrid(t);
        Navigator = mainForm().GetCurDetailTablesDBNavigator(t);
    }
    PageControlGridStyleSet->setEnabled(Grid != nullptr);
    if (Grid)
        ReadCurDbGridPro();
}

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
    CheckBoxDBGridVisible->setChecked(!Grid->isHidden());
    CheckBoxShowNo->setChecked(Grid->OptionsEh() & dghShowRecNo);
    CheckBoxMultTitle->setChecked(Grid->UseMultiTitle());
    CheckBoxConfirmDelete->setChecked(Navigator ? Navigator->ConfirmDelete : (Grid->Options() & dgConfirmDelete));
    SpinEditTitleHeight->setValue(qBound(0, Grid->TitleHeight(), 100));
    SpinEditTitleLines->setValue(qBound(0, Grid->TitleLines(), 100));
    SpinEditRowHeight->setValue(qBound(0, Grid->RowHeight(), 100));
    SpinEditFooterRowCount->setValue(qBound(0, Grid->FooterRowCount(), 100));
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
    if (!Grid)
        return;
    const QString t = GridName();
    mainForm().SetMainDBGridVisible(t, ViewName(), CheckBoxDBGridVisible->isChecked());
    applyLook();
    if (t != kMaster && CheckBoxDBGridVisible->isChecked()) {
        // The detail page shows again, under a main grid of 100 pixels.
        TMainForm& m = mainForm();
        QWidget* page = Grid->parentWidget();
        const int index = m.PageControlDetailTable->indexOf(page);
        if (index >= 0)
            m.PageControlDetailTable->setTabVisible(index, true);
        m.PageControlDetailTable->setVisible(true);
        m.Splitter2->setSizes({100, qMax(50, m.Splitter2->height() - 100)});
    }
}

void TFormGridStyleSet::CheckBoxGridBorderClick()
{
    if (!Grid)
        return;
    Grid->SetBorderStyle(CheckBoxGridBorder->isChecked());
    mainForm().SetMainDBGridBorderStyle(GridName(), ViewName(), Grid->BorderStyle());
    applyLook();
}

void TFormGridStyleSet::CheckBoxShowNoClick()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridShowNo(GridName(), ViewName(), CheckBoxShowNo->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxShowColLinesClick()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridShowColLines(GridName(), ViewName(), CheckBoxShowColLines->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxShowRowLinesClick()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridShowRowLines(GridName(), ViewName(), CheckBoxShowRowLines->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxDBGridReadOnlyClick()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridReadOnly(GridName(), ViewName(), CheckBoxDBGridReadOnly->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxConfirmDeleteClick()
{
    if (!Grid)
        return;
    if (Navigator)
        Navigator->ConfirmDelete = CheckBoxConfirmDelete->isChecked();
    mainForm().SetMainDBGridConfirmDelete(GridName(), ViewName(), CheckBoxConfirmDelete->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxMultTitleClick()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridMultTitle(GridName(), ViewName(), CheckBoxMultTitle->isChecked());
    applyLook();
}

void TFormGridStyleSet::SpinEditTitleHeightChange()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridTitleHeight(GridName(), ViewName(), SpinEditTitleHeight->value());
    applyLook();
}

void TFormGridStyleSet::SpinEditTitleLinesChange()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridTitleLines(GridName(), ViewName(), SpinEditTitleLines->value());
    applyLook();
}

void TFormGridStyleSet::SpinEditRowHeightChange()
{
    if (!Grid)
        return;
    mainForm().SetMainDBGridRowHeight(GridName(), ViewName(), SpinEditRowHeight->value());
    applyLook();
}

void TFormGridStyleSet::SpinEditFooterRowCountChange()
{
    if (!Grid)
        return;
    const int old = Grid->FooterRowCount();
    const int wanted = SpinEditFooterRowCount->value();
    GroupBoxFooters->setVisible(old > 0);
    if (wanted == old)
        return;
    if (wanted < old &&
        MessageBox(QStringLiteral("减少汇总行数,超过设定行数的汇总信息将被清除，继续吗？"), QStringLiteral("减少汇总行数提示"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        const QSignalBlocker block(SpinEditFooterRowCount);
        SpinEditFooterRowCount->setValue(old);
        return;
    }
    // The footers beyond the new count go, new ones are added (the look
    // applied from the tree resizes every column's footers).
    mainForm().SetMainDBGridFooterRowCount(GridName(), ViewName(), wanted);
    applyLook();
    GroupBoxFooters->setVisible(Grid->FooterRowCount() > 0);
    FieldCombChange();
}

namespace {
// Colour pick of a grid-wide colour: picked from the live colour, written, applied.
template <class Set>
void gridColor(TFormGridStyleSet& form, const QColor& live, qint32 fallback, Set set)
{
    if (!form.Grid)
        return;
    const QColor c = pickColor(live.isValid() ? live : TColorToQColor(fallback));
    set(form.GridName(), form.ViewName(), colorValue(c, fallback));
}
}  // namespace

void TFormGridStyleSet::PanelGridColorMouseUp()
{
    gridColor(*this, Grid ? Grid->Color() : QColor(), 16777215,
              [](const QString& t, const QString& v, int c) { mainForm().SetMainDBGridColor(t, v, c); });
    applyLook();
    if (Grid)
        showColor(PanelGridColor, Grid->Color());
}

void TFormGridStyleSet::PanelGridFixedColorMouseUp()
{
    gridColor(*this, Grid ? Grid->FixedColor() : QColor(), clBtnFace,
              [](const QString& t, const QString& v, int c) { mainForm().SetMainDBGridFixedColor(t, v, c); });
    applyLook();
    if (Grid)
        showColor(PanelGridFixedColor, Grid->FixedColor());
}

void TFormGridStyleSet::PanelEvenRowColorMouseUp()
{
    gridColor(*this, Grid ? Grid->EvenRowColor() : QColor(), clBtnFace,
              [](const QString& t, const QString& v, int c) { mainForm().SetMainDBGridEvenRowColor(t, v, c); });
    applyLook();
    if (Grid)
        showColor(PanelEvenRowColor, Grid->EvenRowColor());
}

void TFormGridStyleSet::PanelOddRowColorMouseUp()
{
    gridColor(*this, Grid ? Grid->OddRowColor() : QColor(), clBtnFace,
              [](const QString& t, const QString& v, int c) { mainForm().SetMainDBGridOddRowColor(t, v, c); });
    applyLook();
    if (Grid)
        showColor(PanelOddRowColor, Grid->OddRowColor());
}

void TFormGridStyleSet::PanelFooterColorMouseUp()
{
    gridColor(*this, Grid ? Grid->FooterColor() : QColor(), clBtnFace,
              [](const QString& t, const QString& v, int c) { mainForm().SetMainDBGridFooterColor(t, v, c); });
    applyLook();
    if (Grid)
        showColor(PanelFooterColor, Grid->FooterColor());
}

void TFormGridStyleSet::PanelGridFontClick()
{
    if (!Grid)
        return;
    const QFont f = pickFont(Grid->GridFont());
    const QString t = GridName();
    const QString v = ViewName();
    mainForm().SetMainDBGridFontColor(t, v, colorValue(Grid->FontColor(), 0));
    mainForm().SetMainDBGridFontName(t, v, familyOf(f));
    mainForm().SetMainDBGridFontSize(t, v, f.pointSize());
    mainForm().SetMainDBGridFontStyle(t, v, stylesOf(f));
    applyLook();
    showFont(PanelGridFont, Grid->GridFont());
}

void TFormGridStyleSet::PanelGridTitleFontClick()
{
    if (!Grid)
        return;
    const QFont f = pickFont(Grid->TitleFont());
    const QString t = GridName();
    const QString v = ViewName();
    mainForm().SetMainDBGridTitleFontColor(t, v, colorValue(Grid->TitleFontColor(), 0));
    mainForm().SetMainDBGridTitleFontName(t, v, familyOf(f));
    mainForm().SetMainDBGridTitleFontSize(t, v, f.pointSize());
    mainForm().SetMainDBGridTitleFontStyle(t, v, stylesOf(f));
    applyLook();
    showFont(PanelGridTitleFont, Grid->TitleFont());
}

void TFormGridStyleSet::PanelFooterFontClick()
{
    if (!Grid)
        return;
    const QFont f = pickFont(Grid->FooterFont());
    const QString t = GridName();
    const QString v = ViewName();
    mainForm().SetMainDBGridFooterFontColor(t, v, colorValue(Grid->FooterFontColor(), 0));
    mainForm().SetMainDBGridFooterFontName(t, v, familyOf(f));
    mainForm().SetMainDBGridFooterFontSize(t, v, f.pointSize());
    mainForm().SetMainDBGridFooterFontStyle(t, v, stylesOf(f));
    applyLook();
    showFont(PanelFooterFont, Grid->FooterFont());
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------
QString TFormGridStyleSet::fieldName() const
{
    return FieldComb->currentIndex() >= 0 ? FieldComb->currentText() : QString();
}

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
    reading_ = true;
    CheckBoxColReadOnly->setChecked(c->ReadOnly());
    EditColWidth->setText(QString::number(c->Width()));
    EditColCaption->setText(c->TitleText());
    EditMask->setText(c->EditMask());
    EditMask->setModified(false);
    if (takesDisplayFormat(fieldTypeOf(GridName(), c->FieldName())))
        EditMaskDisp->setText(c->DisplayFormat());
    const int rows = Grid->FooterRowCount();
    if (rows > 0) {
        QStringList items;
        for (int i = 1; i <= rows; ++i)
            items << QStringLiteral("第%1行").arg(i);
        SetComboItems(ComboBoxFooterRowNo, items);
        ComboBoxFooterRowNo->setCurrentIndex(0);
        fillFooterRow();
    }
    reading_ = false;
}

void TFormGridStyleSet::ButtonColColorClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    const QColor color = pickColor(c->Color().isValid() ? c->Color() : TColorToQColor(16777215));
    mainForm().SetMainDBGridColsColor(GridName(), ViewName(), c->FieldName(), colorValue(color, 16777215));
    applyLook();
}

void TFormGridStyleSet::CheckBoxColReadOnlyClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    mainForm().SetMainDBGridColsReadOnly(GridName(), ViewName(), c->FieldName(), CheckBoxColReadOnly->isChecked());
    applyLook();
}

void TFormGridStyleSet::EditColWidthChange()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    bool ok = false;
    const int width = EditColWidth->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    c->SetWidth(width);
    mainForm().SetMainDBGridColsWidth(GridName(), ViewName(), c->FieldName(), c->Width());
    applyLook();
}

void TFormGridStyleSet::ButtonTitleColorClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    const QColor live = c->Title().Color.isValid() ? c->Title().Color : Grid->FixedColor();
    const QColor color = pickColor(live.isValid() ? live : TColorToQColor(clBtnFace));
    mainForm().SetMainDBGridColsTitleColor(GridName(), ViewName(), c->FieldName(), colorValue(color, clBtnFace));
    applyLook();
}

void TFormGridStyleSet::EditColCaptionChange()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    mainForm().SetMainDBGridColsTitleCaption(GridName(), ViewName(), c->FieldName(), EditColCaption->text());
    applyLook();
}

void TFormGridStyleSet::EditMaskExit()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c || !EditMask->isModified())
        return;
    mainForm().SetMainDBGridColsEditMask(GridName(), ViewName(), c->FieldName(), EditMask->text());
    EditMask->setModified(false);
    applyLook();
}

void TFormGridStyleSet::EditMaskDispChange()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c || !takesDisplayFormat(fieldTypeOf(GridName(), c->FieldName())))
        return;
    mainForm().SetMainDBGridColsDispMask(GridName(), ViewName(), c->FieldName(), EditMaskDisp->text());
    applyLook();
}

void TFormGridStyleSet::ButtonColFontClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    const QFont f = pickFont(c->Font().value_or(Grid->GridFont()));
    const QString t = GridName();
    const QString v = ViewName();
    const QString field = c->FieldName();
    mainForm().SetMainDBGridColsFontColor(t, v, field, colorValue(c->FontColor(), 0));
    mainForm().SetMainDBGridColsFontName(t, v, field, familyOf(f));
    mainForm().SetMainDBGridColsFontSize(t, v, field, f.pointSize());
    mainForm().SetMainDBGridColsFontStyle(t, v, field, stylesOf(f));
    applyLook();
}

void TFormGridStyleSet::ButtonColTitleFontClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    const QFont f = pickFont(c->Title().Font.value_or(Grid->TitleFont()));
    const QString t = GridName();
    const QString v = ViewName();
    const QString field = c->FieldName();
    mainForm().SetMainDBGridColsTitleFontColor(t, v, field, colorValue(c->Title().FontColor, 0));
    mainForm().SetMainDBGridColsTitleFontName(t, v, field, familyOf(f));
    mainForm().SetMainDBGridColsTitleFontSize(t, v, field, f.pointSize());
    mainForm().SetMainDBGridColsTitleFontStyle(t, v, field, stylesOf(f));
    applyLook();
}

void TFormGridStyleSet::ButtonColProResetClick()
{
    TColumnEh* c = FindMainGridCurCol();
    if (!c)
        return;
    // 1. The column takes the grid's look again (its width stays).
    c->SetColor(Grid->Color());
    c->SetReadOnly(Grid->ReadOnly());
    c->SetTitleCaption(c->FieldName());
    c->SetTitleColor(Grid->FixedColor());
    c->SetTitleFont(Grid->TitleFont());
    c->SetFont(Grid->GridFont());
    // 2.
    reading_ = true;
    CheckBoxColReadOnly->setChecked(c->ReadOnly());
    EditColWidth->setText(QString::number(c->Width()));
    EditColCaption->setText(c->TitleText());
    EditMask->setText(c->EditMask());
    EditMask->setModified(false);
    reading_ = false;
    // 3. The column's stored entry goes, footers included: the parent of any
    // of its settings is the column's node.
    TMainForm& m = mainForm();
    const QString t = GridName();
    const QString v = ViewName();
    TTreeNode* column = nullptr;
    const QStringList keys = {"Color",          "ReadOnly",      "Width",          "TitleColor",  "TitleCaption",
                              "FontColor",      "FontName",      "FontSize",       "FontStyles",  "TitleFontColor",
                              "TitleFontName",  "TitleFontSize", "TitleFontStyles", "EditMask",   "DispMask",
                              "FooterSets"};
    for (const QString& key : keys)
        if (TTreeNode* p = m.GetMainDBGridColsProNodeForRead(t, v, c->FieldName(), key)) {
            column = p->Parent();
            break;
        }
    if (column)
        m.TreeDBGridPro->Items()->Delete(column);
}

// ---------------------------------------------------------------------------
// Footers
// ---------------------------------------------------------------------------
int TFormGridStyleSet::footerRow() const
{
    return ComboBoxFooterRowNo->currentIndex();
}

void TFormGridStyleSet::fillFooterRow()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0 || row >= int(c->Footers().size()))
        return;
    const bool wasReading = reading_;
    reading_ = true;
    const TColumnFooterEh& ft = c->Footers()[size_t(row)];
    ComboBoxValueType->setCurrentIndex(int(ft.ValueType));
    EditStringValue->setText(ft.Value);
    EditFootersEditMaskDisp->setText(ft.DisplayFormat);
    CheckBoxEndEllipsis->setChecked(ft.EndEllipsis);
    CheckBoxWordWrap->setChecked(ft.WordWrap);
    int alignment = -1;
    if (ft.Alignment) {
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
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0)
        return;
    const int type = ComboBoxValueType->currentIndex();
    mainForm().SetMainDBGridColsFootersValueType(GridName(), ViewName(), c->FieldName(), row, type);
    if (type == fvtStaticText)
        mainForm().SetMainDBGridColsFootersStaticText(GridName(), ViewName(), c->FieldName(), row, EditStringValue->text());
    applyLook();
}

void TFormGridStyleSet::EditStringValueChange()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0)
        return;
    mainForm().SetMainDBGridColsFootersStaticText(GridName(), ViewName(), c->FieldName(), row, EditStringValue->text());
    applyLook();
}

void TFormGridStyleSet::EditFootersEditMaskDispChange()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0)
        return;
    mainForm().SetMainDBGridColsFootersDisplayFormat(GridName(), ViewName(), c->FieldName(), row,
                                                 EditFootersEditMaskDisp->text());
    applyLook();
}

void TFormGridStyleSet::CheckBoxEndEllipsisClick()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0)
        return;
    mainForm().SetMainDBGridColsFootersEndEllipsis(GridName(), ViewName(), c->FieldName(), row,
                                               CheckBoxEndEllipsis->isChecked());
    applyLook();
}

void TFormGridStyleSet::CheckBoxWordWrapClick()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0)
        return;
    mainForm().SetMainDBGridColsFootersWordWrap(GridName(), ViewName(), c->FieldName(), row, CheckBoxWordWrap->isChecked());
    applyLook();
}

void TFormGridStyleSet::ComboBoxFootersAlignmentChange()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0 || ComboBoxFootersAlignment->currentIndex() < 0)
        return;
    mainForm().SetMainDBGridColsFootersAlignment(GridName(), ViewName(), c->FieldName(), row,
                                             ComboBoxFootersAlignment->currentIndex());
    applyLook();
}

void TFormGridStyleSet::PanelFootersFontClick()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0 || row >= int(c->Footers().size()))
        return;
    const TColumnFooterEh ft = c->Footers()[size_t(row)];
    const QFont f = pickFont(ft.Font.value_or(Grid->FooterFont()));
    const QString t = GridName();
    const QString v = ViewName();
    const QString field = c->FieldName();
    mainForm().SetMainDBGridColsFootersFontColor(t, v, field, row, colorValue(ft.FontColor, 0));
    mainForm().SetMainDBGridColsFootersFontName(t, v, field, row, familyOf(f));
    mainForm().SetMainDBGridColsFootersFontSize(t, v, field, row, f.pointSize());
    mainForm().SetMainDBGridColsFootersFontStyle(t, v, field, row, stylesOf(f));
    applyLook();
    fillFooterRow();
}

void TFormGridStyleSet::ShapeFootersColorMouseUp()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0 || row >= int(c->Footers().size()))
        return;
    const QColor live = c->Footers()[size_t(row)].Color;
    const QColor color = pickColor(live);
    mainForm().SetMainDBGridColsFootersColor(GridName(), ViewName(), c->FieldName(), row, colorValue(color, clNone));
    applyLook();
    fillFooterRow();
}

void TFormGridStyleSet::ComboBoxSepcFieldNameChange()
{
    TColumnEh* c = FindMainGridCurCol();
    const int row = footerRow();
    if (!c || row < 0 || ComboBoxSepcFieldName->currentIndex() < 0)
        return;
    mainForm().SetMainDBGridColsFootersFieldName(GridName(), ViewName(), c->FieldName(), row,
                                             ComboBoxSepcFieldName->currentText());
    applyLook();
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
void TFormGridStyleSet::ButtonOKClick()
{
    EditMaskExit();
    if (!mainForm().SaveNodeSettingsTree(mainForm().TreeDBGridPro))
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
    SystemInfo.LibModified = true;
    if (closed_)
        return;
    closed_ = true;
    // The node opens again from its stored settings.
    GuardedCall([] { ReopenSelectedNode(*MainForm); });
}
