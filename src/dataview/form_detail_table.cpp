/*
 * Edits the settings of the current node's detail tables: which tables or SELECT statements hang
 * below the master, how they are linked, and the fields, input aids, formulas and checks of each.
 * The name chosen in ListBoxDetailTables is the key: the page handlers read and write the node's
 * settings under it and do nothing while none is chosen. FormShow begins the settings edit and
 * must come first. ButtonSaveClick stores the settings and has the main window build its detail
 * pages again, while FormClose without a save cancels the edit and loads the stored settings back.
 */
#include "dataview/form_detail_table.h"

#include "platform/exception_path.h"
#include "core/conn_string_editor.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "dataview/form_cv.h"
#include "dataview/input_help_panel.h"
#include "dataview/node_settings_ui.h"
#include "core/node_staging.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/sql_store.h"
#include "platform/editor/code_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormDetailTable* FormDetailTable = nullptr;

namespace {

// The entry that stands for the master data. ComboBoxDataSetChange compares with it and also
// stores it as the master table, so with another text here the settings stored so far would no
// longer match. An empty stored value is shown as this entry too.
const QString kMaster = QStringLiteral("(主表)");

// The text is the caption shown to the user, in UTF-8. The key goes into the item's UserRole, and
// the node's settings are read and written with it, so a changed key would lose sight of the
// states stored under the old one, while a caption can change freely.
struct NavigatorEntry {
    const char* text;
    const char* key;
};
const NavigatorEntry kNavigatorButtons[10] = {
    {"第一条记录", "nbFirst"},  {"前一条记录", "nbPrior"},  {"下下一条记录", "nbNext"}, {"最后一条记录", "nbLast"},
    {"插入记录", "nbInsert"},   {"删除记录", "nbDelete"},   {"编辑记录", "nbEdit"},     {"确认更新", "nbPost"},
    {"取消更新", "nbCancel"},   {"刷新数据", "nbRefresh"},
};

// Precondition: the main window exists. addDetail, ButtonToLeftClick and ButtonSaveClick rely on
// that.
MainFrame& mainForm()
{
    return *MainFormFrame();
}



QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}


// Signals are blocked while the entries are swapped, so currentRowChanged does not start a handler
// on a half-filled list. Afterwards no row is current; a caller that needs a selection has to set
// it.
void setListItems(QListWidget* list, const QStringList& items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
}

// takeItem hands ownership to the caller, hence the delete. Only the first match goes, and the
// loop ends there because the rows after it have moved up.
void removeListText(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            delete list->takeItem(i);
            return;
        }
}

// A rule line "<name><sep><text>": its name and its text.
QString ruleName(const QString& line, QChar sep)
{
    // Splits at the first separator: "Total=Price*Qty" with '=' gives "Total" here and "Price*Qty"
    // in ruleText. Later separators stay in the text, so "Range-A-B > 0" with '-' gives "Range"
    // and "A-B > 0". A line without a separator is all name and has no text.
    const int at = int(line.indexOf(sep));
    return at < 0 ? line : line.left(at);
}

QString ruleText(const QString& line, QChar sep)
{
    const int at = int(line.indexOf(sep));
    return at < 0 ? QString() : line.mid(at + 1);
}

// Windows line ends are reduced first, or the lines would keep a '\r': "a\r\nb" gives "a" and "b".
// Empty lines are kept, and an empty text gives one empty line, which is why MemoSelItemsExit
// tests for empty text beforehand.
QStringList splitMemo(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

}  // namespace

// Reads one entry of a ';' list and holds the index at the last entry. With "Id;Year", index 0
// gives "Id" and index 4 gives "Year", so a list that is too short repeats its last field. An
// empty list splits into one empty string and gives that.
QString LinkFieldItem(const QString& list, int index)
{
    const QStringList items = list.split(QLatin1Char(';'));
    return items.value(qMin(index, int(items.size()) - 1));
}

