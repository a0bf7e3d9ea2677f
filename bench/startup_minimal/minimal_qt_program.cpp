// The baseline of the start-up benchmark: a minimal Qt program that opens
// the same SQLite library file, reads its node rows into a tree, shows a
// main window with it and reports on standard error that it is up.
//
//   bench_startup_minimal [--size=WxH] LIBRARY
//
// --size gives the window that size before it is shown, so that it can be
// compared with a program whose window is that big.
#include <QApplication>
#include <QMainWindow>
#include <QTreeWidget>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    int width = 0, height = 0;
    if (argc > 2 && std::sscanf(argv[1], "--size=%dx%d", &width, &height) != 2)
        return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[argc - 1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    QMainWindow window;
    auto* tree = new QTreeWidget;
    window.setCentralWidget(tree);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM Template ORDER BY SortID", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tree->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))}));
    sqlite3_finalize(st);
    if (width > 0 && height > 0)
        window.resize(width, height);
    window.showMaximized();
    QApplication::processEvents();
    std::fputs("minimal: up\n", stderr);
    std::fflush(stderr);
    sqlite3_close(db);
    // Waits like the program does (the benchmark ends it).
    return QApplication::exec();
}
