/*
 * Fills a table of libpq function pointers from the shared library at run time and hands out one
 * table to all callers. The first call of pq() pays for the load. Its outcome, the table or an
 * error text, stays in a static, so later calls only test the error and return the same reference.
 */
#include "platform/db/pq_client.h"

#include "platform/errors.h"
#include "platform/lazy_library.h"

namespace qdb {

namespace {

// Keeps a failure as text instead of throwing it, so the static in pq() completes its
// initialization and a failed load is remembered.
struct Loaded {
    PqClient client{};
    QString error;  // empty once loaded
};

Loaded load()
{
    Loaded l;
    PqClient& c = l.client;
    // Each entry ties a pointer of the table to a symbol name. A function added to PqClient needs
    // an entry here too, or its pointer stays null from `client{}`.
    const QString error = LoadLibrarySymbols("libpq.so.5", {
        {LazySlot(c.PQconnectdb), "PQconnectdb"},
        {LazySlot(c.PQconnectdbParams), "PQconnectdbParams"},
        {LazySlot(c.PQconnectStartParams), "PQconnectStartParams"},
        {LazySlot(c.PQconnectPoll), "PQconnectPoll"},
        {LazySlot(c.PQsocket), "PQsocket"},
        {LazySlot(c.PQstatus), "PQstatus"},
        {LazySlot(c.PQerrorMessage), "PQerrorMessage"},
        {LazySlot(c.PQfinish), "PQfinish"},
        {LazySlot(c.PQreset), "PQreset"},
        {LazySlot(c.PQsetNoticeProcessor), "PQsetNoticeProcessor"},
        {LazySlot(c.PQtransactionStatus), "PQtransactionStatus"},
        {LazySlot(c.PQexec), "PQexec"},
        {LazySlot(c.PQexecParams), "PQexecParams"},
        {LazySlot(c.PQprepare), "PQprepare"},
        {LazySlot(c.PQdescribePrepared), "PQdescribePrepared"},
        {LazySlot(c.PQnparams), "PQnparams"},
        {LazySlot(c.PQsendQueryParams), "PQsendQueryParams"},
        {LazySlot(c.PQsetSingleRowMode), "PQsetSingleRowMode"},
        {LazySlot(c.PQgetResult), "PQgetResult"},
        {LazySlot(c.PQgetCancel), "PQgetCancel"},
        {LazySlot(c.PQcancel), "PQcancel"},
        {LazySlot(c.PQfreeCancel), "PQfreeCancel"},
        {LazySlot(c.PQresultStatus), "PQresultStatus"},
        {LazySlot(c.PQresultErrorMessage), "PQresultErrorMessage"},
        {LazySlot(c.PQresultErrorField), "PQresultErrorField"},
        {LazySlot(c.PQclear), "PQclear"},
        {LazySlot(c.PQntuples), "PQntuples"},
        {LazySlot(c.PQnfields), "PQnfields"},
        {LazySlot(c.PQfname), "PQfname"},
        {LazySlot(c.PQftype), "PQftype"},
        {LazySlot(c.PQfmod), "PQfmod"},
        {LazySlot(c.PQftable), "PQftable"},
        {LazySlot(c.PQftablecol), "PQftablecol"},
        {LazySlot(c.PQgetvalue), "PQgetvalue"},
        {LazySlot(c.PQgetlength), "PQgetlength"},
        {LazySlot(c.PQgetisnull), "PQgetisnull"},
        {LazySlot(c.PQcmdTuples), "PQcmdTuples"},
        {LazySlot(c.PQunescapeBytea), "PQunescapeBytea"},
        {LazySlot(c.PQfreemem), "PQfreemem"},
    });
    if (!error.isEmpty())
        l.error = QStringLiteral("PostgreSQL: ") + error;
    return l;
}

}  // namespace

const PqClient& pq()
{
    // C++ initializes a local static once, even when several threads arrive together.
    static const Loaded loaded = load();
    // Thrown again on each call after a failed load; the library is not looked for a second time.
    if (!loaded.error.isEmpty())
        throw EDatabaseError(loaded.error);
    return loaded.client;
}

}  // namespace qdb
