// The input-help settings of a designed edit ("辅助录入设置"), opened from the
// designer's tool button on a real library: the help root it writes, read
// back from the saved design, and the statement rows it keeps.
#include "designer_fixture.h"

#include "inputdesign/form_input_hlp_set.h"
#include "platform/editor/code_editor.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A tree as nested texts: "Name[1]" for an image index, children in braces.
QString dump(const TTreeNode* n)
{
    QString s = n->Text;
    if (n->ImageIndex)
        s += QStringLiteral("[%1]").arg(n->ImageIndex);
    if (n->Count()) {
        QStringList kids;
        for (int i = 0; i < n->Count(); ++i)
            kids << dump(n->Item(i));
        s += QLatin1Char('{') + kids.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return s;
}

QStringList roots(const TTreeView* tree)
{
    QStringList out;
    for (int i = 0; i < tree->Items()->TopCount(); ++i)
        out << dump(tree->Items()->TopItem(i));
    return out;
}

void check(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found.first()->setCheckState(Qt::Checked);
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

}  // namespace

class InputHelpSettingsTest : public DesignerFixture {
protected:
    // Opens the settings of `edit` from the tool button; `drive` runs while it is shown.
    void withHelp(TFormInputDesign& w, TControl* edit, const std::function<void(TFormInputHlpSet&)>& drive)
    {
        select(w, edit);
        ScriptedDialogs d;
        d.expectModal("FormInputHlpSet", [&](QDialog& dialog) {
            auto& s = static_cast<TFormInputHlpSet&>(dialog);
            drive(s);
            return int(mrOk);
        });
        w.BitBtnInputHelp->click();
        EXPECT_EQ(FormInputHlpSet, nullptr);
    }
    int sqlRows() { return dbValue("SELECT COUNT(*) FROM SQLList").toInt(); }
};

TEST_F(InputHelpSettingsTest, ATableSourceWritesTheFourPositionalChildrenAndReadsBack)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            ASSERT_NE(edit, nullptr);
            const QString editName = edit->Name();
            withHelp(w, edit, [&](TFormInputHlpSet& s) {
                EXPECT_EQ(s.windowTitle(), edit->Name() + QStringLiteral("辅助录入设置"));
                // The replacement grid lists the edit's data set's fields under the titles.
                ASSERT_EQ(s.StringGridFieldsRep->rowCount(), 5);
                EXPECT_EQ(s.StringGridFieldsRep->item(0, 0)->text(), QStringLiteral("被替换字段"));
                EXPECT_EQ(s.StringGridFieldsRep->item(3, 0)->text(), field("Qty"));
                // Dropping the table list down removes the system tables.
                ASSERT_GE(s.ComboBoxSelTable->findText(QStringLiteral("Template")), 0);
                s.ComboBoxSelTableDropDown();
                EXPECT_LT(s.ComboBoxSelTable->findText(QStringLiteral("Template")), 0);
                choose(s.ComboBoxSelTable, QStringLiteral("Notes"));
                EXPECT_EQ(items(s.ComboBoxSelField), (QStringList{field("ID"), field("GoodsID"), field("Remark")}));
                choose(s.ComboBoxSelField, field("Remark"));  // the key field is always shown
                check(s.CheckListBoxFields, field("ID"));
                // The replacing field is chosen over its cell among the shown fields.
                s.StringGridFieldsRep->setCurrentCell(3, 1);
                s.ComboBoxFieldsRepDropDown();
                EXPECT_EQ(items(s.ComboBoxFieldsRep), (QStringList{field("ID"), field("Remark")}));
                s.ComboBoxFieldsRep->setCurrentIndex(0);
                EXPECT_EQ(s.StringGridFieldsRep->item(3, 1)->text(), field("ID"));
                s.ButtonOk->click();
            });
            const QString expected = edit->Name() + QStringLiteral("{Notes,%1,ShowFields{%2,%1},RepFields{%3{},%4{},%5{%2},%6{}}}")
                                                        .arg(field("Remark"), field("ID"), field("ID"), field("Name"),
                                                             field("Qty"), field("Price"));
            EXPECT_EQ(roots(w.TreeInputHelp), QStringList{expected});
            // A second edit's root goes in front; the tree survives saving and reading back.
            TControl* second = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 40));
            withHelp(w, second, [&](TFormInputHlpSet& s) {
                s.CheckBoxExpTran->setChecked(true);
                s.ButtonOk->click();
            });
            const QString secondName = second->Name();
            w.BitBtnSaveDesign->click();  // the design is read back: new controls
            EXPECT_EQ(roots(w.TreeInputHelp), (QStringList{secondName + QStringLiteral("[1]"), expected}));
            // Reopened, the dialog shows what was written.
            auto* reread = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName));
            ASSERT_NE(reread, nullptr);
            withHelp(w, reread, [&](TFormInputHlpSet& s) {
                EXPECT_EQ(s.ComboBoxSelTable->currentText(), QStringLiteral("Notes"));
                EXPECT_EQ(s.ComboBoxSelField->currentText(), field("Remark"));
                EXPECT_EQ(s.CheckListBoxFields->item(0)->checkState(), Qt::Checked);
                EXPECT_EQ(s.CheckListBoxFields->item(1)->checkState(), Qt::Unchecked);
                EXPECT_EQ(s.StringGridFieldsRep->item(3, 1)->text(), field("ID"));
                s.ButtonCancel->click();
            });
            EXPECT_EQ(roots(w.TreeInputHelp).size(), 2);  // cancel writes nothing
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
}

