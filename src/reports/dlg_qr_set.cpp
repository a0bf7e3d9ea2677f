// The report settings dialog: its controls and handlers. Each handler reads
// its control, changes the designer's report through the settings logic
// and lays the designer's bands out again.
#include "reports/dlg_qr_set.h"

#include "core/frame_access.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_panel_settings.h"
#include "inputdesign/design_surface.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/exception_path.h"
#include "reports/report_designer.h"
#include "reports/report_layout_ops.h"
#include "reports/report_settings.h"
#include "reports/report_settings_entry.h"
#include "rules/form_script.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The dialog now open, or nullptr. The constructor sets it and FormClose clears it while the
// object still exists, so ShowReportSettings does not pick up a dialog that is about to be
// deleted.
TDlgQRSet* DlgQRSet = nullptr;

namespace {

// First entry of the import position list. It is put back whenever that list is rebuilt, so there
// is a choice even when no band is ticked.
const QString kStandardPosition = QStringLiteral("标准位置");

// The areas of the batch move and copy, in the order of both lists.
const QStringList& batchAreas()
{
    // Built once and shared by both lists. The chosen text itself, not its index, goes into the
    // batch request, so changing an entry here changes what RunReportBatchMoveCopy receives.
    static const QStringList areas = {QStringLiteral("报表主体"), QStringLiteral("标题区"), QStringLiteral("表头区"),
                                      QStringLiteral("细节区"),   QStringLiteral("汇总区"), QStringLiteral("页头区"),
                                      QStringLiteral("页脚区")};
    return areas;
}

QLineEdit* numberEdit(const char* name, QWidget* parent)
{
    // No validator is set, so any text can be typed. It is checked when the value is applied, in
    // numberExit or in ButtonFieldsImportClick.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(80);
    return e;
}

QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent)
{
    // Captions hold Chinese text and need decoding from UTF-8; object names are plain ASCII, for
    // which Latin-1 is enough.
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* button(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // Enter in an edit applies the edit; it presses no button.
    b->setAutoDefault(false);
    return b;
}

// A caption and its control side by side in a grid.
void addLabelled(QGridLayout* grid, int row, int col, const char* caption, QWidget* control, int span = 1)
{
    // The caption takes its parent from the control, so the control must already have been created
    // inside its group box. A pair at column 2 puts the caption in column 2 and the control in
    // column 3.
    grid->addWidget(new QLabel(QString::fromUtf8(caption), control->parentWidget()), row, col);
    grid->addWidget(control, row, col + 1, 1, span);
}

// Makes a slot that runs the handler inside GuardedCall. Several handlers throw, for instance
// through report(), and Qt does not support exceptions leaving a slot. The result takes no
// arguments, so it fits signals with any parameters.
template <class F>
auto guarded(F f)
{
    return [f] { GuardedCall(f); };
}

}  // namespace

// Only builds the controls. The report's values are loaded by FormShow, which must run before the
// dialog is shown. buildPage comes before FormCreate because the latter fills a list that the
// former creates.
TDlgQRSet::TDlgQRSet(TFormQRDesign* designer) : QDialog(designer), designer_(designer)
{
    DlgQRSet = this;
    setObjectName(QStringLiteral("DlgQRSet"));
    setWindowTitle(QStringLiteral("报表设置"));
    // Closing also deletes the object, so it must be created with new and not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Not modal, so the designer would stay usable. FormShow therefore disables the designer's
    // controls itself and FormClose enables them again.
    setModal(false);
    buildPage();
    FormCreate();
}

TDlgQRSet::~TDlgQRSet()
{
    // FormClose has normally cleared the pointer already, and by now it may name a newer dialog,
    // which must be left alone.
    if (DlgQRSet == this)
        DlgQRSet = nullptr;
}

// ---------------------------------------------------------------------------
// The controls
// ---------------------------------------------------------------------------
void TDlgQRSet::buildPage()
{
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // The group functions create the edits as they run, so they must all have been called before
    // the exit table below copies the pointers.
    left->addWidget(buildPageGroup());
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(buildBandGroup());
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(buildImportGroup());
    right->addWidget(buildBatchGroup());
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    OKBtn = button("OKBtn", "关  闭", this);
    bottom->addWidget(OKBtn);
    all->addLayout(bottom);
    connect(OKBtn, &QPushButton::clicked, this, guarded([this] { OKBtnClick(); }));

    // Leaving a number edit applies it; Enter does so in the page and band
    // edits (not in the report's frame width).
    const QList<QPair<QLineEdit*, void (TDlgQRSet::*)()>> exits = {
        {MaskEditQRPageWidth, &TDlgQRSet::MaskEditQRPageWidthExit},
        {MaskEditQRPageHeight, &TDlgQRSet::MaskEditQRPageHeightExit},
        {MaskEditQRPageTopMargin, &TDlgQRSet::MaskEditQRPageTopMarginExit},
        {MaskEditQRPageBottomMargin, &TDlgQRSet::MaskEditQRPageBottomMarginExit},
        {MaskEditQRPageLeftMargin, &TDlgQRSet::MaskEditQRPageLeftMarginExit},
        {MaskEditQRPageRightMargin, &TDlgQRSet::MaskEditQRPageRightMarginExit},
        {MaskEditQRPageColums, &TDlgQRSet::MaskEditQRPageColumsExit},
        {MaskEditQRPageColumsWidth, &TDlgQRSet::MaskEditQRPageColumsWidthExit},
        {MaskEditFrameWidth, &TDlgQRSet::MaskEdiBandtFrameWidth},
        {MaskEditBandHeight, &TDlgQRSet::MaskEditBandHeightExit},
        {MaskEditBandFrameWidth, &TDlgQRSet::MaskEditBandFrameWidthExit},
    };
    // For each edit this stores a closure that applies its value. eventFilter runs it when the
    // focus leaves, MaskEditKeyDown when Enter is pressed. An edit missing from the table would
    // accept typing but never change the report.
    for (const auto& [edit, handler] : exits) {
        edit->installEventFilter(this);
        // The handler is copied into the closure under a new name, because the closure outlives
        // the loop and C++17 does not allow a structured binding to be captured directly.
        // GuardedCall is needed here since event filters, like slots, must not throw.
        exitHandlers_.insert(edit, [this, h = handler] { GuardedCall([this, h] { (this->*h)(); }); });
    }
}