// The controls get their fixed entries before the handlers are connected, so building the window
// writes no settings. FormCreate runs last, when the controls exist.
TFormDetailTable::TFormDetailTable(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDetailTable"));
    setWindowTitle(QStringLiteral("从表设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(820, 640);
    auto* layout = new QVBoxLayout(this);

    // "从表选定"
    auto* choose = new QGroupBox(QStringLiteral("从表选定"), this);
    choose->setObjectName(QStringLiteral("GroupBoxChoose"));
    auto* chooseLayout = new QGridLayout(choose);
    auto* sourceBox = new QGroupBox(QStringLiteral("数据来源"), choose);
    sourceBox->setObjectName(QStringLiteral("RadioGroupDataSoursc"));
    auto* sourceLayout = new QHBoxLayout(sourceBox);
    RadioInside = new QRadioButton(QStringLiteral("系统内部"), sourceBox);
    RadioOutside = new QRadioButton(QStringLiteral("系统外部"), sourceBox);
    RadioInside->setChecked(true);
    auto* sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(RadioInside, 0);
    sourceGroup->addButton(RadioOutside, 1);
    sourceLayout->addWidget(RadioInside);
    sourceLayout->addWidget(RadioOutside);
    chooseLayout->addWidget(sourceBox, 0, 0, 1, 2);
    chooseLayout->addWidget(new QLabel(QStringLiteral("外部数据源："), choose), 0, 2);
    Editdestination = new TConnectionStringEdit(choose);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    Editdestination->setEnabled(false);
    chooseLayout->addWidget(Editdestination, 0, 3);
    ButtonSelectLib = MakeNamedButton(choose, "ButtonSelectLib", QStringLiteral("..."));
    ButtonSelectLib->setEnabled(false);
    chooseLayout->addWidget(ButtonSelectLib, 0, 4);
    chooseLayout->addWidget(new QLabel(QStringLiteral("信息表列表："), choose), 1, 0);
    chooseLayout->addWidget(new QLabel(QStringLiteral("从表列表："), choose), 1, 2);
    ListBoxTables = makeList(choose, "ListBoxTables");
    ListBoxDetailTables = makeList(choose, "ListBoxDetailTables");
    chooseLayout->addWidget(ListBoxTables, 2, 0, 3, 1);
    ButtonToRight = MakeNamedButton(choose, "ButtonToRight", QStringLiteral("->"));
    ButtonToLeft = MakeNamedButton(choose, "ButtonToLeft", QStringLiteral("<-"));
    chooseLayout->addWidget(ButtonToRight, 2, 1);
    chooseLayout->addWidget(ButtonToLeft, 3, 1);
    chooseLayout->addWidget(ListBoxDetailTables, 2, 2, 3, 3);
    EditSQL = CreateSqlEditor(choose, "EditSQL", false);
    EditSQL->setFixedHeight(54);
    chooseLayout->addWidget(EditSQL, 5, 0);
    ButtonSQLToRight = MakeNamedButton(choose, "ButtonSQLToRight", QStringLiteral("SQL->"));
    chooseLayout->addWidget(ButtonSQLToRight, 5, 1);
    chooseLayout->setColumnStretch(0, 1);
    chooseLayout->setColumnStretch(3, 1);
    layout->addWidget(choose);

    layout->addWidget(new QLabel(QStringLiteral("当前从表设置："), this));
    PageControlDetailTables = new QTabWidget(this);
    PageControlDetailTables->setObjectName(QStringLiteral("PageControlDetailTables"));
    PageControlDetailTables->setTabPosition(QTabWidget::South);
    layout->addWidget(PageControlDetailTables, 1);
    // The reference parameter sets the member before the layout is returned, so the lines after a
    // call can already use that TabSheet member as parent.
    auto page = [this](QWidget*& target, const char* name, const QString& caption) {
        target = new QWidget(PageControlDetailTables);
        target->setObjectName(QString::fromLatin1(name));
        PageControlDetailTables->addTab(target, caption);
        return new QGridLayout(target);
    };

    // "基本设置"
    QGridLayout* base = page(TabSheetBase, "TabSheetBase", QStringLiteral("基本设置"));
    base->addWidget(new QLabel(QStringLiteral("选择主表："), TabSheetBase), 0, 0);
    ComboBoxDataSet = new DropDownComboBox(TabSheetBase);
    ComboBoxDataSet->setObjectName(QStringLiteral("ComboBoxDataSet"));
    base->addWidget(ComboBoxDataSet, 0, 1);
    base->addWidget(new QLabel(QStringLiteral("主表字段："), TabSheetBase), 1, 0);
    ComboBoxMasterFields = new QComboBox(TabSheetBase);
    ComboBoxMasterFields->setObjectName(QStringLiteral("ComboBoxMasterFields"));
    base->addWidget(ComboBoxMasterFields, 1, 1);
    base->addWidget(new QLabel(QStringLiteral("从表字段："), TabSheetBase), 2, 0);
    ComboBoxDetailFields = new DropDownComboBox(TabSheetBase);
    ComboBoxDetailFields->setObjectName(QStringLiteral("ComboBoxDetailFields"));
    base->addWidget(ComboBoxDetailFields, 2, 1);
    ButtonAdd = MakeNamedButton(TabSheetBase, "ButtonAdd", QStringLiteral("增加"));
    base->addWidget(ButtonAdd, 3, 1);
    base->addWidget(new QLabel(QStringLiteral("主从表关系字段："), TabSheetBase), 0, 2);
    ListBoxMastDetail = makeList(TabSheetBase, "ListBoxMastDetail");
    base->addWidget(ListBoxMastDetail, 1, 2, 3, 1);
    ButtonDel = MakeNamedButton(TabSheetBase, "ButtonDel", QStringLiteral("删除关系"));
    base->addWidget(ButtonDel, 4, 2);
    ButtonApply = MakeNamedButton(TabSheetBase, "ButtonApply", QStringLiteral("应用关系"));
    // ButtonAddClick and ButtonDelClick store the pairs themselves. This button is in no layout
    // and would appear in the corner of the page if it were not hidden.
    ButtonApply->hide();
    base->addWidget(new QLabel(QStringLiteral("标题："), TabSheetBase), 5, 0);
    EditPageCaption = new QLineEdit(TabSheetBase);
    EditPageCaption->setObjectName(QStringLiteral("EditPageCaption"));
    base->addWidget(EditPageCaption, 5, 1, 1, 2);
    auto* flags = new QHBoxLayout;
    CheckBoxReadOnly = MakeNamedCheckBox(TabSheetBase, "CheckBoxReadOnly", QStringLiteral("数据只读"));
    CheckBoxVisible = MakeNamedCheckBox(TabSheetBase, "CheckBoxVisible", QStringLiteral("从表可见"));
    CheckBoxDBNavigatorHave = MakeNamedCheckBox(TabSheetBase, "CheckBoxDBNavigatorHave", QStringLiteral("数据导航"));
    CheckBoxAutoMDO = MakeNamedCheckBox(TabSheetBase, "CheckBoxAutoMDO", QStringLiteral("级联处理"));
    for (QCheckBox* c : {CheckBoxReadOnly, CheckBoxVisible, CheckBoxDBNavigatorHave, CheckBoxAutoMDO})
        flags->addWidget(c);
    base->addLayout(flags, 6, 0, 1, 3);
    CheckListBoxDBNavigator = makeList(TabSheetBase, "CheckListBoxDBNavigator");
    for (const NavigatorEntry& e : kNavigatorButtons) {
        auto* item = new QListWidgetItem(QString::fromUtf8(e.text), CheckListBoxDBNavigator);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, QString::fromLatin1(e.key));
    }
    base->addWidget(CheckListBoxDBNavigator, 0, 3, 7, 1);

    // "显示字段"
    QGridLayout* fields = page(TabSheetFields, "TabSheetFields", QStringLiteral("显示字段"));
    fields->addWidget(new QLabel(QStringLiteral("显示字段:"), TabSheetFields), 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("待选字段:"), TabSheetFields), 0, 2);
    ListBoxFields2 = makeList(TabSheetFields, "ListBoxFields2");
    ListBoxFields1 = makeList(TabSheetFields, "ListBoxFields1");
    fields->addWidget(ListBoxFields2, 1, 0, 2, 1);
    ButtonAddItem = MakeNamedButton(TabSheetFields, "ButtonAddItem", QStringLiteral("增加"));
    ButtonRemoveItem = MakeNamedButton(TabSheetFields, "ButtonRemoveItem", QStringLiteral("移去"));
    fields->addWidget(ButtonAddItem, 1, 1);
    fields->addWidget(ButtonRemoveItem, 2, 1);
    fields->addWidget(ListBoxFields1, 1, 2, 2, 1);

    // "录入选择"
    QGridLayout* sel = page(TabSheetSelHelp, "TabSheetSelHelp", QStringLiteral("录入选择"));
    sel->addWidget(new QLabel(QStringLiteral("操作字段："), TabSheetSelHelp), 0, 0);
    sel->addWidget(new QLabel(QStringLiteral("可用选择内容："), TabSheetSelHelp), 0, 1);
    ComboBoxSelHlpField = makeList(TabSheetSelHelp, "ComboBoxSelHlpField");
    sel->addWidget(ComboBoxSelHlpField, 1, 0);
    MemoSelItems = new QPlainTextEdit(TabSheetSelHelp);
    MemoSelItems->setObjectName(QStringLiteral("MemoSelItems"));
    // A plain text edit has no signal for finished editing, so eventFilter watches for its
    // FocusOut and calls MemoSelItemsExit.
    MemoSelItems->installEventFilter(this);
    sel->addWidget(MemoSelItems, 1, 1);

    // "录入辅助"
    QGridLayout* help = page(TabSheetInputHelp, "TabSheetInputHelp", QStringLiteral("录入辅助"));
    help->addWidget(new QLabel(QStringLiteral("辅助字段:"), TabSheetInputHelp), 0, 0);
    ComboBoxHlpField = new QComboBox(TabSheetInputHelp);
    ComboBoxHlpField->setObjectName(QStringLiteral("ComboBoxHlpField"));
    help->addWidget(ComboBoxHlpField, 0, 1);
    Panel = new TInputHelpSourcePanel(
        TabSheetInputHelp, {QStringLiteral("SQL:"), QStringLiteral("推测字段："), QStringLiteral("字段替换关系：")});
    help->addWidget(Panel, 1, 0, 1, 3);
    help->setColumnStretch(2, 1);

    // "计算设定"
    QGridLayout* calc = page(TabSheetCalc, "TabSheetCalc", QStringLiteral("计算设定"));
    calc->addWidget(new QLabel(QStringLiteral("当前字段"), TabSheetCalc), 0, 0);
    ComboBoxFields = new QComboBox(TabSheetCalc);
    ComboBoxFields->setObjectName(QStringLiteral("ComboBoxFields"));
    calc->addWidget(ComboBoxFields, 0, 1);
    calc->addWidget(new QLabel(QStringLiteral("计算公式"), TabSheetCalc), 1, 0);
    MemoCompExp = new QPlainTextEdit(TabSheetCalc);
    MemoCompExp->setObjectName(QStringLiteral("MemoCompExp"));
    calc->addWidget(MemoCompExp, 1, 1, 2, 1);
    calc->addWidget(new QLabel(QStringLiteral("待选字段"), TabSheetCalc), 0, 2);
    ListBoxFields = makeList(TabSheetCalc, "ListBoxFields");
    calc->addWidget(ListBoxFields, 1, 2, 2, 1);
    calc->addWidget(new QLabel(QStringLiteral("待选操作"), TabSheetCalc), 0, 3);
    ListBoxOption = makeList(TabSheetCalc, "ListBoxOption");
    ListBoxOption->addItems({"+", "-", "*", "/", "(", ")", "&", "#"});
    calc->addWidget(ListBoxOption, 1, 3, 2, 1);
    ButtonSaveExp = MakeNamedButton(TabSheetCalc, "ButtonSaveExp", QStringLiteral("保存公式"));
    ButtonDelExp = MakeNamedButton(TabSheetCalc, "ButtonDelExp", QStringLiteral("删除公式"));
    calc->addWidget(ButtonSaveExp, 3, 1);
    calc->addWidget(ButtonDelExp, 3, 2);

    // "记录验证"
    QGridLayout* valid = page(TabSheetValid, "TabSheetValid", QStringLiteral("记录验证"));
    ListBoxRecordFilt = makeList(TabSheetValid, "ListBoxRecordFilt");
    valid->addWidget(ListBoxRecordFilt, 0, 0, 4, 1);
    SQLMemo = new QPlainTextEdit(TabSheetValid);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    valid->addWidget(SQLMemo, 0, 1, 1, 4);
    FieldComb = new QComboBox(TabSheetValid);
    FieldComb->setObjectName(QStringLiteral("FieldComb"));
    RelativeComb = new QComboBox(TabSheetValid);
    RelativeComb->setObjectName(QStringLiteral("RelativeComb"));
    // Only what the rule evaluator judges: one numeric comparison per rule.
    RelativeComb->addItems(ValidationOperators());
    RelativeComb->setCurrentIndex(-1);
    VariableComb = new QComboBox(TabSheetValid);
    VariableComb->setObjectName(QStringLiteral("VariableComb"));
    VariableComb->setEditable(true);
    LinkComb = new QComboBox(TabSheetValid);
    LinkComb->setObjectName(QStringLiteral("LinkComb"));
    // A rule holds one comparison: the evaluator reads no link words.
    LinkComb->addItems({QStringLiteral("<结束>")});
    // Neither the relation nor the link starts with a choice, because FiltCombCheck enables
    // ButtonAddFilt only when the four boxes have text.
    LinkComb->setCurrentIndex(-1);
    valid->addWidget(FieldComb, 1, 1);
    valid->addWidget(RelativeComb, 1, 2);
    valid->addWidget(VariableComb, 1, 3);
    valid->addWidget(LinkComb, 1, 4);
    ButtonAddFilt = MakeNamedButton(TabSheetValid, "ButtonAddFilt", QStringLiteral("添加条件"));
    ButtonAddFilt->setEnabled(false);
    ButtonAddSelect = MakeNamedButton(TabSheetValid, "ButtonAddSelect", QStringLiteral("增加验证"));
    ButtonSaveSelect = MakeNamedButton(TabSheetValid, "ButtonSaveSelect", QStringLiteral("保存验证"));
    ButtonDelSelect = MakeNamedButton(TabSheetValid, "ButtonDelSelect", QStringLiteral("删除验证"));
    valid->addWidget(ButtonAddFilt, 2, 1);
    valid->addWidget(ButtonAddSelect, 2, 2);
    valid->addWidget(ButtonSaveSelect, 2, 3);
    valid->addWidget(ButtonDelSelect, 2, 4);
    valid->setColumnStretch(0, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ButtonSave = MakeNamedButton(this, "ButtonSave", QStringLiteral("保存"));
    ButtonCancel = MakeNamedButton(this, "ButtonCancel", QStringLiteral("取消"));
    bottom->addWidget(ButtonSave);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    // Handlers.
    connect(sourceGroup, &QButtonGroup::idClicked, this, Guarded([this] { RadioGroupDataSourscClick(); }));
    connect(ButtonSelectLib, &QPushButton::clicked, this, Guarded([this] { ButtonSelectLibClick(); }));
    connect(ButtonToRight, &QPushButton::clicked, this, Guarded([this] { ButtonToRightClick(); }));
    connect(ListBoxTables, &QListWidget::itemDoubleClicked, this, Guarded([this] { ButtonToRightClick(); }));
    connect(ButtonSQLToRight, &QPushButton::clicked, this, Guarded([this] { ButtonSQLToRightClick(); }));
    connect(ButtonToLeft, &QPushButton::clicked, this, Guarded([this] { ButtonToLeftClick(); }));
    connect(ListBoxDetailTables, &QListWidget::itemDoubleClicked, this, Guarded([this] { ButtonToLeftClick(); }));
    // This also fires when taking out a row makes another one current, so after a removal the
    // shown page is loaded for the new row.
    connect(ListBoxDetailTables, &QListWidget::currentRowChanged, this, Guarded([this] { ListBoxDetailTablesClick(); }));
    connect(PageControlDetailTables, &QTabWidget::currentChanged, this, Guarded([this] { EnterShownPage(); }));
    ComboBoxDataSet->OnDropDown = [this] { GuardedCall([this] { ComboBoxDataSetDropDown(); }); };
    // activated, like clicked and textEdited below, fires for user input only. The page handlers
    // can therefore set these controls from stored values without writing them straight back.
    connect(ComboBoxDataSet, &QComboBox::activated, this, Guarded([this] { ComboBoxDataSetChange(); }));
    ComboBoxDetailFields->OnDropDown = [this] { GuardedCall([this] { ComboBoxDetailFieldsDropDown(); }); };
    connect(ButtonAdd, &QPushButton::clicked, this, Guarded([this] { ButtonAddClick(); }));
    connect(ButtonDel, &QPushButton::clicked, this, Guarded([this] { ButtonDelClick(); }));
    connect(EditPageCaption, &QLineEdit::textEdited, this, Guarded([this] { EditPageCaptionChange(); }));
    connect(CheckBoxReadOnly, &QCheckBox::clicked, this, Guarded([this] { CheckBoxReadOnlyClick(); }));
    connect(CheckBoxVisible, &QCheckBox::clicked, this, Guarded([this] { CheckBoxVisibleClick(); }));
    connect(CheckBoxDBNavigatorHave, &QCheckBox::clicked, this, Guarded([this] { CheckBoxDBNavigatorHaveClick(); }));
    connect(CheckBoxAutoMDO, &QCheckBox::clicked, this, Guarded([this] { CheckBoxAutoMDOClick(); }));
    // Unlike clicked, itemChanged also fires when code calls setCheckState, so TabSheetBaseEnter
    // has to block the list while it loads the boxes.
    connect(CheckListBoxDBNavigator, &QListWidget::itemChanged, this,
            Guarded([this] { CheckListBoxDBNavigatorClickCheck(); }));
    connect(ButtonAddItem, &QPushButton::clicked, this, Guarded([this] { ButtonAddItemClick(); }));
    connect(ListBoxFields1, &QListWidget::itemDoubleClicked, this, Guarded([this] { ButtonAddItemClick(); }));
    connect(ButtonRemoveItem, &QPushButton::clicked, this, Guarded([this] { ButtonRemoveItemClick(); }));
    connect(ListBoxFields2, &QListWidget::itemDoubleClicked, this, Guarded([this] { ButtonRemoveItemClick(); }));
    connect(ComboBoxSelHlpField, &QListWidget::currentRowChanged, this, Guarded([this] { ComboBoxSelHlpFieldClick(); }));
    connect(ComboBoxHlpField, &QComboBox::activated, this, Guarded([this] { ComboBoxHlpFieldChange(); }));
    Panel->OnSelTableChange = [this] { ComboBoxSelTableChange(); };
    Panel->OnUseSql = [this] { ButtonUseSQLClick(); };
    Panel->OnSaveHelp = [this] { ButtonSaveCurFieldHlpClick(); };
    Panel->OnRemoveHelp = [this] { ButtonRemoveHlpClick(); };
    connect(ComboBoxFields, &QComboBox::activated, this, Guarded([this] { ComboBoxFieldsChange(); }));
    connect(ListBoxFields, &QListWidget::itemDoubleClicked, this, Guarded([this] { ListBoxFieldsDblClick(); }));
    connect(ListBoxOption, &QListWidget::itemDoubleClicked, this, Guarded([this] { ListBoxOptionDblClick(); }));
    connect(ButtonSaveExp, &QPushButton::clicked, this, Guarded([this] { ButtonSaveExpClick(); }));
    connect(ButtonDelExp, &QPushButton::clicked, this, Guarded([this] { ButtonDelExpClick(); }));
    connect(ListBoxRecordFilt, &QListWidget::currentRowChanged, this, Guarded([this] { ListBoxRecordFiltClick(); }));
    connect(SQLMemo, &QPlainTextEdit::textChanged, this, Guarded([this] { SQLMemoChange(); }));
    for (QComboBox* c : {FieldComb, RelativeComb, VariableComb, LinkComb})
        connect(c, &QComboBox::currentTextChanged, this, Guarded([this] { FiltCombCheck(); }));
    connect(ButtonAddFilt, &QPushButton::clicked, this, Guarded([this] { ButtonAddFiltClick(); }));
    connect(ButtonAddSelect, &QPushButton::clicked, this, Guarded([this] { ButtonAddSelectClick(); }));
    connect(ButtonSaveSelect, &QPushButton::clicked, this, Guarded([this] { ButtonSaveSelectClick(); }));
    connect(ButtonDelSelect, &QPushButton::clicked, this, Guarded([this] { ButtonDelSelectClick(); }));
    connect(ButtonSave, &QPushButton::clicked, this, Guarded([this] { ButtonSaveClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    FormCreate();
}

// Clears the global only if it refers to this window, so that another instance stays reachable.
TFormDetailTable::~TFormDetailTable()
{
    if (FormDetailTable == this)
        FormDetailTable = nullptr;
}

// The event goes on to the base class whatever happened here, so the memo still handles its own
// loss of focus.
bool TFormDetailTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoSelItems && event->type() == QEvent::FocusOut)
        GuardedCall([this] { MemoSelItemsExit(); });
    return QDialog::eventFilter(watched, event);
}

// The key of the settings being edited. An empty result means that no detail is chosen, which the
// handlers take as the sign to return.
QString TFormDetailTable::CurrentDetailTable() const
{
    const QListWidgetItem* item = ListBoxDetailTables->currentItem();
    return item ? item->text() : QString();
}

// Null while nothing is chosen; callers also have to expect null when no data set is found under
// the name.
TDataSet* TFormDetailTable::detailDataSet() const
{
    const QString t = CurrentDetailTable();
    return t.isEmpty() ? nullptr : FindDetailDataSet(t);
}

// Gives an empty list when the data set is missing or closed, so the pages then show empty field
// boxes instead of failing.
QStringList TFormDetailTable::detailFields() const
{
    TDataSet* ds = detailDataSet();
    return ds && ds->Active() ? ds->FieldNames() : QStringList();
}

void TFormDetailTable::FormCreate()
{
    if (DataMdl)
        DataMdl->FillTableCompletion();
}

void TFormDetailTable::FormShow()
{
    TDataMdl& dm = *DataMdl;
    // Begun before the user can change anything, so that what the handlers write belongs to an
    // edit which FormClose can cancel.
    DataMdl->Node().BeginNodeSettingsEdit();
    // The master's fields, for the link pairs.
    SetComboItems(ComboBoxMasterFields, dm.Tabledoc->Active() ? dm.Tabledoc->FieldNames() : QStringList());
    // The node's detail tables.
    QStringList details;
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        details << DataMdl->Node().GetCurDetailTablesName(i);
    setListItems(ListBoxDetailTables, details);
    // The tables that can still become details.
    QStringList tables = dm.ADOConnectionOut->Connected() ? TableNamesWithoutSystemTables(*dm.ADOConnectionOut)
                                                          : QStringList();
    // A table that is already a detail must not be offered again, or ButtonToRightClick could add
    // the same name twice.
    for (const QString& d : details)
        RemoveFirstExact(tables, d);
    setListItems(ListBoxTables, tables);
}

// ---------------------------------------------------------------------------
// Choosing and adding detail tables
// ---------------------------------------------------------------------------
void TFormDetailTable::RadioGroupDataSourscClick()
{
    // Builds the table list for the chosen source. Inside, it holds the tables of the main
    // connection less those already used as details. Outside, it stays empty until the connection
    // stored with the node is started; if none is stored, the user picks a source through
    // ButtonSelectLib.
    TDataMdl& dm = *DataMdl;
    const QString own = CurrentTemplateText(QStringLiteral("TableName")).toUpper();
    // Both sides are compared in upper case, so "orders" finds "ORDERS". Without a match no row
    // becomes current.
    auto selectOwn = [this, &own] {
        for (int i = 0; i < ListBoxTables->count(); ++i)
            if (ListBoxTables->item(i)->text().toUpper() == own) {
                ListBoxTables->setCurrentRow(i);
                return;
            }
    };
    if (RadioInside->isChecked()) {
        Editdestination->setConnectionString(QString());
        ButtonSelectLib->setEnabled(false);
        setListItems(ListBoxTables, TableNamesWithoutSystemTables(*dm.ADOConnection));
        selectOwn();
        for (const QString& d : ListTexts(ListBoxDetailTables))
            removeListText(ListBoxTables, d);
        return;
    }
    ButtonSelectLib->setEnabled(true);
    setListItems(ListBoxTables, {});
    const QString connection = CurrentTemplateText(QStringLiteral("Connection"));
    if (connection.isEmpty())
        return;
    Editdestination->setConnectionString(connection);
    // Has to come first, because the names below are read from ADOConnectionOther.
    ConnectionStringClick();
    setListItems(ListBoxTables, dm.ADOConnectionOther->TableNames());
    selectOwn();
}

// Starts nothing for an empty connection string, so it can be called before a source is set.
void TFormDetailTable::ConnectionStringClick()
{
    if (!Editdestination->isEmpty())
        CheckConnection(true);
}

void TFormDetailTable::CheckConnection(bool Force)
{
    StartOtherConnection(Editdestination->connectionString(), Force);
}

void TFormDetailTable::ButtonSelectLibClick()
{
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    // ADO takes a new connection string only while the connection is closed.
    other.Close();
    other.setConnectionString(Editdestination->connectionString());
    QString connection = Editdestination->connectionString();
    if (!EditConnectionString(connection, this))
        return;
    Editdestination->setConnectionString(connection);
    ConnectionStringClick();
    setListItems(ListBoxTables, other.TableNames());
    // The new source may list names that are already details, so they are taken out as for the
    // inside tables.
    for (const QString& d : ListTexts(ListBoxDetailTables))
        removeListText(ListBoxTables, d);
}

// Takes a table name or a whole SELECT text, which then serves as the detail's name. The settings
// entry comes first because the connection is stored under that name, then the data set, and last
// the page in the main window. For an inside table the stored connection string is empty while the
// data set gets the main connection's string; an outside one uses the string of ADOConnectionOther
// for both.
void TFormDetailTable::addDetail(const QString& name)
{
    MainFrame& m = mainForm();
    TDataMdl& dm = *DataMdl;
    DataMdl->Node().AddDetailTables(name);
    const bool outside = RadioOutside->isChecked();
    const QString connection = outside ? dm.ADOConnectionOther->ConnectionString() : QString();
    DataMdl->Node().SetCurDetailTablesConnectionString(name, connection);
    AddDetailDataSet(name, outside ? connection : dm.ADOConnection->ConnectionString(), QString(), QString());
    DataPageOf(m).AddSheet(name);
    m.PageControlDetailTable->setVisible(true);
}

void TFormDetailTable::ButtonToRightClick()
{
    QListWidgetItem* item = ListBoxTables->currentItem();
    if (!item)
        return;
    // Copied because removeListText deletes the item it comes from.
    const QString name = item->text();
    ListBoxDetailTables->addItem(name);
    addDetail(name);
    removeListText(ListBoxTables, name);
}

void TFormDetailTable::ButtonSQLToRightClick()
{
    // The trimmed text is put back into the editor, so the name of the detail and the text on
    // screen agree.
    const QString sql = EditSQL->text().trimmed();
    EditSQL->setText(sql);
    if (sql.isEmpty())
        return;
    addDetail(sql);
    ListBoxDetailTables->addItem(sql);
}

// The name goes back to where it came from: a SELECT into the SQL editor, a table into
// ListBoxTables. The settings are deleted before the row is taken out, because that moves the
// current row and ListBoxDetailTablesClick then loads the shown page from settings that must no
// longer hold this detail.
void TFormDetailTable::ButtonToLeftClick()
{
    MainFrame& m = mainForm();
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // Pending changes of the data set are written first; a failure keeps it all.
    if (!DataMdl->DelDetailTable(t))
        return;
    if (BeginsWithSelect(t))
        EditSQL->setText(t);
    else
        ListBoxTables->addItem(t);
    DataPageOf(m).DelSheet(t);
    DataMdl->Node().DeleteDetailTables(t);
    delete ListBoxDetailTables->takeItem(ListBoxDetailTables->currentRow());
}

// Loading just the shown page is enough, since the other pages are loaded when the user turns to
// them. For a detail made from a SELECT, the statement also appears in the SQL editor.
void TFormDetailTable::ListBoxDetailTablesClick()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    EnterShownPage();
    if (BeginsWithSelect(t))
        EditSQL->setText(t);
}

// Called for a new tab as well as for a new detail. The Enter methods therefore run many times on
// the same controls and have to replace what they filled in before.
void TFormDetailTable::EnterShownPage()
{
    QWidget* page = PageControlDetailTables->currentWidget();
    if (page == TabSheetBase)
        TabSheetBaseEnter();
    else if (page == TabSheetFields)
        TabSheetFieldsEnter();
    else if (page == TabSheetSelHelp)
        TabSheetSelHelpEnter();
    else if (page == TabSheetInputHelp)
        TabSheetInputHelpEnter();
    else if (page == TabSheetCalc)
        TabSheetCalcEnter();
    else if (page == TabSheetValid)
        TabSheetValidEnter();
}

// ---------------------------------------------------------------------------
// "基本设置"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetBaseEnter()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // The stored link pairs, master field - detail field.
    const QString master = DataMdl->Node().GetCurDetailTablesMasterFields(t);
    const QString index = DataMdl->Node().GetCurDetailTablesIndexFieldNames(t);
    QStringList pairs;
    // Pairs exist only when both lists do. "Id;Year" holds one ';', so i runs over 0 and 1, and
    // with "OrderId;OrderYear" the list shows "Id-OrderId" and "Year-OrderYear". If the detail
    // list were just "OrderId", LinkFieldItem would repeat it for the second pair.
    if (!master.isEmpty() && !index.isEmpty()) {
        const int n = int(master.count(QLatin1Char(';')));
        for (int i = 0; i <= n; ++i)
            pairs << LinkFieldItem(master, i) + QLatin1Char('-') + LinkFieldItem(index, i);
    }
    setListItems(ListBoxMastDetail, pairs);
    // The data set the detail hangs on.
    ComboBoxDataSetDropDown();
    const QString stored = DataMdl->Node().GetCurDetailTablesMasterTable(t);
    // Selecting by code does not emit activated, so the handler is called here. It fills
    // ComboBoxMasterFields for the selected master and writes the choice back, which turns an
    // empty stored value into the "(主表)" entry.
    if (SelectComboText(ComboBoxDataSet, stored.isEmpty() ? kMaster : stored) >= 0)
        ComboBoxDataSetChange();
    // Page caption, read-only, visibility and navigator.
    {
        const QSignalBlocker block(EditPageCaption);
        EditPageCaption->setText(DataMdl->Node().GetCurDetailTablesPageCaption(t));
    }
    CheckBoxReadOnly->setChecked(DataMdl->Node().GetCurDetailTablesReadOnly(t));
    CheckBoxVisible->setChecked(DataMdl->Node().GetCurDetailTablesVisible(t));
    CheckBoxDBNavigatorHave->setChecked(DataMdl->Node().GetCurDetailTablesDBNavigatorHave(t));
    CheckBoxAutoMDO->setChecked(DataMdl->Node().GetCurDetailTablesAutoMDO(t));
    // Without the blocker, the first box to change would start CheckListBoxDBNavigatorClickCheck,
    // which stores the states of all ten. The boxes not loaded yet still show the previous detail
    // and would overwrite this detail's values before they are read.
    const QSignalBlocker block(CheckListBoxDBNavigator);
    for (int i = 0; i < CheckListBoxDBNavigator->count(); ++i) {
        QListWidgetItem* item = CheckListBoxDBNavigator->item(i);
        item->setCheckState(DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(t, item->data(Qt::UserRole).toString())
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
}

// Filled again at each drop-down, because details can be added and removed while the window is
// open. The chosen text is remembered and selected again after the refill.
void TFormDetailTable::ComboBoxDataSetDropDown()
{
    QStringList items{kMaster};
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        items << DataMdl->Node().GetCurDetailTablesName(i);
    const QString chosen = ComboBoxDataSet->currentText();
    SetComboItems(ComboBoxDataSet, items);
    SelectComboText(ComboBoxDataSet, chosen);
}

void TFormDetailTable::ComboBoxDataSetChange()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty() || ComboBoxDataSet->currentIndex() < 0)
        return;
    const QString chosen = ComboBoxDataSet->currentText();
    // The left half of a link pair has to be a field of the chosen master, so the field box
    // follows the choice: the main data for "(主表)", otherwise the open data set of the detail
    // named.
    if (chosen == kMaster) {
        TDataSet* doc = DataMdl->Tabledoc;
        SetComboItems(ComboBoxMasterFields, doc->Active() ? doc->FieldNames() : QStringList());
    } else if (TDataSet* ds = FindDetailDataSet(chosen); ds && ds->Active()) {
        SetComboItems(ComboBoxMasterFields, ds->FieldNames());
    }
    DataMdl->Node().SetCurDetailTablesMasterTable(t, chosen);
}

