#pragma once
// The data module TDataMdl (global DataMdl): the one non-visual container of
// the system. It owns every connection, command and system data set, the open
// node's master data set Tabledoc, the run-time detail data sets and their data
// sources, and the state the record events share.
//
// Its methods are defined in these files:
//   core/data_module.cpp            components, settings, after-open handlers
//   core/data_module_log.cpp        the operation log (AppendLog)
//   core/data_module_detail.cpp     run-time detail data sets and bookmarks
//   core/data_module_events.cpp     record events of Tabledoc and the details
//   core/data_module_rules.cpp      calculation and validation rules
//   core/data_module_sql_rules.cpp  SQL rules
//   core/data_module_sql_proc.cpp   SQL procedure lists of the record events
//   core/data_module_script.cpp     the script engine and RunScript; the
//                                   classes and names scripts see come from
//                                   the script host of the rules layer
//                                   (core/script_host_classes.h)
// It is a QObject, not a widget: tests create it without a main window.
#include "platform/db/ado.h"
#include "platform/db/dataset.h"
#include "platform/editor/code_highlighting.h"
#include "core/sql_text.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class CurrentNode;
class TScriptEngine;
struct TSynCompletionProposal;

class TDataMdl : public QObject {
    Q_OBJECT

public:
    explicit TDataMdl(QObject* parent = nullptr);
    ~TDataMdl() override;

    // ------------------------------------------------------------------
    // Connections (none connected at start)
    // ------------------------------------------------------------------
    TADOConnection* ADOConnection = nullptr;            // the data library
    TADOConnection* ADOConnectionOut = nullptr;         // the open node's data
    TADOConnection* ADOConnectionOther = nullptr;       // other sources
    TADOConnection* ADOConnectionSQLCV = nullptr;       // SQL rules
    TADOConnection* ADOConnectionForSQLProc = nullptr;  // data-set procedures

    // ------------------------------------------------------------------
    // Commands and general data sets
    // ------------------------------------------------------------------
    TADOCommand* ADOCommand = nullptr;            // library statements (no parameter parsing)
    TADOQuery* ADOQuery = nullptr;                // reads of the library
    TADOQuery* ADOQueryTemp = nullptr;            // short-lived reads and writes of system tables
    TADOCommand* ADOCommandOther = nullptr;       // statements on another source
    TADOQuery* ADOQueryOther = nullptr;           // reads of another source
    TADOTable* ADOTableOther = nullptr;           // row copies into another source
    TADOQuery* ADOQueryOut = nullptr;             // reads of the node's source
    TADOCommand* ADOCommandOut = nullptr;         // operation-tree statements (no parameter parsing)
    TADODataSet* ADOQueryOutTemp = nullptr;       // re-reading a saved record
    TADODataSet* ADODataSetother = nullptr;       // rows of an input-help list
    TADOQuery* ADOQuerySQLCV = nullptr;           // SQL-rule statements (no parameter parsing)
    TADOCommand* ADOCommandForSQLProc = nullptr;  // data-set procedure statements
    TADOQuery* ADOQueryAutoExe = nullptr;         // auto-task statements
    TADOQuery* Tabledoc = nullptr;                // the open node's master data

    // ------------------------------------------------------------------
    // System data sets (all on ADOConnection)
    // ------------------------------------------------------------------
    TADOTable* TableTemplate = nullptr;           // "Template"; filtered to "ID=n" it is the current node
    TADOTable* TableInputType = nullptr;          // detail of TemplateSource: InputTypeID -> ID
    TADOTable* TableQRep = nullptr;               // detail of TemplateSource: QuickRepID -> ID
    TADOTable* TableDecision = nullptr;           // detail of TemplateSource: DecisionID -> ID
    TADODataSet* TableSQLRecCV = nullptr;         // the node's SQL rules in ExeSort order
    TADODataSet* ADODataSetUserPower = nullptr;   // the user's power row of the current node
    TADOTable* TableFieldOption = nullptr;        // "FieldOption"
    TADOTable* TableSQLParam = nullptr;           // "SQLParams", detail of DataSourceFieldOption
    TADOTable* ADOTableFieldValueMove = nullptr;  // "FieldValueMove", detail of DataSourceFieldOption
    TADOQuery* ADOQueryLog = nullptr;             // writes SysLog rows
    TADOQuery* ADOQueryAuto = nullptr;            // "SELECT  * FROM AutoExe"
    TADOQuery* TableStru = nullptr;               // structure-editor work table "DocTblStr"

