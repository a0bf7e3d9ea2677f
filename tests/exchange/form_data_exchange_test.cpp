// The exchange window and its side dialog, driven through their handlers on
// SQLite and PostgreSQL libraries.
#include "core/conn_string_editor.h"
#include "core/system_info.h"
#include "exchange/dlg_sel_data.h"
#include "exchange/form_data_exchange.h"
#include "exchange_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Drives the window by setting its controls and calling the click and change handlers directly.
// Dialogs opened by a handler are answered by a ScriptedDialogs object, which must hold its
// expectations before the handler is called.
class ExchangeWindow : public ExchangeTest {
protected:
    // Null until window() is first called. A test may reset it to open a new window on a changed
    // library.
    std::unique_ptr<TFormDataExchange> w;

    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The base may have failed or skipped without leaving this function, and then there are no
        // databases to fill.
        if (HasFatalFailure() || IsSkipped())
            return;
        SystemInfo.UserAutoExchange = true;
        makeGoods(library(), "A");
        addGoods(library(), "A", "K1", "apple", 1);
        addGoods(library(), "A", "K2", "pear", 2);
        addGoods(library(), "A", "K3", "plum", 3);
        makeGoods(*other, "B");
    }
    void TearDown() override
    {
        // The window is closed and destroyed before the base fixture is torn down, since it was
        // built on the main form that the fixture holds.
        if (w)
            w->FormClose();
        w.reset();
        ExchangeTest::TearDown();
    }

    // Opens the window on first use rather than in SetUp, so a test can first bring the library
    // into the state the window should meet, such as an exchange table with fewer columns.
    TFormDataExchange& window()
    {
        if (!w) {
            w = std::make_unique<TFormDataExchange>(form.get());
            w->FormShow();
        }
        return *w;
    }
    // The name prompt opens inside the click, so its answer is registered first. The new group
    // becomes the current one, and exchanges added next go into it.
    void addGroup(const QString& name)
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("请为新数据交换组输入一个名称"), name);
        window().ButtonAddGroupClick();
    }
    void addExchange(const QString& name)
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其它交换同名"), name);
        window().ButtonAddExChangeClick();
    }
    // Picks `table` in the side dialog: inside the library, or, with
    // `outside`, in the other database chosen through the connection editor.
    void chooseTable(bool source, const QString& table, bool outside = false)
    {
        ScriptedDialogs d;
        // This runs in place of the user while the click at the end of the method has the side
        // dialog open. The captured references stay valid because that click returns before the
        // method does.
        d.expectModal(QStringLiteral("DlgSelData"), [&](QDialog& dialog) {
            auto& s = static_cast<TDlgSelData&>(dialog);
            // Index 0 is the library and 1 the other database. A side that already stands on the
            // other database keeps its connection, and the editor is not opened again.
            if (outside && s.DataSourceIndex() != 1) {
                s.SetDataSourceIndex(1);
                s.RadioGroupDataSourscClick();
                // The connection editor opens on top of the side dialog, so it gets a script of
                // its own for the length of the inner click.
                ScriptedDialogs editor;
                editor.expectModal(QStringLiteral("ConnStringEditor"), [&](QDialog& e) {
                    static_cast<TConnStringEditor&>(e).SetSettings(ParseConnectionSettings(otherConnection));
                    return int(mrOk);
                });
                s.ButtonSelectLibClick();
            }
            // MatchFixedString ignores case. PostgreSQL folds unquoted names to lower case, so "A"
            // may be listed as "a".
            const int i = s.ComboBoxSelTable->findText(table, Qt::MatchFixedString);
            // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
            // must return the dialog's result.
            EXPECT_GE(i, 0) << table.toStdString();
            s.ComboBoxSelTable->setCurrentIndex(i);
            s.ComboBoxSelTableClick();
            s.OKBtnClick();
            return int(mrOk);
        });
        source ? window().ButtonSourceSetupClick() : window().ButtonDecSetupClick();
    }
    // Gives a side a statement (its prompts answered by `answers`, in order).
    void chooseSql(bool source, const QString& sql, const QList<std::optional<QString>>& answers = {})
    {
        // The parameter prompts come after the side dialog has closed, when the exchange is loaded
        // again, so their answers are queued behind it. An answer of nullopt stands for Cancel.
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("DlgSelData"), [&](QDialog& dialog) {
            auto& s = static_cast<TDlgSelData&>(dialog);
            s.CheckBoxUseSQL->setChecked(true);
            s.CheckBoxUseSQLClick();
            s.MemoSQL->setPlainText(sql);
            s.OKBtnClick();
            return int(mrOk);
        });
        for (const std::optional<QString>& a : answers)
            d.expectInput(QStringLiteral("请输入下面的值"), a);
        source ? window().ButtonSourceSetupClick() : window().ButtonDecSetupClick();
    }
    // An exchange "name" of group "group" from the library's A to the other database's B.
    void defineAToB(const QString& group, const QString& name)
    {
        // A group name that exists is refused, so the group is added only when it is not the
        // current one. This lets a test call the method with the group it is already working in.
        if (window().ComboBoxDataExchangeGroup->currentText() != group)
            addGroup(group);
        addExchange(name);
        chooseTable(true, "A");
        chooseTable(false, "B", true);
    }
    // WHERE 1=0 gives no rows but still the field list, so this works on an empty table too.
    QStringList columnsOf(const QString& table)
    {
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
        q.Open();
        return q.FieldNames();
    }
    // The values come in the order of `columns`. When no exchange has this caption the list is
    // empty, and value(0) on it gives a null QVariant.
    QVariantList stored(const QString& caption, const QString& columns)
    {
        return rows(library(), QStringLiteral("SELECT %1 FROM DataExchange WHERE Caption='%2'").arg(columns, caption))
            .value(0);
    }
};