void TFormDetailTable::ComboBoxDetailFieldsDropDown()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // Looks first under the name as UpdateSQLConstValueText returns it for this user, then under
    // the name as it is listed.
    TDataSet* ds = FindDetailDataSet(UpdateSQLConstValueText(t, SystemInfo.UserName));
    if (!ds)
        ds = detailDataSet();
    const QString chosen = ComboBoxDetailFields->currentText();
    SetComboItems(ComboBoxDetailFields, ds && ds->Active() ? ds->FieldNames() : QStringList());
    SelectComboText(ComboBoxDetailFields, chosen);
}

// Stores the pairs as two ';' lists that match by position: "Id-OrderId" and "Year-OrderYear"
// become "Id;Year" and "OrderId;OrderYear", which TabSheetBaseEnter pairs up again. The split is
// at the first dash. A line without one still adds an empty detail field, so later positions do
// not shift. With no pairs left, both settings become empty.
void TFormDetailTable::writePairs()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    QStringList master;
    QStringList detail;
    for (const QString& line : ListTexts(ListBoxMastDetail)) {
        const int dash = int(line.indexOf(QLatin1Char('-')));
        master << (dash < 0 ? line : line.left(dash));
        detail << (dash < 0 ? QString() : line.mid(dash + 1));
    }
    DataMdl->Node().SetCurDetailTablesMasterFields(t, master.join(QLatin1Char(';')));
    DataMdl->Node().SetCurDetailTablesIndexFieldNames(t, detail.join(QLatin1Char(';')));
}

