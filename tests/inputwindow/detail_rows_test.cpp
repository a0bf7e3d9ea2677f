// Detail rows typed into an input window's detail grid on each engine:
// Insert, Down on the last row and typing into an empty grid add order
// lines for the master's current record; where the detail table takes no
// new records the refusal is said and nothing is added.
#include "detail_grid_node.h"

#include "core/current_node.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/views.h"
#include "platform/grid/db_grid_eh.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class DetailRows : public DetailGridNode {
protected:
    void prepareOrders() override
    {
        if (pgDatabase.isEmpty())
            return;
        // New lines take their key from the server.
        db().Execute("DROP TABLE Orders");
        db().Execute("CREATE TABLE Orders (ID SERIAL PRIMARY KEY, GoodsID int, Amount int)");
        db().Execute("INSERT INTO Orders (GoodsID, Amount) VALUES (1,10),(1,20),(2,30)");
    }

    // Opens the window from the main window's menu; `drive` gets it shown,
    // with the keyboard in the detail grid.
    void withGrid(const std::function<void(TFormInput&, TDBGridEh&, ScriptedDialogs&)>& drive)
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            auto& w = static_cast<TFormInput&>(d);
            w.show();
            QApplication::setActiveWindow(&w);
            auto* g = qobject_cast<TDBGridEh*>(
                w.ViewOf(dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QStringLiteral("DDBGridEh0")))));
            EXPECT_NE(g, nullptr);
            if (g) {
                g->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                drive(w, *g, dialogs);
            }
            d.close();
            return int(mrOk);
        });
        form->MenuModeInput->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int column(TDBGridEh& g, const char* field)
    {
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal, FieldNameRole).toString().compare(QLatin1String(field),
                                                                                             Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    static QLineEdit* openEditor(TDBGridEh& g)
    {
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g.findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        return editor;
    }
    // Types `text` into the grid's cell as a user does: the first key opens
    // the cell's editor, the rest go to the editor, Enter commits.
    static void typeIntoCell(TDBGridEh& g, const QString& text)
    {
        QTest::keyClicks(&g, text.left(1));
        QLineEdit* editor = openEditor(g);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Types `text` into the Amount cell of the grid's current row.
    static void typeAmount(TDBGridEh& g, const QString& text)
    {
        g.setCurrentIndex(g.model()->index(g.currentIndex().row(), column(g, "Amount")));
        typeIntoCell(g, text);
    }
    QList<int> amountsInFile(int goods)
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(QStringLiteral("SELECT Amount FROM Orders WHERE GoodsID = :G ORDER BY Amount"));
        q.Parameters.ParamByName(QStringLiteral("G"))->setValue(goods);
        q.Open();
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsInteger();
        return out;
    }
};

}  // namespace

TEST_P(DetailRows, InsertAndDownOnTheLastRowAddLinesOfTheCurrentOrder)
{
    withGrid([&](TFormInput&, TDBGridEh& g, ScriptedDialogs&) {
        TDataSet* orders = DataMdl->FindDetailAdoTable("Orders");
        ASSERT_NE(orders, nullptr);
        doc().First();  // Goods 1 with orders 10 and 20
        QApplication::processEvents();
        ASSERT_EQ(g.model()->rowCount(), 2);
        g.setCurrentIndex(g.model()->index(0, column(g, "Amount")));
        QTest::keyClick(&g, Qt::Key_Insert);
        ASSERT_EQ(orders->State(), dsInsert);
        typeAmount(g, QStringLiteral("5"));
        // Down on the last row: the typed line is saved and a new one starts.
        g.setCurrentIndex(g.model()->index(g.model()->rowCount() - 1, column(g, "Amount")));
        QTest::keyClick(&g, Qt::Key_Down);
        ASSERT_EQ(orders->State(), dsInsert);
        EXPECT_EQ(g.currentIndex().row(), g.model()->rowCount() - 1);
        typeAmount(g, QStringLiteral("40"));
        orders->Post();

        // Goods 3 has no orders: typing into the empty grid starts one.
        doc().Last();
        QApplication::processEvents();
        ASSERT_EQ(g.model()->rowCount(), 0);
        g.setCurrentIndex(QModelIndex());
        typeIntoCell(g, QStringLiteral("9"));
        ASSERT_EQ(orders->State(), dsInsert);
        EXPECT_EQ(orders->FieldByName("Amount")->AsInteger(), 9) << "the first editable column takes the key";
        orders->Post();
    });
    EXPECT_EQ(amountsInFile(1), (QList<int>{5, 10, 20, 40}));
    EXPECT_EQ(amountsInFile(3), (QList<int>{9}));
}

TEST_P(DetailRows, WithoutTheInsertRightTheGridSaysSoAndAddsNothing)
{
    DataMdl->Node().SetCurDetailTablesDBNavigatorButtonsVisible(QStringLiteral("Orders"), QStringLiteral("nbInsert"),
                                                                 false);
    withGrid([&](TFormInput&, TDBGridEh& g, ScriptedDialogs& dialogs) {
        TDataSet* orders = DataMdl->FindDetailAdoTable("Orders");
        ASSERT_NE(orders, nullptr);
        doc().First();
        QApplication::processEvents();
        g.setCurrentIndex(g.model()->index(g.model()->rowCount() - 1, column(g, "Amount")));
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down}) {
            SCOPED_TRACE(int(key));
            dialogs.expectMessage(QStringLiteral("本信息禁止增加记录"));
            QTest::keyClick(&g, key);
            EXPECT_EQ(orders->State(), dsBrowse);
        }
    });
    EXPECT_EQ(amountsInFile(1), (QList<int>{10, 20}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailRows, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
