#pragma once
// The exchange window TFormDataExchange ("数据交换", global FormDataExchange):
// edits the groups and exchanges of DataExchange, loads both sides of the
// selected exchange and its field map, and runs one exchange or the whole
// group.
//
// Made a progress strip (a 400 x 50 tool window holding only the progress
// bar) it runs a group for another part of the program: RunExchangeGroupInStrip
// below is the one entry point for that, and checks the user's exchange right.
//
// The map and the run buttons are offered only while both sides of the
// loaded exchange are open, so a map shown for one exchange is never stored
// into another.
#include "exchange/local_exchange.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TADOConnection;
class TADODataSet;
class TDataSource;

class TFormDataExchange : public QDialog {
    Q_OBJECT
public:
    explicit TFormDataExchange(QWidget* owner = nullptr);
    ~TFormDataExchange() override;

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
    QPlainTextEdit* DBMemoSourceConn = nullptr;        // shown with credentials masked
    QPlainTextEdit* DBMemoSourceData = nullptr;
    QPushButton* ButtonSourceSetup = nullptr;          // "设置"
    QPlainTextEdit* DBMemoTargetConn = nullptr;
    QPlainTextEdit* DBMemoTargetData = nullptr;
    QPushButton* ButtonDecSetup = nullptr;             // "设置"
    QCheckBox* DBCheckBoxAppend = nullptr;             // "直接追加"
    QCheckBox* DBCheckBoxSameSkip = nullptr;           // "比对相同时直接跳过"
    QCheckBox* DBCheckBoxServerType = nullptr;         // "实表访问"
    QTableWidget* StringGridFieldsRep = nullptr;       // the field map
    QComboBox* ComboBoxFieldsRep = nullptr;            // the source-field chooser over the grid
    QPushButton* ButtonSave = nullptr;                 // "保存当前交换"
    QPushButton* ButtonExe = nullptr;                  // "执行当前交换"
    QProgressBar* ProgressBar = nullptr;

    // The two sides.
    TADODataSet* ADODataSetResource = nullptr;
    TADODataSet* ADODataSetTarget = nullptr;
    TDataSource* DataSourceResource = nullptr;
    TDataSource* DataSourceTarget = nullptr;

    // True while the source is being chosen, false for the target (read by TDlgSelData).
    bool SelDataForSource = true;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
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

    // The exchange being edited and its map (for TDlgSelData and the tests).
    ExchangeRow* CurrentRow() { return hasRow_ ? &row_ : nullptr; }
    ExchangeStore& Store() { return *store_; }
    const ExchangeFieldMap& FieldMap() const { return map_; }
    // True when both sides of the loaded exchange are open.
    bool SidesOpen() const { return sidesOpen_; }
    // The data set and connection of a side (source: true).
    TADODataSet& SideDataSet(bool source) const { return source ? *ADODataSetResource : *ADODataSetTarget; }
    TADOConnection& SideConnection(bool source) const;
    // The library connection's string (the sides that name no database use it).
    QString LibraryConnectionString() const;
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
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void showRow();
    void clearMap();
    void fillGrid();
    void placeFieldCombo();
    void updateEnabled();
    void chooseSide(bool source);
    void openSides();
    // Writes the map and the switches; false when there is nothing to save.
    bool saveMap();
    void setProgress(int done, int total);

    std::unique_ptr<ExchangeStore> store_;
    std::unique_ptr<TADOConnection> sourceConnection_;
    std::unique_ptr<TADOConnection> targetConnection_;
    QList<ExchangeRow> rows_;   // the selected group's rows
    ExchangeRow row_;           // the selected exchange
    bool hasRow_ = false;
    bool sidesOpen_ = false;
    bool loadCancelled_ = false;
    ExchangeFieldMap map_;
    int selCol_ = 1;
    int selRow_ = 1;
    bool strip_ = false;
    bool filling_ = false;
    qint64 lastPaint_ = 0;
};

extern TFormDataExchange* FormDataExchange;

// Runs the exchange group named `group` in the progress strip, for the
// menus, command links, auto tasks and command panels. The user's exchange
// right is checked first; a group the library does not have is reported
// (never "数据交换完毕"), as is a failing exchange, which ends the group.
// The group is the list entry equal to `group`, else the one equal after
// trimming and without regard to case. Returns true when the whole group ran.
bool RunExchangeGroupInStrip(QWidget* owner, const QString& group);
