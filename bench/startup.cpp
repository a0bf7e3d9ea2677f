// Start-up: from starting the program on a library until its main window
// with the tree is complete, beside a minimal Qt program that opens the same
// SQLite file, reads its node rows into a tree and shows a window
// (bench/startup_minimal). Both are started as fresh processes in
// alternating pairs, on the display the benchmark runs on (DISPLAY: a real X
// server, for instance `xvfb-run -a bench_startup`), or offscreen when there
// is none or --offscreen is given.
//
// A window is complete when its program has done everything it does after
// starting and waits for input: the benchmark samples the processor time of
// the program's main thread every two milliseconds, and the start-up ends at
// the last sample where it grew before it stood still for 300 ms. The
// wall-clock time to that point and the processor time the process (all its
// threads) had used by then are taken; on a machine busy with other work the
// processor time is the steadier measure. The medians of the pairs' ratios
// are printed, with the shared libraries each program had loaded by then.
//
// Without a window manager (as under Xvfb) neither program's window is
// maximised: each shows at its own size, the minimal program's a small
// default, the program's as big as its tool bars and panes need. The paint,
// the window's backing store and its page faults grow with the size, so each
// round also starts the minimal program with its window at the size of the
// program's (read from the X server), and both comparisons are printed.
//
// On a desktop a window manager maximises both windows (both programs show
// them maximised), and every button of the program's tool bars and panes is
// on screen. --maximise measures that: the benchmark acts as the display's
// window manager (there must be none) and maximises the windows that ask for
// it, so both programs show at the size of the screen.
//
//   bench_startup [--runs=9] [--offscreen] [--maximise]
//   bench_startup --make=FILE   (only the library, to profile the program on)
//   bench_startup --manage=SECONDS   (only the window manager, for as long)
#include "core/schema.h"
#include "core/schema_target_sqlite.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSize>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>
#if QELOR_BENCH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

namespace {

const char* const kProgram = QELOR_PROGRAM;
const char* const kMinimal = QELOR_MINIMAL_PROGRAM;

// A library with its system tables and twenty nodes on a small table.
void makeLibrary(const QString& path)
{
    CreateEmptyLibrary(path);
    {
        SqliteSchemaTarget target(path);
        UpdateLibrary(target);
    }
    TADOConnection c;
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int)"));
    c.Execute(QStringLiteral("INSERT INTO Goods VALUES (1,'Apple',3),(2,'Pear',8)"));
    for (int i = 1; i <= 20; ++i)
        c.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],"
                                 "[GridVisible],[NodeVisible],[SortID]) VALUES (:ID,0,:N,1,0,'Goods',1,1,:ID)"),
                  {{QStringLiteral("ID"), i}, {QStringLiteral("N"), QStringLiteral("节点%1").arg(i)}});
    c.Execute(QStringLiteral("DELETE FROM SysOptions"));
    c.Execute(QStringLiteral("INSERT INTO SysOptions (TreeHide, HidePP) VALUES (0, 1)"));
}

// Processor time a thread (or, for the process, all its threads) has used,
// in milliseconds.
double threadMs(qint64 pid, qint64 tid)
{
    QFile f(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toDouble() / 1e6;
}
double processMs(qint64 pid)
{
    double ms = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ms += qMax(0.0, threadMs(pid, task.toLongLong()));
    return ms;
}

// The shared libraries a process has mapped, by file name.
QStringList librariesOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList libs;
    if (!f.open(QIODevice::ReadOnly))
        return libs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int slash = line.lastIndexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString name = QString::fromLocal8Bit(line.mid(slash + 1));
        if (!libs.contains(name))
            libs << name;
    }
    return libs;
}

// The size of the top-level window of process `pid` (by its _NET_WM_PID) on
// the X server of DISPLAY; an invalid size when there is none or no X.
QSize windowSizeOf(qint64 pid)
{
    QSize size;
#if QELOR_BENCH_XCB
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return size;
    }
    static const char kPidAtom[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kPidAtom - 1, kPidAtom), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE && tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !size.isValid(); ++i) {
            xcb_get_property_reply_t* prop = xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = prop && xcb_get_property_value_length(prop) == 4 &&
                              *static_cast<const quint32*>(xcb_get_property_value(prop)) == quint32(pid);
            free(prop);
            if (!ours)
                continue;
            xcb_get_window_attributes_reply_t* attrs =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attrs);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            // The biggest window shown is the main window (Qt also makes small helper windows).
            if (viewable && g && g->width > 16 && g->height > 16)
                size = QSize(g->width, g->height);
            free(g);
        }
    }
    free(tree);
    free(atom);
    xcb_disconnect(c);
#else
    Q_UNUSED(pid);
#endif
    return size;
}

#if QELOR_BENCH_XCB
// A window manager that does one thing: a window that asks to be maximised
// (_NET_WM_STATE with both maximised states, as QWidget::showMaximized sets
// it) is given the whole screen when it is mapped. Other requests are done as
// asked. It announces the two states in _NET_SUPPORTED, as a desktop's window
// manager does, so that the programs ask for them.
class MaximisingWindowManager {
public:
    ~MaximisingWindowManager() { stop(); }