    // ------------------------------------------------------------------
    // Data sources
    // ------------------------------------------------------------------
    TDataSource* TemplateSource = nullptr;
    TDataSource* DocSource = nullptr;
    TDataSource* TblStruSource = nullptr;
    TDataSource* InputTypeSource = nullptr;
    TDataSource* QRepSource = nullptr;
    TDataSource* DecisionSource = nullptr;
    TDataSource* DataSourceFieldOption = nullptr;
    TDataSource* DataSourceSQLParam = nullptr;
    TDataSource* DataSourceFieldValueMove = nullptr;
    TDataSource* DataSourceSQLRecCV = nullptr;
    TDataSource* DataSourceotherhelpinput = nullptr;

    // ------------------------------------------------------------------
    // State shared by the record events
    // ------------------------------------------------------------------
    // Component names of detail data sets posted while their master record
    // was being edited or inserted.
    QStringList PendingDetailPosts;
    // The record copy taken when a record is inserted with Shift held.
    struct TRecordCopy {
        bool Pending = false;
        QVariantList Values;
    } RecordCopy;
    // The snapshot of the record about to be deleted.
    struct TDelRecord {
        bool Held = false;
        QStringList FieldNames;
        QStringList Values;
    } DelRecord;

    // Set by the main window: shows a text in panel 0 of its status bar.
    std::function<void(const QString&)> OnStatusText;

    // The open node's settings: its rule lines and settings trees, read by the
    // record events (core/current_node.h).
    CurrentNode& Node() const { return *node_; }

    // Components owned by the data module, by name (stored and run-time ones).
    QObject* FindComponent(const QString& name) const;

    // ------------------------------------------------------------------
    // After-open handlers and the structure-editor work table
    // ------------------------------------------------------------------
    void TabledocAfterOpen(TDataSet* DataSet);
    void TableAfterOpen(TDataSet* DataSet);
    void TableStruNewRecord(TDataSet* DataSet);
    void TableStruBeforePost(TDataSet* DataSet);
    void TableStruBeforeScroll(TDataSet* DataSet);
    void TableStruPostError(TDataSet* DataSet, EDatabaseError& Error, TDataAction& Action);
    void ADOTableFieldValueMoveBeforeEdit(TDataSet* DataSet);

    // ------------------------------------------------------------------
    // Operation log (core/data_module_log.cpp)
    // ------------------------------------------------------------------
    // Appends one SysLog row; nothing while no library is open. The values
    // of connection-string credentials in Item and Detail are written as
    // "***".
    void AppendLog(const QString& OptionName, const QString& Item, const QString& Detail);

    // ------------------------------------------------------------------
    // Script engine and completion lists (core/data_module_script.cpp)
    // ------------------------------------------------------------------
    // The one script engine, created with the data module.
    TScriptEngine* Script = nullptr;
    // Compiles and runs a script text. Returns after a run (a run-time error
    // has been shown in the "代码异常" box); throws EAbort after a failed
    // compile (its messages have been shown).
    bool RunScript(const QString& ScriptText);
    void ScriptCompImport(TScriptEngine& Sender);
    void ScriptCompile(TScriptEngine& Sender);
    void ScriptExecImport(TScriptEngine& Sender);
    void ScriptExecute(TScriptEngine& Sender);
    // Declares / binds the script names of one window ("FormInput",
    // "FormInputDesign" or "MainForm", recognised by its name).
    void RegisterFormComponents(QObject* Form);
    void BindFormComponents(QObject* Form);
    // Shows the compiler's messages up to the first error and aborts; nothing
    // when there is no error.
    void ShowCompileMessages();

    // The syntax highlighting every script and SQL editor uses
    // (core/data_module_highlighters.cpp).
    TCodeHighlighting SynPas;  // Pascal
    TCodeHighlighting SynSQL;  // SQL

