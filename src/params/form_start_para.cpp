/*
 * Shows a window built from a design stored in the library, collects the user's entries into the
 * shared ParameterTable and offers help rows for filling the fields. ShowStartParaFormOver drives
 * it: create, FormShow, modal loop, delete. FormShow builds the controls, then hookHelpTree ties
 * them by name to the roots of TreeInputHelp. Entering a hooked control opens its rows in
 * DataMdl->ADODataSetother, typing filters them, and a pick in the grid writes the key value back.
 * CurEditControl and that dataset are the state the help handlers share.
 */
#include "params/form_start_para.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/data_views.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/expr/parser.h"
#include "platform/grid/db_grid_eh.h"
#include "core/sql_text.h"
#include "core/frame_access.h"
#include "inputwindow/input_help.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

TFormStartParaForm* FormStartParaForm = nullptr;

TFormStartParaForm::TFormStartParaForm(QWidget* owner) : TParaWindow(owner, QStringLiteral("FormStartParaForm"))
{
    setWindowTitle(QStringLiteral("初始设置"));
    SetPropValue(InputBackGround, QStringLiteral("AutoSize"), true);
    SetPropValue(InputBackGround, QStringLiteral("Center"), true);
    ScrollBoxModeInput->setStyleSheet(QStringLiteral("QScrollArea { background: palette(button); }"));
    ADOTableSysOptions = new TADOTable(this);
    ADOTableSysOptions->setObjectName(QStringLiteral("ADOTableSysOptions"));
    // Without a data module the window can still be constructed; the help handlers test DataMdl
    // again before they use it.
    if (DataMdl)
        ADOTableSysOptions->setConnection(DataMdl->ADOConnection);
    ADOTableSysOptions->setTableName(QStringLiteral("SysOptions"));
    // The design and the help grid share the space above the buttons.
    Splitter11 = new QSplitter(Qt::Vertical, body_);
    Splitter11->setObjectName(QStringLiteral("Splitter11"));
    Splitter11->setHandleWidth(1);
    Splitter11->setStyleSheet(QStringLiteral("QSplitter::handle { background: yellow; }"));
    // The scroll box leaves the body layout before the splitter adopts it, and the splitter then
    // takes its place there. Otherwise layout and splitter would both try to manage the same
    // widget.
    body_->layout()->removeWidget(ScrollBoxModeInput);
    Splitter11->addWidget(ScrollBoxModeInput);
    DBGridSel = new TDBGridEh(Splitter11);
    DBGridSel->setObjectName(QStringLiteral("DBGridSel"));
    DBGridSel->SetReadOnly(true);
    DBGridSel->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridSel->setToolTip(QStringLiteral("请使用鼠标和键盘指定自动填充数据"));
    DBGridSel->setMinimumHeight(60);
    Splitter11->addWidget(DBGridSel);
    Splitter11->setChildrenCollapsible(false);
    body_->layout()->addWidget(Splitter11);
    // The model follows the data module's shared source, so the grid needs no filling of its own
    // when CurEditControlEnter opens other rows.
    helpModel_ = new DataSetGridModel(this);
    helpModel_->setReadOnly(true);
    if (DataMdl)
        helpModel_->setDataSource(DataMdl->DataSourceotherhelpinput);
    DBGridSel->setModel(helpModel_);
    connect(DBGridSel, &QAbstractItemView::clicked, this, [this] { GuardedCall([this] { DBGridSelCellClick(); }); });
    DBGridSel->OnKeyUp = [this](int&, Qt::KeyboardModifiers) { GuardedCall([this] { DBGridSelKeyUp(); }); };
    DBGridSel->OnExit = [this] { DBGridSelExit(); };
    connect(ButtonOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonCancelClick(); }); });
    FormStartParaForm = this;
}

TFormStartParaForm::~TFormStartParaForm()
{
    // The global may already point to a later window; only the window it names may clear it.
    if (FormStartParaForm == this)
        FormStartParaForm = nullptr;
}

