// The design panel's settings dialog: every handler acts at once on the open
// designer's design.
#include "inputdesign/form_edit_contro_setup.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "inputdesign/design_panel_settings.h"
#include "inputdesign/design_surface.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/input_design_store.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "rules/form_script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// Builds and runs the tabbed dialog that changes an input designer's panel, repeated-record grid,
// page control and data-control styles while the design is open. buildWindow makes the tabs and
// connects the handlers, and FormShow then copies the design's present values into the editors
// with filling_ set, which keeps the guarded click and list handlers quiet. From then on a handler
// writes straight to the designer's controls, so OKBtn only closes the dialog and closing undoes
// nothing. Number edits all go through NumberEditExit, which acts on an edit only while its
// modified flag is set. The panel's own settings are handed to PanelSettings, and the page list
// relies on row i standing for page i.
TFormEditControSetup* FormEditControSetup = nullptr;

namespace {

// The order is part of the data: WinControlSet writes the chosen index itself into BevelInner and
// BevelOuter. Moving an entry would make the same caption store a different number.
const char* const kBevels[] = {"无", "下陷", "凸起", "空白"};
// Index 0 or 1 is what WinControlSet writes into BorderStyle, so the order must stay.
const char* const kBorders[] = {"无", "单框"};

// QComboBox makes the first item added to an empty list the current one, so a list filled here
// starts at index 0, while one given no items starts at -1. The texts are UTF-8 literals, hence
// fromUtf8, whereas object names are plain Latin-1.
QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const char* i : items)
        c->addItem(QString::fromUtf8(i));
    return c;
}

// Gives the inner and outer bevel lists the same four entries in the same order, so an index means
// the same in both.
QComboBox* bevelList(QWidget* parent, const char* name)
{
    return list(parent, name, {kBevels[0], kBevels[1], kBevels[2], kBevels[3]});
}

QLineEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// QVariant::toInt returns 0 for a value it cannot convert, so such a property shows as 0 in a
// number edit and as the first entry in a list.
int intProp(const TPersistent* o, const char* name)
{
    return GetPropValue(o, QLatin1String(name)).toInt();
}

// Callers pass an int, a bool, a string or a string list in the QVariant; the property is found by
// its name alone, so a misspelt name is not caught at compile time.
void setProp(TPersistent* o, const char* name, const QVariant& v)
{
    SetPropValue(o, QLatin1String(name), v);
}

// Tests with InheritsFrom, so a class derived from TTabSheet counts as a page too, unlike the
// exact class names isStyledDataControl compares.
bool isPage(const TControl* c)
{
    return c->InheritsFrom(QStringLiteral("TTabSheet"));
}

// Collects the pages in the order the page control holds its child controls, skipping children
// that are no pages. That order is the row order of ListBoxSheets. The result is a separate list,
// so movePage can reorder the real children while it walks through it.
QList<TControl*> pagesOf(const TControl* pageControl)
{
    QList<TControl*> pages;
    for (int i = 0; i < pageControl->ControlCount(); ++i)
        if (isPage(pageControl->Controls(i)))
            pages << pageControl->Controls(i);
    return pages;
}

// Compares exact class names, so a control of a derived class is not styled. A class added here
// gets the bevel properties from WinControlSet, but BorderStyle only if it is added to the test
// there as well.
bool isStyledDataControl(const TComponent* c)
{
    for (const char* cls : {"TDBEdit", "TDBMemo", "TDBRichEdit", "TDBComboBox", "TDBLookupComboBox"})
        if (c->ClassName() == QLatin1String(cls))
            return true;
    return false;
}

