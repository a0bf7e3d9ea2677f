/*
 * Maintains the list of SQL calculation and validation rules in DataMdl->TableSQLRecCV: a grid
 * lists them and the controls below edit the current row. Most controls are tied to their column
 * by field links made in bindControls; the two data set choices and the field mapping are not, so
 * ButtonLoadSetClick reads them from the row and ButtonSaveSetClick writes them back. The flag
 * loading_ separates values shown by the program from changes made by the user. FormCreate must
 * bind before FormShow fills the lists, and moving in the rule list reloads the window through
 * DataMdl->OnSQLRuleEditorReload.
 */
#include "rules/form_sql_cv_set.h"
#include "core/current_node.h"
#include "core/node_memo.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/frame_access.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/components/data_views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "core/script_completion.h"
#include "rules/sql_script_editor.h"
#include "platform/editor/code_editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TFormSQLCVSet* FormSQLCVSet = nullptr;

namespace {
const QString kMaster = QStringLiteral("(主表)");
const QString kCalculation = QStringLiteral("计算");
const QString kValidation = QStringLiteral("验证");
const QString kExeCaption = QStringLiteral("执行SQL语句提示");

// DataMdl must exist when this is called; there is no check here.
TDataSet& rules()
{
    return *DataMdl->TableSQLRecCV;
}

// A closed table, an unknown column and a null value all give an empty text, so callers can
// compare without checking the state first.
QString ruleText(const char* column)
{
    TDataSet& t = rules();
    TField* f = t.Active() ? t.FindField(QString::fromLatin1(column)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// "(主表)" and the node's detail tables, in their order.
QStringList dataSetNames()
{
    QStringList names{kMaster};
    if (DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            names << DataMdl->Node().GetCurDetailTablesName(i);
    return names;
}

// The data set a combo's choice names: Tabledoc for "(主表)", else the open
// detail data set of that name (nullptr when it is not open).
TDataSet* chosenDataSet(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? nullptr : DataMdl->DataSetOfName(combo->currentText());
}
}  // namespace

// The caption itself is stored in the rule's ExeTache column and found again by exact match. A
// reworded caption would no longer be matched by rules saved with the old one.
const QStringList& SQLRuleStages()
{
    static const QStringList stages = {QStringLiteral("记录新增后"), QStringLiteral("记录保存前"),
                                       QStringLiteral("记录保存后"), QStringLiteral("录入窗口光标转移时"),
                                       QStringLiteral("记录删除前"), QStringLiteral("记录删除后")};
    return stages;
}

// Here the position is stored, as the number in VRecEmptyHint: the third entry is saved as 2.
// Reordering the list would change the meaning of saved rules; new modes belong at the end.
const QStringList& SQLRuleHintModes()
{
    static const QStringList modes = {QStringLiteral("记录存在时提示"), QStringLiteral("记录为空时提示"),
                                      QStringLiteral("首字段True值提示"), QStringLiteral("首字段False值提示")};
    return modes;
}

TFormSQLCVSet::TFormSQLCVSet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSQLCVSet"));
    setWindowTitle(QStringLiteral("SQL方式计算与验证设置"));
    resize(860, 640);

    // The rule list.
    DBGridSQLCV = Named(new TDBGridEh(this), "DBGridSQLCV");
    // The grids' models belong to the window: a grid goes before its model.
    auto* model = new DataSetGridModel(this);
    // The list is for choosing a rule; its values are changed through the controls below it.
    model->setReadOnly(true);
    DBGridSQLCV->setModel(model);
    DBGridSQLCV->SetReadOnly(true);
    DBGridSQLCV->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection | dgColumnResize);
    DBGridSQLCV->SetOptionsEh(0);
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"CVName", "名称", 160}, {"CVType", "类型", 60}, {"ExeTache", "执行点", 130},
                   {"CRecAutoPost", "替换后自动保存", 110}, {"Explain", "说明", 300}};
    for (const auto& col : columns) {
        TColumnEh* c = DBGridSQLCV->Columns.Add();
        c->SetFieldName(QString::fromLatin1(col.field));
        c->SetTitleCaption(QString::fromUtf8(col.title));
        c->SetWidth(col.width);
    }

    // The rule's settings.
    DBEditCVName = Named(new QLineEdit(this), "DBEditCVName");
    DBEditExplain = Named(new QLineEdit(this), "DBEditExplain");
    DBComboBoxCVType = Named(new QComboBox(this), "DBComboBoxCVType");
    ComboBoxUsedForTable = Named(new QComboBox(this), "ComboBoxUsedForTable");
    ComboBoxTouchTable = Named(new QComboBox(this), "ComboBoxTouchTable");
    DBComboBoxTouchTime = Named(new QComboBox(this), "DBComboBoxTouchTime");
    DBEditExeSort = Named(new QLineEdit(this), "DBEditExeSort");
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("名称:"), this), 0, 0);
    settings->addWidget(DBEditCVName, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("说明:"), this), 0, 2);
    settings->addWidget(DBEditExplain, 0, 3, 1, 3);
    settings->addWidget(new QLabel(QStringLiteral("类型:"), this), 1, 0);
    settings->addWidget(DBComboBoxCVType, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("实施数据源:"), this), 1, 2);
    settings->addWidget(ComboBoxUsedForTable, 1, 3);
    settings->addWidget(new QLabel(QStringLiteral("触发数据源:"), this), 1, 4);
    settings->addWidget(ComboBoxTouchTable, 1, 5);
    settings->addWidget(new QLabel(QStringLiteral("触发执行点:"), this), 2, 0);
    settings->addWidget(DBComboBoxTouchTime, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("执行序号:"), this), 2, 2);
    settings->addWidget(DBEditExeSort, 2, 3);
    settings->setColumnStretch(3, 1);
    settings->setColumnStretch(5, 1);

    // The SQL list and the last test result.
    PageControlSQL = Named(new QTabWidget(this), "PageControlSQL");
    TabSheetSQLList = Named(new QWidget(PageControlSQL), "TabSheetSQLList");
    const SqlScriptEditor editor = NewSqlScriptEditor(TabSheetSQLList, QStringLiteral("DBMemoSQLList"));
    DBMemoSQLList = editor.editor;
    SQLListCompletion = editor.completion;
    ButtonExeSQL = Named(new QPushButton(QStringLiteral("执行SQL语句(脚本)"), TabSheetSQLList), "ButtonExeSQL");
    auto* sqlPage = new QVBoxLayout(TabSheetSQLList);
    sqlPage->addWidget(DBMemoSQLList, 1);
    auto* run = new QHBoxLayout;
    run->addStretch(1);
    run->addWidget(ButtonExeSQL);
    sqlPage->addLayout(run);
    TabSheetResult = Named(new QWidget(PageControlSQL), "TabSheetResult");
    DBGridResult = Named(new TDBGridEh(TabSheetResult), "DBGridResult");
    auto* resultModel = new DataSetGridModel(this);
    resultModel->setReadOnly(true);
    // The same query that ButtonExeSQLClick takes the column names from after a test run.
    resultModel->setDataSet(DataMdl ? DataMdl->ADOQuerySQLCV : nullptr);
    DBGridResult->setModel(resultModel);
    DBGridResult->SetReadOnly(true);
    (new QVBoxLayout(TabSheetResult))->addWidget(DBGridResult);
    PageControlSQL->addTab(TabSheetSQLList, QStringLiteral("执行SQL语句(组)或脚本代码"));
    PageControlSQL->addTab(TabSheetResult, QStringLiteral("SQL语句(组)执行结果"));

    // The calculation's mapping and the validation's hint.
    PageControlCV = Named(new QTabWidget(this), "PageControlCV");
    TabSheetC = Named(new QWidget(PageControlCV), "TabSheetC");
    // Column 0 holds the fields of the write data set, column 1 the result column that replaces
    // each. One empty row is the smallest state the grid is given.
    StringGridFieldsRep = Named(new QTableWidget(1, 2, TabSheetC), "StringGridFieldsRep");
    StringGridFieldsRep->setHorizontalHeaderLabels({QStringLiteral("被替换字段"), QStringLiteral("替换字段")});
    StringGridFieldsRep->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells are not typed into: ComboBoxFieldsRep is laid over the current cell of column 1 and
    // supplies the text.
    StringGridFieldsRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridFieldsRep->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridFieldsRep->verticalHeader()->hide();
    // The viewport's resize and show events tell eventFilter when the overlaid combo has to be
    // placed again.
    StringGridFieldsRep->viewport()->installEventFilter(this);
    // A child of the page and not of the grid's viewport, which is why StringGridFieldsRepDrawCell
    // converts coordinates.
    ComboBoxFieldsRep = Named(new QComboBox(TabSheetC), "ComboBoxFieldsRep");
    ComboBoxFieldsRep->hide();
    DBCheckBoxAutoPost = Named(new QCheckBox(QStringLiteral("替换后自动保存"), TabSheetC), "DBCheckBoxAutoPost");
    auto* calcPage = new QVBoxLayout(TabSheetC);
    calcPage->addWidget(new QLabel(QStringLiteral("字段替换关系:"), TabSheetC));
    calcPage->addWidget(StringGridFieldsRep, 1);
    calcPage->addWidget(DBCheckBoxAutoPost);
    TabSheetV = Named(new QWidget(PageControlCV), "TabSheetV");
    DBRadioGroupHint = Named(new QGroupBox(QStringLiteral("验证提示方式"), TabSheetV), "DBRadioGroupHint");
    HintModes = new QButtonGroup(this);
    auto* modes = new QGridLayout(DBRadioGroupHint);
    for (int i = 0; i < SQLRuleHintModes().size(); ++i) {
        auto* b = new QRadioButton(SQLRuleHintModes()[i], DBRadioGroupHint);
        // The button's id equals its position in SQLRuleHintModes, and that id is what gets
        // written to the row.
        HintModes->addButton(b, i);
        // Two buttons to a line: index 3 lands in row 1, column 1.
        modes->addWidget(b, i / 2, i % 2);
    }
    DBMemoHintText = Named(new QPlainTextEdit(TabSheetV), "DBMemoHintText");
    auto* validPage = new QVBoxLayout(TabSheetV);
    validPage->addWidget(DBRadioGroupHint);
    validPage->addWidget(new QLabel(QStringLiteral("提示内容:"), TabSheetV));
    validPage->addWidget(DBMemoHintText, 1);
    PageControlCV->addTab(TabSheetC, kCalculation);
    PageControlCV->addTab(TabSheetV, kValidation);

    ButtonNewCVSet = Named(new QPushButton(QStringLiteral("新建设置"), this), "ButtonNewCVSet");
    ButtonLoadSet = Named(new QPushButton(QStringLiteral("读取设置"), this), "ButtonLoadSet");
    ButtonSaveSet = Named(new QPushButton(QStringLiteral("保存设置"), this), "ButtonSaveSet");
    ButtonDeleteCVSet = Named(new QPushButton(QStringLiteral("删除设置"), this), "ButtonDeleteCVSet");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // ButtonExeSQL joins the loop only to lose its auto-default; it already has its place on the
    // SQL page.
    for (QPushButton* b : {ButtonNewCVSet, ButtonLoadSet, ButtonSaveSet, ButtonDeleteCVSet, ButtonExeSQL}) {
        b->setAutoDefault(false);
        if (b != ButtonExeSQL)
            buttons->addWidget(b);
    }

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(PageControlSQL);
    lower->addWidget(PageControlCV);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridSQLCV);
    auto* middle = new QWidget(splitter);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addLayout(settings);
    middleLayout->addWidget(lower, 1);
    splitter->addWidget(middle);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({150, 450});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // activated is sent for the user's choice and not for setCurrentIndex, so code that sets these
    // combos must call the change handlers itself, as ButtonLoadSetClick does.
    connect(ComboBoxUsedForTable, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxUsedForTableChange(); }); });
    connect(ComboBoxTouchTable, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxTouchTableChange(); }); });
    // Qt reports row before column, while the handlers take column before row. The cell has to be
    // remembered first, because the drawing step compares its arguments with the remembered cell.
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        StringGridFieldsRepSelectCell(col, row);
        StringGridFieldsRepDrawCell(col, row);
    });
    // Scrolling and resizing move the cell away from under the combo, so both place it again at
    // the remembered cell.
    for (QScrollBar* bar : {StringGridFieldsRep->verticalScrollBar(), StringGridFieldsRep->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { StringGridFieldsRepDrawCell(mapCol_, mapRow_); });
    for (QHeaderView* header : {StringGridFieldsRep->horizontalHeader(), StringGridFieldsRep->verticalHeader()})
        connect(header, &QHeaderView::sectionResized, this, [this] { StringGridFieldsRepDrawCell(mapCol_, mapRow_); });
    connect(ComboBoxFieldsRep, &QComboBox::activated, this, [this] { ComboBoxFieldsRepChange(); });
    connect(DBMemoSQLList, &TCodeEditor::cursorPositionChanged, this, [this] { DBMemoSQLListKeyPress(); });
    OnClick(ButtonExeSQL, this, &TFormSQLCVSet::ButtonExeSQLClick);
    OnClick(ButtonNewCVSet, this, &TFormSQLCVSet::ButtonNewCVSetClick);
    OnClick(ButtonLoadSet, this, &TFormSQLCVSet::ButtonLoadSetClick);
    OnClick(ButtonSaveSet, this, &TFormSQLCVSet::ButtonSaveSetClick);
    OnClick(ButtonDeleteCVSet, this, &TFormSQLCVSet::ButtonDeleteCVSetClick);

    // Registered before FormCreate, so code reached from there already finds the window.
    FormSQLCVSet = this;
    FormCreate();
}