// Lays the page controls out on a grid of four columns, two caption and edit pairs to a row. Wide
// controls span all four. The box belongs to the dialog, and the caller only places it.
QWidget* TDlgQRSet::buildPageGroup()
{
    auto* box = new QGroupBox(QStringLiteral("页面"), this);
    auto* grid = new QGridLayout(box);
    ComboBoxPageSize = new QComboBox(box);
    ComboBoxPageSize->setObjectName(QStringLiteral("ComboBoxPageSize"));
    grid->addWidget(ComboBoxPageSize, 0, 0, 1, 4);
    MaskEditQRPageWidth = numberEdit("MaskEditQRPageWidth", box);
    MaskEditQRPageHeight = numberEdit("MaskEditQRPageHeight", box);
    addLabelled(grid, 1, 0, "宽:", MaskEditQRPageWidth);
    addLabelled(grid, 1, 2, "高:", MaskEditQRPageHeight);
    ComboBoxPO = new QComboBox(box);
    ComboBoxPO->setObjectName(QStringLiteral("ComboBoxPO"));
    // The order matters: the index is handed to SetReportOrientation and is set again from
    // Page.Orientation, so upright must stay 0 and sideways 1.
    ComboBoxPO->addItems({QStringLiteral("纸张竖放"), QStringLiteral("纸张横放")});
    grid->addWidget(ComboBoxPO, 2, 0, 1, 4);
    MaskEditQRPageColums = numberEdit("MaskEditQRPageColums", box);
    MaskEditQRPageColumsWidth = numberEdit("MaskEditQRPageColumsWidth", box);
    addLabelled(grid, 3, 0, "列数:", MaskEditQRPageColums);
    addLabelled(grid, 3, 2, "列宽:", MaskEditQRPageColumsWidth);
    MaskEditQRPageTopMargin = numberEdit("MaskEditQRPageTopMargin", box);
    MaskEditQRPageBottomMargin = numberEdit("MaskEditQRPageBottomMargin", box);
    MaskEditQRPageLeftMargin = numberEdit("MaskEditQRPageLeftMargin", box);
    MaskEditQRPageRightMargin = numberEdit("MaskEditQRPageRightMargin", box);
    addLabelled(grid, 4, 0, "上边距", MaskEditQRPageTopMargin);
    addLabelled(grid, 4, 2, "下边距", MaskEditQRPageBottomMargin);
    addLabelled(grid, 5, 0, "左边距", MaskEditQRPageLeftMargin);
    addLabelled(grid, 5, 2, "右边距", MaskEditQRPageRightMargin);

    CheckBoxDrawTop = checkBox("CheckBoxDrawTop", "上边框", box);
    CheckBoxDrawBottom = checkBox("CheckBoxDrawBottom", "下边框", box);
    CheckBoxDrawLeft = checkBox("CheckBoxDrawLeft", "左边框", box);
    CheckBoxDrawRight = checkBox("CheckBoxDrawRight", "右边框", box);
    grid->addWidget(CheckBoxDrawTop, 6, 0, 1, 2);
    grid->addWidget(CheckBoxDrawBottom, 6, 2, 1, 2);
    grid->addWidget(CheckBoxDrawLeft, 7, 0, 1, 2);
    grid->addWidget(CheckBoxDrawRight, 7, 2, 1, 2);
    MaskEditFrameWidth = numberEdit("MaskEditFrameWidth", box);
    addLabelled(grid, 8, 0, "边框宽度", MaskEditFrameWidth);
    ButtonFrameColor = button("ButtonFrameColor", "颜色", box);
    grid->addWidget(ButtonFrameColor, 8, 2, 1, 2);
    ButtonQRFont = button("ButtonQRFont", "报表缺省字体", box);
    grid->addWidget(ButtonQRFont, 9, 0, 1, 4);
    CheckBoxFirstPagePrintHead = checkBox("CheckBoxFirstPagePrintHead", "首页打印页头", box);
    CheckBoxLastPagePrintfoot = checkBox("CheckBoxLastPagePrintfoot", "尾页打印页脚", box);
    grid->addWidget(CheckBoxFirstPagePrintHead, 10, 0, 1, 2);
    grid->addWidget(CheckBoxLastPagePrintfoot, 10, 2, 1, 2);

    ComboBoxDataSet = new DropDownComboBox(box);
    ComboBoxDataSet->setObjectName(QStringLiteral("ComboBoxDataSet"));
    // Watched for focus only: eventFilter refills the list when the focus arrives. It has no entry
    // in exitHandlers_, so key presses pass through untouched.
    ComboBoxDataSet->installEventFilter(this);
    addLabelled(grid, 11, 0, "数据源:", ComboBoxDataSet, 3);
    ButtonBefPrinExe = button("ButtonBefPrinExe", "打印前执行脚本", box);
    ButtonAftPrinExe = button("ButtonAftPrinExe", "打印后执行脚本", box);
    grid->addWidget(ButtonBefPrinExe, 12, 0, 1, 2);
    grid->addWidget(ButtonAftPrinExe, 12, 2, 1, 2);

    // The signals used here, activated and clicked, come from the user alone. Setting an index or
    // a tick in code does not raise them, so FormShow and showPageExtent can fill these controls
    // without writing anything back to the report.
    connect(ComboBoxPageSize, &QComboBox::activated, this, guarded([this] { ComboBoxPageSizeChange(); }));
    connect(ComboBoxPO, &QComboBox::activated, this, guarded([this] { ComboBoxPOChange(); }));
    connect(CheckBoxDrawTop, &QCheckBox::clicked, this, guarded([this] { CheckBoxDrawTopClick(); }));
    connect(CheckBoxDrawBottom, &QCheckBox::clicked, this, guarded([this] { CheckBoxDrawBottomClick(); }));
    connect(CheckBoxDrawLeft, &QCheckBox::clicked, this, guarded([this] { CheckBoxDrawLeftClick(); }));
    connect(CheckBoxDrawRight, &QCheckBox::clicked, this, guarded([this] { CheckBoxDrawRightClick(); }));
    connect(ButtonFrameColor, &QPushButton::clicked, this, guarded([this] { ButtonFrameColorClick(); }));
    connect(ButtonQRFont, &QPushButton::clicked, this, guarded([this] { ButtonQRFontClick(); }));
    connect(CheckBoxFirstPagePrintHead, &QCheckBox::clicked, this,
            guarded([this] { CheckBoxFirstPagePrintHeadClick(); }));
    connect(CheckBoxLastPagePrintfoot, &QCheckBox::clicked, this, guarded([this] { CheckBoxLastPagePrintfootClick(); }));
    connect(ComboBoxDataSet, &QComboBox::activated, this, guarded([this] { ComboBoxDataSetChange(); }));
    connect(ButtonBefPrinExe, &QPushButton::clicked, this, guarded([this] { ButtonBefPrinExeClick(); }));
    connect(ButtonAftPrinExe, &QPushButton::clicked, this, guarded([this] { ButtonAftPrinExeClick(); }));
    return box;
}

