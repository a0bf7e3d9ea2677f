#pragma once
// Printing a chart: the printer settings charts share (chosen in the chart
// designer's printer set-up and by the print preview), the printer set-up
// dialog, and the print preview window with printer choice, set-up,
// orientation, margins and print.
#include "platform/print/module/print_module.h"

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDBChart;

struct ChartPrinterSettings {
    QString printerName;   // empty with a file name: a PDF file
    QString fileName;
    int paper = 9;         // paper code of the printer set-up dialog (A4)
    bool landscape = true;
    int marginPercent = 5; // of the page, on every side
    int copies = 1;
};
// The settings of this session.
ChartPrinterSettings& ChartPrintSettings();
// Runs the printer set-up dialog on the settings; false when cancelled.
bool RunChartPrinterSetup(ChartPrinterSettings& settings);
// Sets up a printer from the settings.
void ApplyChartPrinterSettings(const ChartPrinterSettings& settings, SystemPrinter& printer);
// Draws the chart on the printer's page inside the margins, keeping its
// proportions. False, with the reason, when the printer cannot be started.
bool PrintChart(TDBChart& chart, SystemPrinter& printer, int marginPercent, QString& error);

class TChartPrintPreview : public QDialog {
    Q_OBJECT
public:
    TChartPrintPreview(TDBChart& chart, QWidget* owner = nullptr);
    ~TChartPrintPreview() override;

    QComboBox* ComboBoxPrinter = nullptr;     // the system's printers, then the PDF file
    QPushButton* ButtonPrinterSetup = nullptr; // "打印设置"
    QRadioButton* RadioButtonPortrait = nullptr;
    QRadioButton* RadioButtonLandscape = nullptr;
    QSpinBox* SpinEditMargins = nullptr;       // "边距(%)"
    QPushButton* ButtonPrint = nullptr;        // "打印"
    QPushButton* ButtonClose = nullptr;        // "关闭"
    QWidget* Preview = nullptr;                // the print preview

    void ButtonPrintClick();
    void ButtonPrinterSetupClick();
    // Pages the preview shows.
    int PageCount() const;

private:
    void settingsChanged();
    void showSettings();
    TDBChart& chart_;
    // The preview draws on the printer: it goes first.
    std::unique_ptr<SystemPrinter> printer_;
    std::unique_ptr<PrintPreview> preview_;
    ChartPrinterSettings settings_;
    bool loading_ = false;
};