    // False when there is no X server or it has a window manager already.
    bool start()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (!c_ || xcb_connection_has_error(c_))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        width_ = screen->width_in_pixels;
        height_ = screen->height_in_pixels;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error =
                xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask))) {
            free(error);
            return false;
        }
        state_ = atom("_NET_WM_STATE");
        vert_ = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        horz_ = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        check_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t supported[] = {state_, vert_, horz_};
        const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t w : {root_, check_})
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 3, supported);
        xcb_flush(c_);
        running_ = true;
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    void stop()
    {
        if (thread_.joinable()) {
            running_ = false;
            thread_.join();
        }
        if (c_) {
            xcb_delete_property(c_, root_, atom("_NET_SUPPORTED"));
            xcb_delete_property(c_, root_, atom("_NET_SUPPORTING_WM_CHECK"));
            xcb_disconnect(c_);
            c_ = nullptr;
        }
    }

    QSize screen() const { return QSize(width_, height_); }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    bool asksToBeMaximised(xcb_window_t w)
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, state_, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool v = false, h = false;
        if (r && r->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
                v = v || atoms[i] == vert_;
                h = h || atoms[i] == horz_;
            }
        }
        free(r);
        return v && h;
    }

    void serve()
    {
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (running_) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                if (xcb_connection_has_error(c_))
                    return;
                poll(&fd, 1, 20);
                continue;
            }
            switch (e->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const xcb_window_t w = reinterpret_cast<xcb_map_request_event_t*>(e)->window;
                if (asksToBeMaximised(w)) {
                    maximised_.push_back(w);
                    const uint32_t geometry[] = {0, 0, uint32_t(width_), uint32_t(height_)};
                    xcb_configure_window(c_, w,
                                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                             XCB_CONFIG_WINDOW_HEIGHT,
                                         geometry);
                }
                xcb_map_window(c_, w);
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
                maximised_.erase(std::remove(maximised_.begin(), maximised_.end(), w), maximised_.end());
                break;
            }
            case XCB_CONFIGURE_REQUEST: {
                const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(e);
                if (std::find(maximised_.begin(), maximised_.end(), r->window) != maximised_.end()) {
                    // A maximised window keeps the screen; as the conventions
                    // for window managers ask, it is told where it stays.
                    xcb_configure_notify_event_t notify{};
                    notify.response_type = XCB_CONFIGURE_NOTIFY;
                    notify.event = notify.window = r->window;
                    notify.width = uint16_t(width_);
                    notify.height = uint16_t(height_);
                    xcb_send_event(c_, 0, r->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
                    break;
                }
                uint32_t values[7];
                int n = 0;
                const uint16_t mask = r->value_mask & ~(XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE);
                if (mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(r->x);
                if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(r->y);
                if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = r->width;
                if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = r->height;
                if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = r->border_width;
                xcb_configure_window(c_, r->window, mask, values);
                break;
            }
            default:
                break;
            }
            free(e);
            xcb_flush(c_);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0, check_ = 0;
    xcb_atom_t state_ = 0, vert_ = 0, horz_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<xcb_window_t> maximised_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};
#else
// Without libxcb the benchmark manages no windows.
class MaximisingWindowManager {
public:
    bool start() { return false; }
    QSize screen() const { return QSize(); }
};
#endif

// Starts the window manager that `option` asks for; false, having said why,
// when it cannot run.
bool startWindowManager(MaximisingWindowManager& manager, const char* option)
{
    if (manager.start())
        return true;
    std::fprintf(stderr,
                 "%s: the display has a window manager, there is no display, or the benchmark was built "
                 "without libxcb\n",
                 option);
    return false;
}

struct Start {
    double wallMs = -1;
    double cpuMs = -1;
    QStringList libraries;
    QSize window;  // the size of its window at rest, when asked for
};

