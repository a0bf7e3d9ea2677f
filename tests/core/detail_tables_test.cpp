// Run-time detail data sets: made from the node's detail-table settings,
// linked to the master by fields or by the statement's parameters, found,
// freed, cascaded, and their bookmarks; on SQLite and PostgreSQL.
#include "test_library.h"
#include "platform/errors.h"
#include "core/current_node.h"

class DetailTables : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip or a fatal failure in the base set-up returns only from that function. Without
        // this test the statements below would run against a library that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        TADOConnection& c = library();
        c.Execute(QStringLiteral("CREATE TABLE [M] ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(40))"));
        c.Execute(QStringLiteral("CREATE TABLE [Lines] ([LID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [MID] int, [Qty] int)"));
        c.Execute(QStringLiteral("CREATE TABLE [Notes] ([NID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(40), [Txt] varchar(40))"));
        // The masters get ID 1 with "A", ID 2 with a text full of quotes and ID 3 with null.
        // Passing the code as a parameter stores the quotes unchanged.
        for (const QVariant& code : {QVariant(QStringLiteral("A")), QVariant(QStringLiteral("x' OR 'x'='x")), QVariant()})
            c.Execute(QStringLiteral("INSERT INTO [M] ([Code]) VALUES (:C)"), {{QStringLiteral("C"), code}});
        // Master 1 gets two lines, master 2 gets one and master 3 none, so the expected count
        // differs for each master record.
        for (int mid : {1, 1, 2})
            c.Execute(QStringLiteral("INSERT INTO [Lines] ([MID],[Qty]) VALUES (:M, 5)"), {{QStringLiteral("M"), mid}});
        // One note matches master 1. The two "B" notes match no master and would show up if the
        // link were missing.
        for (const char* code : {"A", "B", "B"})
            c.Execute(QStringLiteral("INSERT INTO [Notes] ([Code],[Txt]) VALUES (:C, 't')"),
                      {{QStringLiteral("C"), QString::fromLatin1(code)}});
        dm->ADOConnectionOut->setConnectionString(libraryConnection);
        // The order by ID makes First and Next visit masters 1, 2 and 3 in that order, which the
        // counts in the tests rely on.
        dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM [M] ORDER BY [ID]"));
        dm->Tabledoc->Open();

        // The settings have to exist before a detail is opened, since the data set is made from
        // them. Only the plain table is given a master here; the statement finds its own through
        // :Code.
        DataMdl->Node().AddDetailTables(lines);
        DataMdl->Node().SetCurDetailTablesMasterTable(lines, QStringLiteral("(主表)"));
        DataMdl->Node().AddDetailTables(notes);
    }

    // Without field names the detail has no field link and depends on the parameters in its
    // statement, if it has them.
    TADODataSet* open(const QString& name, const QString& masterFields = {}, const QString& indexFields = {})
    {
        return dm->AddNewTable(name, QString(), masterFields, indexFields);
    }

    // Both names are initialised with the object, before SetUp runs and uses them.
    const QString lines = QStringLiteral("Lines");
    const QString notes = QStringLiteral("SELECT * FROM [Notes] WHERE [Code]=:Code");
};

