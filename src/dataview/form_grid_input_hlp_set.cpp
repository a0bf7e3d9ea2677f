/*
 * Edits the open node's input helps and pick lists and stores both together. FormShow begins a
 * settings edit on the node and takes the SelHelp text into SelHelpLines. After that the pick
 * lists change in that list, while the helps change directly in the live TreeInputHelp tree, with
 * their statements set and deleted through the node. ButtonOkClick writes the lines into the
 * template row and saves the tree, and FormClose undoes the edit if that save did not succeed.
 * pickField_ says whose values the memo holds, so the memo has to be written back before another
 * field takes its place.
 */
#include "dataview/form_grid_input_hlp_set.h"
#include "core/current_node.h"
#include "core/node_memo.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "dataview/input_help_panel.h"
#include "dataview/node_filters.h"
#include "dataview/node_settings_ui.h"
#include "core/node_staging.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "core/property_tree.h"
#include "core/sql_store.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormGridInputHlpSet* FormGridInputHlpSet = nullptr;

namespace {

// The text of a source node whose statement is kept apart from the tree; the node object itself is
// the key by which the statement is read, set and deleted.
const QString kSqlNode = QStringLiteral(":SQL");

// The name ends at the first "-", so "City-Paris;Rome;" gives "City" and dashes inside the items
// do no harm. A line without a dash is a name as a whole.
QString nameOfLine(const QString& line)
{
    const int dash = int(line.indexOf(QLatin1Char('-')));
    return dash < 0 ? line : line.left(dash);
}

// A closed Tabledoc gives an empty list, which leaves both field combos without entries.
QStringList docFieldNames()
{
    TDataSet* doc = DataMdl->Tabledoc;
    return doc->Active() ? doc->FieldNames() : QStringList();
}

TTreeNodes& helpItems()
{
    return *DataMdl->Node().TreeInputHelp->Items();
}

// The search starts from a null parent, that is, among the top-level nodes. The callers take a
// null result as "this field has no help yet".
TTreeNode* helpNodeOf(const QString& field)
{
    return FindChildNode(helpItems(), nullptr, field);
}

}  // namespace

