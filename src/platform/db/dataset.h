#pragma once
// Data sets, fields and data sources.
//
// TDataSet holds its rows in memory (a client cursor): column-wise storage,
// with filters, sorts and master/detail links as index vectors over the
// rows. It knows the record states (browse, edit, insert), the record events
// and the change notifications for grids and data-aware controls. Writing
// rows to a database is the job of the subclasses (TCustomADODataSet).
#include "platform/db/db_types.h"
#include "platform/db/db_driver.h"
#include "platform/db/filter.h"
#include "platform/db/row_store.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QTimer;
class TDataSet;
class TDataSource;

// One column of a data set, read and written through the current record.
class TField {
public:
    TField(TDataSet* dataSet, int index, QString name, TFieldType type, int size);

    TDataSet* DataSet() const { return dataSet_; }
    QString FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    // Bytes a value takes in a record buffer (text: characters + terminator).
    int DataSize() const;
    int Precision() const { return precision_; }
    int Index() const { return index_; }       // 0-based position in Fields
    int FieldNo() const { return index_ + 1; }  // 1-based
    bool IsBlob() const { return IsBlobFieldType(type_) || IsMemoFieldType(type_); }
    // "Table.Column" the value comes from; empty for computed columns.
    QString Origin() const { return origin_; }
    bool IsKeyField() const { return key_; }

    bool IsNull() const;
    void Clear();  // sets null

    QVariant AsVariant() const;
    void setAsVariant(const QVariant& value);
    QVariant Value() const { return AsVariant(); }
    void setValue(const QVariant& value) { setAsVariant(value); }
    QString AsString() const;
    void setAsString(const QString& value);
    int AsInteger() const;
    void setAsInteger(int value) { setAsVariant(value); }
    qint64 AsLargeInt() const;
    void setAsLargeInt(qint64 value) { setAsVariant(qlonglong(value)); }
    double AsFloat() const;
    void setAsFloat(double value) { setAsVariant(value); }
    double AsCurrency() const { return AsFloat(); }
    void setAsCurrency(double value) { setAsVariant(value); }
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setAsVariant(value); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value) { setAsVariant(value); }
    QByteArray AsBytes() const;
    void setAsBytes(const QByteArray& value) { setAsVariant(value); }
    // The value the record had when it was read (or last written).
    QVariant OldValue() const;
    // The text a grid shows; AsString for now (display formats are applied by the grid).
    QString DisplayText() const { return AsString(); }
    QString Text() const { return AsString(); }

    // Blob streams.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

    // Properties set by users of the field.
    int Tag = 0;
    QString DisplayLabel;
    QString DisplayFormat;
    QString EditMask;
    int DisplayWidth = 0;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    // Called after the value changed through this field.
    std::function<void(TField*)> OnChange;

private:
    friend class TDataSet;
    TDataSet* dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
    int size_;
    int precision_ = 0;
    QString origin_;
    bool key_ = false;
};

// A stored value as a field's text shows it (TField::AsString): "True" or
// "False", numbers with up to 15 digits, dates as "yyyy-MM-dd" (with
// " HH:mm:ss" unless midnight); the empty text for null.
QString FieldValueText(const QVariant& value);

