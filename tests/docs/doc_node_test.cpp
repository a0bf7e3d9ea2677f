// A node read for its description on both kinds of library: the field
// definitions of table and statement nodes and of detail tables, read
// without running anything but the last query of a statement list.
#include "docs/doc_node.h"
#include "docs/doc_writer.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "test_library.h"
#include "platform/components/component_stream.h"

namespace {

// Works on one node, the Template row with ID 1: a test rewrites that row with setNode() and then
// reads it back as a description. Two tables with one Goods row stand behind it.
class DocNodeRead : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip in the base set-up returns only from the base method, so it has to be noticed
        // here before the library is used.
        if (IsSkipped())
            return;
        // The seven columns differ in type so that each yields a different type name in the table
        // node test.
        library().Execute("CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(30), "
                          "Price money, Made datetime, Ok bit, Pic image, Note text)");
        library().Execute("CREATE TABLE Lines (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, GoodsID integer, Qty integer)");
        library().Execute("INSERT INTO Goods (Name, Price) VALUES ('a', 2)");
    }

    void setNode(int reType, const QString& tableName, const QByteArray& detail = {})
    {
        // An empty detail blob is stored as null, so a call without one also clears what an
        // earlier call left in the row.
        library().Execute("UPDATE [Template] SET [ReType]=:R, [TableName]=:T, [DetailTable]=:D WHERE [ID]=1",
                          {{"R", reType}, {"T", tableName}, {"D", detail.isEmpty() ? QVariant() : QVariant(detail)}});
    }

    std::unique_ptr<DocNode> read()
    {
        DocReadSession session(library(), QStringLiteral("Admin"));
        return DocNode::Read(session, 1, QStringLiteral("node"), DocNode::Everything);
    }

    // Names compared in lower case: PostgreSQL folds unquoted names.
    static QStringList described(const QList<DocField>& fields)
    {
        QStringList out;
        // Only the text type carries its size: varchar(30) gives "name 文本 30", while money gives
        // just "price 货币".
        for (const DocField& f : fields)
            out << f.name.toLower() + QLatin1Char(' ') + docs::FieldTypeName(f.type) +
                       (docs::FieldTypeName(f.type) == QStringLiteral("文本") ? QLatin1Char(' ') + QString::number(f.size)
                                                                               : QString());
        return out;
    }
};

TEST_P(DocNodeRead, TableNodeFieldsWithTheirTypeNames)
{
    setNode(0, QStringLiteral("Goods"));
    const auto node = read();
    ASSERT_TRUE(node->masterFields);
    EXPECT_EQ(described(*node->masterFields),
              (QStringList{"id 自动编号", "name 文本 30", "price 货币", "made 日期", "ok 逻辑", "pic 二进制", "note 备注"}));
}

TEST_P(DocNodeRead, AStatementListGivesItsLastQueryAndRunsNothing)
{
    // GO separates the two statements. The query has a parameter without a value and a user
    // function in it, and its fields must still be found.
    setNode(1, QStringLiteral("UPDATE Goods SET Name='z'\r\nGO\r\nSELECT Name, Price FROM Goods WHERE Price > :MinPrice "
                              "AND Name <> '@^CURUSER()'"));
    const auto node = read();
    ASSERT_TRUE(node->masterFields);
    EXPECT_EQ(described(*node->masterFields), (QStringList{"name 文本 30", "price 货币"}));
    // The row was inserted as 'a', so 'z' here would show that the UPDATE had run.
    EXPECT_EQ(scalar("SELECT Name FROM Goods").toString(), QStringLiteral("a"));

    // A list of commands only shows no data.
    setNode(1, QStringLiteral("UPDATE Goods SET Name='z'"));
    // The result is unset here, which differs from a list that is set but has no fields.
    EXPECT_FALSE(read()->masterFields);
    EXPECT_EQ(scalar("SELECT Name FROM Goods").toString(), QStringLiteral("a"));
}

TEST_P(DocNodeRead, DetailTablesByNameOrStatement)
{
    std::unique_ptr<TComponent> holder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    auto* tree = static_cast<TTreeView*>(holder.get());
    DetailTableTree d(*tree, NodeSqlAccess{&library(), QStringLiteral("Admin"), nullptr});
    const QString statement = QStringLiteral("SELECT Qty FROM Lines WHERE GoodsID = :ID");
    d.AddDetailTables(QStringLiteral("Lines"));
    d.AddDetailTables(statement);
    d.AddDetailTables(QStringLiteral("DELETE FROM Lines"));
    // The tree is saved only after all three entries are in it, because the blob is a copy of its
    // state at this point.
    setNode(0, QStringLiteral("Goods"), SaveTreeViewToBlob(tree));

    const auto node = read();
    EXPECT_EQ(described(node->detailFields.value(QStringLiteral("Lines"))),
              (QStringList{"id 自动编号", "goodsid 整型数字", "qty 整型数字"}));
    // The key is the full text of the entry, whether that is a table name or a statement.
    EXPECT_EQ(described(node->detailFields.value(statement)), QStringList{"qty 整型数字"});
    // Tested with contains(), since value() would give an empty list both for an absent key and
    // for one without fields.
    EXPECT_FALSE(node->detailFields.contains(QStringLiteral("DELETE FROM Lines")));
}

TEST_P(DocNodeRead, ADataSourceThatCannotOpenEndsTheReading)
{
    setNode(0, QStringLiteral("NoSuchTable"));
    EXPECT_THROW(read(), EDatabaseError);
}

// Four tests on two backends give eight runs.
INSTANTIATE_TEST_SUITE_P(Backends, DocNodeRead, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace
