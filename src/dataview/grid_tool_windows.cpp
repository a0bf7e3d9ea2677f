/*
 * Builds three dialogs in code: one fills a field of the main or a detail data set with a
 * sequence, one shows and hides columns of the current grid, and one prints the main grid or a
 * detail grid. The sequence and column windows get their lists from FormShow, which has to run
 * before they are used, while the print window fills its list in the constructor. Data sets and
 * grids are looked up again when an action runs instead of being kept as members. Handlers bound
 * with onClick run inside GuardedCall, and the dialogs end through done with mrOk or mrCancel.
 */
#include "dataview/grid_tool_windows.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/sequence_fill.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

// The constructors here do not set these pointers, so the code that creates a window has to assign
// its own. The destructors reset them.
TFormSequence* FormSequence = nullptr;
TFormGridColSelect* FormGridColSelect = nullptr;
TOKRightDlgGridPrint* OKRightDlgGridPrint = nullptr;

namespace {
// Returns the widget with its exact type, so creating, naming and storing it fit in one
// expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Connects a button to a handler reported through the application's handler.
template <class Form>
void onClick(QPushButton* b, Form* form, void (Form::*handler)())
{
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed and the captured pointer is not used afterwards. The guard matters because Qt does
    // not support exceptions leaving a slot.
    QObject::connect(b, &QPushButton::clicked, form, [form, handler] { GuardedCall([form, handler] { (form->*handler)(); }); });
}

// Moves the chosen entry of one list to the end of the other.
void moveChosen(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    if (!item)
        return;
    // The text is copied first because takeItem hands the item's ownership over and the item is
    // deleted at once.
    const QString text = item->text();
    delete from->takeItem(from->row(item));
    to->addItem(text);
}

// Returns the texts from top to bottom; for the compare list this is the order in which the user
// added the fields.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The text of the tree's selected node, empty when none.
QString selectedNodeText()
{
    // The main frame, its tree and a current item may each be absent; all three cases give an
    // empty text.
    QTreeWidgetItem* node = MainFormFrame() && MainFormFrame()->TreeTemplate ? MainFormFrame()->TreeTemplate->currentItem() : nullptr;
    return node ? node->text(0) : QString();
}
}  // namespace

