#include "platform/scan/scan_source.h"

#include "platform/scan/scan_settings_dialog.h"
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/scan/sane_api.h"

namespace {

const QString kCaption = QStringLiteral("扫描仪");

QString statusText(SANE_Status s)
{
    return QString::fromLocal8Bit(Sane().strstatus(s));
}

// One frame as the source sent it.
struct Frame {
    SANE_Parameters params{};
    QByteArray data;
};

// Sample `i` of a line as 0..255; a 1-bit gray sample of 1 is black.
int sample(const uchar* line, int i, int depth, bool gray)
{
    switch (depth) {
    case 1: {
        const bool bit = (line[i / 8] >> (7 - i % 8)) & 1;
        return gray ? (bit ? 0 : 255) : (bit ? 255 : 0);
    }
    case 16: {
        quint16 v;
        memcpy(&v, line + 2 * i, 2);  // samples in the host's byte order
        return v >> 8;
    }
    default:
        return line[i];
    }
}

int linesOf(const Frame& f)
{
    const int bpl = f.params.bytes_per_line;
    if (bpl <= 0)
        return 0;
    const int whole = int(f.data.size() / bpl);
    return f.params.lines < 0 ? whole : std::min(whole, int(f.params.lines));
}

// The frames of one scan as an image: a gray or colour frame, or the three
// colour bands of a three-pass source.
QImage assemble(const QList<Frame>& frames, QString* error)
{
    if (frames.isEmpty()) {
        *error = QStringLiteral("扫描仪没有送来图像。");
        return {};
    }
    const SANE_Parameters& p = frames.first().params;
    const int depth = p.depth;
    if (depth != 1 && depth != 8 && depth != 16) {
        *error = QStringLiteral("不支持的色深: %1").arg(depth);
        return {};
    }
    const int w = p.pixels_per_line;
    int h = linesOf(frames.first());
    for (const Frame& f : frames)
        h = std::min(h, linesOf(f));
    if (w <= 0 || h <= 0) {
        *error = QStringLiteral("扫描仪送来的图像是空的。");
        return {};
    }
    // Every line must hold the samples it claims (a source that says less
    // would have the lines read past their end).
    for (const Frame& f : frames) {
        const qint64 channels = f.params.format == SANE_FRAME_RGB ? 3 : 1;
        if (f.params.depth != depth || f.params.pixels_per_line != w ||
            qint64(f.params.bytes_per_line) < (qint64(w) * channels * depth + 7) / 8) {
            *error = QStringLiteral("不支持的图像格式。");
            return {};
        }
    }
    if (frames.size() == 1 && p.format == SANE_FRAME_GRAY) {
        QImage img(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(frames[0].data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = uchar(sample(line, x, depth, true));
        }
        return img;
    }
    QImage img(w, h, QImage::Format_RGB32);
    if (frames.size() == 1 && p.format == SANE_FRAME_RGB) {
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(frames[0].data.constData()) + qsizetype(y) * p.bytes_per_line;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(sample(line, 3 * x, depth, false), sample(line, 3 * x + 1, depth, false),
                              sample(line, 3 * x + 2, depth, false));
        }
        return img;
    }
    // Three bands, in whatever order they came.
    const Frame* band[3] = {nullptr, nullptr, nullptr};
    for (const Frame& f : frames) {
        if (f.params.format == SANE_FRAME_RED)
            band[0] = &f;
        else if (f.params.format == SANE_FRAME_GREEN)
            band[1] = &f;
        else if (f.params.format == SANE_FRAME_BLUE)
            band[2] = &f;
    }
    if (!band[0] || !band[1] || !band[2]) {
        *error = QStringLiteral("不支持的图像格式。");
        return {};
    }
    for (int y = 0; y < h; ++y) {
        const uchar* line[3];
        for (int c = 0; c < 3; ++c)
            line[c] = reinterpret_cast<const uchar*>(band[c]->data.constData()) + qsizetype(y) * band[c]->params.bytes_per_line;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = qRgb(sample(line[0], x, depth, false), sample(line[1], x, depth, false),
                          sample(line[2], x, depth, false));
    }
    return img;
}

// A scan's transfer: every frame until the last, then the end of the scan.
struct Transfer {
    SANE_Handle handle = nullptr;
    QList<Frame> frames;
    SANE_Status status = SANE_STATUS_GOOD;
    std::atomic<qint64> received{0};
    std::atomic<qint64> expected{0};

