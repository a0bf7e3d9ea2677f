/*
 * Prints a chart on one page and runs the preview dialog for it. The choices live in a
 * ChartPrinterSettings: an empty printer name means output to a PDF file, and one shared instance
 * carries them from one dialog to the next. The dialog works on its own copy, writes accepted
 * changes back to the shared one, and applies them to its printer before the preview is redrawn.
 * Preview and real printing both go through PrintChart(), so they share the same layout.
 */
#include "platform/chart/chart_print.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_pictures.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/print/printing.h"
#include "platform/report/printer_setup_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct Paper {
    int code;
    QPageSize::PageSizeId id;
};
// The paper sizes offered, by the codes of the printer set-up dialog.
const Paper kPapers[] = {{9, QPageSize::A4},  {8, QPageSize::A3},     {11, QPageSize::A5},
                         {13, QPageSize::B5}, {1, QPageSize::Letter}, {5, QPageSize::Legal}};

// A code that is not in the table falls back to A4.
QPageSize::PageSizeId pageOf(int code)
{
    for (const Paper& p : kPapers)
        if (p.code == code)
            return p.id;
    return QPageSize::A4;
}

}  // namespace

ChartPrinterSettings& ChartPrintSettings()
{
    // Lives until the program ends, and callers get a reference, so assigning to the result
    // changes the settings for everyone.
    static ChartPrinterSettings settings;
    return settings;
}

bool RunChartPrinterSetup(ChartPrinterSettings& settings)
{
    QList<int> codes;
    QStringList names;
    for (const Paper& p : kPapers) {
        codes << p.code;
        names << QPageSize(p.id).name();
    }
    QString defaultPrinter;
    TQRPrinterSetupDialog dialog(SystemPrinterNames(&defaultPrinter), codes, names);
    // The default printer is proposed only when neither a printer nor a file has been chosen; an
    // empty printer name next to a file name is a deliberate choice of PDF output.
    const bool unset = settings.printerName.isEmpty() && settings.fileName.isEmpty();
    dialog.SetPrinter(unset ? defaultPrinter : settings.printerName, settings.fileName);
    dialog.SetPaper(settings.paper);
    dialog.SetLandscape(settings.landscape);
    dialog.SetCopies(settings.copies);
    // Cancelling leaves `settings` untouched. The margin is not part of this dialog and keeps its
    // value either way.
    if (Dialogs().showModal(dialog) != mrOk)
        return false;
    settings.printerName = dialog.PrinterName();
    settings.fileName = dialog.FileName();
    settings.paper = dialog.Paper();
    settings.landscape = dialog.Landscape();
    settings.copies = dialog.Copies();
    return true;
}

void ApplyChartPrinterSettings(const ChartPrinterSettings& settings, SystemPrinter& printer)
{
    // The printer name decides alone: when it is set, the file name is not used.
    if (settings.printerName.isEmpty()) {
        printer.setPdfFile(settings.fileName);
    } else {
        printer.setNativeFormat();
        printer.setPrinterName(settings.printerName);
    }
    printer.device().setPageSize(QPageSize(pageOf(settings.paper)));
    printer.device().setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A count of zero or less still prints one copy.
    printer.setCopyCount(qMax(1, settings.copies));
}

bool PrintChart(TDBChart& chart, SystemPrinter& printer, int marginPercent, QString& error)
{
    QPainter painter;
    // begin() fails when the device cannot be opened. The message distinguishes a PDF output
    // without a file name from a printer or file that could not be started.
    if (!painter.begin(&printer.device())) {
        error = printer.toPdf() && printer.outputFileName().isEmpty()
                    ? QStringLiteral("没有选择打印机，也没有指定打印到的PDF文件。")
                    : QStringLiteral("无法开始打印：%1").arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                                            : printer.printerName());
        return false;
    }
    const QRectF page = printer.device().pageLayout().paintRectPixels(printer.resolution());
    // The limit of 45 percent on each side leaves at least a tenth of the page for the chart.
    const qreal margin = qBound(0, marginPercent, 45) / 100.0;
    // Measured from the painter's origin, so only the page's width and height count. With 10
    // percent on a width of 1000, the area starts at 100 and is 800 wide.
    const QRectF area(page.width() * margin, page.height() * margin, page.width() * (1 - 2 * margin),
                      page.height() * (1 - 2 * margin));
    // The chart keeps its proportions, drawn at its own size and scaled.
    const QSizeF natural(qMax(16, chart.Width()), qMax(16, chart.Height()));
    // The smaller ratio makes both sides fit: a 400 x 200 chart in an 800 x 600 area gets a scale
    // of 2, not 3, and is drawn as 800 x 400 with 100 left free above and below.
    const qreal scale = qMin(area.width() / natural.width(), area.height() / natural.height());
    const QSizeF drawn = natural * scale;
    // The shift comes before the scaling, so that it is counted in device pixels and not in chart
    // units.
    painter.translate(area.left() + (area.width() - drawn.width()) / 2, area.top() + (area.height() - drawn.height()) / 2);
    painter.scale(scale, scale);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), natural));
    painter.end();
    return true;
}

