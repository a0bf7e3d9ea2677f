// The grid tools of the node data page on a real library (SQLite and
// PostgreSQL): record filters, the quick filter bar, field filters, field
// calculators and sorting by title clicks.
#include "../support/test_library.h"
#include "dataview/node_filters.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {
struct Good {
    const char* name;
    int qty;
    double price;
};
const Good kGoods[] = {{"Apple", 3, 1.5}, {"Pear", 8, 2.0}, {"Plum", 12, 0.5}, {"O'Hara", 5, 1.0}};
}  // namespace

class NodeFilters : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        library().Execute("CREATE TABLE goods (id int PRIMARY KEY, name varchar(50), qty int, price float)");
        int id = 0;
        for (const Good& g : kGoods)
            library().Execute("INSERT INTO goods (id, name, qty, price) VALUES (:I, :N, :Q, :P)",
                              {{"I", ++id}, {"N", QString::fromUtf8(g.name)}, {"Q", g.qty}, {"P", g.price}});
        setNode(0, "goods");
    }

    // Sets columns of the node's Template row and opens its data.
    void setNode(int reType, const QString& tableName, const QList<SqlParam>& more = {})
    {
        QString sql = "UPDATE [Template] SET [NodeVisible]=:V, [GridVisible]=:V, [ReType]=:R, [TableName]=:T";
        QList<SqlParam> values{{"V", true}, {"R", reType}, {"T", tableName}};
        for (const SqlParam& p : more) {
            sql += QStringLiteral(", [%1]=:%1").arg(p.name);
            values << p;
        }
        library().Execute(sql + " WHERE [ID]=1", values);
        openNode(1);
        form->UpdateDocTable();
        ASSERT_TRUE(doc().Active());
    }

    TADOQuery& doc() { return *dm->Tabledoc; }

    // The values of one column of the rows the data set shows, in order.
    QStringList shown(const QString& field)
    {
        QStringList out;
        for (int r = 0; r < doc().rowCount(); ++r)
            out << doc().textAt(r, doc().FieldByName(field)->Index());
        return out;
    }

    void quickFilter(const QString& field, const QString& op, const QString& value)
    {
        form->ComboBoxFieldDropDown();
        form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText(field, Qt::MatchFixedString));
        ASSERT_GE(form->ComboBoxField->currentIndex(), 0) << field.toStdString();
        form->ComboBoxFieldChange();
        form->ComboBoxRelative->setCurrentIndex(form->ComboBoxRelative->findText(op));
        form->ComboBoxVariable->setEditText(value);
        form->ButtonExeFiltClick();
    }

    void pickCalculator(const QString& name)
    {
        form->ComboBoxFieldsoOptionDropDown();
        form->ComboBoxFieldsoOption->setCurrentIndex(form->ComboBoxFieldsoOption->findText(name));
        ASSERT_GE(form->ComboBoxFieldsoOption->currentIndex(), 0);
        form->ComboBoxFieldsoOptionClick();
    }

    QString column(const QString& sql)
    {
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out.join(',');
    }

    QString status() const { return form->StatusBar->currentMessage(); }
};

