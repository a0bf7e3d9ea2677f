#pragma once
// What the two exchange windows share, TFormDataExchange (local exchanges,
// table DataExchange) and TFormDataExchangeForClient (remote exchanges, table
// DataExchangeForClient): the group and exchange lists with their buttons,
// the field map grid and its chooser, the switches, the save and run buttons,
// the progress bar, the group run and the progress strip a group runs in for
// the menus and other callers.
//
// A window adds its two side boxes and reaches its own table and data sets
// through the hooks below; the handlers keep the names the windows use.
// The map and the run buttons are offered only while both sides of the
// loaded exchange are open, so a map shown for one exchange is never stored
// into another.
#include "exchange/local_exchange.h"

#include <QDialog>
#include <functional>

class QLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The rows of the selected group and the selected row, for a window's own
// row type (a struct with ID and Caption).
template <class Row>
class ExchangeRows {
public:
    // Takes the rows of a group and returns their captions in order.
    QStringList Load(QList<Row> rows)
    {
        rows_ = std::move(rows);
        QStringList captions;
        for (const Row& r : rows_)
            captions << r.Caption;
        return captions;
    }
    void Clear() { rows_.clear(); }
    void Add(Row row) { rows_ << std::move(row); }
    void Forget(const QString& caption)
    {
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.Caption == caption; }),
                    rows_.end());
    }
    // Makes the first row named `caption` the current one; false (and an
    // empty current row) for an empty caption or a name not loaded.
    bool Select(const QString& caption)
    {
        for (const Row& r : rows_)
            if (!caption.isEmpty() && r.Caption == caption) {
                current_ = r;
                return true;
            }
        current_ = Row();
        return false;
    }
    // Puts the current row, as it was changed, back into the list.
    void Keep()
    {
        for (Row& r : rows_)
            if (r.ID == current_.ID)
                r = current_;
    }
    Row& Current() { return current_; }

private:
    QList<Row> rows_;
    Row current_;
};

class ExchangeFormBase : public QDialog {
    Q_OBJECT
public:
    ~ExchangeFormBase() override;

    // The groups.
    QLabel* Label7 = nullptr;                          // "数据交换组:"
    QComboBox* ComboBoxDataExchangeGroup = nullptr;
    QPushButton* ButtonAddGroup = nullptr;             // "增加"
    QPushButton* ButtonDelCurGroup = nullptr;          // "删除当前组"
    QPushButton* ButtonExeGroup = nullptr;             // "执行当前交换组"
    // The exchanges of the group.
    QGroupBox* GroupBoxCurGroup = nullptr;             // "当前数据交换组"
    QLabel* Label1 = nullptr;                          // "交换名称:"
    QComboBox* ComboBoxDataExchangeCaption = nullptr;
    QPushButton* ButtonAddExChange = nullptr;          // "增加"
    QPushButton* ButtonDelExchage = nullptr;           // "删除当前交换"
    // The selected exchange.
    QGroupBox* GroupBoxDataset = nullptr;              // "数据交换设定"
    QPushButton* ButtonSourceSetup = nullptr;          // "设置" of the first side box
    QPushButton* ButtonDecSetup = nullptr;             // "设置" of the second side box
    QCheckBox* DBCheckBoxAppend = nullptr;             // "直接追加"
    QCheckBox* DBCheckBoxSameSkip = nullptr;           // "比对相同时直接跳过"
    QCheckBox* DBCheckBoxServerType = nullptr;         // "实表访问"
    QTableWidget* StringGridFieldsRep = nullptr;       // the field map
    QComboBox* ComboBoxFieldsRep = nullptr;            // the source-field chooser over the grid
    QPushButton* ButtonSave = nullptr;                 // "保存当前交换"
    QPushButton* ButtonExe = nullptr;                  // "执行当前交换"
    QProgressBar* ProgressBar = nullptr;

    // Handlers.
    void FormShow();
    virtual void FormClose() = 0;
    void ComboBoxDataExchangeGroupChange();
    void ButtonAddGroupClick();
    void ButtonDelCurGroupClick();
    void ComboBoxDataExchangeCaptionChange();
    void ButtonAddExChangeClick();
    void ButtonDelExchageClick();
    void ButtonSourceSetupClick();
    void ButtonDecSetupClick();
    void DBCheckBoxAppendClick();
    // Grid cells in the grid's own terms: row 0 is the header row, map line
    // i is row i; column 0 the target, 1 the source, 2 the key marker.
    void StringGridFieldsRepSelectCell(int Col, int Row);
    void StringGridFieldsRepDblClick();
    void ComboBoxFieldsRepChange(const QString& Text);
    void ButtonSaveClick();
    void ButtonExeClick();
    void ButtonExeGroupClick();