TFormSQLCVSet::~TFormSQLCVSet()
{
    // Deleted by hand because the models are children of the window and the grids must go first;
    // the base destructor's own clean-up would not promise that order.
    delete DBGridSQLCV;
    delete DBGridResult;
    // The callback captures this window and must not outlive it. If another window has registered
    // since, the callback is that one's and stays.
    if (DataMdl && FormSQLCVSet == this)
        DataMdl->OnSQLRuleEditorReload = nullptr;
    if (FormSQLCVSet == this)
        FormSQLCVSet = nullptr;
}

void TFormSQLCVSet::FormCreate()
{
    // The completion lists were filled by the SQL editor's creation.
    if (!DataMdl)
        return;
    // The cast relies on the constructor having given the grid a DataSetGridModel.
    static_cast<DataSetGridModel*>(DBGridSQLCV->model())->setDataSource(DataMdl->DataSourceSQLRecCV);
    bindControls();
    // The rule list moving loads the rule shown (without running it).
    DataMdl->OnSQLRuleEditorReload = [this] { GuardedCall([this] { ButtonLoadSetClick(); }); };
}

// ---------------------------------------------------------------------------
// The controls bound to the rule row
// ---------------------------------------------------------------------------
bool TFormSQLCVSet::editRule()
{
    // Answers whether the current rule can be written to, putting it into edit if necessary.
    // Callers must not touch a field after false.
    TDataSet& t = rules();
    if (!t.Active())
        return false;
    if (t.State() == dsEdit || t.State() == dsInsert)
        return true;
    // An empty list has no rule to change: "新建设置" makes one.
    if (t.IsEmpty() || !DataMdl->DataSourceSQLRecCV->EditForControl())
        return false;
    // The answer is taken from the state actually reached, not from the request having been
    // accepted.
    return t.State() == dsEdit || t.State() == dsInsert;
}