    // Completion lists shared by the script and SQL editors.
    TSynCompletionProposal* SynCompletionProposalObject = nullptr;  // Ctrl+O
    TSynCompletionProposal* SynCompletionProposalpas = nullptr;     // Ctrl+P
    TSynCompletionProposal* SynCompletionProposalSQL = nullptr;     // Ctrl+S
    TSynCompletionProposal* SynCompletionProposalTables = nullptr;  // Ctrl+T
    // Adds the script names of one window to the object list.
    void FillObjectCompletion(QObject* Form);
    // Refills the object list as a script editor does when it is created.
    void FillObjectCompletionList();
    // Replaces the table list with the table names of the library connection.
    void FillTableCompletion();
    void SynCompletionProposalObjectCodeCompletion(QString& Value);
    void SynCompletionProposalpasCodeCompletion(QString& Value);
    void SynCompletionProposalSQLCodeCompletion(QString& Value);


    // Pinyin initials of the Chinese characters of a text (core/pinyin.h).
    QString GetPinyinInitials(const QString& Text) const;
    QString GetPinyinInitial(const QString& Character) const;

    // ------------------------------------------------------------------
    // Calculation and validation rules (core/data_module_rules.cpp,
    // core/record_rules.h). Run while the data set is being edited or
    // inserted; a failed validation shows its box and throws EAbort.
    // ------------------------------------------------------------------
    // The node's rule lines on the current record of Tabledoc.
    void RecordCV();
    // A detail table's own rule lines on the current record of its data set.
    void DetailTableRecordCV(TDataSet* DataSet);
    QString NewString(const QString& Name, const QString& Value, const QString& Text) const;
    // Applies a field function to Field; false when Expression is none.
    bool ExeFunction(const QString& Expression, TField* Field);

    // ------------------------------------------------------------------
    // SQL rules (core/data_module_sql_rules.cpp): the node's rows of
    // RecSQLListCV of one stage ("记录新增后", "记录保存前", "记录保存后",
    // "录入窗口光标转移时", "记录删除前", "记录删除后") whose trigger data set
    // is DataSet, in ExeSort order. A failed validation shows its box and
    // throws EAbort; database and script errors pass through.
    // ------------------------------------------------------------------
    void SQLCVCurRec(TDataSet* DataSet, const QString& Stage);
    // The running calculation: copies its result's first row into the fields
    // of DataSet (nullptr: the data set is not open); Same when DataSet is
    // the firing data set.
    void SQLCCurRec(TDataSet* DataSet, bool Same);
    // Judges the running validation's result; returns only when it passes.
    void SQLVCurRec();
    // Re-reads DataSet's statement until it shows the saved record (at most
    // six reads, 200 ms apart).
    void WaitForSavedRecord(TDataSet* DataSet);
    void TableSQLRecCVAfterScroll(TDataSet* DataSet);
    void TableSQLRecCVBeforePost(TDataSet* DataSet);
    // "(主表)" gives Tabledoc, any other name the open detail data set of that
    // name; nullptr when there is none.
    TDataSet* DataSetOfName(const QString& Name) const;
    // Set by the SQL-rule editor while it is open: its "读取设置" button.
    std::function<void()> OnSQLRuleEditorReload;
    // Automatic posts of SQL calculations that post again and again (a value
    // that never settles) are stopped, with a message, at this depth.
    static constexpr int MaxAutoPostDepth = 10;

    // ------------------------------------------------------------------
    // SQL procedure lists of the record events (core/data_module_sql_proc.cpp)
    // ------------------------------------------------------------------
    // Runs a list on the firing data set's database; markers take the values
    // of the record's fields (then Tabledoc's, then the detail data sets').
    void ExeSQLProcList(TDataSet* DataSet, const QString& List);
    void ExeSQLProc(TDataSet* DataSet, const QString& Statement);
    // The SQL rules' runner: on the node's connection through ADOQuerySQLCV;
    // while DelRecord is held the firing data set's values come from it.
    void ExeCVSQLProcList(TDataSet* DataSet, const QString& List);
    void ExeCVSQLProc(TDataSet* DataSet, const QString& Statement);

