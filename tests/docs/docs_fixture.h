/*
 * Creates a library file, fills it by SQL through the main window's own connection, then closes
 * and reopens it so that tests see the data as the program loads it. The helpers before the
 * fixture turn component trees, designs, charts and reports built in memory into the bytes the
 * rows store. The template row refers to its input windows, reports and charts by a shared ID, and
 * chart settings and help entries refer to theirs by name, so both sides have to change together.
 * Tests then drive the documentation window through a scripted modal dialog, while a URL handler
 * records the files it opens.
 */
#pragma once
// A library for the documentation tests, opened in a real main window: the
// node "商品<b>x</b>" over table Goods with a detail table, procedures,
// rules, SQL rules, master-grid help, an input window with help, reports and
// a chart; the grouping node "分类" with a hint; and the statement node
// "价格查询" under the first. The procedures and the statement's parameter
// would change data or ask a question if anything ran them.
#include "../core/library_fixture.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "docs/form_made_doc.h"
#include "inputdesign/design_blob.h"
#include "platform/components/components.h"
#include "platform/components/filer.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/text/text.h"
#include "reports/report_blob.h"
#include "platform/components/component_stream.h"
#include "core/dataset_proc_settings.h"
#include "core/detail_table_tree.h"
#include "test_support.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

// Catches what the program opens with the desktop's handler.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole process and calls the slot by the name given as text, so
    // renaming open() would still compile but no longer catch anything.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Hands file links back to the desktop, so that later tests in the process are not affected.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    // Only records the address; no outside program is started.
    void open(const QUrl& url) { opened << url; }
};

// A settings tree built in memory and stored as its column's blob.
class TreeBlob {
public:
    // The component is held by its base type. The casts in tree() rely on the class name given
    // here.
    TreeBlob() : holder_(CreateComponent(QStringLiteral("TTreeView"), nullptr)) {}
    TTreeView& tree() { return *static_cast<TTreeView*>(holder_.get()); }
    TTreeNodes& items() { return *tree().Items(); }
    // A copy of the current state: nodes added later need another call.
    QByteArray bytes() { return SaveTreeViewToBlob(&tree()); }
    // A positional help entry: source, key field, shown fields, replacements.
    TTreeNode* positional(TTreeNode* parent, const QString& name, const QString& source, const QString& key,
                          const QStringList& shown, const QList<QPair<QString, QString>>& replaced)
    {
        // Without a parent the entry becomes a top-level node.
        TTreeNode* e = parent ? items().AddChild(parent, name) : items().Add(nullptr, name);
        items().AddChild(e, source);
        items().AddChild(e, key);
        // Created even when nothing is shown, so that the replacements stay the fourth child.
        TTreeNode* s = items().AddChild(e, QStringLiteral("ShowFields"));
        for (const QString& f : shown)
            items().AddChild(s, f);
        TTreeNode* r = items().AddChild(e, QStringLiteral("ReplaceFields"));
        for (const auto& [field, by] : replaced) {
            TTreeNode* n = items().AddChild(r, field);
            // Added even for an empty source, as a node with empty text. gridEntry() instead
            // leaves the child out when the source is null, so the two give a reader different
            // shapes to cope with.
            items().AddChild(n, by);
        }
        return e;
    }
    // A grid entry with one helped field.
    void gridEntry(const QString& name, const QString& field, const QString& source, const QString& key,
                   const QStringList& shown, const QList<QPair<QString, QString>>& replaced)
    {
        TTreeNode* root = nullptr;
        for (int i = 0; i < items().TopCount(); ++i)
            if (items().TopItem(i)->Text == name)
                root = items().TopItem(i);
        // The first call for a name builds the chain down to InputHelp; later calls find it and
        // only add their field.
        if (!root) {
            root = items().Add(nullptr, name);
            items().AddChild(items().AddChild(root, QStringLiteral("GridInputHelp")), QStringLiteral("InputHelp"));
        }
        TTreeNode* list = root->Item(0)->Item(0);
        TTreeNode* f = items().AddChild(list, field);
        items().AddChild(items().AddChild(f, QStringLiteral("HelpTableName")), source);
        items().AddChild(items().AddChild(f, QStringLiteral("HelpFieldName")), key);
        TTreeNode* s = items().AddChild(f, QStringLiteral("ShowHelpTableFields"));
        for (const QString& x : shown)
            items().AddChild(s, x);
        TTreeNode* r = items().AddChild(f, QStringLiteral("ReplaceFields"));
        for (const auto& [field2, by] : replaced) {
            TTreeNode* n = items().AddChild(r, field2);
            // Tests for null, not for empty: QString() gives a node without a child, while an
            // empty literal would still add one.
            if (!by.isNull())
                items().AddChild(n, by);
        }
    }

private:
    std::unique_ptr<TComponent> holder_;
};

