// The field map of an exchange: how a stored map is read back onto the
// target's current fields, and how a map is stored.
#include "exchange/local_exchange.h"

#include <gtest/gtest.h>

namespace {

ExchangeRow storedRow(const QString& sources, const QString& targets, bool append = true,
                      const QString& keySources = {}, const QString& keyTargets = {})
{
    ExchangeRow r;
    r.SourceFields = sources;
    r.TargetFields = targets;
    r.Append = append;
    r.ReplaceSourceFileds = keySources;
    r.ReplaceTargetFileds = keyTargets;
    return r;
}

QStringList sourcesOf(const ExchangeFieldMap& map)
{
    QStringList out;
    for (const FieldMapRow& m : map)
        out << m.Source;
    return out;
}

QStringList keysOf(const ExchangeFieldMap& map)
{
    QStringList out;
    for (const FieldMapRow& m : map)
        if (m.Key)
            out << m.Target;
    return out;
}

struct MapCase {
    const char* name;
    QStringList targetFields;
    QStringList sourceFields;
    ExchangeRow row;
    QStringList expectedSources;  // one per target field, in target order
};

class FieldMapReading : public testing::TestWithParam<MapCase> {};

TEST_P(FieldMapReading, MapsEachTargetFieldToItsSource)
{
    const MapCase& c = GetParam();
    const ExchangeFieldMap map = BuildFieldMap(c.targetFields, c.sourceFields, c.row);
    ASSERT_EQ(map.size(), c.targetFields.size());
    for (int i = 0; i < map.size(); ++i)
        EXPECT_EQ(map[i].Target, c.targetFields[i]);
    EXPECT_EQ(sourcesOf(map), c.expectedSources);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldMapReading,
    testing::Values(
        // Nothing stored: fields of the same name, the exact spelling before
        // one that differs only in case (PostgreSQL folds names).
        MapCase{"ByNameWhenNothingStored", {"Code", "Name", "Qty", "Extra"}, {"Qty", "Name", "Code", "Other"}, {},
                {"Code", "Name", "Qty", ""}},
        MapCase{"ByNameIgnoringCase", {"code", "name", "Qty"}, {"Code", "NAME", "qty", "Qty"}, {},
                {"Code", "NAME", "Qty"}},
        // A target whose columns were reordered keeps each source on its named field.
        MapCase{"ReorderedTargetKeepsNames",
                {"Qty", "Code", "Name"},
                {"A", "B", "C"},
                storedRow("B\r\nC\r\nA\r\n", "Code\r\nName\r\nQty\r\n"),
                {"A", "B", "C"}},
        // A field added in the middle starts unmapped; the others stay put.
        MapCase{"AddedTargetFieldStartsUnmapped",
                {"Code", "New", "Name"},
                {"A", "B"},
                storedRow("A\r\nB\r\n", "Code\r\nName\r\n"),
                {"A", "", "B"}},
        // A field that left the target takes its source away with it.
        MapCase{"RemovedTargetFieldDropsItsSource",
                {"Name"},
                {"A", "B"},
                storedRow("A\r\nB\r\n", "Code\r\nName\r\n"),
                {"B"}},
        // An empty stored line keeps its field unmapped (no match by name then).
        MapCase{"EmptyStoredLineStaysUnmapped",
                {"Code", "Name"},
                {"Code", "Name"},
                storedRow("Code\r\n\r\n", "Code\r\nName\r\n"),
                {"Code", ""}},
        // Stored by an older version without target names: by position,
        // extra lines ignored.
        MapCase{"PositionWithoutTargetNames",
                {"X", "Y"},
                {"A", "B", "C"},
                storedRow("C\nA\nB\n", ""),
                {"C", "A"}}),
    [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST(FieldMapKeys, MarkersFollowStoredPairsByNameInKeyModeOnly)
{
    const QStringList target = {"Qty", "Code", "Region"};
    const QStringList source = {"Code", "Region", "Qty"};
    // Stored when the target was Code, Region, Qty; keys Code and Region.
    ExchangeRow row = storedRow("Code\r\nRegion\r\nQty\r\n", "Code\r\nRegion\r\nQty\r\n", false,
                                "Code\r\nRegion\r\n", "Code\r\nRegion\r\n");
    EXPECT_EQ(keysOf(BuildFieldMap(target, source, row)), (QStringList{"Code", "Region"}));
    // A pair whose source is no longer mapped to that target marks nothing.
    row.SourceFields = "Code\r\nQty\r\nRegion\r\n";
    EXPECT_EQ(keysOf(BuildFieldMap(target, source, row)), (QStringList{"Code"}));
    // Append mode shows no markers.
    row.Append = true;
    EXPECT_TRUE(keysOf(BuildFieldMap(target, source, row)).isEmpty());
}

TEST(FieldMapStoring, WritesEveryLineAndTheMarkedPairs)
{
    const ExchangeFieldMap map = {{"Code", "Code", true}, {"Name", "", false}, {"Qty", "Amount", false}};
    const StoredFieldMap key = StoreFieldMap(map, true);
    EXPECT_EQ(key.TargetFields, "Code\r\nName\r\nQty\r\n");
    EXPECT_EQ(key.SourceFields, "Code\r\n\r\nAmount\r\n");
    EXPECT_EQ(key.ReplaceSourceFileds, "Code\r\n");
    EXPECT_EQ(key.ReplaceTargetFileds, "Code\r\n");
    // In append mode no pair is stored, whatever the lines are marked.
    const StoredFieldMap append = StoreFieldMap(map, false);
    EXPECT_TRUE(append.ReplaceSourceFileds.isEmpty());
    EXPECT_TRUE(append.ReplaceTargetFileds.isEmpty());

    // What is stored reads back as it was, the empty line included.
    ExchangeRow row;
    row.Append = false;
    row.SourceFields = key.SourceFields;
    row.TargetFields = key.TargetFields;
    row.ReplaceSourceFileds = key.ReplaceSourceFileds;
    row.ReplaceTargetFileds = key.ReplaceTargetFileds;
    EXPECT_EQ(BuildFieldMap({"Code", "Name", "Qty"}, {"Code", "Amount", "Name"}, row), map);
}

TEST(ExchangeGroupLookup, ExactEntryFirstThenTrimmedWithoutCase)
{
    const QStringList groups = {"Daily", "daily", "Nightly ", ""};
    EXPECT_EQ(FindExchangeGroup(groups, "daily"), std::optional<QString>("daily"));
    EXPECT_EQ(FindExchangeGroup(groups, "DAILY"), std::optional<QString>("Daily"));
    EXPECT_EQ(FindExchangeGroup(groups, " nightly"), std::optional<QString>("Nightly "));
    EXPECT_EQ(FindExchangeGroup(groups, ""), std::optional<QString>(""));
    EXPECT_EQ(FindExchangeGroup(groups, "Weekly"), std::nullopt);
    EXPECT_EQ(FindExchangeGroup({}, ""), std::nullopt);
}

}  // namespace