// The fields of a data set: ds.Fields[i], ds.Fields.Count().
class TFields {
public:
    int Count() const { return int(items_.size()); }
    TField* operator[](int i) const;
    TField* Field(int i) const { return (*this)[i]; }
    // Name lookups ignore case. FindField gives nullptr, FieldByName throws.
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const;
    std::vector<std::unique_ptr<TField>>::const_iterator begin() const { return items_.begin(); }
    std::vector<std::unique_ptr<TField>>::const_iterator end() const { return items_.end(); }
    // Changes whenever the fields are made anew (the data set opened again), so
    // whoever keeps a TField* knows when to look it up again.
    quint64 Revision() const { return revision_; }

private:
    friend class TDataSet;
    TDataSet* owner_ = nullptr;
    std::vector<std::unique_ptr<TField>> items_;
    quint64 revision_ = 0;
};

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;
using TDataSetErrorEvent = std::function<void(TDataSet*, EDatabaseError&, TDataAction&)>;
// Runs around a post or a delete: `write` fires the before-event and writes
// the record, `after` fires the after-event (nothing when the write did not
// happen). The owner of a data set fills it to give a save one scope (its
// transaction begun before the before-event, committed between the write and
// the after-event, rolled back when anything before the commit throws).
using TWriteScope =
    std::function<void(TDataSet*, const std::function<void()>& write, const std::function<void()>& after)>;

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    int Tag = 0;

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void setActive(bool active);
    TDataSetState State() const { return state_; }
    // Re-reads the rows from the database, keeping the current record when it still exists.
    virtual void Requery();
    void Refresh() { Requery(); }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;  // rows visible through filter and link
    int RecNo() const;        // 1-based, 0 when empty
    void setRecNo(int recNo);
    // Moves to the first record whose fields (names joined by ";") equal the
    // values (one value, or a QVariantList for several fields).
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts an open edit when it holds a change, cancels it otherwise.
    void CheckBrowseMode();
    // Controls holding typed input that is not in the fields yet (a grid's
    // open cell editor) register a writer for it, removed with the control.
    // UpdateRecord runs the writers; Post, CheckBrowseMode (before moving,
    // inserting and refreshing) and Close run it first, so nothing typed is
    // lost. A writer throws to stop the post (EAbort once it reported why).
    void AddRecordWriter(QObject* control, std::function<void()> write);
    void RemoveRecordWriter(QObject* control);
    void UpdateRecord();
    bool Modified() const { return modified_; }
    bool CanModify() const;
    bool ReadOnly = false;
    // "Data set 'Name'", for messages.
    QString displayName() const;

    // Bookmarks name stored rows.
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;

    // Fields.
    TFields Fields;
    int FieldCount() const { return Fields.Count(); }
    TField* FieldByName(const QString& name) const { return Fields.FieldByName(name); }
    TField* FindField(const QString& name) const { return Fields.FindField(name); }
    void GetFieldNames(QStringList& list) const;
    QStringList FieldNames() const;
    QVariant FieldValues(const QString& name) const { return FieldByName(name)->AsVariant(); }
    void setFieldValues(const QString& name, const QVariant& v) { FieldByName(name)->setAsVariant(v); }

    // Filter text in the ADO syntax, applied while Filtered is set.
    QString Filter() const { return filterText_; }
    void setFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void setFiltered(bool on);
    // A structured filter in place of the text (the text then reads empty).
    void setFilterNode(const FilterNode& node);
    const FilterNode& FilterNodeInUse() const { return filter_; }
    // "F1 ASC, F2 DESC"; empty for the stored order.
    QString Sort() const { return sortText_; }
    void setSort(const QString& sort);

    // Master/detail: this data set shows the rows whose IndexFieldNames equal
    // the master's MasterFields in the master's current record.
    TDataSource* MasterSource() const { return masterSource_; }
    void setMasterSource(TDataSource* source);
    QString MasterFields() const { return masterFields_; }
    void setMasterFields(const QString& fields);
    QString IndexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& fields);
    TDataSet* MasterDataSet() const;

    // Notifications to controls are held while disabled (counted).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Record events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, BeforeRefresh, AfterRefresh;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    // The scope of every post and delete (unset: the steps run in turn).
    TWriteScope WriteScope;

    // Batch updates: with a batch-optimistic lock, posts and deletes stay in
    // the data set until UpdateBatch writes them (in one transaction).
    TLockType LockType() const { return lockType_; }
    void setLockType(TLockType t) { lockType_ = t; }
    void UpdateBatch(TAffectRecords affect = arAll);
    void CancelBatch(TAffectRecords affect = arAll);
    bool HasPendingUpdates() const;
    TUpdateStatus UpdateStatus() const;

    // --- reading the rows ---
    // A large result is read a little at a time: Open reads the first rows,
    // the rest follow in short slices while the event loop is idle. Until
    // then rowCount() counts the rows read so far; everything that needs the
    // whole result (RecordCount, Last, Locate, bookmarks, filters, sorts,
    // master links, Append) reads the rest first, and moving past the rows
    // read reads on, so no result depends on how far the read has come.
    // The rows are those of the moment the data set opened; edits made
    // meanwhile are kept.
    bool isFetching() const { return fetch_ != nullptr; }
    // Reads the rest of the rows now.
    void fetchAll();
    // Reads one more slice of rows now; false when every row is read.
    bool fetchMore();
    // Rows read so far (RecordCount reads them all first).
    int fetchedRecordCount() const { return state_ == dsInactive ? 0 : int(view_.size()); }

    // --- for grids and data-aware controls (table model, data links) ---
    // Visible row count and values by visible row, without moving the cursor.
    // In insert state the pending new record counts as a row at currentRow().
    // While rows are still being read, the rows read so far.
    int rowCount() const { return int(view_.size()) + (state_ == dsInsert ? 1 : 0); }
    QVariant valueAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    bool isNullAt(int row, int fieldIndex) const;
    // Visible position of the current record (-1 none); in insert state the
    // position the new record will take.
    int currentRow() const;
    // Bytes of row storage in use.
    size_t storageBytes() const { return store_.memoryBytes() + view_.capacity() * 4; }