bool TFormStartParaForm::FormShow()
{
    // Reopening reads the options row afresh, so a design stored since the last opening is the one
    // used.
    ADOTableSysOptions->Close();
    ADOTableSysOptions->Open();
    ParameterTable.Clear();
    TField* design = ADOTableSysOptions->IsEmpty() ? nullptr : ADOTableSysOptions->FindField(QStringLiteral("RootProcParaForm"));
    // An empty table, a missing field and a null design all mean that there is nothing to show.
    // The ParameterTable is already cleared by then, so no old values remain.
    if (!design || design->IsNull())
        return false;
    buildDesign(design->AsBytes());
    // Date pickers keep the date the design stored.
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (c && c->ClassName() == QLatin1String("TDateTimePicker"))
            if (auto* picker = qobject_cast<QDateTimeEdit*>(ViewOf(c)))
                picker->setDate(StoredToDate(GetPropValue(c, QStringLiteral("Date")).toDouble()));
    }
    // Has to follow buildDesign: the roots are matched against controls that exist only once the
    // design is built.
    hookHelpTree();
    const bool help = designHasHelp();
    DBGridSel->setVisible(help);
    sizeToDesign(help ? 122 : 0);
    // The upper share follows the design's height: a design 300 high asks for 312 above and 122
    // below, the same 122 that sizeToDesign was given.
    if (help)
        Splitter11->setSizes({PanelInputDesign->Height() + 12, 122});
    // Cleared a second time, after the build, so that the table starts empty for the user and is
    // filled by OK.
    ParameterTable.Clear();
    focusFirstControl({QStringLiteral("TLabel"), QStringLiteral("TDBText"), QStringLiteral("TShape")});
    return true;
}

void TFormStartParaForm::ButtonOkClick()
{
    // The values are collected before done() ends the modal loop, while the controls still exist.
    // The callback ignores its argument, so every entry gets the same master dataset name.
    ParameterTable.Assign(CollectValues([](const QString&) { return TParameterTable::MasterDataSet(); }));
    done(mrOk);
}

void TFormStartParaForm::ButtonCancelClick()
{
    // ShowStartParaFormOver does not look at the modal result. This flag alone tells it that the
    // user cancelled.
    SystemInfo.ParaFormCancelled = true;
    done(mrCancel);
}

// Walks the top-level roots and looks up the control whose name equals the root's text. A root
// with no such control, or whose control belongs to another owner, is skipped. An expression root
// gets only an exit handler; another root gets enter and change handlers if its control takes
// text.
void TFormStartParaForm::hookHelpTree()
{
    CurEditControl = nullptr;
    TTreeNodes* items = TreeInputHelp->Items();
    for (int i = 0; i < items->TopCount(); ++i) {
        const TTreeNode* root = items->TopItem(i);
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->FindComponent(root->Text));
        if (!c || c->Owner() != PanelInputDesign)
            continue;
        const bool takesText = c->FindProp(QStringLiteral("Text")) || c->FindProp(QStringLiteral("Lines"));
        if (root->ImageIndex == 1) {
            c->Events().OnExit = [this](TControl* sender) { GuardedCall([&] { ExpTran(sender); }); };
        } else if (takesText) {
            c->Events().OnEnter = [this](TControl* sender) { GuardedCall([&] { CurEditControlEnter(sender); }); };
            // The plain controls of this window report their text changes through their views.
            const QPointer<TControl> control(c);
            // The connection lives as long as the view and this window, not the TControl. The
            // guarded pointer turns null when the control goes, and a late signal then does
            // nothing.
            auto changed = [this, control] {
                if (control)
                    GuardedCall([&] { CurEditControlChange(control); });
            };
            QWidget* view = ViewOf(c);
            if (auto* e = qobject_cast<QLineEdit*>(view))
                connect(e, &QLineEdit::textChanged, this, changed);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(view))
                connect(m, &QPlainTextEdit::textChanged, this, changed);
            else if (auto* box = qobject_cast<QComboBox*>(view))
                connect(box, &QComboBox::editTextChanged, this, changed);
        }
    }
}

// Decides only whether the grid is visible and how much room it gets; hookHelpTree does not ask
// it. The prefixes are case-sensitive: a root "DBEdit1" counts, a root "Edit1" does not.
bool TFormStartParaForm::designHasHelp() const
{
    TTreeNodes* items = TreeInputHelp->Items();
    for (int i = 0; i < items->TopCount(); ++i) {
        const TTreeNode* root = items->TopItem(i);
        for (const char* prefix : {"DB", "DP", "DTDB", "DInp"})
            if (root->Text.startsWith(QLatin1String(prefix)))
                return true;
        // This root's mere presence is not enough: one of its "InputHelp" children must have
        // entries below it.
        if (root->Text == QLatin1String("GridInputHelp"))
            for (int j = 0; j < root->Count(); ++j)
                if (root->Item(j)->Text == QLatin1String("InputHelp") && root->Item(j)->Count() > 0)
                    return true;
    }
    return false;
}