void TFormSQLCVSet::bindControls()
{
    // Each control shows its column of the current rule and writes what the
    // user changes into it (the rule row going into edit first).
    auto bind = [this](const char* column, std::function<void(TField*)> show) {
        auto* link = new TFieldDataLink(this);
        link->SetFieldName(QString::fromLatin1(column));
        // While a value is being shown, loading_ is set, so the change signals this causes are not
        // written back as user input. The earlier value is restored instead of false, which keeps
        // an outer loading phase in force when calls nest.
        link->OnDataChange = [this, link, show] {
            const bool was = loading_;
            loading_ = true;
            show(link->Field());
            loading_ = was;
        };
        // FormShow goes through this list to refresh all bound controls.
        links_ << link;
        // Attached last, when the field name and handler are in place, so a notification sent on
        // attaching would find both.
        link->SetDataSource(DataMdl->DataSourceSQLRecCV);
        return link;
    };
    auto write = [this](TFieldDataLink* link, const QVariant& value) {
        if (loading_)
            return;
        GuardedCall([&] {
            // A refused change must not stay visible as if it had been stored, so the control is
            // set back to the row's value.
            if (!editRule() || !link->Field()) {
                if (link->OnDataChange)
                    link->OnDataChange();  // nothing to change: the control shows the row again
                return;
            }
            link->Field()->setAsVariant(value);
        });
    };
    auto text = [](TField* f) { return f && !f->IsNull() ? f->AsString() : QString(); };

    for (auto [edit, column] : {std::pair{DBEditCVName, "CVName"}, std::pair{DBEditExplain, "Explain"},
                                std::pair{DBEditExeSort, "ExeSort"}}) {
        // A lambda cannot capture a structured binding in C++17, so the control is copied into an
        // ordinary variable.
        QLineEdit* e = edit;
        TFieldDataLink* link = bind(column, [e, text](TField* f) {
            // setText moves the cursor to the end. Skipping it for equal text leaves the cursor
            // where the user is typing when the row reports back the value just entered.
            if (e->text() != text(f))
                e->setText(text(f));
        });
        // The execution order is shown like the other edits but takes no part in writing on each
        // keystroke; commitExeSort uses the kept link instead.
        if (e == DBEditExeSort) {
            sortLink_ = link;
            continue;
        }
        // textEdited is sent for typing only, not for setText. An emptied edit stores null, not an
        // empty text.
        connect(e, &QLineEdit::textEdited, this, [write, link](const QString& t) {
            write(link, t.isEmpty() ? QVariant() : QVariant(t));
        });
    }
    // The execution order is a number: typing "2.5" passes through texts that
    // are none, so the edit only starts the change and the number is written
    // when the edit is left or the rule is saved.
    connect(DBEditExeSort, &QLineEdit::textEdited, this, [this] {
        if (!loading_)
            GuardedCall([this] { editRule(); });
    });
    // Sent when Enter is pressed or the edit loses the focus.
    connect(DBEditExeSort, &QLineEdit::editingFinished, this, [this] { GuardedCall([this] { commitExeSort(); }); });
    for (auto [combo, column] : {std::pair{DBComboBoxCVType, "CVType"}, std::pair{DBComboBoxTouchTime, "ExeTache"}}) {
        QComboBox* c = combo;
        TFieldDataLink* link = bind(column, [c, text](TField* f) { chooseItem(c, text(f)); });
        connect(c, &QComboBox::activated, this, [this, write, link, c] {
            write(link, c->currentText());
            // The type also decides which page is in front, so the calculation or validation page
            // follows the choice at once.
            if (c == DBComboBoxCVType)
                DBComboBoxCVTypeChange();
        });
    }
    TFieldDataLink* sqlList = bind("SQLList", [this, text](TField* f) {
        if (EditorText(DBMemoSQLList) != text(f))
            SetEditorText({DBMemoSQLList, SQLListCompletion}, text(f));
    });
    // Unlike textEdited, this signal also comes when the program sets the text, so here loading_
    // is what keeps a shown rule from being written back and put into edit.
    connect(DBMemoSQLList, &TCodeEditor::textChanged, this, [this, write, sqlList] {
        write(sqlList, EditorText(DBMemoSQLList));
    });
    TFieldDataLink* hint = bind("VHintText", [this, text](TField* f) {
        // setPlainText would reset the cursor and the undo history, so equal text is left alone.
        if (DBMemoHintText->toPlainText() != text(f))
            DBMemoHintText->setPlainText(text(f));
    });
    connect(DBMemoHintText, &QPlainTextEdit::textChanged, this, [this, write, hint] {
        write(hint, DBMemoHintText->toPlainText());
    });
    TFieldDataLink* autoPost = bind("CRecAutoPost", [this](TField* f) {
        DBCheckBoxAutoPost->setChecked(f && !f->IsNull() && f->AsBoolean());
    });
    connect(DBCheckBoxAutoPost, &QCheckBox::clicked, this, [write, autoPost](bool on) { write(autoPost, on); });
    TFieldDataLink* mode = bind("VRecEmptyHint", [this](TField* f) {
        // Null becomes -1, an id no button has, so it ends in the branch that clears the choice,
        // as does a stored number outside the list.
        const int m = f && !f->IsNull() ? f->AsInteger() : -1;
        if (QAbstractButton* b = HintModes->button(m)) {
            b->setChecked(true);
        } else {
            // An exclusive group does not let its checked button be unchecked. Exclusivity is
            // lifted while all are cleared, or the previous rule's mode would stay marked.
            HintModes->setExclusive(false);
            for (QAbstractButton* other : HintModes->buttons())
                other->setChecked(false);
            HintModes->setExclusive(true);
        }
    });
    connect(HintModes, &QButtonGroup::idClicked, this, [write, mode](int id) { write(mode, id); });
}