TEST_P(ExchangeWindow, CreatesTheTableOrAddsTheColumnsAnOlderOneLacks)
{
    // A library from before groups: the first form of the table, one exchange.
    library().Execute("CREATE TABLE DataExchange ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED,[Caption] varchar(255),"
                      "[SourceConnection] text,[SourceData] text,[SourceReType] integer,[SourceFields] text,"
                      "[TargetConnection] text,[TargetData] text,[TargetReType] integer,[TargetFields] text,"
                      "[Append] int,[ReplaceSourceFileds] Text,[ReplaceTargetFileds] Text)");
    library().Execute("INSERT INTO DataExchange ([Caption],[Append]) VALUES ('old',1)");
    TFormDataExchange& f = window();
    QStringList columns = columnsOf("DataExchange");
    // Compared without case, since PostgreSQL reports the added columns in lower case.
    for (const char* c : {"ExchangeGroup", "ServerSide", "SameSkip"})
        EXPECT_TRUE(columns.contains(QString::fromLatin1(c), Qt::CaseInsensitive)) << c;
    // Its exchange stands in a group without name.
    ASSERT_EQ(f.ComboBoxDataExchangeGroup->count(), 1);
    // The old row has no group value, and the window shows that as an empty entry which can still
    // be selected.
    EXPECT_EQ(f.ComboBoxDataExchangeGroup->itemText(0), "");
    f.SelectGroup("");
    f.ComboBoxDataExchangeGroupChange();
    EXPECT_EQ(f.ComboBoxDataExchangeCaption->currentText(), "old");
    EXPECT_TRUE(f.GroupBoxDataset->isEnabled());

    // A library without the table gets all of it.
    w.reset();
    library().Execute("DROP TABLE DataExchange");
    window();
    // The 13 columns of the first form above plus ExchangeGroup, ServerSide and SameSkip.
    EXPECT_EQ(columnsOf("DataExchange").size(), 16);
}