    const ExchangeFieldMap& FieldMap() const { return map_; }
    // True when both sides of the loaded exchange are open.
    bool SidesOpen() const { return sidesOpen_; }
    // True while an exchange is selected.
    bool HasExchange() const { return hasRow_; }
    // The cell last selected (column, grid row).
    int SelectedCol() const { return selCol_; }
    int SelectedRow() const { return selRow_; }

    // Makes the window a progress strip: editing controls hidden, tool-window
    // border, the progress bar filling 400 x 50.
    void PrepareAsStrip();
    bool RunsAsStrip() const { return strip_; }
    // Selects the group entry `group`; false when the list has no such entry.
    bool SelectGroup(const QString& group);

protected:
    ExchangeFormBase(QWidget* owner, const char* objectName, const QString& caption);
    // Builds the shared controls, with the window's side boxes (buildSides)
    // at the top of GroupBoxDataset, and connects the shared handlers.
    void buildControls();
    // Makes the window's side boxes in `parent`, ButtonSourceSetup and
    // ButtonDecSetup among them (and DBCheckBoxServerType when a side box
    // holds it), and returns their layout.
    virtual QLayout* buildSides(QWidget* parent) = 0;
    void resizeEvent(QResizeEvent* event) override;

    // --- The window's table and the current row ---
    virtual ExchangeGroupTable& table() = 0;
    // Reads the rows of `group` and returns their captions in table order.
    virtual QStringList loadGroup(const QString& group) = 0;
    // Drops the loaded rows (no group is selected).
    virtual void forgetGroup() = 0;
    // Appends an exchange to the table and to the loaded rows.
    virtual void addExchange(const QString& group, const QString& caption) = 0;
    // Drops a deleted exchange from the loaded rows.
    virtual void forgetExchange(const QString& caption) = 0;
    // Makes the loaded row `caption` the current one (an empty caption: none);
    // false when there is no such row. Sets the switches of the row.
    virtual bool selectExchange(const QString& caption) = 0;
    // Shows the current row (or none) in the window's own controls.
    virtual void showExchange() = 0;
    // Closes the data sets of both sides.
    virtual void closeSides() = 0;
    // Opens the sides of the current row and, with both open, hands their
    // map to setMap. False when a parameter prompt was cancelled.
    virtual bool openSides() = 0;
    // Lets the user choose side one (the first "设置") or two; the window is
    // loaded again afterwards.
    virtual void chooseSide(bool first) = 0;
    // Stores the map (in the window's column form) with the switches.
    virtual void storeMap(const StoredFieldMap& stored) = 0;
    // Checks what must hold before the loaded exchange runs (the map is saved
    // by then); false skips it (the window has said why).
    virtual bool checkBeforeRun() { return true; }
    // The number of rows the run reads, and the run itself.
    virtual int sourceRowCount() = 0;
    virtual void runLoaded(const ExchangeProgressFn& progress) = 0;
    // The message of an exchange that failed.
    virtual QString failureMessage(const QString& caption, const std::exception& error) const;

    // The map of the loaded sides: the grid is filled and the chooser offers
    // `sourceNames`; with `bothOpen` the map and run buttons are enabled.
    void setMap(ExchangeFieldMap map, const QStringList& sourceNames, bool bothOpen);
    // A shown, disabled memo of a row's column.
    static QPlainTextEdit* ShownMemo(QWidget* parent, const char* name);
    // The reload after a side was chosen, whatever happened in the dialog.
    void reloadAfterSideChoice();
    QString currentCaption() const;

    struct Switches {
        bool Append = true;
        bool SameSkip = false;
        bool ServerSide = false;
    };
    Switches switches_;
    bool strip_ = false;
    bool filling_ = false;

private:
    void connectHandlers();
    void clearMap();
    void fillGrid();
    void placeFieldCombo();
    void updateEnabled();
    void showSwitches();
    // Writes the map and the switches; false when there is nothing to save.
    bool saveMap();
    void setProgress(int done, int total);

    bool hasRow_ = false;
    bool sidesOpen_ = false;
    bool loadCancelled_ = false;
    bool skipped_ = false;
    ExchangeFieldMap map_;
    int selCol_ = 1;
    int selRow_ = 1;
    qint64 lastPaint_ = 0;
    QString caption_;
};

// Runs the exchange group named `group` of a window's table in the window
// made a progress strip, for the menus, command links, auto tasks and
// command panels. `allowed` is the user's right, checked first; a group the
// library does not have is reported (never "数据交换完毕"), as is a failing
// exchange, which ends the group. The group is the list entry equal to
// `group`, else the one equal after trimming and without regard to case.
// `busy` says the window is open already; `create` makes it (and sets its
// global). Returns true when the whole group ran.
struct ExchangeStripRun {
    bool allowed = false;
    QString denied;           // the message without the right
    QString table;            // the window's table, for its groups
    bool busy = false;
    std::function<ExchangeFormBase*(QWidget* owner)> create;
};
bool RunExchangeGroupInStrip(QWidget* owner, const QString& group, const ExchangeStripRun& run);
