// The program's start-up sequence: unit registrations, the application
// object, the splash window, the main window, the data module, the message
// loop, then the end in reverse order.
#include "app/main_form_setups.h"
#include "app/unit_registrations.h"
#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_splash.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/exception_path.h"
#include "platform/icons/lazy_icon.h"
#include "platform/icons/png_reader.h"

#include <QApplication>
#include <QThreadPool>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {
// Every event handler's exception ends up here and is reported the way the
// application reports errors; the program goes on.
class QelorApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            HandleApplicationException(e);
        } catch (...) {
            HandleApplicationException(std::runtime_error("unknown error"));
        }
        return false;
    }
};

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Opening the start library while the main window is shown changes what its
// tab widgets, splitters and panels hold, and makes widgets that are polished
// by a posted request; each change asks for a new layout, and each layout done
// resizes children that ask for theirs in the next pass of the event loop.
// Left to the event loop, the window is painted on its first expose and again
// after every such pass. Doing the polish and layout requests here, level by
// level (requests made while one level is laid out wait for the next call),
// lets the first expose paint the finished window.
void SettleLayouts()
{
    constexpr int kLevels = 12;  // deeper than the main window's widget nesting
    for (int level = 0; level < kLevels; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void printUsage()
{
    std::printf("Usage: qelor [--default-library | LIBRARY]\n"
                "  LIBRARY             a library file (.Qel, .mdb) or a connection file (.dcn)\n"
                "  --default-library   open the default library in the user's data folder\n"
                "                      (created empty on first run)\n");
}
} // namespace

int main(int argc, char** argv)
{
    // Registers every stream class and runs the units' start-up code before the
    // application object exists, so stored designs read in the real program.
    RunUnitInitializations();
    InstallSubsystems();
    ResetSystemInfo();

    if (!displayAvailable()) {
        const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
        std::fprintf(stderr,
                     "qelor: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Run it under a virtual display instead:\n"
                     "  xvfb-run -a %s --default-library\n",
                     self.toLocal8Bit().constData());
        return 1;
    }

    // The OpenGL context the web panes' engine shares with the widgets is made
    // when the first web pane is (platform/web), not with the application.
    QelorApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelor"));
    // Without Qt's translations its own buttons and dialogs stay in English.
    InstallQtTranslations();
    // Standard icons are read when first painted, not while windows are built,
    // and PNG pictures without asking every image-format plugin first.
    QApplication::setStyle(new LazyIconStyle);
    InstallPngReader();
    // Qt's raster painter splits every blended fill of more than about a
    // hundred lines (a frame's edge, a splitter, a grid line down a pane)
    // into pieces for its global thread pool, starting a thread per piece up
    // to one per core: the first paint started six threads for a few
    // microseconds of work each. Two threads keep big fills shared.
    QThreadPool::globalInstance()->setMaxThreadCount(2);

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        printUsage();
        return 0;
    }
    if (arguments.removeAll(QStringLiteral("--default-library")) > 0) {
        const QString library = DefaultLibraryPath();
        QString error;
        if (!EnsureDefaultLibrary(library, &error)) {
            std::fprintf(stderr, "qelor: cannot create the default library %s: %s\n",
                         library.toLocal8Bit().constData(), error.toLocal8Bit().constData());
            return 1;
        }
        arguments = {library};
    }
    SetStartArguments(arguments);

    // The splash window shows only when the program runs under its own name.
    if (IsQelorExecutableName(ExecutablePath())) {
        FormSplash = new TFormSplash;
        const int depth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->depth() : 32;
        if (!FormSplash->FormCreate(depth)) {
            delete FormSplash;
            return 1;
        }
        if (FormSplash->PictureVisible) {
            FormSplash->FormShow();
            FormSplash->show();
            FormSplash->repaint();
            QApplication::processEvents();
        }
    }

    // The main window comes first; the data module it uses is created after it.
    int exitCode = 0;
    {
        TMainForm mainForm;
        CreateDataModule();
        // The first showing of the window runs FormShow, which opens the start library.
        mainForm.showMaximized();
        SettleLayouts();
        exitCode = QApplication::exec();
        // Leaving this block destroys the window, which runs FormDestroy.
    }
    delete FormSplash;
    FreeDataModule();
    RunUnitFinalizations();
    return exitCode;
}