TEST_F(InputHelpSettingsTest, AStatementSourceIsTriedWithBoundValuesAndKeptInTheSqlStore)
{
    const int before = sqlRows();
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            ASSERT_NE(edit, nullptr);
            DataMdl->Tabledoc->First();  // Apple, ID 1
            withHelp(w, edit, [&](TFormInputHlpSet& s) {
                // A parameter no open data set has: said, nothing opened, the lists kept.
                s.EditSQL->setText(QStringLiteral("SELECT Remark FROM Notes WHERE GoodsID = :Nowhere"));
                {
                    ScriptedDialogs d;
                    d.expectMessage(QStringLiteral("SQL语句错误:参数\"Nowhere\"在当前打开的数据源字段中没有找到！"), IDOK,
                                    QStringLiteral("SQL语句参数错误"));
                    s.ButtonUseSQL->click();
                }
                EXPECT_EQ(s.ComboBoxSelField->count(), 0);
                // A value with a quote is bound, never written into the statement.
                s.EditSQL->setText(QStringLiteral("SELECT Remark, GoodsID FROM Notes WHERE GoodsID >= :ID AND Remark <> ':Name'"));
                s.ButtonUseSQL->click();
                EXPECT_EQ(items(s.ComboBoxSelField), (QStringList{field("Remark"), field("GoodsID")}));
                EXPECT_EQ(DataMdl->ADODataSetother->RecordCount(), 3);
                choose(s.ComboBoxSelField, field("Remark"));
                s.ButtonOk->click();
            });
            // Even a short statement goes to the store; the child reads ":SQL".
            // Its row is written with the design.
            EXPECT_EQ(sqlRows(), before);
            TTreeNode* root = w.TreeInputHelp->Items()->GetFirstNode();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->Item(0)->Text, QStringLiteral(":SQL"));
            EXPECT_EQ(w.HelpSql().GetNodeSQL(root->Item(0)),
                      QStringLiteral("SELECT Remark, GoodsID FROM Notes WHERE GoodsID >= :ID AND Remark <> ':Name'"));
            const QString editName = edit->Name();
            w.BitBtnSaveDesign->click();  // the design is read back: new controls
            EXPECT_EQ(sqlRows(), before + 1);
            auto* reread = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName));
            ASSERT_NE(reread, nullptr);
            // Reopened, the statement is shown and run again; then the help is
            // removed, and its row leaves with the next save.
            withHelp(w, reread, [&](TFormInputHlpSet& s) {
                EXPECT_TRUE(s.EditSQL->text().startsWith(QStringLiteral("SELECT Remark, GoodsID")));
                EXPECT_EQ(s.ComboBoxSelField->currentText(), field("Remark"));
                s.ButtonRemoveHlp->click();
                EXPECT_TRUE(s.EditSQL->text().isEmpty());
                EXPECT_EQ(s.CheckListBoxFields->count(), 0);
                s.ButtonOk->click();
            });
            EXPECT_EQ(w.TreeInputHelp->Items()->Count(), 0);
            EXPECT_EQ(sqlRows(), before + 1);
            w.BitBtnSaveDesign->click();
            EXPECT_EQ(sqlRows(), before);
        },
        {});
}