TEST_P(ExchangeWindow, NamesAreUniqueAndANewGroupLivesThroughItsExchanges)
{
    TFormDataExchange& f = window();
    EXPECT_FALSE(f.GroupBoxCurGroup->isEnabled());
    // Blanks around the name are cut before it is used. A group alone opens the group box, but the
    // dataset box waits for an exchange.
    addGroup("  daily ");
    EXPECT_EQ(f.ComboBoxDataExchangeGroup->currentText(), "daily");
    EXPECT_TRUE(f.GroupBoxCurGroup->isEnabled());
    EXPECT_FALSE(f.GroupBoxDataset->isEnabled());
    addExchange("copy");
    EXPECT_TRUE(f.GroupBoxDataset->isEnabled());
    // The exchange is written as soon as it is named, in append mode by default.
    EXPECT_EQ(stored("copy", "ExchangeGroup, Append"), (QVariantList{"daily", 1}));
    {
        ScriptedDialogs d;
        // The name is trimmed before the comparison, so "copy " meets the existing "copy", and the
        // message quotes the trimmed form.
        d.expectInput(QStringLiteral("注意不要与其它交换同名"), QStringLiteral("copy "));
        d.expectMessage(QStringLiteral("交换:\"copy\"已经存在！"), IDOK, QStringLiteral("新建交换失败"));
        f.ButtonAddExChangeClick();
        d.expectInput(QStringLiteral("请为新数据交换组输入一个名称"), QStringLiteral("daily"));
        d.expectMessage(QStringLiteral("交换组:\"daily\"已经存在！"), IDOK, QStringLiteral("新建交换组失败"));
        f.ButtonAddGroupClick();
        // Cancel and a blank name end quietly.
        d.expectInput(QStringLiteral("请为新数据交换输入一个名称"), std::nullopt);
        f.ButtonAddExChangeClick();
        d.expectInput(QStringLiteral("请为新数据交换输入一个名称"), QStringLiteral("   "));
        f.ButtonAddExChangeClick();
    }
    EXPECT_EQ(count(library(), "DataExchange"), 1);
    // A group that never got an exchange is gone at the next showing.
    addGroup("empty");
    // A group is stored only as a column of its exchanges. Showing the window reads the list
    // again, so "empty" disappears and "daily" stays.
    f.FormShow();
    EXPECT_EQ(f.ComboBoxDataExchangeGroup->count(), 1);

    // Deleting asks, No by default.
    f.SelectGroup("daily");
    // SelectGroup is followed by the change handler, which loads the exchanges of the group.
    f.ComboBoxDataExchangeGroupChange();
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("确定要删除当前交换吗？"), IDNO, QStringLiteral("删除当前数据交换"));
        f.ButtonDelExchageClick();
        EXPECT_EQ(count(library(), "DataExchange"), 1);
        // Deleting the group takes its exchange along, so the table is empty afterwards and the
        // boxes are disabled again.
        d.expectMessage(QStringLiteral("确定要删除当前交换组吗？"), IDYES, QStringLiteral("删除当前数据交换组"));
        f.ButtonDelCurGroupClick();
        // MB_DEFBUTTON2 makes the second button the default, which is No in a Yes/No box.
        EXPECT_TRUE(d.asked.last().flags & MB_DEFBUTTON2);
    }
    EXPECT_EQ(count(library(), "DataExchange"), 0);
    EXPECT_EQ(f.ComboBoxDataExchangeGroup->count(), 0);
    EXPECT_FALSE(f.GroupBoxCurGroup->isEnabled());
}