void TFormDetailTable::ButtonApplyClick()
{
    writePairs();
}

void TFormDetailTable::ButtonAddClick()
{
    if (CurrentDetailTable().isEmpty())
        return;
    // A pair is added only when both boxes have a choice; the stored lists are written again
    // either way.
    if (ComboBoxMasterFields->currentIndex() >= 0 && ComboBoxDetailFields->currentIndex() >= 0)
        ListBoxMastDetail->addItem(ComboBoxMasterFields->currentText() + QLatin1Char('-') +
                                   ComboBoxDetailFields->currentText());
    ButtonApplyClick();
}

void TFormDetailTable::ButtonDelClick()
{
    if (CurrentDetailTable().isEmpty())
        return;
    if (ListBoxMastDetail->currentItem())
        delete ListBoxMastDetail->takeItem(ListBoxMastDetail->currentRow());
    ButtonApplyClick();
}

// Writes one key of the chosen detail table; nothing while none is chosen.
template <class Setter, class Value>
void TFormDetailTable::writeKey(Setter setter, const Value& value)
{
    // The setter is a pointer to a member function of CurrentNode, and the value takes its type
    // from the control: a string for the caption, a bool for the check boxes. As the template is
    // defined here, its calls have to stay in this source file.
    const QString t = CurrentDetailTable();
    if (!t.isEmpty())
        (DataMdl->Node().*setter)(t, value);
}

