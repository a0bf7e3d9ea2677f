// The PostgreSQL client library, loaded when the first PostgreSQL connection
// opens: it brings a long chain of libraries (Kerberos, LDAP, TLS) that a
// program working on SQLite libraries never needs, and loading them at start
// costs a noticeable part of the start-up time.
#pragma once

#include <libpq-fe.h>

namespace qdb {

// The functions of the client library the program calls, by their own names.
struct PqClient {
    decltype(&::PQconnectdb) PQconnectdb;
    decltype(&::PQconnectdbParams) PQconnectdbParams;
    decltype(&::PQconnectStartParams) PQconnectStartParams;
    decltype(&::PQconnectPoll) PQconnectPoll;
    decltype(&::PQsocket) PQsocket;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQreset) PQreset;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQprepare) PQprepare;
    decltype(&::PQdescribePrepared) PQdescribePrepared;
    decltype(&::PQnparams) PQnparams;
    decltype(&::PQsendQueryParams) PQsendQueryParams;
    decltype(&::PQsetSingleRowMode) PQsetSingleRowMode;
    decltype(&::PQgetResult) PQgetResult;
    decltype(&::PQgetCancel) PQgetCancel;
    decltype(&::PQcancel) PQcancel;
    decltype(&::PQfreeCancel) PQfreeCancel;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQclear) PQclear;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQfname) PQfname;
    decltype(&::PQftype) PQftype;
    decltype(&::PQfmod) PQfmod;
    decltype(&::PQftable) PQftable;
    decltype(&::PQftablecol) PQftablecol;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQunescapeBytea) PQunescapeBytea;
    decltype(&::PQfreemem) PQfreemem;
};

// The client library, loaded on the first call; throws EDatabaseError when
// it is not installed (or lacks one of the functions).
const PqClient& pq();

}  // namespace qdb
