/*
 * Builds the panel where a field's input help is edited, and opens the help source that fills its
 * lists. Opening a table or an SQL statement passes the source's field names to SetSourceFields;
 * ticked fields become the choices of the combo over the replacement grid, and a choice is written
 * into the selected grid cell. SelCol and SelRow tie grid and combo together, so code that changes
 * cells or ticks must leave the combo matching them. Saving, removing and reacting to a table
 * choice are left to the owner's handlers. The source runs on the data module's shared connection
 * and data set, so opening one closes whatever was open there.
 */
#include "dataview/input_help_panel.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "dataview/drop_down_combo.h"
#include "dataview/grid_input_help.h"
#include "dataview/node_settings_ui.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/editor/code_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Only the first matching row is read. If its Connection is blank, the result is empty even when a
// later node for the same table has one, and OpenHelpTable then uses its default.
QString HelpTableConnectionFromTree(const QString& table)
{
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(QStringLiteral("SELECT [Connection] FROM [Template] WHERE UPPER([TableName]) = UPPER(:N) ORDER BY [ID]"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(table);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields[0]->AsString();
}

TInputHelpSourcePanel::TInputHelpSourcePanel(QWidget* parent, const Captions& captions) : QWidget(parent)
{
    setObjectName(QStringLiteral("InputHelpSourcePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* source = new QGroupBox(QStringLiteral("参考数据源"), this);
    source->setObjectName(QStringLiteral("GroupBoxSource"));
    auto* sourceLayout = new QGridLayout(source);
    sourceLayout->addWidget(new QLabel(QStringLiteral("信息表:"), source), 0, 0);
    ComboBoxSelTable = new QComboBox(source);
    ComboBoxSelTable->setObjectName(QStringLiteral("ComboBoxSelTable"));
    sourceLayout->addWidget(ComboBoxSelTable, 0, 1, 1, 2);
    sourceLayout->addWidget(new QLabel(captions.sql, source), 1, 0, Qt::AlignTop);
    EditSQL = CreateSqlEditor(source, "EditSQL", false);
    EditSQL->setMinimumHeight(60);
    sourceLayout->addWidget(EditSQL, 1, 1);
    ButtonUseSQL = new QPushButton(QStringLiteral("▼"), source);
    ButtonUseSQL->setObjectName(QStringLiteral("ButtonUseSQL"));
    ButtonUseSQL->setFixedWidth(28);
    sourceLayout->addWidget(ButtonUseSQL, 1, 2, Qt::AlignTop);
    sourceLayout->setColumnStretch(1, 1);
    layout->addWidget(source);

    auto* lower = new QGridLayout;
    lower->addWidget(new QLabel(captions.helpField, this), 0, 0);
    ComboBoxSelField = new QComboBox(this);
    ComboBoxSelField->setObjectName(QStringLiteral("ComboBoxSelField"));
    lower->addWidget(ComboBoxSelField, 1, 0);
    lower->addWidget(new QLabel(QStringLiteral("附带字段："), this), 2, 0);
    CheckListBoxFields = new QListWidget(this);
    CheckListBoxFields->setObjectName(QStringLiteral("CheckListBoxFields"));
    lower->addWidget(CheckListBoxFields, 3, 0);
    lower->addWidget(new QLabel(captions.replaceGrid, this), 0, 1);
    StringGridFieldsRep = new QTableWidget(1, 2, this);
    StringGridFieldsRep->setObjectName(QStringLiteral("StringGridFieldsRep"));
    StringGridFieldsRep->setHorizontalHeaderLabels({QStringLiteral("被替换字段"), QStringLiteral("替换字段")});
    StringGridFieldsRep->verticalHeader()->hide();
    StringGridFieldsRep->horizontalHeader()->setStretchLastSection(true);
    StringGridFieldsRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridFieldsRep->setSelectionMode(QAbstractItemView::SingleSelection);
    lower->addWidget(StringGridFieldsRep, 1, 1, 3, 1);
    // The combo is a child of the grid's viewport because visualItemRect gives viewport
    // coordinates; with another parent it would sit beside its cell.
    ComboBoxFieldsRep = new DropDownComboBox(StringGridFieldsRep->viewport());
    ComboBoxFieldsRep->setObjectName(QStringLiteral("ComboBoxFieldsRep"));
    ComboBoxFieldsRep->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSaveCurFieldHlp = new QPushButton(QStringLiteral("保存当前辅助"), this);
    ButtonSaveCurFieldHlp->setObjectName(QStringLiteral("ButtonSaveCurFieldHlp"));
    ButtonRemoveHlp = new QPushButton(QStringLiteral("撤销当前辅助"), this);
    ButtonRemoveHlp->setObjectName(QStringLiteral("ButtonRemoveHlp"));
    buttons->addWidget(ButtonSaveCurFieldHlp);
    buttons->addWidget(ButtonRemoveHlp);
    lower->addLayout(buttons, 4, 0, 1, 2);
    lower->setColumnStretch(1, 1);
    lower->setRowStretch(3, 1);
    layout->addLayout(lower, 1);
    // Creates the cell items of the first row. It needs the combo to exist already, since
    // SetReplaceRows ends by placing it.
    CutReplaceRows();

    // The handler members are read at the moment of the click, so the owner may assign or replace
    // them after construction. An unset handler does nothing.
    auto call = [](const std::function<void()>& f) {
        if (f)
            GuardedCall(f);
    };
    // QComboBox::activated fires only for a choice made by the user, so choosing a table from code
    // does not run the owner's handler.
    connect(ComboBoxSelTable, &QComboBox::activated, this, [this, call] { call(OnSelTableChange); });
    connect(ButtonUseSQL, &QPushButton::clicked, this, [this, call] { call(OnUseSql); });
    connect(ButtonSaveCurFieldHlp, &QPushButton::clicked, this, [this, call] { call(OnSaveHelp); });
    connect(ButtonRemoveHlp, &QPushButton::clicked, this, [this, call] { call(OnRemoveHelp); });
    // The chosen help field is ticked as well; the tick of a previously chosen one stays.
    connect(ComboBoxSelField, &QComboBox::activated, this, [this] { TickField(HelpField()); });
    connect(CheckListBoxFields, &QListWidget::itemChanged, this, [this] { RebuildReplaceCombo(); });
    // The widget counts data rows from 0 while SelRow counts the header as 0, so a click in the
    // first data row arrives as row 0 and is stored as 1. With no current cell the signal gives
    // -1, which becomes 0 and hides the combo.
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { SelectCell(col, row + 1); });
    ComboBoxFieldsRep->OnDropDown = [this] { RebuildReplaceCombo(); };
    connect(ComboBoxFieldsRep, &QComboBox::activated, this,
            [this](int i) { ReplaceComboChosen(ComboBoxFieldsRep->itemText(i)); });
    StringGridFieldsRep->viewport()->installEventFilter(this);
}

// The visibility test keeps a repaint from bringing back a combo hidden because the selection is
// in the first column. The event is passed on, so the grid still paints itself.
bool TInputHelpSourcePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The combo follows its cell when the grid scrolls or resizes.
    if (watched == StringGridFieldsRep->viewport() &&
        (event->type() == QEvent::Paint || event->type() == QEvent::Resize) && ComboBoxFieldsRep->isVisible())
        placeReplaceCombo();
    return QWidget::eventFilter(watched, event);
}

void TInputHelpSourcePanel::SetTables(const QStringList& names)
{
    SetComboItems(ComboBoxSelTable, names);
}

QString TInputHelpSourcePanel::ChosenTable() const
{
    return ComboBoxSelTable->currentIndex() >= 0 ? ComboBoxSelTable->currentText() : QString();
}

bool TInputHelpSourcePanel::ChooseTable(const QString& name)
{
    return SelectComboText(ComboBoxSelTable, name) >= 0;
}

void TInputHelpSourcePanel::ClearTableChoice()
{
    const QSignalBlocker block(ComboBoxSelTable);
    ComboBoxSelTable->setCurrentIndex(-1);
}

QString TInputHelpSourcePanel::Sql() const
{
    return EditSQL->text();
}

void TInputHelpSourcePanel::SetSql(const QString& sql)
{
    EditSQL->setText(sql);
}

void TInputHelpSourcePanel::SetSourceFields(const QStringList& fields)
{
    SetComboItems(ComboBoxSelField, fields);
    // Making each item checkable and setting its state would emit itemChanged and rebuild the
    // replacement combo every time. Signals stay blocked and one rebuild follows at the end, when
    // nothing is ticked and the combo becomes empty.
    const QSignalBlocker block(CheckListBoxFields);
    CheckListBoxFields->clear();
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(f, CheckListBoxFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    RebuildReplaceCombo();
}

QString TInputHelpSourcePanel::HelpField() const
{
    return ComboBoxSelField->currentIndex() >= 0 ? ComboBoxSelField->currentText() : QString();
}

void TInputHelpSourcePanel::ChooseHelpField(const QString& field)
{
    if (SelectComboText(ComboBoxSelField, field) >= 0)
        TickField(field);
}

// Ticks the first item whose text matches exactly, case included. A real change of state emits
// itemChanged, which rebuilds the replacement combo; an item already ticked changes nothing.
void TInputHelpSourcePanel::TickField(const QString& field)
{
    for (int i = 0; i < CheckListBoxFields->count(); ++i)
        if (CheckListBoxFields->item(i)->text() == field) {
            CheckListBoxFields->item(i)->setCheckState(Qt::Checked);
            return;
        }
}

QStringList TInputHelpSourcePanel::TickedFields() const
{
    QStringList out;
    for (int i = 0; i < CheckListBoxFields->count(); ++i)
        if (CheckListBoxFields->item(i)->checkState() == Qt::Checked)
            out << CheckListBoxFields->item(i)->text();
    return out;
}

// The second column is kept by row position, not by field name. With rows A/X and B/Y, passing B,
// C and keepSecond gives B/X and C/Y; a third field would get an empty second cell.
void TInputHelpSourcePanel::SetReplaceRows(const QStringList& fields, bool keepSecond)
{
    // Read before the row count changes, because shrinking the grid deletes the items of the
    // dropped rows.
    QStringList second;
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        const QTableWidgetItem* cell = StringGridFieldsRep->item(r, 1);
        second << (cell ? cell->text() : QString());
    }
    const QSignalBlocker block(StringGridFieldsRep);
    // At least one row remains even for an empty list, so the combo has a cell to lie on; value(r)
    // then supplies an empty name.
    StringGridFieldsRep->setRowCount(qMax(1, int(fields.size())));
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        auto* first = new QTableWidgetItem(fields.value(r));
        first->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGridFieldsRep->setItem(r, 0, first);
        auto* by = new QTableWidgetItem(keepSecond ? second.value(r) : QString());
        by->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGridFieldsRep->setItem(r, 1, by);
    }
    // Grid signals are blocked here, so no selection change arrives and the selected cell is set
    // by hand to the second column of the first data row.
    SelCol = 1;
    SelRow = 1;
    placeReplaceCombo();
}

void TInputHelpSourcePanel::CutReplaceRows()
{
    SetReplaceRows({}, false);
}

void TInputHelpSourcePanel::ClearSecondColumn()
{
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r)
        if (QTableWidgetItem* cell = StringGridFieldsRep->item(r, 1))
            cell->setText(QString());
    placeReplaceCombo();
}