// Writes the typed execution order into the rule. It runs when the edit is left and again at the
// start of a save, so it has to be harmless when repeated.
void TFormSQLCVSet::commitExeSort()
{
    // sortLink_ is empty when the window was created without DataMdl.
    TField* f = sortLink_ ? sortLink_->Field() : nullptr;
    if (loading_ || !f)
        return;
    const QString typed = DBEditExeSort->text().trimmed();
    // Leaving the edit without a change must not put the rule into edit. With 2 stored, "2" or " 2
    // " ends here, while "2.5" goes on to be written.
    if (typed == (f->IsNull() ? QString() : f->AsString()))
        return;
    if (!editRule()) {
        sortLink_->OnDataChange();  // no rule to change: the edit shows the row again
        return;
    }
    // A text that is no number stays in the edit for the user to mend.
    f->setAsVariant(typed.isEmpty() ? QVariant() : QVariant(typed));
}

// Text that is not in the list gives index -1, which clears the choice instead of leaving the
// previous rule's item selected.
void TFormSQLCVSet::chooseItem(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// ---------------------------------------------------------------------------
// Showing and loading
// ---------------------------------------------------------------------------
void TFormSQLCVSet::FormShow()
{
    const QStringList names = dataSetNames();
    for (QComboBox* c : {ComboBoxUsedForTable, ComboBoxTouchTable}) {
        c->clear();
        c->addItems(names);
        // Adding items to an empty combo selects the first one; this takes that back, so no data
        // set appears chosen before a rule is loaded.
        c->setCurrentIndex(-1);
    }
    const bool was = loading_;
    // Refilling the combos is not a user change. Their clear() is needed because the window may be
    // shown again.
    loading_ = true;
    DBComboBoxCVType->clear();
    DBComboBoxCVType->addItems({kCalculation, kValidation});
    DBComboBoxTouchTime->clear();
    DBComboBoxTouchTime->addItems(SQLRuleStages());
    loading_ = was;
    TDataSet& t = rules();
    // Rules are read anew only while the node's template row is available; otherwise the table
    // stays as it is.
    if (DataMdl->TableTemplate->Active()) {
        t.Close();
        t.Open();
    }
    // The type and execution point combos have only now received their items, so a value shown
    // earlier could not be selected. All links are run again.
    for (TFieldDataLink* link : links_)
        if (link->OnDataChange)
            link->OnDataChange();
    ButtonLoadSetClick();
}

// Brings the unbound parts back to their empty state, so nothing of the previous rule remains when
// the next one names no data set or no mapping.
void TFormSQLCVSet::clearChoices()
{
    ComboBoxUsedForTable->setCurrentIndex(-1);
    ComboBoxTouchTable->setCurrentIndex(-1);
    WriteDataSet = nullptr;
    TouchDataSet = nullptr;
    ComboBoxFieldsRep->clear();
    ComboBoxFieldsRep->hide();
    StringGridFieldsRep->clearContents();
    StringGridFieldsRep->setRowCount(1);
    // Reset last, since removing rows can itself report a new current cell. With -1 the combo
    // stays hidden until a cell is picked.
    mapCol_ = mapRow_ = -1;
}

// Shows the current rule's unbound parts: page, data sets and mapping. It follows a fixed order,
// since the mapping can only be placed once the write data set has supplied the grid's rows. It
// changes no field of the rule.
void TFormSQLCVSet::ButtonLoadSetClick()
{
    clearChoices();
    // Any type other than "计算", an empty one included, shows the validation page.
    PageControlCV->setCurrentWidget(ruleText("CVType") == kCalculation ? TabSheetC : TabSheetV);
    chooseItem(ComboBoxUsedForTable, ruleText("UsedForTable"));
    ComboBoxUsedForTableChange();
    chooseItem(ComboBoxTouchTable, ruleText("TouchTable"));
    ComboBoxTouchTableChange();
    // The stored mapping is shown as it stands; the statements run only by
    // "执行SQL语句(脚本)", which offers the result's columns.
    QStringList stored;
    for (const QString& line : NodeMemoLines(ruleText("CSQLRepFieldList"))) {
        // The first dash separates the two names: "Qty-Amount" gives target "Qty" and column
        // "Amount", and "A-B-C" gives "A" and "B-C". A column name may thus contain a dash, a
        // target may not.
        const int dash = int(line.indexOf(QLatin1Char('-')));
        if (dash < 0)
            continue;
        const QString column = line.mid(dash + 1);
        const int row = mappingRow(line.left(dash));
        // No row is found when the write data set is closed or lacks the field. The column is
        // still offered in the combo.
        if (row >= 0)
            StringGridFieldsRep->setItem(row, 1, new QTableWidgetItem(column));
        if (!column.isEmpty() && !stored.contains(column))
            stored << column;
    }
    // The empty first entry lets the user remove a mapping: an empty cell is left out by
    // MappingLines.
    ComboBoxFieldsRep->addItem(QString());
    ComboBoxFieldsRep->addItems(stored);
    const TDataSet& t = rules();
    // A new rule that is not yet posted counts as well, even when the list holds nothing else.
    const bool hasRule = t.Active() && (!t.IsEmpty() || t.State() == dsInsert);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEditCVName, DBEditExplain, DBComboBoxCVType, ComboBoxUsedForTable,
                                                      ComboBoxTouchTable, DBComboBoxTouchTime, DBEditExeSort, DBMemoSQLList,
                                                      PageControlCV, ButtonSaveSet, ButtonDeleteCVSet})
        w->setEnabled(hasRule);
}

