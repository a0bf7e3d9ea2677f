// The command panel designer over a real library: every tool places its
// item, the action pane binds every kind of action, saving stores the panel
// in the list's current row, and a reopened panel saves the same bytes.
#include "core/node_power.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "params/form_pp_design_one.h"
#include "params/panel_design_rules.h"
#include "params/panel_store.h"
#include "test_library.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QStatusBar>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QtTest/QTest>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Drives the command panel designer against a real library on each backend and checks the item
// tree, the action tree and the stored panel. SetUp fills the library and opens the panel table on
// the main panel's row; openDesigner gives that same table to each window, so its current row
// decides which panel is edited and saved. Tests place items, bind actions to the selected one,
// save, and read back through actionOf or storedBlob. SystemInfo.PanelModified is global and tells
// whether there are unsaved changes, so tests save first when they need it cleared.
class PanelDesigner : public LibraryTest {
protected:
    // Owned here and lent to each designer as a raw pointer, so it must outlive the windows. They
    // are locals of the test bodies and are gone before TearDown.
    std::unique_ptr<TADOTable> panels;

    // Builds on the base library and stops early when the base was skipped or failed, since there
    // is then no connection to work on.
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The export test relies on this path: the save dialog is expected to start in the
        // library's folder.
        SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));
        TADOConnection& db = library();
        CreatePanelPPTable(&db);
        // The statements run in order, so DataExchange exists before its row goes in. Node 2 is a
        // child of node 1 and has two input types, which gives the work item list two entries. The
        // two PanelPP rows are what the panel list shows.
        const char* const rows[] = {
            "UPDATE [Template] SET [Name]='仓库' WHERE [ID]=1",
            "INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (2,1,'入库')",
            "INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (2,'入库单')",
            "INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (2,'退货单')",
            "INSERT INTO [FieldOption] ([ID],[OptionGroup]) VALUES (1,'月末结转')",
            "CREATE TABLE [DataExchange] ([ExchangeGroup] varchar(255))",
            "INSERT INTO [DataExchange] ([ExchangeGroup]) VALUES ('同步')",
            "INSERT INTO [PanelPP] ([Name],[Main]) VALUES ('主面板','是')",
            "INSERT INTO [PanelPP] ([Name],[Main]) VALUES ('查询','否')",
        };
        for (const char* sql : rows)
            db.Execute(QString::fromUtf8(sql));
        panels = std::make_unique<TADOTable>();
        panels->setConnection(&db);
        panels->setTableName(QStringLiteral("PanelPP"));
        panels->Open();
        // The designer works on the table's current row, so the main panel must be found before
        // any window opens.
        ASSERT_TRUE(LocatePanelByName(panels.get(), QStringLiteral("主面板")));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        // One pixel differs from the even background, so the colour picking test can tell that
        // exactly (7, 9) was read.
        picture.setPixelColor(7, 9, QColor(250, 1, 2));
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("panel.bmp"))));
        picture.scaled(8, 8).save(dir.filePath(QStringLiteral("fixed.bmp")));
    }

    void TearDown() override
    {
        // The table goes first, because it is connected to the library that the base class tears
        // down.
        panels.reset();
        LibraryTest::TearDown();
    }

    // Calls FormShow directly, which prepares the designer without putting a window on the screen.
    std::unique_ptr<TFormPPDesignOne> openDesigner()
    {
        auto w = std::make_unique<TFormPPDesignOne>(nullptr, panels.get());
        w->FormShow();
        return w;
    }

    // Gives null both when no component has that name and when the one found is not a control.
    static TControl* item(TFormPPDesignOne& w, const QString& name)
    {
        return dynamic_cast<TControl*>(w.PanelPP->FindComponent(name));
    }

    // Places an item with a tool by a press at (x, y) and selects it.
    static TControl* place(TFormPPDesignOne& w, TFormPPDesignOne::Tool tool, int x, int y, const QString& name)
    {
        // The tool has to be chosen for every item, because the designer falls back to the
        // selection tool after placing one.
        w.ToolButtons[size_t(tool)]->click();
        w.ImageMouseDown(Qt::LeftButton, x, y);
        TControl* made = item(w, name);
        EXPECT_NE(made, nullptr) << name.toStdString();
        // A failed placement is only recorded, not fatal here, so callers that use the result
        // check it for null.
        if (made)
            w.SelectControl(made);
        return made;
    }

    // Chooses the entry of that text in one of the action lists.
    static void choose(QComboBox* list, const QString& text)
    {
        // A missing entry ends only this helper, not the calling test, which then fails on its
        // later checks.
        const int i = list->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        list->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit list->activated(i);
    }

    // An empty list means that the item has no action.
    static QStringList actionOf(TFormPPDesignOne& w, const QString& name)
    {
        const std::optional<PanelAction> a = PanelActionOf(w.TreePanelPro, name);
        return a ? a->Values : QStringList();
    }

    // Item names in the order in which the action tree holds them, which is also used to check
    // where a new binding goes.
    static QStringList keys(const TTreeView* tree)
    {
        QStringList out;
        for (const PanelAction& a : PanelActions(tree))
            out << a.ItemName;
        return out;
    }

    // Closes and reopens the table so that the bytes come from the database and not from rows held
    // in memory. It also leaves the table on the main panel's row, ready for the next designer.
    QByteArray storedBlob()
    {
        // A posted row may come back elsewhere in the table's order.
        panels->Close();
        panels->Open();
        EXPECT_TRUE(LocatePanelByName(panels.get(), QStringLiteral("主面板")));
        return CurrentPanelBlob(panels.get());
    }

    // Nodes end in a colon and the component's name. Including the colon keeps a longer name with
    // the same ending from matching: "x:MenuPanelD" is found for MenuPanelD, "x:OldMenuPanelD" is
    // not.
    static QTreeWidgetItem* menuNode(TFormPPDesignOne& w, const QString& componentName)
    {
        for (QTreeWidgetItemIterator it(w.TreeViewMenu); *it; ++it)
            if ((*it)->text(0).endsWith(QLatin1Char(':') + componentName))
                return *it;
        return nullptr;
    }
};

}  // namespace

TEST_P(PanelDesigner, EachToolAndEveryActionSurviveSavingAndReopening)
{
    // Kept outside the block below, so the first designer is destroyed before the second one opens
    // on the same row.
    QByteArray first;
    {
        ScriptedDialogs d;
        // The answers are used in the order of the dialogs: first the panel's picture, then the
        // file for the fixed picture.
        d.expectOpenFile(dir.filePath(QStringLiteral("panel.bmp")));
        d.expectOpenFile(dir.filePath(QStringLiteral("fixed.bmp")));
        auto w = openDesigner();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("命令面板设计窗口"));
        EXPECT_EQ(w->TreeTemplate->topLevelItem(0)->text(0), QStringLiteral("仓库"));
        EXPECT_EQ(w->ComboBoxPanels->count(), 2);
        EXPECT_NE(menuNode(*w, QStringLiteral("MenuPanelD")), nullptr);

        w->SpeedButtonImage->click();
        // The panel takes the size of the loaded picture. All the positions used below lie within
        // these 40 by 30 pixels.
        EXPECT_EQ(w->PanelPP->Width(), 40);
        EXPECT_EQ(w->PanelPP->Height(), 30);
        TControl* area = place(*w, TFormPPDesignOne::NewBevel, 2, 2, QStringLiteral("DTBevel0"));
        TControl* label = place(*w, TFormPPDesignOne::Label, 20, 2, QStringLiteral("DTLabel0"));
        TControl* shape = place(*w, TFormPPDesignOne::Shape, 2, 15, QStringLiteral("DTShape0"));
        TControl* fixed = place(*w, TFormPPDesignOne::FixImage, 30, 20, QStringLiteral("DTImage0"));
        TControl* button = place(*w, TFormPPDesignOne::Button, 20, 25, QStringLiteral("DTButton0"));
        TControl* area2 = place(*w, TFormPPDesignOne::NewBevel, 35, 2, QStringLiteral("DTBevel1"));
        ASSERT_TRUE(area && label && shape && fixed && button && area2);
        EXPECT_EQ(w->CurrentTool(), TFormPPDesignOne::Select);
        EXPECT_EQ(FunctionAreaStyle(area), QStringLiteral("bsRaised"));
        EXPECT_EQ(FunctionAreaShape(area), QStringLiteral("bsBox"));
        EXPECT_EQ(label->Caption(), QStringLiteral("DTLabel0"));
        EXPECT_FALSE(label->Enabled());
        EXPECT_EQ(label->Left(), 20);
        // The fixed picture item got its image from the second scripted file while it was being
        // placed.
        EXPECT_FALSE(SubObject<TPicture>(fixed, QStringLiteral("Picture"))->IsEmpty());

        // One action of each kind, each bound through its page.
        w->SelectControl(area);
        // Actions go to the selected item, so each binding starts with SelectControl. Here type 0
        // needs only a node and is complete at once.
        w->RadioGroupFunctionClick(0);
        w->TreeTemplate->setCurrentItem(w->TreeTemplate->topLevelItem(0));
        w->TypeGroup->button(0)->click();
        w->SelectControl(label);
        w->TreeTemplate->setCurrentItem(w->TreeTemplate->topLevelItem(0)->child(0));
        w->TypeGroup->button(1)->click();
        // Type 1 also needs an object of the node, so nothing is stored until an entry of the work
        // item list is chosen.
        EXPECT_TRUE(actionOf(*w, QStringLiteral("DTLabel0")).isEmpty()) << "bound before an object is chosen";
        ASSERT_EQ(w->ComboBoxWorkItem->count(), 2);
        w->ComboBoxWorkItem->setCurrentIndex(1);
        emit w->ComboBoxWorkItem->activated(1);
        const struct {
            TControl* item;
            QComboBox* list;
            QString entry;
        } lists[] = {{shape, w->ComboBoxOptions, QStringLiteral("月末结转")},
                     {button, w->ComboBoxPanels, QStringLiteral("查询")},
                     {area2, w->ComboBoxDataExch, QStringLiteral("同步")}};
        // These three functions need only one list entry, and choosing it binds the action
        // straight away.
        for (const auto& l : lists) {
            w->SelectControl(l.item);
            choose(l.list, l.entry);
        }
        w->SelectControl(fixed);
        // For a menu action, making the node current is enough; no further signal is needed.
        w->TreeViewMenu->setCurrentItem(menuNode(*w, QStringLiteral("MenuPanelD")));

        // The first value is the function's number. Function 0 goes on with the node and the type,
        // so node 1 with type 0 gives 0, 1, 0.
        EXPECT_EQ(actionOf(*w, "DTBevel0"), (QStringList{"0", "1", "0"}));
        // Node 2 with type 1 has the chosen object's name as a fourth value. The other functions
        // store just their number and the chosen name.
        EXPECT_EQ(actionOf(*w, "DTLabel0"), (QStringList{"0", "2", "1", QStringLiteral("退货单")}));
        EXPECT_EQ(actionOf(*w, "DTShape0"), (QStringList{"1", QStringLiteral("月末结转")}));
        EXPECT_EQ(actionOf(*w, "DTButton0"), (QStringList{"2", QStringLiteral("查询")}));
        EXPECT_EQ(actionOf(*w, "DTBevel1"), (QStringList{"3", QStringLiteral("同步")}));
        EXPECT_EQ(actionOf(*w, "DTImage0"), (QStringList{"4", "MenuPanelD"}));
        // Each new binding is the first entry of the tree.
        EXPECT_EQ(keys(w->TreePanelPro),
                  (QStringList{"DTImage0", "DTBevel1", "DTButton0", "DTShape0", "DTLabel0", "DTBevel0"}));

        // Selecting an item shows its stored action.
        w->SelectControl(label);
        // The pane must be filled from the item's stored values, because the groups and lists
        // still show the choices made for other items.
        EXPECT_EQ(w->FunctionGroup->checkedId(), 0);
        EXPECT_EQ(w->TypeGroup->checkedId(), 1);
        EXPECT_EQ(w->ComboBoxWorkItem->currentText(), QStringLiteral("退货单"));
        EXPECT_EQ(TreeItemNodeId(w->TreeTemplate->currentItem()), 2);
        // Only the page of the item's own function is offered: page 0 is visible for function 0,
        // while page 4, used for menu actions, is hidden.
        EXPECT_TRUE(w->PageControlAreaSetup->isTabVisible(0));
        EXPECT_FALSE(w->PageControlAreaSetup->isTabVisible(4));
        w->SelectControl(fixed);
        EXPECT_EQ(w->FunctionGroup->checkedId(), 4);
        EXPECT_EQ(w->TreeViewMenu->currentItem(), menuNode(*w, QStringLiteral("MenuPanelD")));

        // See-through, threshold and semi-transparency.
        w->CheckBoxTrans->click();
        w->SpinEditColor->setValue(30);
        w->SpinEditAlpha->setValue(120);
        EXPECT_TRUE(SystemInfo.PanelModified);
        w->BitBtnSaveDesign->click();
        EXPECT_FALSE(SystemInfo.PanelModified);
        // Read back from the database, to be compared with the bytes of a second save.
        first = storedBlob();
        ASSERT_FALSE(first.isEmpty());
    }

    // Reopened, the panel holds what was saved and writes the same bytes.
    auto w = openDesigner();
    // Loading a stored panel fills the same controls that the user edits, but must not count as a
    // change.
    EXPECT_FALSE(SystemInfo.PanelModified);
    for (const char* name : {"DTBevel0", "DTLabel0", "DTShape0", "DTImage0", "DTButton0", "DTBevel1"})
        EXPECT_NE(item(*w, QString::fromLatin1(name)), nullptr) << name;
    // Items are disabled in the designer, and those read from a stored panel are no exception.
    EXPECT_FALSE(item(*w, QStringLiteral("DTBevel0"))->Enabled());
    EXPECT_EQ(PanelActions(w->TreePanelPro).size(), 6);
    EXPECT_TRUE(w->CheckBoxTrans->isChecked());
    EXPECT_EQ(w->SpinEditColor->value(), 30);
    EXPECT_EQ(w->SpinEditAlpha->value(), 120);
    EXPECT_EQ(w->PanelPP->Left(), 5);
    w->BitBtnSaveDesign->click();
    // Equal bytes show that loading and saving neither lose nor reorder anything, including the
    // order of the actions.
    EXPECT_EQ(storedBlob(), first);
    EXPECT_TRUE(w->StatusBar1->currentMessage().startsWith(QStringLiteral("已保存 "))) << "the save is signed";
    // Saving never adds rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [PanelPP]")).toInt(), 2);
}

TEST_P(PanelDesigner, DeletedItemsTakeTheirActionsAndTheFreedNameIsReused)
{
    auto w = openDesigner();
    // The two areas are 50 pixels wide and start at x 10 and x 80, so they do not overlap and each
    // press below hits just one.
    TControl* a0 = place(*w, TFormPPDesignOne::NewBevel, 10, 10, QStringLiteral("DTBevel0"));
    place(*w, TFormPPDesignOne::NewBevel, 80, 10, QStringLiteral("DTBevel1"));
    ASSERT_NE(a0, nullptr);
    // A press selects the first item in component order under it.
    w->ImageMouseDown(Qt::LeftButton, 85, 20);
    EXPECT_EQ(w->SelectedControl(), item(*w, QStringLiteral("DTBevel1")));
    w->ImageMouseDown(Qt::LeftButton, 30, 30);
    EXPECT_EQ(w->SelectedControl(), a0);
    choose(w->ComboBoxOptions, QStringLiteral("月末结转"));
    ASSERT_EQ(actionOf(*w, "DTBevel0"), (QStringList{"1", QStringLiteral("月末结转")}));
    // Deleting clears the selection too, so nothing goes on pointing at the freed item.
    w->CurControlDel->click();
    EXPECT_EQ(w->SelectedControl(), nullptr);
    EXPECT_TRUE(actionOf(*w, "DTBevel0").isEmpty());
    // The lowest free number is taken: DTBevel0 is used again although DTBevel1 still exists.
    TControl* again = place(*w, TFormPPDesignOne::NewBevel, 10, 40, QStringLiteral("DTBevel0"));
    ASSERT_NE(again, nullptr);
    // Actions are found by item name, so one left behind by the deleted item would now belong to
    // the new one.
    EXPECT_TRUE(actionOf(*w, "DTBevel0").isEmpty());

    // A copy of a label keeps its look under the next free name, 2 pixels on.
    TControl* label = place(*w, TFormPPDesignOne::Label, 10, 70, QStringLiteral("DTLabel0"));
    // A property changed after placing shows that the copy takes the label's current state and not
    // that of a fresh label.
    SetPropValue(label, QStringLiteral("WordWrap"), true);
    w->SpeedButtonControlCopy->click();
    TControl* copy = item(*w, QStringLiteral("DTLabel1"));
    ASSERT_NE(copy, nullptr);
    // Only the component's name is new; the caption is copied and still reads DTLabel0.
    EXPECT_EQ(copy->Caption(), QStringLiteral("DTLabel0"));
    EXPECT_EQ(copy->Left(), label->Left() + 2);
    EXPECT_TRUE(GetPropValue(copy, QStringLiteral("WordWrap")).toBool());
    // Function areas are not copied.
    w->SelectControl(again);
    w->SpeedButtonControlCopy->click();
    // DTBevel0 and DTBevel1 are taken, so a copy would have been called DTBevel2.
    EXPECT_EQ(item(*w, QStringLiteral("DTBevel2")), nullptr);

    // Clearing frees every item and every action.
    w->SelectControl(again);
    choose(w->ComboBoxPanels, QStringLiteral("查询"));
    w->BitBtnClearDesign->click();
    // The panel's background picture control is not one of the counted components and survives the
    // clearing.
    EXPECT_EQ(w->PanelPP->ComponentCount(), 0);
    EXPECT_EQ(w->TreePanelPro->Items()->Count(), 0);
    EXPECT_NE(w->Image, nullptr);
}