// An input-window design with edits (name, bound field; empty: unbound), an
// optional label whose hint is a plain text, and the given help tree as its
// fifth record.
inline QByteArray InputWindowDesign(const QList<QPair<QString, QString>>& edits, TreeBlob& help,
                                    const QString& label = QString())
{
    // The form lives only for this call; the caller gets bytes that no longer depend on any
    // component.
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    InputDesignParts parts = CreateInputDesignParts(root.get());
    parts.PanelInputDesign->SetBounds(0, 0, 400, 300);
    for (const auto& [name, field] : edits) {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBEdit"), parts.PanelInputDesign));
        c->SetName(name);
        c->SetParent(parts.PanelInputDesign);
        // The hint carries the binding: field Qty gives "(主表);Qty". An unbound edit gets an empty
        // hint instead of the bare prefix.
        c->SetHint(field.isEmpty() ? QString() : QStringLiteral("(主表);") + field);
    }
    if (!label.isEmpty()) {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TLabel"), parts.PanelInputDesign));
        c->SetName(label);
        c->SetParent(parts.PanelInputDesign);
        // Free text without the "(主表);" prefix, so it must not be taken for a binding.
        c->SetHint(QStringLiteral("请输入数量"));
    }
    // The help tree has to be complete before the call, since the record is written right after
    // this.
    parts.TreeInputHelp->Items()->Assign(help.tree().Items());
    return WriteInputDesignBlob(parts);
}

// A chart stream as the chart window stores it: the chart with its series
// (class, title) as owned children.
inline QByteArray ChartStream(const QList<QPair<QString, QString>>& series)
{
    TValueWriter w;
    // Signature of a binary component stream. Each component then follows as class name, name,
    // properties, end mark, children, end mark.
    w.writeRaw("TPF0");
    w.writeShortStr(QStringLiteral("TDBChart"));
    w.writeShortStr(QStringLiteral("DBChart"));
    w.writePropName(QStringLiteral("Width"));
    w.writeInteger(400);
    w.writePropName(QStringLiteral("Height"));
    w.writeInteger(250);
    // Ends the chart's properties; what follows is read as its children.
    w.writeListEnd();
    int n = 0;
    for (const auto& [cls, title] : series) {
        w.writeShortStr(cls);
        // Numbered from zero in list order: the first is Series0. The settings tree stored with
        // the chart uses the same names.
        w.writeShortStr(QStringLiteral("Series%1").arg(n++));
        w.writePropName(QStringLiteral("Title"));
        w.writeText(title);
        // Two marks in a row: the first ends the properties, the second ends the list of children,
        // which is empty for a series.
        w.writeListEnd();
        w.writeListEnd();
    }
    // Ends the chart's own list of children; without it the stream would stop in the middle of the
    // list.
    w.writeListEnd();
    return w.bytes();
}