TEST_P(ExchangeWindow, SideDialogListsTablesAndWritesTheChoice)
{
    TFormDataExchange& f = window();
    addGroup("daily");
    addExchange("copy");
    // One script serves both openings of the side dialog below; the second expectation is added
    // after the first has been used.
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("DlgSelData"), [&](QDialog& dialog) {
        auto& s = static_cast<TDlgSelData&>(dialog);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("设置连接及数据源-源数据"));
        QStringList inside;
        // Names are put in upper case, so the same checks hold for both backends.
        for (int i = 0; i < s.ComboBoxSelTable->count(); ++i)
            inside << s.ComboBoxSelTable->itemText(i).toUpper();
        // The library's own tables, no system table, and "(无)".
        EXPECT_TRUE(inside.contains("A"));
        EXPECT_TRUE(inside.contains(QStringLiteral("(无)")));
        for (const char* t : {"TEMPLATE", "USERS", "DATAEXCHANGE", "SQLLIST"})
            EXPECT_FALSE(inside.contains(QString::fromLatin1(t))) << t;
        // The other database, through the connection editor: its tables
        // unfiltered, its credentials never shown.
        s.SetDataSourceIndex(1);
        s.RadioGroupDataSourscClick();
        EXPECT_TRUE(s.ButtonSelectLib->isEnabled());
        // The library hides a table of this name. Creating it in the other database before the
        // list is read shows that the filter works on the library alone.
        other->Execute("CREATE TABLE Template ([ID] int)");
        ScriptedDialogs editor;
        editor.expectModal(QStringLiteral("ConnStringEditor"), [&](QDialog& e) {
            auto& c = static_cast<TConnStringEditor&>(e);
            EXPECT_EQ(c.EditPassword->echoMode(), QLineEdit::Password);
            c.SetSettings(ParseConnectionSettings(otherConnection));
            return int(mrOk);
        });
        s.ButtonSelectLibClick();
        // Both sides go through parse and build, so the comparison does not depend on how the
        // original string was spelled or ordered.
        EXPECT_EQ(s.Destination(), BuildConnectionString(ParseConnectionSettings(otherConnection)));
        // An empty password must be left out, because contains() is true for an empty string in
        // whatever text.
        if (!PgTestServer::password().isEmpty() && GetParam() == LibraryBackend::PostgreSQL) {
            EXPECT_FALSE(s.Editdestination->text().contains(PgTestServer::password()));
        }
        QStringList outside;
        for (int i = 0; i < s.ComboBoxSelTable->count(); ++i)
            outside << s.ComboBoxSelTable->itemText(i).toUpper();
        // The exact list also shows that "(无)" is not offered for the other database, so index 0
        // below is B.
        EXPECT_EQ(outside, (QStringList{"B", "TEMPLATE"}));
        s.ComboBoxSelTable->setCurrentIndex(0);
        s.ComboBoxSelTableClick();
        // The preview shows the chosen table.
        EXPECT_TRUE(f.ADODataSetResource->Active());
        s.OKBtnClick();
        return int(mrOk);
    });
    f.ButtonSourceSetupClick();
    const QVariantList row = stored("copy", "SourceConnection, SourceData, SourceReType");
    EXPECT_EQ(row[0].toString(), BuildConnectionString(ParseConnectionSettings(otherConnection)));
    EXPECT_EQ(row[1].toString().toUpper(), "B");
    // 0 stands for a table; a statement is stored as 1.
    EXPECT_EQ(row[2].toInt(), 0);
    if (GetParam() == LibraryBackend::PostgreSQL) {
        EXPECT_FALSE(f.DBMemoSourceConn->toPlainText().contains(PgTestServer::password()));
    }

    // Shown again, the dialog stands on the other database and its table;
    // "(无)" of the library then takes the side away.
    d.expectModal(QStringLiteral("DlgSelData"), [&](QDialog& dialog) {
        auto& s = static_cast<TDlgSelData&>(dialog);
        EXPECT_EQ(s.DataSourceIndex(), 1);
        EXPECT_EQ(s.ComboBoxSelTable->currentText().toUpper(), "B");
        s.SetDataSourceIndex(0);
        s.RadioGroupDataSourscClick();
        EXPECT_FALSE(s.ButtonSelectLib->isEnabled());
        // Choosing "(无)" and confirming clears the side: the stored columns become NULL and the
        // source dataset is closed.
        s.ComboBoxSelTable->setCurrentIndex(s.ComboBoxSelTable->findText(QStringLiteral("(无)")));
        s.ComboBoxSelTableClick();
        s.OKBtnClick();
        return int(mrOk);
    });
    f.ButtonSourceSetupClick();
    for (const QVariant& v : stored("copy", "SourceConnection, SourceData, SourceReType"))
        EXPECT_TRUE(v.isNull());
    EXPECT_FALSE(f.ADODataSetResource->Active());
}

TEST_P(ExchangeWindow, MapIsOfferedOnlyWithBothSidesAndKeptWhileTheSideStays)
{
    TFormDataExchange& f = window();
    addGroup("daily");
    addExchange("copy");
    EXPECT_FALSE(f.ButtonExe->isEnabled());
    chooseTable(true, "A");
    EXPECT_FALSE(f.ButtonSave->isEnabled());
    chooseTable(false, "B", true);
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_TRUE(f.ButtonSave->isEnabled());
    EXPECT_TRUE(f.ButtonExe->isEnabled());
    // Mapped by name: B's Name takes A's Code.
    int nameRow = 0;
    for (int i = 0; i < f.FieldMap().size(); ++i)
        if (SameFieldName(f.FieldMap()[i].Target, "Name"))
            nameRow = i + 1;
    ASSERT_GT(nameRow, 0);
    // Column 1 holds the source fields, and selecting a cell there brings up the combo box.
    // isVisibleTo() works even when the window itself is not on the screen.
    f.StringGridFieldsRepSelectCell(1, nameRow);
    EXPECT_TRUE(f.ComboBoxFieldsRep->isVisibleTo(&f));
    // The name is taken from the dataset, so it has the spelling the backend uses.
    f.ComboBoxFieldsRepChange(f.ADODataSetResource->FindField("Code")->FieldName());
    EXPECT_EQ(f.StringGridFieldsRep->item(nameRow - 1, 1)->text().toUpper(), "CODE");
    f.ButtonSaveClick();
    // One line per target field: the line for Code is followed by the line for Name, which now
    // also takes CODE.
    EXPECT_TRUE(stored("copy", "SourceFields").value(0).toString().toUpper().contains("CODE\r\nCODE\r\n"));

    // The side dialog closed without a change, or with the same table
    // chosen again, keeps the map.
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("DlgSelData"), [](QDialog& dialog) {
            static_cast<TDlgSelData&>(dialog).OKBtnClick();
            return int(mrOk);
        });
        f.ButtonSourceSetupClick();
    }
    chooseTable(true, "A");
    EXPECT_TRUE(f.SidesOpen());
    // A map built anew by name would give NAME here, so CODE proves that the saved map was kept.
    EXPECT_EQ(f.FieldMap()[nameRow - 1].Source.toUpper(), "CODE");
    // Another source starts a new map.
    library().Execute("CREATE TABLE A2 ([Code] varchar(20), [Name] varchar(50))");
    // A2 has the same field names as A, but it is another table, so the saved map is cleared and
    // Name pairs with Name again.
    chooseTable(true, "A2");
    EXPECT_EQ(f.FieldMap()[nameRow - 1].Source.toUpper(), "NAME");
    EXPECT_TRUE(stored("copy", "SourceFields").value(0).isNull());
}