void TFormDetailTable::EditPageCaptionChange()
{
    writeKey(&CurrentNode::SetCurDetailTablesPageCaption, EditPageCaption->text());
}

void TFormDetailTable::CheckBoxReadOnlyClick()
{
    writeKey(&CurrentNode::SetCurDetailTablesReadOnly, CheckBoxReadOnly->isChecked());
}

void TFormDetailTable::CheckBoxVisibleClick()
{
    writeKey(&CurrentNode::SetCurDetailTablesVisible, CheckBoxVisible->isChecked());
}

void TFormDetailTable::CheckBoxDBNavigatorHaveClick()
{
    writeKey(&CurrentNode::SetCurDetailTablesDBNavigatorHave, CheckBoxDBNavigatorHave->isChecked());
}

void TFormDetailTable::CheckBoxAutoMDOClick()
{
    writeKey(&CurrentNode::SetCurDetailTablesAutoMDO, CheckBoxAutoMDO->isChecked());
}

void TFormDetailTable::CheckListBoxDBNavigatorClickCheck()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // The handler is not told which item changed, so it stores the state of each one under the key
    // kept in UserRole.
    for (int i = 0; i < CheckListBoxDBNavigator->count(); ++i) {
        const QListWidgetItem* item = CheckListBoxDBNavigator->item(i);
        DataMdl->Node().SetCurDetailTablesDBNavigatorButtonsVisible(t, item->data(Qt::UserRole).toString(),
                                                           item->checkState() == Qt::Checked);
    }
}