// A report on a paper and orientation; with a detail band it prints a
// title and the master data's Name of every record.
inline QByteArray ReportBlob(int paperSize, bool landscape, bool detailBand)
{
    TQuickRep report;
    // Paper and orientation are properties of the nested Page object, not of the report, so that
    // object is fetched first.
    TPersistent* page = SubObject<TPersistent>(report.Report(), QStringLiteral("Page"));
    SetPropValue(page, QStringLiteral("PaperSize"), paperSize);
    SetPropValue(page, QStringLiteral("Orientation"), landscape ? 1 : 0);
    if (detailBand) {
        TControl* title = SetBandOn(report.Report(), TQRBandType::rbTitle);
        title->SetBounds(0, 0, 700, 40);
        auto* label = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRLabel"), title));
        label->SetName(QStringLiteral("QRLabel1"));
        label->SetParent(title);
        label->SetBounds(10, 5, 300, 30);
        label->SetCaption(QStringLiteral("商品清单"));
        TControl* detail = SetBandOn(report.Report(), TQRBandType::rbDetail);
        detail->SetBounds(0, 40, 700, 30);
        auto* text = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRDBText"), detail));
        text->SetName(QStringLiteral("QRDBText1"));
        text->SetParent(detail);
        text->SetBounds(10, 5, 300, 20);
        // The data set is a component outside the report, so it is set as a reference through the
        // property's index. DataMdl must therefore exist before a report with a detail band is
        // built.
        text->setSlotReference(text->FindProp(QStringLiteral("DataSet"))->Index, DataMdl->Tabledoc);
        SetPropValue(text, QStringLiteral("DataField"), QStringLiteral("Name"));
    }
    return WriteReportBlob(report.Report());
}

