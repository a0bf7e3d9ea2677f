#pragma once
// The work area in which the input help of one field is set up, shared by
// the input-help dialog of the main grid and the detail-table dialog: the
// help source (a table, or an SQL statement), the help field, the source
// fields shown in the pick list and the replacement grid (which field of the
// record gets which source field), with the combo laid over its second
// column. The source is opened in DataMdl->ADODataSetother on
// DataMdl->ADOConnectionOther.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class DropDownComboBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class TCodeEditor;
class TDataSet;

class TInputHelpSourcePanel : public QWidget {
    Q_OBJECT
public:
    // The labels the two dialogs give the controls.
    struct Captions {
        QString sql;
        QString helpField;
        QString replaceGrid;
    };
    TInputHelpSourcePanel(QWidget* parent, const Captions& captions);

    QComboBox* ComboBoxSelTable = nullptr;     // "信息表:"
    TCodeEditor* EditSQL = nullptr;          // "SQL:"
    QPushButton* ButtonUseSQL = nullptr;       // "▼"
    QComboBox* ComboBoxSelField = nullptr;     // "推测字段："
    QListWidget* CheckListBoxFields = nullptr; // "附带字段："
    QTableWidget* StringGridFieldsRep = nullptr;  // "被替换字段" | "替换字段"
    DropDownComboBox* ComboBoxFieldsRep = nullptr;
    QPushButton* ButtonSaveCurFieldHlp = nullptr;  // "保存当前辅助"
    QPushButton* ButtonRemoveHlp = nullptr;        // "撤销当前辅助"

    // The owner's handlers of the user's actions.
    std::function<void()> OnSelTableChange;
    std::function<void()> OnUseSql;
    std::function<void()> OnSaveHelp;
    std::function<void()> OnRemoveHelp;

    // The selected cell of the replacement grid: column and row counted as
    // the grid shows them, the header row being row 0.
    int SelCol = 1;
    int SelRow = 1;

    // The help tables offered (the caller takes the system tables out); none chosen.
    void SetTables(const QStringList& names);
    QString ChosenTable() const;
    // Chooses the item equal to `name` (exact); false, with none chosen, when
    // there is none. The change handler does not run.
    bool ChooseTable(const QString& name);
    void ClearTableChoice();
    QString Sql() const;
    void SetSql(const QString& sql);

    // Fields of the opened source: the help-field list and the check list.
    void SetSourceFields(const QStringList& fields);
    QString HelpField() const;
    // Chooses the help field (exact) and ticks it; nothing when it is not listed.
    void ChooseHelpField(const QString& field);
    void TickField(const QString& field);
    QStringList TickedFields() const;

    // The replacement grid: one row per field, field names in the first
    // column; the second column is emptied unless `keepSecond`.
    void SetReplaceRows(const QStringList& fields, bool keepSecond);
    // Only the header row and one empty row.
    void CutReplaceRows();
    void ClearSecondColumn();
    // The row whose first column is `field` gets `by` in the second.
    void SetReplacement(const QString& field, const QString& by);
    // Every row: (first column, second column), in order.
    QList<QPair<QString, QString>> ReplaceRows() const;
    // Selecting a cell (as a click does): it becomes the selected cell and
    // the combo moves over it when it is in the second column.
    void SelectCell(int col, int row);
    // The combo's items: the ticked fields.
    void RebuildReplaceCombo();
    // Choosing an item of the combo writes it into the selected cell.
    void ReplaceComboChosen(const QString& text);

    // Clears the help source: no table, no SQL, no help field, no fields.
    void ClearWorkArea();
    // What removing a field's help clears: no table and no help field
    // chosen, no source fields, the second grid column empty.
    void ClearForRemoval();

    // Opens a help table on the connection the information tree gives it
    // (a node showing that table with its own connection), else on
    // `defaultConnection`; fills the field lists.
    void OpenHelpTable(const QString& table, const QString& defaultConnection);
    // Opens the help SQL (trimmed in the editor) on `connection`, each
    // parameter bound to the field of that name in the current record of the
    // first data set of `lookup` that has it. A parameter none has shows its
    // message; nothing is opened then and false is returned.
    bool OpenHelpSql(const QString& connection, const QList<TDataSet*>& lookup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeReplaceCombo();
    void prepareSource(const QString& connection);
};

// The connection of a help table as the information tree knows it: the
// Connection of the first node (by ID) whose TableName equals `table` (case
// ignored), empty when there is none or it has none.
QString HelpTableConnectionFromTree(const QString& table);