// ---------------------------------------------------------------------------
// "显示字段"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetFieldsEnter()
{
    // The candidates are the fields of the open data set that are not shown yet. contains() is
    // case-sensitive, so a stored name is left out of them only if it is spelled as in the data
    // set. With the data set closed, the stored fields are still listed and there are no
    // candidates.
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    QStringList shown;
    const int n = DataMdl->Node().GetCurDetailTablesFieldsCount(t);
    for (int i = 0; i < n; ++i)
        shown << DataMdl->Node().GetCurDetailTablesFieldName(t, i);
    setListItems(ListBoxFields2, shown);
    QStringList candidates;
    if (TDataSet* ds = detailDataSet(); ds && ds->Active())
        for (const QString& f : ds->FieldNames())
            if (!shown.contains(f))
                candidates << f;
    setListItems(ListBoxFields1, candidates);
}

void TFormDetailTable::ButtonAddItemClick()
{
    const QString t = CurrentDetailTable();
    QListWidgetItem* item = ListBoxFields1->currentItem();
    if (t.isEmpty() || !item)
        return;
    // Copied before the item is deleted, because the other list and the settings still need the
    // text.
    const QString field = item->text();
    delete ListBoxFields1->takeItem(ListBoxFields1->row(item));
    ListBoxFields2->addItem(field);
    DataMdl->Node().AddCurDetailTablesFieldName(t, field);
}

void TFormDetailTable::ButtonRemoveItemClick()
{
    const QString t = CurrentDetailTable();
    QListWidgetItem* item = ListBoxFields2->currentItem();
    if (t.isEmpty() || !item)
        return;
    const QString field = item->text();
    delete ListBoxFields2->takeItem(ListBoxFields2->row(item));
    // The field joins the candidates at the end; the next TabSheetFieldsEnter puts it back in the
    // order of the data set.
    ListBoxFields1->addItem(field);
    DataMdl->Node().DelCurDetailTablesFieldName(t, field);
}

// ---------------------------------------------------------------------------
// "录入选择"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetSelHelpEnter()
{
    if (CurrentDetailTable().isEmpty())
        return;
    // The refill leaves no field current, and without one MemoSelItemsExit stores nothing. The
    // memo emptied here can therefore not be taken for the choices of a field.
    setListItems(ComboBoxSelHlpField, detailFields());
    MemoSelItems->clear();
    MemoSelItems->document()->setModified(false);
}

void TFormDetailTable::ComboBoxSelHlpFieldClick()
{
    const QString t = CurrentDetailTable();
    const QListWidgetItem* item = ComboBoxSelHlpField->currentItem();
    if (t.isEmpty() || !item)
        return;
    QStringList lines;
    const int n = DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItemsCount(t, item->text());
    for (int i = 0; i < n; ++i)
        lines << DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItem(t, item->text(), i);
    MemoSelItems->setPlainText(lines.join(QLatin1Char('\n')));
    // MemoSelItemsExit tells typed text from loaded text by this flag, so it is reset after each
    // load.
    MemoSelItems->document()->setModified(false);
}

// Replaces the choices of the field as a whole: the old entry is deleted and, unless the memo is
// empty, added again with one item per line, so "red" and "blue" on two lines give two items. A
// click on another field takes the focus from the memo before the list moves its row, so
// currentItem() is still the field the text belongs to.
void TFormDetailTable::MemoSelItemsExit()
{
    const QString t = CurrentDetailTable();
    const QListWidgetItem* item = ComboBoxSelHlpField->currentItem();
    if (t.isEmpty() || !item || !MemoSelItems->document()->isModified())
        return;
    const QString field = item->text();
    DataMdl->Node().DelCurDetailTablesSelectHelpFieldName(t, field);
    const QString text = MemoSelItems->toPlainText();
    if (!text.isEmpty()) {
        DataMdl->Node().AddCurDetailTablesSelectHelpFieldName(t, field);
        for (const QString& line : splitMemo(text))
            DataMdl->Node().AddCurDetailTablesSelectHelpFieldSelectItem(t, field, line);
    }
    MemoSelItems->document()->setModified(false);
}

// ---------------------------------------------------------------------------
// "录入辅助"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetInputHelpEnter()
{
    if (CurrentDetailTable().isEmpty())
        return;
    SetComboItems(ComboBoxHlpField, detailFields());
}

