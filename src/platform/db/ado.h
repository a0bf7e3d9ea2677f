#pragma once
// ADO-style connections, commands, queries, tables and data sets over
// SQLite (the Jet providers), PostgreSQL and ODBC.
//
//   TADOConnection conn;
//   conn.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Lib.Qel");
//   conn.Open();
//   TADOQuery q;
//   q.setConnection(&conn);
//   q.SQL.setText("SELECT * FROM Template WHERE ID=:ID");
//   q.Parameters.ParamByName("ID")->setValue(3);
//   q.Open();
//   q.Edit(); q.FieldByName("Name")->setAsString("x"); q.Post();   // written at once
#include "platform/db/connection_string.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_params.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace qdb {
class Driver;
struct Dialect;
}

class TADOConnection;

// A column of a table as the database's catalogue describes it.
struct TTableColumnInfo {
    QString Name;
    QString DeclaredType;  // as the catalogue reads it
    bool PrimaryKey = false;
    bool AutoInc = false;  // an identity / auto-number
    bool NotNull = false;
    QString DefaultValue;  // the default expression in the database's SQL, empty when none
};

enum TConnectOption { coConnectUnspecified, coAsyncConnect };

// A named property of a connection ("User ID", "Password", "Data Source"...).
class TConnectionProperty {
public:
    TConnectionProperty(TADOConnection* c, QString name) : c_(c), name_(std::move(name)) {}
    QString Value() const;
    void setValue(const QString& value);
    QString Name() const { return name_; }

private:
    TADOConnection* c_;
    QString name_;
};

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject* owner = nullptr);
    ~TADOConnection() override;

    QString Name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    // Setting the string of an open connection closes it first.
    QString ConnectionString() const { return cs_.text(); }
    void setConnectionString(const QString& text);
    QString Provider() const { return cs_.value(QStringLiteral("Provider")); }
    void setProvider(const QString& provider);
    // Properties by name; "UID"/"PWD" are the same as "User ID"/"Password".
    QString PropertyValue(const QString& name) const { return cs_.value(name); }
    void setPropertyValue(const QString& name, const QString& value);
    TConnectionProperty Properties(const QString& name) { return TConnectionProperty(this, name); }

    // Asks for user name and password through the dialog service on Open.
    bool LoginPrompt = false;
    // Called instead of the login dialog when set; false cancels.
    std::function<bool(TADOConnection*, QString& user, QString& password)> OnLogin;
    int CommandTimeout = 30;      // seconds
    int ConnectionTimeout = 15;   // seconds
    // Connections of this process that set ShareSession and have equal
    // connection strings use one database session: a transaction begun on
    // one of them takes in the statements of all, and none waits for
    // another's lock on the same file. Set it before Open.
    bool ShareSession = false;
    TConnectMode Mode = cmUnknown;
    // Yes/no columns read a stored null as null, also on the embedded
    // library whose flags otherwise read null as false: for copies that must
    // keep every value as stored. Set it before Open.
    bool KeepNullFlags = false;
    bool KeepConnection = true;
    int Tag = 0;
    std::function<void(TADOConnection*)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // With coAsyncConnect, Open starts connecting in the background and
    // returns at once; Connected() turns true when it succeeded, and
    // LastConnectError() tells why it did not. Anything that needs the
    // connection waits for it (and connects again, reporting errors, when the
    // background connect failed).
    TConnectOption ConnectOptions = coConnectUnspecified;
    void Open();
    void Open(const QString& user, const QString& password);
    void Close();
    bool Connected() const;
    void setConnected(bool on) { on ? Open() : Close(); }
    QString LastConnectError() const { return lastConnectError_; }
    // Connects now when not connected (waiting for a background connect).
    void ensureConnected();

    // Runs a statement (the system's DDL is translated for the provider).
    // Values go as named parameters for ":Name" markers in the text.
    // Returns the rows affected (-1 when the provider does not say).
    int Execute(const QString& sql, const SqlParams& params = {});

    // Table names: user tables only unless systemTables.
    void GetTableNames(QStringList& list, bool systemTables = false);
    QStringList TableNames(bool systemTables = false);
    void GetFieldNames(const QString& table, QStringList& list);
    // The table's columns with their keys and defaults, in table order.
    QList<TTableColumnInfo> TableColumns(const QString& table);
    // After rows were written with their own auto-numbers (a copy that keeps
    // them), the column's counter is moved past the highest value, so the
    // next new row does not take a number already used. Names as written in
    // the system's statements ("[T]" folds on PostgreSQL as CREATE did).
    void MoveAutoNumberPast(const QString& table, const QString& column);

    // Transactions. BeginTrans returns the nesting level: inside an open
    // transaction (of this connection or of one sharing its session) it sets
    // a savepoint, which the next CommitTrans releases and the next
    // RollbackTrans rolls back to.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;
    // Begins a write transaction, waiting up to `waitMs` while another user's
    // change holds the library; `waiting` is called now and then during the
    // wait (milliseconds waited so far). Throws EDatabaseBusy when the wait
    // runs out.
    void BeginTransWaiting(int waitMs, const std::function<void(int elapsedMs)>& waiting);
    // True when the library can only be read (its file or folder is read-only).
    bool ReadOnly() const;
    // The server dropped the connection; the next statement connects again.
    bool ConnectionLost() const;
    // The state of the data now: two equal stamps taken while the
    // connection stayed open mean that nothing changed in between (no row,
    // no table, through this connection or any other). Empty when closed or
    // when the provider cannot tell.
    std::optional<std::array<qint64, 4>> ChangeStamp();

    // Data sets and commands using this connection.
    int DataSetCount() const;
    TDataSet* DataSets(int i) const;

    // --- layer internals ---
    qdb::Driver& driver();            // throws when closed
    const qdb::Dialect& dialect();
    // For messages: provider and place, never a password.
    QString describe() const;
    // The file of a Jet-provider connection, empty for others.
    QString jetFilePath() const;
    // Statement text in the provider's dialect ([name] -> "name" on PostgreSQL).
    QString providerSql(const QString& sql);
    void registerDataSet(TDataSet* ds);
    void unregisterDataSet(TDataSet* ds);