// ---------------------------------------------------------------------------
// TFormSequence
// ---------------------------------------------------------------------------
TFormSequence::TFormSequence(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSequence"));
    setWindowTitle(QStringLiteral("序列填充"));
    auto* layout = new QVBoxLayout(this);
    // Layouts made without a parent are taken over by the later addLayout calls, and the widgets
    // belong to the dialog or its group box. That is why the destructor deletes none of them.
    auto* form = new QFormLayout;
    ComboBoxDataSet = named(new QComboBox(this), "ComboBoxDataSet");
    ComboBoxField = named(new QComboBox(this), "ComboBoxField");
    // An untouched dialog starts at 1 with a step of 1 and, as the end value stays empty, without
    // a limit.
    LabeledEditCsz = named(new QLineEdit(QStringLiteral("1"), this), "LabeledEditCsz");
    LabeledEditBcz = named(new QLineEdit(QStringLiteral("1"), this), "LabeledEditBcz");
    LabeledEditZzz = named(new QLineEdit(this), "LabeledEditZzz");
    form->addRow(QStringLiteral("数据源："), ComboBoxDataSet);
    form->addRow(QStringLiteral("填充字段："), ComboBoxField);
    form->addRow(QStringLiteral("初始值："), LabeledEditCsz);
    form->addRow(QStringLiteral("步长值："), LabeledEditBcz);
    form->addRow(QStringLiteral("终止值(空值为无限制)："), LabeledEditZzz);
    auto* digits = new QHBoxLayout;
    CheckBoxGdws = named(new QCheckBox(QStringLiteral("固定位数(前导零值)"), this), "CheckBoxGdws");
    SpinEditWs = named(new QSpinBox(this), "SpinEditWs");
    SpinEditWs->setRange(1, 18);
    SpinEditWs->setValue(4);
    SpinEditWs->setEnabled(false);
    digits->addWidget(CheckBoxGdws);
    digits->addWidget(new QLabel(QStringLiteral("位数："), this));
    digits->addWidget(SpinEditWs);
    form->addRow(digits);
    LabeledEditLeftString = named(new QLineEdit(this), "LabeledEditLeftString");
    LabeledEditRightString = named(new QLineEdit(this), "LabeledEditRightString");
    form->addRow(QStringLiteral("序列前缀字符串："), LabeledEditLeftString);
    form->addRow(QStringLiteral("序列后缀字符串："), LabeledEditRightString);
    layout->addLayout(form);

    CheckBoxXhtc = named(new QCheckBox(QStringLiteral("根据字段内容变化进行循环填充"), this), "CheckBoxXhtc");
    layout->addWidget(CheckBoxXhtc);
    GroupBoxXxSet = named(new QGroupBox(QStringLiteral("循环填充设置"), this), "GroupBoxXxSet");
    auto* group = new QHBoxLayout(GroupBoxXxSet);
    // This column is added to the group last, so it stands at the right edge despite the
    // variable's name. It offers the fields not yet chosen for comparison.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("待选字段:"), GroupBoxXxSet));
    ListBoxFields1 = named(new QListWidget(GroupBoxXxSet), "ListBoxFields1");
    left->addWidget(ListBoxFields1);
    auto* middle = new QVBoxLayout;
    ButtonAdd = named(new QPushButton(QStringLiteral("<--"), GroupBoxXxSet), "ButtonAdd");
    ButtonRemove = named(new QPushButton(QStringLiteral("-->"), GroupBoxXxSet), "ButtonRemove");
    middle->addStretch(1);
    middle->addWidget(ButtonAdd);
    middle->addWidget(ButtonRemove);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("比对字段:"), GroupBoxXxSet));
    ListBoxFields2 = named(new QListWidget(GroupBoxXxSet), "ListBoxFields2");
    right->addWidget(ListBoxFields2);
    // The compare list stands left of the arrows, as "<--" moves a field into it.
    group->addLayout(right);
    group->addLayout(middle);
    group->addLayout(left);
    layout->addWidget(GroupBoxXxSet);
    CheckBoxNr = named(new QCheckBox(QStringLiteral("根据内容是否变化改变序列值(非记录移动改变序列值)"), this), "CheckBoxNr");
    layout->addWidget(CheckBoxNr);
    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = named(new QPushButton(QStringLiteral("开始填充"), this), "ButtonOK");
    ButtonCancel = named(new QPushButton(QStringLiteral("关闭"), this), "ButtonCancel");
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    // The check boxes start unchecked and `toggled` fires only on a change, so the matching
    // disabled state has to be set by hand here, as it is for SpinEditWs above.
    GroupBoxXxSet->setEnabled(false);
    CheckBoxNr->setEnabled(false);

    // `activated` is sent for a user's choice only. Filling the combo box in FormShow therefore
    // does not trigger it, and FormShow calls the handler itself.
    connect(ComboBoxDataSet, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxDataSetChange(); }); });
    connect(CheckBoxXhtc, &QCheckBox::toggled, this, [this] { CheckBoxXhtcClick(); });
    connect(CheckBoxGdws, &QCheckBox::toggled, this, [this] { CheckBoxGdwsClick(); });
    onClick(ButtonAdd, this, &TFormSequence::ButtonAddClick);
    onClick(ButtonRemove, this, &TFormSequence::ButtonRemoveClick);
    connect(ListBoxFields1, &QListWidget::itemDoubleClicked, this, [this] { ButtonAddClick(); });
    connect(ListBoxFields2, &QListWidget::itemDoubleClicked, this, [this] { ButtonRemoveClick(); });
    onClick(ButtonOK, this, &TFormSequence::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormSequence::~TFormSequence()
{
    // The pointer is cleared only when it names this window, so destroying one instance does not
    // lose another that has been assigned since.
    if (FormSequence == this)
        FormSequence = nullptr;
}

// Rebuilds the data source list for the current node and goes back to the main table. The edits
// and check boxes are not reset, so they keep what an earlier showing left in them.
void TFormSequence::FormShow()
{
    ComboBoxDataSet->clear();
    // This text is also the key by which ChosenDataSet recognises the main table, so both places
    // must use the same words.
    ComboBoxDataSet->addItem(QStringLiteral("(主表)"));
    if (DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    ComboBoxDataSet->setCurrentIndex(0);
    ComboBoxDataSetChange();
}

// Gives nullptr without a data module or a chosen entry, and passes on whatever the lookup of a
// detail table returns. Its callers test the result before using it.
TDataSet* TFormSequence::ChosenDataSet() const
{
    if (!DataMdl || ComboBoxDataSet->currentIndex() < 0)
        return nullptr;
    const QString name = ComboBoxDataSet->currentText();
    if (name == QStringLiteral("(主表)"))
        return DataMdl->Tabledoc;
    return DataMdl->FindDetailAdoTable(name);
}

void TFormSequence::ComboBoxDataSetChange()
{
    TDataSet* ds = ChosenDataSet();
    // Without a data set the lists stay as they were; a closed one empties them, since the
    // clearing comes before the test for an open data set.
    if (!ds)
        return;
    ListBoxFields1->clear();
    // Compare fields belong to the data set chosen before, so they are dropped together with its
    // field names.
    ListBoxFields2->clear();
    ComboBoxField->clear();
    if (!ds->Active())
        return;
    const QStringList names = ds->FieldNames();
    ListBoxFields1->addItems(names);
    ComboBoxField->addItems(names);
    // Adding entries to an empty combo box selects the first one. Resetting to -1 makes the user
    // name the target field, and until then ButtonOKClick does nothing.
    ComboBoxField->setCurrentIndex(-1);
}

// Unchecking only disables the controls: the compare list and the state of CheckBoxNr stay and are
// still passed on by ButtonOKClick, with `cyclic` false.
void TFormSequence::CheckBoxXhtcClick()
{
    GroupBoxXxSet->setEnabled(CheckBoxXhtc->isChecked());
    CheckBoxNr->setEnabled(CheckBoxXhtc->isChecked());
}

void TFormSequence::CheckBoxGdwsClick()
{
    SpinEditWs->setEnabled(CheckBoxGdws->isChecked());
}

void TFormSequence::ButtonAddClick()
{
    moveChosen(ListBoxFields1, ListBoxFields2);
}

void TFormSequence::ButtonRemoveClick()
{
    moveChosen(ListBoxFields2, ListBoxFields1);
}

void TFormSequence::ButtonOKClick()
{
    // Nothing happens without a data set and one of its fields.
    TDataSet* ds = ChosenDataSet();
    const QString field = ComboBoxField->currentText();
    // The names were read when the data set was chosen, so the field is looked up again in case
    // the data set has changed since.
    if (!ds || field.isEmpty() || !ds->FindField(field))
        return;
    SequenceFillSettings s = ParseSequenceFillSettings(LabeledEditCsz->text(), LabeledEditBcz->text(), LabeledEditZzz->text());
    s.fixedDigits = CheckBoxGdws->isChecked();
    // The number of digits is passed even when the box is unchecked; `fixedDigits` tells whether
    // it was asked for.
    s.digits = SpinEditWs->value();
    // Blanks around prefix and suffix are lost, so a prefix typed as "No. " arrives as "No.".
    s.prefix = LabeledEditLeftString->text().trimmed();
    s.suffix = LabeledEditRightString->text().trimmed();
    s.cyclic = CheckBoxXhtc->isChecked();
    s.compareFields = items(ListBoxFields2);
    s.contentMode = CheckBoxNr->isChecked();
    ProgressBar->setValue(0);
    // The callback captures only `this` and writes only to the progress bar. The bar is reset
    // before the call, so a second try starts from an empty one.
    const SequenceFillResult r = FillSequence(*ds, field, s, [this](int position, int count) {
        // A maximum of 0 would turn the bar into Qt's busy indicator, so an empty count is shown
        // as 1.
        ProgressBar->setMaximum(qMax(count, 1));
        ProgressBar->setValue(position);
        // Handling events at every 200th position lets the window repaint during a long fill. User
        // input is held back, so a click on start or close cannot re-enter this handler halfway
        // through.
        if (position % 200 == 0)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Stopped at the end value: the window stays for another try.
    if (!r.stoppedAtEnd)
        done(mrOk);
}

// ---------------------------------------------------------------------------
// TFormGridColSelect
// ---------------------------------------------------------------------------
TFormGridColSelect::TFormGridColSelect(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormGridColSelect"));
    setWindowTitle(QStringLiteral("列显示临时设置"));
    auto* layout = new QVBoxLayout(this);
    CheckListBoxFileds = named(new QListWidget(this), "CheckListBoxFileds");
    layout->addWidget(CheckListBoxFileds, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = named(new QPushButton(QStringLiteral("确　　定"), this), "ButtonOK");
    ButtonCancel = named(new QPushButton(QStringLiteral("取　　消"), this), "ButtonCancel");
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    onClick(ButtonOK, this, &TFormGridColSelect::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(280, 400);
}

TFormGridColSelect::~TFormGridColSelect()
{
    if (FormGridColSelect == this)
        FormGridColSelect = nullptr;
}

void TFormGridColSelect::FormShow()
{
    CheckListBoxFileds->clear();
    // The cast gives nullptr both for no current grid and for a widget of another class; the list
    // then stays empty.
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    if (!grid)
        return;
    // One entry is added per column, hidden ones included, so that entry i stands for column i.
    // ButtonOKClick relies on this order, so leaving out or sorting entries here would switch the
    // wrong columns.
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        TColumnEh* c = grid->Columns[i];
        auto* item = new QListWidgetItem(c->FieldName(), CheckListBoxFileds);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows its check box only once a check state has been set, so unchecked entries
        // need the call too.
        item->setCheckState(c->Visible() ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormGridColSelect::ButtonOKClick()
{
    // The current grid is read again and not remembered from FormShow.
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    // Entries are matched by position, not by field name. The double bound keeps the loop within
    // both lists if the number of columns has changed since FormShow.
    if (grid)
        for (int i = 0; i < grid->Columns.Count() && i < CheckListBoxFileds->count(); ++i)
            grid->Columns[i]->SetVisible(CheckListBoxFileds->item(i)->checkState() == Qt::Checked);
    done(mrOk);
}

// ---------------------------------------------------------------------------
// TOKRightDlgGridPrint
// ---------------------------------------------------------------------------
TOKRightDlgGridPrint::TOKRightDlgGridPrint(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("OKRightDlgGridPrint"));
    setWindowTitle(QStringLiteral("选择打印的内容"));
    auto* layout = new QHBoxLayout(this);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    layout->addWidget(ListBox1, 1);
    auto* buttons = new QVBoxLayout;
    OKBtn = named(new QPushButton(QStringLiteral("确定"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("取消"), this), "CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Row 0 is the main table and detail table i stands at row i + 1. The rows hold captions only,
    // so OKBtnClick finds the table by position. The list is filled once, so a window kept open
    // does not follow later changes of the detail tables.
    ListBox1->addItem(QStringLiteral("(主表)"));
    if (DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            ListBox1->addItem(DataMdl->Node().GetCurDetailTablesPageCaption(DataMdl->Node().GetCurDetailTablesName(i)));
    ListBox1->setCurrentRow(0);
    onClick(OKBtn, this, &TOKRightDlgGridPrint::OKBtnClick);
    onClick(CancelBtn, this, &TOKRightDlgGridPrint::CancelBtnClick);
    // onClick takes buttons only, so the double click brings its own guard; it does the same as OK
    // on the current row.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { OKBtnClick(); }); });
}

TOKRightDlgGridPrint::~TOKRightDlgGridPrint()
{
    if (OKRightDlgGridPrint == this)
        OKRightDlgGridPrint = nullptr;
}

void TOKRightDlgGridPrint::OKBtnClick()
{
    MainFrame* form = MainFormFrame();
    const int row = ListBox1->currentRow();
    // Without a main frame or a selected row the dialog stays open and nothing is printed.
    if (!form || row < 0)
        return;
    if (row == 0) {
        // The title is the text of the selected tree node, which is empty when no node is
        // selected.
        DataPageOf(*form).PrintDBGridEh(form->DBGridDocs, selectedNodeText());
    } else {
        // Row 2, for example, is detail table 1. Rows above 0 exist only if the data module was
        // there when the list was filled, and this branch relies on it still being there.
        const QString table = DataMdl->Node().GetCurDetailTablesName(row - 1);
        // A table without a grid prints nothing, and the dialog still closes with mrOk.
        if (TDBGridEh* grid = DataPageOf(*form).GetCurDetailTablesDBGrid(table))
            DataPageOf(*form).PrintDBGridEh(grid, DataMdl->Node().GetCurDetailTablesPageCaption(table) + QStringLiteral("(从表)"));
    }
    done(mrOk);
}

void TOKRightDlgGridPrint::CancelBtnClick()
{
    done(mrCancel);
}