TEST_P(NodeFilters, RecordFilterThenQuickFiltersNarrowTheRows)
{
    setNode(0, "goods", {{"RecordFilt", "多于4-qty > 4\r\n无条件\r\n名称P-name Like 'p*'\r\n"}});
    // Opening the node applies the first record filter.
    EXPECT_FALSE(form->ComboBoxRecordFilt->isHidden());
    EXPECT_EQ(form->ComboBoxRecordFilt->currentText(), QStringLiteral("多于4"));
    EXPECT_EQ(form->ComboBoxRecordFilt->count(), 3);  // the line without "-" gives an empty item
    EXPECT_EQ(shown("name"), (QStringList{"Pear", "Plum", "O'Hara"}));
    EXPECT_EQ(status(), QStringLiteral("当前记录数 3"));

    // The field list holds the data set's fields; picking one offers its value and "=".
    form->ComboBoxField->showPopup();
    form->ComboBoxField->hidePopup();
    EXPECT_EQ(form->ComboBoxField->count(), 4);
    form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText("qty", Qt::MatchFixedString));
    form->ComboBoxFieldChange();
    EXPECT_EQ(form->ComboBoxVariable->currentText(), QStringLiteral("8"));
    EXPECT_EQ(form->ComboBoxRelative->currentText(), QStringLiteral("="));

    // The quick filter adds to the record filter; a second click adds again.
    quickFilter("qty", "<", "10");
    EXPECT_EQ(shown("name"), (QStringList{"Pear", "O'Hara"}));
    EXPECT_EQ(status(), QStringLiteral("当前记录数 2"));
    EXPECT_TRUE(form->DBGridDocs->SumListActive());
    form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText("name", Qt::MatchFixedString));
    form->ComboBoxRelative->setCurrentIndex(form->ComboBoxRelative->findText("Like"));
    form->ComboBoxVariable->setEditText("P%");
    QTest::keyClick(form->ComboBoxVariable->lineEdit(), Qt::Key_Return);  // Enter runs the filter
    EXPECT_EQ(shown("name"), QStringList{"Pear"});
    const QString f = doc().Filter();
    EXPECT_EQ(f.count(" And "), 2) << f.toStdString();
    EXPECT_TRUE(f.startsWith("qty > 4 And ")) << f.toStdString();
    // Typed values are kept in the value list.
    EXPECT_GE(form->ComboBoxVariable->findText("10"), 0);
    EXPECT_GE(form->ComboBoxVariable->findText("P%"), 0);

    // Opening the record-filter list switches filtering off; picking another applies it alone.
    form->ComboBoxRecordFiltDropDown();
    EXPECT_FALSE(doc().Filtered());
    EXPECT_EQ(status(), QStringLiteral("当前记录数 4"));
    form->ComboBoxRecordFilt->setCurrentIndex(2);
    form->ComboBoxRecordFiltClick();
    EXPECT_EQ(shown("name"), (QStringList{"Pear", "Plum"}));
    // Cancelling the filter shows every row.
    form->BitBtnFiltCancel->click();
    EXPECT_FALSE(doc().Filtered());
    EXPECT_TRUE(doc().Filter().isEmpty());
    EXPECT_EQ(doc().RecordCount(), 4);
}

TEST_P(NodeFilters, TypedValuesNeitherBreakNorWidenTheFilter)
{
    quickFilter("name", "=", "O'Hara");
    EXPECT_EQ(shown("name"), QStringList{"O'Hara"});
    form->BitBtnFiltCancelClick();
    quickFilter("name", "=", "x' Or name <> '");
    EXPECT_EQ(doc().RecordCount(), 0);
    form->BitBtnFiltCancelClick();

    // A value that is no number for a number field is refused; the filter before stays.
    quickFilter("qty", ">", "4");
    const QString before = doc().Filter();
    form->ComboBoxRelative->setCurrentIndex(0);
    form->ComboBoxVariable->setEditText("1 Or 1=1");
    EXPECT_THROW(form->ButtonExeFiltClick(), EDatabaseError);
    EXPECT_EQ(doc().Filter(), before);
    EXPECT_TRUE(doc().Filtered());
    EXPECT_EQ(doc().RecordCount(), 3);
    // Through the button the error reaches the application's handler.
    ScriptedDialogs d;
    d.expectMessage("");
    form->ButtonExeFilt->click();
    EXPECT_EQ(d.asked.size(), 1);
    EXPECT_EQ(doc().RecordCount(), 3);
}

TEST_P(NodeFilters, ValueListComesFromTheNodeStatementWithItsParameters)
{
    {
        ScriptedDialogs d;
        d.expectInput("MinQty", QStringLiteral("4"));
        setNode(1, "SELECT * FROM goods WHERE qty > :MinQty");
    }
    form->ComboBoxFieldDropDown();
    form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText("name", Qt::MatchFixedString));
    form->ComboBoxVariable->setEditText("typed");
    form->ComboBoxVariable->showPopup();
    form->ComboBoxVariable->hidePopup();
    QStringList items;
    for (int i = 0; i < form->ComboBoxVariable->count(); ++i)
        items << form->ComboBoxVariable->itemText(i);
    items.sort();
    EXPECT_EQ(items, (QStringList{"O'Hara", "Pear", "Plum"}));
    EXPECT_EQ(form->ComboBoxVariable->currentText(), QStringLiteral("typed"));

    // A field text that names no field lists nothing new.
    form->ComboBoxField->clear();
    form->ComboBoxField->addItem("nosuch");
    form->ComboBoxVariableDropDown();
    EXPECT_EQ(form->ComboBoxVariable->count(), 3);

    // At most 100 values, then "...".
    for (int i = 0; i < 120; ++i)
        library().Execute("INSERT INTO goods (id, name, qty, price) VALUES (:I, :N, 50, 1)",
                          {{"I", 100 + i}, {"N", QStringLiteral("n%1").arg(i)}});
    setNode(0, "goods");
    form->ComboBoxFieldDropDown();
    form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText("name", Qt::MatchFixedString));
    form->ComboBoxVariableDropDown();
    ASSERT_EQ(form->ComboBoxVariable->count(), 101);
    EXPECT_EQ(form->ComboBoxVariable->itemText(100), QStringLiteral("..."));
}

