/*
 * Lets the user choose the data of one side of an exchange, a table or an SQL statement from the
 * library or from an outside database, and previews it in a grid. SelDataForSource of the owning
 * form decides whether the source or the target side is meant. A chosen table or applied statement
 * is first stored by write and then read back by preview, so the grid shows what was saved.
 * destination_ holds the outside connection string and is empty for the library. The free
 * functions build or fill widgets handed to them and touch no member of the dialog.
 */
#include "exchange/dlg_sel_data.h"

#include "core/app_startup.h"
#include "core/conn_string_editor.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/grid/dataset_grid_model.h"
#include "dataview/node_settings_ui.h"
#include "exchange/form_data_exchange.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TDlgSelData* DlgSelData = nullptr;

namespace {
// The entry in the library's table list that stands for no data; choosing it there stores an empty
// side.
const QString kNoData = QStringLiteral("(无)");
}

// form_ is null when the owner is not a TFormDataExchange; side then gives an empty side and write
// raises an error.
TDlgSelData::TDlgSelData(QWidget* owner) : QDialog(owner), form_(qobject_cast<TFormDataExchange*>(owner))
{
    setObjectName(QStringLiteral("DlgSelData"));
    setWindowTitle(QStringLiteral("设置连接及数据源"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);

    QGroupBox* sourceBox = AddDataSourceRadios(this, RadioGroupDataSoursc, RadioInside, RadioOutside);
    layout->addWidget(sourceBox);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("外部数据源："), this), 0, 0);
    Editdestination = Named(new QLineEdit(this), "Editdestination");
    // The box only displays the connection; the string used for connecting is kept in
    // destination_.
    Editdestination->setReadOnly(true);
    Editdestination->setEnabled(false);
    grid->addWidget(Editdestination, 0, 1);
    ButtonSelectLib = Named(new QPushButton(QStringLiteral("..."), this), "ButtonSelectLib");
    ButtonSelectLib->setEnabled(false);
    grid->addWidget(ButtonSelectLib, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据表名称："), this), 1, 0);
    ComboBoxSelTable = Named(new QComboBox(this), "ComboBoxSelTable");
    grid->addWidget(ComboBoxSelTable, 1, 1, 1, 2);
    CheckBoxUseSQL = Named(new QCheckBox(QStringLiteral("查询语句(SQL)："), this), "CheckBoxUseSQL");
    grid->addWidget(CheckBoxUseSQL, 2, 0, Qt::AlignTop);
    MemoSQL = Named(new QPlainTextEdit(this), "MemoSQL");
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSQL->setEnabled(false);
    MemoSQL->setMaximumHeight(90);
    grid->addWidget(MemoSQL, 2, 1, 1, 2);
    layout->addLayout(grid);
    const SideDialogPreview preview = AddSideDialogPreview(this, layout);
    DBGridData = preview.grid;
    model_ = preview.model;
    ButtonAppSQL = preview.apply;
    OKBtn = preview.ok;
    resize(620, 480);

    // The signal comes from clicks, not from setChecked, so code that sets a button has to call
    // the handler itself, as FormShow does.
    connect(RadioGroupDataSoursc, &QButtonGroup::idClicked, this,
            [this] { GuardedCall([this] { RadioGroupDataSourscClick(); }); });
    OnClick(ButtonSelectLib, this, &TDlgSelData::ButtonSelectLibClick);
    connect(ComboBoxSelTable, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // Ignores the box while the code itself refills it or changes its selection.
        if (filling_)
            return;
        ComboBoxSelTable->setCurrentIndex(index);
        GuardedCall([this] { ComboBoxSelTableClick(); });
    });
    connect(CheckBoxUseSQL, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBoxUseSQLClick(); }); });
    OnClick(ButtonAppSQL, this, &TDlgSelData::ButtonAppSQLClick);
    OnClick(OKBtn, this, &TDlgSelData::OKBtnClick);
}

TDlgSelData::~TDlgSelData()
{
    // The global pointer may already stand for another dialog, so it is cleared only when it
    // points to this one.
    if (DlgSelData == this)
        DlgSelData = nullptr;
}

int TDlgSelData::DataSourceIndex() const { return RadioGroupDataSoursc->checkedId(); }

// Index 1 is outside, every other value inside. Only the button changes; the table list follows
// when RadioGroupDataSourscClick is called.
void TDlgSelData::SetDataSourceIndex(int index)
{
    (index == 1 ? RadioOutside : RadioInside)->setChecked(true);
}

ExchangeSide TDlgSelData::side() const
{
    if (!form_ || !form_->CurrentRow())
        return {};
    return form_->SelDataForSource ? form_->CurrentRow()->Source : form_->CurrentRow()->Target;
}

