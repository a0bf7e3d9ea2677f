// Transfer packages: the export window writes the node's record, grid
// content or table into a new package table; the import window appends a
// package table to a node through its record events and rights.
#include "backup_fixture.h"

#include "exchange/form_export.h"
#include "exchange/form_import.h"
#include "exchange/transfer_package.h"
#include "platform/grid/db_grid_eh.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Each test starts with the kGoods node open and an empty package already made through the export
// window, so the tests can write to the package at once.
class Packages : public ExchangeLibrary {
protected:
    TFormExport* exporter = nullptr;
    QString package;

    void SetUp() override
    {
        ExchangeLibrary::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open(kGoods);
        exporter = new TFormExport(form.get());
        package = exeFile("TransLib.Pak");
        ScriptedDialogs d;
        // The name is given without an extension; the window must add .Pak itself, as package
        // expects.
        d.expectSaveFile(exeFile("TransLib"));
        exporter->ButtonNewClick();
    }
    void TearDown() override
    {
        delete exporter;
        delete FormImport;
        ExchangeLibrary::TearDown();
    }
    void exportAs(ExportKind kind, const QString& table)
    {
        // Picking the kind puts a default table name into the edit field, so the wanted name must
        // be written after this call, not before it.
        exporter->SetItemIndex(kind);
        exporter->EditExporTableName->setText(table);
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("导出成功！"), IDOK, QStringLiteral("信息导出"));
        exporter->ButtonExportCurRcdClick();
    }
    QStringList rows(const QString& table, const QString& columns)
    {
        TADOQuery q;
        q.setConnection(&exporter->Package());
        // Sorting by the first column makes the order predictable. Shown starts with Qty and
        // yields 8 before 12, which holds only while the column is numeric; as text, 12 would come
        // first.
        q.SQL.setText(QStringLiteral("SELECT %1 FROM [%2] ORDER BY 1").arg(columns, table));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << (q.Fields[i]->IsNull() ? QStringLiteral("NULL") : q.Fields[i]->AsString());
            out << values.join(QLatin1Char(','));
        }
        return out;
    }
    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        for (const auto& c : exporter->Package().TableColumns(table))
            names << c.Name;
        return names;
    }
};

}  // namespace

TEST_F(Packages, ANewPackageIsAnEmptyLibraryFileNamedWithPak)
{
    EXPECT_EQ(exporter->Editdestination->text(), package);
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_TRUE(exporter->Package().TableNames().isEmpty());
    // A dot in a folder name is no extension, so the path through b.c still gets .Pak, whereas
    // pkg.dat is kept as it stands.
    EXPECT_EQ(PackageFileName(QStringLiteral("/a/b.c/pkg")), QStringLiteral("/a/b.c/pkg.Pak"));
    EXPECT_EQ(PackageFileName(QStringLiteral("/a/pkg.dat")), QStringLiteral("/a/pkg.dat"));
    // The open library is never replaced by a new package.
    ScriptedDialogs d;
    // The save dialog picks the open library itself. Finding Template afterwards shows that no
    // empty file took its place.
    d.expectSaveFile(lib);
    d.expectMessage(QStringLiteral("正在使用"));
    exporter->ButtonNewClick();
    EXPECT_TRUE(FindTableName(db().TableNames(), QStringLiteral("Template")).size() > 0);
}