TEST_P(NodeFilters, AllCalculatorsOnAFilteredGridUpdateOnlyTheAdmittedRows)
{
    setNode(0, "goods",
            {{"RecordFilt", "P开头-name Like 'p*'"}, {"CompFieldExp", "price=price*2\r\n\r\nqty=qty+100\r\n"}});
    EXPECT_FALSE(form->ComboBoxFieldsoOption->isHidden());
    quickFilter("qty", "<", "10");
    ASSERT_EQ(shown("name"), QStringList{"Pear"});
    form->ComboBoxFieldsoOptionDropDown();
    EXPECT_EQ(form->ComboBoxFieldsoOption->itemText(0), kAllCalculators);
    EXPECT_EQ(form->ComboBoxFieldsoOption->count(), 4);  // the empty line gives an empty name
    // An edit in progress is saved, not dropped by the reopening.
    doc().Edit();
    doc().FieldByName("name")->setAsString("Pear2");
    {
        ScriptedDialogs d;
        d.expectMessage("处理完毕！", IDOK, "处理操作");
        pickCalculator(kAllCalculators);
        EXPECT_EQ(d.asked.size(), 1) << d.messages().join('|').toStdString();
    }
    EXPECT_EQ(column("SELECT qty FROM goods ORDER BY id"), "3,108,12,5");
    EXPECT_EQ(column("SELECT price FROM goods ORDER BY id"), "1.5,4,0.5,1");
    EXPECT_EQ(column("SELECT name FROM goods WHERE id = 2"), "Pear2");
    EXPECT_EQ(status(), QStringLiteral("准备"));
    // The data was read again, still filtered.
    ASSERT_TRUE(doc().Active());
    EXPECT_TRUE(doc().Filtered());
    EXPECT_EQ(doc().RecordCount(), 0);  // Pear's new quantity is outside qty < 10
    doc().setFiltered(false);
    ASSERT_TRUE(doc().Locate("name", "Pear2"));
    EXPECT_EQ(doc().FieldByName("qty")->AsInteger(), 108);
}

TEST_P(NodeFilters, OneCalculatorAsksItsParametersAndKeepsTheNodeCondition)
{
    {
        ScriptedDialogs d;
        d.expectInput("MinQty", QStringLiteral("4"));
        setNode(1, "SELECT * FROM goods WHERE qty > :MinQty",
                {{"CompFieldExp", "price=price+:Add\r\nqty=qty*:Factor*:Factor\r\nnosuch=1\r\n"}});
    }
    ASSERT_EQ(doc().RecordCount(), 3);
    // A quote in the quick filter's value reaches the update as a bound value.
    quickFilter("name", "<>", "O'Hara");
    {
        ScriptedDialogs d;
        d.expectInput("请确定条件", QStringLiteral("10"));
        d.expectMessage("处理完毕！");
        pickCalculator("price");
        ASSERT_GE(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].caption, QStringLiteral("请确定条件"));
        EXPECT_EQ(d.asked[0].text, QStringLiteral("\"Add\"的值为：    "));
    }
    // Apple (qty 3) is outside the node's condition, O'Hara outside the filter.
    EXPECT_EQ(column("SELECT price FROM goods ORDER BY id"), "1.5,12,10.5,1");

    // Cancelling the first question runs nothing and leaves the grid as it was.
    const QString filter = doc().Filter();
    {
        ScriptedDialogs d;
        d.expectInput("请确定条件", std::nullopt);
        pickCalculator("qty");
        EXPECT_EQ(d.asked.size(), 1) << d.messages().join('|').toStdString();
    }
    EXPECT_EQ(column("SELECT qty FROM goods ORDER BY id"), "3,8,12,5");
    EXPECT_TRUE(doc().Active());
    EXPECT_EQ(doc().Filter(), filter);
    EXPECT_EQ(doc().RecordCount(), 2);

    // Every marker of the line is asked, the text typed last offered as the default.
    struct Defaults : ScriptedDialogs {
        QStringList offered;
        bool input(InputRequest& request) override
        {
            offered << request.value;
            return ScriptedDialogs::input(request);
        }
    } d;
    d.expectInput("Factor", QStringLiteral("2"));
    d.expectMessage("处理完毕！");
    pickCalculator("qty");
    EXPECT_EQ(d.offered, (QStringList{"10"}));  // one marker name, asked once
    EXPECT_EQ(column("SELECT qty FROM goods ORDER BY id"), "3,32,48,5");

    // A calculator whose statement fails shows the formula box and nothing else.
    ScriptedDialogs bad;
    bad.expectMessage("公式定义错误", IDOK, "计算字段公式定义");
    pickCalculator("nosuch");
    ASSERT_EQ(bad.asked.size(), 1) << bad.messages().join('|').toStdString();
    EXPECT_EQ(bad.asked[0].flags & MB_ICONINFORMATION, unsigned(MB_ICONINFORMATION));
}

