#include "platform/db/pq_client.h"

#include "platform/errors.h"

#include <QString>
#include <dlfcn.h>
#include <mutex>

namespace qdb {

namespace {

// The soname of the client library the program is built against.
constexpr const char* kLibrary = "libpq.so.5";

struct Loaded {
    PqClient client{};
    QString error;  // empty once loaded
};

Loaded load()
{
    Loaded l;
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        l.error = QStringLiteral("PostgreSQL: the client library %1 cannot be loaded: %2")
                      .arg(QString::fromLatin1(kLibrary), QString::fromLocal8Bit(dlerror()));
        return l;
    }
    bool complete = true;
    auto take = [&](auto& fn, const char* name) {
        void* sym = dlsym(handle, name);
        if (!sym) {
            if (complete)
                l.error = QStringLiteral("PostgreSQL: the client library %1 has no function %2")
                              .arg(QString::fromLatin1(kLibrary), QString::fromLatin1(name));
            complete = false;
            return;
        }
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
    };
#define QELOR_PQ_TAKE(name) take(l.client.name, #name)
    QELOR_PQ_TAKE(PQconnectdb);
    QELOR_PQ_TAKE(PQconnectdbParams);
    QELOR_PQ_TAKE(PQstatus);
    QELOR_PQ_TAKE(PQerrorMessage);
    QELOR_PQ_TAKE(PQfinish);
    QELOR_PQ_TAKE(PQsetNoticeProcessor);
    QELOR_PQ_TAKE(PQtransactionStatus);
    QELOR_PQ_TAKE(PQexec);
    QELOR_PQ_TAKE(PQexecParams);
    QELOR_PQ_TAKE(PQresultStatus);
    QELOR_PQ_TAKE(PQresultErrorMessage);
    QELOR_PQ_TAKE(PQresultErrorField);
    QELOR_PQ_TAKE(PQclear);
    QELOR_PQ_TAKE(PQntuples);
    QELOR_PQ_TAKE(PQnfields);
    QELOR_PQ_TAKE(PQfname);
    QELOR_PQ_TAKE(PQftype);
    QELOR_PQ_TAKE(PQfmod);
    QELOR_PQ_TAKE(PQftable);
    QELOR_PQ_TAKE(PQftablecol);
    QELOR_PQ_TAKE(PQgetvalue);
    QELOR_PQ_TAKE(PQgetlength);
    QELOR_PQ_TAKE(PQgetisnull);
    QELOR_PQ_TAKE(PQcmdTuples);
    QELOR_PQ_TAKE(PQunescapeBytea);
    QELOR_PQ_TAKE(PQfreemem);
#undef QELOR_PQ_TAKE
    if (!complete) {
        dlclose(handle);
        l.client = PqClient{};
        return l;
    }
    // The library stays loaded for the life of the program: connections and
    // results refer to it.
    return l;
}

}  // namespace

const PqClient& pq()
{
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty())
        throw EDatabaseError(loaded.error);
    return loaded.client;
}

}  // namespace qdb