signals:
    // Rows were replaced (open, close, filter, sort, requery, link change).
    void layoutReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(int state);
    // A value of the current record changed (field, or nullptr for the whole record).
    void fieldChanged(TField* field);
    // Rows read in the background were added at the end (rowCount() terms).
    void rowsFetched(int first, int last);
    // The last row is read (or the read failed: `error` says why).
    void fetchFinished(const QString& error);

protected:
    // Subclasses fill store_ and columns_ (and may throw); the base creates fields.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Write-back hooks; `values` may be updated from the database (defaults, auto-numbers).
    virtual void WriteInsert(std::vector<QVariant>& values) { (void)values; }
    virtual void WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                             const std::vector<uint8_t>& changed)
    {
        (void)oldValues; (void)values; (void)changed;
    }
    virtual void WriteDelete(const std::vector<QVariant>& oldValues) { (void)oldValues; }
    // Batch: writes every pending row change in one go (subclass wraps a transaction).
    virtual void WriteBatch(const std::function<void()>& writeAll) { writeAll(); }
    virtual bool ProviderCanModify() const { return true; }
    // Whether the connection the rows are written on was lost by the server.
    virtual bool WriteConnectionLost() const { return false; }
    // Why the data set cannot be changed, for the refusal of an edit.
    virtual QString CannotModifyReason() const;

    // Reads the rows of `result` into the store and fills columns_: with
    // `inBackground` the first rows now and the rest later (see isFetching),
    // else all of them now; at most `maxRecords` (> 0). `expectedRows` > 0 sizes
    // the storage.
    void beginReading(std::unique_ptr<qdb::Result> result, bool inBackground, int maxRecords, qint64 expectedRows);

    void CheckActive() const;
    void CheckBrowseModeForNavigation();
    // Closes without running events or handlers (a data set being destroyed).
    void closeQuietly();
    [[noreturn]] void DatabaseError(const QString& message) const;
    void setColumns(std::vector<qdb::ColumnMeta> columns);  // before fields are built

    qdb::RowStore store_;
    std::vector<qdb::ColumnMeta> columns_;