void TFormSQLCVSet::ComboBoxUsedForTableChange()
{
    WriteDataSet = chosenDataSet(ComboBoxUsedForTable);
    // Without an open data set of that name the grid is left as it is; during a load clearChoices
    // has already emptied it.
    if (!WriteDataSet)
        return;
    // The rows come from the data set's fields, so choosing another one discards the mapping on
    // screen. A closed data set gives no fields and leaves one empty row.
    const QStringList fields = WriteDataSet->Active() ? WriteDataSet->FieldNames() : QStringList();
    StringGridFieldsRep->clearContents();
    StringGridFieldsRep->setRowCount(std::max<int>(1, int(fields.size())));
    for (int i = 0; i < fields.size(); ++i)
        StringGridFieldsRep->setItem(i, 0, new QTableWidgetItem(fields[i]));
}

void TFormSQLCVSet::ComboBoxTouchTableChange()
{
    // With no choice the previous TouchDataSet stays; while a rule is loaded clearChoices has set
    // it to null beforehand.
    if (ComboBoxTouchTable->currentIndex() >= 0)
        TouchDataSet = chosenDataSet(ComboBoxTouchTable);
}

// Finds the row of a target field by its exact, case-sensitive name, or gives -1.
int TFormSQLCVSet::mappingRow(const QString& target) const
{
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        QTableWidgetItem* item = StringGridFieldsRep->item(r, 0);
        if (item && item->text() == target)
            return r;
    }
    return -1;
}

// The counterpart of the reading loop in ButtonLoadSetClick: a row with "Qty" and "Amount" becomes
// the line "Qty-Amount". Both must keep the same separator and order.
QString TFormSQLCVSet::MappingLines() const
{
    QStringList lines;
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        QTableWidgetItem* target = StringGridFieldsRep->item(r, 0);
        QTableWidgetItem* column = StringGridFieldsRep->item(r, 1);
        // Rows without a replacing column are skipped, so only fields that are really mapped are
        // stored.
        if (column && !column->text().isEmpty())
            lines << (target ? target->text() : QString()) + QLatin1Char('-') + column->text();
    }
    return NodeMemoText(lines);
}

// ---------------------------------------------------------------------------
// The test run and the mapping grid
// ---------------------------------------------------------------------------
void TFormSQLCVSet::ButtonExeSQLClick()
{
    // The text is taken from the editor, so a rule can be tried before it is saved.
    const QString text = EditorText(DBMemoSQLList).trimmed();
    if (text.isEmpty()) {
        MessageBox(QStringLiteral("请设置需要执行的SQL语句！"), kExeCaption, MB_OK);
        return;
    }
    // The record markers take the trigger data set's current values: a test
    // needs one that is open.
    if (!TouchDataSet || !TouchDataSet->Active()) {
        MessageBox(QStringLiteral("请选择一个已经打开的触发数据源！"), kExeCaption, MB_OK);
        return;
    }
    DataMdl->ExeCVSQLProcList(TouchDataSet, text);
    // The result's columns replace those offered from the stored mapping. Texts already in the
    // grid's cells are not touched.
    ComboBoxFieldsRep->clear();
    ComboBoxFieldsRep->addItem(QString());
    TADOQuery& result = *DataMdl->ADOQuerySQLCV;
    // If no result is open, only the empty entry is offered.
    if (result.Active())
        ComboBoxFieldsRep->addItems(result.FieldNames());
    PageControlSQL->setCurrentWidget(TabSheetResult);
}

