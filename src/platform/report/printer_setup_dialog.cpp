/*
 * Builds the printer and page set-up form and translates between its widgets and plain values.
 * Callers fill it through the Set methods, show it, and read the choice back through the matching
 * getters. The printer list ends with a PDF entry, and whether that entry is selected decides
 * which of printer name and file name is returned, and whether the file widgets are enabled.
 */
#include "platform/report/printer_setup_dialog.h"

#include "platform/dialogs/dialog_service.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Item data of the "自定义" entry that SetPaper falls back to.
const int kCustomPaper = 27;
}

TQRPrinterSetupDialog::TQRPrinterSetupDialog(const QStringList& printers, const QList<int>& paperCodes,
                                             const QStringList& paperNames, QWidget* parent)
    : QDialog(parent), printerCount_(int(printers.size()))
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("打印机和页面设置"));
    ComboBoxPrinter = new QComboBox(this);
    ComboBoxPrinter->addItems(printers);
    // Its index equals printerCount_: with two printers they sit at 0 and 1 and this entry at 2.
    // ToFile relies on it staying behind the printers.
    ComboBoxPrinter->addItem(QStringLiteral("打印到PDF文件"));
    EditFileName = new QLineEdit(this);
    ButtonBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EditFileName, 1);
    fileRow->addWidget(ButtonBrowse);
    ComboBoxPaper = new QComboBox(this);
    // Stops at the shorter list, so a code without a name is left out. The code travels as item
    // data, which SetPaper and Paper use instead of the index.
    for (int i = 0; i < paperCodes.size() && i < paperNames.size(); ++i)
        ComboBoxPaper->addItem(paperNames[i], paperCodes[i]);
    RadioButtonPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    RadioButtonLandscape = new QRadioButton(QStringLiteral("横向"), this);
    RadioButtonPortrait->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(RadioButtonPortrait);
    orientation->addWidget(RadioButtonLandscape);
    orientation->addStretch();
    SpinEditCopies = new QSpinBox(this);
    SpinEditCopies->setRange(1, 999);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印机:"), ComboBoxPrinter);
    form->addRow(QStringLiteral("文件名:"), fileRow);
    form->addRow(QStringLiteral("纸张:"), ComboBoxPaper);
    form->addRow(QStringLiteral("方向:"), orientation);
    form->addRow(QStringLiteral("份数:"), SpinEditCopies);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // accept() is virtual, so this connection runs the override below with its file name check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ComboBoxPrinter, &QComboBox::currentIndexChanged, this, [this] { printerChanged(); });
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { browse(); });
    // The list was filled before the signal was connected, so the first enabled state has to be
    // set here.
    printerChanged();
}

void TQRPrinterSetupDialog::SetPrinter(const QString& printerName, const QString& fileName)
{
    // A printer name wins over a file name: "" with "a.pdf" selects the PDF entry, while "P1" with
    // "a.pdf" looks for P1. An unknown name, or two empty ones, gives -1.
    int index = printerName.isEmpty() && !fileName.isEmpty() ? printerCount_ : ComboBoxPrinter->findText(printerName);
    if (index < 0)
        index = 0;  // the default printer, or the file when there is none
    ComboBoxPrinter->setCurrentIndex(index);
    EditFileName->setText(fileName);
    printerChanged();
}

// Without printers printerCount_ is 0, so the sole entry at index 0 already means a file.
bool TQRPrinterSetupDialog::ToFile() const { return ComboBoxPrinter->currentIndex() >= printerCount_; }

QString TQRPrinterSetupDialog::PrinterName() const { return ToFile() ? QString() : ComboBoxPrinter->currentText(); }

QString TQRPrinterSetupDialog::FileName() const
{
    if (!ToFile())
        return QString();
    // "report" becomes "report.pdf", whereas "report.txt" keeps its extension. Blank input stays
    // empty, which is what accept() tests for.
    QString name = EditFileName->text().trimmed();
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    return name;
}

// Tries the code itself, then the custom entry, and adds that entry if it is not there yet. After
// such a fallback Paper() returns 27, not the code passed in.
void TQRPrinterSetupDialog::SetPaper(int code)
{
    int index = ComboBoxPaper->findData(code);
    if (index < 0) {
        index = ComboBoxPaper->findData(kCustomPaper);
        if (index < 0) {
            ComboBoxPaper->addItem(QStringLiteral("自定义"), kCustomPaper);
            index = ComboBoxPaper->count() - 1;
        }
    }
    ComboBoxPaper->setCurrentIndex(index);
}

int TQRPrinterSetupDialog::Paper() const { return ComboBoxPaper->currentData().toInt(); }

void TQRPrinterSetupDialog::SetLandscape(bool landscape)
{
    (landscape ? RadioButtonLandscape : RadioButtonPortrait)->setChecked(true);
}

bool TQRPrinterSetupDialog::Landscape() const { return RadioButtonLandscape->isChecked(); }

// The lower bound is applied here and the spin box limits the top: 0 becomes 1 and 1500 becomes
// 999.
void TQRPrinterSetupDialog::SetCopies(int copies) { SpinEditCopies->setValue(qMax(1, copies)); }

int TQRPrinterSetupDialog::Copies() const { return SpinEditCopies->value(); }

void TQRPrinterSetupDialog::accept()
{
    // Returning without the base call keeps the dialog open, so an accepted dialog that prints to
    // a file has a file name.
    if (ToFile() && FileName().isEmpty()) {
        MessageBox(QStringLiteral("请输入PDF文件名。"), windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    QDialog::accept();
}

void TQRPrinterSetupDialog::printerChanged()
{
    EditFileName->setEnabled(ToFile());
    ButtonBrowse->setEnabled(ToFile());
}

void TQRPrinterSetupDialog::browse()
{
    FileDialogRequest request;
    request.title = QStringLiteral("打印到PDF文件");
    request.filter = QStringLiteral("PDF files (*.pdf)|*.pdf");
    // The field carries the current name into the request and the chosen one back; when saveFile
    // returns false the edit field is left as it was.
    request.fileName = EditFileName->text();
    request.defaultExt = QStringLiteral("pdf");
    if (Dialogs().saveFile(request))
        EditFileName->setText(request.fileName);
}