TEST_F(InputHelpSettingsTest, ATableWinsOverAStatementAndAMissingTableShowsNothing)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            withHelp(w, edit, [&](TFormInputHlpSet& s) {
                choose(s.ComboBoxSelTable, QStringLiteral("Orders"));
                s.EditSQL->setText(QStringLiteral("SELECT * FROM Notes"));
                choose(s.ComboBoxSelField, field("Amount"));
                s.ButtonOk->click();
            });
            TTreeNode* root = w.TreeInputHelp->Items()->GetFirstNode();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->Item(0)->Text, QStringLiteral("Orders"));
            // A source table that is gone: nothing of the stored help is shown.
            root->Item(0)->Text = QStringLiteral("Gone");
            withHelp(w, edit, [&](TFormInputHlpSet& s) {
                EXPECT_EQ(s.ComboBoxSelTable->currentIndex(), -1);
                EXPECT_EQ(s.ComboBoxSelField->count(), 0);
                EXPECT_TRUE(s.StringGridFieldsRep->item(1, 1)->text().isEmpty());
                s.ButtonCancel->click();
            });
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
}

// A help's statement reaches SQLList only with the saved design: a designer
// closed without saving leaves the rows as they were, a save writes the
// changed help once.
TEST_F(InputHelpSettingsTest, StatementHelpIsWrittenWithTheSavedDesignOnly)
{
    const int before = sqlRows();
    auto setStatement = [&](TFormInputDesign& w, TControl* edit, const QString& sql) {
        withHelp(w, edit, [&](TFormInputHlpSet& s) {
            s.EditSQL->setText(sql);
            s.ButtonUseSQL->click();
            choose(s.ComboBoxSelField, field("Remark"));
            s.ButtonOk->click();
        });
    };
    const QString first = QStringLiteral("SELECT Remark FROM Notes");
    const QString second = QStringLiteral("SELECT Remark, GoodsID FROM Notes");
    QString editName;
    // Never saved: no row.
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            ASSERT_NE(edit, nullptr);
            setStatement(w, edit, first);
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
    EXPECT_EQ(sqlRows(), before);
    // Saved: one row.
    withDesigner([&](TFormInputDesign& w) {
        TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
        ASSERT_NE(edit, nullptr);
        editName = edit->Name();
        setStatement(w, edit, first);
        w.BitBtnSaveDesign->click();
    });
    EXPECT_EQ(sqlRows(), before + 1);
    EXPECT_EQ(dbValue("SELECT SQL FROM SQLList WHERE ID = (SELECT MAX(ID) FROM SQLList)").toString(), first);
    auto edited = [&](TFormInputDesign& w) {
        auto* edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName));
        EXPECT_NE(edit, nullptr);
        return edit;
    };
    // Changed, closed without saving: the stored row is as it was.
    withDesigner(
        [&](TFormInputDesign& w) {
            if (TControl* edit = edited(w))
                setStatement(w, edit, second);
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
    EXPECT_EQ(sqlRows(), before + 1);
    EXPECT_EQ(dbValue("SELECT SQL FROM SQLList WHERE ID = (SELECT MAX(ID) FROM SQLList)").toString(), first);
    // Changed and saved: the one row holds the new statement.
    withDesigner([&](TFormInputDesign& w) {
        if (TControl* edit = edited(w))
            setStatement(w, edit, second);
        w.BitBtnSaveDesign->click();
        TTreeNode* root = w.TreeInputHelp->Items()->GetFirstNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(w.HelpSql().GetNodeSQL(root->Item(0)), second);
    });
    EXPECT_EQ(sqlRows(), before + 1);
    EXPECT_EQ(dbValue("SELECT SQL FROM SQLList WHERE ID = (SELECT MAX(ID) FROM SQLList)").toString(), second);
}