private:
    friend class TField;
    friend class TDataSource;

    void createFields();
    void insertRecord(bool append);
    // The write of a post or delete (after the before-event), and the scope
    // both run in.
    void writePost();
    void writeDelete();
    // What a post or delete changed in the data set's memory, kept until the
    // database has kept the change: when the commit that follows the write
    // fails, the data set goes back to the record in edit (or insert, or
    // still there) as it was before.
    struct WriteUndo {
        bool deleting = false;
        bool inserting = false;
        uint32_t row = 0;
        int viewPos = -1;
        std::vector<QVariant> oldValues;
        uint8_t oldStatus = 0;
        bool hadOriginal = false;
        std::vector<QVariant> oldOriginal;
        TDataSetState state = dsBrowse;
        std::vector<QVariant> buf;
        std::vector<uint8_t> changed;
        bool modified = false;
        int cur = -1;
        int insertPos = -1;
        int curBeforeInsert = -1;
        bool eof = true, bof = true;
    };
    WriteUndo writeUndoBefore(bool deleting) const;
    void undoWrite(const WriteUndo& undo);
    void runInWriteScope(const std::function<void()>& write, const std::function<void()>& after);
    // Reads the rest of the rows (when still reading), then builds the view.
    void rebuildView(bool keepCurrent);
    // Builds the view from the rows in the store.
    void rebuildFromStore(bool keepCurrent);
    // Reading: one slice of at most `rows` rows (or `ms` milliseconds), the
    // read rows added to the view; reading until the view holds `rows` rows;
    // the end of the read; stopping it (on close and requery).
    bool fetchSlice(size_t rows, int ms);
    void ensureRows(size_t rows);
    void finishFetch(const QString& error);
    void stopFetch();
    void appendFetched(uint32_t firstStoredRow);
    // Tells the views of the rows read that they have not heard of yet;
    // done before anything else is announced, so that the views always
    // know every row when another change reaches them.
    void announceFetched();
    int bookmarkPosition(TBookmark bookmark) const;
    void readRestIntoStore();
    void announceFetchEnd();
    void moveAddedRowsToEnd();
    void fetchInIdleTime();
    // A slice of the read in idle time: the rows the reader's thread has
    // read (taking them, waiting for some with `wait`), or a slice read here.
    void readInIdleTime();
    bool takeReadRows(bool wait);
    void endBackgroundRead();
    // The view rebuilt, the cursor on its first row (Bof; Eof when empty),
    // the views told; with `scrolled` AfterScroll fires as well.
    void rebuildAtFirst(bool scrolled);
    // The filter set to `node` (its text `text`), applied when filtered.
    void applyFilter(const FilterNode& node, const QString& text);
    bool rowPassesLink(uint32_t row) const;
    bool rowPassesFilter(uint32_t row) const;
    void compileFilter();
    void sortView();
    std::vector<std::pair<int, bool>> sortKeysOf(const QString& sort) const;
    void setState(TDataSetState s);
    void fire(const TDataSetNotifyEvent& ev);
    void moveTo(int pos);
    void afterMove();
    QVariant currentValue(int col) const;
    void setCurrentValue(TField* field, const QVariant& value);
    uint32_t currentStoredRow() const { return view_[size_t(cur_)]; }
    void masterChanged();
    void linkToMaster();
    void unlinkMaster();
    void notifyReset();
    void writeOneRowOfBatch(uint32_t row);
    std::vector<int> fieldIndexes(const QString& names) const;

    TDataSetState state_ = dsInactive;
    std::vector<uint32_t> view_;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    // Edit buffer of the current record.
    std::vector<QVariant> buf_;
    std::vector<uint8_t> changed_;
    bool modified_ = false;
    int insertPos_ = -1;
    int curBeforeInsert_ = -1;

    QString filterText_;
    FilterNode filter_;
    struct CompiledFilter;
    std::shared_ptr<CompiledFilter> compiled_;
    bool filtered_ = false;
    QString sortText_;
    std::vector<std::pair<int, bool>> sortKeys_;  // field index, descending

    QPointer<TDataSource> masterSource_;
    QString masterFields_;
    QString indexFieldNames_;
    std::vector<QMetaObject::Connection> masterConnections_;
    std::vector<QVariant> masterValues_;
    std::vector<int> linkCols_;
    bool masterLinked_ = false;

    int disableCount_ = 0;
    bool pendingReset_ = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> recordWriters_;
    bool updatingRecord_ = false;
    TLockType lockType_ = ltOptimistic;

    // The read still going on: null once every row is in the store.
    struct Fetch;
    std::unique_ptr<Fetch> fetch_;
    QTimer* fetchTimer_ = nullptr;
    // While the view is being built (open, requery, a forced read before a
    // rebuild), rows read are not announced one by one and the end of the
    // read is announced once the view is complete.
    bool building_ = false;
    size_t announced_ = 0;  // rows of the view the views know of
    QElapsedTimer sinceAnnounced_;
    bool fetchEndPending_ = false;
    QString fetchEndError_;
};

// Connects a data set to grids, controls and detail data sets.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    QString Name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    TDataSet* DataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }
    bool AutoEdit = true;
    bool Enabled = true;
    int Tag = 0;
    // Called when the data or the current record changes (field: the one changed, or nullptr).
    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;
    // Puts the data set into edit mode when AutoEdit allows (a control is about to change a value).
    bool EditForControl();

signals:
    void DataChange(TField* field);
    void StateChange();
    void DataSetChanged();  // the data set pointer changed

private:
    QPointer<TDataSet> dataSet_;
    std::vector<QMetaObject::Connection> connections_;
};

// Holds a data set's notifications to its controls and detail data sets for
// as long as it lives (a walk over the rows, a reopen); they are given once,
// for the final position, when it ends.
class QuietControls {
public:
    explicit QuietControls(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~QuietControls() { dataSet_.EnableControls(); }
    QuietControls(const QuietControls&) = delete;
    QuietControls& operator=(const QuietControls&) = delete;

private:
    TDataSet& dataSet_;
};