TEST_P(NodeFilters, CalculatorErrorsStopTheRun)
{
    library().Execute("CREATE TABLE kinds (id int PRIMARY KEY, label varchar(20))");
    setNode(1, "SELECT goods.* FROM goods JOIN kinds ON kinds.id = goods.id", {{"CompFieldExp", "qty=0"}});
    {
        ScriptedDialogs d;
        d.expectMessage("公式定义错误", IDOK, "计算字段公式定义");
        pickCalculator("qty");
    }
    // All calculators: the error goes to the caller (the application's handler).
    EXPECT_THROW(pickCalculator(kAllCalculators), EDatabaseError);
    EXPECT_EQ(column("SELECT qty FROM goods ORDER BY id"), "3,8,12,5");

    // A failing calculator stops the ones after it; the grid shows what the
    // ones before it wrote.
    setNode(0, "goods", {{"CompFieldExp", "qty=qty+1\r\nnosuch=1\r\nprice=0\r\n"}});
    EXPECT_ANY_THROW(pickCalculator(kAllCalculators));
    EXPECT_EQ(column("SELECT qty FROM goods ORDER BY id"), "4,9,13,6");
    EXPECT_EQ(column("SELECT price FROM goods ORDER BY id"), "1.5,2,0.5,1");
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(shown("qty"), (QStringList{"4", "9", "13", "6"}));
}

TEST_P(NodeFilters, TitleClicksSortAndTheCancelButtonRemovesTheMarks)
{
    TColumnEh* name = form->DBGridDocs->Columns.FindByFieldName("name");
    TColumnEh* qty = form->DBGridDocs->Columns.FindByFieldName("qty");
    ASSERT_TRUE(name && qty);
    const QString nameField = name->FieldName();
    form->DBGridDocsTitleClick(name);
    EXPECT_EQ(doc().Sort(), nameField + " ASC ");
    EXPECT_EQ(name->Title().Caption, nameField + "↑");
    EXPECT_EQ(shown("name"), (QStringList{"Apple", "O'Hara", "Pear", "Plum"}));
    form->DBGridDocsTitleClick(name);
    EXPECT_EQ(name->Title().Caption, nameField + "↓");
    EXPECT_EQ(shown("name"), (QStringList{"Plum", "Pear", "O'Hara", "Apple"}));
    form->DBGridDocsTitleClick(qty);
    EXPECT_EQ(doc().Sort(), nameField + " DESC," + qty->FieldName() + " ASC ");
    form->BitBtnSortCancel->click();
    EXPECT_TRUE(doc().Sort().isEmpty());
    EXPECT_EQ(name->Title().Caption, nameField);
    EXPECT_EQ(qty->Title().Caption, qty->FieldName());
    EXPECT_EQ(shown("name"), (QStringList{"Apple", "Pear", "Plum", "O'Hara"}));

    // A node with a server-side cursor ignores title clicks.
    setNode(0, "goods", {{"ServerSide", 1}});
    name = form->DBGridDocs->Columns.FindByFieldName("name");
    ASSERT_NE(name, nullptr);
    form->DBGridDocsTitleClick(name);
    EXPECT_TRUE(doc().Sort().isEmpty());
    EXPECT_EQ(name->TitleText(), name->FieldName());
}

TEST_P(NodeFilters, FieldFilterChoosesTheColumns)
{
    setNode(0, "goods", {{"FieldFilt", "简要-name;nosuch;qty;\r\n只有名字\r\n价格-price;name;\r\n"}});
    EXPECT_FALSE(form->ComboBoxFieldFilt->isHidden());
    ASSERT_EQ(form->ComboBoxFieldFilt->count(), 2);  // the line without "-" is not listed
    EXPECT_EQ(form->ComboBoxFieldFilt->currentText(), QStringLiteral("简要"));
    auto columns = [this] {
        QStringList out;
        for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
            out << form->DBGridDocs->Columns[i]->FieldName().toLower();
        return out;
    };
    EXPECT_EQ(columns(), (QStringList{"name", "qty"}));
    form->ComboBoxFieldFilt->setCurrentIndex(1);
    form->ComboBoxFieldFiltClick();
    form->ComboBoxFieldFiltChange();
    EXPECT_EQ(columns(), (QStringList{"price", "name"}));
    EXPECT_FALSE(form->DBGridDocs->isHidden());
    EXPECT_EQ(form->GridViewName(), QStringLiteral("价格"));
}

INSTANTIATE_TEST_SUITE_P(Backends, NodeFilters, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);