INSTANTIATE_TEST_SUITE_P(Backends, DetailTables, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

TEST_P(DetailTables, TwoDetailsFollowTheMasterRecord)
{
    TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
    TADODataSet* n = open(notes);
    // Data sets and data sources are numbered in the order of opening, and the two of one detail
    // share a number.
    EXPECT_EQ(l->objectName(), QStringLiteral("DetailTableTADODataSet0"));
    EXPECT_EQ(n->objectName(), QStringLiteral("DetailTableTADODataSet1"));
    EXPECT_EQ(dm->GetDetailDataSource(lines)->objectName(), QStringLiteral("DetailTableTDataSource0"));
    EXPECT_EQ(dm->GetDetailDataSourceOfDataSet(n)->objectName(), QStringLiteral("DetailTableTDataSource1"));
    EXPECT_EQ(l->MasterSource(), dm->DocSource);
    EXPECT_EQ(n->MasterSource(), nullptr);  // linked through its statement
    EXPECT_EQ(l->LockType(), ltBatchOptimistic);
    // The data set keeps the statement as it was given, with :Code still in it, so it can be found
    // by that text.
    EXPECT_EQ(n->DesignerData, notes);

    // On master 1 the field link gives the two lines with MID 1, and the parameter "A" gives one
    // note.
    EXPECT_EQ(l->RecordCount(), 2);
    EXPECT_EQ(n->RecordCount(), 1);
    dm->Tabledoc->Next();  // the detail follows; the hostile code must match nothing
    EXPECT_EQ(l->RecordCount(), 1);
    EXPECT_EQ(n->RecordCount(), 0);
    dm->Tabledoc->Next();  // a null code binds NULL: no row equals it
    EXPECT_EQ(l->RecordCount(), 0);
    EXPECT_EQ(n->RecordCount(), 0);
    // Going back shows that the empty results were not final: both details are filled again for
    // master 1.
    dm->Tabledoc->First();
    EXPECT_EQ(l->RecordCount(), 2);
    EXPECT_EQ(n->RecordCount(), 1);
    EXPECT_EQ(n->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A"));
}

TEST_P(DetailTables, LookupsByName)
{
    DataMdl->Node().AddDetailTables(QStringLiteral("SELECT * FROM [Notes] WHERE [Txt]<>@^CURUSER()"));
    TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
    TADODataSet* u = open(QStringLiteral("SELECT * FROM [Notes] WHERE [Txt]<>@^CURUSER()"));
    // All three notes hold 't', which differs from the user name, so none is filtered out.
    EXPECT_EQ(u->RecordCount(), 3);
    EXPECT_EQ(dm->FindDetailAdoTable(QStringLiteral("LINES")), l);
    // The data set is found by the statement with the user function already replaced by its quoted
    // value. The data source lookup below refuses that form and takes only the text as it was
    // registered. Both ignore case.
    EXPECT_EQ(dm->FindDetailAdoTable(QStringLiteral("select * from [notes] where [txt]<>'Admin'")), u);
    EXPECT_EQ(dm->GetDetailDataSource(QStringLiteral("select * from [notes] where [txt]<>'Admin'")), nullptr);
    EXPECT_NE(dm->GetDetailDataSource(QStringLiteral("SELECT * FROM [NOTES] WHERE [TXT]<>@^CURUSER()")), nullptr);
    // The master table's name leads to the main data source, although it is not a detail.
    EXPECT_EQ(dm->GetDetailDataSource(QStringLiteral("(主表)")), dm->DocSource);
    EXPECT_EQ(dm->GetDetailDataSourceOfDataSet(dm->Tabledoc), dm->DocSource);
    EXPECT_EQ(dm->FindDetailAdoTable(QStringLiteral("Nothing")), nullptr);

    // A detail of another detail, and one whose master is unknown.
    library().Execute(QStringLiteral("CREATE TABLE [Sub] ([LID] int)"));
    DataMdl->Node().AddDetailTables(QStringLiteral("Sub"));
    DataMdl->Node().SetCurDetailTablesMasterTable(QStringLiteral("Sub"), lines);
    DataMdl->Node().SetCurDetailTablesReadOnly(QStringLiteral("Sub"), true);
    TADODataSet* sub = dm->AddNewTable(QStringLiteral("Sub"), QString(), QStringLiteral("LID"), QStringLiteral("LID"));
    // A detail whose master is another detail hangs on that detail's data source and not on the
    // main one.
    EXPECT_EQ(sub->MasterSource(), dm->GetDetailDataSource(lines));
    EXPECT_EQ(sub->LockType(), ltReadOnly);
    const QString orphan = QStringLiteral("SELECT * FROM [Lines]");
    DataMdl->Node().AddDetailTables(orphan);
    DataMdl->Node().SetCurDetailTablesMasterTable(orphan, QStringLiteral("Nope"));
    TADODataSet* o = dm->AddNewTable(orphan, QString(), QStringLiteral("ID"), QStringLiteral("MID"));
    // An unknown master name falls back to the main data source, so the two lines of master 1
    // appear.
    EXPECT_EQ(o->MasterSource(), dm->DocSource);
    EXPECT_EQ(o->RecordCount(), 2);
}

TEST_P(DetailTables, FailedOpenFreesTheDataSetAndNamesAreReused)
{
    library().Execute(QStringLiteral("CREATE TABLE [Sub] ([LID] int)"));
    TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
    // The first detail holds number 0, so the failed one would have been number 1. Neither its
    // data set nor its data source may remain, or the name would stay taken.
    EXPECT_ANY_THROW(open(QStringLiteral("NoSuchTable")));
    EXPECT_EQ(dm->FindComponent(QStringLiteral("DetailTableTADODataSet1")), nullptr);
    EXPECT_EQ(dm->FindComponent(QStringLiteral("DetailTableTDataSource1")), nullptr);
    // A parameter that names no field of the master fails in the same way, and only the first
    // detail is left.
    EXPECT_ANY_THROW(open(QStringLiteral("SELECT * FROM [Notes] WHERE [Code]=:NotAField")));
    EXPECT_EQ(dm->DetailDataSets().size(), 1);

    // Freeing writes the pending change; the next detail takes number 0 again.
    dm->PendingDetailPosts << l->objectName();
    l->Edit();
    l->FieldByName(QStringLiteral("Qty"))->setAsInteger(9);
    l->Post();
    EXPECT_TRUE(dm->DelDetailTable(QStringLiteral("lines")));
    EXPECT_TRUE(dm->PendingDetailPosts.isEmpty());
    EXPECT_EQ(dm->DetailDataSets().size(), 0);
    EXPECT_EQ(dm->FindComponent(QStringLiteral("DetailTableTDataSource0")), nullptr);
    // All lines started with a quantity of 5, so 9 can only come from the change made just before
    // the delete.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX([Qty]) FROM [Lines]")).toInt(), 9);
    EXPECT_EQ(open(QStringLiteral("Sub"))->objectName(), QStringLiteral("DetailTableTADODataSet0"));
    // Deleting a detail that does not exist counts as success.
    EXPECT_TRUE(dm->DelDetailTable(QStringLiteral("Nothing")));
}

TEST_P(DetailTables, AFailedFinalWriteIsReportedAndKeepsTheDataSet)
{
    TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
    l->Edit();
    l->FieldByName(QStringLiteral("Qty"))->setAsInteger(9);
    // The table disappears while its data set is open with an edit in progress, so the next write
    // has nowhere to go.
    library().Execute(QStringLiteral("DROP TABLE [Lines]"));
    // The post's write fails: the change stays in the data set, unwritten.
    EXPECT_THROW(l->Post(), EDatabaseError);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Lines"), IDOK, QStringLiteral("保存失败"));
        // The delete tries to write once more, reports the error and returns false. The data set
        // must survive, because it holds the only copy of the change.
        EXPECT_FALSE(dm->DelDetailTable(lines));
    }
    EXPECT_EQ(dm->FindDetailAdoTable(lines), l);
    EXPECT_TRUE(l->HasPendingUpdates());
    // Once the unwritten change is dropped there is nothing left to save, and the same delete
    // succeeds.
    l->CancelBatch();
    EXPECT_TRUE(dm->DelDetailTable(lines));
}

TEST_P(DetailTables, CascadeDeleteAndBookmarks)
{
    DataMdl->Node().SetCurDetailTablesAutoMDO(lines, true);
    TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
    TADODataSet* n = open(notes);
    l->Last();
    // The second line of master 1 has LID 2, and the mark is that same number.
    const int mark = dm->MyGetBookmark(l);
    EXPECT_EQ(mark, 2);
    l->First();
    EXPECT_TRUE(dm->MyGotoBookmark(l, mark));
    EXPECT_EQ(l->FieldByName(QStringLiteral("LID"))->AsInteger(), 2);
    // An unknown mark returns false and leaves the cursor on the row where it was.
    EXPECT_FALSE(dm->MyGotoBookmark(l, 99));
    EXPECT_EQ(l->FieldByName(QStringLiteral("LID"))->AsInteger(), 2);

    dm->DetailTableMDDelete(dm->DocSource);
    EXPECT_EQ(l->RecordCount(), 0);
    EXPECT_EQ(n->RecordCount(), 1);  // not marked AutoMDO
    // The cascade emptied the data set, and this call writes what is still pending. Two of the
    // three lines go, and the one of master 2 stays.
    l->UpdateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [Lines]")).toInt(), 1);

    // This query returns only the code column. It yields bookmark 0, and going to a mark fails.
    TADOQuery noAuto;
    noAuto.setConnection(&library());
    noAuto.SQL.setText(QStringLiteral("SELECT [Code] FROM [M]"));
    noAuto.Open();
    EXPECT_EQ(dm->MyGetBookmark(&noAuto), 0);
    EXPECT_FALSE(dm->MyGotoBookmark(&noAuto, 1));
}

TEST_P(DetailTables, StatementParametersTakeTheirQuotesAndLeaveLiterals)
{
    // The same parameter stands once in single and once in double quotes, in different case, next
    // to a literal with a colon. The quotes around a parameter must go with it, while '12:30' has
    // to stay text.
    const QString quoted = QStringLiteral("SELECT * FROM [Notes] WHERE [Code]=':Code' OR [Txt]=\":code\" OR [Txt]='12:30'");
    DataMdl->Node().AddDetailTables(quoted);
    TADODataSet* q = open(quoted);
    // With "A" bound, only the note whose code is "A" matches; no note has a text of "A" or
    // "12:30".
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->CommandText().count(QLatin1String("12:30")), 1);
    EXPECT_FALSE(q->CommandText().contains(QLatin1String(":Code"), Qt::CaseInsensitive));
    dm->Tabledoc->Next();  // the hostile code, bound as one text value
    EXPECT_EQ(q->RecordCount(), 0);
    // Each use of the parameter is bound separately, so one name used twice gives two values.
    EXPECT_EQ(dm->BindMasterParams(quoted).params.size(), 2);
}

TEST_P(DetailTables, TheUsersPowerRowMakesEveryDetailReadOnly)
{
    struct Case {
        const char* name;
        const char* powerRow;  // null: no power row open
        bool ownReadOnly;
        TLockType expected;
    };
    // Read-only results from either the detail's own setting or the power row. A row whose ID is
    // null counts as no row, so its read-only flag has no effect.
    const Case cases[] = {
        {"no power row, own setting off", nullptr, false, ltBatchOptimistic},
        {"no power row, own setting on", nullptr, true, ltReadOnly},
        {"power row with a read-only grid", "SELECT 1 AS [ID], 1 AS [GridReadOnly]", false, ltReadOnly},
        {"power row with a writable grid", "SELECT 1 AS [ID], 0 AS [GridReadOnly]", false, ltBatchOptimistic},
        {"power row whose ID is null", "SELECT NULL AS [ID], 1 AS [GridReadOnly]", false, ltBatchOptimistic},
    };
    TADODataSet* power = dm->ADODataSetUserPower;
    power->Close();
    // The link to a master is removed so that the constant statements below can be opened on their
    // own.
    power->setMasterSource(nullptr);
    power->setMasterFields(QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power->Close();
        if (c.powerRow) {
            power->setCommandText(QString::fromLatin1(c.powerRow));
            power->Open();
        }
        // Set for every case, because the value from the case before would otherwise remain in the
        // node's settings.
        DataMdl->Node().SetCurDetailTablesReadOnly(lines, c.ownReadOnly);
        TADODataSet* l = open(lines, QStringLiteral("ID"), QStringLiteral("MID"));
        EXPECT_EQ(l->LockType(), c.expected);
        // The detail is removed so that the next case opens a new data set, whose lock type is
        // chosen afresh.
        EXPECT_TRUE(dm->DelDetailTable(lines));
    }
    power->Close();
}
