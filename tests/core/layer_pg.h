#pragma once
// Whether the data-access layer of this build reaches the PostgreSQL test server.
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "test_support.h"

#include <gtest/gtest.h>

// True when the data-access layer can connect to the PostgreSQL test server
// (its PostgreSQL driver may not be built into this tree yet).
inline bool LayerPostgresAvailable()
{
    static const bool available = [] {
        if (!PgTestServer::available())
            return false;
        try {
            TADOConnection c;
            c.setConnectionString(PgTestServer::connectionString(QStringLiteral("postgres")));
            c.Open();
            c.Close();
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    }();
    return available;
}

#define REQUIRE_LAYER_PG()                                                                        \
    do {                                                                                          \
        REQUIRE_PG();                                                                             \
        if (!LayerPostgresAvailable())                                                            \
            GTEST_SKIP() << "the data-access layer cannot reach PostgreSQL (no driver in this build)"; \
    } while (0)