// Every control below `c` (children first), for removing their help roots.
void collectControls(TControl* c, QList<TControl*>& out)
{
    // `c` itself is never added, so a caller that needs it must treat it separately. For a page
    // holding a panel P with an edit E inside, followed by a label L, the result is E, P, L.
    for (int i = 0; i < c->ControlCount(); ++i) {
        collectControls(c->Controls(i), out);
        out << c->Controls(i);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------
TFormEditControSetup::TFormEditControSetup(TFormInputDesign* designer)
    : QDialog(designer), designer_(designer)
{
    setObjectName(QStringLiteral("FormEditControSetup"));
    setWindowTitle(QStringLiteral("录入面板设置"));
    setFixedSize(577, 441);
    // buildWindow reads the designer's panel and background, so both must exist before this dialog
    // is constructed. The editors get the design's values only later, in FormShow.
    buildWindow();
}

TFormEditControSetup::~TFormEditControSetup()
{
    // The pointer is cleared only while it still refers to this dialog, so destroying an older
    // instance does not wipe out the pointer to a newer one. The constructor does not set it.
    if (FormEditControSetup == this)
        FormEditControSetup = nullptr;
}

void TFormEditControSetup::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    top->addWidget(tabs);

    auto caption = [](const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); };
    auto button = [this](const char* name, const char* text, QWidget* parent) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them. With that off, Enter goes to OKBtn, the only button made default
        // here.
        b->setAutoDefault(false);
        return b;
    };
    auto check = [](const char* name, const char* text, QWidget* parent) {
        auto* b = new QCheckBox(QString::fromUtf8(text), parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    // The surface.
    auto* surface = new QWidget(tabs);
    tabs->addTab(surface, QStringLiteral("面板"));
    auto* sg = new QGridLayout(surface);
    // The panel's own settings are those every designer's panel dialog has.
    PanelSettings = new DesignPanelSettings(surface);
    // The targets and the callback are set before FormShow calls Fill, which loads the panel's
    // values. PanelResized lets a new panel size refit the designer's scroll area, as
    // NumberEditExit does for the grid and the pages.
    PanelSettings->Panel = designer_->PanelInputDesign;
    PanelSettings->Background = designer_->InputBackGround;
    PanelSettings->PanelResized = [this] { designer_->fitScrollContent(); };
    PanelSettings->Caption = windowTitle();
    // These members only point to widgets PanelSettings has made. They are placed in this tab's
    // layout below, and this function connects no handler to them.
    CheckBoxPanelAutoSize = PanelSettings->CheckBoxPanelAutoSize;
    MaskEditPanelWidth = PanelSettings->MaskEditPanelWidth;
    MaskEditPanelHeight = PanelSettings->MaskEditPanelHeight;
    ComboBoxBevelInner = PanelSettings->ComboBoxBevelInner;
    ComboBoxBevelOuter = PanelSettings->ComboBoxBevelOuter;
    MaskEditBevelWidth = PanelSettings->MaskEditBevelWidth;
    MaskEditBorderWidth = PanelSettings->MaskEditBorderWidth;
    ComboBoxBorderType = PanelSettings->ComboBoxBorderType;
    ButtonPaneColor = PanelSettings->ButtonPaneColor;
    ButtonFont = PanelSettings->ButtonFont;
    ButtonInsBackPic = PanelSettings->ButtonInsBackPic;
    Buttonhtml = button("Buttonhtml", "网页", surface);
    CheckBoxWebVisible = check("CheckBoxWebVisible", "网页可见", surface);
    CheckBoxDesgin = check("CheckBoxDesgin", "网页开发状态", surface);
    ButtonOpenExe = button("ButtonOpenExe", "窗口打开执行脚本", surface);
    ButtonCloseExe = button("ButtonCloseExe", "窗口关闭执行脚本", surface);
    // `r` is the current grid row: the last widget of a row increments it, and the comma operator
    // guarantees the left call runs first, so both halves use the same row. Each tab starts again
    // from 0.
    int r = 0;
    sg->addWidget(CheckBoxPanelAutoSize, r++, 0, 1, 2);
    sg->addWidget(caption("宽度：", surface), r, 0), sg->addWidget(MaskEditPanelWidth, r, 1);
    sg->addWidget(caption("高度：", surface), r, 2), sg->addWidget(MaskEditPanelHeight, r++, 3);
    sg->addWidget(caption("内斜面", surface), r, 0), sg->addWidget(ComboBoxBevelInner, r, 1);
    sg->addWidget(caption("外斜面", surface), r, 2), sg->addWidget(ComboBoxBevelOuter, r++, 3);
    sg->addWidget(caption("斜面宽度", surface), r, 0), sg->addWidget(MaskEditBevelWidth, r, 1);
    sg->addWidget(caption("边框宽度", surface), r, 2), sg->addWidget(MaskEditBorderWidth, r++, 3);
    sg->addWidget(caption("边框", surface), r, 0), sg->addWidget(ComboBoxBorderType, r++, 1);
    sg->addWidget(ButtonPaneColor, r, 0), sg->addWidget(ButtonFont, r, 1), sg->addWidget(ButtonInsBackPic, r++, 2);
    sg->addWidget(Buttonhtml, r, 0), sg->addWidget(CheckBoxWebVisible, r, 1), sg->addWidget(CheckBoxDesgin, r++, 2);
    sg->addWidget(ButtonOpenExe, r, 0, 1, 2), sg->addWidget(ButtonCloseExe, r++, 2, 1, 2);
    // The row after the last one takes all spare height, which keeps the rows above packed at the
    // top of the tab.
    sg->setRowStretch(r, 1);

    // The repeated-record control grid.
    auto* grid = new QWidget(tabs);
    tabs->addTab(grid, QStringLiteral("多记录"));
    auto* gg = new QGridLayout(grid);
    CheckBoxSHowDBCtrlGrid = check("CheckBoxSHowDBCtrlGrid", "多记录编辑方式", grid);
    MaskEditGridTop = numberEdit(grid, "MaskEditGridTop");
    MaskEditGridLeft = numberEdit(grid, "MaskEditGridLeft");
    MaskEditGridWidth = numberEdit(grid, "MaskEditGridWidth");
    MaskEditridHeight = numberEdit(grid, "MaskEditridHeight");
    MaskEditGridRows = numberEdit(grid, "MaskEditGridRows");
    MaskEditGridCols = numberEdit(grid, "MaskEditGridCols");
    // Left empty because its entries depend on the current node's detail tables;
    // ComboBoxDBCtrlGridDatasetEnter fills it.
    ComboBoxDBCtrlGridDataset = list(grid, "ComboBoxDBCtrlGridDataset", {});
    ButtonInsertPic = button("ButtonInsertPic", "导入行背景", grid);
    r = 0;
    gg->addWidget(CheckBoxSHowDBCtrlGrid, r++, 0, 1, 2);
    gg->addWidget(caption("上边距", grid), r, 0), gg->addWidget(MaskEditGridTop, r, 1);
    gg->addWidget(caption("左边距", grid), r, 2), gg->addWidget(MaskEditGridLeft, r++, 3);
    gg->addWidget(caption("宽度：", grid), r, 0), gg->addWidget(MaskEditGridWidth, r, 1);
    gg->addWidget(caption("高度：", grid), r, 2), gg->addWidget(MaskEditridHeight, r++, 3);
    gg->addWidget(caption("行数：", grid), r, 0), gg->addWidget(MaskEditGridRows, r, 1);
    gg->addWidget(caption("列数：", grid), r, 2), gg->addWidget(MaskEditGridCols, r++, 3);
    gg->addWidget(caption("数据源：", grid), r, 0), gg->addWidget(ComboBoxDBCtrlGridDataset, r++, 1, 1, 3);
    gg->addWidget(ButtonInsertPic, r++, 0);
    gg->setRowStretch(r, 1);

    // The page control and its pages.
    auto* pages = new QWidget(tabs);
    tabs->addTab(pages, QStringLiteral("多页"));
    auto* pg = new QGridLayout(pages);
    CheckBoxUsePageControl = check("CheckBoxUsePageControl", "使用多页控制", pages);
    MaskEditPagesTop = numberEdit(pages, "MaskEditPagesTop");
    MaskEditPagesLeft = numberEdit(pages, "MaskEditPagesLeft");
    MaskEditPagesWidth = numberEdit(pages, "MaskEditPagesWidth");
    MaskEditPagesHight = numberEdit(pages, "MaskEditPagesHight");
    // The index is stored as the page control's Style and read back as an index in FormShow, so
    // the entries must keep their order. The same holds for TabPosition in the next list.
    ComboBoxPagesStyle = list(pages, "ComboBoxPagesStyle", {"常规", "按钮", "浮动按钮"});
    ComboBoxTabPosition = list(pages, "ComboBoxTabPosition", {"上", "下", "左", "右"});
    ListBoxSheets = new QListWidget(pages);
    ListBoxSheets->setObjectName(QStringLiteral("ListBoxSheets"));
    ButtonAdd = button("ButtonAdd", "增加", pages);
    ButtonDel = button("ButtonDel", "删除", pages);
    ButtonReName = button("ButtonReName", "改名", pages);
    ButtonUp = button("ButtonUp", "上移", pages);
    ButtonDown = button("ButtonDown", "下移", pages);
    r = 0;
    pg->addWidget(CheckBoxUsePageControl, r++, 0, 1, 2);
    pg->addWidget(caption("上边距", pages), r, 0), pg->addWidget(MaskEditPagesTop, r, 1);
    pg->addWidget(caption("左边距", pages), r, 2), pg->addWidget(MaskEditPagesLeft, r++, 3);
    pg->addWidget(caption("宽度：", pages), r, 0), pg->addWidget(MaskEditPagesWidth, r, 1);
    pg->addWidget(caption("高度：", pages), r, 2), pg->addWidget(MaskEditPagesHight, r++, 3);
    pg->addWidget(caption("风格：", pages), r, 0), pg->addWidget(ComboBoxPagesStyle, r, 1);
    pg->addWidget(caption("Tab位置", pages), r, 2), pg->addWidget(ComboBoxTabPosition, r++, 3);
    pg->addWidget(caption("页列表：", pages), r++, 0);
    // The list covers five rows and three columns, and the loop below puts one button in column 3
    // of each of those rows. With `r` at 5 here, list and buttons both take rows 5 to 9, so a
    // sixth button would need a larger row span.
    pg->addWidget(ListBoxSheets, r, 0, 5, 3);
    for (QPushButton* b : {ButtonAdd, ButtonDel, ButtonReName, ButtonUp, ButtonDown})
        pg->addWidget(b, r++, 3);

    // The style of data controls.
    auto* style = new QGroupBox(QStringLiteral("界面控件风格设置"), tabs);
    tabs->addTab(style, QStringLiteral("控件风格"));
    auto* cg = new QGridLayout(style);
    CheckBoxLeft = check("CheckBoxLeft", "左边", style);
    CheckBoxRight = check("CheckBoxRight", "右边", style);
    CheckBoxTop = check("CheckBoxTop", "上边", style);
    CheckBoxBottom = check("CheckBoxBottom", "下边", style);
    // FormShow does not itself read these style editors from a control. They start from the
    // defaults set here and take effect only when one of the two apply buttons is pressed.
    for (QCheckBox* b : {CheckBoxLeft, CheckBoxRight, CheckBoxTop, CheckBoxBottom})
        b->setChecked(true);
    ComboBoxControlsBevelInner = bevelList(style, "ComboBoxControlsBevelInner");
    ComboBoxControlsBevelInner->setCurrentIndex(2);
    ComboBoxControlsBevelOuter = bevelList(style, "ComboBoxControlsBevelOuter");
    ComboBoxControlsBevelOuter->setCurrentIndex(1);
    ComboBoxControlsBevelKinde = list(style, "ComboBoxControlsBevelKinde", {"无", "锐坡", "缓坡", "平面"});
    LabeledEditControlsBevelWidth = numberEdit(style, "LabeledEditControlsBevelWidth");
    LabeledEditControlsBevelWidth->setText(QStringLiteral("1"));
    ComboBoxControlsBorderType = list(style, "ComboBoxControlsBorderType", {kBorders[0], kBorders[1]});
    ComboBoxControlsBorderType->setCurrentIndex(1);
    CheckBoxTransparent = check("CheckBoxTransparent", "透明(标签控件)", style);
    CheckBoxTransparent->setChecked(true);
    ButtonApplyCurControl = button("ButtonApplyCurControl", "应用选定控件", style);
    ButtonApplyAllControls = button("ButtonApplyAllControls", "应用全部控件", style);
    r = 0;
    cg->addWidget(CheckBoxLeft, r, 0), cg->addWidget(CheckBoxRight, r, 1);
    cg->addWidget(CheckBoxTop, r, 2), cg->addWidget(CheckBoxBottom, r++, 3);
    cg->addWidget(caption("内斜面", style), r, 0), cg->addWidget(ComboBoxControlsBevelInner, r, 1);
    cg->addWidget(caption("外斜面", style), r, 2), cg->addWidget(ComboBoxControlsBevelOuter, r++, 3);
    cg->addWidget(caption("斜面类型", style), r, 0), cg->addWidget(ComboBoxControlsBevelKinde, r, 1);
    cg->addWidget(caption("斜面宽度:", style), r, 2), cg->addWidget(LabeledEditControlsBevelWidth, r++, 3);
    cg->addWidget(caption("边框", style), r, 0), cg->addWidget(ComboBoxControlsBorderType, r, 1);
    cg->addWidget(CheckBoxTransparent, r++, 2, 1, 2);
    cg->addWidget(ButtonApplyCurControl, r, 0, 1, 2), cg->addWidget(ButtonApplyAllControls, r++, 2, 1, 2);
    cg->setRowStretch(r, 1);

    buildImportPage(tabs);

    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    top->addLayout(bottom);

    // Handlers: each runs guarded, so a conversion error is shown and the design keeps its value.
    auto on = [this](void (TFormEditControSetup::*handler)()) {
        return [this, handler] {
            if (!filling_)
                GuardedCall([&] { (this->*handler)(); });
        };
    };
    // Qt emits clicked for a user's press but not for setChecked, so loading the check boxes does
    // not run these handlers. The common base QAbstractButton lets push buttons and check boxes
    // share one table.
    const std::pair<QAbstractButton*, void (TFormEditControSetup::*)()> clicks[] = {
        {ButtonInsertPic, &TFormEditControSetup::ButtonInsertPicClick},
        {Buttonhtml, &TFormEditControSetup::ButtonhtmlClick},
        {CheckBoxWebVisible, &TFormEditControSetup::CheckBoxWebVisibleClick},
        {CheckBoxDesgin, &TFormEditControSetup::CheckBoxDesginClick},
        {ButtonOpenExe, &TFormEditControSetup::ButtonOpenExeClick},
        {ButtonCloseExe, &TFormEditControSetup::ButtonCloseExeClick},
        {CheckBoxSHowDBCtrlGrid, &TFormEditControSetup::CheckBoxSHowDBCtrlGridClick},
        {CheckBoxUsePageControl, &TFormEditControSetup::CheckBoxUsePageControlClick},
        {ButtonAdd, &TFormEditControSetup::ButtonAddClick},
        {ButtonDel, &TFormEditControSetup::ButtonDelClick},
        {ButtonReName, &TFormEditControSetup::ButtonReNameClick},
        {ButtonUp, &TFormEditControSetup::ButtonUpClick},
        {ButtonDown, &TFormEditControSetup::ButtonDownClick},
        {ButtonApplyCurControl, &TFormEditControSetup::ButtonApplyCurControlClick},
        {ButtonApplyAllControls, &TFormEditControSetup::ButtonApplyAllControlsClick},
    };
    for (const auto& [b, handler] : clicks)
        connect(b, &QAbstractButton::clicked, this, on(handler));
    const std::pair<QComboBox*, void (TFormEditControSetup::*)()> lists[] = {
        {ComboBoxDBCtrlGridDataset, &TFormEditControSetup::ComboBoxDBCtrlGridDatasetChange},
        {ComboBoxPagesStyle, &TFormEditControSetup::ComboBoxPagesStyleChange},
        {ComboBoxTabPosition, &TFormEditControSetup::ComboBoxTabPositionChange},
    };
    // activated reports a choice by the user, even of the entry already shown, and is not emitted
    // by setCurrentIndex or by refilling the list. currentIndexChanged would fire on those as
    // well.
    for (const auto& [c, handler] : lists)
        connect(c, &QComboBox::activated, this, on(handler));
    // The filter refills this list each time it gets the focus, see eventFilter.
    ComboBoxDBCtrlGridDataset->installEventFilter(this);
    // These edits do not go through `on`, so filling_ does not hold them back; the modified flag
    // tested in NumberEditExit does that job. A new number edit needs an entry here, a branch
    // there and a line in FormShow.
    for (QLineEdit* e : {MaskEditGridTop, MaskEditGridLeft, MaskEditGridWidth, MaskEditridHeight, MaskEditGridRows, MaskEditGridCols,
                         MaskEditPagesTop, MaskEditPagesLeft, MaskEditPagesWidth, MaskEditPagesHight}) {
        // Leaving the edit applies it; Enter does the same.
        connect(e, &QLineEdit::editingFinished, this, [this, e] { GuardedCall([&] { NumberEditExit(e); }); });
    }
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFormEditControSetup::event(QEvent* e)
{
    // WindowActivate arrives each time the dialog becomes the active window, not just on first
    // showing, so the keyboard layout is set again after the user returns from another window. The
    // event still goes on to QDialog.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool TFormEditControSetup::eventFilter(QObject* watched, QEvent* e)
{
    // Refilling on focus lets the list follow the current detail tables while the dialog stays
    // open. The event is passed on, so the list still takes the focus as usual.
    if (watched == ComboBoxDBCtrlGridDataset && e->type() == QEvent::FocusIn)
        ComboBoxDBCtrlGridDatasetEnter();
    return QDialog::eventFilter(watched, e);
}

void TFormEditControSetup::FormActivate()
{
    // Without a main form the keyboard layout is left alone.
    if (MainFormWidget())
        SetKeyboardLayout();
}

// ---------------------------------------------------------------------------
// Loading the dialog from the design
// ---------------------------------------------------------------------------
void TFormEditControSetup::FormShow()
{
    // Stays set until all editors are loaded, and the helpers called in between must not clear it.
    // They save the old value and put it back for that reason.
    filling_ = true;
    PanelSettings->Fill();

    TDBCtrlGrid* grid = designer_->DBCtrlGridDocTable;
    CheckBoxSHowDBCtrlGrid->setChecked(grid->Visible());
    MaskEditGridTop->setText(QString::number(grid->Top()));
    MaskEditGridLeft->setText(QString::number(grid->Left()));
    MaskEditGridWidth->setText(QString::number(grid->Width()));
    MaskEditridHeight->setText(QString::number(grid->Height()));
    MaskEditGridRows->setText(QString::number(intProp(grid, "RowCount")));
    MaskEditGridCols->setText(QString::number(intProp(grid, "ColCount")));

    TControl* pages = designer_->PageControlInput;
    CheckBoxUsePageControl->setChecked(pages->Visible());
    MaskEditPagesTop->setText(QString::number(pages->Top()));
    MaskEditPagesLeft->setText(QString::number(pages->Left()));
    MaskEditPagesWidth->setText(QString::number(pages->Width()));
    MaskEditPagesHight->setText(QString::number(pages->Height()));
    ComboBoxPagesStyle->setCurrentIndex(intProp(pages, "Style"));
    ComboBoxTabPosition->setCurrentIndex(intProp(pages, "TabPosition"));
    fillSheets();

    ComboBoxDBCtrlGridDatasetEnter();
    // The call above keeps whichever entry was selected before, perhaps from an earlier showing.
    // Resetting to -1 makes a grid with no data source, or one that matches no entry, show an
    // empty choice.
    ComboBoxDBCtrlGridDataset->setCurrentIndex(-1);
    // The property arrives as a QObject pointer in a QVariant; with no data source set, the cast
    // gives null and the list stays on no entry.
    auto* source = dynamic_cast<TDataSource*>(GetPropValue(grid, QStringLiteral("DataSource")).value<QObject*>());
    // Entry 0 is the main table and is recognised by DocSource. A detail table is found by
    // comparing the source behind each name, starting at 1 because 0 is not a detail name.
    if (source && DataMdl && source == DataMdl->DocSource)
        ComboBoxDBCtrlGridDataset->setCurrentIndex(0);
    else if (source && DataMdl)
        for (int i = 1; i < ComboBoxDBCtrlGridDataset->count(); ++i)
            if (DataMdl->GetDetailDataSource(ComboBoxDBCtrlGridDataset->itemText(i)) == source) {
                ComboBoxDBCtrlGridDataset->setCurrentIndex(i);
                break;
            }
    showWebState();
    fillImportLists();
    // findChildren also reaches the edits on the other tabs, including those of PanelSettings.
    // With the flag cleared, merely passing through an edit writes nothing to the design; only
    // typing sets it again.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setModified(false);
    filling_ = false;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Rebuilds the list in pagesOf order, which selectedPage and movePage depend on when they turn a
// row into a page. Clearing drops the current row, so a caller that wants to keep it must set it
// again afterwards.
void TFormEditControSetup::fillSheets()
{
    ListBoxSheets->clear();
    for (TControl* page : pagesOf(designer_->PageControlInput))
        ListBoxSheets->addItem(page->Caption());
}

void TFormEditControSetup::showWebState()
{
    // Restores the former value instead of false, because FormShow calls this in the middle of its
    // own filling.
    const bool wasFilling = std::exchange(filling_, true);
    TControl* browser = DesignWebBrowser(designer_->PanelInputDesign, false);
    // Without a browser there is nothing to show or to disable, so both boxes are greyed and keep
    // their last ticks.
    CheckBoxWebVisible->setEnabled(browser);
    CheckBoxDesgin->setEnabled(browser);
    if (browser) {
        // "Under development" is the browser disabled, so clicks reach the surface.
        CheckBoxDesgin->setChecked(!browser->Enabled());
        CheckBoxWebVisible->setChecked(browser->Visible());
    }
    filling_ = wasFilling;
}

// Returns the lowest free number, so a name freed by deleting a page is used again. For TTabSheet
// with InputFormTTabSheet0 and InputFormTTabSheet2 taken, the result is InputFormTTabSheet1. The
// search covers only components of the given PageControl, which must therefore be the one the new
// component is created for.
QString TFormEditControSetup::GetControlName(const QString& ClassName, const TComponent* PageControl) const
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("InputForm") + ClassName + QString::number(n);
        if (!PageControl->FindComponent(name))
            return name;
    }
}

// ---------------------------------------------------------------------------
// The surface
// ---------------------------------------------------------------------------
void TFormEditControSetup::NumberEditExit(QLineEdit* edit)
{
    // The panel's four numbers are applied by PanelSettings, so they leave before this method's
    // own modified test and its refit at the end.
    if (edit == MaskEditPanelWidth || edit == MaskEditPanelHeight || edit == MaskEditBevelWidth ||
        edit == MaskEditBorderWidth) {
        PanelSettings->NumberEditExit(edit);
        return;
    }
    // editingFinished comes on Enter and again when the focus leaves. The first call clears the
    // flag, so the second finds nothing to do and an untouched edit never writes.
    if (!edit->isModified())
        return;
    const int v = DesignStrictInt(edit->text());  // a text that is no integer leaves the design as it was
    // Cleared only after the conversion succeeded, so a rejected text stays marked and is tried
    // again the next time the edit is left.
    edit->setModified(false);
    TControl* grid = designer_->DBCtrlGridDocTable;
    TControl* pages = designer_->PageControlInput;
    // Changes one of the four bounds and passes the other three back as they are: 0 is left, 1
    // top, 2 width, 3 height. For a grid at 10,20 sized 300 by 200, typing 35 as its top calls
    // SetBounds(10, 35, 300, 200).
    auto bounds = [v](TControl* c, int which) {
        int b[4] = {c->Left(), c->Top(), c->Width(), c->Height()};
        b[which] = v;
        c->SetBounds(b[0], b[1], b[2], b[3]);
    };
    if (edit == MaskEditGridTop)
        bounds(grid, 1);
    else if (edit == MaskEditGridLeft)
        bounds(grid, 0);
    else if (edit == MaskEditGridWidth)
        bounds(grid, 2);
    else if (edit == MaskEditridHeight)
        bounds(grid, 3);
    else if (edit == MaskEditGridRows)
        setProp(grid, "RowCount", v);
    else if (edit == MaskEditGridCols)
        setProp(grid, "ColCount", v);
    else if (edit == MaskEditPagesTop)
        bounds(pages, 1);
    else if (edit == MaskEditPagesLeft)
        bounds(pages, 0);
    else if (edit == MaskEditPagesWidth)
        bounds(pages, 2);
    else if (edit == MaskEditPagesHight)
        bounds(pages, 3);
    // Moving or resizing the grid or the pages can change the room the design takes up, so the
    // scroll area is fitted again.
    designer_->fitScrollContent();
}

// This handler and the five after it only pass the call on to PanelSettings, which holds the
// widgets and the panel they act on. Change the behaviour there, not here.
void TFormEditControSetup::CheckBoxPanelAutoSizeClick()
{
    PanelSettings->CheckBoxPanelAutoSizeClick();
}

void TFormEditControSetup::ComboBoxBevelInnerChange()
{
    PanelSettings->ComboBoxBevelInnerChange();
}

void TFormEditControSetup::ComboBoxBevelOuterChange()
{
    PanelSettings->ComboBoxBevelOuterChange();
}

void TFormEditControSetup::ComboBoxBorderTypeChange()
{
    PanelSettings->ComboBoxBorderTypeChange();
}

void TFormEditControSetup::ButtonPaneColorClick()
{
    PanelSettings->ButtonPaneColorClick();
}

void TFormEditControSetup::ButtonFontClick()
{
    PanelSettings->ButtonFontClick();
}

void TFormEditControSetup::ButtonInsBackPicClick()
{
    PanelSettings->ButtonInsBackPicClick();
}

void TFormEditControSetup::ButtonInsertPicClick()
{
    // The picture goes into the grid's row background image, not the panel's background, which
    // PanelSettings handles.
    LoadDesignPicture(designer_->ImageDocTable, windowTitle());
}

void TFormEditControSetup::ButtonhtmlClick()
{
    TControl* panel = designer_->PanelInputDesign;
    QString address;
    // On OK the address is kept exactly as typed in the panel's Caption, while the page is opened
    // from the form DesignWebAddress makes of it with LibPath. Cancelling is not neutral: it
    // clears the Caption and removes the browser.
    if (InputQuery(QStringLiteral("请输入网页网址或路径："), QStringLiteral("网址或路径：    "), address)) {
        panel->SetCaption(address);
        TControl* browser = DesignWebBrowser(panel, true);
        // The browser fills the whole panel through alClient, so it has to lie behind the other
        // controls or it would cover them.
        browser->SendToBack();
        setProp(browser, "Align", QStringLiteral("alClient"));
        designer_->showDesignWebPage(browser, DesignWebAddress(address, SystemInfo.LibPath));
    } else {
        panel->SetCaption(QString());
        // Deleting a null pointer does nothing, so cancelling without a browser needs no test.
        delete DesignWebBrowser(panel, false);
    }
    // The browser may have just appeared or gone, so the two check boxes are enabled and ticked
    // afresh.
    showWebState();
}

void TFormEditControSetup::CheckBoxDesginClick()
{
    // The tick is stored inverted: checked means Enabled is false, matching how showWebState reads
    // it. The browser is looked up on each click because ButtonhtmlClick can create or delete it
    // at any time.
    if (TControl* browser = DesignWebBrowser(designer_->PanelInputDesign, false))
        browser->SetEnabled(!CheckBoxDesgin->isChecked());
}

void TFormEditControSetup::CheckBoxWebVisibleClick()
{
    if (TControl* browser = DesignWebBrowser(designer_->PanelInputDesign, false))
        browser->SetVisible(CheckBoxWebVisible->isChecked());
}

void TFormEditControSetup::ButtonOpenExeClick()
{
    designer_->markModified();
    TControl* panel = designer_->PanelInputDesign;
    // The script run on opening is kept in the panel's HelpKeyword and the one run on closing in
    // its Hint, so neither property is free for its usual use on this panel. The design is marked
    // changed before the editor opens, whatever the user does in it.
    panel->SetHelpKeyword(EditScriptInFormScript(this, panel->HelpKeyword()));
    // Closes the settings dialog as well once the script editor returns.
    accept();
}

void TFormEditControSetup::ButtonCloseExeClick()
{
    designer_->markModified();
    TControl* panel = designer_->PanelInputDesign;
    panel->SetHint(EditScriptInFormScript(this, panel->Hint()));
    accept();
}

// ---------------------------------------------------------------------------
// The control grid
// ---------------------------------------------------------------------------
void TFormEditControSetup::CheckBoxSHowDBCtrlGridClick()
{
    designer_->DBCtrlGridDocTable->SetVisible(CheckBoxSHowDBCtrlGrid->isChecked());
}

void TFormEditControSetup::ComboBoxDBCtrlGridDatasetEnter()
{
    // The choice is remembered by text because refilling can shift the indexes. If that table is
    // no longer listed, findText gives -1 and the list shows no entry.
    const QString current = ComboBoxDBCtrlGridDataset->currentText();
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxDBCtrlGridDataset->clear();
    // The main table always takes entry 0, so detail table i sits at i + 1: with two detail tables
    // the entries are 0 for the main table, then 1 and 2.
    ComboBoxDBCtrlGridDataset->addItem(QStringLiteral("(主表)"));
    if (DataMdl)
        for (int i = 0, n = DataMdl->Node().GetCurDetailTablesCount(); i < n; ++i)
            ComboBoxDBCtrlGridDataset->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    ComboBoxDBCtrlGridDataset->setCurrentIndex(current.isEmpty() ? -1 : ComboBoxDBCtrlGridDataset->findText(current));
    filling_ = wasFilling;
}

void TFormEditControSetup::ComboBoxDBCtrlGridDatasetChange()
{
    // Entry 0 is the main table by position and not by its caption; any later entry is looked up
    // as a detail table by its name.
    const int i = ComboBoxDBCtrlGridDataset->currentIndex();
    if (i < 0 || !DataMdl)
        return;
    TDataSource* source =
        i == 0 ? DataMdl->DocSource : DataMdl->GetDetailDataSource(ComboBoxDBCtrlGridDataset->itemText(i));
    SetDesignControlDataSource(designer_->DBCtrlGridDocTable, source);
    designer_->markModified();
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------
void TFormEditControSetup::CheckBoxUsePageControlClick()
{
    designer_->PageControlInput->SetVisible(CheckBoxUsePageControl->isChecked());
}

void TFormEditControSetup::ComboBoxPagesStyleChange()
{
    setProp(designer_->PageControlInput, "Style", ComboBoxPagesStyle->currentIndex());
    designer_->markModified();
}

void TFormEditControSetup::ComboBoxTabPositionChange()
{
    setProp(designer_->PageControlInput, "TabPosition", ComboBoxTabPosition->currentIndex());
    designer_->markModified();
}

TControl* TFormEditControSetup::selectedPage() const
{
    // QList::value returns null for an index out of range, and currentRow is -1 with no row
    // selected, so callers need only one null test.
    return pagesOf(designer_->PageControlInput).value(ListBoxSheets->currentRow());
}

void TFormEditControSetup::ButtonAddClick()
{
    TControl* pageControl = designer_->PageControlInput;
    // The free name also becomes the page's first caption, which is what the list shows until
    // ButtonReNameClick changes it.
    const QString name = GetControlName(QStringLiteral("TTabSheet"), pageControl);
    auto* page = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TTabSheet"), pageControl));
    page->SetName(name);
    page->SetCaption(name);
    // pagesOf reads the page control's child controls, so the page has to get its parent before
    // fillSheets can list it.
    page->SetParent(pageControl);
    page->SetVisible(true);
    fillSheets();
}

void TFormEditControSetup::ButtonDelClick()
{
    TControl* page = selectedPage();
    if (!page)
        return;
    // The selection box may lie on the page: it goes back to the surface first.
    designer_->Surface->SelectBoxPark(designer_->ScrollBoxContent);
    // The controls have to be gathered while the page still exists. Each one's help roots are
    // dropped before the delete, since the controls go together with their page.
    QList<TControl*> on;
    collectControls(page, on);
    for (TControl* c : on)
        designer_->dropHelpRoots(c);
    // Clears the selection if it is the page or anything on it, at any depth. This must precede
    // the delete, or the designer would go on holding a pointer to a freed control. The page is
    // tested on its own because collectControls leaves it out.
    if (designer_->SelectedControl() && (designer_->SelectedControl() == page || on.contains(designer_->SelectedControl())))
        designer_->clearSelection();
    delete page;
    // With the page gone, the parked selection box returns to the panel.
    designer_->SelectBoxSetParent(designer_->PanelInputDesign);
    fillSheets();
}

void TFormEditControSetup::ButtonReNameClick()
{
    TControl* page = selectedPage();
    if (!page)
        return;
    // Only the caption changes; the component name stays, so GetControlName still sees that name
    // as taken. The present caption is offered as the starting text and remains when the user
    // cancels.
    QString name = page->Caption();
    if (InputQuery(QStringLiteral("请为选定页面输入一个新的名称"), QStringLiteral("不要与其他页同名！    "), name))
        page->SetCaption(name);
    // fillSheets empties the list and loses the current row, so it is saved and set again, leaving
    // the renamed page selected.
    const int row = ListBoxSheets->currentRow();
    fillSheets();
    ListBoxSheets->setCurrentRow(row);
}

// Moves the selected page by `by` rows and does nothing when no row is selected or the move would
// pass either end. With pages A, B, C and C selected, -1 gives from 2 and to 1, hence A, C, B;
// bringing them forward in that order leaves B last.
void TFormEditControSetup::movePage(int by)
{
    QList<TControl*> pages = pagesOf(designer_->PageControlInput);
    const int from = ListBoxSheets->currentRow();
    const int to = from + by;
    if (from < 0 || from >= pages.size() || to < 0 || to >= pages.size())
        return;
    pages.move(from, to);
    // Each page brought to the front in the new order leaves them in that order.
    for (TControl* p : pages)
        p->BringToFront();
    fillSheets();
    // The selection follows the moved page, so pressing the button again carries the same page
    // further.
    ListBoxSheets->setCurrentRow(to);
}

void TFormEditControSetup::ButtonUpClick()
{
    movePage(-1);
}

void TFormEditControSetup::ButtonDownClick()
{
    movePage(1);
}

// ---------------------------------------------------------------------------
// Control style
// ---------------------------------------------------------------------------
void TFormEditControSetup::WinControlSet(TControl* Control)
{
    // Controls of other classes are left untouched, which lets styleOne and the apply-to-all loop
    // pass in any control.
    if (!isStyledDataControl(Control))
        return;
    // The ticked sides are written as a list of names that replaces the old set as a whole. With
    // only left and top ticked it is beLeft, beTop; with none ticked it is empty.
    QStringList edges;
    if (CheckBoxLeft->isChecked())
        edges << QStringLiteral("beLeft");
    if (CheckBoxTop->isChecked())
        edges << QStringLiteral("beTop");
    if (CheckBoxRight->isChecked())
        edges << QStringLiteral("beRight");
    if (CheckBoxBottom->isChecked())
        edges << QStringLiteral("beBottom");
    setProp(Control, "BevelEdges", edges);
    setProp(Control, "BevelInner", ComboBoxControlsBevelInner->currentIndex());
    setProp(Control, "BevelOuter", ComboBoxControlsBevelOuter->currentIndex());
    setProp(Control, "BevelKind", ComboBoxControlsBevelKinde->currentIndex());
    // An empty width means the control keeps the one it has, while the other bevel settings are
    // still written.
    if (!LabeledEditControlsBevelWidth->text().trimmed().isEmpty())
        setProp(Control, "BevelWidth", DesignStrictInt(LabeledEditControlsBevelWidth->text()));
    // The two combo box classes among the styled controls get no BorderStyle.
    if (IsDesignClass(Control, "TDBEdit") || IsDesignClass(Control, "TDBMemo") || IsDesignClass(Control, "TDBRichEdit"))
        setProp(Control, "BorderStyle", ComboBoxControlsBorderType->currentIndex());
}

void TFormEditControSetup::styleOne(TControl* control)
{
    // The transparent setting applies to labels alone, and WinControlSet in turn ignores a TLabel,
    // so a control gets one treatment or the other.
    if (control->ClassName() == QLatin1String("TLabel"))
        setProp(control, "Transparent", CheckBoxTransparent->isChecked());
    WinControlSet(control);
}

void TFormEditControSetup::ButtonApplyCurControlClick()
{
    // Works on the designer's single selection; with nothing selected the button has no effect.
    if (TControl* c = designer_->SelectedControl())
        styleOne(c);
}

void TFormEditControSetup::ButtonApplyAllControlsClick()
{
    TControl* panel = designer_->PanelInputDesign;
    // Covers only controls lying directly on the panel. The second loop goes through the page
    // control's components instead of its child controls, and the cast skips those that are no
    // controls. Pages met on the way pass through styleOne unchanged, as they are neither labels
    // nor styled data controls.
    for (int i = 0; i < panel->ControlCount(); ++i)
        styleOne(panel->Controls(i));
    TControl* pages = designer_->PageControlInput;
    for (int i = 0; i < pages->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(pages->Components(i)))
            styleOne(c);
}