namespace {
// The text a control shows, and a way to replace it.
QString controlText(QWidget* view)
{
    if (auto* e = qobject_cast<QLineEdit*>(view))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(view))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(view))
        return m->toPlainText();
    return QString();
}
void setControlText(QWidget* view, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(view))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(view))
        c->setEditText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(view))
        m->setPlainText(text);
}
}  // namespace

// Works on the trimmed text, so " =1.5*4" is evaluated as "1.5*4" and replaced by "6". The result
// no longer starts with "=", so leaving the control again changes nothing. If the evaluation
// throws, the typed text stays as it was.
void TFormStartParaForm::ExpTran(TControl* Sender)
{
    QWidget* view = ViewOf(Sender);
    const QString text = controlText(view).trimmed();
    if (!text.startsWith(QLatin1Char('=')))
        return;
    const double value = TParser::Evaluate(text.mid(1));
    // Numbers are written with ".", whatever the locale.
    setControlText(view, QString::number(value, 'g', 15));
}

// Looks up the control's root, whose first child names the source: a table, or ":SQL" for a
// statement kept in the node. It then points the second connection at the right database, opens
// the rows and sets up the grid columns. Typing and picking later work on the rows opened here.
void TFormStartParaForm::CurEditControlEnter(TControl* Sender)
{
    if (!DataMdl)
        return;
    // Set before the root is looked up, so the change and pick handlers refer to the control just
    // entered even when no rows get opened for it.
    CurEditControl = Sender;
    const TTreeNode* root = nullptr;
    for (int i = 0; i < TreeInputHelp->Items()->TopCount() && !root; ++i)
        if (TreeInputHelp->Items()->TopItem(i)->Text == Sender->Name())
            root = TreeInputHelp->Items()->TopItem(i);
    if (!root || !root->getFirstChild())
        return;
    TDataMdl& dm = *DataMdl;
    TTreeNode* sourceNode = root->getFirstChild();
    const QString source = sourceNode->Text;
    // The help rows come from the connection of the node that shows that
    // table, else from the node data's connection.
    TADOQuery lookup;
    lookup.setConnection(dm.ADOConnection);
    lookup.SQL.setText(QStringLiteral("select * from Template where TableName like :Source"));
    lookup.Parameters.ParamByName(QStringLiteral("Source"))->setValue(source);
    lookup.Open();
    const QString connection = lookup.IsEmpty() ? QString() : lookup.FieldByName(QStringLiteral("Connection"))->AsString();
    lookup.Close();
    // ADO accepts a new connection string only while the connection is closed.
    if (dm.ADOConnectionOther->Connected())
        dm.ADOConnectionOther->Close();
    dm.ADOConnectionOther->setConnectionString(connection.isEmpty() ? dm.ADOConnectionOut->ConnectionString() : connection);
    TADODataSet& rows = *dm.ADODataSetother;
    rows.Close();
    const QString text = source == QLatin1String(":SQL") && DataMdl ? DataMdl->Node().GetNodeSQL(sourceNode) : source;
    // A parameter still left in the text has no value here, so the statement is not run. The rows
    // were closed above and stay closed, which makes typing and picking do nothing for this
    // control.
    const QString parameter = FindParam(text, 0);
    if (!parameter.isEmpty()) {
        MessageBox(QStringLiteral("辅助录入参数错误：%1").arg(parameter), QStringLiteral("参数错误"), MB_OK);
        return;
    }
    DBGridSel->Columns.Clear();
    // The filter left by the previous control may name a field the new rows lack, so it is dropped
    // before they open.
    rows.setFiltered(false);
    rows.setFilter(QString());
    rows.setCommandText(text);
    rows.Open();
    // The third child of the root lists the fields to show, one column for each of its children.
    // With fewer than three children no columns are added here.
    const TTreeNode* shown = root->Count() > 2 ? root->Item(2) : nullptr;
    if (shown)
        for (int i = 0; i < shown->Count(); ++i)
            DBGridSel->Columns.Add()->SetFieldName(shown->Item(i)->Text);
}

