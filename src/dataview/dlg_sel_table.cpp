/*
 * Loads the source and access columns of the current DataMdl->TableTemplate row into a dialog and
 * writes the user's changes back by two routes. FormShow fills the controls. The access boxes and
 * the grid height then go through writeBound, which leaves the row in edit without posting. A
 * table choice or an apply button goes through applySource, which posts immediately and reopens
 * the node. OKBtnClick applies the ticked memo, posts what is still in edit and sets applied_;
 * FormClose reads that flag to decide whether a pending edit is cancelled. The loading_ flag keeps
 * the filling of the controls from being taken for user input.
 */
#include "dataview/dlg_sel_table.h"

#include "platform/exception_path.h"
#include "core/conn_string_editor.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TDlgSelTable* DlgSelTable = nullptr;

namespace {

// The last entry of the table list, recognised by its text. Choosing it sets all three source
// columns to null, and code that collects table names from the list has to skip it, as
// ButtonSelectLibClick does.
const QString kNoTable = QStringLiteral("(无)");


// The row is whichever one TableTemplate stands on at the moment of the call. Nothing in the
// dialog positions the table, so it must already be on the wanted node, and moving it while the
// dialog is in use would redirect the writes.
TDataSet& nodeRow()
{
    return *DataMdl->TableTemplate;
}




}  // namespace

