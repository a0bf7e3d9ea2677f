#pragma once
// TFormGridAndExcel "与Excel文件交换数据" (global FormGridAndExcel): imports
// the rows of an Excel worksheet or a CSV file into the open node's master
// data set or one of its detail data sets through a field map the user
// edits, and exports what a grid shows to a new Excel workbook or a CSV file.
// Modal; released when it closes. Imports need the node's append right and
// post every record through the node's record road (rules, procedures, log).
#include "exchange/grid_import.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TDataSet;
class TDBGridEh;
class TSheetDataSet;
class WorkbookFile;
class ExchangeProgressWindow;

class TFormGridAndExcel : public QDialog {
    Q_OBJECT
public:
    explicit TFormGridAndExcel(QWidget* owner = nullptr);
    ~TFormGridAndExcel() override;

    QComboBox* ComboBoxGridName = nullptr;      // "选定进行数据交换的表格："
    QTableWidget* StringGridFieldsRep = nullptr;  // "表格界面项目" | "外部对应项目"
    QComboBox* ComboBoxFieldsRep = nullptr;     // the source field of the selected map cell
    QLineEdit* Editdestination = nullptr;       // "Excel文件："
    QPushButton* ButtonSelectLib = nullptr;     // "..."
    QComboBox* ComboBoxTableName = nullptr;     // "工作表："
    QPushButton* ButtonExcelToGrid = nullptr;   // "开始导入"
    QLineEdit* EditCsvPath = nullptr;           // "Csv文件："
    QPushButton* ButtonCsvInPath = nullptr;     // "..."
    QPushButton* ButtonCsvIn = nullptr;         // "开始导入"
    QLineEdit* EditExporTableName = nullptr;    // "工作表名："
    QPushButton* ButtonGridToExcel = nullptr;   // "开始导出"
    QPushButton* ButtonCsvOut = nullptr;        // "开始导出"
    QProgressBar* ProgressBar = nullptr;        // shown during imports
    // The chosen workbook and its chosen sheet.
    std::unique_ptr<WorkbookFile> ADOConnectionOther;
    TSheetDataSet* ADOQueryOther = nullptr;

    void FormShow();
    void FormClose();
    void ComboBoxGridNameChange();
    void StringGridFieldsRepSelectCell(int ACol, int ARow);
    void StringGridFieldsRepDrawCell();
    void ComboBoxFieldsRepChange();
    void ButtonSelectLibClick();
    void ComboBoxTableNameChange();
    void ButtonExcelToGridClick();
    void ButtonCsvInPathClick();
    void ButtonCsvInClick();
    void ButtonGridToExcelClick();
    void ButtonCsvOutClick();

    // The data set imports write into (null when none).
    TDataSet* ExchangeTarget() const;
    // The map as the grid holds it: every target field with its source.
    FieldMap FieldsMap() const;
    // The remembered map cell (column, row; rows count from 1 below the headings).
    int SelectedCol() const { return selCol_; }
    int SelectedRow() const { return selRow_; }
    // An import is running.
    bool Importing() const { return importing_; }

protected:
    // While an import runs, closing is refused and stops the import after
    // the record being written.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The grid of the chosen table (the main grid for "(主表)"); null when
    // none shows it, or (after saying so) when no table is chosen.
    TDBGridEh* gridToExport() const;
    void offerSourceFields(const QStringList& names);
    void runImport(TDataSet& source);

    QPointer<TDataSet> target_;
    int selCol_ = 1;
    int selRow_ = 1;
    bool importing_ = false;
    bool stopRequested_ = false;
    QString lastFolder_;
};

extern TFormGridAndExcel* FormGridAndExcel;