void TFormDetailTable::ComboBoxHlpFieldChange()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // Cleared before anything is loaded, so that a field without help, or with less of it, does
    // not keep entries of the field shown before.
    Panel->ClearWorkArea();
    TDataSet* ds = detailDataSet();
    if (!ds)
        return;
    Panel->SelCol = 1;
    Panel->SelRow = 1;
    Panel->SetTables(DataMdl->ADOConnectionOut->Connected() ? TableNamesWithoutSystemTables(*DataMdl->ADOConnectionOut)
                                                             : QStringList());
    Panel->SetReplaceRows(detailFields(), false);
    const QString field = ComboBoxHlpField->currentText();
    // The loop ends at the first match. A field without stored help leaves the panel with the
    // tables and replacement rows in place, ready for a new entry.
    bool hasHelp = false;
    const int count = DataMdl->Node().GetCurDetailTablesInputHelpFieldsCount(t);
    for (int i = 0; i < count && !hasHelp; ++i)
        hasHelp = DataMdl->Node().GetCurDetailTablesInputHelpFieldName(t, i) == field;
    if (!hasHelp)
        return;
    // a.
    const QString source = DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpTableName(t, field);
    // One setting holds either a table name or a statement. Seven characters are the length of
    // "SELECT ", so "select a from b" is cut to "select " and matches in upper case, while a table
    // called "Selection" is cut to "Selecti" and does not.
    if (!source.left(7).toUpper().startsWith(QLatin1String("SELECT "))) {
        if (Panel->ChooseTable(source))
            ComboBoxSelTableChange();
    } else {
        Panel->SetSql(source);
        ButtonUseSQLClick();
    }
    // b.-d.
    Panel->ChooseHelpField(DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpFieldName(t, field));
    // The ticks and replacements refer to fields of the help source, so they are set after it was
    // opened above.
    const int shown = DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(t, field);
    for (int i = 0; i < shown; ++i)
        Panel->TickField(DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(t, field, i));
    const int replaced = DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldsCount(t, field);
    for (int i = 0; i < replaced; ++i) {
        // The replacing field is looked up by the target's name and not by the index, so the
        // target has to be read first.
        const QString target = DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldName(t, field, i);
        Panel->SetReplacement(target, DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceByFieldName(t, field, target));
    }
}

void TFormDetailTable::ComboBoxSelTableChange()
{
    if (CurrentDetailTable().isEmpty())
        return;
    const QString table = Panel->ChosenTable();
    if (table.isEmpty())
        return;
    // Uses ADOConnectionOut, the same connection from which ComboBoxHlpFieldChange filled the
    // table list.
    Panel->OpenHelpTable(table, DataMdl->ADOConnectionOut->ConnectionString());
}

void TFormDetailTable::ButtonUseSQLClick()
{
    TDataSet* ds = detailDataSet();
    if (!ds)
        return;
    // The statement runs on the detail's own connection, so a detail from an outside source gets
    // its help from there. A data set that is not an ADO one falls back to the main connection.
    auto* ado = qobject_cast<TCustomADODataSet*>(ds);
    const QString connection = ado ? ado->ConnectionString() : DataMdl->ADOConnection->ConnectionString();
    // The detail itself and the master come first in the list, ahead of the data sets found for
    // the node's details.
    QList<TDataSet*> lookup{ds, DataMdl->Tabledoc};
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        if (TDataSet* d = FindDetailDataSet(DataMdl->Node().GetCurDetailTablesName(i)))
            lookup << d;
    Panel->OpenHelpSql(connection, lookup);
}

void TFormDetailTable::ButtonSaveCurFieldHlpClick()
{
    const QString t = CurrentDetailTable();
    const QString field = ComboBoxHlpField->currentIndex() >= 0 ? ComboBoxHlpField->currentText() : QString();
    if (t.isEmpty() || field.isEmpty() || !detailDataSet())
        return;
    // Deleted and added again, so that ticks and replacements saved earlier do not mix with the
    // new ones.
    DataMdl->Node().DelCurDetailTablesInputHelpFieldName(t, field);
    DataMdl->Node().AddCurDetailTablesInputHelpFieldName(t, field);
    const QString table = Panel->ChosenTable();
    const QString sql = Panel->Sql().trimmed();
    // A chosen table wins over the statement. Both go into the same setting, and
    // ComboBoxHlpFieldChange tells them apart by the leading "SELECT ". With neither, no source is
    // stored.
    if (!table.isEmpty())
        DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpTableName(t, field, table);
    else if (!sql.isEmpty())
        DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpTableName(t, field, sql);
    DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpFieldName(t, field, Panel->HelpField());
    for (const QString& f : Panel->TickedFields())
        DataMdl->Node().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(t, field, f);
    for (const auto& [target, by] : Panel->ReplaceRows()) {
        // A row without a replacing field leaves its target alone, so nothing is stored for it.
        if (by.isEmpty())
            continue;
        DataMdl->Node().AddCurDetailTablesInputHelpFieldReplaceFieldName(t, field, target);
        DataMdl->Node().AddCurDetailTablesInputHelpFieldReplaceByFieldName(t, field, target, by);
    }
}

void TFormDetailTable::ButtonRemoveHlpClick()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    // The panel is cleared in either case; the stored help goes only if a field is chosen.
    Panel->ClearForRemoval();
    if (ComboBoxHlpField->currentIndex() >= 0)
        DataMdl->Node().DelCurDetailTablesInputHelpFieldName(t, ComboBoxHlpField->currentText());
}

// ---------------------------------------------------------------------------
// "计算设定"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetCalcEnter()
{
    if (CurrentDetailTable().isEmpty())
        return;
    const QStringList fields = detailFields();
    SetComboItems(ComboBoxFields, fields);
    setListItems(ListBoxFields, fields);
}

void TFormDetailTable::ComboBoxFieldsChange()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    MemoCompExp->clear();
    const QString target = ComboBoxFields->currentText();
    const int n = DataMdl->Node().GetCurDetailTablesRCCount(t);
    // Takes the first rule whose name equals the target: for "Total", the rule "Total=Price*Qty"
    // puts "Price*Qty" into the memo. Without a match the memo stays empty.
    for (int i = 0; i < n; ++i) {
        const QString rule = DataMdl->Node().GetCurDetailTablesRCString(t, i);
        if (ruleName(rule, QLatin1Char('=')) == target) {
            MemoCompExp->setPlainText(ruleText(rule, QLatin1Char('=')));
            return;
        }
    }
}

void TFormDetailTable::ListBoxFieldsDblClick()
{
    // Appends at the end of the text, wherever the caret is, and adds no blank: "Price", "*" and
    // "Qty" make "Price*Qty".
    if (QListWidgetItem* item = ListBoxFields->currentItem())
        MemoCompExp->setPlainText(MemoCompExp->toPlainText() + item->text());
}

void TFormDetailTable::ListBoxOptionDblClick()
{
    if (QListWidgetItem* item = ListBoxOption->currentItem())
        MemoCompExp->setPlainText(MemoCompExp->toPlainText() + item->text());
}