TEST_P(PanelDesigner, PropertyPaneEditsTheSelectedItem)
{
    auto w = openDesigner();
    TControl* area = place(*w, TFormPPDesignOne::NewBevel, 10, 10, QStringLiteral("DTBevel0"));
    ASSERT_NE(area, nullptr);
    // The rows offered depend on the kind of item. The window is not shown in this test, so
    // isHidden is asked; isVisible would be false for every row.
    EXPECT_FALSE(w->EditHint->isHidden());
    EXPECT_FALSE(w->ComboBoxHideBox->isHidden());
    EXPECT_TRUE(w->MaskEditCaption->isHidden());
    const int width = area->Width();
    // The cases build on each other: each expected rectangle includes the changes of the rows
    // before it, such as the left edge at 30 from the first.
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
        DesignBounds bounds;
    } cases[] = {
        {w->MaskEditLeft, "30", "30", {30, 10, width, area->Height()}},
        {w->MaskEditWidth, "x", "50", {30, 10, width, area->Height()}},   // the width stays
        {w->MaskEditHeight, "4a", "50", {30, 10, width, 50}},             // the height takes 50
        {w->MaskEditTop, " 12 ", " 12 ", {30, 12, width, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->setText(QString::fromLatin1(c.typed));
        // setText clears the modified mark and does not emit editingFinished, so both are supplied
        // here to act like typing followed by leaving the field.
        c.edit->setModified(true);
        emit c.edit->editingFinished();
        // Text that is not a number is replaced by 50 in the field, whereas " 12 " is read as 12
        // and stays as typed.
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(BoundsOf(area), c.bounds);
    }
    w->ComboBoxHideBox->setCurrentIndex(1);
    emit w->ComboBoxHideBox->activated(1);
    EXPECT_EQ(FunctionAreaShape(area), QStringLiteral("bsSpacer"));
    w->EditHint->setText(QStringLiteral("停用"));
    // textEdited is emitted only for typing, not for setText.
    emit w->EditHint->textEdited(QStringLiteral("停用"));
    EXPECT_EQ(area->Hint(), QStringLiteral("停用"));

    // A label's transparency is the one change that does not mark the design.
    TControl* label = place(*w, TFormPPDesignOne::Label, 60, 60, QStringLiteral("DTLabel0"));
    // Saving clears the mark left by the earlier edits, so the next check shows the effect of the
    // transparency row alone.
    w->BitBtnSaveDesign->click();
    ASSERT_FALSE(SystemInfo.PanelModified);
    w->ComboBoxTransparent->setCurrentIndex(1);
    emit w->ComboBoxTransparent->activated(1);
    EXPECT_TRUE(GetPropValue(label, QStringLiteral("Transparent")).toBool());
    EXPECT_FALSE(SystemInfo.PanelModified);
    // The counterpart: another property of the same label does mark the design.
    w->ComboBoxAlignment->setCurrentIndex(2);
    emit w->ComboBoxAlignment->activated(2);
    EXPECT_EQ(GetPropValue(label, QStringLiteral("Alignment")).toInt(), 2);
    EXPECT_TRUE(SystemInfo.PanelModified);

    // A shape's rows set its enumerations by list position; a label takes a background colour.
    TControl* shape = place(*w, TFormPPDesignOne::Shape, 100, 10, QStringLiteral("DTShape0"));
    EXPECT_FALSE(w->ComboBoxShape->isHidden());
    // isVisibleTo answers as if the window were shown, so it also takes the row's parents into
    // account.
    EXPECT_TRUE(w->EditHint->isVisibleTo(w.get()));
    const struct {
        QComboBox* list;
        int position;
        const char* property;
    } shapeRows[] = {{w->ComboBoxShape, 4, "Shape"}, {w->ComboBoxBrushStyle, 1, "Brush.Style"},
                     {w->ComboBoxPenMode, 15, "Pen.Mode"}, {w->ComboBoxPenStyle, 6, "Pen.Style"}};
    // The position is the value itself: entry 15 of the pen mode list must give Pen.Mode 15, so
    // these lists must not be reordered.
    for (const auto& r : shapeRows) {
        r.list->setCurrentIndex(r.position);
        emit r.list->activated(r.position);
        EXPECT_EQ(GetPropValue(shape, QLatin1String(r.property)).toInt(), r.position) << r.property;
    }
    {
        ScriptedDialogs colors;
        colors.expectColor(QColor(1, 2, 3));
        w->SelectControl(label);
        w->ButtonColor->click();
        // Red is in the lowest byte, then green, then blue: 1 + 2 * 256 + 3 * 65536 = 197121.
        EXPECT_EQ(GetPropValue(label, QStringLiteral("Color")).toInt(), 1 | (2 << 8) | (3 << 16));
    }
    // The list is filled when it drops down, so the handler is called before the entries are
    // counted: one area, one label and one shape.
    w->ComboBoxSelectObjectDropDown();
    ASSERT_EQ(w->ComboBoxSelectObject->count(), 3);

    // Choosing an object by name selects it.
    w->ComboBoxSelectObject->setCurrentIndex(0);
    emit w->ComboBoxSelectObject->activated(0);
    // The first entry is the area, which was placed first.
    EXPECT_EQ(w->SelectedControl(), area);
}

TEST_P(PanelDesigner, DraggingAnItemMovesItWhileAPressThatOnlySelectsChangesNothing)
{
    auto w = openDesigner();
    TControl* area = place(*w, TFormPPDesignOne::NewBevel, 10, 10, QStringLiteral("DTBevel0"));
    ASSERT_NE(area, nullptr);
    // Placing the item marked the design as changed; saving resets that, so the checks below see
    // only the effect of the mouse.
    w->BitBtnSaveDesign->click();
    ASSERT_FALSE(SystemInfo.PanelModified);
    QWidget* view = w->Surface->ContainerView(w->PanelPP);
    ASSERT_NE(view, nullptr);
    // Sends the release straight to the panel's view, as the end of a press begun with
    // ImageMouseDown.
    auto release = [view](QPoint local) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(local), QPointF(view->mapToGlobal(local)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    w->ImageMouseDown(Qt::LeftButton, 20, 20);
    release({20, 20});
    // Press and release at the same point select the item but neither move it nor mark the design.
    EXPECT_EQ(BoundsOf(area), (DesignBounds{10, 10, 50, 50}));
    EXPECT_FALSE(SystemInfo.PanelModified);
    w->ImageMouseDown(Qt::LeftButton, 20, 20);
    release({25, 27});
    // From (20, 20) to (25, 27) is 5 right and 7 down, so (10, 10) becomes (15, 17) and the size
    // stays.
    EXPECT_EQ(BoundsOf(area), (DesignBounds{15, 17, 50, 50}));
    EXPECT_TRUE(SystemInfo.PanelModified);
    // The grips follow the item. Its corner is at (15 + 50, 17 + 50) = (65, 67), and the grip
    // starts 3 pixels left of and above it.
    EXPECT_EQ(w->Surface->Grip(DesignGrip::RightBottom)->pos(), QPoint(62, 64));
    EXPECT_EQ(w->MaskEditLeft->text(), QStringLiteral("15"));

    // The right grip dragged 10 pixels widens the item by 10.
    w->BitBtnSaveDesign->click();
    QWidget* grip = w->Surface->Grip(DesignGrip::Right);
    ASSERT_NE(grip, nullptr);
    // The global position is worked out anew for each event, since the grip can move during the
    // drag.
    auto send = [grip](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(grip->mapToGlobal(local)), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &e);
    };
    send(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
    send(QEvent::MouseMove, {10, 3}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton);
    // The width grows from 50 to 60, by the x of 10 in the move event; the left edge and the
    // height stay.
    EXPECT_EQ(BoundsOf(area), (DesignBounds{15, 17, 60, 50}));
    EXPECT_TRUE(SystemInfo.PanelModified);
    EXPECT_EQ(w->MaskEditWidth->text(), QStringLiteral("60"));
}

TEST_P(PanelDesigner, SeeThroughColourIsPickedFromThePicture)
{
    ScriptedDialogs d;
    d.expectOpenFile(dir.filePath(QStringLiteral("panel.bmp")));
    auto w = openDesigner();
    w->SpeedButtonImage->click();
    EXPECT_FALSE(w->ShapeColor->isEnabled());
    w->CheckBoxTrans->click();
    EXPECT_TRUE(PanelSeeThroughOn(w->Image));
    EXPECT_TRUE(w->ShapeColor->isEnabled());
    // A threshold set before the colour is picked, to check later that switching see-through off
    // does not lose it.
    w->SpinEditColor->setValue(25);
    w->MenuPickColor->trigger();
    EXPECT_TRUE(w->PickingColor());
    w->ImageMouseMove(7, 9);
    // In picking mode the press takes the colour under it and ends the mode instead of placing or
    // selecting.
    w->ImageMouseDown(Qt::LeftButton, 7, 9);
    EXPECT_FALSE(w->PickingColor());
    // The picked pixel is (250, 1, 2), stored with red lowest: 250 + 256 + 131072 = 131578.
    EXPECT_EQ(PanelSeeThroughColor(w->Image), qint32(250 | (1 << 8) | (2 << 16)));
    // Turning see-through off keeps the colour and the threshold.
    w->CheckBoxTrans->click();
    EXPECT_FALSE(PanelSeeThroughOn(w->Image));
    EXPECT_EQ(PanelSeeThroughColor(w->Image), qint32(250 | (1 << 8) | (2 << 16)));
    EXPECT_EQ(PanelSeeThroughThreshold(w->Image), 25);
    EXPECT_FALSE(w->SpinEditColor->isEnabled());
    // Nothing is placed by the press that picked the colour.
    EXPECT_EQ(w->PanelPP->ComponentCount(), 0);
}

TEST_P(PanelDesigner, PictureCommandsLoadExportAndCancel)
{
    ScriptedDialogs d;
    // Answers are used strictly in this order, and an empty name stands for a cancelled dialog.
    // Adding a step that opens a dialog means adding its answer at the same place.
    d.expectOpenFile(dir.filePath(QStringLiteral("panel.bmp")));
    d.expectOpenFile(QString());  // the fixed picture's file: cancelled
    d.expectSaveFile(dir.filePath(QStringLiteral("PanelImage")));
    d.expectOpenFile(QString());  // the panel picture: cancelled
    auto w = openDesigner();
    w->SpeedButtonImage->click();
    const QByteArray bytes = SubObject<TPicture>(w->Image, QStringLiteral("Picture"))->FileBytes();
    ASSERT_FALSE(bytes.isEmpty());

    // A fixed picture whose file is not chosen is not placed.
    w->ToolButtons[TFormPPDesignOne::FixImage]->click();
    w->ImageMouseDown(Qt::LeftButton, 5, 5);
    EXPECT_EQ(w->PanelPP->ComponentCount(), 0);
    // The tool is given up even when the placement was cancelled.
    EXPECT_EQ(w->CurrentTool(), TFormPPDesignOne::Select);

    // The picture is exported in its own format under the name given, ".Jpg" added.
    w->BitBtnImageExport->click();
    // Index 2 is the third dialog, after the panel's picture and the cancelled fixed picture.
    EXPECT_EQ(d.asked[2].text, QStringLiteral("导出图形"));
    EXPECT_EQ(d.asked[2].file.filter, QStringLiteral("*.Jpg|*.Jpg"));
    EXPECT_EQ(d.asked[2].file.initialDir, dir.path());
    QFile exported(dir.filePath(QStringLiteral("PanelImage.Jpg")));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The bytes are written unchanged, so the file still holds the loaded BMP in spite of its
    // suffix.
    EXPECT_EQ(exported.readAll(), bytes);

    // Cancelling the panel picture removes it; the panel keeps its size.
    w->SpeedButtonImage->click();
    EXPECT_TRUE(SubObject<TPicture>(w->Image, QStringLiteral("Picture"))->IsEmpty());
    EXPECT_EQ(w->PanelPP->Width(), 40);
}

TEST_P(PanelDesigner, ClosingAsksOnlyAfterChangesAndNoDiscardsThem)
{
    {
        auto w = openDesigner();
        place(*w, TFormPPDesignOne::Label, 5, 5, QStringLiteral("DTLabel0"));
        // Each window lives in its own block, so it is gone before the next one opens on the same
        // table row.
        w->BitBtnSaveDesign->click();
    }
    const QByteArray saved = storedBlob();
    ASSERT_FALSE(saved.isEmpty());

    {
        // No change: nothing is asked.
        ScriptedDialogs d;
        auto w = openDesigner();
        // FormClose is called directly. With no answers scripted, an empty list of asked dialogs
        // shows that it closed silently.
        w->FormClose();
        EXPECT_TRUE(d.asked.isEmpty());
    }
    {
        // A function chosen without a selected item changes nothing.
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("没有选定热点区"), IDOK, QStringLiteral("请选择热点区"));
        auto w = openDesigner();
        w->FunctionGroup->button(2)->click();
        EXPECT_EQ(d.messages(), QStringList{QStringLiteral("没有选定热点区")});
        // The clicked button is released again, so the group does not show a function that no item
        // has.
        EXPECT_EQ(w->FunctionGroup->checkedId(), -1);
        EXPECT_FALSE(SystemInfo.PanelModified);
    }
    {
        // Binding an action is a change: closing asks, and No keeps the stored panel.
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("是否将面板改动保存?"), IDNO);
        auto w = openDesigner();
        w->SelectControl(item(*w, QStringLiteral("DTLabel0")));
        choose(w->ComboBoxPanels, QStringLiteral("查询"));
        EXPECT_TRUE(SystemInfo.PanelModified);
        w->FormClose();
        EXPECT_EQ(d.messages(), QStringList{QStringLiteral("是否将面板改动保存?")});
        // Answering No clears the mark as well, so the discarded change does not follow into the
        // next window.
        EXPECT_FALSE(SystemInfo.PanelModified);
    }
    // Read from the database again: the dropped binding must not have reached the stored row.
    EXPECT_EQ(storedBlob(), saved);
    {
        // Yes saves.
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("是否将面板改动保存?"), IDYES);
        auto w = openDesigner();
        place(*w, TFormPPDesignOne::Button, 30, 30, QStringLiteral("DTButton0"));
        w->FormClose();
    }
    auto w = openDesigner();
    // The button can only come from the stored row, so answering Yes really saved it.
    EXPECT_NE(item(*w, QStringLiteral("DTButton0")), nullptr);
}

// Runs every PanelDesigner test once per backend, including the one defined further down, because
// GoogleTest expands the parameters when the program starts.
INSTANTIATE_TEST_SUITE_P(Backends, PanelDesigner, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

// Pure name rules, checked without a library or a window.
TEST(PanelDesignRules, NamesMenuNamesAndExportFiles)
{
    EXPECT_EQ(PanelMenuNodeName(QStringLiteral("工具(&O):MenuTools")), QStringLiteral("MenuTools"));
    // The name is what follows the last colon, so a caption may contain colons itself.
    EXPECT_EQ(PanelMenuNodeName(QStringLiteral("a:b:MenuX")), QStringLiteral("MenuX"));
    EXPECT_EQ(PanelExportFileName(QStringLiteral("/d/PanelImage"), QStringLiteral("/x")), QStringLiteral("/d/PanelImage.Jpg"));
    // A suffix that is already there is kept; .Jpg is added only to a name without one.
    EXPECT_EQ(PanelExportFileName(QStringLiteral("/d/pic.png"), QStringLiteral("/x")), QStringLiteral("/d/pic.png"));
    // The second argument is the folder for a name without a path; in the cases above the full
    // path wins.
    EXPECT_EQ(PanelExportFileName(QStringLiteral("PanelImage"), QStringLiteral("/x")), QStringLiteral("/x/PanelImage.Jpg"));
}

// Enter in a property row applies it, in the command-panel designer as in the
// others, and goes no further: the window stays open.
TEST_P(PanelDesigner, EnterAppliesAPropertyRowAndGoesNoFurther)
{
    auto w = openDesigner();
    // The other tests leave the window unshown, but whether Enter closes it can only be seen on an
    // open one.
    w->show();
    TControl* label = place(*w, TFormPPDesignOne::Label, 20, 20, QStringLiteral("DTLabel0"));
    ASSERT_NE(label, nullptr);
    // Each row has its edit, the text to type and a function that reads the label itself, so the
    // check sees the applied value and not just the field's text.
    ExpectEnterAppliesRows(*w, {
        {w->MaskEditLeft, "33", [&] { return QString::number(label->Left()); }},
        {w->MaskEditCaption, "Name1", [&] { return label->Caption(); }},
        {w->EditHint, "Hint1", [&] { return label->Hint(); }},
    });
}
