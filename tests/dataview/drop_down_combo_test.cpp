// The editable combo of the data page's bars against a plain editable
// QComboBox: the combo puts its edit field in itself (its list's popup is
// made when it first opens, its completer gets the list when the field is
// first used), so what the user meets must stay Qt's own.
#include "dataview/drop_down_combo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QStringList kItems{QStringLiteral("Apple"), QStringLiteral("Pear"), QStringLiteral("Plum")};

struct Combos {
    QWidget window;
    QComboBox* plain = new QComboBox(&window);
    DropDownComboBox* ours = new DropDownComboBox(&window);
    Combos()
    {
        auto* layout = new QHBoxLayout(&window);
        for (QComboBox* c : {plain, static_cast<QComboBox*>(ours)}) {
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMinimumContentsLength(10);
            c->addItems(kItems);
            layout->addWidget(c);
        }
        plain->setEditable(true);
        ours->setEditable(true);
        ours->setCurrentIndex(-1);
        plain->setCurrentIndex(-1);
    }
};

}  // namespace

TEST(DropDownComboBox, EditableComboMatchesQtsOwn)
{
    Combos c;
    ASSERT_TRUE(c.ours->lineEdit());
    EXPECT_EQ(c.ours->focusPolicy(), c.plain->focusPolicy());
    EXPECT_EQ(c.ours->sizeHint(), c.plain->sizeHint());
    EXPECT_EQ(c.ours->minimumSizeHint(), c.plain->minimumSizeHint());
    EXPECT_EQ(c.ours->size(), c.plain->size());
    EXPECT_EQ(c.ours->lineEdit()->hasFrame(), c.plain->lineEdit()->hasFrame());
    EXPECT_EQ(c.ours->lineEdit()->contextMenuPolicy(), c.plain->lineEdit()->contextMenuPolicy());
    EXPECT_EQ(c.ours->lineEdit()->palette(), c.plain->lineEdit()->palette());
    EXPECT_EQ(c.ours->testAttribute(Qt::WA_InputMethodEnabled), c.plain->testAttribute(Qt::WA_InputMethodEnabled));

    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    // Typing completes from the list in both: the typed part stays, the rest
    // is offered selected.
    for (QComboBox* combo : {static_cast<QComboBox*>(c.plain), static_cast<QComboBox*>(c.ours)}) {
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("pe"));
        EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("pear")) << combo->metaObject()->className();
        EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("ar")) << combo->metaObject()->className();
    }

    // The completer, set up when the field is first used, is Qt's default.
    QCompleter* mine = c.ours->lineEdit()->completer();
    QCompleter* theirs = c.plain->lineEdit()->completer();
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->completionMode(), theirs->completionMode());
    EXPECT_EQ(mine->caseSensitivity(), theirs->caseSensitivity());
    EXPECT_EQ(mine->completionColumn(), theirs->completionColumn());
    EXPECT_EQ(mine->model(), c.ours->model());
    EXPECT_EQ(mine->widget(), c.ours);

    // The popup, made when the list first opens, is set up as Qt's.
    for (QComboBox* combo : {static_cast<QComboBox*>(c.plain), static_cast<QComboBox*>(c.ours)}) {
        combo->showPopup();
        combo->hidePopup();
    }
    EXPECT_EQ(c.ours->view()->verticalScrollBarPolicy(), c.plain->view()->verticalScrollBarPolicy());
    EXPECT_STREQ(c.ours->itemDelegate()->metaObject()->className(), c.plain->itemDelegate()->metaObject()->className());
    EXPECT_EQ(c.ours->view()->model(), c.ours->model());
}

TEST(DropDownComboBox, OpeningTheListAsksTheOwnerFirstAndKeysReachIt)
{
    Combos c;
    int asked = 0;
    c.ours->OnDropDown = [&] {
        ++asked;
        c.ours->addItem(QStringLiteral("Quince"));
    };
    QList<int> keys;
    c.ours->OnKeyDown = [&](int& key) {
        keys << key;
        if (key == Qt::Key_Return)
            key = 0;
    };
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    c.ours->showPopup();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c.ours->view()->model()->rowCount(), 4);
    c.ours->hidePopup();
    c.ours->setFocus();
    QTest::keyClick(c.ours->lineEdit(), Qt::Key_A);
    QTest::keyClick(c.ours->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_A, Qt::Key_Return}));
    EXPECT_EQ(c.ours->count(), 4);  // the swallowed Enter added nothing
}
