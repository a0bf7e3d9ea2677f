#pragma once
// The printer set-up dialog of a report ("打印机和页面设置"): the printer (one
// of the system's printers, or a PDF file), the paper size, the orientation
// and the number of copies. It works without any installed printer, where
// printing to a PDF file is the only choice.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TQRPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    // `printers`: the system's printer names (the first entry after them is
    // the PDF file); `paperCodes`/`paperNames`: the report's paper sizes.
    TQRPrinterSetupDialog(const QStringList& printers, const QList<int>& paperCodes, const QStringList& paperNames,
                          QWidget* parent = nullptr);

    QComboBox* ComboBoxPrinter = nullptr;
    QLineEdit* EditFileName = nullptr;   // the PDF file
    QPushButton* ButtonBrowse = nullptr;
    QComboBox* ComboBoxPaper = nullptr;
    QRadioButton* RadioButtonPortrait = nullptr;
    QRadioButton* RadioButtonLandscape = nullptr;
    QSpinBox* SpinEditCopies = nullptr;

    // Empty printer name and a file name: print to that PDF file.
    void SetPrinter(const QString& printerName, const QString& fileName);
    QString PrinterName() const;  // empty when a PDF file is chosen
    QString FileName() const;     // empty when a printer is chosen; ".pdf" added when it has no extension
    bool ToFile() const;
    // The report's paper code; a code not in the list is shown as "自定义" and kept.
    void SetPaper(int code);
    int Paper() const;
    void SetLandscape(bool landscape);
    bool Landscape() const;
    void SetCopies(int copies);
    int Copies() const;

    void accept() override;

private:
    void printerChanged();
    void browse();
    int printerCount_ = 0;
};