TEST_P(ExchangeWindow, StatementParametersAreAskedOnceAndBound)
{
    TFormDataExchange& f = window();
    addGroup("daily");
    addExchange("copy");
    chooseTable(false, "B", true);
    // Confirmed without a preview: the reload of the exchange asks, once for both markers.
    const QString hostile = QStringLiteral("1' OR '1'='1");
    chooseSql(true, "SELECT * FROM A WHERE Code = :MinQty OR Name = :minqty", {hostile});
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_EQ(f.ADODataSetResource->RecordCount(), 0);
    EXPECT_EQ(stored("copy", "SourceReType").value(0).toInt(), 1);

    // Loading again: the prompt names the marker; a real value finds its row.
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("请输入下面的值"), QStringLiteral("pear"));
        f.ComboBoxDataExchangeCaptionChange();
        // The values are not kept with the exchange, so loading asks again, once, with the marker
        // spelled as it first stands in the statement.
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].text, QStringLiteral("MinQty:　　"));
        EXPECT_EQ(d.asked[0].caption, QStringLiteral("请输入下面的值"));
    }
    // "pear" is the name of K2 and no row's code, so only the second condition finds a row.
    EXPECT_EQ(f.ADODataSetResource->RecordCount(), 1);
    // Cancel ends the loading: no source, no map, no run.
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("请输入下面的值"), std::nullopt);
        f.ComboBoxDataExchangeCaptionChange();
    }
    EXPECT_FALSE(f.ADODataSetResource->Active());
    EXPECT_FALSE(f.SidesOpen());
    EXPECT_FALSE(f.ButtonExe->isEnabled());
    EXPECT_FALSE(f.ButtonSave->isEnabled());
    EXPECT_TRUE(f.FieldMap().isEmpty());
    // The handlers refuse on their own as well, so a call that goes past the disabled buttons
    // neither runs nor overwrites the stored map.
    EXPECT_THROW(f.ButtonExeClick(), EDatabaseError);
    EXPECT_THROW(f.ButtonSaveClick(), EDatabaseError);
    EXPECT_EQ(count(*other, "B"), 0);
}