QWidget* TDlgQRSet::buildBandGroup()
{
    auto* box = new QGroupBox(QStringLiteral("报表带区"), this);
    auto* column = new QVBoxLayout(box);
    CheckListBoxBandsSelect = new QListWidget(box);
    CheckListBoxBandsSelect->setObjectName(QStringLiteral("CheckListBoxBandsSelect"));
    column->addWidget(CheckListBoxBandsSelect);

    GroupBoxBand = new QGroupBox(QStringLiteral("当前带区属性设置"), box);
    GroupBoxBand->setObjectName(QStringLiteral("GroupBoxBand"));
    auto* grid = new QGridLayout(GroupBoxBand);
    MaskEditBandHeight = numberEdit("MaskEditBandHeight", GroupBoxBand);
    MaskEditBandFrameWidth = numberEdit("MaskEditBandFrameWidth", GroupBoxBand);
    addLabelled(grid, 0, 0, "高度", MaskEditBandHeight);
    addLabelled(grid, 1, 0, "边框宽度", MaskEditBandFrameWidth);
    CheckBoxBandDrawTop = checkBox("CheckBoxBandDrawTop", "上", GroupBoxBand);
    CheckBoxBandDrawBottom = checkBox("CheckBoxBandDrawBottom", "下", GroupBoxBand);
    CheckBoxBandDrawLeft = checkBox("CheckBoxBandDrawLeft", "左", GroupBoxBand);
    CheckBoxBandDrawRight = checkBox("CheckBoxBandDrawRight", "右", GroupBoxBand);
    grid->addWidget(CheckBoxBandDrawTop, 2, 0);
    grid->addWidget(CheckBoxBandDrawBottom, 2, 1);
    grid->addWidget(CheckBoxBandDrawLeft, 3, 0);
    grid->addWidget(CheckBoxBandDrawRight, 3, 1);
    // Stays hidden until a band that the report has is chosen; CheckListBoxBandsSelectClick shows
    // and hides it.
    GroupBoxBand->hide();
    column->addWidget(GroupBoxBand);

    RadioGroupSelectBand = new QGroupBox(QStringLiteral("当前图形操作带区："), box);
    RadioGroupSelectBand->setObjectName(QStringLiteral("RadioGroupSelectBand"));
    RadioGroupSelectBandItems = new QButtonGroup(RadioGroupSelectBand);
    auto* areas = new QGridLayout(RadioGroupSelectBand);
    // Each button's id is its area number, so checkedId gives the area directly. The buttons stand
    // two to a row: number 3 goes to row 1, column 1.
    for (int i = 0; i < ReportPictureAreas().size(); ++i) {
        auto* r = new QRadioButton(ReportPictureAreas()[i], RadioGroupSelectBand);
        RadioGroupSelectBandItems->addButton(r, i);
        areas->addWidget(r, i / 2, i % 2);
    }
    // The report body is the starting area and also the one RadioGroupSelectBandClick falls back
    // to when the chosen band is missing.
    RadioGroupSelectBandItems->button(kReportPictureArea)->setChecked(true);
    column->addWidget(RadioGroupSelectBand);
    ButtonLoadPic = button("ButtonLoadPic", "导入背景图形", box);
    CheckBoxImageAutoSize = checkBox("CheckBoxImageAutoSize", "自动大小", box);
    CheckBoxAutoStrenth = checkBox("CheckBoxAutoStrenth", "自动缩放", box);
    column->addWidget(ButtonLoadPic);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBoxImageAutoSize);
    boxes->addWidget(CheckBoxAutoStrenth);
    column->addLayout(boxes);

    // Follows the current row, so moving with the arrow keys updates the band's properties as a
    // mouse click does.
    connect(CheckListBoxBandsSelect, &QListWidget::currentRowChanged, this,
            guarded([this] { CheckListBoxBandsSelectClick(); }));
    // Unlike clicked, itemChanged is also raised when code changes an item. loading_ holds those
    // changes back; without it, filling the list would add or remove bands and ask the user about
    // it.
    connect(CheckListBoxBandsSelect, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!loading_)
            GuardedCall([&] { CheckListBoxBandsSelectClickCheck(CheckListBoxBandsSelect->row(item)); });
    });
    connect(CheckBoxBandDrawTop, &QCheckBox::clicked, this, guarded([this] { CheckBoxBandDrawTopClick(); }));
    connect(CheckBoxBandDrawBottom, &QCheckBox::clicked, this, guarded([this] { CheckBoxBandDrawBottomClick(); }));
    connect(CheckBoxBandDrawLeft, &QCheckBox::clicked, this, guarded([this] { CheckBoxBandDrawLeftClick(); }));
    connect(CheckBoxBandDrawRight, &QCheckBox::clicked, this, guarded([this] { CheckBoxBandDrawRightClick(); }));
    connect(RadioGroupSelectBandItems, &QButtonGroup::idClicked, this, guarded([this] { RadioGroupSelectBandClick(); }));
    connect(ButtonLoadPic, &QPushButton::clicked, this, guarded([this] { ButtonLoadPicClick(); }));
    connect(CheckBoxImageAutoSize, &QCheckBox::clicked, this, guarded([this] { CheckBoxImageAutoSizeClick(); }));
    connect(CheckBoxAutoStrenth, &QCheckBox::clicked, this, guarded([this] { CheckBoxAutoStrenthClick(); }));
    return box;
}

QWidget* TDlgQRSet::buildImportGroup()
{
    auto* box = new QGroupBox(QStringLiteral("导入字段"), this);
    box->setObjectName(QStringLiteral("GroupBoxFieldsImport"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("待选字段列表:"), box), 0, 0, 1, 4);
    CheckListBoxFieldsSelect = new QListWidget(box);
    CheckListBoxFieldsSelect->setObjectName(QStringLiteral("CheckListBoxFieldsSelect"));
    grid->addWidget(CheckListBoxFieldsSelect, 1, 0, 1, 4);
    CheckBoxHasLabel = checkBox("CheckBoxHasLabel", "字段标签", box);
    CheckBoxHasShape = checkBox("CheckBoxHasShape", "表格环绕", box);
    CheckBoxFromGrid = checkBox("CheckBoxFromGrid", "表格顺序", box);
    // Starting choices, set once when the dialog is built. FormShow does not touch them, so they
    // are not read from the report.
    CheckBoxHasLabel->setChecked(true);
    CheckBoxHasShape->setChecked(true);
    CheckBoxFromGrid->setChecked(true);
    grid->addWidget(CheckBoxHasLabel, 2, 0, 1, 2);
    grid->addWidget(CheckBoxHasShape, 2, 2, 1, 2);
    grid->addWidget(CheckBoxFromGrid, 3, 0, 1, 2);

    auto* position = new QGroupBox(QStringLiteral("导入位置"), box);
    auto* pos = new QGridLayout(position);
    ComboBoxImportType = new DropDownComboBox(position);
    ComboBoxImportType->setObjectName(QStringLiteral("ComboBoxImportType"));
    // Filled at the moment it opens, so that it offers the bands ticked just then.
    ComboBoxImportType->OnDropDown = [this] { GuardedCall([this] { ComboBoxImportTypeDropDown(); }); };
    pos->addWidget(ComboBoxImportType, 0, 0, 1, 4);
    MaskEditControlTop = numberEdit("MaskEditControlTop", position);
    MaskEditControlLeft = numberEdit("MaskEditControlLeft", position);
    MaskEditControlCol = numberEdit("MaskEditControlCol", position);
    MaskEditControlRow = numberEdit("MaskEditControlRow", position);
    // These must be whole numbers by the time the import starts, so each edit begins with a usable
    // value: no offset from the top left, and gaps of 10 between columns and rows.
    MaskEditControlTop->setText(QStringLiteral("0"));
    MaskEditControlLeft->setText(QStringLiteral("0"));
    MaskEditControlCol->setText(QStringLiteral("10"));
    MaskEditControlRow->setText(QStringLiteral("10"));
    addLabelled(pos, 1, 0, "上距", MaskEditControlTop);
    addLabelled(pos, 1, 2, "左距", MaskEditControlLeft);
    addLabelled(pos, 2, 0, "列距", MaskEditControlCol);
    addLabelled(pos, 2, 2, "行距", MaskEditControlRow);
    grid->addWidget(position, 4, 0, 1, 4);
    ButtonFieldsImport = button("ButtonFieldsImport", "开始导入", box);
    grid->addWidget(ButtonFieldsImport, 5, 0, 1, 4);

    connect(CheckBoxFromGrid, &QCheckBox::clicked, this, guarded([this] { CheckBoxFromGridClick(); }));
    connect(ButtonFieldsImport, &QPushButton::clicked, this, guarded([this] { ButtonFieldsImportClick(); }));
    return box;
}

QWidget* TDlgQRSet::buildBatchGroup()
{
    auto* box = new QGroupBox(QStringLiteral("区间控件批量移动/复制操作"), this);
    box->setObjectName(QStringLiteral("GroupBoxBatch"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("操作方式："), box), 0, 0);
    RadioButtonMove = new QRadioButton(QStringLiteral("移动"), box);
    RadioButtonMove->setObjectName(QStringLiteral("RadioButtonMove"));
    RadioButtonCopy = new QRadioButton(QStringLiteral("复制"), box);
    RadioButtonCopy->setObjectName(QStringLiteral("RadioButtonCopy"));
    // Radio buttons with the same parent exclude each other, so ticking this one is enough to
    // settle both.
    RadioButtonMove->setChecked(true);
    grid->addWidget(RadioButtonMove, 0, 1);
    grid->addWidget(RadioButtonCopy, 0, 2);
    ComboBoxSource = new QComboBox(box);
    ComboBoxSource->setObjectName(QStringLiteral("ComboBoxSource"));
    ComboBoxTag = new QComboBox(box);
    ComboBoxTag->setObjectName(QStringLiteral("ComboBoxTag"));
    // Both lists start with nothing chosen. Adding items to an empty combo box would select the
    // first, and a batch run could then start from an area the user never picked.
    for (QComboBox* c : {ComboBoxSource, ComboBoxTag}) {
        c->addItems(batchAreas());
        c->setCurrentIndex(-1);
    }
    addLabelled(grid, 1, 0, "原 带 区:", ComboBoxSource, 2);
    addLabelled(grid, 2, 0, "目标带区:", ComboBoxTag, 2);
    SpinEditX = new QSpinBox(box);
    SpinEditX->setObjectName(QStringLiteral("SpinEditX"));
    SpinEditY = new QSpinBox(box);
    SpinEditY->setObjectName(QStringLiteral("SpinEditY"));
    for (QSpinBox* s : {SpinEditX, SpinEditY}) {
        // A spin box runs from 0 to 99 by default. The full int range allows negative offsets,
        // which move controls left or up, and distances beyond 99.
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s->setValue(0);
    }
    addLabelled(grid, 3, 0, "X方向位移", SpinEditX, 2);
    addLabelled(grid, 4, 0, "Y方向位移", SpinEditY, 2);
    ButtonOptionBegin = button("ButtonOptionBegin", "确定", box);
    grid->addWidget(ButtonOptionBegin, 5, 0, 1, 3);

    connect(RadioButtonMove, &QRadioButton::clicked, this, guarded([this] { RadioButtonMoveClick(); }));
    connect(RadioButtonCopy, &QRadioButton::clicked, this, guarded([this] { RadioButtonCopyClick(); }));
    connect(ButtonOptionBegin, &QPushButton::clicked, this, guarded([this] { ButtonOptionBeginClick(); }));
    return box;
}

// ---------------------------------------------------------------------------
// Window events
// ---------------------------------------------------------------------------
bool TDlgQRSet::event(QEvent* e)
{
    // Activation can happen many times while the dialog is open, so only work that may be repeated
    // belongs in FormActivate.
    if (e->type() == QEvent::WindowActivate)
        GuardedCall([this] { FormActivate(); });
    return QDialog::event(e);
}

bool TDlgQRSet::eventFilter(QObject* watched, QEvent* e)
{
    // Refills the list as the focus arrives, before the user opens it; ComboBoxDataSetEnter keeps
    // the current choice.
    if (e->type() == QEvent::FocusIn && watched == ComboBoxDataSet)
        GuardedCall([this] { ComboBoxDataSetEnter(); });
    // Only the edits registered by buildPage are found here. Anything else watched goes straight
    // on to the base class.
    if (auto it = exitHandlers_.constFind(watched); it != exitHandlers_.constEnd()) {
        // The value is applied but the event is not swallowed: the edit still needs it to end its
        // own focus handling. An edit that was not changed is ignored by numberExit.
        if (e->type() == QEvent::FocusOut)
            it.value()();
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // The cast holds because exitHandlers_ has line edits as its only keys.
            MaskEditKeyDown(static_cast<QLineEdit*>(watched), key);
            // Swallowed, or the dialog would take Enter as a press of its default button. This
            // also covers the report's frame width, where Enter applies nothing.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TDlgQRSet::closeEvent(QCloseEvent* e)
{
    // Closing can arrive here and in done(), and the base class may lead from one to the other.
    // Both call FormClose, which does its work only the first time.
    GuardedCall([this] { FormClose(); });
    QDialog::closeEvent(e);
}

void TDlgQRSet::done(int result)
{
    // Escape reaches the dialog through reject() and so through done(). Without this call the
    // designer's controls would stay disabled.
    GuardedCall([this] { FormClose(); });
    QDialog::done(result);
}

void TDlgQRSet::hideEvent(QHideEvent* e)
{
    GuardedCall([this] { FormHide(); });
    QDialog::hideEvent(e);
}

void TDlgQRSet::FormCreate()
{
    // The names must stay in the order of the Page.PaperSize values, because the list index is
    // used as that value in both directions.
    ComboBoxPageSize->clear();
    ComboBoxPageSize->addItems(ReportPaperSizeNames());
}

TControl* TDlgQRSet::report() const
{
    // EAbort ends the running handler before it touches a report that is not there. The callers
    // can therefore use the result without testing the designer first.
    if (!designer_)
        throw EAbort();
    return designer_->QuickRep;
}

void TDlgQRSet::setDesignerEnabled(bool enabled)
{
    if (!designer_)
        return;
    // The designer's own controls: disabling the designer window itself
    // would disable this dialog, its child window, with it.
    for (QObject* o : designer_->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            w->setEnabled(enabled);
}

// Loads the whole dialog from the report. ShowReportSettings calls it just before showing the
// dialog. The report's data set is also set again at the end, so this is more than a reading pass.
void TDlgQRSet::FormShow()
{
    TControl* rep = report();
    // No object stays selected while bands come and go.
    designer_->SelectBoxSetParent(rep);
    // Stays true until the bands and options are in place, because the band list raises
    // itemChanged for changes made here.
    loading_ = true;
    ComboBoxPageSize->setCurrentIndex(GetPropValue(rep, QStringLiteral("Page.PaperSize")).toInt());
    showPageExtent();
    // setText also clears an edit's modified flag. Leaving an edit that was only loaded therefore
    // applies nothing, and the report keeps its exact value even if the text shows it rounded.
    MaskEditQRPageColums->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.Columns")).toDouble()));
    MaskEditQRPageColumsWidth->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.ColumnSpace")).toDouble()));
    MaskEditQRPageTopMargin->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.TopMargin")).toDouble()));
    MaskEditQRPageBottomMargin->setText(
        ReportNumberText(GetPropValue(rep, QStringLiteral("Page.BottomMargin")).toDouble()));
    MaskEditQRPageLeftMargin->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.LeftMargin")).toDouble()));
    MaskEditQRPageRightMargin->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.RightMargin")).toDouble()));

    CheckBoxDrawTop->setChecked(GetPropValue(rep, QStringLiteral("Frame.DrawTop")).toBool());
    CheckBoxDrawBottom->setChecked(GetPropValue(rep, QStringLiteral("Frame.DrawBottom")).toBool());
    CheckBoxDrawLeft->setChecked(GetPropValue(rep, QStringLiteral("Frame.DrawLeft")).toBool());
    CheckBoxDrawRight->setChecked(GetPropValue(rep, QStringLiteral("Frame.DrawRight")).toBool());
    MaskEditFrameWidth->setText(QString::number(GetPropValue(rep, QStringLiteral("Frame.Width")).toInt()));
    // From here on the designer cannot be worked on until FormClose enables it again.
    setDesignerEnabled(false);

    CheckListBoxBandsSelect->clear();
    // The items must follow the order of ReportSettingsBands, since a row number is used as an
    // index into it by selectedBand and CheckListBoxBandsSelectClickCheck.
    for (const ReportSettingsBand& b : ReportSettingsBands()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(b.Text), CheckListBoxBandsSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    checkBandsOfReport();
    loading_ = true;
    CheckBoxFirstPagePrintHead->setChecked(ReportHasOption(rep, QStringLiteral("FirstPageHeader")));
    CheckBoxLastPagePrintfoot->setChecked(ReportHasOption(rep, QStringLiteral("LastPageFooter")));
    loading_ = false;

    // The list is filled first, then the choice is dropped, so that nothing is left over from
    // before the report's own data set is looked up.
    ComboBoxDataSetEnter();
    ComboBoxDataSet->setCurrentIndex(-1);
    ComboBoxDataSet->setCurrentIndex(ReportDataSetEntryOf(ReportDataSetEntries(), ReportDataSet(rep)));
    // Called by hand because setting the index in code does not raise activated. Without it the
    // field list would stay empty until the user chose a data set.
    ComboBoxDataSetChange();

    ComboBoxImportType->clear();
    ComboBoxImportType->addItem(kStandardPosition);
    ComboBoxImportType->setCurrentIndex(0);
}

void TDlgQRSet::FormActivate()
{
    if (MainFormWidget())
        SetKeyboardLayout();
}

void TDlgQRSet::OKBtnClick()
{
    // close() leads through closeEvent to FormClose, and the object is then deleted. Nothing may
    // be done with the dialog after this.
    close();
}

void TDlgQRSet::FormHide()
{
    // Runs however the dialog disappears, so the main window cannot be left disabled behind it.
    if (QWidget* main = MainFormWidget())
        main->setEnabled(true);
}

void TDlgQRSet::FormClose()
{
    // Guards against the second call when closeEvent and done both run. A repeat could otherwise
    // enable a designer that a newer dialog has just disabled.
    if (closed_)
        return;
    closed_ = true;
    setDesignerEnabled(true);
    if (DlgQRSet == this)
        DlgQRSet = nullptr;
}

// The common end of a change to the report: both flags mark unsaved work, and the bands are laid
// out again because sizes, margins or frames may differ. The data set and script handlers set the
// flags themselves and skip the layout.
void TDlgQRSet::afterChange()
{
    SystemInfo.ReportModified = true;
    SystemInfo.LibModified = true;
    if (designer_)
        designer_->LayoutBands();
}

// ---------------------------------------------------------------------------
// Page
// ---------------------------------------------------------------------------
void TDlgQRSet::showPageExtent()
{
    // Reads size, width, length and orientation back together, because setting one of them can
    // change the others. Call it after the report has been changed, not before.
    TControl* rep = report();
    // The old value is put back at the end instead of false, since FormShow calls this in the
    // middle of its own loading.
    const bool was = loading_;
    loading_ = true;
    ComboBoxPageSize->setCurrentIndex(GetPropValue(rep, QStringLiteral("Page.PaperSize")).toInt());
    MaskEditQRPageWidth->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.Width")).toDouble()));
    MaskEditQRPageHeight->setText(ReportNumberText(GetPropValue(rep, QStringLiteral("Page.Length")).toDouble()));
    ComboBoxPO->setCurrentIndex(GetPropValue(rep, QStringLiteral("Page.Orientation")).toInt());
    MaskEditQRPageWidth->setModified(false);
    MaskEditQRPageHeight->setModified(false);
    loading_ = was;
}

void TDlgQRSet::ComboBoxPageSizeChange()
{
    if (ComboBoxPageSize->currentIndex() < 0)
        return;
    // Report first, then the edits, then the layout: the edits must show the extents that the new
    // paper size brought along.
    SetReportPaperSize(report(), ComboBoxPageSize->currentIndex());
    showPageExtent();
    afterChange();
}

void TDlgQRSet::ComboBoxPOChange()
{
    if (ComboBoxPO->currentIndex() < 0)
        return;
    SetReportOrientation(report(), ComboBoxPO->currentIndex());
    showPageExtent();
    afterChange();
}

// Applies one number edit to one property, for the report and for a band alike. Parsing comes
// first, then one of three ways to store the value, then afterChange. The text "12" for
// Page.Columns is read as a whole number, stored as an int if the property holds one, and the
// bands are laid out again.
void TDlgQRSet::numberExit(QLineEdit* edit, TControl* target, const char* property, bool whole)
{
    // Nothing typed, or no band chosen, means nothing to do. This also keeps merely tabbing
    // through the edits from marking the report as modified.
    if (!edit->isModified() || !target)
        return;
    // Cleared at once, so Enter followed by leaving the edit applies the value a single time.
    edit->setModified(false);
    const QString path = QLatin1String(property);
    double value = 0;
    try {
        value = whole ? ReportWholeOfText(edit->text()) : ReportDecimalOfText(edit->text());
    } catch (...) {
        // The property keeps its value, and the edit shows it again.
        const double kept = path == QLatin1String("Height") ? target->Height() : GetPropValue(target, path).toDouble();
        edit->setText(ReportNumberText(kept));
        edit->setModified(false);
        // Passed on after the edit has been restored, so that the surrounding GuardedCall gets the
        // error and afterChange is skipped.
        throw;
    }
    // Height is part of the control's bounds, so it is set together with the unchanged position
    // and width.
    if (path == QLatin1String("Height")) {
        target->SetBounds(target->Left(), target->Top(), target->Width(), int(value));
    } else if (path == QLatin1String("Page.Width") || path == QLatin1String("Page.Length")) {
        // The extents go through their own function, and afterwards all page controls are read
        // back, since paper size and orientation may no longer be what they were.
        SetReportPageExtent(target, path == QLatin1String("Page.Width") ? "Width" : "Length", value);
        showPageExtent();
    } else if (whole && GetPropValue(target, path).typeId() == QMetaType::Int) {
        // A property that holds an int gets an int again; writing a double would change the type
        // of the stored value.
        SetPropValue(target, path, int(value));
    } else {
        SetPropValue(target, path, value);
    }
    afterChange();
}

void TDlgQRSet::MaskEditQRPageWidthExit() { numberExit(MaskEditQRPageWidth, report(), "Page.Width", false); }
// The page height is kept in Page.Length. The last argument is false for lengths that may have
// decimals and true for values read as whole numbers.
void TDlgQRSet::MaskEditQRPageHeightExit() { numberExit(MaskEditQRPageHeight, report(), "Page.Length", false); }
void TDlgQRSet::MaskEditQRPageTopMarginExit() { numberExit(MaskEditQRPageTopMargin, report(), "Page.TopMargin", false); }
void TDlgQRSet::MaskEditQRPageBottomMarginExit()
{
    numberExit(MaskEditQRPageBottomMargin, report(), "Page.BottomMargin", false);
}
void TDlgQRSet::MaskEditQRPageLeftMarginExit() { numberExit(MaskEditQRPageLeftMargin, report(), "Page.LeftMargin", false); }
void TDlgQRSet::MaskEditQRPageRightMarginExit()
{
    numberExit(MaskEditQRPageRightMargin, report(), "Page.RightMargin", false);
}
void TDlgQRSet::MaskEditQRPageColumsExit() { numberExit(MaskEditQRPageColums, report(), "Page.Columns", true); }
void TDlgQRSet::MaskEditQRPageColumsWidthExit()
{
    numberExit(MaskEditQRPageColumsWidth, report(), "Page.ColumnSpace", true);
}
void TDlgQRSet::MaskEdiBandtFrameWidth() { numberExit(MaskEditFrameWidth, report(), "Frame.Width", true); }
// The band is looked up at the moment of leaving the edit. Without a current band it is nullptr
// and numberExit does nothing.
void TDlgQRSet::MaskEditBandHeightExit() { numberExit(MaskEditBandHeight, selectedBand(), "Height", true); }
void TDlgQRSet::MaskEditBandFrameWidthExit() { numberExit(MaskEditBandFrameWidth, selectedBand(), "Frame.Width", true); }

void TDlgQRSet::MaskEditKeyDown(QLineEdit* edit, int key)
{
    // Enter does not apply the report's frame width; that edit takes effect only when the focus
    // leaves it.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || edit == MaskEditFrameWidth)
        return;
    if (auto it = exitHandlers_.constFind(edit); it != exitHandlers_.constEnd())
        it.value()();
}

void TDlgQRSet::setReportFrameLine(const char* line, QCheckBox* box)
{
    // The line name completes the property path: "DrawTop" gives Frame.DrawTop. A misspelt name
    // would not be noticed by the compiler.
    SetPropValue(report(), QStringLiteral("Frame.") + QLatin1String(line), box->isChecked());
    afterChange();
}

void TDlgQRSet::CheckBoxDrawTopClick() { setReportFrameLine("DrawTop", CheckBoxDrawTop); }
void TDlgQRSet::CheckBoxDrawBottomClick() { setReportFrameLine("DrawBottom", CheckBoxDrawBottom); }
void TDlgQRSet::CheckBoxDrawLeftClick() { setReportFrameLine("DrawLeft", CheckBoxDrawLeft); }
void TDlgQRSet::CheckBoxDrawRightClick() { setReportFrameLine("DrawRight", CheckBoxDrawRight); }

void TDlgQRSet::ButtonFrameColorClick()
{
    TControl* rep = report();
    QColor color = ColorToQColor(GetPropValue(rep, QStringLiteral("Frame.Color")).toInt());
    // The dialog changes only the local colour, so cancelling leaves the report as it was and
    // unmarked.
    if (!Dialogs().chooseColor(color))
        return;
    SetPropValue(rep, QStringLiteral("Frame.Color"), DesignColorOf(color));
    afterChange();
}

void TDlgQRSet::ButtonQRFontClick()
{
    auto* font = SubObject<TPersistent>(report(), QStringLiteral("Font"));
    if (!font)
        return;
    // Edited as a copy and written back only after the user confirms. A report without a Font
    // object is left alone above.
    QFont f = DesignFontToQFont(font);
    if (!Dialogs().chooseFont(f))
        return;
    SetDesignFontFromQFont(font, f);
    afterChange();
}

void TDlgQRSet::CheckBoxFirstPagePrintHeadClick()
{
    SetReportOption(report(), QStringLiteral("FirstPageHeader"), CheckBoxFirstPagePrintHead->isChecked());
    afterChange();
}

void TDlgQRSet::CheckBoxLastPagePrintfootClick()
{
    SetReportOption(report(), QStringLiteral("LastPageFooter"), CheckBoxLastPagePrintfoot->isChecked());
    afterChange();
}

// ---------------------------------------------------------------------------
// Bands
// ---------------------------------------------------------------------------
TControl* TDlgQRSet::selectedBand() const
{
    const int row = CheckListBoxBandsSelect->currentRow();
    // No current row, a row beyond the known bands or no designer all give nullptr. The designer
    // is tested here instead of through report(), so callers get nullptr and no exception.
    if (row < 0 || row >= ReportSettingsBands().size() || !designer_)
        return nullptr;
    return ReportBand(designer_->QuickRep, ReportSettingsBands()[row].Type);
}

// Makes the ticks match the report again. Needed after the import and the batch run, which can add
// bands without going through this list.
void TDlgQRSet::checkBandsOfReport()
{
    TControl* rep = report();
    const bool was = loading_;
    loading_ = true;
    // Both limits are tested because the list may still hold fewer rows than there are bands.
    for (int i = 0; i < ReportSettingsBands().size() && i < CheckListBoxBandsSelect->count(); ++i)
        CheckListBoxBandsSelect->item(i)->setCheckState(HasBand(rep, ReportSettingsBands()[i].Type) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
    loading_ = was;
}

// Runs after Qt has already changed the tick, so the item shows what the user wants while the
// report still shows the old state. Comparing the two tells whether a band is about to be removed.
void TDlgQRSet::CheckListBoxBandsSelectClickCheck(int index)
{
    if (index < 0 || index >= ReportSettingsBands().size())
        return;
    TControl* rep = report();
    QListWidgetItem* item = CheckListBoxBandsSelect->item(index);
    const bool on = item->checkState() == Qt::Checked;
    const TQRBandType type = ReportSettingsBands()[index].Type;
    // Only removing an existing band asks first. Adding one goes straight on.
    if (HasBand(rep, type) && !on) {
        const QString text = item->text();
        if (!AskYesNo(QStringLiteral("确定要撤消%1么？").arg(text), QStringLiteral("撤消%1").arg(text))) {
            // Putting the tick back raises itemChanged again; loading_ keeps that from coming back
            // into this handler.
            loading_ = true;
            item->setCheckState(Qt::Checked);
            loading_ = false;
            return;
        }
    }
    SetReportSettingsBand(rep, index, on);
    afterChange();
    // The changed band may be the current one, so its properties must appear or disappear with it.
    CheckListBoxBandsSelectClick();
}

void TDlgQRSet::CheckListBoxBandsSelectClick()
{
    TControl* band = selectedBand();
    // A ticked-off band has no properties to edit, so the group is hidden and not left showing
    // those of the band before it.
    if (!band) {
        GroupBoxBand->hide();
        return;
    }
    MaskEditBandHeight->setText(QString::number(band->Height()));
    MaskEditBandFrameWidth->setText(QString::number(GetPropValue(band, QStringLiteral("Frame.Width")).toInt()));
    MaskEditBandHeight->setModified(false);
    MaskEditBandFrameWidth->setModified(false);
    // Setting ticks in code raises no clicked signal, so loading a band does not write its frame
    // lines back.
    CheckBoxBandDrawTop->setChecked(GetPropValue(band, QStringLiteral("Frame.DrawTop")).toBool());
    CheckBoxBandDrawLeft->setChecked(GetPropValue(band, QStringLiteral("Frame.DrawLeft")).toBool());
    CheckBoxBandDrawRight->setChecked(GetPropValue(band, QStringLiteral("Frame.DrawRight")).toBool());
    CheckBoxBandDrawBottom->setChecked(GetPropValue(band, QStringLiteral("Frame.DrawBottom")).toBool());
    GroupBoxBand->show();
}

void TDlgQRSet::setBandFrameLine(const char* line, QCheckBox* box)
{
    // The box can only act on a band that exists; without one, nothing is changed or marked as
    // modified.
    if (TControl* band = selectedBand()) {
        SetPropValue(band, QStringLiteral("Frame.") + QLatin1String(line), box->isChecked());
        afterChange();
    }
}

void TDlgQRSet::CheckBoxBandDrawTopClick() { setBandFrameLine("DrawTop", CheckBoxBandDrawTop); }
void TDlgQRSet::CheckBoxBandDrawBottomClick() { setBandFrameLine("DrawBottom", CheckBoxBandDrawBottom); }
void TDlgQRSet::CheckBoxBandDrawLeftClick() { setBandFrameLine("DrawLeft", CheckBoxBandDrawLeft); }
void TDlgQRSet::CheckBoxBandDrawRightClick() { setBandFrameLine("DrawRight", CheckBoxBandDrawRight); }

// ---------------------------------------------------------------------------
// Background pictures
// ---------------------------------------------------------------------------
int TDlgQRSet::PictureArea() const
{
    // The button ids were given as area numbers. Without a checked button this is -1, which
    // callers must expect.
    return RadioGroupSelectBandItems->checkedId();
}

void TDlgQRSet::SetPictureArea(int area)
{
    // An unknown area leaves the choice as it is. Checking the button here does not raise
    // idClicked, so RadioGroupSelectBandClick can call this without starting itself again.
    if (QAbstractButton* b = RadioGroupSelectBandItems->button(area))
        b->setChecked(true);
}

void TDlgQRSet::RadioGroupSelectBandClick()
{
    TControl* rep = report();
    // Both boxes are turned off first and come back only when the area has a picture, so they
    // cannot act on one that is missing.
    CheckBoxImageAutoSize->setEnabled(false);
    CheckBoxAutoStrenth->setEnabled(false);
    const int area = PictureArea();
    // The report body is an area but not a band, so the areas after it sit one place further on
    // than their bands. If the body is area k, area k - 1 belongs to band k - 1 and area k + 1 to
    // band k.
    if (area != kReportPictureArea && area >= 0) {
        // The page header and footer areas are bands too, only without pictures.
        const int bandIndex = area < kReportPictureArea ? area : area - 1;
        // A band the report lacks cannot carry a picture, so the choice jumps back to the report
        // body.
        if (!HasBand(rep, ReportSettingsBands()[bandIndex].Type))
            SetPictureArea(kReportPictureArea);
    }
    // The area is asked for again because the fallback above may have changed it.
    if (TControl* picture = ReportBackgroundPicture(rep, PictureArea())) {
        CheckBoxImageAutoSize->setEnabled(true);
        CheckBoxAutoStrenth->setEnabled(true);
        CheckBoxImageAutoSize->setChecked(GetPropValue(picture, QStringLiteral("AutoSize")).toBool());
        CheckBoxAutoStrenth->setChecked(GetPropValue(picture, QStringLiteral("Stretch")).toBool());
    }
}

void TDlgQRSet::ButtonLoadPicClick()
{
    TControl* rep = report();
    const int area = PictureArea();
    if (!ReportPictureContainer(rep, area))
        return;  // a band the report does not have, or an area without pictures
    const QString file = AskDesignPictureFile();
    if (file.isEmpty()) {
        // Cancelling takes the background away.
        if (ReportBackgroundPicture(rep, area)) {
            RemoveReportBackgroundPicture(rep, area);
            afterChange();
        }
        // Brings the two boxes in line with the picture that is, or no longer is, there.
        RadioGroupSelectBandClick();
        return;
    }
    // Remembered before the picture is created, so that a file that cannot be read removes only a
    // picture made for this attempt and not one the report already had.
    const bool existed = ReportBackgroundPicture(rep, area) != nullptr;
    TControl* picture = EnsureReportBackgroundPicture(rep, area);
    if (!LoadDesignPictureFile(file, SubObject<TPicture>(picture, QStringLiteral("Picture")))) {
        if (!existed)
            delete picture;
        // The boxes are refreshed before the throw, because nothing after it runs and the deleted
        // picture must not still look editable.
        RadioGroupSelectBandClick();
        throw EInvalidGraphic(QStringLiteral("不能读取图形文件 %1").arg(file));
    }
    afterChange();
    RadioGroupSelectBandClick();
}

void TDlgQRSet::CheckBoxImageAutoSizeClick()
{
    // Looked up at each click, as the picture may have been removed or the area changed since the
    // box was enabled.
    if (TControl* picture = ReportBackgroundPicture(report(), PictureArea())) {
        SetPropValue(picture, QStringLiteral("AutoSize"), CheckBoxImageAutoSize->isChecked());
        afterChange();
    }
}

void TDlgQRSet::CheckBoxAutoStrenthClick()
{
    if (TControl* picture = ReportBackgroundPicture(report(), PictureArea())) {
        SetPropValue(picture, QStringLiteral("Stretch"), CheckBoxAutoStrenth->isChecked());
        afterChange();
    }
}

// ---------------------------------------------------------------------------
// Data set and print scripts
// ---------------------------------------------------------------------------
void TDlgQRSet::ComboBoxDataSetEnter()
{
    // The choice is remembered by its text, since entries can move when the list is rebuilt. If
    // the entry is gone, findText gives -1 and nothing is chosen.
    const QString chosen = ComboBoxDataSet->currentIndex() < 0 ? QString() : ComboBoxDataSet->currentText();
    ComboBoxDataSet->clear();
    ComboBoxDataSet->addItems(ReportDataSetEntries());
    ComboBoxDataSet->setCurrentIndex(chosen.isEmpty() ? -1 : ComboBoxDataSet->findText(chosen));
}

void TDlgQRSet::ComboBoxDataSetChange()
{
    SystemInfo.ReportModified = true;
    SystemInfo.LibModified = true;
    // Emptied here because CheckBoxFromGridClick returns early when no data set is chosen, and the
    // fields of the old one would remain.
    CheckListBoxFieldsSelect->clear();
    const int entry = ComboBoxDataSet->currentIndex();
    // No choice takes the data set away from the report.
    SetReportDataSet(report(), entry < 0 ? nullptr : ReportDataSetOfEntry(ComboBoxDataSet->currentText()));
    // Fills the field list for the new data set in the order that the grid box asks for.
    CheckBoxFromGridClick();
}

void TDlgQRSet::editScript(const char* property)
{
    SystemInfo.ReportModified = true;
    SystemInfo.LibModified = true;
    TControl* rep = report();
    const QString path = QLatin1String(property);
    // The editor gets the current text and returns the text to keep, which replaces the property
    // as a whole.
    const QString edited = EditScriptInFormScript(this, GetPropValue(rep, path).toString());
    SetPropValue(rep, path, edited);
}

// The scripts are kept in two of the report's text properties: ReportTitle for the one run before
// printing and Hint for the one run after. Those properties are thus not free for their usual
// purpose.
void TDlgQRSet::ButtonBefPrinExeClick() { editScript("ReportTitle"); }
void TDlgQRSet::ButtonAftPrinExeClick() { editScript("Hint"); }

// ---------------------------------------------------------------------------
// Fields import
// ---------------------------------------------------------------------------
void TDlgQRSet::CheckBoxFromGridClick()
{
    if (ComboBoxDataSet->currentIndex() < 0)
        return;
    CheckListBoxFieldsSelect->clear();
    // Rebuilt from scratch, so ticks set by the user are lost when the order is switched; each
    // item starts with the tick that ReportImportFieldList proposes.
    for (const auto& [field, checked] : ReportImportFieldList(ComboBoxDataSet->currentText(), CheckBoxFromGrid->isChecked())) {
        auto* item = new QListWidgetItem(field, CheckListBoxFieldsSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TDlgQRSet::ComboBoxImportTypeDropDown()
{
    // Starting over makes the standard position current again until the user picks an entry.
    ComboBoxImportType->clear();
    ComboBoxImportType->addItem(kStandardPosition);
    // The ticks stand for the bands the report has, so a band that is not there cannot be chosen
    // as the target.
    for (int i = 0; i < CheckListBoxBandsSelect->count(); ++i)
        if (CheckListBoxBandsSelect->item(i)->checkState() == Qt::Checked)
            ComboBoxImportType->addItem(CheckListBoxBandsSelect->item(i)->text());
}

void TDlgQRSet::ButtonFieldsImportClick()
{
    if (!designer_)
        return;
    ReportFieldsImportRequest request;
    // Each edit is paired with the request field it fills, and captions follows the same order:
    // index 2 is the column gap in both. A new number must be added to both lists.
    const QList<QPair<QLineEdit*, int*>> numbers = {{MaskEditControlTop, &request.top},
                                                    {MaskEditControlLeft, &request.left},
                                                    {MaskEditControlCol, &request.colGap},
                                                    {MaskEditControlRow, &request.rowGap}};
    const QStringList captions = {QStringLiteral("上距"), QStringLiteral("左距"), QStringLiteral("列距"),
                                  QStringLiteral("行距")};
    for (int i = 0; i < numbers.size(); ++i) {
        // Surrounding blanks are allowed, so " 12 " is taken as 12, while "1.5" and an empty edit
        // are refused.
        bool ok = false;
        *numbers[i].second = numbers[i].first->text().trimmed().toInt(&ok);
        if (!ok) {
            MessageBox(QStringLiteral("“%1”的“%2”不是整数，请输入整数后再导入字段。")
                           .arg(captions[i], numbers[i].first->text()),
                       QStringLiteral("导入字段"), MB_OK | MB_ICONWARNING);
            // The focus goes to the edit in question and the import ends here, before anything in
            // the report has changed.
            numbers[i].first->setFocus();
            return;
        }
    }
    request.dataSet = ComboBoxDataSet->currentIndex() < 0 ? QString() : ComboBoxDataSet->currentText();
    // Only ticked fields are taken, in the order shown, so the list order decides the order in the
    // request.
    for (int i = 0; i < CheckListBoxFieldsSelect->count(); ++i)
        if (CheckListBoxFieldsSelect->item(i)->checkState() == Qt::Checked)
            request.fields << CheckListBoxFieldsSelect->item(i)->text();
    request.hasLabel = CheckBoxHasLabel->isChecked();
    request.hasShape = CheckBoxHasShape->isChecked();
    request.position = ComboBoxImportType->currentIndex() < 0 ? QString() : ComboBoxImportType->currentText();
    ImportReportFields(*designer_, request);
    // Comes after the import so that the layout takes in the new controls, and before the ticks
    // are compared with the report.
    afterChange();
    // The import may have switched the column header on.
    checkBandsOfReport();
}

// ---------------------------------------------------------------------------
// Batch move and copy
// ---------------------------------------------------------------------------
void TDlgQRSet::RadioButtonMoveClick()
{
    // Both buttons are set explicitly, so the pair agrees whatever state it was in.
    RadioButtonMove->setChecked(true);
    RadioButtonCopy->setChecked(false);
}

void TDlgQRSet::RadioButtonCopyClick()
{
    RadioButtonCopy->setChecked(true);
    RadioButtonMove->setChecked(false);
}

void TDlgQRSet::ButtonOptionBeginClick()
{
    if (!designer_)
        return;
    ReportBatchRequest request;
    // An area that was not chosen goes on as an empty text; it is left to RunReportBatchMoveCopy
    // to accept or refuse it.
    request.source = ComboBoxSource->currentIndex() < 0 ? QString() : ComboBoxSource->currentText();
    request.target = ComboBoxTag->currentIndex() < 0 ? QString() : ComboBoxTag->currentText();
    request.dx = SpinEditX->value();
    request.dy = SpinEditY->value();
    // One flag decides between the two operations: unticked means the controls are moved.
    request.copy = RadioButtonCopy->isChecked();
    const bool ran = RunReportBatchMoveCopy(*designer_, request);
    // When the run reports false, the report is not marked as modified and the closing message is
    // not shown.
    if (!ran)
        return;
    afterChange();
    // A missing target band was switched on.
    checkBandsOfReport();
    MessageBox(QStringLiteral("操作已经完成！"), QStringLiteral("控件移动/复制"), MB_OK);
}

// ---------------------------------------------------------------------------
// The designer's way in
// ---------------------------------------------------------------------------
void ShowReportSettings(TFormQRDesign* designer)
{
    // A dialog is tied to the designer it was created for. One that belongs to another designer is
    // closed first, which also gives that designer its controls back.
    if (DlgQRSet && DlgQRSet->parent() != designer) {
        DlgQRSet->close();
        DlgQRSet = nullptr;
    }
    // The result of new is not kept here because the constructor stores itself in DlgQRSet, which
    // is read just below.
    if (!DlgQRSet)
        new TDlgQRSet(designer);
    TDlgQRSet* dialog = DlgQRSet;
    // Values are loaded only when the dialog is about to appear. Calling this for an open dialog
    // just brings it to the front, and text being typed is not overwritten.
    if (!dialog->isVisible())
        dialog->FormShow();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