// A derived fixture can override build() to store other data; opening, closing and reopening the
// library stay the same.
class DocsLibrary : public LibraryFixture {
protected:
    QString lib;
    // Stored as the password in the first node's connection text, so a test can search what was
    // written for it.
    static constexpr const char* kSecret = "Secret123";
    // What the written documents were opened with.
    std::unique_ptr<OpenedUrls> urls;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        urls = std::make_unique<OpenedUrls>();
        // Done before the library is opened and filled, as build() creates and stores components
        // of these classes by name.
        RegisterDesignerStreamClasses();
        RegisterReportClasses();
        lib = exeFile("Shop.Qel");
        CreateEmptyLibrary(lib);
        {
            // The dialog script covers only the opening; the braces end it before the library is
            // filled.
            ScriptedDialogs d;
            d.allowUnexpected = true;
            open(lib);
        }
        // The rows go in by SQL behind the back of the open window, which does not show them yet.
        // Closing and opening again makes the window read them.
        build(*DataMdl->ADOConnection);
        form->MenuFileCloseLibClick();
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;
            open(lib);
        }
    }

    void TearDown() override
    {
        // Set-up may have failed before the data module existed, and a test may have closed the
        // library itself, so both are checked.
        if (DataMdl && DataMdl->ADOConnection->Connected())
            form->MenuFileCloseLibClick();
        // Dropped only after the library is closed, so that a file opened up to then is still
        // caught.
        urls.reset();
        LibraryFixture::TearDown();
    }

    virtual void build(TADOConnection& db)
    {
        db.Execute("CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50), Price float, "
                   "Memo text)");
        db.Execute("CREATE TABLE GoodsDetail (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, GoodsID integer, Qty integer)");
        // The markup in the name shows whether data reaches a page escaped.
        db.Execute("INSERT INTO Goods (Name, Price, Memo) VALUES ('<b>x</b>', 5, 'm')");
        // GoodsID 1 is the number that the identity column gives to the only row of Goods.
        db.Execute("INSERT INTO GoodsDetail (GoodsID, Qty) VALUES (1, 3)");
        // Emptied first so that the inserted row is the only one, whatever a new library starts
        // with.
        db.Execute("DELETE FROM SysOptions");
        db.Execute("INSERT INTO SysOptions (SysName, TreeHide, HidePP) VALUES ('店铺', 0, 1)");

        // The detail table with its rules, grid help and a procedure.
        TreeBlob detail;
        // Writes straight into the tree of `detail`, whose bytes are taken only when the template
        // row is inserted.
        DetailTableTree d(detail.tree(), NodeSqlAccess{&db, QStringLiteral("Admin"), nullptr});
        // The table is added first, since the calls after it find their entry by this name.
        d.AddDetailTables(QStringLiteral("GoodsDetail"));
        d.SetCurDetailTablesPageCaption(QStringLiteral("GoodsDetail"), QStringLiteral("明细"));
        // "(主表)" stands for the master data here, as it does in the edits' hints, the SQL rules
        // and the chart settings. GoodsID of the detail table follows ID of the master.
        d.SetCurDetailTablesMasterTable(QStringLiteral("GoodsDetail"), QStringLiteral("(主表)"));
        d.SetCurDetailTablesMasterFields(QStringLiteral("GoodsDetail"), QStringLiteral("ID"));
        d.SetCurDetailTablesIndexFieldNames(QStringLiteral("GoodsDetail"), QStringLiteral("GoodsID"));
        d.AddCurDetailTablesRCString(QStringLiteral("GoodsDetail"), QStringLiteral("Qty=1"));
        d.AddCurDetailTablesRVString(QStringLiteral("GoodsDetail"), QStringLiteral("Qty>0"));
        // The field is added before its table, key and replacement are set, as those calls name
        // it.
        d.AddCurDetailTablesInputHelpFieldName(QStringLiteral("GoodsDetail"), QStringLiteral("Qty"));
        d.SetCurDetailTablesInputHelpFieldHelpTableName(QStringLiteral("GoodsDetail"), QStringLiteral("Qty"),
                                                        QStringLiteral("Goods"));
        d.SetCurDetailTablesInputHelpFieldHelpFieldName(QStringLiteral("GoodsDetail"), QStringLiteral("Qty"),
                                                        QStringLiteral("ID"));
        d.AddCurDetailTablesInputHelpFieldReplaceFieldName(QStringLiteral("GoodsDetail"), QStringLiteral("Qty"),
                                                           QStringLiteral("GoodsID"));
        // Would raise the price of each row in Goods, so even a single run changes
        // libraryDigest().
        SetDetailTableProc(d, QStringLiteral("GoodsDetail"), DataSetProcMoment::AfterPost,
                           QStringLiteral("UPDATE Goods SET Price=Price+1"), QString(), {});

        // The master grid's help: Name from Goods, also filling Price; Memo
        // has no filling field.
        TreeBlob help;
        // Memo is given no source, which this kind of entry stores as a child with empty text.
        help.positional(nullptr, QStringLiteral("Name"), QStringLiteral("Goods"), QStringLiteral("Name"),
                        {QStringLiteral("Name"), QStringLiteral("Price")},
                        {{QStringLiteral("Price"), QStringLiteral("Price")}, {QStringLiteral("Memo"), QString()}});

        // Both values go in with one arg() call, so a percent sign in the library path cannot be
        // taken for the second marker.
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;User ID=admin;Password=%2")
                                       .arg(lib, QLatin1String(kSecret));
        // The 1 in InputTypeID, QuickRepID and DecisionID points to the rows added further down
        // under ID 1. Both procedures leave plain marks if they run: one sets each price to 0, the
        // other empties Goods. The name and the record filter contain markup, to test escaping
        // outside the table data as well.
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID],[Connection],[SQLProcBefore],[SQLProcBeforeOpen],[RecC],[RecordFilt],"
                   "[InputTypeID],[QuickRepID],[DecisionID],[DetailTable],[InputHlp]) "
                   "VALUES (1,0,:N,1,0,'Goods',1,1,1,:C,:B,:O,:RC,:RF,1,1,1,:D,:H)",
                   {{"N", QStringLiteral("商品<b>x</b>")},
                    {"C", connection},
                    {"B", QStringLiteral("UPDATE Goods SET Price=0")},
                    {"O", QStringLiteral("DELETE FROM Goods")},
                    {"RC", QStringLiteral("Price=1\r\nMemo='a'")},
                    {"RF", QStringLiteral("<b>x</b>")},
                    {"D", detail.bytes()},
                    {"H", help.bytes()}});
        // No table and no settings, only the hint, so there is nothing to read for this node but
        // its text.
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID],[CurNodeInfo]) VALUES (2,0,'分类',0,0,'',1,1,2,'分组说明')");
        // TableName holds a statement here instead of a name, and ReType 1 goes with it. The
        // parameter form is plain text and not a stored window, so it cannot serve to ask for
        // MinPrice.
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID],[ParaForm]) VALUES (3,1,'价格查询',1,1,:S,1,1,3,:P)",
                   {{"S", QStringLiteral("SELECT ID, Name FROM Goods WHERE Price > :MinPrice")},
                    {"P", QByteArray("not a window")}});

        // SQL rules: a calculation and a validation.
        db.Execute("INSERT INTO RecSQLListCV (ID, CVName, CVType, UsedForTable, TouchTable, ExeTache, SQLList, "
                   "CSQLRepFieldList, ExeSort) VALUES (1, '算价', '计算', '(主表)', '(主表)', '记录保存前', "
                   "'SELECT 1 AS P', 'Price-P', 1)");
        // Shares ID 1 with the rule above; ExeSort puts it second. The columns for the table used
        // and the replaced fields are left null, and the hint has angle brackets to be escaped.
        db.Execute("INSERT INTO RecSQLListCV (ID, CVName, CVType, TouchTable, ExeTache, SQLList, VRecEmptyHint, "
                   "VHintText, ExeSort) VALUES (1, '查重', '验证', '(主表)', '记录保存前', 'SELECT * FROM Goods', 1, "
                   "'没有<记录>', 2)");

        // The input window: a bound edit with help, an unbound one, an
        // expression entry and a grid entry.
        TreeBlob windowHelp;
        // The entry names must match the edits passed to InputWindowDesign() below. This one
        // belongs to an edit bound to Name.
        windowHelp.positional(nullptr, QStringLiteral("DDBEdit0"), QStringLiteral("Goods"), QStringLiteral("Name"),
                              {QStringLiteral("Name"), QStringLiteral("Price")},
                              {{QStringLiteral("Price"), QStringLiteral("Price")}, {QStringLiteral("Memo"), QString()}});
        // A complete entry whose edit is bound to nothing.
        windowHelp.positional(nullptr, QStringLiteral("DDBEdit1"), QStringLiteral("Goods"), QStringLiteral("ID"), {}, {});
        // Marked by image 1 and without children, although its edit is bound to Price, so reading
        // children by position would find none.
        windowHelp.items().Add(nullptr, QStringLiteral("DDBEdit2"))->ImageIndex = 1;
        // The null source leaves GoodsID without a child, unlike Memo above, which has an empty
        // one.
        windowHelp.gridEntry(QStringLiteral("GoodsDetail"), QStringLiteral("Qty"), QStringLiteral("Goods"),
                             QStringLiteral("ID"), {QStringLiteral("ID"), QStringLiteral("Name")},
                             {{QStringLiteral("GoodsID"), QString()}});
        db.Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (1, '商品录入', :B)",
                   {{"B", InputWindowDesign({{QStringLiteral("DDBEdit0"), QStringLiteral("Name")},
                                             {QStringLiteral("DDBEdit1"), QString()},
                                             {QStringLiteral("DDBEdit2"), QStringLiteral("Price")}},
                                            windowHelp)}});
        // A second window under the same ID, with no design stored. ID is therefore not unique
        // here, and a reader has to cope with a null design.
        db.Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (1, '未设计')");

        // Reports: one never designed first, then two stored ones.
        db.Execute("INSERT INTO QuickRep (ID, QRName) VALUES (1, '空报表')");
        // The third argument gives it a title and a detail band, so it has something to print. Its
        // name contains a tag to be escaped.
        db.Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (1, '清单<i>', :B)",
                   {{"B", ReportBlob(8, true, true)}});
        // Portrait, on the paper code that DocPaperName() calls A4, and without any bands.
        db.Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (1, '单据', :B)", {{"B", ReportBlob(9, false, false)}});

        // A chart with a bar series over the goods' prices and a pie of samples.
        TreeBlob series;
        TTreeNode* s0 = series.items().Add(nullptr, QStringLiteral("Series0"));
        // The first child is a label with the data source below it; the fields follow as its
        // siblings, not inside it.
        series.items().AddChild(series.items().AddChild(s0, QStringLiteral("Horizontal")), QStringLiteral("(主表)"));
        // The empty text in the middle holds its place, so that Price stays the third field.
        for (const char* field : {"Name", "", "Price"})
            series.items().AddChild(s0, QString::fromUtf8(field));
        // Has a single child and no fields, since its values are samples and come from no data
        // set.
        series.items().AddChild(series.items().Add(nullptr, QStringLiteral("Series1")), QStringLiteral("Random"));
        // The order of the two series matters: the bar series becomes Series0 and the pie Series1,
        // matching the nodes above.
        db.Execute("INSERT INTO Decision (ID, DecisionName, DecisionGrid, DecisionChart) VALUES (1, '销量分析', :G, :C)",
                   {{"G", series.bytes()},
                    {"C", ChartStream({{QStringLiteral("TBarSeries"), QStringLiteral("销量")},
                                       {QStringLiteral("TPieSeries"), QStringLiteral("比例<>")}})}});
    }

    // Looks through nested nodes too and returns the first whose text is exactly this name, or
    // null.
    QTreeWidgetItem* treeNode(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }

    // Makes a node the tree's current item without opening it.
    void markCurrent(const QString& name)
    {
        QTreeWidgetItem* item = treeNode(name);
        // A failed assertion returns only from this helper; the test itself goes on.
        ASSERT_NE(item, nullptr);
        // Setting the current item would otherwise signal the change to whatever reacts to it. The
        // earlier state is put back instead of false, so a block set by the caller survives.
        const bool blocked = form->TreeTemplate->blockSignals(true);
        form->TreeTemplate->setCurrentItem(item);
        form->TreeTemplate->blockSignals(blocked);
    }

    // Every row of every table of the library, hashed.
    QByteArray libraryDigest() const
    {
        TADOConnection& db = *DataMdl->ADOConnection;
        QStringList tables = db.TableNames(true);
        // Sorted so that the digest does not depend on the order in which the connection lists the
        // tables.
        tables.sort(Qt::CaseInsensitive);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& t : tables) {
            TADOQuery q;
            q.setConnection(&db);
            q.SQL.setText(QStringLiteral("SELECT * FROM [%1]").arg(t));
            q.Open();
            // The name goes in as well, so an added or dropped table changes the digest even if it
            // is empty.
            hash.addData(t.toUtf8());
            for (q.First(); !q.Eof(); q.Next())
                for (int i = 0; i < q.FieldCount(); ++i) {
                    const TField* f = q.Fields[i];
                    // Null gets a mark of its own, to differ from an empty text. Blobs go in as
                    // raw bytes, without a conversion to text that might alter them.
                    hash.addData(f->IsNull() ? QByteArray("<null>") : f->IsBlob() ? f->AsBytes() : f->AsString().toUtf8());
                    // Keeps field borders visible: "ab", "c" and "a", "bc" would otherwise hash
                    // alike.
                    hash.addData("|");
                }
        }
        return hash.result();
    }

    // Opens the documentation window from the tools menu; `drive` runs while
    // it is shown, `expect` adds what the window will ask after it opened.
    void withDocWindow(const std::function<void(TFormMadeDoc&)>& drive,
                       const std::function<void(ScriptedDialogs&)>& expect = {})
    {
        ScriptedDialogs dialogs;
        // Registered before the menu item is triggered, because that call returns only after the
        // modal window has closed. For the same reason the lambda may hold `drive` by reference.
        dialogs.expectModal(QStringLiteral("FormMadeDoc"), [&](QDialog& w) {
            drive(static_cast<TFormMadeDoc&>(w));
            return int(mrOk);
        });
        // Runs after the window's own expectation is in place, so further questions line up behind
        // it.
        if (expect)
            expect(dialogs);
        form->MenuItemSystemInfoDoc->trigger();
        // Copied out because the script ends with this method. Each call replaces the list of the
        // one before.
        asked = dialogs.asked;
    }
    QList<ScriptedDialogs::Asked> asked;

    // A file that cannot be opened gives an empty array, just as an empty file does, so a test
    // that needs the difference must check that the file exists.
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
