/*
 * Opens a shared library and looks up each named function, stopping at the first one missing.
 */
#include "platform/lazy_library.h"

#include <dlfcn.h>

QString LoadLibrarySymbols(const char* soname, std::initializer_list<LazySymbol> symbols)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return QStringLiteral("the library %1 cannot be loaded: %2")
            .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror()));
    for (const LazySymbol& s : symbols) {
        void* address = dlsym(handle, s.name);
        if (!address) {
            // Slots filled before the missing name already point into the library, so all are
            // cleared before it is closed.
            for (const LazySymbol& t : symbols)
                *t.slot = nullptr;
            dlclose(handle);
            return QStringLiteral("the library %1 has no function %2")
                .arg(QString::fromLatin1(soname), QString::fromLatin1(s.name));
        }
        *s.slot = address;
    }
    return {};
}
