// The input-help settings of one designed edit.
#include "inputdesign/form_input_hlp_set.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/schema.h"
#include "core/system_info.h"
#include "inputdesign/design_blob.h"
#include "inputdesign/design_surface.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/help_source.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

// Edits the input-help entry of the control selected in the designer, kept as a subtree of the
// designer's TreeInputHelp under a root named after the control. FormShow reads that subtree into
// the widgets, and ButtonOkClick deletes it and writes a new one from them; the handlers in
// between touch only the widgets. The subtree is either a bare root with ImageIndex 1, for formula
// support, or a root with four children in fixed order: source, key field, ShowFields and
// RepFields. Reader and writer address those children by position, so both must change together.
// The filling_ flag keeps signals raised by the dialog's own updates away from the handlers.
TFormInputHlpSet* FormInputHlpSet = nullptr;

namespace {

// Scans top-level nodes only, so a field node deeper down that shares a control's name is not
// taken for its entry. The first match wins, and null means the control has no entry yet.
TTreeNode* rootNamed(TTreeNodes* items, const QString& name)
{
    for (int i = 0; i < items->TopCount(); ++i)
        if (items->TopItem(i)->Text == name)
            return items->TopItem(i);
    return nullptr;
}

}  // namespace

TFormInputHlpSet::TFormInputHlpSet(TFormInputDesign* designer) : QDialog(designer), designer_(designer)
{
    setObjectName(QStringLiteral("FormInputHlpSet"));
    setWindowTitle(QStringLiteral("辅助录入设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(584, 392);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    auto* g = new QGridLayout(this);
    ComboBoxSelTable = new QComboBox(this);
    ComboBoxSelTable->setObjectName(QStringLiteral("ComboBoxSelTable"));
    EditSQL = new TCodeEditor(this);
    EditSQL->setObjectName(QStringLiteral("EditSQL"));
    ButtonUseSQL = new QPushButton(QStringLiteral("▼"), this);
    ButtonUseSQL->setObjectName(QStringLiteral("ButtonUseSQL"));
    ComboBoxSelField = new QComboBox(this);
    ComboBoxSelField->setObjectName(QStringLiteral("ComboBoxSelField"));
    CheckListBoxFields = new QListWidget(this);
    CheckListBoxFields->setObjectName(QStringLiteral("CheckListBoxFields"));
    // This call also supplies ComboBoxFieldsRep, which is not created anywhere else here, so it
    // has to run before the connections and event filters below use that pointer.
    StringGridFieldsRep = CreateReplacementGrid(this, 200, ComboBoxFieldsRep);
    CheckBoxExpTran = new QCheckBox(QStringLiteral("支持计算公式"), this);
    CheckBoxExpTran->setObjectName(QStringLiteral("CheckBoxExpTran"));
    ButtonRemoveHlp = new QPushButton(QStringLiteral("撤销辅助"), this);
    ButtonRemoveHlp->setObjectName(QStringLiteral("ButtonRemoveHlp"));
    ButtonOk = new QPushButton(QStringLiteral("确定"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
    // another field could then trigger one of them.
    for (QPushButton* b : {ButtonUseSQL, ButtonRemoveHlp, ButtonOk, ButtonCancel})
        b->setAutoDefault(false);

    g->addWidget(new QLabel(QStringLiteral("筛选信息表:"), this), 0, 0);
    g->addWidget(ComboBoxSelTable, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("SQL语句:"), this), 1, 0);
    g->addWidget(EditSQL, 1, 1, 2, 1);
    g->addWidget(ButtonUseSQL, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("推测字段："), this), 3, 0);
    g->addWidget(ComboBoxSelField, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("附带字段："), this), 4, 0);
    g->addWidget(new QLabel(QStringLiteral("字段替换关系(推测字段除外)："), this), 4, 1);
    g->addWidget(CheckListBoxFields, 5, 0);
    g->addWidget(StringGridFieldsRep, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxExpTran);
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonRemoveHlp, ButtonOk, ButtonCancel})
        buttons->addWidget(b);
    g->addLayout(buttons, 6, 0, 1, 3);
    g->setRowStretch(5, 1);
    g->setColumnStretch(1, 1);

    // Wraps a handler so that filling_ is tested when the signal arrives, not when it is
    // connected. Direct calls, such as those FormShow makes, bypass the test.
    auto on = [this](void (TFormInputHlpSet::*handler)()) {
        return [this, handler] {
            if (!filling_)
                GuardedCall([&] { (this->*handler)(); });
        };
    };
    // The activated signal fires only on a user's choice, so code that calls setCurrentIndex must
    // call the change handler itself. The currentTextChanged signal used for the replacement
    // chooser also fires on changes made by code, which is where filling_ matters.
    connect(ComboBoxSelTable, &QComboBox::activated, this, on(&TFormInputHlpSet::ComboBoxSelTableChange));
    connect(ComboBoxSelField, &QComboBox::activated, this, on(&TFormInputHlpSet::ComboBoxSelFieldChange));
    connect(ComboBoxFieldsRep, &QComboBox::currentTextChanged, this, on(&TFormInputHlpSet::ComboBoxFieldsRepChange));
    connect(ButtonUseSQL, &QPushButton::clicked, this, on(&TFormInputHlpSet::ButtonUseSQLClick));
    connect(ButtonRemoveHlp, &QPushButton::clicked, this, on(&TFormInputHlpSet::ButtonRemoveHlpClick));
    connect(ButtonOk, &QPushButton::clicked, this, on(&TFormInputHlpSet::ButtonOkClick));
    connect(ButtonCancel, &QPushButton::clicked, this, on(&TFormInputHlpSet::ButtonCancelClick));
    // Qt reports row before column while the handler takes column first, hence the swap. Negative
    // indexes mean that no cell is current and are dropped.
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!filling_ && row >= 0 && col >= 0)
            StringGridFieldsRepSelectCell(col, row);
    });
    ComboBoxSelTable->installEventFilter(this);
    ComboBoxFieldsRep->installEventFilter(this);
    FormCreate();
}

// The global is cleared only if it still points at this dialog, so destroying one instance does
// not wipe the pointer to another.
TFormInputHlpSet::~TFormInputHlpSet()
{
    if (FormInputHlpSet == this)
        FormInputHlpSet = nullptr;
}

// Any key press on either combo triggers the refill, not just Alt+Down. The event is then passed
// on to the base class, so the list opens with the refreshed items.
bool TFormInputHlpSet::eventFilter(QObject* watched, QEvent* e)
{
    // A list about to drop down (a press on it, or Alt+Down) is refilled first.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) {
        if (watched == ComboBoxSelTable)
            GuardedCall([this] { ComboBoxSelTableDropDown(); });
        else if (watched == ComboBoxFieldsRep)
            GuardedCall([this] { ComboBoxFieldsRepDropDown(); });
    }
    return QDialog::eventFilter(watched, e);
}

// Without a data module the editor still gets plain SQL highlighting, but no completion lists.
void TFormInputHlpSet::FormCreate()
{
    EditSQL->setHighlighting(DataMdl ? DataMdl->SynSQL : TCodeHighlighting{TCodeLanguage::Sql, {}});
    if (DataMdl) {
        DataMdl->FillTableCompletion();
        auto* completion = new ScriptEditorCompletion(EditSQL);
        completion->setLists({DataMdl->SynCompletionProposalSQL, DataMdl->SynCompletionProposalTables});
    }
}

// Asks the designer afresh on every call and returns null unless the selection is a TDBEdit or
// TDBComboBox. FormShow and ButtonOkClick each ask separately, so the selection must stay the same
// between them, or the settings are filed under another control's name.
TControl* TFormInputHlpSet::Target() const
{
    TControl* c = designer_ ? designer_->SelectedControl() : nullptr;
    return c && (IsDesignClass(c, "TDBEdit") || IsDesignClass(c, "TDBComboBox")) ? c : nullptr;
}

// Prefers the data set behind the control's own data source. A control with no source, or a source
// with no data set, falls back to Tabledoc; the result can still be null, so callers have to allow
// for that.
TDataSet* TFormInputHlpSet::TargetDataSet() const
{
    TControl* c = Target();
    if (!c)
        return nullptr;
    TDataSource* source = DesignControlDataSource(c);
    if (source && source->DataSet())
        return source->DataSet();
    return DataMdl ? DataMdl->Tabledoc : nullptr;
}