// Scroll, resize and show events carry no cell, so the current one is kept here for them.
void TFormSQLCVSet::StringGridFieldsRepSelectCell(int ACol, int ARow)
{
    mapCol_ = ACol;
    mapRow_ = ARow;
}

// Lays the combo over the given cell, but only when it is the current one and lies in column 1; in
// all other cases the combo is hidden. It can be called at any time to put the combo right.
void TFormSQLCVSet::StringGridFieldsRepDrawCell(int ACol, int ARow)
{
    if (ACol != 1 || ARow < 0 || ACol != mapCol_ || ARow != mapRow_) {
        ComboBoxFieldsRep->hide();
        return;
    }
    const QRect cell = StringGridFieldsRep->visualRect(StringGridFieldsRep->model()->index(ARow, ACol));
    if (!cell.isValid()) {
        ComboBoxFieldsRep->hide();
        return;
    }
    // The cell's rectangle is relative to the viewport and the combo's to the page, so the corner
    // is converted while the size is kept.
    const QPoint at = StringGridFieldsRep->viewport()->mapTo(ComboBoxFieldsRep->parentWidget(), cell.topLeft());
    ComboBoxFieldsRep->setGeometry(QRect(at, cell.size()));
    QTableWidgetItem* item = StringGridFieldsRep->item(ARow, ACol);
    // If the cell's text is not among the offered columns the combo shows no choice, yet the cell
    // keeps its text until the user picks something.
    chooseItem(ComboBoxFieldsRep, item ? item->text() : QString());
    ComboBoxFieldsRep->show();
    ComboBoxFieldsRep->raise();
}

bool TFormSQLCVSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGridFieldsRep->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        StringGridFieldsRepDrawCell(mapCol_, mapRow_);
    // The event is only observed; the base class's answer lets it go on to the grid.
    return QDialog::eventFilter(watched, event);
}

void TFormSQLCVSet::ComboBoxFieldsRepChange()
{
    // Without a current cell in column 1 the choice goes to the first row.
    const int row = mapCol_ == 1 && mapRow_ >= 0 ? mapRow_ : 0;
    StringGridFieldsRep->setItem(row, 1, new QTableWidgetItem(ComboBoxFieldsRep->currentText()));
}

void TFormSQLCVSet::DBComboBoxCVTypeChange()
{
    // Reads the combo and not the rule, as the page has to follow the choice before anything is
    // saved.
    PageControlCV->setCurrentWidget(DBComboBoxCVType->currentText() == kCalculation ? TabSheetC : TabSheetV);
}