ExchangeSide TDlgSelData::chosen(const QString& data, int reType) const
{
    // An empty connection stands for the library. The callers pass reType 1 for a statement and 0
    // for a table.
    return {DataSourceIndex() == 1 ? destination_ : QString(), data, reType};
}

void TDlgSelData::write(const ExchangeSide& s)
{
    if (!form_ || !form_->CurrentRow())
        throw EDatabaseError(QStringLiteral("没有选定数据交换。"));
    form_->Store().SaveSide(*form_->CurrentRow(), form_->SelDataForSource, s);
}

bool TDlgSelData::preview(bool askParameters)
{
    // form_ is not tested here. The callers run write first, which raises without a form or a
    // current row.
    const bool source = form_->SelDataForSource;
    TADODataSet& ds = form_->SideDataSet(source);
    // The data set belongs to the form, so it may still be open from an earlier preview. It is
    // closed before the side is examined, which leaves the grid without rows when the side is
    // empty.
    ds.Close();
    model_->setDataSet(&ds);
    const ExchangeSide s = side();
    if (s.IsEmpty())
        return true;
    // Answers each parameter with an empty string instead of asking, so merely picking a table
    // brings up no questions.
    const AskParameterFn noPrompt = [](const QString&) { return std::optional<QString>(QString()); };
    return OpenExchangeSide(ds, form_->SideConnection(source), s, form_->LibraryConnectionString(),
                            askParameters ? AskParameterFn(PromptParameterValue) : noPrompt);
}

// ---------------------------------------------------------------------------

