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
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/scan/sane_api.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A scan's transfer runs in a child process of its own, a copy of this one
// made for the scan: scanner backends read on threads of their own and stop
// them abruptly, which can leave the C library's locks taken (its memory
// arenas, its message catalogues), so that a later allocation or the first
// connection of a database library would wait forever. In the child such a
// lock goes with the child. The child sends what it reads through a pipe as
// messages: a frame's parameters, its data in pieces, the frame's end, and
// the status the scan ended with.
enum : char { kFrameStart = 'F', kFrameData = 'D', kFrameEnd = 'E', kScanEnd = 'S' };

// The handle the child's transfer reads from, for its stop signal.
SANE_Handle g_childHandle = nullptr;

void stopChildScan(int)
{
    // Cancelling is one of the calls a source allows at any moment.
    if (g_childHandle)
        Sane().cancel(g_childHandle);
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The child's side: every frame until the last, then the end of the scan.
[[noreturn]] void runChildTransfer(SANE_Handle handle, int out)
{
    g_childHandle = handle;
    struct sigaction stop {};
    stop.sa_handler = stopChildScan;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    SANE_Status status = SANE_STATUS_GOOD;
    static char buffer[64 * 1024];
    bool sending = true;
    for (;;) {
        status = Sane().start(handle);
        if (status != SANE_STATUS_GOOD)
            break;
        SANE_Parameters params{};
        status = Sane().get_parameters(handle, &params);
        if (status != SANE_STATUS_GOOD)
            break;
        const char start = kFrameStart;
        sending = writeAll(out, &start, 1) && writeAll(out, &params, sizeof params);
        while (sending) {
            SANE_Int len = 0;
            status = Sane().read(handle, reinterpret_cast<SANE_Byte*>(buffer), SANE_Int(sizeof buffer), &len);
            if (status != SANE_STATUS_GOOD)
                break;
            const char data = kFrameData;
            const qint32 size = len;
            sending = writeAll(out, &data, 1) && writeAll(out, &size, sizeof size) && writeAll(out, buffer, size_t(len));
        }
        if (!sending || status != SANE_STATUS_EOF)
            break;
        status = SANE_STATUS_GOOD;
        const char end = kFrameEnd;
        sending = writeAll(out, &end, 1);
        if (!sending || params.last_frame)
            break;
    }
    // The status goes first: ending the scan can wait forever on a reader
    // thread of the backend that cannot end, and the image is whole by now.
    const char done = kScanEnd;
    const qint32 code = status;
    if (sending && writeAll(out, &done, 1))
        writeAll(out, &code, sizeof code);
    ::close(out);
    Sane().cancel(handle);
    ::_exit(0);
}

// The parent's side: the child's messages as they come, into frames.
struct TransferReader {
    QList<Frame> frames;
    bool inFrame = false;
    bool ended = false;
    SANE_Status status = SANE_STATUS_GOOD;
    qint64 received = 0;
    qint64 expected = 0;
    QByteArray pending;

    // Takes the bytes read; false when the child sent something it cannot have meant.
    bool take(const QByteArray& bytes)
    {
        pending += bytes;
        qsizetype at = 0;
        for (;;) {
            if (pending.size() - at < 1)
                break;
            const char kind = pending[at];
            if (kind == kFrameStart) {
                if (pending.size() - at < qsizetype(1 + sizeof(SANE_Parameters)))
                    break;
                Frame f;
                memcpy(&f.params, pending.constData() + at + 1, sizeof f.params);
                if (f.params.lines > 0 && f.params.bytes_per_line > 0)
                    expected += qint64(f.params.lines) * f.params.bytes_per_line;
                frames << f;
                inFrame = true;
                at += 1 + qsizetype(sizeof(SANE_Parameters));
            } else if (kind == kFrameData) {
                if (pending.size() - at < qsizetype(1 + sizeof(qint32)))
                    break;
                qint32 size = 0;
                memcpy(&size, pending.constData() + at + 1, sizeof size);
                if (size < 0 || !inFrame)
                    return false;
                if (pending.size() - at < qsizetype(1 + sizeof(qint32)) + size)
                    break;
                frames.last().data.append(pending.constData() + at + 1 + sizeof(qint32), size);
                received += size;
                at += 1 + qsizetype(sizeof(qint32)) + size;
            } else if (kind == kFrameEnd) {
                if (!inFrame)
                    return false;
                inFrame = false;
                at += 1;
            } else if (kind == kScanEnd) {
                if (pending.size() - at < qsizetype(1 + sizeof(qint32)))
                    break;
                qint32 code = 0;
                memcpy(&code, pending.constData() + at + 1, sizeof code);
                status = SANE_Status(code);
                ended = true;
                at += 1 + qsizetype(sizeof(qint32));
            } else {
                return false;
            }
        }
        pending.remove(0, at);
        return true;
    }

    // The last frame has every line it announced (a source whose library
    // does not end the scan after that has still sent the whole image).
    bool lastFrameWhole() const
    {
        if (frames.isEmpty())
            return false;
        const Frame& f = frames.last();
        return f.params.last_frame && f.params.lines > 0 && f.params.bytes_per_line > 0 &&
               f.data.size() >= qint64(f.params.lines) * f.params.bytes_per_line;
    }
    // Frames that ended, the last of them the last frame of the scan.
    bool complete() const { return !inFrame && !frames.isEmpty() && frames.last().params.last_frame; }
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

    // The transfer runs in a child process; the window waits for it behind a
    // modal progress box whose cancel (or Escape) stops the source.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        report(QStringLiteral("扫描失败: ") + QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        runChildTransfer(h, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        report(QStringLiteral("扫描失败: ") + QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    child_ = child;
    acquiring_ = true;
    cancelRequested_ = false;

    TransferReader transfer;
    bool garbled = false;
    QEventLoop loop;
    QSocketNotifier readable(pipeFds[0], QSocketNotifier::Read);
    QElapsedTimer sinceData;
    sinceData.start();
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        char buffer[64 * 1024];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            readable.setEnabled(false);
            loop.quit();
            return;
        }
        sinceData.restart();
        if (!transfer.take(QByteArray::fromRawData(buffer, qsizetype(n))))
            garbled = true;
        if (garbled || transfer.ended) {
            readable.setEnabled(false);
            loop.quit();
        }
    });
    QProgressDialog progress(QStringLiteral("正在扫描..."), QStringLiteral("取消"), 0, 100, parent ? parent : appWindow_);
    progress.setObjectName(QStringLiteral("ScanProgress"));
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    QObject::connect(&progress, &QProgressDialog::canceled, this, [this] { CancelAcquire(); });
    // A source that has sent its whole image and then never ends the scan
    // (its library waiting on its own reader) is done after a pause; one
    // asked to stop that does not stop is ended.
    bool stalled = false;
    QElapsedTimer sinceCancel;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        const qint64 e = transfer.expected, r = transfer.received;
        progress.setValue(e > 0 ? int(std::min<qint64>(99, r * 100 / e)) : 0);
        if (!transfer.ended && transfer.lastFrameWhole() && sinceData.elapsed() > 2000) {
            stalled = true;
            loop.quit();
        }
        if (cancelRequested_ && !sinceCancel.isValid())
            sinceCancel.start();
        if (sinceCancel.isValid() && sinceCancel.elapsed() > 5000)
            loop.quit();
    });
    tick.start(100);
    loop.exec();
    tick.stop();
    progress.reset();
    ::close(pipeFds[0]);
    // The child has ended, or it is ended now (it is only a copy of this
    // process that read the scan).
    // It is given a moment to end the scan at the source.
    int childStatus = 0;
    QElapsedTimer ending;
    ending.start();
    while (::waitpid(child, &childStatus, WNOHANG) == 0) {
        if (ending.elapsed() > 2000) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ::usleep(10000);
    }
    const bool cancelled = cancelRequested_;
    acquiring_ = false;
    child_ = 0;

    SANE_Status status = transfer.status;
    if (garbled)
        status = SANE_STATUS_IO_ERROR;
    else if (stalled)
        status = SANE_STATUS_GOOD;
    else if (!transfer.ended)
        status = cancelled ? SANE_STATUS_CANCELLED : transfer.complete() ? SANE_STATUS_GOOD : SANE_STATUS_IO_ERROR;
    if (status == SANE_STATUS_CANCELLED || (cancelled && status != SANE_STATUS_GOOD))
        return false;
    if (status != SANE_STATUS_GOOD) {
        report(QStringLiteral("扫描失败: ") + statusText(status));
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
    if (const pid_t child = child_.load(); child > 0 && acquiring_) {
        cancelRequested_ = true;
        ::kill(child, SIGTERM);
    }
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
