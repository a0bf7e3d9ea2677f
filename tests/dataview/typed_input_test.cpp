// What is typed into the master grid's open cell reaches the database
// whatever ends the edit: the navigator's post, a move, a refresh or a node
// change; the navigator and the status bar follow the record while typing.
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "node_page_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

namespace {

class TypedInput : public NodePage {
protected:
    void SetUp() override
    {
        NodePage::SetUp();
        if (IsSkipped())
            return;
        ScriptedDialogs d;  // the first showing asks for a start library: none
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        if (form)
            form->hide();
        NodePage::TearDown();
    }

public:
    using NodePageFixture::open;
    using NodePageFixture::doc;
    TDBGridEh* grid() { return form->DBGridDocs; }
    TDBNavigator* nav() { return form->DBNavigatorDoc; }

    int column(const char* name)
    {
        for (int c = 0; c < DataPageOf(*form).dataViewState->DocGridModel->columnCount(); ++c)
            if (DataPageOf(*form).dataViewState->DocGridModel->headerData(c, Qt::Horizontal, FieldNameRole).toString()
                    .compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    int rowOfId(int id)
    {
        for (int r = 0; r < DataPageOf(*form).dataViewState->DocGridModel->rowCount(); ++r)
            if (DataPageOf(*form).dataViewState->DocGridModel->data(DataPageOf(*form).dataViewState->DocGridModel->index(r, column("ID")), RawValueRole).toInt() == id)
                return r;
        return -1;
    }
    // Types into a cell as the user does: the keys go to the grid, the first
    // one opens the cell editor, the rest go to the editor.
    void typeInto(int row, const char* field, const QString& text)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(DataPageOf(*form).dataViewState->DocGridModel->index(row, column(field)));
        QApplication::processEvents();  // the grid shows its editor on the new cell
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid();
            QTest::keyClicks(target, QString(ch));
        }
    }
    // Clicks a navigator button with the mouse (a tool button does not take the focus).
    void click(TDBNavigator::Button b)
    {
        QWidget* w = nav()->widgetForAction(nav()->Action(b));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << TDBNavigator::ButtonName(b).toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    QString status() const { return form->StatusBar->currentMessage(); }
};

TEST_P(TypedInput, InsertTypePostStoresTheTypedValues)
{
    open(kGoods);
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(status(), QStringLiteral("当前记录数 3"));
    click(TDBNavigator::nbInsert);
    ASSERT_EQ(doc().State(), dsInsert);
    const int row = doc().currentRow();
    EXPECT_EQ(grid()->Row(), row);
    EXPECT_TRUE(nav()->Action(TDBNavigator::nbPost)->isEnabled());

    // A key the engine does not number itself is typed first.
    if (grid()->CanEditCell(DataPageOf(*form).dataViewState->DocGridModel->index(row, column("ID")))) {
        typeInto(row, "ID", "4");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to the next cell: the ID is in the record
    }
    typeInto(row, "Name", "Kiwi");
    ASSERT_TRUE(grid()->EditorMode());
    EXPECT_EQ(grid()->InplaceEditorText(), QStringLiteral("Kiwi"));
    click(TDBNavigator::nbPost);

    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_FALSE(grid()->EditorMode());  // the editor closes with the post
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods WHERE Name='Kiwi'").toInt(), 1);
    EXPECT_EQ(status(), QStringLiteral("当前记录数 4"));

    // The count follows a delete too.
    ASSERT_TRUE(doc().Locate("Name", "Kiwi"));
    {
        ScriptedDialogs d;
        d.expectMessage("删除记录吗?", IDYES);
        click(TDBNavigator::nbDelete);
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods").toInt(), 3);
    EXPECT_EQ(status(), QStringLiteral("当前记录数 3"));
}

TEST_P(TypedInput, TypingPutsTheRecordIntoEditAndEveryWayOutStoresIt)
{
    // Each way of ending the edit with the cell editor still open (the editor
    // shows again on the cell the grid stands on afterwards, except after a post).
    struct Case {
        const char* name;
        std::function<void(TypedInput&)> leave;
        bool editorCloses;
    };
    const Case cases[] = {
        {"post", [](TypedInput& t) { t.click(TDBNavigator::nbPost); }, true},
        {"move", [](TypedInput& t) { t.click(TDBNavigator::nbLast); }, false},
        {"refresh", [](TypedInput& t) { t.doc().Refresh(); }, false},  // as a procedure's refresh list does
        {"node change",
         [](TypedInput& t) {
             ScriptedDialogs d;
             d.expectMessage("尚有数据还未保存，是否保存？", IDYES, "保存数据提示");
             t.open(kMasterDetail);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kGoods);
        ASSERT_TRUE(doc().Active());
        const int row = rowOfId(1);  // a server returns updated rows in no fixed order
        ASSERT_GE(row, 0);
        const QString typed = QStringLiteral("Fig%1").arg(++n);
        typeInto(row, "Name", typed);
        ASSERT_TRUE(grid()->EditorMode());
        // Typing started the edit: the navigator offers post and cancel at once.
        EXPECT_EQ(doc().State(), dsEdit);
        EXPECT_TRUE(nav()->Action(TDBNavigator::nbPost)->isEnabled());
        EXPECT_TRUE(nav()->Action(TDBNavigator::nbCancel)->isEnabled());
        c.leave(*this);
        EXPECT_EQ(dbValue("SELECT Name FROM Goods WHERE ID=1").toString(), typed);
        EXPECT_EQ(doc().State(), doc().Active() ? dsBrowse : dsInactive);
        if (c.editorCloses) {
            EXPECT_FALSE(grid()->EditorMode());
        }
    }
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kMasterDetail));
}

TEST_P(TypedInput, RefusedValueStopsThePostAndStaysInTheEditor)
{
    open(kGoods);
    const int row = rowOfId(1);
    typeInto(row, "Qty", "x7");
    ASSERT_TRUE(grid()->EditorMode());
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the conversion error
        click(TDBNavigator::nbPost);
        EXPECT_FALSE(d.asked.isEmpty());
    }
    QApplication::processEvents();
    // Nothing was written and the typed text is back in the cell for correction.
    EXPECT_EQ(doc().State(), dsEdit);
    EXPECT_EQ(dbValue("SELECT Qty FROM Goods WHERE ID=1").toInt(), 3);
    ASSERT_TRUE(grid()->EditorMode());
    EXPECT_EQ(grid()->InplaceEditorText(), QStringLiteral("x7"));
    // Esc drops the text, the cancel button the edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    click(TDBNavigator::nbCancel);
    EXPECT_EQ(doc().State(), dsBrowse);
}

TEST_P(TypedInput, NumbersAreAlignedInTheEditorAsInTheCell)
{
    open(kGoods);
    for (const char* f : {"Qty", "Name"}) {
        SCOPED_TRACE(f);
        typeInto(rowOfId(2), f, "5");
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        const bool number = QByteArray(f) == "Qty";
        EXPECT_EQ(bool(edit->alignment() & Qt::AlignRight), number);
        QTest::keyClick(edit, Qt::Key_Escape);
    }
    doc().Cancel();
}

TEST_P(TypedInput, NavigatorShowsIconsWithItsHints)
{
    open(kGoods);
    const char* const hints[] = {"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录",
                                 "删除记录",   "编辑记录",   "确认更新",   "取消更新",     "刷新数据"};
    for (int b = 0; b < TDBNavigator::ButtonCount; ++b) {
        QAction* a = nav()->Action(TDBNavigator::Button(b));
        SCOPED_TRACE(hints[b]);
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(hints[b]));
        if (auto* button = qobject_cast<QAbstractButton*>(nav()->widgetForAction(a))) {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    EXPECT_EQ(nav()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

INSTANTIATE_TEST_SUITE_P(Engines, TypedInput, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
