// Entry point of every test program: a QApplication on the offscreen platform,
// then GoogleTest.
#include "app/main_form_setups.h"
#include "platform/registry/file_associations.h"
#include "test_watchdog.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine refuses to start as root inside its sandbox; test
    // runs as root (containers, CI) switch the sandbox off for this process
    // only. The program itself never does.
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelor-tests"));
    // The desktop's MIME and desktop-entry caches are never refreshed for the
    // temporary data folders of the tests.
    SetFileAssociationRefreshEnabled(false);
    // Every main window a test builds gets the subsystems the program's has.
    InstallSubsystems();
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestWatchdog();
    return RUN_ALL_TESTS();
}