    void run()
    {
        for (;;) {
            status = Sane().start(handle);
            if (status != SANE_STATUS_GOOD)
                break;
            Frame f;
            status = Sane().get_parameters(handle, &f.params);
            if (status != SANE_STATUS_GOOD)
                break;
            if (f.params.lines > 0)
                expected += qint64(f.params.lines) * f.params.bytes_per_line;
            QByteArray buffer(64 * 1024, Qt::Uninitialized);
            for (;;) {
                SANE_Int len = 0;
                status = Sane().read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &len);
                if (status != SANE_STATUS_GOOD)
                    break;
                f.data.append(buffer.constData(), len);
                received += len;
            }
            if (status != SANE_STATUS_EOF)
                break;
            status = SANE_STATUS_GOOD;
            frames << f;
            if (f.params.last_frame)
                break;
        }
        Sane().cancel(handle);
    }
};

class SelectDialog : public QDialog {
public:
    SelectDialog(const QList<TScanSource>& sources, const QString& current, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("FormScanSelect"));
        setWindowTitle(QStringLiteral("选择来源"));
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(new QLabel(QStringLiteral("来源:"), this));
        List = new QListWidget(this);
        List->setObjectName(QStringLiteral("ListSources"));
        for (const TScanSource& s : sources) {
            auto* item = new QListWidgetItem(s.Caption(), List);
            item->setData(Qt::UserRole, s.Name);
        }
        int at = 0;
        for (int i = 0; i < sources.size(); ++i)
            if (sources[i].Name == current)
                at = i;
        List->setCurrentRow(at);
        lay->addWidget(List);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("选定"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        lay->addWidget(buttons);
        resize(360, 240);
    }
    QString Chosen() const
    {
        QListWidgetItem* item = List->currentItem();
        return item ? item->data(Qt::UserRole).toString() : QString();
    }
    QListWidget* List;
};

}  // namespace

QString TScanSource::Caption() const
{
    QString text = (Vendor + QLatin1Char(' ') + Model).trimmed();
    return text.isEmpty() ? Name : text + QStringLiteral(" (") + Name + QLatin1Char(')');
}

TScanSourceManager& TScanSourceManager::Instance()
{
    static TScanSourceManager manager;
    return manager;
}

void TScanSourceManager::report(const QString& text) const
{
    MessageBox(text, kCaption, MB_OK | MB_ICONWARNING);
}

bool TScanSourceManager::Start(QWidget* appWindow)
{
    appWindow_ = appWindow;
    if (!initialised_) {
        QString error;
        if (!LoadSane(&error)) {
            report(QStringLiteral("扫描仪管理程序无法启动: ") + error);
            return false;
        }
        SANE_Int version = 0;
        const SANE_Status s = Sane().init(&version, nullptr);
        if (s != SANE_STATUS_GOOD) {
            report(QStringLiteral("扫描仪管理程序无法启动: ") + statusText(s));
            return false;
        }
        initialised_ = true;
    }
    ++starts_;
    return true;
}

void TScanSourceManager::Stop()
{
    if (starts_ == 0)
        return;
    // SANE stays initialised for the rest of the run: its backends are
    // found once, and a backend unloaded by sane_exit would take along
    // memory it still holds (a later start loads it afresh).
    if (--starts_ == 0)
        appWindow_ = nullptr;
}