// Only the first row with that field is changed, and an unknown field is ignored. The combo is not
// updated here; while it is visible, the repaint caused by the new text does that through
// eventFilter.
void TInputHelpSourcePanel::SetReplacement(const QString& field, const QString& by)
{
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        const QTableWidgetItem* first = StringGridFieldsRep->item(r, 0);
        if (first && first->text() == field) {
            if (QTableWidgetItem* cell = StringGridFieldsRep->item(r, 1))
                cell->setText(by);
            return;
        }
    }
}

// Rows without a replacement are included, as is the blank row left by CutReplaceRows, which comes
// back as a pair of empty strings.
QList<QPair<QString, QString>> TInputHelpSourcePanel::ReplaceRows() const
{
    QList<QPair<QString, QString>> out;
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        const QTableWidgetItem* first = StringGridFieldsRep->item(r, 0);
        const QTableWidgetItem* second = StringGridFieldsRep->item(r, 1);
        out.append({first ? first->text() : QString(), second ? second->text() : QString()});
    }
    return out;
}

void TInputHelpSourcePanel::SelectCell(int col, int row)
{
    SelCol = col;
    SelRow = row;
    placeReplaceCombo();
}

// Lays the combo over the selected cell and chooses the cell's text in it. A selection in the
// first column, on the header or past the last row has no cell to cover, so the combo is hidden.
void TInputHelpSourcePanel::placeReplaceCombo()
{
    QTableWidgetItem* cell = SelCol == 1 && SelRow >= 1 ? StringGridFieldsRep->item(SelRow - 1, 1) : nullptr;
    if (!cell) {
        ComboBoxFieldsRep->hide();
        return;
    }
    ComboBoxFieldsRep->setGeometry(StringGridFieldsRep->visualItemRect(cell));
    SelectComboText(ComboBoxFieldsRep, cell->text());
    ComboBoxFieldsRep->show();
}