// From the start of `program` until its main thread has stood still for
// 300 ms; the time of its last work before that.
Start startUntilIdle(const QString& program, const QStringList& args, bool offscreen, bool askWindow = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Start s;
    if (!p.waitForStarted(10000))
        return s;
    const qint64 pid = p.processId();
    double lastCpu = -1, lastWall = 0;
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        const double cpu = threadMs(pid, pid);
        const double now = double(t.nsecsElapsed()) / 1e6;
        if (cpu > lastCpu) {
            lastCpu = cpu;
            lastWall = now;
            s.cpuMs = processMs(pid);
            s.libraries = librariesOf(pid);
        } else if (lastCpu > 0 && now - lastWall >= 300) {
            s.wallMs = lastWall;
            if (askWindow && !offscreen)
                s.window = windowSizeOf(pid);
            break;
        }
        QThread::usleep(2000);
    }
    const QByteArray out = p.readAll();
    p.kill();
    p.waitForFinished();
    if (s.wallMs < 0)
        std::fprintf(stderr, "%s did not come to rest: %s\n", qPrintable(program), out.constData());
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The libraries of the kinds the first window does not need, of those loaded.
QStringList notNeededAtStart(const QStringList& libraries)
{
    QStringList found;
    for (const QString& lib : libraries)
        for (const char* kind : {"WebEngine", "libGLX_mesa", "libgallium", "swrast", "libLLVM", "xlsxwriter", "libpq"})
            if (lib.contains(QLatin1String(kind)))
                found << lib;
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int runs = 9;
    bool offscreen = qEnvironmentVariableIsEmpty("DISPLAY");
    bool maximise = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--runs="))
            runs = std::max(1, a.mid(7).toInt());
        else if (a == "--offscreen")
            offscreen = true;
        else if (a == "--maximise")
            maximise = true;
        else if (a.startsWith("--manage=")) {  // only the window manager, to profile a maximised start
            MaximisingWindowManager manager;
            if (!startWindowManager(manager, "--manage"))
                return 1;
            QThread::sleep(std::max(1, a.mid(9).toInt()));
            return 0;
        }
        else if (a.startsWith("--make=")) {  // only the library, to measure by hand
            makeLibrary(QString::fromLocal8Bit(argv[i] + 7));
            return 0;
        }
    }
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("Start.Qel"));
    makeLibrary(lib);
    const QString program = QString::fromLocal8Bit(kProgram), minimal = QString::fromLocal8Bit(kMinimal);
    std::printf("display: %s\n", offscreen ? "offscreen" : qPrintable(qEnvironmentVariable("DISPLAY")));
    MaximisingWindowManager manager;
    if (maximise) {
        if (offscreen) {
            std::fprintf(stderr, "--maximise: the windows are offscreen\n");
            return 1;
        }
        if (!startWindowManager(manager, "--maximise"))
            return 1;
        std::printf("windows maximised by the benchmark's window manager to %dx%d pixels\n",
                    manager.screen().width(), manager.screen().height());
    }
    // Once each first, so that both start from warm file caches; the
    // program's window size is read on this run.
    const Start first = startUntilIdle(program, {lib}, offscreen, true);
    startUntilIdle(minimal, {lib}, offscreen);
    std::printf("loaded by the program at rest, of what its first window does not need: %s\n",
                qPrintable(notNeededAtStart(first.libraries).join(QStringLiteral(", "))));
    // Maximised, both windows are the screen's size already.
    const bool sized = first.window.isValid() && !maximise;
    const QString sizeArg = QStringLiteral("--size=%1x%2").arg(first.window.width()).arg(first.window.height());
    if (first.window.isValid())
        std::printf("the program's window: %dx%d pixels\n", first.window.width(), first.window.height());
    // The pairs' ratios against the minimal program at its own size and at the program's.
    struct Series {
        std::vector<double> wall, cpu, wallRatio, cpuRatio;
        void add(const Start& ours, const Start& base)
        {
            wall.push_back(base.wallMs);
            cpu.push_back(base.cpuMs);
            wallRatio.push_back(ours.wallMs / base.wallMs);
            cpuRatio.push_back(ours.cpuMs / base.cpuMs);
        }
    } own, same;
    std::vector<double> ours, oursCpu;
    std::printf("%-4s %22s %22s %14s", "run", "program (wall, cpu ms)", "minimal (wall, cpu ms)", "ratio (wall, cpu)");
    if (sized)
        std::printf(" %22s %14s", "minimal, same size", "ratio (wall, cpu)");
    std::printf("\n");
    for (int k = 0; k < runs; ++k) {
        const Start a = startUntilIdle(program, {lib}, offscreen);
        const Start b = startUntilIdle(minimal, {lib}, offscreen);
        const Start c = sized ? startUntilIdle(minimal, {sizeArg, lib}, offscreen) : Start();
        if (a.wallMs < 0 || b.wallMs < 0 || (sized && c.wallMs < 0))
            continue;
        ours.push_back(a.wallMs);
        oursCpu.push_back(a.cpuMs);
        own.add(a, b);
        std::printf("%-4d %11.1f %10.1f %11.1f %10.1f %7.2f %6.2f", k + 1, a.wallMs, a.cpuMs, b.wallMs, b.cpuMs,
                    a.wallMs / b.wallMs, a.cpuMs / b.cpuMs);
        if (sized) {
            same.add(a, c);
            std::printf(" %11.1f %10.1f %7.2f %6.2f", c.wallMs, c.cpuMs, a.wallMs / c.wallMs, a.cpuMs / c.cpuMs);
        }
        std::printf("\n");
    }
    std::printf("medians: program %.1f ms (processor %.1f ms), minimal Qt program %.1f ms (processor %.1f ms)\n",
                median(ours), median(oursCpu), median(own.wall), median(own.cpu));
    std::printf("ratios (medians of the pairs): wall clock %.2f, processor time %.2f (target <= 1.5)\n",
                median(own.wallRatio), median(own.cpuRatio));
    if (sized) {
        std::printf("minimal Qt program with a window of the program's size: %.1f ms (processor %.1f ms)\n",
                    median(same.wall), median(same.cpu));
        std::printf("ratios at the same window size: wall clock %.2f, processor time %.2f (target <= 1.5)\n",
                    median(same.wallRatio), median(same.cpuRatio));
    }
    benchmark::Shutdown();
    return ours.empty() ? 1 : 0;
}