    // ------------------------------------------------------------------
    // Run-time detail data sets (core/data_module_detail.cpp)
    // ------------------------------------------------------------------
    // Creates and opens the detail data set of detail table Name with its
    // data source; on an open error both are freed and the error is passed on.
    TADODataSet* AddNewTable(const QString& Name, const QString& ConnectionString, const QString& MasterFields,
                             const QString& IndexFieldNames);
    // "DetailTable" + ClassName + the smallest free number.
    QString GetControlName(const QString& ClassName) const;
    // Writes pending changes, closes and frees the detail data set of Name and
    // its data source. When the final batch update fails, the error is shown
    // and the data set stays (false), so that the node stays open and the
    // changes are not lost. True when freed or when there is none.
    bool DelDetailTable(const QString& Name);
    // Every run-time detail data set, in component order.
    QList<TADODataSet*> DetailDataSets() const;
    TADODataSet* FindDetailAdoTable(const QString& Name) const;
    TDataSource* GetDetailDataSource(const QString& Name) const;
    TDataSource* GetDetailDataSourceOfDataSet(TDataSet* DataSet) const;
    // The cascade delete of the linked rows of detail tables marked AutoMDO.
    void DetailTableMDDelete(TDataSource* MasterSource);
    // The statement of a detail table with the master record's values bound
    // (a null master field binds SQL NULL).
    BoundSql BindMasterParams(const QString& Text) const;
    int MyGetBookmark(TDataSet* DataSet) const;
    bool MyGotoBookmark(TDataSet* DataSet, int Bookmark);

    // ------------------------------------------------------------------
    // Record events of Tabledoc and of the detail data sets
    // (core/data_module_events.cpp). Each save or delete runs the node's
    // rules, SQL rules, change log and procedures in a fixed order; a refusal
    // (EAbort) or an error cancels it and leaves the record as it was. The
    // writes of one save or delete go to the database in one transaction
    // where they share the data set's session; its change-log rows are
    // written once it succeeded.
    // ------------------------------------------------------------------
    void TabledocBeforeOpen(TDataSet* DataSet);
    void TableDocAfterClose(TDataSet* DataSet);
    void TabledocBeforeInsert(TDataSet* DataSet);
    void TableDocBeforePost(TDataSet* DataSet);
    void TabledocAfterPost(TDataSet* DataSet);
    void TableBeforeDelete(TDataSet* DataSet);
    void TabledocAfterDelete(TDataSet* DataSet);
    void DetailTableBeforeInsert(TDataSet* DataSet);
    // After insert of Tabledoc and of every detail data set.
    void TabledocAfterInsert(TDataSet* DataSet);
    void DetailTableBeforeEdit(TDataSet* DataSet);
    void DetailTableBeforePost(TDataSet* DataSet);
    // The rules, zero fill, SQL rules and change log of a detail record.
    void TAdoTableBeforePost(TDataSet* DataSet);
    void DetailTableAfterPost(TDataSet* DataSet);
    void DetailTableBeforeDelete(TDataSet* DataSet);
    void DetailTableAfterDelete(TDataSet* DataSet);
    void DetailTableBeforeOpen(TDataSet* DataSet);
    void DetailTableAfterClose(TDataSet* DataSet);
    // After scroll of Tabledoc and of every detail data set: clears the
    // change marks and refills the details whose statements take the
    // master's values.
    void TableAfterScroll(TDataSet* DataSet);
    // The change event of every field: sets its change mark (Tag 1).
    void FieldChange(TField* Sender);
    // Posts an edit of Tabledoc and writes every writable detail data set.
    bool TableSave();
    // Re-reads the named data sets ("(主表)" or a detail table's name) after
    // RefreshWaitMs, keeping their current record. A data set being edited
    // is not re-read (that would drop the edit); unknown names are passed over.
    void DataSetRefresh(const QStringList& Names);
    // True when Lines holds no name, or names (exactly) a field of DataSet
    // whose change mark is set.
    bool CheckModify(TDataSet* DataSet, const QString& Lines) const;
    // The field formats (edit masks, display formats) of the node's grid
    // style for detail table T ("(主表)" for Tabledoc) given to the fields.
    void ApplyFieldFormats(TDataSet* DataSet, const QString& T);
    // The wait before a refresh, in milliseconds.
    int RefreshWaitMs = 4000;
    // Whether the left Shift key is down (an insert then copies the current
    // record); the keyboard's state unless set.
    std::function<bool()> LeftShiftDown;
    // Set by an open input window: a record was posted or is about to be
    // deleted, or a procedure has run; the window's grid sums are stale.
    std::function<void()> OnNeedRefreshSums;