// Refills the items and then chooses the cell's text again, since the refill loses the choice.
// Unticking a field removes it from the combo, but cells that already hold it keep their text.
void TInputHelpSourcePanel::RebuildReplaceCombo()
{
    SetComboItems(ComboBoxFieldsRep, TickedFields());
    if (QTableWidgetItem* cell = SelCol == 1 && SelRow >= 1 ? StringGridFieldsRep->item(SelRow - 1, 1) : nullptr)
        SelectComboText(ComboBoxFieldsRep, cell->text());
}

void TInputHelpSourcePanel::ReplaceComboChosen(const QString& text)
{
    if (QTableWidgetItem* cell = SelCol == 1 && SelRow >= 1 ? StringGridFieldsRep->item(SelRow - 1, 1) : nullptr)
        cell->setText(text);
}

// The replacement grid keeps its rows and both columns; only the combo's choices are emptied.
void TInputHelpSourcePanel::ClearWorkArea()
{
    ClearTableChoice();
    SetSql(QString());
    SetComboItems(ComboBoxSelField, {});
    const QSignalBlocker block(CheckListBoxFields);
    CheckListBoxFields->clear();
    RebuildReplaceCombo();
}

// Unlike ClearWorkArea, this leaves the SQL text and the items of the help-field list in place and
// only drops the choice.
void TInputHelpSourcePanel::ClearForRemoval()
{
    ClearTableChoice();
    {
        const QSignalBlocker block(ComboBoxSelField);
        ComboBoxSelField->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(CheckListBoxFields);
        CheckListBoxFields->clear();
    }
    // The cells are emptied before the rebuild so that the combo chooses its item from the emptied
    // cell, not from the old text.
    ClearSecondColumn();
    RebuildReplaceCombo();
}