// Keeps one formula per target: the first rule with this target is replaced in its place,
// otherwise a new one is added. A blank formula deletes the rule, or does nothing when there is
// none. An '=' in the formula is refused because the one after the target is put in here:
// "Price*Qty" for "Total" is stored as "Total=Price*Qty".
void TFormDetailTable::ButtonSaveExpClick()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty() || ComboBoxFields->currentIndex() < 0)
        return;
    const QString formula = MemoCompExp->toPlainText();
    if (formula.contains(QLatin1Char('='))) {
        MessageBox(QStringLiteral("公式设置不需要=号"), QStringLiteral("设置错误"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!detailDataSet())
        return;
    const QString target = ComboBoxFields->currentText();
    int found = -1;
    const int n = DataMdl->Node().GetCurDetailTablesRCCount(t);
    for (int i = 0; i < n && found < 0; ++i)
        if (ruleName(DataMdl->Node().GetCurDetailTablesRCString(t, i), QLatin1Char('=')) == target)
            found = i;
    if (formula.trimmed().isEmpty()) {
        if (found >= 0)
            DataMdl->Node().DelCurDetailTablesRCString(t, found);
        return;
    }
    const QString rule = target + QLatin1Char('=') + formula;
    if (found >= 0)
        DataMdl->Node().SetCurDetailTablesRCString(t, rule, found);
    else
        DataMdl->Node().AddCurDetailTablesRCString(t, rule);
}

// The cleared memo leads ButtonSaveExpClick into its branch for blank formulas, which deletes the
// rule.
void TFormDetailTable::ButtonDelExpClick()
{
    MemoCompExp->clear();
    ButtonSaveExpClick();
}

// ---------------------------------------------------------------------------
// "记录验证"
// ---------------------------------------------------------------------------
void TFormDetailTable::TabSheetValidEnter()
{
    const QString t = CurrentDetailTable();
    if (t.isEmpty())
        return;
    SetComboItems(FieldComb, detailFields());
    QStringList names;
    const int n = DataMdl->Node().GetCurDetailTablesRVCount(t);
    // Only the names are listed: the rule "Limit-Qty > 0" appears as "Limit", and its condition is
    // read again when the name is chosen.
    for (int i = 0; i < n; ++i)
        names << ruleName(DataMdl->Node().GetCurDetailTablesRVString(t, i), QLatin1Char('-'));
    setListItems(ListBoxRecordFilt, names);
}

void TFormDetailTable::ListBoxRecordFiltClick()
{
    const QString t = CurrentDetailTable();
    const QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    if (t.isEmpty() || !item)
        return;
    const int n = DataMdl->Node().GetCurDetailTablesRVCount(t);
    for (int i = 0; i < n; ++i) {
        const QString rule = DataMdl->Node().GetCurDetailTablesRVString(t, i);
        if (ruleName(rule, QLatin1Char('-')) == item->text()) {
            // Blocked so that loading does not run SQLMemoChange. The save button goes off below
            // and comes on again with the user's first edit.
            const QSignalBlocker block(SQLMemo);
            SQLMemo->setPlainText(ruleText(rule, QLatin1Char('-')));
            break;
        }
    }
    ButtonSaveSelect->setEnabled(false);
}

void TFormDetailTable::SQLMemoChange()
{
    ButtonSaveSelect->setEnabled(true);
}

void TFormDetailTable::FiltCombCheck()
{
    // The link box has to be filled as well, although ButtonAddFiltClick does not put its text
    // into the condition.
    ButtonAddFilt->setEnabled(!FieldComb->currentText().isEmpty() && !RelativeComb->currentText().isEmpty() &&
                              !VariableComb->currentText().isEmpty() && !LinkComb->currentText().isEmpty());
}

void TFormDetailTable::ButtonAddFiltClick()
{
    TDataSet* ds = detailDataSet();
    if (!ds || !ButtonAddFilt->isEnabled())
        return;
    // Names and values stand as the evaluator substitutes and computes them:
    // a value is a number or an expression, never a quoted text.
    QString text = QLatin1Char(' ') + FieldComb->currentText() + QLatin1Char(' ') + RelativeComb->currentText() +
                   QLatin1Char(' ') + VariableComb->currentText();
    // With Qty, > and 0 an empty memo becomes " Qty > 0". setPlainText emits textChanged, so
    // adding a condition also enables ButtonSaveSelect.
    SQLMemo->setPlainText(SQLMemo->toPlainText() + text);
}

void TFormDetailTable::ButtonAddSelectClick()
{
    // The name goes into the list box only. The settings get the rule when ButtonSaveSelectClick
    // runs for it; until then, loading the page again drops the name.
    QString name;
    if (!InputQuery(QStringLiteral("输入验证名称"), QStringLiteral("请为该验证输入一个名称：    "), name))
        return;
    if (!name.isEmpty())
        ListBoxRecordFilt->addItem(name);
}

void TFormDetailTable::ButtonSaveSelectClick()
{
    const QString t = CurrentDetailTable();
    const QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    if (t.isEmpty() || !item || !detailDataSet())
        return;
    // The name "Limit" and the text "Qty > 0" are stored as "Limit-Qty > 0". A rule of that name
    // is replaced in its place, so saving twice leaves one rule; otherwise the rule is added.
    const QString rule = item->text() + QLatin1Char('-') + SQLMemo->toPlainText();
    const int n = DataMdl->Node().GetCurDetailTablesRVCount(t);
    for (int i = 0; i < n; ++i)
        if (ruleName(DataMdl->Node().GetCurDetailTablesRVString(t, i), QLatin1Char('-')) == item->text()) {
            DataMdl->Node().SetCurDetailTablesRVString(t, rule, i);
            return;
        }
    DataMdl->Node().AddCurDetailTablesRVString(t, rule);
}

void TFormDetailTable::ButtonDelSelectClick()
{
    const QString t = CurrentDetailTable();
    const QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    if (t.isEmpty() || !item || !detailDataSet())
        return;
    const int n = DataMdl->Node().GetCurDetailTablesRVCount(t);
    for (int i = 0; i < n; ++i)
        if (ruleName(DataMdl->Node().GetCurDetailTablesRVString(t, i), QLatin1Char('-')) == item->text()) {
            // Returns right after the deletion, because the count n and the indexes behind i no
            // longer fit the settings.
            DataMdl->Node().DelCurDetailTablesRVString(t, i);
            return;
        }
}

// ---------------------------------------------------------------------------
// "保存" and "取消"
// ---------------------------------------------------------------------------
void TFormDetailTable::ButtonSaveClick()
{
    // Takes in choices still being typed; a save started while the memo keeps the focus would
    // otherwise miss them.
    MemoSelItemsExit();
    MainFrame& m = mainForm();
    // On failure the window stays open and saved_ stays unset, so the user can try again and
    // FormClose can still cancel the edit.
    if (!DataMdl->Node().SaveNodeSettingsTree(TreeViewDetailTable()))
        return;
    // Set before the rebuild, so FormClose does not cancel settings that are stored, even if a
    // later step throws.
    saved_ = true;
    // The pages are built again from the stored settings.
    m.DeleteExistDetailTable();
    // The pages are created first and their grids set up afterwards, one by one, under the names
    // the settings now hold.
    DataPageOf(m).ShowAllDetaliTables();
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        DataPageOf(m).SetDBGridPro(DataMdl->Node().GetCurDetailTablesName(i));
    // count() includes hidden tabs, so each tab is asked whether it is visible. If none is, the
    // tab widget is hidden as a whole. The step is skipped when built() gives null.
    bool anyTab = false;
    if (QTabWidget* pages = m.PageControlDetailTable.built()) {
        for (int i = 0; i < pages->count(); ++i)
            anyTab = anyTab || pages->isTabVisible(i);
        pages->setVisible(anyTab);
    }
    accept();
}

void TFormDetailTable::ButtonCancelClick()
{
    // Leaves saved_ unset, so the changes are dropped when FormClose runs.
    reject();
}

void TFormDetailTable::FormClose()
{
    // After a save there is nothing to undo. The flag is also set below, so a second call returns
    // here and does not cancel and load again.
    if (saved_)
        return;
    saved_ = true;
    // The settings are read again as stored; the SQLList changes are dropped.
    DataMdl->Node().CancelNodeSettingsEdit();
    // The tree still holds the changes made in this window, so it is emptied before the stored
    // settings are loaded. If the node's DetailTable column has no value, it stays empty.
    TreeViewDetailTable()->Items()->Clear();
    if (CurrentTemplateValue(QStringLiteral("DetailTable")).isValid())
        GuardedCall([] { DataMdl->Node().LoadNodeSettingsTree(TreeViewDetailTable()); });
}