    // Disconnects every connection and closes every data set of the module
    // (used when a library closes).
    void CloseAll();

private:
    std::unique_ptr<CurrentNode> node_;
    // Re-reads a data set keeping its current record (its pending batch
    // changes written first).
    void ReopenKeepingPlace(TDataSet* DataSet);
    // Refills a detail data set's statement from the master record and
    // reopens it.
    void RefillDetailStatement(TADODataSet* DataSet);
    // Sets a detail data set's statement: its DesignerData with the master
    // record's values bound.
    void fillDetailStatement(TADODataSet* DataSet);
    // The transaction of a save or delete in progress, per firing data set
    // (nested saves nest as savepoints).
    struct RecordWrite {
        struct LogRow {
            QString option, item, detail;
        };
        QPointer<TDataSet> dataSet;
        QPointer<TADOConnection> connection;
        bool began = false;     // a transaction level was opened on connection
        QList<LogRow> logRows;  // written when the outermost write succeeded
        QList<QPointer<TDataSet>> written;  // data sets whose writes it holds
    };
    std::vector<std::unique_ptr<RecordWrite>> recordWrites_;
    // The write scope of Tabledoc and of every detail data set: the
    // transaction begun, the before-event and the write run, a batch data
    // set's change written and the transaction committed (its change-log
    // rows then written), then the after-event; anything that throws before
    // the commit rolls it back.
    void recordWriteScope(TDataSet* DataSet, const std::function<void()>& write, const std::function<void()>& after);
    void beginRecordWrite(TDataSet* DataSet);
    void commitRecordWrite(TDataSet* DataSet);
    void rollbackRecordWrite(TDataSet* DataSet);
    void rollbackRecordWriteAt(size_t index);
    int recordWriteIndex(TDataSet* DataSet) const;
    void queueRecordLog(TDataSet* DataSet, const QString& OptionName, const QString& Item, const QString& Detail);
    // The change-log row of a save ("记录修改" or "记录增加") when logging is on.
    void queueSaveLog(TDataSet* DataSet);
    // A batch data set's pending change written, then the transaction
    // committed.
    void writeBatchAndCommit(TDataSet* DataSet);
    void runDeleteSteps(TDataSet* DataSet, bool hasProcedure, const QString& procedure, bool procedureFirst,
                        const QStringList& refresh);
    void finishDelete(TDataSet* DataSet);
    void noteWritten(TDataSet* DataSet);
    // Binds the record events of Tabledoc (at creation).
    void bindTabledocEvents();

    struct SQLRule;
    QList<SQLRule> nodeSQLRules() const;
    const SQLRule* currentSQLRule_ = nullptr;
    QString currentSQLStage_;
    int autoPostDepth_ = 0;

    void createComponents();
    // "当前记录数 n" in the status bar for the rows of Tabledoc read so far.
    void showTabledocRecordCount();
    void createScriptEngine();
    void createHighlighters();
    void destroyScriptEngine();
    // Names of the data module's data sets scripts see, in component order.
    QList<QObject*> scriptDataSets() const;
    bool importsRegistered_ = false;
};

extern TDataMdl* DataMdl;

// The data module (global DataMdl), created after the main window and freed
// after it.
void CreateDataModule();
void FreeDataModule();

// A column of the current node's row (TableTemplate filtered to the node):
// null when no library is open, no row is current, or the column is missing
// or NULL.
QVariant CurrentTemplateValue(const QString& column);
// The same as text (empty for NULL).
QString CurrentTemplateText(const QString& column);
// Writes columns of the current node's row (an edit and post of that row; a
// null value writes NULL). A refused post leaves the row as it was and
// reaches the caller; EDatabaseError when no node row is current.
void WriteCurrentTemplateColumns(const QList<QPair<QString, QVariant>>& columns);

// The text with the value of every credential property ("User ID", "UID",
// "Password", "PWD", "Jet OLEDB:Database Password") replaced by "***".
QString RedactCredentials(const QString& text);
