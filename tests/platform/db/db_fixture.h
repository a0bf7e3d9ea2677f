#pragma once
// A fresh database per test on each provider: a SQLite library file in a
// temporary folder, or a new database on the throwaway PostgreSQL server.
#include "platform/db/ado.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

enum class Provider { SQLite, PostgreSQL };

inline std::string ProviderName(const testing::TestParamInfo<Provider>& info)
{
    return info.param == Provider::SQLite ? "SQLite" : "PostgreSQL";
}

class DbTest : public testing::TestWithParam<Provider> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Connection string of the test database.
    QString connectionString() const { return cs_; }
    // Creates the test table Items: ID identity key, Name varchar(50), Qty int,
    // Price money, Flag bit, Made datetime, Note text, Pic image.
    void createItems();
    void addItem(const QString& name, int qty, double price = 0, bool flag = false);
    int countWhere(const QString& where, const SqlParams& params = {});
    bool isPg() const { return GetParam() == Provider::PostgreSQL; }

    std::unique_ptr<TADOConnection> conn;
    QTemporaryDir dir;
    QString path;  // SQLite file
    QString pgDatabase;
    QString cs_;
};