signals:
    void connectedChanged(bool connected);

private:
    void connectWith(const QString& user, const QString& password);
    std::function<std::unique_ptr<qdb::Driver>()> opener(const QString& user, const QString& password) const;
    void finishConnect(std::shared_ptr<qdb::Driver> driver);
    void settlePending();
    // The session of another open connection this one may share, or nullptr.
    std::shared_ptr<qdb::Driver> sharedSession() const;
    ::ConnectionString cs_;
    std::future<std::unique_ptr<qdb::Driver>> pending_;
    QString lastConnectError_;
    std::shared_ptr<qdb::Driver> driver_;
    QStringList savepoints_;  // nested BeginTrans levels
    QString lockedFile_;
    QList<QPointer<TDataSet>> dataSets_;
};

// Rolls a transaction back when it leaves scope unless commit() was called.
// Inside an open transaction it works with a savepoint.
class TransactionGuard {
public:
    explicit TransactionGuard(TADOConnection& connection);
    ~TransactionGuard();
    void commit();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    TADOConnection& c_;
    QString savepoint_;
    bool done_ = false;
};

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

class TParameter {
public:
    explicit TParameter(QString name) : Name(std::move(name)) {}
    QString Name;
    TFieldType DataType = ftUnknown;
    TParameterDirection Direction = pdInput;
    int Size = 0;
    QVariant Value() const { return value_; }
    void setValue(const QVariant& v)
    {
        value_ = v;
        assigned_ = true;
    }
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }
    bool Assigned() const { return assigned_; }
    void Clear() { setValue(QVariant()); }
    // One of the statement's own parameters, as the database reported it
    // (RefreshParameters), not one of its ":Name" markers.
    bool Reported = false;

private:
    QVariant value_;
    bool assigned_ = false;
};

class TParameters {
public:
    int Count() const { return int(items_.size()); }
    TParameter* operator[](int i) const { return Items(i); }
    TParameter* Items(int i) const;
    TParameter* FindParam(const QString& name) const;
    // Throws when there is no parameter of that name.
    TParameter* ParamByName(const QString& name) const;
    TParameter* CreateParameter(const QString& name, TFieldType type, const QVariant& value);
    TParameter* AddParameter() { return CreateParameter(QString(), ftUnknown, QVariant()); }
    void Clear() { items_.clear(); }
    // Rebuilds the list from the markers of a statement, keeping values of same-named parameters.
    void ParseSQL(const QString& sql);
    // True when a parameter of that name holds an assigned value.
    bool binds(const QString& name) const;
    // The parameters the database reported for the statement, in its order.
    QList<TParameter*> reported() const;
    // Puts `names` in place of the reported parameters held so far.
    void setReported(const QStringList& names);
    // Values for the markers of a parsed statement, in marker order.
    QVariantList valuesFor(const ParsedSql& parsed, const QString& context) const;

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};

// SQL text as a list of lines (TADOQuery.SQL).
class TSQLStrings {
public:
    void Clear();
    void Add(const QString& line);
    int Count() const { return int(lines_.size()); }
    QString operator[](int i) const { return lines_.value(i); }
    // Lines each followed by a line break.
    QString Text() const;
    void setText(const QString& text);
    QStringList Strings() const { return lines_; }
    void setStrings(const QStringList& lines);
    std::function<void()> OnChange;

private:
    QStringList lines_;
};

class TCustomADODataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TCustomADODataSet(QObject* owner = nullptr);
    ~TCustomADODataSet() override;

    TADOConnection* Connection() const { return connection_; }
    void setConnection(TADOConnection* connection);
    // A data set given its own connection string uses a private connection.
    QString ConnectionString() const;
    void setConnectionString(const QString& text);

    QString CommandText() const { return commandText_; }
    void setCommandText(const QString& text);
    TCommandType CommandType() const { return commandType_; }
    void setCommandType(TCommandType t) { commandType_ = t; }

    TParameters Parameters;
    bool ParamCheck = true;
    TCursorLocation CursorLocation = clUseClient;
    TCursorType CursorType = ctKeyset;
    int CommandTimeout = 30;
    int CacheSize = 1;
    int MaxRecords = 0;
    bool EnableBCD = true;
    QString DesignerData;

    // The table that posts and deletes write to ("" when the rows cannot be written).
    QString UpdateTableName() const { return updateTable_; }
    // Rows affected by the last ExecSQL.
    int RowsAffected() const { return rowsAffected_; }
    // Asks the database which parameters of its own the statement holds
    // ("?", "@name", "$1": not the ":Name" markers) and lists them after the
    // markers' parameters, without values; the statement is not run. Open
    // and ExecSQL bind them with the markers.
    void RefreshParameters();
    // True while the rows read when the data set opened are still those of
    // the database: nobody has changed a row or a table since. False when
    // the provider cannot tell.
    bool UnchangedSinceOpen();

protected:
    // The statement the data set opens (before markers are bound).
    virtual QString statementText() const;
    void InternalOpen() override;
    void InternalClose() override;
    void WriteInsert(std::vector<QVariant>& values) override;
    void WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                     const std::vector<uint8_t>& changed) override;
    void WriteDelete(const std::vector<QVariant>& oldValues) override;
    void WriteBatch(const std::function<void()>& writeAll) override;
    bool ProviderCanModify() const override;
    bool WriteConnectionLost() const override;
    QString CannotModifyReason() const override;
    TADOConnection& activeConnection();
    int execStatement(const QString& sql);
    void paramsFromText(const QString& text);
    int rowsAffected_ = 0;

private:
    QString whereClause(const std::vector<QVariant>& oldValues, QVariantList& params, int& placeholder);
    void checkWritable(int col) const;
    // Refuses a write when another user changed one of `columns` of the
    // record (found by its key) since the data set read it.
    void checkUnchangedSinceRead(const std::vector<QVariant>& oldValues, const std::vector<uint8_t>& columns);
    void writeOne(const QString& sql, const QVariantList& params, const char* action, std::vector<QVariant>* returning);

    QPointer<TADOConnection> connection_;
    std::unique_ptr<TADOConnection> ownConnection_;
    QString commandText_;
    TCommandType commandType_ = cmdUnknown;
    QString updateTable_;
    std::vector<int> keyCols_;
    std::optional<std::array<qint64, 4>> openStamp_;  // the state of the data when the rows were read
};

class TADOQuery : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADOQuery(QObject* owner = nullptr);
    TSQLStrings SQL;
    // Runs the statement as a command; returns the rows affected.
    int ExecSQL();

protected:
    QString statementText() const override;
};

class TADODataSet : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADODataSet(QObject* owner = nullptr) : TCustomADODataSet(owner) {}
};

class TADOTable : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADOTable(QObject* owner = nullptr);
    QString TableName() const { return CommandText(); }
    void setTableName(const QString& name) { setCommandText(name); }

protected:
    QString statementText() const override;
};

class TADOCommand : public QObject {
    Q_OBJECT
public:
    explicit TADOCommand(QObject* owner = nullptr);
    ~TADOCommand() override;
    QString Name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    TADOConnection* Connection() const { return connection_; }
    void setConnection(TADOConnection* connection) { connection_ = connection; }
    QString ConnectionString() const;
    void setConnectionString(const QString& text);
    QString CommandText() const { return commandText_; }
    void setCommandText(const QString& text);
    TCommandType CommandType = cmdText;
    TParameters Parameters;
    bool ParamCheck = true;
    int CommandTimeout = 30;
    int Tag = 0;
    // Runs the command; returns the rows affected.
    int Execute();
    int RowsAffected() const { return rowsAffected_; }
    // The database's own parameters of the command text, as for a query's
    // RefreshParameters.
    void RefreshParameters();

private:
    TADOConnection& activeConnection();
    QPointer<TADOConnection> connection_;
    std::unique_ptr<TADOConnection> ownConnection_;
    QString commandText_;
    int rowsAffected_ = 0;
};

// Jet-provider names this layer opens as SQLite files.
bool IsJetProvider(const QString& provider);