TFormGridInputHlpSet::TFormGridInputHlpSet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormGridInputHlpSet"));
    setWindowTitle(QStringLiteral("辅助录入设置"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    auto* pick = new QGroupBox(QStringLiteral("选择辅助"), this);
    pick->setObjectName(QStringLiteral("GroupBoxSelHelp"));
    auto* pickLayout = new QVBoxLayout(pick);
    pickLayout->addWidget(new QLabel(QStringLiteral("辅助字段:"), pick));
    ComboBoxSelHlpField = new DropDownComboBox(pick);
    ComboBoxSelHlpField->setObjectName(QStringLiteral("ComboBoxSelHlpField"));
    pickLayout->addWidget(ComboBoxSelHlpField);
    pickLayout->addWidget(new QLabel(QStringLiteral("可选值(每行一个值):"), pick));
    MemoSelItems = new QPlainTextEdit(pick);
    MemoSelItems->setObjectName(QStringLiteral("MemoSelItems"));
    pickLayout->addWidget(MemoSelItems, 1);
    groups->addWidget(pick, 1);

    auto* help = new QGroupBox(QStringLiteral("表格辅助"), this);
    help->setObjectName(QStringLiteral("GroupBoxInputHelp"));
    auto* helpLayout = new QVBoxLayout(help);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(QStringLiteral("辅助字段:"), help));
    ComboBoxHlpField = new QComboBox(help);
    ComboBoxHlpField->setObjectName(QStringLiteral("ComboBoxHlpField"));
    fieldRow->addWidget(ComboBoxHlpField, 1);
    helpLayout->addLayout(fieldRow);
    Panel = new TInputHelpSourcePanel(
        help, {QStringLiteral("SQL语句:"), QStringLiteral("推测字段:"), QStringLiteral("字段替换关系：(推测字段除外)")});
    helpLayout->addWidget(Panel, 1);
    groups->addWidget(help, 2);
    layout->addLayout(groups, 1);
    // These are second pointers to the panel's own controls. They are copied once, so the panel
    // has to be built before this point.
    ComboBoxSelTable = Panel->ComboBoxSelTable;
    EditSQL = Panel->EditSQL;
    ButtonUseSQL = Panel->ButtonUseSQL;
    ComboBoxSelField = Panel->ComboBoxSelField;
    CheckListBoxFields = Panel->CheckListBoxFields;
    StringGridFieldsRep = Panel->StringGridFieldsRep;
    ComboBoxFieldsRep = Panel->ComboBoxFieldsRep;
    ButtonSaveCurFieldHlp = Panel->ButtonSaveCurFieldHlp;
    ButtonRemoveHlp = Panel->ButtonRemoveHlp;

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ButtonOk = new QPushButton(QStringLiteral("确定"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    Panel->OnSelTableChange = [this] { ComboBoxSelTableChange(); };
    Panel->OnUseSql = [this] { ButtonUseSQLClick(); };
    Panel->OnSaveHelp = [this] { ButtonSaveCurFieldHlpClick(); };
    Panel->OnRemoveHelp = [this] { ButtonRemoveHlpClick(); };
    // The activated signal comes from a user's choice and not from setting the index in code, so
    // filling the combos in FormShow starts no handler. It also comes when the same entry is
    // chosen again, which loads that field's stored help afresh.
    connect(ComboBoxHlpField, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxHlpFieldChange(); }); });
    // Opening the list stores the memo while the old field is still the current one; the activated
    // handler below then loads the values of the new field.
    ComboBoxSelHlpField->OnDropDown = [this] { GuardedCall([this] { ComboBoxSelHlpFieldDropDown(); }); };
    connect(ComboBoxSelHlpField, &QComboBox::activated, this,
            [this] { GuardedCall([this] { ComboBoxSelHlpFieldChange(); }); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    FormCreate();
}

TFormGridInputHlpSet::~TFormGridInputHlpSet()
{
    // The global is cleared just when it still points here, so a dialog that has taken it over
    // meanwhile keeps it.
    if (FormGridInputHlpSet == this)
        FormGridInputHlpSet = nullptr;
}

// The dialog can be constructed without a data module; FormShow and the handlers need one.
void TFormGridInputHlpSet::FormCreate()
{
    if (DataMdl)
        DataMdl->FillTableCompletion();
}

void TFormGridInputHlpSet::FormShow()
{
    // The edit has to begin before a statement is changed, because CancelNodeSettingsEdit in
    // FormClose is what takes such changes back.
    DataMdl->Node().BeginNodeSettingsEdit();
    SelHelpLines = NodeMemoLines(CurrentTemplateText(QStringLiteral("SelHelp")));
    const QStringList fields = docFieldNames();
    SetComboItems(ComboBoxHlpField, fields);
    SetComboItems(ComboBoxSelHlpField, fields);
    // No field owns the memo until one is chosen; writePickList then has nothing to store and
    // reports success.
    pickField_.clear();
}

// ---------------------------------------------------------------------------
// Input help
// ---------------------------------------------------------------------------
void TFormGridInputHlpSet::ComboBoxHlpFieldChange()
{
    // Loads a stored help in the order of its children: source, key field, shown fields,
    // replacements. The source must come first, since choosing a table sets the replace rows again
    // and the later steps fill in what the source has set up. A help with fewer children is loaded
    // as far as it goes.
    const QString field = ComboBoxHlpField->currentText();
    // A clean work area over the help tables and the grid's fields.
    Panel->SelCol = 1;
    Panel->SelRow = 1;
    // Without an open connection the table list is empty instead of being asked from the database.
    Panel->SetTables(DataMdl->ADOConnectionOut->Connected() ? TableNamesWithoutSystemTables(*DataMdl->ADOConnectionOut)
                                                             : QStringList());
    Panel->SetReplaceRows(docFieldNames(), true);
    // Without a stored help the work area stays as it is, ready to be saved for this field.
    TTreeNode* node = helpNodeOf(field);
    if (!node)
        return;
    // A help without a source picks only its own field.
    if (node->Count() == 0) {
        Panel->ClearTableChoice();
        Panel->TickField(Panel->HelpField());
        return;
    }
    // The source: a table, or a statement.
    TTreeNode* source = node->Item(0);
    // A text that begins with a select is treated as a statement as well, so "select * from a"
    // does not end up as a table name.
    if (source->Text != kSqlNode && !BeginsWithSelect(source->Text)) {
        // The choice is set first and the handler is then called by hand, because the handler
        // reads the chosen table back from the panel. The statement branch works the same way with
        // its text.
        Panel->ChooseTable(source->Text);
        ComboBoxSelTableChange();
    } else {
        Panel->SetSql(DataMdl->Node().GetNodeSQL(source));
        ButtonUseSQLClick();
    }
    // The key field.
    if (node->Count() > 1)
        Panel->ChooseHelpField(node->Item(1)->Text);
    // The shown fields.
    if (node->Count() > 2)
        for (int i = 0; i < node->Item(2)->Count(); ++i)
            Panel->TickField(node->Item(2)->Item(i)->Text);
    // The replaced fields and where their values come from.
    if (node->Count() > 3)
        for (int i = 0; i < node->Item(3)->Count(); ++i) {
            // A replaced field without a child gets an empty source field.
            TTreeNode* rep = node->Item(3)->Item(i);
            Panel->SetReplacement(rep->Text, rep->Count() > 0 ? rep->Item(0)->Text : QString());
        }
}

// Makes the chosen table the source. The statement is emptied here and ButtonUseSQLClick clears
// the table, so choosing one source drops the other. Saving tells them apart by whether a table is
// chosen.
void TFormGridInputHlpSet::ComboBoxSelTableChange()
{
    Panel->SetSql(QString());
    const QString table = Panel->ChosenTable();
    // With no table there is nothing to open: the source fields are emptied and the replace rows
    // cut back.
    if (table.isEmpty()) {
        Panel->SetSourceFields({});
        Panel->CutReplaceRows();
        return;
    }
    Panel->SetReplaceRows(docFieldNames(), true);
    Panel->OpenHelpTable(table, DataMdl->ADOConnectionOut->ConnectionString());
}

void TFormGridInputHlpSet::ButtonUseSQLClick()
{
    Panel->ClearTableChoice();
    // The data sets handed over with the statement: the master first, then the details in their
    // own order. A detail whose data set is not found is left out.
    QList<TDataSet*> lookup{DataMdl->Tabledoc};
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        if (TDataSet* ds = FindDetailDataSet(DataMdl->Node().GetCurDetailTablesName(i)))
            lookup << ds;
    Panel->OpenHelpSql(DataMdl->ADOConnectionOut->ConnectionString(), lookup);
}

// Replaces the chosen field's help by building its node anew, so saving twice still leaves one
// node for the field. The change stays in the tree and the settings edit until the dialog is
// confirmed.
void TFormGridInputHlpSet::ButtonSaveCurFieldHlpClick()
{
    const QString field = ComboBoxHlpField->currentIndex() >= 0 ? ComboBoxHlpField->currentText() : QString();
    if (field.isEmpty())
        return;
    TTreeNodes& items = helpItems();
    // The field's old help, its stored statement first.
    if (TTreeNode* old = helpNodeOf(field)) {
        // The statement is found through its tree node, so it has to be deleted while that node
        // still exists.
        if (old->Count() > 0 && old->Item(0)->Text == kSqlNode)
            DataMdl->Node().DelNodeSQL(old->Item(0));
        items.Delete(old);
    }
    // The newest help comes first.
    TTreeNode* node = items.TopCount() > 0 ? items.Insert(items.TopItem(0), field) : items.Add(nullptr, field);
    // Source.
    const QString table = Panel->ChosenTable();
    if (!table.isEmpty()) {
        items.AddChild(node, table);
    } else {
        // The node must be in the tree before its statement can be stored under it.
        TTreeNode* sql = items.AddChild(node, kSqlNode);
        DataMdl->Node().SetNodeSQL(sql, Panel->Sql());
    }
    // Key field, shown fields and replaced fields.
    items.AddChild(node, Panel->HelpField());
    // ComboBoxHlpFieldChange reads the children by position 0 to 3. The key field is therefore
    // added even when it is empty, and this node even when no field is ticked; leaving one out
    // would shift those behind it.
    TTreeNode* show = items.AddChild(node, QStringLiteral("ShowFields"));
    for (const QString& f : Panel->TickedFields())
        items.AddChild(show, f);
    TTreeNode* rep = items.AddChild(node, QStringLiteral("RepFields"));
    const QList<QPair<QString, QString>> rows = Panel->ReplaceRows();
    // Rows beyond the number of fields are not saved: with 3 fields and 5 rows in the panel, rows
    // 0 to 2 are written. The inner AddChild makes the node of the replaced field, the outer one
    // puts its source field below it.
    const int n = int(docFieldNames().size());
    for (int r = 0; r < n && r < rows.size(); ++r)
        items.AddChild(items.AddChild(rep, rows.at(r).first), rows.at(r).second);
}

void TFormGridInputHlpSet::ButtonRemoveHlpClick()
{
    Panel->ClearForRemoval();
    const QString field = ComboBoxHlpField->currentText();
    if (TTreeNode* old = helpNodeOf(field)) {
        if (old->Count() > 0 && old->Item(0)->Text == kSqlNode)
            DataMdl->Node().DelNodeSQL(old->Item(0));
        helpItems().Delete(old);
    }
}

// ---------------------------------------------------------------------------
// Pick lists
// ---------------------------------------------------------------------------
void TFormGridInputHlpSet::ComboBoxSelHlpFieldChange()
{
    // A choice made without the drop-down (keys, the wheel) writes the list
    // chosen so far here; one that could not be written keeps its field
    // chosen (the drop-down has already said why).
    const QString chosen = ComboBoxSelHlpField->currentText();
    // Take "City" with the value "a;b" in the memo and a switch to "Name": the write fails, the
    // combo goes back to "City" and the memo keeps its text for correction. After a successful
    // drop-down this write just puts the same line in place again.
    if (!pickField_.isEmpty() && chosen != pickField_ && !writePickList(!pickRefused_)) {
        SelectComboText(ComboBoxSelHlpField, pickField_);
        return;
    }
    // The switch has succeeded, so a later refusal shows its message again.
    pickRefused_ = false;
    pickField_ = chosen;
    MemoSelItems->clear();
    for (const QString& line : SelHelpLines) {
        if (nameOfLine(line) != pickField_)
            continue;
        const QString items = line.mid(line.indexOf(QLatin1Char('-')) + 1);
        // "Paris;Rome;" splits into "Paris", "Rome" and an empty piece after the last separator.
        // An empty text also splits into one empty piece, so there is a last piece to remove for
        // "City-" too, and the memo stays empty.
        QStringList pieces = items.split(QLatin1Char(';'));
        pieces.removeLast();  // text after the last ";" is no item
        MemoSelItems->setPlainText(pieces.join(QLatin1Char('\n')));
        break;
    }
}

bool TFormGridInputHlpSet::ComboBoxSelHlpFieldDropDown()
{
    // The outcome is kept for the change handler that follows, so the user is not told the same
    // thing twice.
    pickRefused_ = !writePickList(true);
    return !pickRefused_;
}

// Checks all values before it touches SelHelpLines, so a refused list leaves the stored line as it
// was.
bool TFormGridInputHlpSet::writePickList(bool warn)
{
    if (pickField_.isEmpty())
        return true;
    const QStringList values = MemoSelItems->toPlainText().split(QLatin1Char('\n'));
    for (const QString& v : values)
        if (v.contains(QLatin1Char(';'))) {
            if (warn)
                MessageBox(QStringLiteral("可选值“%1”中含有分号“;”，分号用于分隔可选值，请修改后再保存。").arg(v),
                       QStringLiteral("辅助录入设置"), MB_OK | MB_ICONWARNING);
            return false;
        }
    // "Paris" and "Rome" for "City" become "City-Paris;Rome;". An empty memo gives "City-";
    // without the test its single empty value would be stored as "City-;", one empty item.
    QString line = pickField_ + QLatin1Char('-');
    if (!MemoSelItems->toPlainText().isEmpty())
        for (const QString& v : values)
            line += v + QLatin1Char(';');
    // A known field keeps its place in the list; a new one goes to the end.
    for (QString& existing : SelHelpLines)
        if (nameOfLine(existing) == pickField_) {
            existing = line;
            return true;
        }
    SelHelpLines << line;
    return true;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
void TFormGridInputHlpSet::ButtonOkClick()
{
    // The memo may hold values that were typed after the last drop-down. They have to reach
    // SelHelpLines before the lines are joined below, and a refused list keeps the dialog open.
    if (!ComboBoxSelHlpFieldDropDown())
        return;
    TDataSet& row = *DataMdl->TableTemplate;
    row.Edit();
    TField* selHelp = row.FieldByName(QStringLiteral("SelHelp"));
    // With no lines the column becomes null; otherwise each line, the last one included, ends in a
    // line break.
    if (SelHelpLines.isEmpty())
        selHelp->Clear();
    else
        selHelp->setAsString(SelHelpLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // If the save fails, the row's pending edit is cancelled so that the new SelHelp text does not
    // linger in it. saved_ stays false, so closing the dialog still undoes the rest.
    if (!DataMdl->Node().SaveNodeSettingsTree(DataMdl->Node().TreeInputHelp)) {
        if (row.State() == dsEdit)
            row.Cancel();
        return;
    }
    // FormClose reads this flag, so it must be set before the dialog is accepted.
    saved_ = true;
    // The open grid takes the new help and pick lists at once.
    MainFrame& main = *MainFormFrame();
    DataPageOf(main).ReadSelItems();
    // When the last help has been removed, the selection grid is hidden and the grid's input help
    // is unhooked.
    const bool hasHelp = TreeInputHelp()->Items()->Count() > 0;
    main.SetDBGridSelVisible(hasHelp);
    DataPageOf(main).HookMasterGridInputHelp(hasHelp);
    accept();
}

void TFormGridInputHlpSet::ButtonCancelClick()
{
    reject();
}

void TFormGridInputHlpSet::FormClose()
{
    if (saved_)
        return;
    // Nothing of the dialog stays: the staged SQLList changes are dropped and
    // the tree is read again as stored.
    DataMdl->Node().CancelNodeSettingsEdit();
    GuardedCall([] { DataMdl->Node().LoadNodeSettingsTree(DataMdl->Node().TreeInputHelp); });
    // A second call finds nothing left to undo.
    saved_ = true;
}