void TDlgSelData::FormShow()
{
    const ExchangeSide s = side();
    setWindowTitle(form_ && !form_->SelDataForSource ? QStringLiteral("设置连接及数据源-目标数据")
                                                     : QStringLiteral("设置连接及数据源-源数据"));
    if (s.IsStatement()) {
        MemoSQL->setPlainText(s.Data);
        // Setting the check mark does not emit clicked, so the handler that switches the table box
        // and the memo is called by hand.
        CheckBoxUseSQL->setChecked(true);
        CheckBoxUseSQLClick();
    }
    // An empty destination_ means that no outside connection is held yet. The stored side then
    // decides the button, and the handler fills the table list and, for an outside side, takes
    // over its connection.
    if (destination_.isEmpty()) {
        SetDataSourceIndex(s.Connection.isEmpty() ? 0 : 1);
        RadioGroupDataSourscClick();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDlgSelData::FormClose()
{
    // Only detaches the grid from the form's data set, which is not closed here; the outside
    // connection is the dialog's own and is closed.
    model_->setDataSet(nullptr);
    if (outside_)
        outside_->Close();
}

void TDlgSelData::selectTable(const QString& name)
{
    filling_ = true;
    SelectTableEntry(ComboBoxSelTable, name);
    filling_ = false;
}

QGroupBox* AddDataSourceRadios(QWidget* parent, QButtonGroup*& group, QRadioButton*& inside, QRadioButton*& outside)
{
    auto* box = new QGroupBox(QStringLiteral("数据来源"), parent);
    auto* radios = new QHBoxLayout(box);
    group = new QButtonGroup(parent);
    group->setObjectName(QStringLiteral("RadioGroupDataSoursc"));
    inside = Named(new QRadioButton(QStringLiteral("系统内部"), box), "RadioInside");
    outside = Named(new QRadioButton(QStringLiteral("系统外部"), box), "RadioOutside");
    // These numbers are what checkedId, and so DataSourceIndex, returns. One button is checked
    // from the start, so the index is 0 or 1 and not the -1 of an empty choice.
    group->addButton(inside, 0);
    group->addButton(outside, 1);
    inside->setChecked(true);
    radios->addWidget(inside);
    radios->addWidget(outside);
    return box;
}

SideDialogPreview AddSideDialogPreview(QDialog* dialog, QVBoxLayout* layout)
{
    SideDialogPreview p;
    layout->addWidget(new QLabel(QStringLiteral("数据内容："), dialog));
    p.grid = Named(new TDBGridEh(dialog), "DBGridData");
    p.grid->SetReadOnly(true);
    p.model = new DataSetGridModel(dialog);
    p.model->setReadOnly(true);
    p.grid->setModel(p.model);
    // The stretch factor 1 gives the grid the height left over by the other rows.
    layout->addWidget(p.grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    p.apply = Named(new QPushButton(QStringLiteral("应用查询"), dialog), "ButtonAppSQL");
    p.ok = Named(new QPushButton(QStringLiteral("确定"), dialog), "OKBtn");
    p.ok->setDefault(true);
    buttons->addWidget(p.apply);
    buttons->addWidget(p.ok);
    layout->addLayout(buttons);
    return p;
}

QStringList LibrarySideTables(TADOConnection& library)
{
    QStringList names = library.TableNames();
    names.sort(Qt::CaseInsensitive);
    // Added after sorting, so that the entry follows the table names instead of being sorted in
    // among them.
    names << kNoData;
    FilterTableNames(names, BackendOfConnection(library));
    return names;
}

void SwitchSideToStatement(QComboBox* tables, QPlainTextEdit* memo, bool statement)
{
    // A statement and a table exclude each other, so the table selection is dropped. Switching
    // back enables the box but does not bring the old selection back.
    if (statement)
        tables->setCurrentIndex(-1);
    tables->setEnabled(!statement);
    memo->setEnabled(statement);
}

void SelectTableEntry(QComboBox* combo, const QString& name)
{
    // Clearing the selection first means that a name not in the list leaves nothing selected. Case
    // is ignored, so orders finds ORDERS, and the first match wins.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).toUpper() == name.toUpper()) {
            combo->setCurrentIndex(i);
            break;
        }
}

void TDlgSelData::listOutsideTables()
{
    filling_ = true;
    ComboBoxSelTable->clear();
    // Switched off again before connecting, since an error raised by Open would otherwise leave
    // the table box ignored. The old list is already gone by then, so it cannot be taken for
    // tables of the new connection.
    filling_ = false;
    if (destination_.isEmpty())
        return;
    if (!outside_)
        outside_ = std::make_unique<TADOConnection>();
    // The connection object is reused, so it is closed before it gets another connection string.
    outside_->Close();
    outside_->setConnectionString(destination_);
    outside_->Open();
    QStringList names = outside_->TableNames();
    names.sort(Qt::CaseInsensitive);
    filling_ = true;
    ComboBoxSelTable->addItems(names);
    filling_ = false;
    // Marks the table stored for this side if the new list has it. Nothing is saved by this.
    selectTable(side().Data);
}

void TDlgSelData::RadioGroupDataSourscClick()
{
    if (DataSourceIndex() == 1) {
        ButtonSelectLib->setEnabled(true);
        const ExchangeSide s = side();
        // A connection stored for the side takes precedence; without one, the string already held
        // stays in use.
        if (!s.Connection.isEmpty())
            destination_ = s.Connection;
        Editdestination->setText(MaskedConnectionString(destination_));
        listOutsideTables();
        return;
    }
    // Emptying destination_ makes chosen build sides for the library. The stored side itself stays
    // as it is until a table or statement is chosen.
    destination_.clear();
    Editdestination->clear();
    ButtonSelectLib->setEnabled(false);
    if (outside_)
        outside_->Close();
    const QStringList names = LibrarySideTables(*DataMdl->ADOConnection);
    filling_ = true;
    ComboBoxSelTable->clear();
    ComboBoxSelTable->addItems(names);
    filling_ = false;
    selectTable(side().Data);
}

void TDlgSelData::ButtonSelectLibClick()
{
    // A copy is edited, so cancelling leaves destination_ as it was. The outside connection is
    // closed in either case and is opened again by listOutsideTables after a confirmed edit.
    QString text = destination_;
    if (outside_)
        outside_->Close();
    if (!EditConnectionString(text, this))
        return;
    destination_ = text;
    Editdestination->setText(MaskedConnectionString(destination_));
    listOutsideTables();
}

void TDlgSelData::ComboBoxSelTableClick()
{
    if (ComboBoxSelTable->currentIndex() < 0)
        return;
    const QString name = ComboBoxSelTable->currentText();
    // The no-data entry has its meaning only in the library list; an outside table of that name is
    // stored like any other.
    write(DataSourceIndex() == 0 && name == kNoData ? ExchangeSide{} : chosen(name, 0));
    preview(false);
}

void TDlgSelData::CheckBoxUseSQLClick()
{
    // The switch may clear the table selection, which must not be taken for a choice by the user.
    filling_ = true;
    SwitchSideToStatement(ComboBoxSelTable, MemoSQL, CheckBoxUseSQL->isChecked());
    filling_ = false;
}

void TDlgSelData::ButtonAppSQLClick()
{
    if (!CheckBoxUseSQL->isChecked())
        return;
    // Stored before the preview, because preview opens the stored side and not the text in the
    // memo. The parameters of the statement are asked for this time.
    write(chosen(MemoSQL->toPlainText(), 1));
    preview(true);
}

void TDlgSelData::OKBtnClick()
{
    // The memo may have been edited since the last preview, so the statement is stored once more;
    // a table was already stored when it was picked. If storing raises, done is not reached and
    // the dialog is not accepted.
    if (CheckBoxUseSQL->isChecked())
        write(chosen(MemoSQL->toPlainText(), 1));
    done(QDialog::Accepted);
}