void TFormInputHlpSet::FormShow()
{
    TControl* c = Target();
    if (!c)
        return;
    filling_ = true;
    repCol_ = 1;
    repRow_ = 1;
    setWindowTitle(c->Name() + QStringLiteral("辅助录入设置"));
    ComboBoxSelTable->clear();
    if (DataMdl && DataMdl->ADOConnectionOut->Connected())
        ComboBoxSelTable->addItems(DataMdl->ADOConnectionOut->TableNames());
    // Adding items to an empty combo selects the first one. Without this reset, a control with no
    // entry would seem to use the first table, and OK would save it.
    ComboBoxSelTable->setCurrentIndex(-1);

    TDataSet* ds = TargetDataSet();
    FillReplacementGrid(StringGridFieldsRep, ds ? HelpFieldNames(*ds) : QStringList());
    filling_ = false;

    // Restoring runs with filling_ off and in a fixed order: the source comes first because
    // loading it fills the key and field lists that the later steps search. A root with fewer than
    // four children and no formula mark is ignored.
    TTreeNode* root = rootNamed(designer_->TreeInputHelp->Items(), c->Name());
    if (root && root->ImageIndex == 1) {
        CheckBoxExpTran->setChecked(true);
    } else if (root && root->Count() >= 4) {
        const QString source = root->Item(0)->Text;
        // A source that is neither the :SQL marker nor a select statement is a table name. For
        // example, "stock" is looked up in the table list with exact case, and its fields are
        // loaded only if it is found there.
        if (source != QLatin1String(":SQL") && !IsSelectSource(source)) {
            const int i = ComboBoxSelTable->findText(source, Qt::MatchExactly | Qt::MatchCaseSensitive);
            ComboBoxSelTable->setCurrentIndex(i);
            if (i >= 0)
                ComboBoxSelTableChange();
        } else {
            EditSQL->setText(designer_->HelpSql().GetNodeSQL(root->Item(0)));
            ButtonUseSQLClick();
        }
        const int key = ComboBoxSelField->findText(root->Item(1)->Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ComboBoxSelField->setCurrentIndex(key);
        if (key >= 0)
            ComboBoxSelFieldChange();
        const TTreeNode* shown = root->Item(2);
        for (int i = 0; i < shown->Count(); ++i)
            CheckHelpField(CheckListBoxFields, shown->Item(i)->Text);
        const TTreeNode* reps = root->Item(3);
        // Pairs are matched by field name, not by row number, so a changed field order in the data
        // set does no harm. A stored pair whose field is no longer in the grid is skipped.
        for (int i = 0; i < reps->Count(); ++i) {
            const TTreeNode* pair = reps->Item(i);
            for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row)
                if (StringGridFieldsRep->item(row, 0)->text() == pair->Text && pair->Count() > 0)
                    StringGridFieldsRep->item(row, 1)->setText(pair->Item(0)->Text);
        }
    }
    // Selecting a cell that is already current raises no signal, so the chooser is also placed
    // explicitly.
    StringGridFieldsRep->setCurrentCell(repRow_, repCol_);
    placeRepCombo();
}

void TFormInputHlpSet::ComboBoxSelTableDropDown()
{
    DropSystemTables(ComboBoxSelTable);
}

void TFormInputHlpSet::fillFields(const QStringList& names)
{
    FillHelpFieldLists(ComboBoxSelField, CheckListBoxFields, names);
}

// Clears the statement so that the table is the only source. An empty choice returns early and
// leaves the statement and lists as they were.
void TFormInputHlpSet::ComboBoxSelTableChange()
{
    const QString table = ComboBoxSelTable->currentText();
    if (table.isEmpty() || !DataMdl)
        return;
    EditSQL->clear();
    fillFields(OpenHelpSourceTable(table));
}

// Drops the table choice before opening the statement, since ButtonOkClick prefers a table over
// SQL. If the statement does not open, the field lists keep their earlier content but the table
// stays deselected.
void TFormInputHlpSet::ButtonUseSQLClick()
{
    if (!DataMdl)
        return;
    ComboBoxSelTable->setCurrentIndex(-1);
    QStringList fields;
    if (OpenHelpSourceStatement(EditSQL->text(), TargetDataSet(), fields))
        fillFields(fields);
}

void TFormInputHlpSet::ComboBoxSelFieldChange()
{
    CheckHelpField(CheckListBoxFields, ComboBoxSelField->currentText());
}

QStringList TFormInputHlpSet::checkedFields() const
{
    return CheckedHelpFields(CheckListBoxFields);
}