TEST_P(ExchangeWindow, KeyMarkerNeedsEqualNamesAndKeyModeNeedsAKey)
{
    TFormDataExchange& f = window();
    defineAToB("daily", "copy");
    // Without append the exchange works by key. The handler then enables DBCheckBoxSameSkip and
    // adds the third grid column for the markers.
    f.DBCheckBoxAppend->setChecked(false);
    f.DBCheckBoxAppendClick();
    EXPECT_TRUE(f.DBCheckBoxSameSkip->isEnabled());
    ASSERT_EQ(f.StringGridFieldsRep->columnCount(), 3);
    EXPECT_EQ(f.StringGridFieldsRep->horizontalHeaderItem(2)->text(), QStringLiteral("替换标准"));
    int codeRow = 0, nameRow = 0;
    for (int i = 0; i < f.FieldMap().size(); ++i) {
        if (SameFieldName(f.FieldMap()[i].Target, "Code"))
            codeRow = i + 1;
        if (SameFieldName(f.FieldMap()[i].Target, "Name"))
            nameRow = i + 1;
    }
    // Name mapped from Qty: no key.
    f.StringGridFieldsRepSelectCell(1, nameRow);
    // The target Name now takes Qty. The names differ, so the double click below gets a message
    // instead of a marker.
    f.ComboBoxFieldsRepChange(f.ADODataSetResource->FindField("Qty")->FieldName());
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("源字段和目标字段必须同名才可以作为标准"), IDOK, QStringLiteral("替换标准设定"));
        // Column 2 is the marker column. The double click acts on the cell selected last, so the
        // selection has to come first.
        f.StringGridFieldsRepSelectCell(2, nameRow);
        f.StringGridFieldsRepDblClick();
    }
    EXPECT_FALSE(f.FieldMap()[nameRow - 1].Key);
    // Without any key the run is refused and writes nothing.
    try {
        f.ButtonExeClick();
        // Reached only when the run did not throw. ADD_FAILURE records the failure without
        // throwing, so the catch below is not entered.
        ADD_FAILURE() << "ran without key";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(NoKeyFieldMessage()));
    }
    EXPECT_EQ(count(*other, "B"), 0);
    // Code can be the key; it is stored and read back as the key.
    f.StringGridFieldsRepSelectCell(2, codeRow);
    f.StringGridFieldsRepDblClick();
    EXPECT_EQ(f.StringGridFieldsRep->item(codeRow - 1, 2)->text(), QStringLiteral("  ●"));
    f.ButtonSaveClick();
    EXPECT_EQ(stored("copy", "Append").value(0).toInt(), 0);
    // Loads the exchange again, so the marker checked next comes from the stored row and not from
    // the grid's memory.
    f.ComboBoxDataExchangeCaptionChange();
    EXPECT_TRUE(f.FieldMap()[codeRow - 1].Key);
    EXPECT_FALSE(f.DBCheckBoxAppend->isChecked());
    // A click on "实表访问" keeps the markers shown.
    f.DBCheckBoxServerType->setChecked(true);
    // This check box goes through the same handler as the append one, so the handler must not lose
    // the markers when append has not changed.
    f.DBCheckBoxAppendClick();
    EXPECT_EQ(f.StringGridFieldsRep->item(codeRow - 1, 2)->text(), QStringLiteral("  ●"));
}

TEST_P(ExchangeWindow, GroupRunCompletesOnlyWhenEveryExchangeWentIn)
{
    TFormDataExchange& f = window();
    defineAToB("nightly", "first");
    other->Execute("CREATE TABLE D ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                   "[Name] varchar(50) NOT NULL)");
    // The new exchange joins "nightly", the group that defineAToB left selected, and runs after
    // "first".
    addExchange("second");
    chooseTable(true, "A");
    chooseTable(false, "D", true);
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        f.ButtonExeGroupClick();
    }
    // Both targets took the three goods: the first run is the base for the counts at the end.
    EXPECT_EQ(count(*other, "B"), 3);
    EXPECT_EQ(count(*other, "D"), 3);
    EXPECT_FALSE(f.ProgressBar->isVisibleTo(&f));

    // The third source row now has no name: the second exchange fails there.
    library().Execute("UPDATE A SET Name=NULL WHERE Code='K3'");
    try {
        // No message is expected here, since the failure leaves the handler as an exception and
        // not as a box.
        ScriptedDialogs d;
        f.ButtonExeGroupClick();
        ADD_FAILURE() << "the group completed";
    } catch (const EDatabaseError& e) {
        const QString m = e.message();
        EXPECT_TRUE(m.contains(QStringLiteral("数据交换“second”没有完成"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("第3行"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("没有写入任何数据"))) << m.toStdString();
        // The error also names the exchanges that had finished, because their rows stay although
        // the group as a whole failed.
        EXPECT_TRUE(m.contains(QStringLiteral("已经完成，它们写入的数据保留：first"))) << m.toStdString();
    }
    // "first" appended its three rows again, giving 6. "second" kept nothing of its run, not even
    // the two valid rows before the third, so D stays at 3.
    EXPECT_EQ(count(*other, "B"), 6);
    EXPECT_EQ(count(*other, "D"), 3);
}

// Both backends run the same tests, which is why names are compared without case throughout.
INSTANTIATE_TEST_SUITE_P(Backends, ExchangeWindow, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace
