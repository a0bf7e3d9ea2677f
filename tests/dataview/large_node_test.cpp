// A node over a large table opens at once and reads the rest of its rows
// behind the first screen: what the user does meanwhile gives what it gives
// after a full read, and leaving the node or the library stops the read.
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "dataview/grid_export.h"
#include "node_page_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QStatusBar>

namespace {

constexpr int kBig = 20;
constexpr int kBigRows = 200000;

}  // namespace

class LargeNode : public NodePage {
protected:
    void SetUp() override
    {
        NodePage::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Name varchar(20), Qty int, Price float)");
        db().Execute(pgDatabase.isEmpty()
                         ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO Big SELECT i, 'n' || i, i % 1000, i * 0.5 FROM n").arg(kBigRows)
                         : QStringLiteral("INSERT INTO Big SELECT i, 'n' || i, i % 1000, i * 0.5 FROM generate_series(1, %1) i")
                               .arg(kBigRows));
        addNode(kBig, kClass, "大表", true, 0, "Big", 7);
        form->ReadTemplate();
    }

    void readToTheEnd()
    {
        QElapsedTimer t;
        t.start();
        while (doc().isFetching() && t.elapsed() < 60000)
            QCoreApplication::processEvents();
        ASSERT_FALSE(doc().isFetching());
    }

    // What the grid shows: every row's values in order, as a digest, with
    // the row count.
    QString shownRows()
    {
        QAbstractItemModel* m = DataPageOf(*form).dataViewState->DocGridModel;
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                h.addData(m->data(m->index(r, c)).toString().toUtf8() + '\t');
        return QString::number(m->rowCount()) + QLatin1Char(' ') + QString::fromLatin1(h.result().toHex());
    }

    TColumnEh* gridColumn(const QString& name)
    {
        for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
            if (form->DBGridDocs->Columns[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return form->DBGridDocs->Columns[i];
        return nullptr;
    }

    // Edits a record through the grid, posts it, sorts by a title click and
    // narrows the rows with the quick filter; `whileReading` does it all
    // before the rest of the rows are read.
    QString editSortAndFilter(bool whileReading)
    {
        open(kBig);
        if (!whileReading)
            readToTheEnd();
        EXPECT_EQ(doc().isFetching(), whileReading);
        QAbstractItemModel* m = DataPageOf(*form).dataViewState->DocGridModel;
        const int name = doc().FieldByName(field("Name"))->Index();
        EXPECT_TRUE(m->setData(m->index(2, name), QStringLiteral("改过"), Qt::EditRole));
        doc().Post();
        form->DBGridDocsTitleClick(gridColumn(field("Qty")));
        form->ComboBoxFieldDropDown();
        form->ComboBoxField->setCurrentIndex(form->ComboBoxField->findText(field("Qty"), Qt::MatchFixedString));
        form->ComboBoxFieldChange();
        form->ComboBoxRelative->setCurrentIndex(form->ComboBoxRelative->findText(QStringLiteral("<")));
        form->ComboBoxVariable->setEditText(QStringLiteral("4"));
        form->ButtonExeFiltClick();
        EXPECT_FALSE(doc().isFetching());
        EXPECT_TRUE(doc().Locate(field("Name"), QStringLiteral("改过")));
        const QString shown = shownRows() + QLatin1Char(' ') + form->StatusBar->currentMessage();
        form->BitBtnSortCancelClick();
        form->BitBtnFiltCancelClick();
        return shown;
    }
};

TEST_P(LargeNode, OpensAtOnceAndCountsItsRowsWhenTheReadEnds)
{
    open(kBig);
    ASSERT_TRUE(doc().isFetching());
    QAbstractItemModel* m = DataPageOf(*form).dataViewState->DocGridModel;
    EXPECT_LT(m->rowCount(), kBigRows);
    EXPECT_GT(m->rowCount(), 0);
    EXPECT_NE(form->StatusBar->currentMessage(), QStringLiteral("当前记录数 %1").arg(kBigRows));
    readToTheEnd();
    EXPECT_EQ(m->rowCount(), kBigRows);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("当前记录数 %1").arg(kBigRows));
    EXPECT_EQ(form->DBGridDocs->currentIndex().row(), 0);
}

TEST_P(LargeNode, EditingSortingAndFilteringDuringTheReadGiveWhatAFullReadGives)
{
    const QString duringTheRead = editSortAndFilter(true);
    const QString afterTheRead = editSortAndFilter(false);
    EXPECT_EQ(duringTheRead, afterTheRead);
    EXPECT_TRUE(duringTheRead.startsWith(QStringLiteral("800 ")));
    EXPECT_TRUE(duringTheRead.endsWith(QStringLiteral("当前记录数 800")));
    EXPECT_EQ(dbValue("SELECT Name FROM Big WHERE ID = 3").toString(), QStringLiteral("改过"));
}

// Printing or exporting the grid during the read takes every row of the
// node, not the rows read so far.
TEST_P(LargeNode, ExportingDuringTheReadTakesEveryRow)
{
    open(kBig);
    ASSERT_TRUE(doc().isFetching());
    const GridContent content = ReadGridContent(*form->DBGridDocs);
    EXPECT_FALSE(doc().isFetching());
    ASSERT_EQ(content.texts.size(), kBigRows);
    const int name = content.titles.indexOf(field("Name"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(content.texts.last().at(name), QStringLiteral("n%1").arg(kBigRows));
}

TEST_P(LargeNode, LeavingTheNodeOrTheLibraryDuringTheReadStopsIt)
{
    open(kBig);
    ASSERT_TRUE(doc().isFetching());
    open(kGoods);
    EXPECT_FALSE(doc().isFetching());
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 3);
    open(kBig);
    ASSERT_TRUE(doc().isFetching());
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->MenuFileCloseLibClick();
    }
    EXPECT_FALSE(doc().Active());
    EXPECT_FALSE(doc().isFetching());
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Backends, LargeNode, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