namespace {
// Reads the control's help settings from the tree anew on each call, finding them by control name.
// The callback supplies the statement of a node that holds SQL.
std::optional<EditInputHelp> helpOf(const TTreeView* tree, const TControl* control)
{
    return ReadEditInputHelp(*tree->Items(), control->Name(), [](TTreeNode* n) {
        return DataMdl ? DataMdl->Node().GetNodeSQL(n) : QString();
    });
}
}  // namespace

void TFormStartParaForm::CurEditControlChange(TControl* Sender)
{
    if (!DataMdl || !CurEditControl || !Sender || Sender->Name() != CurEditControl->Name())
        return;
    QWidget* view = ViewOf(Sender);
    QWidget* focus = focusWidget();
    // Only typing may filter. When pickHelpRow writes a key into the control the text changes too,
    // but the focus is then in the grid, and the rows must not shrink to the one just picked.
    if (!view || !(view->hasFocus() || focus == view || (focus && view->isAncestorOf(focus))))
        return;
    TADODataSet& rows = *DataMdl->ADODataSetother;
    if (!rows.Active())
        return;
    const QString text = controlText(view);
    const QString trimmed = text.trimmed();
    // A lone wildcard leaves the filter as it stands, whereas blank text below switches it off.
    if (trimmed == QLatin1String("%") || trimmed == QLatin1String("*"))
        return;
    if (trimmed.isEmpty()) {
        rows.setFiltered(false);
        return;
    }
    const std::optional<EditInputHelp> help = helpOf(TreeInputHelp, Sender);
    TField* key = help && help->hasKeyField ? rows.FindField(help->keyField) : nullptr;
    if (!key)
        return;
    // The control is bound to no field: the key field's own kind decides how
    // the typed text compares. The text is a value of the filter, never part
    // of its syntax.
    const EditHelpFilter filter = BuildEditHelpFilter(help->keyField, key->DataType(), text);
    // Any other kind changes nothing: the rows keep the filter they had before this keystroke.
    if (filter.kind == EditHelpFilter::Off) {
        rows.setFiltered(false);
    } else if (filter.kind == EditHelpFilter::Set) {
        rows.setFilterNode(filter.node);
        rows.setFiltered(true);
    }
}

// Shared by mouse and keyboard. It copies the key field of the dataset's current row into the
// control last entered, and does nothing when the rows are closed or empty or the key field is not
// among them.
void TFormStartParaForm::pickHelpRow()
{
    if (!DataMdl || !CurEditControl)
        return;
    TADODataSet& rows = *DataMdl->ADODataSetother;
    if (!rows.Active() || rows.IsEmpty())
        return;
    const std::optional<EditInputHelp> help = helpOf(TreeInputHelp, CurEditControl);
    TField* key = help && help->hasKeyField ? rows.FindField(help->keyField) : nullptr;
    if (!key)
        return;
    setControlText(ViewOf(CurEditControl), key->AsString());
}

void TFormStartParaForm::DBGridSelCellClick()
{
    pickHelpRow();
}

void TFormStartParaForm::DBGridSelKeyUp()
{
    if (DataMdl && DataMdl->ADODataSetother->Active())
        pickHelpRow();
}

void TFormStartParaForm::DBGridSelExit()
{
    if (MainFormWidget())
        SetKeyboardLayout();
}

bool ShowStartParaFormOver(QWidget* owner)
{
    SystemInfo.ParaFormCancelled = false;
    ParameterTable.Clear();
    // The guarded pointer covers a window destroyed while it is shown: it reads null then, and the
    // delete below has no effect.
    QPointer<TFormStartParaForm> window = FormStartParaForm ? FormStartParaForm : new TFormStartParaForm(owner);
    bool shown = false;
    // An error while building or showing must not leave the window behind, since the global would
    // still point to it and the next call would reuse it.
    try {
        shown = window->FormShow();
        if (shown)
            Dialogs().showModal(*window);
    } catch (...) {
        delete window.data();
        throw;
    }
    // Closing releases the window: every showing builds a new one.
    delete window.data();
    // The first part is false when no design is stored, the second when Cancel was pressed.
    // Closing through the title bar sets no flag and so counts as accepted.
    return shown && !SystemInfo.ParaFormCancelled;
}
