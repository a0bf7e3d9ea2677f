#pragma once
// The node-page library with what the settings windows' tests share: showing
// a window through the scripted dialog service and driving it, the texts of
// lists and combos, an outside library with a secret in its connection
// string, and reading a node's stored settings back.
#include "node_page_fixture.h"
#include "platform/components/persistent_types.h"
#include "core/property_tree.h"

#include <QComboBox>
#include <QListWidget>
#include <QStatusBar>
#include <functional>

// A tree view of the component model of its own, for reading stored trees.
struct ComponentTree {
    std::unique_ptr<TComponent> component{CreateComponent(QStringLiteral("TTreeView"), nullptr)};
    TTreeView& view() { return *static_cast<TTreeView*>(component.get()); }
};

class NodeSettings : public NodePage {
protected:
    std::unique_ptr<ScriptedDialogs> dialogs;
    QString outsideDatabase;  // the outside library on the server, when there is one

    void SetUp() override
    {
        NodePage::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        if (!outsideDatabase.isEmpty())
            PgTestServer::dropDatabase(outsideDatabase);
        NodePage::TearDown();
    }

    // Shows a window by running `open` and drives it with `drive`; the modal
    // result is what `drive` returns. Expectations for what the window asks
    // are added to `dialogs` inside `drive`, in order.
    template <class W>
    void withWindow(const char* name, const std::function<void()>& open, const std::function<int(W&)>& drive)
    {
        bool shown = false;
        dialogs->expectModal(QString::fromLatin1(name), [&](QDialog& w) {
            shown = true;
            auto* window = dynamic_cast<W*>(&w);
            EXPECT_NE(window, nullptr) << name;
            return window ? drive(*window) : int(mrCancel);
        });
        open();
        EXPECT_TRUE(shown) << name << " was not shown";
    }

    // Changes a node row behind the data module's back, which reads it again.
    void updateTemplate(const QString& sql, const SqlParams& params = {})
    {
        db().Execute(sql, params);
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
    }

    // A table name as the engine lists it (a server folds unquoted names).
    QString table(const char* name) const { return field(name); }

    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static QStringList items(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static bool choose(QComboBox* c, const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).compare(text, cs) == 0) {
                c->setCurrentIndex(i);
                return true;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
        return false;
    }
    static bool choose(QListWidget* l, const QString& text)
    {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == text) {
                l->setCurrentRow(i);
                return true;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
        return false;
    }

    // An outside library with the table Stock (3 rows) and its connection
    // string, which holds a user name and the password secret().
    QString outsideConnection()
    {
        if (pgDatabase.isEmpty()) {
            const QString path = exeFile("Outside.Qel");
            if (!QFile::exists(path)) {
                CreateEmptyLibrary(path);
                TADOConnection c;
                c.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
                c.Open();
                c.Execute("CREATE TABLE Stock (ID INTEGER PRIMARY KEY, Item varchar(20), GoodsID int)");
                c.Execute("INSERT INTO Stock VALUES (1,'bolt',1),(2,'nut',1),(3,'washer',2)");
            }
            return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";User ID=sa;Password=" + secret();
        }
        if (outsideDatabase.isEmpty()) {
            outsideDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_out"));
            TADOConnection c;
            c.setConnectionString(PgTestServer::connectionString(outsideDatabase));
            c.Open();
            c.Execute("CREATE TABLE Stock (ID INTEGER PRIMARY KEY, Item varchar(20), GoodsID int)");
            c.Execute("INSERT INTO Stock VALUES (1,'bolt',1),(2,'nut',1),(3,'washer',2)");
        }
        return PgTestServer::connectionString(outsideDatabase);
    }
    QString secret() const { return pgDatabase.isEmpty() ? QStringLiteral("s3cr3t-pw") : PgTestServer::password(); }

    // A column of a node's row, read from the library.
    QVariant templateColumn(int id, const char* column)
    {
        return dbValue(QStringLiteral("SELECT [%1] FROM [Template] WHERE [ID]=%2").arg(QLatin1String(column)).arg(id));
    }
    // The settings tree a node's column holds in the library, read into `tree`.
    void readStoredTree(int id, const char* column, TTreeView& tree)
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(QStringLiteral("SELECT [%1] FROM [Template] WHERE [ID]=%2").arg(QLatin1String(column)).arg(id));
        q.Open();
        bool failed = false;
        LoadPropertyTree(q, QString::fromLatin1(column), tree, true, &failed);
        EXPECT_FALSE(failed);
    }
    // Makes a cell of a grid current, as a click on it does.
    void enterCell(TDBGridEh* grid, const QString& fieldName)
    {
        TColumnEh* c = grid->Columns.FindByFieldName(fieldName);
        ASSERT_NE(c, nullptr) << fieldName.toStdString();
        TDataSet* ds = static_cast<DataSetGridModel*>(grid->model())->dataSet();
        grid->setCurrentIndex(grid->model()->index(std::max(ds->currentRow(), 0), c->ModelColumn()));
    }
    // Types into the open cell editor, each key coming up through the grid.
    static void type(TDBGridEh* grid, const QString& text)
    {
        for (QChar ch : text) {
            grid->SetInplaceEditorText(grid->InplaceEditorText() + ch);
            int key = ch.isLetterOrNumber() && ch.unicode() < 128 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
            grid->fireKeyUp(key, Qt::NoModifier);
        }
    }
    // The values of a field of the open input-help list.
    static QStringList helpValues(const char* fieldName)
    {
        TADODataSet& help = *DataMdl->ADODataSetother;
        QStringList out;
        const int column = help.FieldByName(QString::fromLatin1(fieldName))->Index();
        for (int r = 0; r < help.rowCount(); ++r)
            out << help.textAt(r, column);
        return out;
    }
    int sqlListRows() { return dbValue("SELECT COUNT(*) FROM SQLList").toInt(); }
    QString statusText() const { return form->StatusBar->currentMessage(); }
};