TDlgSelTable::TDlgSelTable(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DlgSelTable"));
    setWindowTitle(QStringLiteral("设定/改变信息表(源)"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);

    RadioGroupDataSoursc = new QGroupBox(QStringLiteral("数据来源"), this);
    RadioGroupDataSoursc->setObjectName(QStringLiteral("RadioGroupDataSoursc"));
    auto* sourceLayout = new QGridLayout(RadioGroupDataSoursc);
    RadioInside = new QRadioButton(QStringLiteral("系统内部"), RadioGroupDataSoursc);
    RadioOutside = new QRadioButton(QStringLiteral("系统外部"), RadioGroupDataSoursc);
    DataSourceGroup = new QButtonGroup(this);
    // Button ids 0 and 1 mean inside and outside. The group is exclusive, so checking one radio
    // button unchecks the other.
    DataSourceGroup->addButton(RadioInside, 0);
    DataSourceGroup->addButton(RadioOutside, 1);
    sourceLayout->addWidget(RadioInside, 0, 0);
    sourceLayout->addWidget(RadioOutside, 0, 1);
    sourceLayout->addWidget(new QLabel(QStringLiteral("外部数据源："), RadioGroupDataSoursc), 1, 0);
    Editdestination = new TConnectionStringEdit(RadioGroupDataSoursc);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    sourceLayout->addWidget(Editdestination, 1, 1);
    ButtonSelectLib = MakeNamedButton(RadioGroupDataSoursc, "ButtonSelectLib", QStringLiteral("..."));
    ButtonSelectLib->setEnabled(false);
    sourceLayout->addWidget(ButtonSelectLib, 1, 2);
    sourceLayout->addWidget(new QLabel(QStringLiteral("信息表："), RadioGroupDataSoursc), 2, 0);
    ComboBoxSelTable = new QComboBox(RadioGroupDataSoursc);
    ComboBoxSelTable->setObjectName(QStringLiteral("ComboBoxSelTable"));
    sourceLayout->addWidget(ComboBoxSelTable, 2, 1);
    ButtonEditTable = MakeNamedButton(RadioGroupDataSoursc, "ButtonEditTable", QStringLiteral("创建表"));
    sourceLayout->addWidget(ButtonEditTable, 2, 2);
    sourceLayout->setColumnStretch(1, 1);
    layout->addWidget(RadioGroupDataSoursc);

    CheckBoxUseSQL = MakeNamedCheckBox(this, "CheckBoxUseSQL", QStringLiteral("使用查询语句(SQL)或脚本代码："));
    layout->addWidget(CheckBoxUseSQL);
    // The editor call also receives the address of MemoSQLCompletion; MemoSQLKeyPress tests that
    // pointer before it uses it.
    MemoSQL = CreateSqlEditor(this, "MemoSQL", true, &MemoSQLCompletion);
    MemoSQL->setEnabled(false);
    layout->addWidget(MemoSQL, 2);
    auto* sqlButtons = new QHBoxLayout;
    sqlButtons->addStretch(1);
    ButtonAppSQL = MakeNamedButton(this, "ButtonAppSQL", QStringLiteral("应用查询"));
    sqlButtons->addWidget(ButtonAppSQL);
    layout->addLayout(sqlButtons);

    CheckBoxWeb = MakeNamedCheckBox(this, "CheckBoxWeb", QStringLiteral("使用非数据库类型信息："));
    layout->addWidget(CheckBoxWeb);
    MemoWeb = new QPlainTextEdit(this);
    MemoWeb->setObjectName(QStringLiteral("MemoWeb"));
    MemoWeb->setEnabled(false);
    MemoWeb->setMaximumHeight(60);
    layout->addWidget(MemoWeb);
    auto* webButtons = new QHBoxLayout;
    webButtons->addStretch(1);
    ButtonAppWeb = MakeNamedButton(this, "ButtonAppWeb", QStringLiteral("应用信息位置"));
    webButtons->addWidget(ButtonAppWeb);
    layout->addLayout(webButtons);

    auto* options = new QGroupBox(QStringLiteral("访问设置"), this);
    auto* optionsLayout = new QGridLayout(options);
    CheckBoxServerSide = MakeNamedCheckBox(options, "CheckBoxServerSide", QStringLiteral("实表访问"));
    CheckBoxReadOnly = MakeNamedCheckBox(options, "CheckBoxReadOnly", QStringLiteral("内容只读"));
    CheckBoxNoDelete = MakeNamedCheckBox(options, "CheckBoxNoDelete", QStringLiteral("禁止删除"));
    CheckBoxNoAppend = MakeNamedCheckBox(options, "CheckBoxNoAppend", QStringLiteral("禁止添加"));
    optionsLayout->addWidget(CheckBoxServerSide, 0, 0);
    optionsLayout->addWidget(CheckBoxReadOnly, 0, 1);
    optionsLayout->addWidget(CheckBoxNoDelete, 0, 2);
    optionsLayout->addWidget(CheckBoxNoAppend, 0, 3);
    optionsLayout->addWidget(new QLabel(QStringLiteral("如果有从表，则主表的高度为："), options), 1, 0, 1, 2);
    EditTableHeight = new QSpinBox(options);
    EditTableHeight->setObjectName(QStringLiteral("EditTableHeight"));
    EditTableHeight->setRange(0, 10000);
    optionsLayout->addWidget(EditTableHeight, 1, 2);
    layout->addWidget(options);

    auto* bottom = new QHBoxLayout;
    ButtonParaForm = MakeNamedButton(this, "ButtonParaForm", QStringLiteral("创建/编辑查询窗口"));
    ButtonParaFormDelete = MakeNamedButton(this, "ButtonParaFormDelete", QStringLiteral("清除查询窗口"));
    OKBtn = MakeNamedButton(this, "OKBtn", QStringLiteral("确   定"));
    bottom->addWidget(ButtonParaForm);
    bottom->addWidget(ButtonParaFormDelete);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    layout->addLayout(bottom);

    // idClicked, clicked and activated answer to the user and not to setChecked or
    // setCurrentIndex. The dialog can therefore set these controls from code without starting a
    // handler, and code that needs the handler's effect has to call it by name.
    connect(DataSourceGroup, &QButtonGroup::idClicked, this, Guarded([this] { RadioGroupDataSourscClick(); }));
    connect(ButtonSelectLib, &QPushButton::clicked, this, Guarded([this] { ButtonSelectLibClick(); }));
    connect(ComboBoxSelTable, &QComboBox::activated, this, Guarded([this] { ComboBoxSelTableClick(); }));
    connect(ButtonEditTable, &QPushButton::clicked, this, Guarded([this] { ButtonEditTableClick(); }));
    connect(CheckBoxUseSQL, &QCheckBox::clicked, this, Guarded([this] { CheckBoxUseSQLClick(); }));
    connect(MemoSQL, &TCodeEditor::textChanged, this, Guarded([this] { MemoSQLKeyPress(); }));
    connect(ButtonAppSQL, &QPushButton::clicked, this, Guarded([this] { ButtonAppSQLClick(); }));
    connect(CheckBoxWeb, &QCheckBox::clicked, this, Guarded([this] { CheckBoxWebClick(); }));
    connect(ButtonAppWeb, &QPushButton::clicked, this, Guarded([this] { ButtonAppWebClick(); }));
    connect(ButtonParaForm, &QPushButton::clicked, this, Guarded([this] { ButtonParaFormClick(); }));
    connect(ButtonParaFormDelete, &QPushButton::clicked, this, Guarded([this] { ButtonParaFormDeleteClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    // Unlike clicked, toggled also fires when code changes a box, which is why writeBound has to
    // check loading_. The init capture copies the column pointer into the lambda; it points to a
    // string literal, so it stays valid as long as the connection does.
    const std::pair<QCheckBox*, const char*> bound[] = {{CheckBoxServerSide, "ServerSide"},
                                                        {CheckBoxReadOnly, "ReadOnly"},
                                                        {CheckBoxNoDelete, "NoDelete"},
                                                        {CheckBoxNoAppend, "NoAppend"}};
    for (const auto& [box, column] : bound)
        connect(box, &QCheckBox::toggled, this, [this, column = column](bool on) {
            GuardedCall([&] { writeBound(column, on); });
        });
    // valueChanged likewise fires for setValue in loadBound, and loading_ filters that call out.
    connect(EditTableHeight, &QSpinBox::valueChanged, this, [this](int v) {
        GuardedCall([&] { writeBound("TableHeight", v); });
    });
    FormCreate();
}

TDlgSelTable::~TDlgSelTable()
{
    // The global is cleared if it still points to this object, so destroying one dialog doesn't
    // wipe the pointer to another.
    if (DlgSelTable == this)
        DlgSelTable = nullptr;
}

bool TDlgSelTable::Outside() const
{
    return RadioOutside->isChecked();
}

// Changes the radio buttons but not the table list, because setChecked emits no idClicked. A
// caller that wants the matching tables calls RadioGroupDataSourscClick afterwards, as FormShow
// does.
void TDlgSelTable::SetOutside(bool outside)
{
    (outside ? RadioOutside : RadioInside)->setChecked(true);
}

void TDlgSelTable::FormCreate()
{
    // The completion lists were filled by the editor (objects, main window
    // components and table names).
    RadioInside->setChecked(true);
}

void TDlgSelTable::loadBound()
{
    // Setting the controls below emits toggled and valueChanged. Without this flag, merely showing
    // the dialog would put the row into edit.
    loading_ = true;
    TDataSet& row = nodeRow();
    // A missing column and a null value both count as unticked.
    auto flag = [&row](const char* column) {
        TField* f = row.FindField(QString::fromLatin1(column));
        return f && !f->IsNull() && f->AsBoolean();
    };
    CheckBoxServerSide->setChecked(flag("ServerSide"));
    CheckBoxReadOnly->setChecked(flag("ReadOnly"));
    CheckBoxNoDelete->setChecked(flag("NoDelete"));
    CheckBoxNoAppend->setChecked(flag("NoAppend"));
    TField* height = row.FindField(QStringLiteral("TableHeight"));
    // The spin box clamps to its range of 0 to 10000. A stored 12000 would show as 10000, while
    // the row keeps 12000 until the user changes the number, because nothing is written during
    // loading.
    EditTableHeight->setValue(height && !height->IsNull() ? height->AsInteger() : 0);
    loading_ = false;
}

// Does not post. The value waits in the edited row until applySource or OKBtnClick posts it, or
// FormClose cancels it.
void TDlgSelTable::writeBound(const char* column, const QVariant& value)
{
    if (loading_)
        return;
    TDataSet& row = nodeRow();
    // A closed or empty table has no row to take the value, so the change is dropped.
    if (!row.Active() || row.IsEmpty())
        return;
    // An edit already open is continued, so several option changes gather in one edit and are
    // posted or cancelled together.
    if (!IsEditing(&row))
        row.Edit();
    row.FieldByName(QString::fromLatin1(column))->setAsVariant(value);
}

void TDlgSelTable::FormShow()
{
    TDataSet& row = nodeRow();
    loadBound();
    const int reType = row.FieldByName(QStringLiteral("ReType"))->AsInteger();
    const QString tableName = row.FieldByName(QStringLiteral("TableName"))->AsString();
    // ReType tells how TableName is to be read: 1 is a statement or script, 2 a location outside
    // any database, and 0 is what a plain table choice writes. For 1 and 2 the text goes into its
    // memo and the table list is disabled, since TableName then isn't a table.
    if (reType == 1) {
        MemoSQL->setText(tableName);
        MemoSQL->setEnabled(true);
        MemoWeb->setEnabled(false);
        ComboBoxSelTable->setEnabled(false);
        CheckBoxUseSQL->setChecked(true);
        CheckBoxWeb->setChecked(false);
    } else if (reType == 2) {
        MemoWeb->setPlainText(tableName);
        MemoWeb->setEnabled(true);
        MemoSQL->setEnabled(false);
        ComboBoxSelTable->setEnabled(false);
        CheckBoxWeb->setChecked(true);
        CheckBoxUseSQL->setChecked(false);
    }
    // Done while no connection string is held in the edit. SetOutside doesn't trigger the click
    // handler, so the handler is called by hand to fill the table list.
    if (Editdestination->isEmpty()) {
        SetOutside(!row.FieldByName(QStringLiteral("Connection"))->AsString().isEmpty());
        // A connection that cannot be listed is reported; the dialog still opens.
        GuardedCall([this] { RadioGroupDataSourscClick(); });
    }
}

void TDlgSelTable::FormActivate()
{
    // The keyboard follows the desktop's input method.
}

void TDlgSelTable::FormClose()
{
    // Closed without "确   定": changes of the bound controls are dropped.
    TDataSet& row = nodeRow();
    // Cancels the edit made since the last Post. A source that applySource has already posted
    // stays in the row even if the dialog is closed without OK.
    if (!applied_ && IsEditing(&row))
        row.Cancel();
}

void TDlgSelTable::fillTableList(const QStringList& names)
{
    // Clearing and refilling moves the combo's current index; the blocker keeps those intermediate
    // changes from being signalled.
    const QSignalBlocker block(ComboBoxSelTable);
    ComboBoxSelTable->clear();
    ComboBoxSelTable->addItems(names);
    // Added even when names is empty, so the node's source can be cleared in any state of the
    // list.
    ComboBoxSelTable->addItem(kNoTable);
    // The selection is taken from the row, so the list shows what is stored and not what was last
    // clicked.
    SelectComboText(ComboBoxSelTable, nodeRow().FieldByName(QStringLiteral("TableName"))->AsString(), false);
}

void TDlgSelTable::RadioGroupDataSourscClick()
{
    TDataMdl& dm = *DataMdl;
    if (Outside()) {
        ButtonSelectLib->setEnabled(true);
        const QString connection = nodeRow().FieldByName(QStringLiteral("Connection"))->AsString();
        // With no stored connection there is nothing to list yet; the tables come once
        // ButtonSelectLibClick has obtained a connection string.
        if (!connection.isEmpty()) {
            // The list is emptied before the new names are fetched. If TableNames throws, no table
            // of the former source is left to be picked under the new connection.
            Editdestination->setConnectionString(connection);
            CheckConnection(true);
            fillTableList({});
            fillTableList(dm.ADOConnectionOther->TableNames());
        }
    } else {
        // Only the edit is emptied. The row keeps its Connection until a table or statement is
        // applied.
        Editdestination->setConnectionString(QString());
        ButtonSelectLib->setEnabled(false);
        fillTableList(TableNamesWithoutSystemTables(*dm.ADOConnection));
    }
}

void TDlgSelTable::ButtonSelectLibClick()
{
    // The editor works on a local copy, so cancelling leaves the edit, the list and the row
    // untouched.
    QString connection = Editdestination->connectionString();
    if (!EditConnectionString(connection, this))
        return;
    Editdestination->setConnectionString(connection);
    CheckConnection(true);
    // Merges the names already listed with those of the connection, without duplicates. A list of
    // A, B and the no-table entry with a connection that reports B and C becomes A, B, C and the
    // no-table entry, which fillTableList puts back at the end.
    QStringList names;
    for (int i = 0; i < ComboBoxSelTable->count(); ++i)
        if (ComboBoxSelTable->itemText(i) != kNoTable)
            names << ComboBoxSelTable->itemText(i);
    for (const QString& t : DataMdl->ADOConnectionOther->TableNames())
        if (!names.contains(t))
            names << t;
    fillTableList(names);
}

void TDlgSelTable::ConnectionStringClick()
{
    CheckConnection(true);
}

void TDlgSelTable::CheckConnection(bool Force)
{
    StartOtherConnection(Editdestination->connectionString(), Force);
}

// The three source columns are written together because each is read in the light of the others:
// ReType decides what TableName means, and Connection where it is looked up.
void TDlgSelTable::applySource(const QVariant& connection, const QVariant& tableName, const QVariant& reType)
{
    TDataSet& row = nodeRow();
    if (!IsEditing(&row))
        row.Edit();
    row.FieldByName(QStringLiteral("Connection"))->setAsVariant(connection);
    row.FieldByName(QStringLiteral("TableName"))->setAsVariant(tableName);
    row.FieldByName(QStringLiteral("ReType"))->setAsVariant(reType);
    // Post stores the whole row, so access options still waiting in the same edit are saved along
    // with the source.
    row.Post();
    // Comes after Post on purpose: if Post throws, the library isn't marked as modified and the
    // node isn't reopened. The reopening needs the posted row to find the new source.
    SystemInfo.LibModified = true;
    ReopenSelectedNode(*MainFormFrame());
}

void TDlgSelTable::ComboBoxSelTableClick()
{
    const int i = ComboBoxSelTable->currentIndex();
    // An index of -1 means that no entry is current, so there is nothing to apply.
    if (i < 0)
        return;
    const QString name = ComboBoxSelTable->itemText(i);
    if (name == kNoTable) {
        // Null in all three columns leaves the node without a source.
        applySource(QVariant(), QVariant(), QVariant());
        return;
    }
    // For an inside table the connection is written as an empty string, which FormShow later reads
    // as inside. The choice is posted here, without waiting for OK.
    applySource(Outside() ? Editdestination->connectionString() : QString(), name, 0);
}

void TDlgSelTable::ButtonEditTableClick()
{
    // The table manager empties the node page first; the list then shows new tables.
    DataPageOf(*MainFormFrame()).MenuTablesEditClick();
    RadioGroupDataSourscClick();
}

void TDlgSelTable::CheckBoxUseSQLClick()
{
    // This box and the web box exclude each other. Unticking the other one with setChecked emits
    // no clicked, so the two handlers don't call each other. The row isn't touched until the
    // statement is applied.
    if (CheckBoxUseSQL->isChecked()) {
        {
            const QSignalBlocker block(ComboBoxSelTable);
            ComboBoxSelTable->setCurrentIndex(-1);
        }
        ComboBoxSelTable->setEnabled(false);
        MemoSQL->setEnabled(true);
        CheckBoxWeb->setChecked(false);
        MemoWeb->setEnabled(false);
    } else {
        ComboBoxSelTable->setEnabled(true);
        MemoSQL->setEnabled(false);
    }
}

void TDlgSelTable::CheckBoxWebClick()
{
    // Mirrors CheckBoxUseSQLClick. Unticking gives the table list back with no entry selected, so
    // a table has to be chosen anew; until then the row keeps its former source.
    if (CheckBoxWeb->isChecked()) {
        {
            const QSignalBlocker block(ComboBoxSelTable);
            ComboBoxSelTable->setCurrentIndex(-1);
        }
        ComboBoxSelTable->setEnabled(false);
        CheckBoxUseSQL->setChecked(false);
        MemoSQL->setEnabled(false);
        MemoWeb->setEnabled(true);
    } else {
        ComboBoxSelTable->setEnabled(true);
        MemoSQL->setEnabled(false);
        const QSignalBlocker block(ComboBoxSelTable);
        ComboBoxSelTable->setCurrentIndex(-1);
    }
}

// Connected to textChanged, so pasted text and other changes reach it as well as keys.
void TDlgSelTable::MemoSQLKeyPress()
{
    if (MemoSQLCompletion)
        MemoSQLCompletion->updateSqlScriptSwitch();
}

void TDlgSelTable::ButtonAppSQLClick()
{
    // The button stays enabled while the box is unticked, so a click in that state is ignored
    // here.
    if (!CheckBoxUseSQL->isChecked())
        return;
    applySource(Outside() ? Editdestination->connectionString() : QString(), EditorText(MemoSQL), 1);
}

void TDlgSelTable::ButtonAppWebClick()
{
    if (!CheckBoxWeb->isChecked())
        return;
    // The connection is written empty even when the outside source is chosen, since a location of
    // ReType 2 isn't looked up through a database.
    applySource(QString(), MemoWeb->toPlainText(), 2);
}

void TDlgSelTable::ButtonParaFormClick()
{
    // The existing input form is released before the design view is requested.
    MainFormFrame()->Panels->FreeParaInputForm();
    MainFormFrame()->Panels->ShowFormParaInputDesign();
}

void TDlgSelTable::ButtonParaFormDeleteClick()
{
    DataPageOf(*MainFormFrame()).ClearCurrentParaForm();
}

void TDlgSelTable::OKBtnClick()
{
    // The memo of the ticked box is applied even if its apply button was pressed before, so text
    // typed since then isn't lost. With neither box ticked, a table choice has already been
    // posted.
    if (CheckBoxUseSQL->isChecked())
        ButtonAppSQLClick();
    else if (CheckBoxWeb->isChecked())
        ButtonAppWebClick();
    TDataSet& row = nodeRow();
    // Usually catches access options changed without a new source; after applySource the row has
    // normally been posted.
    if (IsEditing(&row))
        row.Post();
    // Reached only when the posts above have succeeded. An exception leaves the method earlier, so
    // the dialog stays open and applied_ isn't set by this click.
    applied_ = true;
    accept();
}