void TFormInputHlpSet::StringGridFieldsRepSelectCell(int Col, int Row)
{
    repCol_ = Col;
    repRow_ = Row;
    placeRepCombo();
}

void TFormInputHlpSet::placeRepCombo()
{
    // The chooser lies over the selected cell of the replacing column.
    PlaceReplacementChooser(StringGridFieldsRep, ComboBoxFieldsRep, repCol_, repRow_);
}

void TFormInputHlpSet::ComboBoxFieldsRepDropDown()
{
    FillReplacementChooser(ComboBoxFieldsRep, CheckListBoxFields);
}

// Only column 1 from row 1 down may be written. Column 0 holds the field names that ButtonOkClick
// saves and FormShow matches on.
void TFormInputHlpSet::ComboBoxFieldsRepChange()
{
    if (QTableWidgetItem* cell = StringGridFieldsRep->item(repRow_, repCol_); cell && repCol_ == 1 && repRow_ >= 1)
        cell->setText(ComboBoxFieldsRep->currentText());
}

// Empties the widgets only; the tree keeps its entry until OK is pressed. With the table and
// statement both blank and the formula box unticked, OK deletes the old entry and adds none. The
// previous filling_ value is put back rather than false, so a caller that had already set it is
// not disturbed.
void TFormInputHlpSet::ButtonRemoveHlpClick()
{
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxSelTable->setCurrentIndex(-1);
    ComboBoxSelField->setCurrentIndex(-1);
    CheckListBoxFields->clear();
    EditSQL->clear();
    for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row)
        if (QTableWidgetItem* cell = StringGridFieldsRep->item(row, 1))
            cell->setText(QString());
    ComboBoxFieldsRep->setEditText(QString());
    filling_ = wasFilling;
}

void TFormInputHlpSet::ButtonOkClick()
{
    TControl* c = Target();
    if (!c) {
        close();
        return;
    }
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    // The old entry goes before anything new is written, whichever branch follows. Its first
    // child, the source node, must be handed over for staging while the node still exists.
    if (TTreeNode* old = rootNamed(items, c->Name())) {
        // The old statement's row leaves the library with the saved design,
        // so the stored design never points at a row that is gone.
        designer_->stageHelpSqlDelete(old->getFirstChild());
        items->Delete(old);
    }
    // An empty tree has no first node to insert at, so the root is then added directly.
    auto insertRoot = [&]() {
        TTreeNode* first = items->GetFirstNode();
        return first ? items->Insert(first, c->Name()) : items->Add(nullptr, c->Name());
    };
    const QString table = ComboBoxSelTable->currentIndex() >= 0 ? ComboBoxSelTable->currentText() : QString();
    const QString sql = EditSQL->text();
    // The formula box takes precedence: when it is ticked, any table, statement or field choices
    // are not stored.
    if (CheckBoxExpTran->isChecked()) {
        TTreeNode* root = insertRoot();
        root->ImageIndex = 1;
        items->NodesChanged();
    } else if (!table.isEmpty() || !sql.trimmed().isEmpty()) {
        TTreeNode* root = insertRoot();
        // A selected table wins over typed SQL. With "stock" selected and a statement typed but
        // not applied, the node reads "stock" and the statement is not saved; with no table, it
        // reads ":SQL" and the text goes through SetNodeSQL below.
        TTreeNode* source = items->AddChild(root, table.isEmpty() ? QStringLiteral(":SQL") : table);
        items->AddChild(root, ComboBoxSelField->currentText());
        TTreeNode* shown = items->AddChild(root, QStringLiteral("ShowFields"));
        for (const QString& f : checkedFields())
            items->AddChild(shown, f);
        TTreeNode* reps = items->AddChild(root, QStringLiteral("RepFields"));
        // Every data row is stored, even with an empty replacement, so each pair node has exactly
        // one child. Row 0 is skipped, as it is when loading.
        for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row) {
            TTreeNode* pair = items->AddChild(reps, StringGridFieldsRep->item(row, 0)->text());
            QTableWidgetItem* by = StringGridFieldsRep->item(row, 1);
            items->AddChild(pair, by ? by->text() : QString());
        }
        if (table.isEmpty() && MainFormWidget())
            designer_->HelpSql().SetNodeSQL(source, sql);
    }
    close();
}

void TFormInputHlpSet::ButtonCancelClick()
{
    close();
}