TEST_F(Packages, EachExportKindWritesItsColumnsAndRows)
{
    // The grid shows Qty first and hides Price; the data set is filtered.
    TDBGridEh* grid = form->DBGridDocs;
    ASSERT_GE(grid->Columns.Count(), 4);
    // Moves Qty from third place to first, so the grid reads Qty, ID, Name, Price. Only the grid
    // content export follows this order, and it still writes the hidden Price.
    grid->Columns.Move(2, 0);
    grid->Columns.FindByFieldName(field("Price"))->SetVisible(false);
    // The filter hides Apple with its Qty of 3, and First then makes Pear current. The whole-table
    // export obeys the filter too, so All receives two rows, not three.
    doc().setFilter(QStringLiteral("Qty > 5"));
    doc().setFiltered(true);
    doc().First();
    const struct {
        const char* name;
        ExportKind kind;
        const char* table;
        QStringList columns;
        QStringList rows;
    } cases[] = {
        {"current record", ExportKind::CurrentRecord, "One", {"ID", "Name", "Qty", "Price"}, {"2,Pear,8,2"}},
        {"grid content", ExportKind::CurrentContent, "Shown", {"Qty", "ID", "Name", "Price"}, {"8,2,Pear,2", "12,3,Plum,0.5"}},
        {"whole table", ExportKind::CurrentTable, "All", {"ID", "Name", "Qty", "Price"}, {"2,Pear,8,2", "3,Plum,12,0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exportAs(c.kind, QString::fromLatin1(c.table));
        EXPECT_EQ(columnsOf(QString::fromLatin1(c.table)), c.columns);
        EXPECT_EQ(rows(QString::fromLatin1(c.table), QStringLiteral("*")), c.rows);
        EXPECT_FALSE(exporter->ListBoxTableName->findItems(QString::fromLatin1(c.table), Qt::MatchExactly).isEmpty());
    }
    // A name taken already fails before a row is written.
    exporter->EditExporTableName->setText(QStringLiteral("All"));
    EXPECT_THROW(exporter->ButtonExportCurRcdClick(), EDatabaseError);
    // An export that appended to the existing table would leave four rows here.
    EXPECT_EQ(rows(QStringLiteral("All"), QStringLiteral("ID")).size(), 2);
}

TEST_F(Packages, TheCurrentRecordOfAnEmptyNodeIsRefusedAndDropsAsk)
{
    // No row passes the filter, so there is no current record. The refusal must leave no package
    // table behind, hence the empty TableNames below.
    doc().setFilter(QStringLiteral("Qty > 100"));
    doc().setFiltered(true);
    exporter->SetItemIndex(ExportKind::CurrentRecord);
    EXPECT_EQ(exporter->EditExporTableName->text(), QStringLiteral("商品"));
    EXPECT_THROW(exporter->ButtonExportCurRcdClick(), EDatabaseError);
    EXPECT_TRUE(exporter->Package().TableNames().isEmpty());

    doc().setFiltered(false);
    exportAs(ExportKind::CurrentTable, QStringLiteral("商品"));
    exporter->ListBoxTableName->setCurrentRow(0);
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("真的删除信息表商品"), IDNO);
        exporter->DelCurTableClick();
    }
    EXPECT_EQ(exporter->Package().TableNames(), QStringList{QStringLiteral("商品")});
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("真的删除信息表商品"), IDYES);
        exporter->DelCurTableClick();
    }
    EXPECT_TRUE(exporter->Package().TableNames().isEmpty());
    EXPECT_EQ(exporter->ListBoxTableName->count(), 0);
}

TEST_F(Packages, ImportAppendsThroughTheNodesRecordEventsAndStopsAtARefusedRow)
{
    // Qty is text here so that 'many' can be stored; '4' and '6' convert to the node's number.
    // NAME differs from the node's Name in case, and Colour has no like-named field to go to.
    exporter->Package().Execute("CREATE TABLE Incoming (ID int, NAME varchar(50), Qty varchar(10), Colour varchar(10))");
    exporter->Package().Execute("INSERT INTO Incoming VALUES (10, 'Kiwi', '4', 'green'), (11, 'Lime', '6', NULL), "
                                "(12, 'Bad', 'many', 'red'), (13, 'Late', '1', NULL)");
    auto* importer = new TFormImport(form.get());
    {
        ScriptedDialogs d;
        d.expectOpenFile(package);
        importer->ButtonSelectLibClick();
    }
    ASSERT_EQ(importer->ListBoxTableName->count(), 1);
    importer->ListBoxTableName->setCurrentRow(0);
    // This setting lives outside the fixture, so it is put back at the end; the checks in between
    // are EXPECTs, which let the test run on to that line.
    SystemInfo.InfoEdit = true;

    // A node that takes no new records refuses the import before any row.
    WriteCurrentTemplateColumns({{QStringLiteral("NoAppend"), true}});
    EXPECT_THROW(importer->ButtonImportClick(), EDatabaseError);
    WriteCurrentTemplateColumns({{QStringLiteral("NoAppend"), false}});
    EXPECT_EQ(doc().RecordCount(), 3);

    // Kiwi and Lime go in, Bad fails as the third row and Late is never reached. The two kept rows
    // are not rolled back, and the message must give both numbers: row 3 failed, 2 imported.
    try {
        importer->ButtonImportClick();
        ADD_FAILURE() << "imported a row whose quantity is no number";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第3条"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("2条记录已导入")));
    }
    // The failed row must not leave its half-filled insert pending on the node.
    EXPECT_NE(doc().State(), dsInsert);
    TADOQuery q;
    q.setConnection(&db());
    q.SQL.setText(QStringLiteral("SELECT ID, Name, Qty FROM Goods ORDER BY ID"));
    q.Open();
    QStringList goods;
    for (q.First(); !q.Eof(); q.Next())
        goods << QStringLiteral("%1,%2,%3").arg(q.Fields[0]->AsString(), q.Fields[1]->AsString(), q.Fields[2]->AsString());
    // The node numbers the new rows itself; the like-named fields are filled
    // (names compared without case).
    EXPECT_EQ(goods.join(' ').toStdString(), "1,Apple,3 2,Pear,8 3,Plum,12 4,Kiwi,4 5,Lime,6");
    TADOQuery log;
    log.setConnection(&db());
    log.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE OptionName = '记录增加'"));
    log.Open();
    // One log entry for each row kept; the refused row adds none.
    EXPECT_EQ(log.Fields[0]->AsInteger(), 2);
    SystemInfo.InfoEdit = false;
}
