// The input window over a real library on each engine: built from a stored
// design, edited, "增加", closed; the values reach the database through the
// data sets' posts, and a refused post keeps the window open.
#include "../dataview/node_page_fixture.h"
#include "../reports/print_recorder.h"
#include "component_stream_fixture.h"

#include "core/node_power.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_window_unit.h"
#include "platform/exception_path.h"
#include "platform/components/ctrl_grid_view.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_pages.h"
#include "platform/report/report_preview.h"
#include "reports/form_rpt_show.h"
#include "reports/report_blob.h"
#include "reports/report_runner.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

enum { kItems = 20 };

class InputWindow : public NodePage {
protected:
    void SetUp() override
    {
        // What the program's modules register at start-up.
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePage::SetUp();
        if (IsSkipped())
            return;
        const bool pg = !pgDatabase.isEmpty();
        db().Execute(QStringLiteral("CREATE TABLE Items (ID %1, Name varchar(50), Qty int, Made %2)")
                         .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY", pg ? "timestamp" : "datetime"));
        db().Execute("INSERT INTO Items (Name, Qty) VALUES ('Apple',3),('Pear',8)");
        addNode(kItems, kClass, QStringLiteral("物品"), true, 0, "Items", 9);
        QFile f(FixturePath("design/design_window.hex"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (20, :N, :B)",
                     {{"N", QStringLiteral("物品录入")}, {"B", ParseHexFixture(f.readAll())}});
        db().Execute("UPDATE Template SET InputTypeID = ID WHERE ID = 20");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kItems);
        ASSERT_TRUE(doc().Active());
        // The rows were written behind the open data set's back: read them again.
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
        ASSERT_FALSE(DataMdl->TableInputType->IsEmpty());
    }

    // Replaces the node's stored design by another fixture.
    void useDesign(const char* fixture)
    {
        QFile f(FixturePath(QStringLiteral("design/") + QLatin1String(fixture)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", ParseHexFixture(f.readAll())}});
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
    }

    // Opens the input window through the main window's command; `drive` runs
    // while it is shown and closes it.
    // `questions` are answered while it is shown, in order.
    // `release` false leaves the closed window's widgets to the event loop's
    // deferred delete, as a running program does.
    void withWindow(const std::function<void(TFormInput&)>& drive, const QList<QPair<QString, int>>& questions = {},
                    bool release = true)
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            drive(static_cast<TFormInput&>(d));
            return int(mrOk);
        });
        for (const auto& [text, answer] : questions)
            dialogs.expectMessage(text, answer);
        form->MenuModeInput->trigger();
        if (release)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TControl* control(TFormInput& w, const char* name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(name)));
    }
    static QLineEdit* edit(TFormInput& w, const char* name)
    {
        return qobject_cast<QLineEdit*>(w.ViewOf(control(w, name)));
    }
    static void type(QLineEdit* e, const QString& text)
    {
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

}  // namespace

TEST_P(InputWindow, IsBuiltFromTheDesignWithEveryControlBound)
{
    bool checked = false;
    withWindow([&](TFormInput& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("物品录入"));
        for (const char* name : {"DDBEdit0", "DDBEdit1", "DDBEdit2", "DDBGridEh0", "DDBNavigator0"}) {
            TControl* c = control(w, name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(DesignControlDataSource(c), DataMdl->DocSource) << name;
            EXPECT_TRUE(c->Enabled()) << name;  // stored disabled, enabled by the build
        }
        EXPECT_EQ(DesignControlDataField(control(w, "DDBEdit0")), "Name");
        EXPECT_EQ(DesignControlDataField(control(w, "DDBEdit2")), "Qty");
        EXPECT_EQ(edit(w, "DDBEdit0")->text(), "Apple");

        // The date field's edit: a picker at its right edge, the edit 22 pixels narrower.
        TControl* picker = control(w, "DTDateTimePicker0");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->Hint(), QStringLiteral("(主表);Made"));
        EXPECT_EQ(control(w, "DDBEdit1")->Width(), 121 - 22);
        EXPECT_EQ(picker->Left(), 10 + 121 - 22);
        EXPECT_EQ(picker->Width(), 22);
        EXPECT_EQ(control(w, "DDBEdit0")->Width(), 121);

        // The grid: one sum footer over the number column.
        TControl* grid = control(w, "DDBGridEh0");
        EXPECT_EQ(GetPropValue(grid, "FooterRowCount").toInt(), 1);
        EXPECT_TRUE(GetPropValue(grid, "SumList.Active").toBool());
        auto* cols = SubObject<TCollection>(grid, "Columns");
        EXPECT_EQ(GetPropValue(cols->Items(0), "Footer.ValueType").toInt(), int(fvtNon));
        EXPECT_EQ(GetPropValue(cols->Items(1), "Footer.ValueType").toInt(), int(fvtSum));

        // The bottom navigator: the main navigator's buttons and always prior and next.
        const unsigned expected = form->DBNavigatorDoc->VisibleButtons() | (1u << TDBNavigator::nbPrior) |
                                  (1u << TDBNavigator::nbNext);
        EXPECT_EQ(w.DBNavigator2->VisibleButtons(), expected);

        // The first control by tab order has the focus; the size follows the panel.
        EXPECT_EQ(w.focusWidget(), w.ViewOf(control(w, "DDBEdit2")));
        EXPECT_GE(w.width(), 400 + 10);
        // The help list lives in the floating help window while the window is open.
        ASSERT_NE(HelpGridForm, nullptr);
        EXPECT_EQ(w.DBGridSel->window(), HelpGridForm);
        EXPECT_EQ(HelpGridForm->windowTitle(), QStringLiteral("辅助信息(请使用↓选择):"));
        // No control grid and no pages in this design.
        EXPECT_FALSE(w.DBCtrlGridDocTable->Visible());
        EXPECT_FALSE(w.PageControlInput->Visible());
        checked = true;
        w.close();
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(FormInput, nullptr);
    EXPECT_EQ(HelpGridForm, nullptr);
}

// The window's grid shows what the grid settings stored: colours, fonts,
// heights, frozen columns, multi-line titles, and per column its look, pick
// list and footer rows; a grid without footer rows gets the automatic sums.
TEST_P(InputWindow, ADesignedGridShowsEveryStoredSetting)
{
    withWindow([&](TFormInput& w) {
        // No footer row stored: the sum footer is added and shows the sum.
        auto* view = qobject_cast<TDBGridEh*>(w.ViewOf(control(w, "DDBGridEh0")));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->FooterRowCount(), 1);
        ASSERT_EQ(view->Columns.Count(), 2);
        EXPECT_EQ(view->FooterText(1, 0), QStringLiteral("11"));
        w.close();
    });

    // The grid as the settings dialog stores it.
    std::unique_ptr<TComponent> owner(CreateComponent(QStringLiteral("TForm"), nullptr));
    const InputDesignParts parts = CreateInputDesignParts(owner.get());
    ReadInputDesignBlob(DataMdl->TableInputType->FieldByName("InputType")->AsBytes(), parts);
    auto* grid = dynamic_cast<TControl*>(parts.PanelInputDesign->FindComponent(QStringLiteral("DDBGridEh0")));
    ASSERT_NE(grid, nullptr);
    const std::pair<const char*, QVariant> gridSettings[] = {
        {"FooterRowCount", 2},       {"SumList.Active", true},       {"FixedColor", QStringLiteral("clYellow")},
        {"OddRowColor", QStringLiteral("clAqua")}, {"EvenRowColor", QStringLiteral("clSilver")},
        {"FooterColor", QStringLiteral("clLime")}, {"FooterFont.Color", QStringLiteral("clBlue")},
        {"TitleFont.Color", QStringLiteral("clRed")}, {"FrozenCols", 1}, {"RowHeight", 30}, {"TitleHeight", 40},
        {"TitleLines", 2}, {"UseMultiTitle", true}, {"OptionsEh", QStringList{"dghFixed3D", "dghShowRecNo"}},
    };
    for (const auto& [name, value] : gridSettings)
        SetPropValue(grid, QLatin1String(name), value);
    auto* cols = SubObject<TCollection>(grid, "Columns");
    TCollectionItem* name = cols->Items(0);
    SetPropValue(name, "Title.Caption", QStringLiteral("物品|名称"));
    SetPropValue(name, "Title.Color", QStringLiteral("clMaroon"));
    SetPropValue(name, "Color", QStringLiteral("clNavy"));
    SetPropValue(name, "Alignment", QStringLiteral("taCenter"));
    SetPropValue(name, "Font.Color", QStringLiteral("clGreen"));
    SubObject<TStrings>(name, "PickList")->SetText(QStringLiteral("ripe\nsour"));
    auto* nameFooters = SubObject<TCollection>(name, "Footers");
    SetPropValue(nameFooters->Add(), "ValueType", QStringLiteral("fvtStaticText"));
    SetPropValue(nameFooters->Items(0), "Value", QStringLiteral("合计:"));
    SetPropValue(nameFooters->Add(), "ValueType", QStringLiteral("fvtCount"));
    auto* qtyFooters = SubObject<TCollection>(cols->Items(1), "Footers");
    SetPropValue(qtyFooters->Add(), "ValueType", QStringLiteral("fvtSum"));
    db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", WriteInputDesignBlob(parts)}});
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();

    withWindow([&](TFormInput& w) {
        auto* view = qobject_cast<TDBGridEh*>(w.ViewOf(control(w, "DDBGridEh0")));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->FooterRowCount(), 2);
        ASSERT_EQ(view->Columns.Count(), 2);
        EXPECT_EQ(view->FooterText(0, 0), QStringLiteral("合计:"));
        EXPECT_EQ(view->FooterText(0, 1), QStringLiteral("2"));
        EXPECT_EQ(view->FooterText(1, 0), QStringLiteral("11"));
        EXPECT_EQ(view->FixedColor(), QColor(Qt::yellow));
        EXPECT_EQ(view->OddRowColor(), QColor(Qt::cyan));
        EXPECT_EQ(view->EvenRowColor(), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(view->FooterColor(), QColor(Qt::green));
        EXPECT_EQ(view->FooterFontColor(), QColor(Qt::blue));
        EXPECT_EQ(view->TitleFontColor(), QColor(Qt::red));
        EXPECT_EQ(view->FrozenCols(), 1);
        EXPECT_EQ(view->RowHeight(), 30);
        EXPECT_EQ(view->TitleHeight(), 40);
        EXPECT_EQ(view->TitleLines(), 2);
        EXPECT_TRUE(view->UseMultiTitle());
        EXPECT_TRUE(view->OptionsEh() & dghShowRecNo);
        const TColumnEh* col = view->Columns[0];
        EXPECT_EQ(col->PickList(), QStringList({"ripe", "sour"}));
        EXPECT_EQ(col->TitleText(), QStringLiteral("物品|名称"));
        EXPECT_EQ(col->Title().Color, QColor(0x80, 0, 0));
        EXPECT_EQ(col->Color(), QColor(0, 0, 0x80));
        EXPECT_EQ(col->FontColor(), QColor(0, 0x80, 0));
        ASSERT_TRUE(col->Alignment().has_value());
        EXPECT_TRUE(*col->Alignment() & Qt::AlignHCenter);
        // A column without a colour of its own keeps the row colours.
        EXPECT_FALSE(view->Columns[1]->Color().isValid());
        w.close();
    });
}

// A navigator designed narrower than its buttons' natural width shows every
// button within its designed width: none goes behind the overflow button.
TEST_P(InputWindow, ADesignedNavigatorFitsItsButtonsIntoItsDesignedWidth)
{
    std::unique_ptr<TComponent> owner(CreateComponent(QStringLiteral("TForm"), nullptr));
    const InputDesignParts parts = CreateInputDesignParts(owner.get());
    ReadInputDesignBlob(DataMdl->TableInputType->FieldByName("InputType")->AsBytes(), parts);
    auto* nav = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBNavigator"), parts.PanelInputDesign));
    nav->SetName(QStringLiteral("DDBNavigatorFit"));
    nav->SetParent(parts.PanelInputDesign);
    nav->SetBounds(10, 300, 240, 25);
    db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", WriteInputDesignBlob(parts)}});
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();
    bool checked = false;
    withWindow([&](TFormInput& w) {
        w.show();
        QCoreApplication::processEvents();
        auto* view = qobject_cast<TDBNavigator*>(w.ViewOf(control(w, "DDBNavigatorFit")));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->width(), 240);
        auto* more = view->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible());
        for (int i = 0; i < TDBNavigator::ButtonCount; ++i) {
            QWidget* b = view->widgetForAction(view->Action(TDBNavigator::Button(i)));
            ASSERT_NE(b, nullptr) << i;
            EXPECT_TRUE(b->isVisible()) << i;
            EXPECT_LE(b->geometry().right(), view->width()) << i;
        }
        checked = true;
        w.close();
    });
    EXPECT_TRUE(checked);
}

// A stored control grid of more panels than a window can show is left out
// with a message; the rest of the window opens and works.
TEST_P(InputWindow, AControlGridOfMorePanelsThanCanBeShownIsLeftOutWithAMessage)
{
    QFile f(FixturePath("design/design_grid_pages.hex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    InputDesignParts parts = CreateInputDesignParts(root.get());
    ReadInputDesignBlob(ParseHexFixture(f.readAll()), parts);
    SetPropValue(parts.DBCtrlGridDocTable, "ColCount", 1000);
    parts.DBCtrlGridDocTable->SetTag(1000);  // the stored row count
    db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", WriteInputDesignBlob(parts)}});
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();
    bool shown = false;
    {
        // The message comes while the window is built, before it shows.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("1000 行 × 1000 列"), IDOK, QStringLiteral("打开录入窗口"));
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            auto& w = static_cast<TFormInput&>(d);
            shown = true;
            EXPECT_FALSE(w.DBCtrlGridDocTable->Visible());
            EXPECT_TRUE(w.PageControlInput->Visible());
            w.close();
            return int(mrOk);
        });
        form->MenuModeInput->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(shown);
}

TEST_P(InputWindow, IsBuiltFromTheDesignItIsGivenWhateverRowTheInputTableIsOn)
{
    QFile f(FixturePath("design/design_grid_pages.hex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    InputWindowContent other = CurrentInputWindowContent();
    ASSERT_TRUE(other.found);
    other.name = QStringLiteral("分页录入");
    other.design = ParseHexFixture(f.readAll());
    withWindow([&](TFormInput& w) {
        EXPECT_EQ(w.Content().name, QStringLiteral("物品录入"));
        EXPECT_EQ(w.DBCtrlGridDocTable->FindComponent(QStringLiteral("DDBEditG0")), nullptr);
        // The input table still stands on the first design; the window takes the one it is handed.
        w.FormShow(other);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("分页录入"));
        auto* grid = dynamic_cast<TControl*>(w.DBCtrlGridDocTable->FindComponent(QStringLiteral("DDBEditG0")));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(DesignControlDataSource(grid), DataMdl->DocSource);
        EXPECT_EQ(DataMdl->TableInputType->FieldByName("InputTypeName")->AsString(), QStringLiteral("物品录入"));
        w.close();
    });
    // A window without a design is refused with the usual message.
    InputWindowContent empty = other;
    empty.design.clear();
    withWindow([&](TFormInput& w) {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("当前录入窗口没有设置完毕，请选择表格界面"));
        w.FormShow(empty);
        EXPECT_EQ(w.Content().name, QStringLiteral("物品录入"));
        w.close();
    });
}

TEST_P(InputWindow, TheControlGridAndThePagesFollowTheirOwnRules)
{
    useDesign("design_grid_pages.hex");
    db().Execute("INSERT INTO Items (Name, Qty) VALUES ('Plum',1),('Fig',2)");
    doc().Requery();
    doc().First();
    SystemInfo.AutoEdit = 0;
    struct Restore {
        ~Restore() { SystemInfo.AutoEdit = 1; }
    } restore;
    withWindow([&](TFormInput& w) {
        TDBCtrlGrid* grid = w.DBCtrlGridDocTable;
        EXPECT_TRUE(grid->Visible());
        EXPECT_EQ(GetPropValue(grid, "RowCount").toInt(), 3);  // from Tag
        auto inGrid = [&](const char* name) { return dynamic_cast<TControl*>(grid->FindComponent(QLatin1String(name))); };
        EXPECT_EQ(DesignControlDataSource(inGrid("DDBEditG0")), DataMdl->DocSource);
        EXPECT_EQ(DesignControlDataField(inGrid("DDBEditG0")), "Name");
        // The picture-path control over a date: a picker on the grid itself, the control as wide as designed.
        TControl* gridPicker = inGrid("DTDateTimePicker0");
        ASSERT_NE(gridPicker, nullptr);
        EXPECT_EQ(gridPicker->Parent(), grid);
        EXPECT_EQ(gridPicker->Left(), 130 + 60 - 22);
        EXPECT_EQ(inGrid("DDBEditImageG0")->Width(), 60);

        // The page: its shape stays disabled; its date edit gets an unnamed picker 18 pixels in.
        EXPECT_TRUE(w.PageControlInput->Visible());
        auto onPage = [&](const char* name) {
            return dynamic_cast<TControl*>(w.PageControlInput->FindComponent(QLatin1String(name)));
        };
        EXPECT_FALSE(onPage("DShape0")->Enabled());
        TControl* pageEdit = onPage("DDBEditP0");
        EXPECT_TRUE(pageEdit->Enabled());
        EXPECT_EQ(pageEdit->Width(), 121 - 22);
        TControl* pagePicker = nullptr;
        for (int i = 0; i < w.PageControlInput->ComponentCount(); ++i)
            if (w.PageControlInput->Components(i)->ClassName() == "TDateTimePicker")
                pagePicker = dynamic_cast<TControl*>(w.PageControlInput->Components(i));
        ASSERT_NE(pagePicker, nullptr);
        EXPECT_TRUE(pagePicker->Name().isEmpty());
        EXPECT_EQ(pagePicker->Left(), 80 + 121 - 18);
        EXPECT_EQ(pagePicker->Parent(), onPage("DTabSheet0"));

        // Without automatic editing the page's edit and the grid's picker wait for
        // the edit state; the controls of the grid's row panel are left as they are.
        EXPECT_TRUE(GetPropValue(pageEdit, "ReadOnly").toBool());
        EXPECT_FALSE(gridPicker->Enabled());
        EXPECT_FALSE(GetPropValue(inGrid("DDBEditG0"), "ReadOnly").toBool());

        // One panel per record, the current record's holding the live controls.
        auto* view = qobject_cast<TDBCtrlGridView*>(w.ViewOf(grid));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->PanelCount(), 3);
        EXPECT_EQ(view->CurrentPanel(), 0);
        doc().Next();
        EXPECT_EQ(view->CurrentPanel(), 1);
        EXPECT_EQ(view->PanelHost()->geometry(), view->PanelRect(1));
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.ViewOf(inGrid("DDBEditG0")))->text(), "Pear");
        doc().Last();
        EXPECT_EQ(view->TopRecord(), 1);
        w.close();
    });
    EXPECT_EQ(FormInput, nullptr);
}

TEST_P(InputWindow, TypingAddingAndClosingSaveTheRecords)
{
    withWindow([&](TFormInput& w) {
        type(edit(w, "DDBEdit0"), "Kiwi");
        EXPECT_EQ(doc().State(), dsEdit);
        EXPECT_EQ(doc().FieldByName("Name")->AsString(), "Kiwi");
        // "增加": the edit is posted and a new master record starts.
        w.ButtonSaveAndAdd->click();
        EXPECT_EQ(doc().State(), dsInsert);
        EXPECT_EQ(edit(w, "DDBEdit0")->text(), QString());
        type(edit(w, "DDBEdit0"), "Fig");
        type(edit(w, "DDBEdit2"), "5");
        // A picked date reaches the field as that day at midnight.
        TControl* picker = control(w, "DTDateTimePicker0");
        SetPropValue(picker, "Date", DateToStored(QDate(2024, 2, 29)));
        w.DateTimePickerCloseUp(picker);
        EXPECT_EQ(doc().FieldByName("Made")->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        // Moving with the bottom navigator saves the record first.
        w.DBNavigator2->BtnClick(TDBNavigator::nbFirst);
        EXPECT_EQ(doc().State(), dsBrowse);
        EXPECT_EQ(dbValue("SELECT Qty FROM Items WHERE Name = 'Fig'").toInt(), 5);
        w.DBNavigator2->BtnClick(TDBNavigator::nbNext);
        EXPECT_EQ(edit(w, "DDBEdit0")->text(), "Pear");
        type(edit(w, "DDBEdit0"), "Quince");
        w.close();
    });
    EXPECT_EQ(FormInput, nullptr);
    EXPECT_EQ(dbValue("SELECT Name FROM Items WHERE ID = 1").toString(), "Kiwi");
    EXPECT_EQ(dbValue("SELECT Name FROM Items WHERE ID = 2").toString(), "Quince");
}

// The closed window's views wait for the deferred delete while their
// controls are gone; the node's data changing state meanwhile (another node
// selected, a queued link) must not reach them.
TEST_P(InputWindow, DataChangesAfterClosingDoNotReachTheClosedWindowsViews)
{
    withWindow([&](TFormInput& w) { w.close(); }, {}, false);
    EXPECT_EQ(FormInput, nullptr);
    doc().Edit();
    doc().FieldByName("Name")->setAsString("Plum");
    doc().Cancel();
    doc().Next();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc().State(), dsBrowse);
}

TEST_P(InputWindow, ARefusedValidationKeepsTheWindowOpenWithTheTypedValues)
{
    // The node's validation rule: a quantity above zero (the column as the engine names it).
    const QString rule = field("Qty") + QStringLiteral(">0");
    db().Execute("UPDATE Template SET RecV = :V WHERE ID = 20", {{"V", QStringLiteral("数量-") + rule}});
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kClass);
    open(kItems);
    reopenObjectLists();
    ASSERT_EQ(form->ValidRuleLines(), QStringList{QStringLiteral("数量-") + rule});
    int attempts = 0;
    withWindow([&](TFormInput& w) {
        ScriptedDialogs boxes;
        boxes.allowUnexpected = true;  // the rule's box, on leaving the edit and on the post
        type(edit(w, "DDBEdit2"), "0");
        // Leaving the edit checks the record: the rule's box, then a silent abort.
        EXPECT_THROW(w.DBEditExit(control(w, "DDBEdit2")), EAbort);
        w.close();
        ++attempts;
        EXPECT_EQ(FormInput, &w);  // still open
        EXPECT_TRUE(boxes.messages().join("|").contains(QStringLiteral("不符合条件:") + rule));
        EXPECT_EQ(edit(w, "DDBEdit2")->text(), "0");
        EXPECT_EQ(doc().State(), dsEdit);
        type(edit(w, "DDBEdit2"), "7");
        w.close();
        ++attempts;
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(FormInput, nullptr);
    EXPECT_EQ(dbValue("SELECT Qty FROM Items WHERE ID = 1").toInt(), 7);
}

TEST_P(InputWindow, WithoutAutoEditControlsFollowTheStateAndClosingAsks)
{
    SystemInfo.AutoEdit = 0;
    withWindow(
        [&](TFormInput& w) {
            EXPECT_TRUE(GetPropValue(control(w, "DDBEdit0"), "ReadOnly").toBool());
            EXPECT_FALSE(control(w, "DTDateTimePicker0")->Enabled());
            w.DBNavigator2->BtnClick(TDBNavigator::nbEdit);
            EXPECT_FALSE(GetPropValue(control(w, "DDBEdit0"), "ReadOnly").toBool());
            EXPECT_TRUE(control(w, "DTDateTimePicker0")->Enabled());
            type(edit(w, "DDBEdit0"), "Plum");
            w.close();  // No: the edit is cancelled
        },
        {{QStringLiteral("尚有数据还未保存，是否保存？"), IDNO}});
    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_EQ(dbValue("SELECT Name FROM Items WHERE ID = 1").toString(), "Apple");
}

TEST_P(InputWindow, ANullDesignOrNoWindowSaysSoAndOpensNothing)
{
    // First a window without design, then a node without any window.
    for (const char* change : {"UPDATE InputType SET InputType = NULL WHERE ID = 20", "DELETE FROM InputType WHERE ID = 20"}) {
        SCOPED_TRACE(change);
        db().Execute(QString::fromLatin1(change));
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("当前录入窗口没有设置完毕，请选择表格界面"), IDOK, QStringLiteral("打开录入窗口"));
        form->MenuModeInput->trigger();
        EXPECT_EQ(FormInput, nullptr);
    }
    EXPECT_TRUE(DataMdl->TableInputType->IsEmpty());
}

// A report whose title band shows Caption; BeforePrint becomes its
// before-print script.
static std::unique_ptr<TControl> titleReport(const QString& caption, const QString& beforePrint = {})
{
    RegisterReportClasses();
    std::unique_ptr<TControl> report(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
    ResetReport(report.get());
    TControl* title = SetBandOn(report.get(), TQRBandType::rbTitle);
    title->SetBounds(0, 0, 700, 30);
    auto* label = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRLabel"), title));
    label->SetName(QStringLiteral("QRLabel0"));
    label->SetParent(title);
    label->SetCaption(caption);
    if (!beforePrint.isEmpty())
        SetPropValue(report.get(), QStringLiteral("ReportTitle"), beforePrint);
    return report;
}

// The window's "打印预览" and "开始打印" open and print the node's current
// report through the report subsystem, as the main window does.
TEST_P(InputWindow, PreviewAndPrintUseTheNodesCurrentReport)
{
    PrintRecorder printed;
    std::unique_ptr<TControl> report = titleReport(QStringLiteral("物品报表"));
    db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (20, :N, :B)",
                 {{"N", QStringLiteral("物品清单")}, {"B", WriteReportBlob(report.get())}});
    db().Execute("UPDATE Template SET QuickRepID = ID WHERE ID = 20");
    // The rows were written behind the open data sets' back: read them again.
    auto reread = [this] {
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        open(kItems);
        DataMdl->TableQRep->Close();
        DataMdl->TableQRep->Open();
    };

    const struct Case {
        const char* label;
        bool right;           // the node's report right
        bool editing;         // the master record is being edited
        bool design;          // the report has a stored design
        const char* message;  // what printing says instead (nullptr: it prints)
    } cases[] = {
        {"prints", true, false, true, nullptr},
        {"editing", true, true, true, "请先保存数据，然后再打印"},
        {"no design", true, false, false, "当前报表没有设置完毕！请选择表格界面。"},
        {"no right", false, false, true, "没有使用当前信息的权限！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        db().Execute(QStringLiteral("UPDATE Template SET Replort = %1 WHERE ID = 20").arg(c.right ? 1 : 0));
        db().Execute("UPDATE QuickRep SET QRep = :B WHERE ID = 20",
                     {{"B", c.design ? WriteReportBlob(report.get()) : QVariant()}});
        reread();
        ASSERT_FALSE(DataMdl->TableQRep->IsEmpty());
        printed.jobs = 0;
        printed.pages.clear();
        withWindow([&](TFormInput& w) {
            if (c.editing)
                type(edit(w, "DDBEdit0"), "Plum");
            {
                ScriptedDialogs d;  // anything not expected fails
                if (c.message)
                    d.expectMessage(QString::fromUtf8(c.message), IDOK);
                // Without the right the button is disabled; its handler
                // (reached by the shortcut as well) refuses with a message.
                EXPECT_EQ(w.SpeedButtonPrint->isEnabled(), c.right);
                EXPECT_EQ(w.SpeedButtonPrintRpt->isEnabled(), c.right);
                if (w.SpeedButtonPrint->isEnabled())
                    w.SpeedButtonPrint->click();
                else
                    w.SpeedButtonPrintClick();
            }
            const bool prints = c.right && !c.message;
            EXPECT_EQ(printed.jobs, prints ? 1 : 0);
            if (prints) {
                EXPECT_EQ(printed.allTexts(), QStringList{QStringLiteral("物品报表")});
            }
            EXPECT_EQ(w.SpeedButtonPrint->isEnabled(), c.right);
            EXPECT_EQ(FormRptShow, nullptr);
            EXPECT_EQ(QuickReportPrv, nullptr);
            if (c.right && c.design && !c.editing) {
                // The preview opens over the input window and shows the report.
                ScriptedDialogs d;
                bool shown = false;
                d.expectModal("FormRptShow", [&](QDialog& preview) {
                    shown = true;
                    const TReportPage* page = static_cast<TFormRptShow&>(preview).QRPreview->CurrentPage();
                    EXPECT_TRUE(page && !page->items.empty());
                    return int(mrOk);
                });
                w.SpeedButtonPrintRpt->click();
                EXPECT_TRUE(shown);
                EXPECT_TRUE(form->isEnabled());
            }
            if (c.editing)
                doc().Cancel();
            w.close();
        });
    }
}

// With several reports both buttons offer the node's reports to choose
// from; the print list ends with printing them all, each report between its
// own scripts, so a report whose before-print script stops it is left out.
TEST_P(InputWindow, SeveralReportsAreChosenFromTheButtonsLists)
{
    PrintRecorder printed;
    const QString stop = QStringLiteral("begin SystemInfo_CanPrint := False; end.");
    const struct Report {
        const char* name;
        const char* caption;
        bool stops;
    } rows[] = {{"甲清单", "甲报表", false}, {"乙清单", "乙报表", false}, {"丙清单", "丙报表", true}};
    for (const Report& r : rows) {
        std::unique_ptr<TControl> design =
            titleReport(QString::fromUtf8(r.caption), r.stops ? stop : QString());
        db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (20, :N, :B)",
                     {{"N", QString::fromUtf8(r.name)}, {"B", WriteReportBlob(design.get())}});
    }
    db().Execute("UPDATE Template SET QuickRepID = ID, Replort = 1 WHERE ID = 20");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kItems);
    DataMdl->TableQRep->Close();
    DataMdl->TableQRep->Open();
    ASSERT_EQ(DataMdl->TableQRep->RecordCount(), 3);

    auto item = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    withWindow([&](TFormInput& w) {
        // The print button opens its list instead of printing.
        w.SpeedButtonPrint->click();
        EXPECT_EQ(printed.jobs, 0);
        QStringList names;
        for (QAction* a : w.PopupMenuPrint->actions())
            names << a->text();
        EXPECT_EQ(names, (QStringList{QStringLiteral("甲清单"), QStringLiteral("乙清单"), QStringLiteral("丙清单"),
                                      QStringLiteral("依次打印所有...")}));
        w.PopupMenuPrint->hide();
        // The list is filled once.
        w.PopupMenuPrint->popup(QPoint());
        EXPECT_EQ(w.PopupMenuPrint->actions().size(), 4);
        w.PopupMenuPrint->hide();

        QAction* second = item(w.PopupMenuPrint, QStringLiteral("乙清单"));
        ASSERT_TRUE(second);
        second->trigger();
        EXPECT_EQ(printed.jobs, 1);
        EXPECT_EQ(printed.allTexts(), QStringList{QStringLiteral("乙报表")});

        printed.jobs = 0;
        printed.pages.clear();
        item(w.PopupMenuPrint, QStringLiteral("依次打印所有..."))->trigger();
        EXPECT_EQ(printed.jobs, 2);
        EXPECT_EQ(printed.allTexts(), (QStringList{QStringLiteral("甲报表"), QStringLiteral("乙报表")}));
        EXPECT_TRUE(w.SpeedButtonPrint->isEnabled());
        EXPECT_EQ(QuickReportPrv, nullptr);
        EXPECT_EQ(FormRptShow, nullptr);

        // Printing from the list still waits for the record to be saved.
        printed.jobs = 0;
        type(edit(w, "DDBEdit0"), "Plum");
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("请先保存数据，然后再打印"), IDOK);
            second->trigger();
        }
        EXPECT_EQ(printed.jobs, 0);
        doc().Cancel();

        // The preview button's list previews the chosen report.
        w.SpeedButtonPrintRpt->click();
        EXPECT_EQ(w.PopupMenuPrintRpt->actions().size(), 3);
        w.PopupMenuPrintRpt->hide();
        QAction* third = item(w.PopupMenuPrintRpt, QStringLiteral("丙清单"));
        ASSERT_TRUE(third);
        EXPECT_EQ(third->objectName(), QStringLiteral("QRptName2"));
        ScriptedDialogs d;
        QStringList shown;
        d.expectModal("FormRptShow", [&](QDialog& preview) {
            const TReportPage* page = static_cast<TFormRptShow&>(preview).QRPreview->CurrentPage();
            if (page)
                for (const TPageItem& it : page->items)
                    if (it.kind == TPageItem::Text)
                        shown << it.text;
            return int(mrOk);
        });
        third->trigger();
        EXPECT_EQ(shown, QStringList{QStringLiteral("丙报表")});
        w.close();
    });
}

