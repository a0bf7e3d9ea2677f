/*
 * Sets up a new library for each test and opens it in a real main window, over a library file or a
 * PostgreSQL database as backend() decides. SetUp opens the still empty library, populate() writes
 * tables, nodes and stored looks through the open connection, and ReadTemplate then builds the
 * tree from those rows. Tests select nodes with open() and check the outcome through item(), doc()
 * and dbValue(). The form and the global DataMdl are shared by all these steps, so the helpers
 * work only between SetUp and TearDown.
 */
#pragma once
// A library with a class node, a table node, an SQL node with a parameter, a
// node with two detail tables and a few more kinds, opened in a main window.
#include "../core/core_fixture.h"
#include "core/connection_file.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "test_support.h"
#include "tree/main_window_tree.h"
#include "core/property_tree.h"
#include "platform/components/persistent_types.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

// These are the ID values in the Template table. Tests and populate() also write some as plain
// numbers in SQL (ID=8 is kSelfParent, ID=2 is kGoods), so renumbering means changing those
// statements too.
enum NodeIds { kClass = 1, kGoods = 2, kQuery = 3, kMasterDetail = 4, kUpdate = 5, kWeb = 6, kHiddenGrid = 7, kSelfParent = 8 };

enum class Backend { SQLite, PostgreSQL };

class NodePageFixture : public CoreSandbox {
protected:
    std::unique_ptr<TMainForm> form;
    QString lib;
    QString pgDatabase;  // the server library's database, empty for a library file

    virtual Backend backend() const { return Backend::SQLite; }

    void SetUp() override
    {
        CoreSandbox::SetUp();
        if (backend() == Backend::PostgreSQL) {
            // A skip returns from SetUp at once, but GoogleTest still runs TearDown, which
            // therefore has to cope with a data module and a database that were never created.
            if (!PgTestServer::available())
                GTEST_SKIP() << "PostgreSQL test server not running (QELOR_PG_PORT unset)";
            pgDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_page"));
        }
        form = std::make_unique<TMainForm>();
        CreateDataModule();
        if (pgDatabase.isEmpty()) {
            lib = exeFile("Shop.Qel");
            CreateEmptyLibrary(lib);
        } else {
            lib = exeFile("Shop.dcn");
            ASSERT_TRUE(WriteConnectionFile(lib, PgTestServer::connectionString(pgDatabase), SecurityClear));
        }
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;
            SystemInfo.LibPath = lib;
            form->OpenLib(lib);
            form->AfterLibraryOpened(false);
        }
        populate();
        // The library had no nodes when it was opened, so the tree is read again now that
        // populate() has written them.
        form->ReadTemplate();
    }
    void TearDown() override
    {
        if (DataMdl) {
            DataMdl->Tabledoc->Close();
            form->DeleteExistDetailTable();
            DataMdl->CloseAll();
        }
        form.reset();
        FreeDataModule();
        // PostgreSQL refuses to drop a database that still has sessions, so this waits until the
        // data module and its connection are gone.
        if (!pgDatabase.isEmpty())
            PgTestServer::dropDatabase(pgDatabase);
        CoreSandbox::TearDown();
    }

    TADOConnection& db() { return *DataMdl->ADOConnection; }
    // A field's name as the engine reports it: a server folds unquoted names
    // to lower case, and stored looks are keyed by the reported name.
    QString field(const char* name) const
    {
        const QString n = QString::fromUtf8(name);
        return pgDatabase.isEmpty() ? n : n.toLower();
    }

    // The meaning of table follows reType: a table name for 0, SQL text for 1, a web address for
    // 2. A parent of 0 makes a top-level node, and sortId orders the nodes under one parent.
    void addNode(int id, int parent, const QString& name, bool isTemplate, int reType, const QString& table,
                 int sortId, bool gridVisible = true)
    {
        db().Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],"
                                    "[GridVisible],[NodeVisible],[SortID],[Panel],[Replort],[Chart]) "
                                    "VALUES (:ID,:P,:N,:T,:R,:TN,:G,1,:S,1,1,1)"),
                     {{"ID", id}, {"P", parent}, {"N", name}, {"T", isTemplate}, {"R", reType}, {"TN", table},
                      {"G", gridVisible}, {"S", sortId}});
    }

    void populate()
    {
        db().Execute("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int, Price float)");
        db().Execute("CREATE TABLE Orders (ID INTEGER PRIMARY KEY, GoodsID int, Amount int)");
        db().Execute("CREATE TABLE Notes (ID INTEGER PRIMARY KEY, GoodsID int, Remark varchar(50))");
        // Tests count on these quantities: 3 + 8 + 12 gives the footer sum 23, and Qty > 5 leaves
        // Pear and Plum.
        db().Execute("INSERT INTO Goods VALUES (1,'Apple',3,1.5),(2,'Pear',8,2.0),(3,'Plum',12,0.5)");
        db().Execute("INSERT INTO Orders VALUES (1,1,10),(2,1,20),(3,2,30)");
        // With the orders above, goods 1, 2 and 3 have 2, 1 and 0 orders but 0, 1 and 2 notes, so
        // each master record shows a different pair of row counts.
        db().Execute("INSERT INTO Notes VALUES (1,2,'ripe'),(2,3,'sour'),(3,3,'small')");
        addNode(kClass, 0, "分类", false, 0, QString(), 1);
        addNode(kGoods, kClass, "商品", true, 0, "Goods", 1);
        addNode(kQuery, kClass, "查询", true, 1, "SELECT * FROM Goods WHERE Qty > :MinQty", 2);
        addNode(kMasterDetail, kClass, "商品明细", true, 0, "Goods", 3);
        addNode(kUpdate, kClass, "更新", true, 1, "UPDATE Goods SET Qty = Qty", 4);
        addNode(kWeb, kClass, "网站", true, 2, "http://example.com/?a=1", 5);
        addNode(kHiddenGrid, kClass, "隐藏", true, 0, "Goods", 6, false);
        // This row names itself as its parent; reading the tree is expected to show it at top
        // level and set its ParentID to 0.
        addNode(kSelfParent, kSelfParent, "自身", false, 0, QString(), 2);
        db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (2, '录入一')");
        db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (2, '录入二')");
        db().Execute("INSERT INTO QuickRep (ID, QRName) VALUES (2, '报表一')");
        // Each node looks for its objects under its own ID, so the two InputType rows and the
        // QuickRep row with ID 2 become children of kGoods.
        db().Execute("UPDATE Template SET InputTypeID = ID, QuickRepID = ID, DecisionID = ID");

        // Two detail tables on node 4, linked by GoodsID.
        DataMdl->TableTemplate->Close();
        // Reopening brings in the rows just inserted past this data set; selectRow() needs them.
        DataMdl->TableTemplate->Open();
        selectRow(kMasterDetail);
        form->TreeViewDetailTable()->Items()->Clear();
        for (const char* t : {"Orders", "Notes"}) {
            DataMdl->Node().AddDetailTables(t);
            DataMdl->Node().SetCurDetailTablesMasterFields(t, "ID");
            DataMdl->Node().SetCurDetailTablesIndexFieldNames(t, "GoodsID");
        }
        // The form's tree serves as a work area: it is emptied, filled through Node(), stored in
        // the selected row's DetailTable column and emptied again.
        StorePropertyTree(*DataMdl->TableTemplate, "DetailTable", *form->TreeViewDetailTable());
        form->TreeViewDetailTable()->Items()->Clear();

        // A stored look on node 2: a title, a width, a colour and a sum footer.
        selectRow(kGoods);
        form->TreeDBGridPro()->Items()->Clear();
        DataMdl->Node().SetMainDBGridColsTitleCaption("(主表)", "Default", field("Name"), "商品名");
        DataMdl->Node().SetMainDBGridColsWidth("(主表)", "Default", field("Name"), 150);
        DataMdl->Node().SetMainDBGridColor("(主表)", "Default", 255);  // red
        DataMdl->Node().SetMainDBGridFooterRowCount("(主表)", "Default", 1);
        DataMdl->Node().SetMainDBGridColsFootersValueType("(主表)", "Default", field("Qty"), 0, fvtSum);
        StorePropertyTree(*DataMdl->TableTemplate, "TreeDBGridPro", *form->TreeDBGridPro());
        form->TreeDBGridPro()->Items()->Clear();
        DataMdl->TableTemplate->setFiltered(false);
    }

    // The filter leaves the wanted row as the only one, and so the current one. It stays on until
    // replaced or switched off.
    void selectRow(int id)
    {
        DataMdl->TableTemplate->setFilter(QStringLiteral("ID=%1").arg(id));
        DataMdl->TableTemplate->setFiltered(true);
    }

    // Images 8 and 9 mark child objects such as input windows and reports, so the default limit of
    // 7 returns only the node itself.
    QTreeWidgetItem* item(int id, int maxImage = 7)
    {
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            if ((*it)->data(0, TreeItemIdRole).toInt() == id && (*it)->data(0, TreeItemImageRole).toInt() <= maxImage)
                return *it;
        return nullptr;
    }
    // Selects a node as a click does.
    void open(int id)
    {
        QTreeWidgetItem* i = item(id);
        ASSERT_NE(i, nullptr);
        // Qt signals only a change of current item, so opening the node that is already current
        // does nothing; select another node first to open it again.
        form->TreeTemplate->setCurrentItem(i);
    }
    TADOQuery& doc() { return *DataMdl->Tabledoc; }
    // The node's object lists read the rows written since they were opened.
    void reopenObjectLists()
    {
        for (TDataSet* list : {static_cast<TDataSet*>(DataMdl->TableInputType), static_cast<TDataSet*>(DataMdl->TableQRep),
                               static_cast<TDataSet*>(DataMdl->TableDecision)}) {
            list->Close();
            list->Open();
        }
    }
    QVariant dbValue(const QString& sql)
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(sql);
        q.Open();
        // Gives the first column of the first row. No row gives an invalid QVariant, which toInt()
        // turns into 0, just like a stored zero.
        return q.IsEmpty() ? QVariant() : q.Fields[0]->AsVariant();
    }
};

// The same library on each data engine: a library file and a server library.
class NodePage : public NodePageFixture, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