// Leaves the shared connection and data set closed and ready; the callers set the command and open
// it.
void TInputHelpSourcePanel::prepareSource(const QString& connection)
{
    TDataMdl& dm = *DataMdl;
    // ADO does not accept a new connection string while the connection is open.
    if (dm.ADOConnectionOther->Connected())
        dm.ADOConnectionOther->Close();
    dm.ADOConnectionOther->setConnectionString(connection);
    TADODataSet& rows = *dm.ADODataSetother;
    rows.Close();
    // A filter left from the previous source could name fields the new one lacks, or hide its
    // rows.
    rows.setFiltered(false);
    rows.setFilter(QString());
}

// The SQL text is emptied first, so the panel describes either a table or a statement. If opening
// throws, the field lists still show the previous source.
void TInputHelpSourcePanel::OpenHelpTable(const QString& table, const QString& defaultConnection)
{
    SetSql(QString());
    const QString own = HelpTableConnectionFromTree(table);
    prepareSource(own.isEmpty() ? defaultConnection : own);
    TADODataSet& rows = *DataMdl->ADODataSetother;
    // Drops parameters left by an earlier help statement; a plain table takes none.
    rows.Parameters.Clear();
    rows.setCommandText(table);
    rows.Open();
    SetSourceFields(rows.FieldNames());
}

// Parameters are bound before the shared data set is touched, so when one is missing the open
// source and the field lists stay as they were, and only the trimming of the SQL text remains.
bool TInputHelpSourcePanel::OpenHelpSql(const QString& connection, const QList<TDataSet*>& lookup)
{
    const QString sql = Sql().trimmed();
    SetSql(sql);
    const BoundHelpStatement bound = BindHelpStatement(sql, lookup);
    if (!bound.ok()) {
        MessageBox(MissingHelpParameterMessage(bound.missingName), MissingHelpParameterCaption(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    prepareSource(connection);
    TADODataSet& rows = *DataMdl->ADODataSetother;
    rows.Parameters.Clear();
    // The bound form of the statement is run while the editor keeps the text as typed. The values
    // are applied after the command is set and before Open, which needs them.
    rows.setCommandText(bound.statement.sql);
    ApplyBoundValues(rows.Parameters, bound.statement);
    rows.Open();
    SetSourceFields(rows.FieldNames());
    return true;
}
