/*
 * Opens the source of an input help and turns its fields into the contents of the dialogs'
 * widgets. Both ways of opening, by table and by statement, go through one shared data set and one
 * shared connection, which are reset first, so opening a source ends the previous one. The field
 * names then fill the key-field and shown-fields lists, and the names checked there become the
 * choices of the replacement chooser. That chooser is a single combo box laid over whichever grid
 * cell is being edited.
 */
#include "inputdesign/help_source.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "core/schema.h"
#include "dataview/grid_input_help.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/sql_text.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

// Gives back the shared help data set closed and without filter or statement, its connection
// closed and pointed at the wanted database. An empty connection string means the one
// ADOConnectionOut uses.
TADODataSet& resetHelpRows(const QString& connection)
{
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    // An ADO connection takes a new connection string only while it is closed.
    if (other.Connected())
        other.Close();
    other.setConnectionString(connection.isEmpty() ? DataMdl->ADOConnectionOut->ConnectionString() : connection);
    TADODataSet& rows = *DataMdl->ADODataSetother;
    rows.Close();
    // A filter left from the previous source could name fields the next one does not have.
    rows.setFiltered(false);
    rows.setFilter(QString());
    rows.setCommandText(QString());
    return rows;
}

}  // namespace

bool IsSelectSource(const QString& text)
{
    // The seventh character has to be a blank, so "select a from b" passes while a table called
    // "SelectList" does not.
    return text.trimmed().left(7).toUpper() == QLatin1String("SELECT ");
}

QStringList OpenHelpSourceTable(const QString& table)
{
    // The node row of that table says which connection holds it (an exact name, bound).
    QString connection;
    TADOQuery& q = *DataMdl->ADOQuery;
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT Connection FROM Template WHERE TableName = :T"));
    q.Parameters.ParamByName(QStringLiteral("T"))->setValue(table);
    q.Open();
    if (!q.IsEmpty())
        connection = q.FieldByName(QStringLiteral("Connection"))->AsString();
    // The lookup query is the data module's shared one, so it is closed as soon as the connection
    // is read. A table without a row in Template leaves the connection empty, which resetHelpRows
    // accepts.
    q.Close();
    TADODataSet& rows = resetHelpRows(connection);
    rows.setCommandText(QStringLiteral("SELECT * FROM ") + BracketName(table));
    rows.Open();
    return HelpFieldNames(rows);
}

bool OpenHelpSourceStatement(const QString& text, TDataSet* own, QStringList& fields)
{
    TADODataSet& rows = resetHelpRows(QString());
    const QString trimmed = text.trimmed();
    const QStringList lines = trimmed.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.first().trimmed().toUpper() == QLatin1String("<SCRIPT>")) {
        QStringList body;
        // Starts after the opening tag and drops closing-tag lines, so the three lines "<script>",
        // "x" and "</script>" run as just "x".
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].trimmed().toUpper() != QLatin1String("</SCRIPT>"))
                body << lines[i];
        // The script gives the help data set its statement.
        DataMdl->RunScript(body.join(QStringLiteral("\r\n")).trimmed());
    } else {
        rows.setCommandText(trimmed);
    }
    // Read back from the data set because both branches leave their statement there. Blank text,
    // or a script that set none, ends here without a message.
    const QString command = rows.CommandText();
    if (command.isEmpty())
        return false;
    // Every value is bound, never written into the statement.
    QList<TDataSet*> lookup{own, DataMdl->Tabledoc};
    if (DataMdl)
        for (int i = 0, n = DataMdl->Node().GetCurDetailTablesCount(); i < n; ++i)
            lookup << DataMdl->FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i));
    // Binding works on the statement as written and looks through the data sets in list order, so
    // the edit's own data set comes before the master and the details.
    BoundHelpStatement bound = BindHelpStatement(command, lookup);
    if (!bound.ok()) {
        // Clears the unbound statement so that the shared data set does not keep it after the
        // refusal.
        rows.setCommandText(QString());
        MessageBox(MissingHelpParameterMessage(bound.missingName), MissingHelpParameterCaption(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (MainFormWidget())
        ::UpdateSQLConstValue(bound.statement, SystemInfo.UserName);
    // The bound text has to be in place before the values, which are applied to the parameters of
    // this command.
    rows.setCommandText(bound.statement.sql);
    ApplyBoundValues(rows.Parameters, bound.statement);
    rows.Open();
    fields = HelpFieldNames(rows);
    return true;
}

QStringList HelpFieldNames(const TDataSet& ds)
{
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields[i]->FieldName();
    return names;
}

void FillHelpFieldLists(QComboBox* keyField, QListWidget* shownFields, const QStringList& names)
{
    keyField->clear();
    keyField->addItems(names);
    // Filling an empty combo box makes Qt select its first entry, so the selection is taken back
    // to keep the key field unchosen.
    keyField->setCurrentIndex(-1);
    shownFields->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, shownFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QStringList CheckedHelpFields(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void CheckHelpField(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            list->item(i)->setCheckState(Qt::Checked);
}

void FillReplacementGrid(QTableWidget* grid, const QStringList& fields)
{
    grid->clearContents();
    // One row more than there are fields, for the titles in row 0: three fields give four rows,
    // and field i stands in row i + 1.
    grid->setRowCount(fields.size() + 1);
    const QBrush fixed = grid->palette().button();
    auto fixedCell = [&](int row, int col, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setBackground(fixed);
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    };
    fixedCell(0, 0, QStringLiteral("被替换字段"));
    fixedCell(0, 1, QStringLiteral("替换字段"));
    for (int i = 0; i < fields.size(); ++i) {
        fixedCell(i + 1, 0, fields[i]);
        grid->setItem(i + 1, 1, new QTableWidgetItem());
    }
}

void PlaceReplacementChooser(QTableWidget* grid, QComboBox* chooser, int col, int row)
{
    QTableWidgetItem* cell = grid->item(row, col);
    if (col != 1 || row < 1 || !cell) {
        chooser->hide();
        return;
    }
    // Moving the chooser changes its index and text, and without the blocker that would reach its
    // handlers as if the user had picked a field.
    const QSignalBlocker quiet(chooser);
    chooser->setGeometry(grid->visualItemRect(cell));
    chooser->setCurrentIndex(chooser->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A cell may hold a text that is not among the entries. findText then gives -1, and the edit
    // text still shows what the cell holds.
    chooser->setEditText(cell->text());
    chooser->show();
}

QString HelpDataSetKey(const TDataSet* ds)
{
    if (!ds)
        return QString();
    // The master is tested first, so it gets its fixed key whatever name it carries as an ADO data
    // set.
    if (DataMdl && ds == DataMdl->Tabledoc)
        return QStringLiteral("(主表)");
    if (const auto* ado = dynamic_cast<const TCustomADODataSet*>(ds))
        return ado->DesignerData;
    return QString();
}

QTableWidget* CreateReplacementGrid(QWidget* parent, int columnWidth, QComboBox*& chooser)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("StringGridFieldsRep"));
    grid->setColumnCount(2);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A child of the viewport, so the cell rectangles used by PlaceReplacementChooser are already
    // in its coordinates.
    chooser = new QComboBox(grid->viewport());
    chooser->setObjectName(QStringLiteral("ComboBoxFieldsRep"));
    chooser->setEditable(true);
    chooser->hide();
    return grid;
}

void FillReplacementChooser(QComboBox* chooser, const QListWidget* shownFields)
{
    // Kept aside because clearing an editable combo box also clears its text.
    const QString text = chooser->currentText();
    const QSignalBlocker quiet(chooser);
    chooser->clear();
    chooser->addItems(CheckedHelpFields(shownFields));
    chooser->setEditText(text);
}

void DropSystemTables(QComboBox* tables)
{
    QStringList names;
    for (int i = 0; i < tables->count(); ++i)
        names << tables->itemText(i);
    const QString current = tables->currentText();
    FilterTableNames(names);
    // An equal count means nothing was removed, and the list and its selection stay untouched.
    if (names.size() == tables->count())
        return;
    const QSignalBlocker quiet(tables);
    tables->clear();
    tables->addItems(names);
    // A current table that was itself removed is not found, which gives -1 and leaves nothing
    // selected.
    tables->setCurrentIndex(current.isEmpty() ? -1 : names.indexOf(current));
}
