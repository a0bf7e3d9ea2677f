// A test that stops making progress (a wait on a lock, a socket, or an event
// loop that never ends) would otherwise sit until the test runner kills the
// whole program, with nothing to say where it stood. The watchdog notes when
// each test starts; when one has run longer than its limit it prints the
// stack of every thread of the program, resolved to functions and lines,
// and ends the program with a failure.
#include "test_watchdog.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDepth = 48;
constexpr int kMaxThreads = 128;

struct ThreadStack {
    pid_t tid = 0;
    int depth = 0;
    void* frames[kDepth] = {};
};

ThreadStack stacks[kMaxThreads];
std::atomic<int> stacksTaken{0};

// Runs on each thread the watchdog signals: only the frame addresses are
// taken here (they are resolved outside the handler), and the thread then
// stays where it stands, so its output does not run into the stacks and the
// stacks stay what they were.
void takeStack(int)
{
    const int i = stacksTaken.fetch_add(1);
    if (i < kMaxThreads) {
        stacks[i].tid = pid_t(syscall(SYS_gettid));
        stacks[i].depth = backtrace(stacks[i].frames, kDepth);
    }
    for (;;)
        pause();
}

// The function and source line of each address, by asking addr2line about
// the object file it lies in; what addr2line cannot say keeps the object
// file and offset.
std::vector<std::string> describe(void* const* frames, int depth)
{
    std::vector<std::string> lines(static_cast<size_t>(depth));
    std::map<std::string, std::vector<std::pair<int, uintptr_t>>> byObject;
    for (int i = 0; i < depth; ++i) {
        Dl_info info{};
        // A return address points after its call: one byte back lies in the call.
        const auto addr = reinterpret_cast<uintptr_t>(frames[i]) - (i > 0 ? 1 : 0);
        if (!dladdr(reinterpret_cast<void*>(addr), &info) || !info.dli_fname) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, addr);
            lines[size_t(i)] = buf;
            continue;
        }
        const uintptr_t offset = addr - reinterpret_cast<uintptr_t>(info.dli_fbase);
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s+0x%" PRIxPTR " %s", info.dli_fname, offset,
                      info.dli_sname ? info.dli_sname : "");
        lines[size_t(i)] = buf;
        byObject[info.dli_fname].push_back({i, offset});
    }
    for (const auto& [object, offsets] : byObject) {
        std::string command = "addr2line -C -f -e '" + object + "'";
        for (const auto& [i, offset] : offsets) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " 0x%" PRIxPTR, offset);
            command += buf;
        }
        command += " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p)
            continue;
        char function[1024], place[1024];
        for (const auto& [i, offset] : offsets) {
            if (!std::fgets(function, sizeof function, p) || !std::fgets(place, sizeof place, p))
                break;
            std::string f(function), s(place);
            while (!f.empty() && f.back() == '\n')
                f.pop_back();
            while (!s.empty() && s.back() == '\n')
                s.pop_back();
            if (f != "??")
                lines[size_t(i)] = f + "  " + s + "  [" + object.substr(object.rfind('/') + 1) + "]";
        }
        pclose(p);
    }
    return lines;
}

void printStacksAndEnd(const std::string& test, int seconds)
{
    std::fprintf(stderr, "\n*** %s has run for %d s without ending; the program's threads stand here:\n",
                 test.c_str(), seconds);
    struct sigaction action {};
    action.sa_handler = takeStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    const pid_t self = pid_t(syscall(SYS_gettid));
    int signalled = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = pid_t(task.toInt());
        if (tid == self || signalled >= kMaxThreads)
            continue;
        if (syscall(SYS_tgkill, getpid(), tid, SIGUSR2) == 0)
            ++signalled;
    }
    for (int waited = 0; waited < 40 && stacksTaken.load() < signalled; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int taken = std::min(stacksTaken.load(), kMaxThreads);
    // The main thread first: it is the one a test drives.
    std::stable_partition(stacks, stacks + taken, [](const ThreadStack& s) { return s.tid == getpid(); });
    for (int t = 0; t < taken; ++t) {
        char name[64] = "?";
        if (FILE* f = std::fopen(QByteArray("/proc/self/task/" + QByteArray::number(stacks[t].tid) + "/comm").constData(),
                                 "r")) {
            if (std::fgets(name, sizeof name, f))
                name[std::strcspn(name, "\n")] = 0;
            std::fclose(f);
        }
        std::fprintf(stderr, "--- thread %d (%s)%s\n", int(stacks[t].tid), name,
                     stacks[t].tid == getpid() ? ", the main thread" : "");
        // The handler's own frames come first.
        const std::vector<std::string> lines = describe(stacks[t].frames, stacks[t].depth);
        for (size_t i = 2; i < lines.size(); ++i)
            std::fprintf(stderr, "  #%zu %s\n", i - 2, lines[i].c_str());
    }
    // Threads that keep the signal blocked give no stack; their name and
    // state still say what they are.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = pid_t(task.toInt());
        if (tid == self || std::any_of(stacks, stacks + taken, [tid](const ThreadStack& s) { return s.tid == tid; }))
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll().trimmed() : QByteArray();
        const QByteArray waits = wchan.open(QIODevice::ReadOnly) ? wchan.readAll().trimmed() : QByteArray();
        std::fprintf(stderr, "--- thread %d gave no stack: %s (waits in %s)\n", int(tid), line.left(60).constData(),
                     waits.isEmpty() ? "?" : waits.constData());
    }
    std::fprintf(stderr, "*** %s ended by the test watchdog\n", test.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(1);
}

// What the listener notes and the watching thread reads. It lives as long
// as the program (the thread is never joined), so it is never freed.
struct WatchState {
    int limit = 0;
    std::mutex m;
    std::string current;
    std::chrono::steady_clock::time_point started;
    bool running = false;
};
WatchState* const watchState = new WatchState;

void watch()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string test;
        int seconds = 0;
        {
            std::lock_guard<std::mutex> lock(watchState->m);
            if (!watchState->running)
                continue;
            seconds = int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                           watchState->started)
                              .count());
            if (seconds < watchState->limit)
                continue;
            test = watchState->current;
        }
        printStacksAndEnd(test, seconds);
    }
}

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> lock(watchState->m);
        watchState->current = std::string(info.test_suite_name()) + "." + info.name();
        watchState->started = std::chrono::steady_clock::now();
        watchState->running = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(watchState->m);
        watchState->running = false;
    }
};

}  // namespace

void InstallTestWatchdog()
{
    // QELOR_TEST_STALL_SECONDS=0 switches the watchdog off (when a debugger is attached, say).
    const QByteArray setting = qgetenv("QELOR_TEST_STALL_SECONDS");
    const int limit = setting.isEmpty() ? 240 : setting.toInt();
    if (limit <= 0)
        return;
    watchState->limit = limit;
    // backtrace() loads its unwinder on first use; that must not happen
    // inside a signal handler.
    void* warm[2];
    backtrace(warm, 2);
    std::thread(watch).detach();
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
}