// The chart is not owned and is drawn again with each preview update, so it has to outlive the
// dialog.
TChartPrintPreview::TChartPrintPreview(TDBChart& chart, QWidget* owner)
    : QDialog(owner), chart_(chart), printer_(CreateSystemPrinter()), settings_(ChartPrintSettings())
{
    setObjectName(QStringLiteral("ChartPrintPreview"));
    setWindowTitle(QStringLiteral("图形打印预览"));
    resize(720, 560);
    ComboBoxPrinter = new QComboBox(this);
    ComboBoxPrinter->addItems(SystemPrinterNames());
    // The PDF entry has to stay last; showSettings() and settingsChanged() recognise it by that
    // position.
    ComboBoxPrinter->addItem(QStringLiteral("打印到PDF文件"));
    ButtonPrinterSetup = new QPushButton(QStringLiteral("打印设置"), this);
    RadioButtonPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    RadioButtonLandscape = new QRadioButton(QStringLiteral("横向"), this);
    SpinEditMargins = new QSpinBox(this);
    SpinEditMargins->setRange(0, 45);
    ButtonPrint = new QPushButton(QStringLiteral("打印"), this);
    ButtonClose = new QPushButton(QStringLiteral("关闭"), this);
    // The callback reads settings_ when it runs, so each update draws with the current margin.
    preview_ = CreatePrintPreview(*printer_, this, [this](QPagedPaintDevice&) {
        QString error;
        PrintChart(chart_, *printer_, settings_.marginPercent, error);
    });
    Preview = preview_->widget();

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("打印机:"), this));
    bar->addWidget(ComboBoxPrinter, 1);
    bar->addWidget(ButtonPrinterSetup);
    bar->addWidget(RadioButtonPortrait);
    bar->addWidget(RadioButtonLandscape);
    bar->addWidget(new QLabel(QStringLiteral("边距(%):"), this));
    bar->addWidget(SpinEditMargins);
    bar->addWidget(ButtonPrint);
    bar->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Preview, 1);

    connect(ComboBoxPrinter, &QComboBox::currentIndexChanged, this, [this] { settingsChanged(); });
    // One of the two radio buttons is enough: they exclude each other, so every change of
    // orientation toggles this one.
    connect(RadioButtonLandscape, &QRadioButton::toggled, this, [this] { settingsChanged(); });
    connect(SpinEditMargins, &QSpinBox::valueChanged, this, [this] { settingsChanged(); });
    connect(ButtonPrinterSetup, &QPushButton::clicked, this, [this] { ButtonPrinterSetupClick(); });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { ButtonPrintClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    showSettings();
}

TChartPrintPreview::~TChartPrintPreview() = default;

int TChartPrintPreview::PageCount() const { return preview_->pageCount(); }

void TChartPrintPreview::showSettings()
{
    // Setting the widgets fires their change signals. Without the flag, settingsChanged() would
    // run after the first one and overwrite settings_ with values from widgets not yet filled.
    loading_ = true;
    // The last entry is the PDF output, so its index equals the number of printers: with three
    // printers it is 3.
    const int printers = ComboBoxPrinter->count() - 1;
    int index = settings_.printerName.isEmpty() ? printers : ComboBoxPrinter->findText(settings_.printerName);
    if (index < 0)
        index = printers;
    ComboBoxPrinter->setCurrentIndex(index);
    (settings_.landscape ? RadioButtonLandscape : RadioButtonPortrait)->setChecked(true);
    SpinEditMargins->setValue(settings_.marginPercent);
    loading_ = false;
    // The printer needs the new page layout before the preview is drawn from it.
    ApplyChartPrinterSettings(settings_, *printer_);
    preview_->updatePreview();
}

void TChartPrintPreview::settingsChanged()
{
    if (loading_)
        return;
    const bool toFile = ComboBoxPrinter->currentIndex() == ComboBoxPrinter->count() - 1;
    // An empty name selects PDF output. The file name chosen in the set-up dialog is kept and
    // applies again.
    settings_.printerName = toFile ? QString() : ComboBoxPrinter->currentText();
    settings_.landscape = RadioButtonLandscape->isChecked();
    settings_.marginPercent = SpinEditMargins->value();
    ChartPrintSettings() = settings_;
    ApplyChartPrinterSettings(settings_, *printer_);
    preview_->updatePreview();
}

void TChartPrintPreview::ButtonPrinterSetupClick()
{
    if (!RunChartPrinterSetup(settings_))
        return;
    ChartPrintSettings() = settings_;
    // Carries the accepted choices into the widgets, the preview's printer and the drawing.
    showSettings();
}

void TChartPrintPreview::ButtonPrintClick()
{
    // This happens when the PDF entry is selected and no file has been named yet. Cancelling the
    // set-up dialog cancels the printing too.
    if (settings_.printerName.isEmpty() && settings_.fileName.isEmpty()) {
        // Printing to a file asks for the file first.
        if (!RunChartPrinterSetup(settings_))
            return;
        ChartPrintSettings() = settings_;
        showSettings();
    }
    // The job gets a printer of its own, so the one behind the preview is not used for output.
    const std::unique_ptr<SystemPrinter> printer = CreateSystemPrinter();
    ApplyChartPrinterSettings(settings_, *printer);
    QString error;
    if (!PrintChart(chart_, *printer, settings_.marginPercent, error))
        ShowError(error, QStringLiteral("打印"));
}