// Printing all: a report whose before-print script does not compile shows
// the script engine's message and is not printed; the reports after it
// still print, and the window returns to its normal state.
TEST_P(InputWindow, AScriptThatDoesNotCompileEndsOnlyItsOwnReportWhenPrintingAll)
{
    PrintRecorder printed;
    const struct Report {
        const char* name;
        const char* caption;
        const char* script;
    } rows[] = {{"甲清单", "甲报表", ""}, {"乙清单", "乙报表", "begin x := ; end."}, {"丙清单", "丙报表", ""}};
    for (const Report& r : rows) {
        std::unique_ptr<TControl> design = titleReport(QString::fromUtf8(r.caption), QString::fromUtf8(r.script));
        db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (20, :N, :B)",
                     {{"N", QString::fromUtf8(r.name)}, {"B", WriteReportBlob(design.get())}});
    }
    db().Execute("UPDATE Template SET QuickRepID = ID, Replort = 1 WHERE ID = 20");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kItems);
    DataMdl->TableQRep->Close();
    DataMdl->TableQRep->Open();
    ASSERT_EQ(DataMdl->TableQRep->RecordCount(), 3);

    withWindow([&](TFormInput& w) {
        w.PopupMenuPrintPopup();
        QAction* all = w.PopupMenuPrint->findChild<QAction*>(QStringLiteral("QRptPrintAll"));
        ASSERT_NE(all, nullptr);
        {
            ScriptedDialogs d;  // the compile message, and nothing else
            d.expectMessage(QStringLiteral("编译信息: "), IDOK, QStringLiteral("代码异常"));
            all->trigger();
        }
        EXPECT_EQ(printed.jobs, 2);
        EXPECT_EQ(printed.allTexts(), (QStringList{QStringLiteral("甲报表"), QStringLiteral("丙报表")}));
        EXPECT_TRUE(w.SpeedButtonPrint->isEnabled());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(QuickReportPrv, nullptr);
        EXPECT_EQ(FormRptShow, nullptr);
        w.close();
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, InputWindow, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

namespace {
// A message of the system's own: Chinese words, no English sentence.
bool saidInChinese(const QString& text)
{
    static const QRegularExpression englishWords(QStringLiteral("[A-Za-z]{3,}\\s+[A-Za-z]{2,}"));
    return !text.contains(englishWords);
}
}  // namespace

// A user who may only read the node: "增加" is disabled, and every way to
// add a record is refused with the system's own Chinese message.
TEST_P(InputWindow, AReadOnlyUserIsOfferedNoAddingAndRefusedInChinese)
{
    NodePowers p = NodePowers::All();
    p[NodeRight::GridReadOnly] = true;
    CurrentUserNodePowers().set(kItems, p);
    struct Restore {
        ~Restore() { CurrentUserNodePowers().clear(); }
    } restore;
    open(kGoods);  // the node opens again with the user's rights
    open(kItems);
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();
    QStringList said;
    withWindow([&](TFormInput& w) {
        EXPECT_FALSE(w.ButtonSaveAndAdd->isEnabled());
        EXPECT_FALSE(w.DBNavigator2->Action(TDBNavigator::nbInsert)->isEnabled());
        ScriptedDialogs d;
        d.allowUnexpected = true;
        const std::function<void()> attempts[] = {
            [&] { w.ButtonSaveAndAddClick(); },               // Ctrl+A while the button is disabled
            [&] { w.DBNavigator2->BtnClick(TDBNavigator::nbInsert); },
            [&] { GuardedCall([] { DataMdl->Tabledoc->Append(); }); },  // a script or a link
        };
        for (const auto& attempt : attempts)
            attempt();
        for (const ScriptedDialogs::Asked& a : d.asked)
            said << a.caption + QLatin1Char(':') + a.text;
        EXPECT_EQ(doc().State(), dsBrowse);
        w.close();
    });
    ASSERT_EQ(said.size(), 3);
    for (const QString& text : said)
        EXPECT_TRUE(saidInChinese(text)) << text.toStdString();
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Items").toInt(), 2);
}
