/*
 * Pins down how a parameter table stores rows and finds them again by data set and name. Both
 * tests start from the same five-row fixture, built afresh on each call, so replacing or clearing
 * rows in one cannot affect the other. The fixture mixes duplicate, padded and nameless rows, and
 * the expected values depend on their order.
 */
#include "core/parameter_table.h"

#include <gtest/gtest.h>

namespace {

TParameterTable sample()
{
    TParameterTable t;
    t.Append(QStringLiteral("(主表)"), QStringLiteral("Start"), QStringLiteral("2026-01-01"));
    t.Append(QStringLiteral("Orders"), QStringLiteral("Start"), QStringLiteral("detail value"));
    t.Append(QStringLiteral("(主表)"), QString(), QStringLiteral("unbound control"));
    // Trimmed and case-folded, this key equals the first row's, so Find must still return
    // "2026-01-01" while EntriesOf lists both.
    t.Append(QStringLiteral(" (主表) "), QStringLiteral(" start "), QStringLiteral("second"));
    t.Append(QStringLiteral("orders"), QStringLiteral("Kind"), QStringLiteral("A"));
    return t;
}

} // namespace

TEST(ParameterTable, StartsEmptyAndWritersReplaceTheWholeTable)
{
    EXPECT_EQ(TParameterTable().Count(), 0);
    TParameterTable t = sample();
    EXPECT_EQ(t.Count(), 5);
    t.Assign({{QStringLiteral("(主表)"), QStringLiteral("X"), QStringLiteral("1")}});
    // ASSERT rather than EXPECT: a wrong count ends the test before Entry(0) is read.
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Entry(0).Value, QStringLiteral("1"));
    t.Clear();
    EXPECT_TRUE(t.IsEmpty());
}

TEST(ParameterTable, LookupsByDataSetAndNameTrimmedWithoutRegardToCase)
{
    const TParameterTable t = sample();
    struct Case { const char* dataSet; const char* name; const char* value; };
    const Case cases[] = {
        {"(主表)", "START", "2026-01-01"}, // the first entry wins
        {"ORDERS", "start", "detail value"},
        {"Orders ", "kind", "A"},
        {"(主表)", "Kind", nullptr},       // other data sets are not looked at
        {"(主表)", "", nullptr},           // unbound controls name nothing
        {"Customers", "Start", nullptr},
    };
    for (const Case& c : cases) {
        const ParameterEntry* e = t.Find(QString::fromUtf8(c.dataSet), QString::fromUtf8(c.name));
        // A null value marks an expected miss; continue keeps e from being dereferenced below.
        if (!c.value) {
            EXPECT_EQ(e, nullptr) << c.dataSet << "/" << c.name;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.dataSet << "/" << c.name;
        EXPECT_EQ(e->Value, QString::fromUtf8(c.value)) << c.dataSet << "/" << c.name;
    }
    // Three fixture rows carry this data set, but the nameless one is left out, giving two in
    // insertion order.
    const QList<ParameterEntry> master = t.EntriesOf(TParameterTable::MasterDataSet());
    ASSERT_EQ(master.size(), 2);
    EXPECT_EQ(master[0].Value, QStringLiteral("2026-01-01"));
    EXPECT_EQ(master[1].Value, QStringLiteral("second"));
}