void TFormSQLCVSet::DBMemoSQLListKeyPress()
{
    // Connected to the cursor's movement, so the completion is updated for clicks and arrow keys
    // as well as for typing.
    SQLListCompletion->updateSqlScriptSwitch();
}

// ---------------------------------------------------------------------------
// New, save, delete
// ---------------------------------------------------------------------------
void TFormSQLCVSet::ButtonSaveSetClick()
{
    TDataSet& t = rules();
    // There must be a rule: an empty list is accepted only while a new one is being inserted.
    if (!t.Active() || (t.IsEmpty() && t.State() != dsInsert))
        return;
    // An order still being typed is part of the rule (a wrong one stops the save).
    commitExeSort();
    // Puts the rule into edit only for a real difference, so saving an unchanged rule posts
    // nothing. Null and empty text count as equal here, because ruleText gives an empty text for
    // both.
    auto setWhenChanged = [&](const char* column, const QString& value) {
        if (ruleText(column) == value)
            return;
        if (t.State() != dsEdit && t.State() != dsInsert)
            t.Edit();
        t.FieldByName(QString::fromLatin1(column))->setAsString(value);
    };
    // These two combos have no field link, so this is where their choice reaches the row.
    setWhenChanged("UsedForTable", ComboBoxUsedForTable->currentText());
    setWhenChanged("TouchTable", ComboBoxTouchTable->currentText());
    // Without the fields of an open write data set the grid cannot show the
    // mapping: the stored one is kept.
    if (WriteDataSet && WriteDataSet->Active())
        setWhenChanged("CSQLRepFieldList", MappingLines());
    if (t.State() == dsEdit || t.State() == dsInsert)
        t.Post();
    // Read after Post, when a new rule is an ordinary stored row, and before Close, after which
    // the fields can no longer be relied on.
    const QVariant autoId = t.FieldByName(QStringLiteral("AutoID"))->AsVariant();
    // Reading the list anew loses the position, so the saved rule is looked up again by its
    // AutoID.
    t.Close();
    t.Open();
    if (!autoId.isNull())
        t.Locate(QStringLiteral("AutoID"), autoId);
    MessageBox(QStringLiteral("当前设置已经保存"), QStringLiteral("设置保存"), MB_OK);
    // Ends the state begun by ButtonNewCVSetClick, which had disabled both buttons.
    ButtonNewCVSet->setEnabled(true);
    ButtonLoadSet->setEnabled(true);
}

void TFormSQLCVSet::ButtonNewCVSetClick()
{
    TDataSet& t = rules();
    if (!t.Active())
        return;
    // The current rule leaves its edit state before the choices are cleared and a new row is
    // begun.
    t.CheckBrowseMode();
    clearChoices();
    t.Append();
    // Run on the inserted row, this enables the controls, because a row in insert state counts as
    // a rule.
    ButtonLoadSetClick();
    // A new rule is finished by "保存设置".
    ButtonNewCVSet->setEnabled(false);
    ButtonLoadSet->setEnabled(false);
}

void TFormSQLCVSet::ButtonDeleteCVSetClick()
{
    TDataSet& t = rules();
    if (!t.Active() || (t.IsEmpty() && t.State() != dsInsert))
        return;
    if (MessageBox(QStringLiteral("真的删除当前选定计算/验证设置吗?"), QStringLiteral("当前选定计算/验证设置"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A rule that was never posted has no stored row to delete, so the insert is dropped instead.
    if (t.State() == dsInsert)
        t.Cancel();
    else
        t.Delete();
    ButtonNewCVSet->setEnabled(true);
    ButtonLoadSet->setEnabled(true);
    // Shows the rule that is current now, or disables the controls when none is left.
    ButtonLoadSetClick();
}

void TFormSQLCVSet::FormClose()
{
    // Closing is handled once; a second call would otherwise ask again.
    if (closed_ || !DataMdl)
        return;
    closed_ = true;
    // Detached before the question, so that saving or cancelling during the close no longer
    // reloads the controls.
    DataMdl->OnSQLRuleEditorReload = nullptr;
    TDataSet& t = rules();
    if (t.Active() && (t.State() == dsEdit || t.State() == dsInsert)) {
        if (MessageBox(QStringLiteral("当前设置已经修改，是否保存？"), QStringLiteral("设置保存"), MB_YESNO | MB_ICONQUESTION) ==
            IDYES)
            GuardedCall([this] { ButtonSaveSetClick(); });
        // Still in edit after a No, or when the save did not get as far as Post. The change is
        // dropped so the shared table is not left in edit once the window is gone.
        if (t.State() == dsEdit || t.State() == dsInsert)
            t.Cancel();
    }
}
