// A new user's first exchange, through the real menus and windows only: the
// library's goods copied into a second library file, then run from the
// "自动交换" menu.
#include "../core/library_fixture.h"
#include "../e2e/main_window_driver.h"
#include "core/conn_string_editor.h"
#include "exchange/dlg_sel_data.h"
#include "exchange/form_data_exchange.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each test starts with two library files on disk and the main window open on the first one. The
// source rows in Shop.Qel are put there by SQL, as is the empty target table in Stock.Qel;
// everything after that goes through menus and dialogs.
class ExchangeThroughMenus : public LibraryFixture {
protected:
    QString lib, stock;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        lib = exeFile("Shop.Qel");
        MakeShopLibrary(*form, lib,
                        "CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50), Qty int, "
                        "Code varchar(20))",
                        "INSERT INTO Goods (Name, Qty, Code) VALUES ('Apple',3,'A1'),('Pear',8,'P1'),('Fig',NULL,'F1')");
        // The user's other database, with a table of its own columns.
        stock = exeFile("Stock.Qel");
        CreateEmptyLibrary(stock);
        TADOConnection db;
        db.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + stock);
        db.Open();
        // Stock has no ID and lists its columns in another order than Goods, so a copy by position
        // would put the ID into Code. Only pairing by name gives the rows checked at the end.
        db.Execute("CREATE TABLE Stock (Code varchar(20), Qty int, Name varchar(50))");
        db.Close();
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
    }

    // Compares the whole caption and returns the first match, or null when there is none, so a
    // caller has to check before triggering.
    static QAction* itemCaptioned(QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

TEST_F(ExchangeThroughMenus, DefineAnExchangeAndRunItFromTheMenu)
{
    {
        ScriptedDialogs d;
        // The handler is registered before the menu action is triggered, because a modal window
        // blocks the trigger until it closes. The same holds inside: each expectation stands just
        // before the click that raises its dialog.
        d.expectModal(QStringLiteral("FormDataExchange"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormDataExchange&>(dialog);
            ScriptedDialogs inner;
            inner.expectInput(QStringLiteral("请为新数据交换组输入一个名称"), QStringLiteral("每日"));
            w.ButtonAddGroup->click();
            inner.expectInput(QStringLiteral("请为新数据交换输入一个名称"), QStringLiteral("商品到库存"));
            w.ButtonAddExChange->click();
            EXPECT_TRUE(w.GroupBoxDataset->isEnabled());
            // The source: the library's table Goods.
            inner.expectModal(QStringLiteral("DlgSelData"), [](QDialog& dlg) {
                auto& s = static_cast<TDlgSelData&>(dlg);
                // Qt emits activated only for a choice made by the user, not for an index set in
                // code, so the signal is sent by hand with the row of the table.
                emit s.ComboBoxSelTable->activated(s.ComboBoxSelTable->findText("Goods"));
                s.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonSourceSetup->click();
            // The target: table Stock of the other file, chosen in the connection editor.
            inner.expectModal(QStringLiteral("DlgSelData"), [&](QDialog& dlg) {
                auto& s = static_cast<TDlgSelData&>(dlg);
                s.RadioOutside->click();
                // A third level of scripting: the connection editor opens from within DlgSelData,
                // which itself opened from the exchange window.
                ScriptedDialogs editor;
                editor.expectModal(QStringLiteral("ConnStringEditor"), [&](QDialog& e) {
                    auto& c = static_cast<TConnStringEditor&>(e);
                    c.ComboBoxProvider->setCurrentIndex(0);
                    c.EditFile->setText(stock);
                    c.ButtonOk->click();
                    return int(mrOk);
                });
                s.ButtonSelectLib->click();
                emit s.ComboBoxSelTable->activated(s.ComboBoxSelTable->findText("Stock"));
                s.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonDecSetup->click();
            // By now both source and target are set. The button is only looked at, not clicked, so
            // Stock is still empty when the menu runs the exchange.
            EXPECT_TRUE(w.ButtonExe->isEnabled());
            w.ButtonSave->click();
            return int(mrOk);
        });
        form->MenuautoExchangeSetup->trigger();
        EXPECT_TRUE(d.messages().isEmpty()) << d.messages().join("\n").toStdString();
    }
    // The new group is in the menu at once and runs from there.
    ASSERT_TRUE(form->MenuAutoExchangeItems->menuAction()->isVisible());
    QAction* group = itemCaptioned(form->MenuAutoExchangeItems, QStringLiteral("每日"));
    ASSERT_NE(group, nullptr);
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        group->trigger();
    }
    TADOConnection db;
    db.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + stock);
    TADOQuery q;
    q.setConnection(&db);
    q.SQL.setText("SELECT Code, Qty, Name FROM Stock ORDER BY Code");
    q.Open();
    QStringList got;
    // NULL is spelled out so that it differs from an empty text: Fig has no quantity and must
    // arrive as F1/null/Fig. Sorting by Code puts Fig before Pear, though Pear was inserted first.
    for (q.First(); !q.Eof(); q.Next())
        got << q.Fields[0]->AsString() + "/" + (q.Fields[1]->IsNull() ? "null" : q.Fields[1]->AsString()) + "/" +
                   q.Fields[2]->AsString();
    EXPECT_EQ(got, (QStringList{"A1/3/Apple", "F1/null/Fig", "P1/8/Pear"}));
}

}  // namespace