QList<TScanSource> TScanSourceManager::Sources()
{
    QList<TScanSource> out;
    if (!initialised_)
        return out;
    const SANE_Device** list = nullptr;
    // The backends probe their buses and the network: that can take a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SANE_Status s = Sane().get_devices(&list, SANE_FALSE);
    QApplication::restoreOverrideCursor();
    if (s != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i)
        out << TScanSource{QString::fromLocal8Bit(list[i]->name), QString::fromLocal8Bit(list[i]->vendor),
                           QString::fromLocal8Bit(list[i]->model), QString::fromLocal8Bit(list[i]->type)};
    return out;
}

bool TScanSourceManager::SelectSource(QWidget* parent)
{
    if (!initialised_ && !Start(parent))
        return false;
    const QList<TScanSource> sources = Sources();
    if (sources.isEmpty()) {
        report(QStringLiteral("没有找到扫描设备。"));
        return false;
    }
    SelectDialog dialog(sources, selected_, parent ? parent : appWindow_);
    if (Dialogs().showModal(dialog) != mrOk || dialog.Chosen().isEmpty())
        return false;
    selected_ = dialog.Chosen();
    return true;
}

bool TScanSourceManager::Acquire(QWidget* parent, QImage& image)
{
    if (acquiring_)
        return false;
    if (!initialised_ && !Start(parent))
        return false;
    QString name = selected_;
    if (name.isEmpty()) {
        const QList<TScanSource> sources = Sources();
        if (sources.isEmpty()) {
            report(QStringLiteral("没有找到扫描设备。"));
            return false;
        }
        name = selected_ = sources.first().Name;
    }
    SANE_Handle h = nullptr;
    const QByteArray device = name.toLocal8Bit();
    if (const SANE_Status s = Sane().open(device.constData(), &h); s != SANE_STATUS_GOOD) {
        report(QStringLiteral("无法打开扫描设备 %1: %2").arg(name, statusText(s)));
        return false;
    }
    struct Close {
        SANE_Handle h;
        ~Close() { Sane().close(h); }
    } close{h};

    {
        TScanSettingsDialog settings(h, name, parent ? parent : appWindow_);
        if (Dialogs().showModal(settings) != mrOk)
            return false;
    }

    // The transfer runs on its own thread; the window waits for it behind a
    // modal progress box whose cancel (or Escape) stops the source.
    Transfer transfer;
    transfer.handle = h;
    handle_ = h;
    acquiring_ = true;
    QThread* worker = QThread::create([&transfer] { transfer.run(); });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog progress(QStringLiteral("正在扫描..."), QStringLiteral("取消"), 0, 100, parent ? parent : appWindow_);
    progress.setObjectName(QStringLiteral("ScanProgress"));
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    QObject::connect(&progress, &QProgressDialog::canceled, this, [this] { CancelAcquire(); });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        const qint64 e = transfer.expected, r = transfer.received;
        progress.setValue(e > 0 ? int(std::min<qint64>(99, r * 100 / e)) : 0);
    });
    tick.start(100);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    delete worker;
    tick.stop();
    progress.reset();
    acquiring_ = false;
    handle_ = nullptr;

    if (transfer.status == SANE_STATUS_CANCELLED)
        return false;
    if (transfer.status != SANE_STATUS_GOOD) {
        report(QStringLiteral("扫描失败: ") + statusText(transfer.status));
        return false;
    }
    QString error;
    QImage result = assemble(transfer.frames, &error);
    if (result.isNull()) {
        report(error);
        return false;
    }
    image = result;
    return true;
}

void TScanSourceManager::CancelAcquire()
{
    if (void* h = handle_.load(); h && acquiring_)
        Sane().cancel(static_cast<SANE_Handle>(h));
}

bool TScanSourceManager::FilterEvent(QObject*, QEvent* event)
{
    if (!acquiring_ || event->type() != QEvent::KeyPress)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    CancelAcquire();
    return true;
}
