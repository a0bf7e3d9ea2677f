/*
 * Finds a function in one of the program's modules, loading the module's library on the first
 * request for it. Each outcome, loaded or failed, is kept in one table shared by all callers, so a
 * module that failed is not tried again during the run and gives the same reason each time.
 */
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace {

struct LoadedModule {
    QLibrary* library = nullptr;  // kept for the whole run
    QString failure;
};

}  // namespace

void* ProgramModuleSymbol(const char* name, const char* symbol, QString* why)
{
    static QMutex mutex;
    static QHash<QString, LoadedModule> modules;
    // Held while loading too, so that two threads asking at once do not both load the module.
    const QMutexLocker lock(&mutex);
    const QString key = QString::fromLatin1(name);
    auto it = modules.find(key);
    if (it == modules.end()) {
        LoadedModule loaded;
        const QString file = QStringLiteral("libqelor_%1.so").arg(key);
        QStringList places;
        // The program's folder is known only once the application object exists.
        if (QCoreApplication::instance())
            places << QDir(QCoreApplication::applicationDirPath()).filePath(file);
#ifdef QELOR_MODULE_DIR
        places << QDir(QStringLiteral(QELOR_MODULE_DIR)).filePath(file);
#endif
        for (const QString& place : places) {
            if (!QFile::exists(place)) {
                if (loaded.failure.isEmpty())
                    loaded.failure = QStringLiteral("%1 not found").arg(place);
                continue;
            }
            auto* library = new QLibrary(place);
            // Every symbol bound at once: a module that does not fit the
            // program fails here, not in the middle of a call.
            library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (library->load()) {
                loaded.library = library;
                break;
            }
            // A load error replaces a "not found" from an earlier place, and a later missing file
            // does not replace it.
            loaded.failure = library->errorString();
            delete library;
        }
        it = modules.insert(key, loaded);
    }
    if (!it->library) {
        if (why)
            *why = it->failure;
        return nullptr;
    }
    void* address = reinterpret_cast<void*>(it->library->resolve(symbol));
    if (!address && why)
        *why = QStringLiteral("%1 has no function %2").arg(it->library->fileName(), QString::fromLatin1(symbol));
    return address;
}
