// The input-form designer on a real library: placing every tool with the
// mouse, selecting, dragging and resizing, copying, deleting, stacking,
// binding through the property panel, saving and reopening, building the
// input window from the design, and the closing question.
#include "designer_fixture.h"

#include "inputdesign/form_exe_info.h"
#include "inputdesign/input_design_dialogs.h"
#include "inputdesign/input_design_store.h"
#include "platform/components/ole_container.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "reports/report_blob.h"
#include "core/sql_store.h"
#include "reports/report_designer.h"

#include <QApplication>
#include <QScrollBar>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// The designer asks this when it closes with unsaved changes. Tests that leave changes behind hand
// it to withDesigner together with the answer to give, IDNO to drop the design or IDYES to store
// it. A session that ends with a save passes no answer, because nothing is left to ask about.
const QString kSaveQuestion = QStringLiteral("最新变动尚未保存,是否保存?");

// Reads a property by name and converts it to a boolean, so the checks below need no cast to the
// concrete control class.
bool flagOf(const TControl* c, const char* prop)
{
    return GetPropValue(c, prop).toBool();
}

}  // namespace

// The tools are tried one after another on the same panel. Each row of the table gives the class a
// tool must create and how that control starts out. The properties particular to some tools are
// checked once the loop is done, by looking the controls up under the names they were given.
TEST_F(DesignerFixture, EveryToolPlacesItsControlWhereTheSurfaceWasClicked)
{
    using T = InputDesignTool;
    // Placing a fixed image asks for a picture file, so a small real one is written first. Its
    // pixels are never filled in, because the test only checks that the control ends up with a
    // picture that is not empty.
    const QString picture = exeFile("logo.png");
    QImage(8, 6, QImage::Format_RGB32).save(picture);
    // One row per tool. The class name serves twice, as the expected ClassName and as the middle
    // part of the expected component name.
    struct Case {
        T tool;
        const char* cls;
        bool bound;         // starts on DocSource
        bool namedCaption;  // shows its name as its caption
    } cases[] = {
        {T::Label, "TLabel", false, true},          {T::Shape, "TShape", false, false},
        {T::DataLabel, "TDBText", true, false},     {T::Edit, "TDBEdit", true, false},
        {T::Memo, "TDBMemo", true, false},          {T::RichText, "TDBRichEdit", true, false},
        {T::CheckBox, "TDBCheckBox", true, true},   {T::ComboBox, "TDBComboBox", true, false},
        {T::LookupComboBox, "TDBLookupComboBox", true, false}, {T::Grid, "TDBGridEh", false, false},
        {T::Image, "TDBImage", true, false},        {T::ImageEx, "TDBImageEx", true, false},
        {T::PathImage, "TDBEditImage", true, false}, {T::FixedImage, "TImage", false, false},
        {T::OleDocument, "TOleContainer", false, false}, {T::Navigator, "TDBNavigator", true, false},
        {T::Button, "TButton", false, true},
    };
    withDesigner(
        [&](TFormInputDesign& w) {
            // Opening the designer must not count as a change. Without this check, the flag tested
            // after the loop could have been raised before a single control was placed.
            EXPECT_FALSE(SystemInfo.DesignModified);
            int x = 5;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.cls);
                // The points step right by 23 while the height wraps within 40 pixels, so no two
                // controls share a corner. The first is at (5, 12), the second at (28, 35) and the
                // third at (51, 18), since 51 % 40 is 11.
                const QPoint at(x, 7 + x % 40);
                x += 23;
                // Only the fixed image opens a file dialog. The script for it lives on the heap so
                // that it can be created for that one tool and ended right after the placement,
                // before the checks start.
                std::unique_ptr<ScriptedDialogs> pictureDialog;
                if (c.tool == T::FixedImage) {
                    pictureDialog = std::make_unique<ScriptedDialogs>();
                    pictureDialog->expectOpenFile(picture);
                }
                TControl* made = place(w, c.tool, w.PanelInputDesign, at);
                pictureDialog.reset();
                ASSERT_NE(made, nullptr);
                EXPECT_EQ(made->ClassName(), QLatin1String(c.cls));
                // A name is "D", the surface's name, the class and a number, as in
                // DPanelInputDesignTLabel0. The number is counted per class, and no class occurs
                // twice in the table, so every name here ends in 0 although the panel keeps
                // filling up.
                EXPECT_EQ(made->Name(), QStringLiteral("DPanelInputDesign") + QLatin1String(c.cls) + "0");
                EXPECT_EQ(made->Parent(), w.PanelInputDesign);
                EXPECT_EQ(QPoint(made->Left(), made->Top()), at);
                // Controls on the design surface stay disabled. The input window built from the
                // design enables them again, which the test on both engines checks.
                EXPECT_FALSE(made->Enabled());
                if (c.namedCaption) {
                    EXPECT_EQ(made->Caption(), made->Name());
                }
                if (c.bound) {
                    EXPECT_EQ(DesignControlDataSource(made), DataMdl->DocSource);
                }
                // A tool serves for one placement. Afterwards the select tool is active again and
                // its button is down, so a second click on the surface would not place another
                // control.
                EXPECT_EQ(w.CurrentTool(), T::Select);
                EXPECT_TRUE(w.ButtonSelect->isChecked());
                EXPECT_EQ(w.SelectedControl(), nullptr);  // a new control is not selected
            }
            // A placed control marks the design and the library as changed. The design flag is the
            // one the closing question depends on.
            EXPECT_TRUE(SystemInfo.DesignModified && SystemInfo.LibModified);
            // Initial properties of the tools that set some.
            auto made = [&](const char* name) {
                return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(name)));
            };
            EXPECT_TRUE(flagOf(made("DPanelInputDesignTLabel0"), "Transparent"));
            EXPECT_FALSE(flagOf(made("DPanelInputDesignTDBText0"), "AutoSize"));
            EXPECT_TRUE(flagOf(made("DPanelInputDesignTDBEdit0"), "AutoSelect"));
            TControl* image = made("DPanelInputDesignTDBImage0");
            EXPECT_TRUE(flagOf(image, "Center") && flagOf(image, "Stretch") && !flagOf(image, "QuickDraw"));
            EXPECT_TRUE(flagOf(made("DPanelInputDesignTDBImageEx0"), "ShrinkToFit"));
            TControl* grid = made("DPanelInputDesignTDBGridEh0");
            EXPECT_TRUE(flagOf(grid, "Flat") && flagOf(grid, "DrawMemoText"));
            EXPECT_TRUE(GetPropValue(grid, "Options").toUInt() & 0x3);  // editing, always show the editor
            EXPECT_FALSE(flagOf(made("DPanelInputDesignTOleContainer0"), "AllowInPlace"));
            TControl* nav = made("DPanelInputDesignTDBNavigator0");
            EXPECT_TRUE(flagOf(nav, "ShowHint"));
            // Index 9 is the tenth and last button of the navigator. QStringList::value returns an
            // empty string beyond the end, so a list that is too short fails the comparison
            // instead of reading out of range.
            EXPECT_EQ(GetPropValue(nav, "Hints.Strings").toStringList().value(9), QStringLiteral("刷新数据"));
            TControl* fixed = made("DPanelInputDesignTImage0");
            EXPECT_FALSE(SubObject<TPicture>(fixed, "Picture")->IsEmpty());
            EXPECT_TRUE(flagOf(fixed, "Center"));

            // A cancelled picture dialog leaves nothing behind.
            const int count = w.PanelInputDesign->ComponentCount();
            {
                // An empty file name is how the script plays a cancelled file dialog. The
                // component count is compared as well as the returned pointer, because a control
                // could be created first and then left behind on the panel.
                ScriptedDialogs d;
                d.expectOpenFile(QString());
                EXPECT_EQ(place(w, T::FixedImage, w.PanelInputDesign, QPoint(300, 200)), nullptr);
            }
            EXPECT_EQ(w.PanelInputDesign->ComponentCount(), count);
            EXPECT_EQ(w.CurrentTool(), T::Select);
        },
        {{kSaveQuestion, IDNO}});
}

// A label shows its long name and is as wide as it; placed just left of an
// edit it would cover, it goes below the edit instead.
TEST_F(DesignerFixture, ANewLabelIsNamedAfterItselfAndCoversNoNeighbour)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(80, 10));
            ASSERT_NE(edit, nullptr);
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(20, 12));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Caption(), label->Name());
            EXPECT_EQ(label->Left(), 20);
            // This establishes that the label would really reach the edit. It starts at 20 and the
            // edit at 80, and their heights overlap at 12 and 10. If the label were narrower than
            // 60 pixels, the intersection check below would pass without the label having been
            // moved.
            EXPECT_GT(label->Left() + label->Width(), edit->Left());  // as wide as its name
            const QRect l(label->Left(), label->Top(), label->Width(), label->Height());
            const QRect e(edit->Left(), edit->Top(), edit->Width(), edit->Height());
            EXPECT_FALSE(l.intersects(e));
            // A label alone keeps the place it was put.
            TControl* alone = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(20, 200));
            ASSERT_NE(alone, nullptr);
            // The edit is far above at 10, so nothing is in the way here. Together with the case
            // above, this shows that the label moves because of a neighbour and not on every
            // placement.
            EXPECT_EQ(alone->Top(), 200);
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
}

// The property pane shows its values whole: the value column is wide enough
// for a name, and the navigator's button list shows every button. "保存"
// says in the window's status bar that it saved; a refused save says nothing.
TEST_F(DesignerFixture, ThePaneShowsValuesWholeAndASaveIsSigned)
{
    withDesigner([&](TFormInputDesign& w) {
        TControl* nav = place(w, InputDesignTool::Navigator, w.PanelInputDesign, QPoint(20, 20));
        ASSERT_NE(nav, nullptr);
        select(w, nav);
        // The pane shows the rows of the selected class, and the layout may settle only when
        // events are handled. The sizes below are therefore measured after the event queue has
        // been worked off.
        QCoreApplication::processEvents();
        QListWidget* buttons = w.CheckListBoxDBNavigator;
        ASSERT_FALSE(buttons->isHidden());
        EXPECT_GE(buttons->width(), 150);
        EXPECT_GE(w.MaskEditLeft->width(), 150);
        ASSERT_EQ(buttons->count(), 10);
        // The last entry must end inside the viewport, and a scroll bar maximum of 0 means there
        // is nothing to scroll to. Together they show that the ten buttons are visible at once.
        EXPECT_LE(buttons->visualItemRect(buttons->item(9)).bottom(), buttons->viewport()->height());
        EXPECT_EQ(buttons->verticalScrollBar()->maximum(), 0);

        // The bar is checked to be empty first, so the message found after the click can only come
        // from the save.
        EXPECT_TRUE(w.StatusBar1->currentMessage().isEmpty());
        w.BitBtnSaveDesign->click();
        EXPECT_TRUE(w.StatusBar1->currentMessage().startsWith(QStringLiteral("已保存 ")));
    });
}

// Enter in a property row applies it, as in the other designers, and goes no
// further: the window stays open.
TEST_F(DesignerFixture, EnterAppliesAPropertyRowAndGoesNoFurther)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(20, 20));
            ASSERT_NE(label, nullptr);
            select(w, label);
            // Each row gives an editor, the text to type and a reader for the result. The readers
            // ask the label itself and not the editor, so a row that merely keeps the typed text
            // would not pass.
            ExpectEnterAppliesRows(w, {
                {w.MaskEditLeft, "33", [&] { return QString::number(label->Left()); }},
                {w.MaskEditCaption, "Name1", [&] { return label->Caption(); }},
                {w.MaskEditWidth, "120", [&] { return QString::number(label->Width()); }},
            });
        },
        {{QStringLiteral("最新变动尚未保存,是否保存?"), IDNO}});
}

TEST_F(DesignerFixture, TheControlGridTabPagesAndAWebPageHaveTheirOwnRules)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TDBCtrlGrid* grid = w.DBCtrlGridDocTable;
            // The control grid needs a size and must be visible before it can take a click. The
            // event round lets its widget appear, because the placement below goes through the
            // mouse.
            grid->SetBounds(10, 10, 465, 99);
            grid->SetVisible(true);
            QCoreApplication::processEvents();
            TControl* label = place(w, InputDesignTool::Label, grid, QPoint(8, 9));
            ASSERT_NE(label, nullptr);
            // Inside the control grid the owner and the parent differ. The grid owns the control
            // and gives it the middle part of its name, while the control sits on the grid's inner
            // panel, and its position is relative to that panel.
            EXPECT_EQ(label->Name(), "DDBCtrlGridDocTableTLabel0");
            EXPECT_EQ(label->Owner(), grid);
            EXPECT_EQ(label->Parent(), grid->Panel());
            EXPECT_EQ(QPoint(label->Left(), label->Top()), QPoint(8, 9));

            // These tools are turned down with a message of their own when they are used in the
            // control grid. The texts are UTF-8 literals, hence the conversion with fromUtf8
            // before they are compared.
            struct Refusal {
                InputDesignTool tool;
                const char* text;
            } refusals[] = {{InputDesignTool::PathImage, "路径图形不能在多页记录中使用"},
                            {InputDesignTool::RichText, "Rich文本不能在多页记录中使用"},
                            {InputDesignTool::Button, "功能按钮不能在多页记录中使用"}};
            // After the message no control exists and the select tool is back. The plain grid
            // tool, tried next, behaves differently: it gives no message and stays chosen.
            for (const Refusal& r : refusals) {
                ScriptedDialogs d;
                d.expectMessage(QString::fromUtf8(r.text), IDOK, QStringLiteral("多页记录"));
                EXPECT_EQ(place(w, r.tool, grid, QPoint(40, 40)), nullptr) << r.text;
                EXPECT_EQ(w.CurrentTool(), InputDesignTool::Select);
            }
            // The grid tool does nothing in the control grid and stays down.
            EXPECT_EQ(place(w, InputDesignTool::Grid, grid, QPoint(40, 40)), nullptr);
            EXPECT_EQ(w.CurrentTool(), InputDesignTool::Grid);
            // The grid tool is still down after its ignored click, so it is released by hand
            // before the tab page is tried.
            w.ButtonSelect->click();

            // A tab page: owned by the page control, placed on the page, named after it.
            TControl* page = addPage(w, "TabSheet1");
            TControl* onPage = place(w, InputDesignTool::Edit, page, QPoint(12, 14));
            ASSERT_NE(onPage, nullptr);
            EXPECT_EQ(onPage->Name(), "DTabSheet1TDBEdit0");
            EXPECT_EQ(onPage->Owner(), w.PageControlInput);
            EXPECT_EQ(onPage->Parent(), page);
            TControl* button = place(w, InputDesignTool::Button, page, QPoint(60, 14));
            ASSERT_NE(button, nullptr);
            // A click on the page selects its control; the page control's tabs still switch pages.
            select(w, onPage);
            EXPECT_EQ(w.SelectedControl(), onPage);
            // The grips are children of the view that holds the selected control, here the page
            // and not the panel. Their positions are then in the same coordinates as the control's
            // Left and Top.
            EXPECT_EQ(w.Surface->Grip(DesignGrip::LeftTop)->parentWidget(), w.Surface->ViewOf(page));
            // The selected-object list finds a page's controls by name.
            w.ComboBoxSelectObject->showPopup();
            w.ComboBoxSelectObject->hidePopup();
            choose(w.ComboBoxSelectObject, "DTabSheet1TButton0");
            // The button was placed but never selected, so both the selection and the position row
            // showing 60 must come from the choice in the list.
            EXPECT_EQ(w.SelectedControl(), button);
            EXPECT_EQ(w.MaskEditLeft->text(), "60");

            // A surface showing a web page: labels become static texts; shapes,
            // data labels and edits are refused when chosen.
            DesignWebBrowser(w.PanelInputDesign, true);
            QCoreApplication::processEvents();
            TControl* text = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(300, 200));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->ClassName(), "TStaticText");
            EXPECT_EQ(text->Name(), "DPanelInputDesignTStaticText0");
            // The refusal comes as soon as the tool button is clicked, before the surface is
            // touched. That is why this loop clicks the tool button itself and does not go through
            // place. The chosen tool falls back to select.
            for (InputDesignTool tool : {InputDesignTool::Shape, InputDesignTool::DataLabel, InputDesignTool::Edit}) {
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("不能在网页上设置该项目"), IDOK, QStringLiteral("增加图形控件"));
                w.ToolButton(tool)->click();
                EXPECT_EQ(w.CurrentTool(), InputDesignTool::Select);
            }
            // Its copy is a label.
            select(w, text);
            w.SpeedButtonControlCopy->click();
            // The earlier labels went to the control grid, so number 0 is still free for a TLabel
            // on this panel. Had the copy kept the class of its original, it would be a
            // TStaticText and this name would not exist.
            EXPECT_NE(w.PanelInputDesign->FindComponent("DPanelInputDesignTLabel0"), nullptr);
        },
        {{kSaveQuestion, IDNO}});
}

// One edit is followed through the whole test, so each expected rectangle builds on the step
// before it. When a step is inserted, the numbers after it have to be worked out again. The label
// serves as a second control to switch to at the end.
TEST_F(DesignerFixture, APressSelectsAndDragsTheOutlineAndTheGripsResize)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(40, 30));
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(200, 100));
            ASSERT_TRUE(edit && label);
            const DesignBounds placed = BoundsOf(edit);

            // A click exactly on the right-bottom corner selects it; the grips sit around it.
            click(viewOf(w, w.PanelInputDesign), QPoint(placed.Left + placed.Width, placed.Top + placed.Height));
            // The clicked point is Left + Width, Top + Height. The control's own pixels end one
            // short of that on both axes, so the test for a hit must include the far edges.
            EXPECT_EQ(w.SelectedControl(), edit);
            for (int g = 0; g < DesignGripCount; ++g) {
                QWidget* grip = w.Surface->Grip(DesignGrip(g));
                EXPECT_TRUE(grip->isVisible());
                EXPECT_EQ(grip->pos(), DesignGripPosition(placed, DesignGrip(g)));
                EXPECT_EQ(grip->size(), QSize(6, 6));
            }
            EXPECT_EQ(w.MaskEditLeft->text(), "40");
            EXPECT_EQ(w.ComboBoxSelectObject->currentText(), edit->Name());

            // A click on empty space keeps the selection and its grips.
            click(viewOf(w, w.PanelInputDesign), QPoint(400, 250));
            EXPECT_EQ(w.SelectedControl(), edit);
            EXPECT_TRUE(w.Surface->GripsVisible());

            // Dragging moves the outline; the control takes its place on release.
            QWidget* view = w.Surface->ViewOf(edit);
            // The press is at (3, 3) inside the edit's own view, and the distances below are
            // measured from there. The view stays where it is until the release, so its
            // coordinates remain a steady reference during the drag.
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseMove(view, QPoint(20, 10));
            ASSERT_TRUE(w.Surface->OutlineDragging());
            // The pointer went from (3, 3) to (20, 10), which is 17 to the right and 7 down. The
            // outline is moved by that amount from (40, 30) and keeps the control's size.
            EXPECT_EQ(w.Surface->OutlineFrame()->geometry(), QRect(40 + 17, 30 + 7, placed.Width, placed.Height));
            EXPECT_EQ(edit->Left(), 40);  // not before the release
            QTest::mouseMove(view, QPoint(33, 18));
            QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(33, 18));
            EXPECT_FALSE(w.Surface->OutlineDragging());
            // The whole distance counts from the press, not from the previous move: (33, 18) less
            // (3, 3) is (30, 15), and (40, 30) plus that is (70, 45).
            EXPECT_EQ(BoundsOf(edit), (DesignBounds{70, 45, placed.Width, placed.Height}));
            // A grip is 6 pixels square and centred on its point, so the grip of the corner at
            // (70, 45) starts 3 pixels before it on both axes.
            EXPECT_EQ(w.Surface->Grip(DesignGrip::LeftTop)->pos(), QPoint(67, 42));
            EXPECT_EQ(w.MaskEditTop->text(), "45");

            // The grips: BoxLeft 10 to the right, then the right-bottom corner.
            dragGrip(w, DesignGrip::Left, QPoint(10, 7));
            // The left grip moves the left edge and leaves the right one in place: Left goes from
            // 70 to 80 and the width shrinks by the same 10. The 7 pixels downwards are ignored,
            // because this grip works sideways only.
            EXPECT_EQ(BoundsOf(edit), (DesignBounds{80, 45, placed.Width - 10, placed.Height}));
            dragGrip(w, DesignGrip::RightBottom, QPoint(15, 9));
            // The corner grip changes both sizes and leaves Left and Top alone. The width had lost
            // 10 and now gains 15, which makes 5 more than when placed. The height gains 9.
            EXPECT_EQ(BoundsOf(edit), (DesignBounds{80, 45, placed.Width + 5, placed.Height + 9}));
            EXPECT_EQ(w.Surface->Grip(DesignGrip::RightBottom)->pos(),
                      DesignGripPosition(BoundsOf(edit), DesignGrip::RightBottom));
            // The position and size rows follow the grips.
            EXPECT_EQ(w.MaskEditLeft->text(), "80");
            EXPECT_EQ(w.MaskEditWidth->text(), QString::number(placed.Width + 5));
            EXPECT_EQ(w.MaskEditHeight->text(), QString::number(placed.Height + 9));
            // A release without a move changes nothing.
            QTest::mouseClick(w.Surface->Grip(DesignGrip::Top), Qt::LeftButton, {}, QPoint(1, 1));
            EXPECT_EQ(BoundsOf(edit), (DesignBounds{80, 45, placed.Width + 5, placed.Height + 9}));

            // The position rows: an empty width becomes 50.
            w.MaskEditWidth->setFocus();
            w.MaskEditWidth->selectAll();
            QTest::keyClick(w.MaskEditWidth, Qt::Key_Delete);
            QTest::keyClick(w.MaskEditWidth, Qt::Key_Return);
            EXPECT_EQ(edit->Width(), 50);
            EXPECT_EQ(w.MaskEditWidth->text(), "50");
            // A size typed into a row must move the grips too, or the next drag would start from a
            // grip that no longer sits on the control's edge.
            EXPECT_EQ(w.Surface->Grip(DesignGrip::Right)->pos(), DesignGripPosition(BoundsOf(edit), DesignGrip::Right));

            // Dragged past the opposite edge, a control keeps one pixel.
            const DesignBounds before = BoundsOf(edit);
            dragGrip(w, DesignGrip::Bottom, QPoint(1, -before.Height - 30));
            // The pointer ends 30 pixels above the control's top. The height stops at 1, and Top
            // does not change, so the control is neither turned over nor pushed upwards.
            EXPECT_EQ(BoundsOf(edit), (DesignBounds{before.Left, before.Top, before.Width, 1}));
            dragGrip(w, DesignGrip::Bottom, QPoint(1, before.Height));
            EXPECT_EQ(edit->Height(), 1 + before.Height);  // the grip moved by the pointer inside it

            // The selected-object list selects by name.
            w.ComboBoxSelectObject->showPopup();
            w.ComboBoxSelectObject->hidePopup();
            choose(w.ComboBoxSelectObject, label->Name());
            EXPECT_EQ(w.SelectedControl(), label);
            EXPECT_EQ(w.MaskEditCaption->text(), label->Name());
            EXPECT_EQ(w.MaskEditTabOrder->text(), "-1");  // a label takes no focus
        },
        {{kSaveQuestion, IDNO}});
}

TEST_F(DesignerFixture, CopyDeleteStackingAndClear)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* memo = place(w, InputDesignTool::Memo, w.PanelInputDesign, QPoint(20, 20));
            TControl* button = place(w, InputDesignTool::Button, w.PanelInputDesign, QPoint(250, 20));
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(20, 150));
            ASSERT_TRUE(memo && button && edit);
            // The memo is bound directly, without the panel, so that its copy can be checked for
            // carrying the field along.
            SetDesignControlDataField(memo, field("Name"));

            // Nothing selected: the commands do nothing.
            const int count = w.PanelInputDesign->ComponentCount();
            w.SpeedButtonControlCopy->click();
            w.CurControlDel->click();
            w.BitBtnFront->click();
            EXPECT_EQ(w.PanelInputDesign->ComponentCount(), count);

            select(w, memo);
            w.SpeedButtonControlCopy->click();
            auto* copy = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBMemo1"));
            ASSERT_NE(copy, nullptr);
            // A copy is placed 5 pixels right of and below its original, so (20, 20) becomes (25,
            // 25) and the two can be told apart. Its name takes the next number of the class,
            // since the memo itself holds 0.
            EXPECT_EQ(QPoint(copy->Left(), copy->Top()), QPoint(25, 25));
            EXPECT_EQ(DesignControlDataField(copy), field("Name"));
            EXPECT_EQ(w.SelectedControl(), memo);  // the copy is not selected
            select(w, button);
            w.SpeedButtonControlCopy->click();
            // The count was taken with three controls on the panel. The one extra is the memo's
            // copy, so copying the button has added nothing.
            EXPECT_EQ(w.PanelInputDesign->ComponentCount(), count + 1);  // buttons are not copied

            // Front and back change the order in the container.
            select(w, memo);
            w.BitBtnFront->click();
            // The order in the container is the stacking order. The last control lies in front and
            // the one at index 0 lies behind the others, which is what the back button is checked
            // against below.
            EXPECT_EQ(w.PanelInputDesign->Controls(w.PanelInputDesign->ControlCount() - 1), memo);
            w.BitBtnBack->click();
            EXPECT_EQ(w.PanelInputDesign->Controls(0), memo);
            EXPECT_TRUE(w.Surface->GripsVisible());

            // Delete: the control goes, the grips hide, its name is free again.
            select(w, edit);
            w.CurControlDel->click();
            EXPECT_EQ(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"), nullptr);
            EXPECT_EQ(w.SelectedControl(), nullptr);
            EXPECT_FALSE(w.Surface->GripsVisible());
            // The new edit gets number 0 again, so numbers are chosen from the names that exist at
            // that moment and not from a running counter.
            TControl* again = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(20, 150));
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->Name(), "DPanelInputDesignTDBEdit0");

            // Clear asks; No keeps everything, Yes removes every control and page.
            addPage(w, "TabSheet1");
            {
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("请确定是否真的清空当前版面?"), IDNO);
                w.BitBtnClearDesign->click();
            }
            EXPECT_GT(w.PanelInputDesign->ComponentCount(), 0);
            // A control is selected on purpose before the answer is Yes. Clear must then drop the
            // selection and hide the grips, or they would refer to a control that has been
            // removed.
            select(w, memo);
            {
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("请确定是否真的清空当前版面?"), IDYES);
                w.BitBtnClearDesign->click();
            }
            EXPECT_EQ(w.PanelInputDesign->ComponentCount(), 0);
            EXPECT_EQ(w.PageControlInput->ControlCount(), 0);
            EXPECT_EQ(w.SelectedControl(), nullptr);
            EXPECT_FALSE(w.Surface->GripsVisible());
        },
        {{kSaveQuestion, IDNO}});
}

// "生成报表" turns the design on the panel into a new report of the node: a
// single-record report holds a printable per placed control on its title
// band, the data text bound like the edit it came from.
TEST_F(DesignerFixture, GenerateReportStoresTheDesignAsANewReportOfTheNode)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(20, 80));
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(120, 20));
            ASSERT_TRUE(label && edit);
            select(w, edit);
            // The edit is bound to a field before the report is made, since the report's data text
            // is expected to carry the same field.
            choose(w.ComboBoxDataField, field("Name"));
            ScriptedDialogs d;
            // The dialogs are listed in the order the command raises them: the name of the new
            // report, then whether it shows a single record, then the report designer. The script
            // must stay alive until the click at the end of this block.
            d.expectInput(QStringLiteral("注意不要与其他报表同名"), QStringLiteral("设计报表"));
            d.expectMessage(QStringLiteral("是单记录报表么?"), IDYES, QStringLiteral("报表格式"));
            // The report designer shows the new report; its save stores it.
            d.expectModal(QStringLiteral("FormQRDesign"), [](QDialog& designer) {
                // The modal handler presses the report designer's save in place of a user. The
                // cast relies on the dialog having been expected under the name FormQRDesign.
                static_cast<TFormQRDesign&>(designer).ButtonQRSaveClick();
                return int(mrOk);
            });
            w.BitBtnInputToRep->click();
        },
        {{kSaveQuestion, IDNO}});
    // The input designer was closed with No, yet the report is in the table. Storing a report does
    // not depend on the design itself being saved.
    const QByteArray blob = dbValue(QStringLiteral("SELECT QRep FROM QuickRep WHERE QRName = '设计报表'")).toByteArray();
    ASSERT_FALSE(blob.isEmpty());
    TQuickRep report;
    // The report is rebuilt from the stored bytes, so the checks below concern what was written to
    // the database and not the objects the designer held.
    ASSERT_TRUE(ReadReportBlob(blob, report.Report()));
    TControl* title = ReportBand(report.Report(), TQRBandType::rbTitle);
    ASSERT_NE(title, nullptr);
    QStringList classes;
    for (int i = 0; i < title->ControlCount(); ++i)
        classes << title->Controls(i)->ClassName();
    // The order is that in which the controls were placed, not their position on the panel: the
    // label comes first although it lies lower, at 80 against 20.
    EXPECT_EQ(classes, (QStringList{"TQRLabel", "TQRDBText"}));
    const TControl* text = title->Controls(1);
    EXPECT_EQ(GetPropValue(text, "DataField").toString(), field("Name"));
    EXPECT_EQ(text->HelpKeyword(), QStringLiteral("(主表)"));  // bound to the master data set when stored
    EXPECT_EQ(text->Left(), 120);
}

TEST_F(DesignerFixture, TheHelpSourceOfADeletedEditLeavesWithTheSavedDesign)
{
    // A stored design whose edit has a help source kept in SQLList.
    int sqlId = 0;
    // The first of three sessions builds the stored state. The second deletes the edit without
    // saving and the third deletes it and saves, which separates what the deletion does at once
    // from what waits for the save.
    withDesigner([&](TFormInputDesign& w) {
        TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(20, 20));
        ASSERT_NE(edit, nullptr);
        QString text = QStringLiteral(":SQL");
        // The query goes into its own row of SQLList, and the id of that row comes back in sqlId.
        // The test needs the id later to see whether the row is still there.
        StoreNodeSQL(db(), text, sqlId, QStringLiteral("SELECT Name FROM Goods WHERE Qty > 1 ORDER BY Name DESC"));
        TTreeNodes* items = w.TreeInputHelp->Items();
        // The help settings of a control are a branch of this tree. The root carries the control's
        // name, which ties the two together, and the ":SQL" child carries the id of the row in
        // SQLList as its data.
        TTreeNode* root = items->Add(nullptr, edit->Name());
        TTreeNode* source = items->AddChild(root, ":SQL");
        source->Data = sqlId;
        for (const char* child : {"Name", "ShowFields", "RepFields"})
            items->AddChild(root, QLatin1String(child));
        w.BitBtnSaveDesign->click();
    });
    ASSERT_GT(sqlId, 0);
    const QString rowCount = QStringLiteral("SELECT COUNT(*) FROM SQLList WHERE ID = %1").arg(sqlId);
    const QByteArray stored = storedDesign();

    // Deleted, then closed without saving: the stored design still finds its source.
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"));
            ASSERT_NE(edit, nullptr);
            // The branch was saved with the design and is read back with it. Deleting the edit
            // takes the branch out of the tree at once.
            EXPECT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
            select(w, edit);
            w.CurControlDel->click();
            EXPECT_EQ(w.TreeInputHelp->Items()->TopCount(), 0);
        },
        {{kSaveQuestion, IDNO}});
    // Deleting the edit must leave the row in the database until the design is saved. The stored
    // design still refers to it, and closing with No brings that design back into force.
    EXPECT_EQ(dbValue(rowCount).toInt(), 1);
    EXPECT_EQ(storedDesign(), stored);

    // Deleted and saved: the row goes.
    withDesigner([&](TFormInputDesign& w) {
        // The previous session was not saved, so the edit is still in the stored design and can be
        // deleted a second time.
        select(w, dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0")));
        w.CurControlDel->click();
        w.BitBtnSaveDesign->click();
    });
    EXPECT_EQ(dbValue(rowCount).toInt(), 0);
}

TEST_F(DesignerFixture, ThePropertyPanelShowsTheClassesRowsAndWritesThrough)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* text = place(w, InputDesignTool::DataLabel, w.PanelInputDesign, QPoint(10, 10));
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(10, 40));
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 70));
            TControl* nav = place(w, InputDesignTool::Navigator, w.PanelInputDesign, QPoint(10, 110));
            TControl* check = place(w, InputDesignTool::CheckBox, w.PanelInputDesign, QPoint(10, 150));
            TControl* shape = place(w, InputDesignTool::Shape, w.PanelInputDesign, QPoint(300, 10));
            ASSERT_TRUE(text && label && edit && nav && check && shape);
            // isHidden tells whether the row's own editor was hidden, while isVisible would also
            // depend on the windows around it.
            auto shown = [&](InputPropRow row) { return !w.RowEditor(row)->isHidden(); };

            select(w, text);
            EXPECT_FALSE(shown(InputPropRow::TabOrder));
            EXPECT_TRUE(shown(InputPropRow::BSLook) && shown(InputPropRow::DataField));
            choose(w.ComboBoxBSLook, QStringLiteral("是"));
            // The list shows Chinese words, but the control stores a plain "Yes" in HelpKeyword.
            // The upload row of an edit uses the same property further down.
            EXPECT_EQ(text->HelpKeyword(), "Yes");
            // The label: caption, focus control (no label, shape or data text offered).
            select(w, label);
            EXPECT_TRUE(shown(InputPropRow::TabOrder) && shown(InputPropRow::Caption));
            EXPECT_FALSE(shown(InputPropRow::DataSet));
            EXPECT_TRUE(shown(InputPropRow::Color));  // never hidden
            // Placing the controls has already raised the flag. It is lowered by hand here, so
            // that a change made by the caption row would show.
            SystemInfo.DesignModified = false;
            QTest::keyClicks(w.MaskEditCaption, "Name:");
            // The keys are added behind the text already in the row, which is the label's name. No
            // Enter is pressed, so the caption follows the typing itself.
            EXPECT_EQ(label->Caption(), label->Name() + QStringLiteral("Name:"));
            EXPECT_FALSE(SystemInfo.DesignModified);  // the caption row marks nothing
            // A label sized by its caption follows it (the rows with it); with
            // its auto size off it keeps its width.
            const QFontMetrics metrics = w.Surface->ViewOf(label)->fontMetrics();
            // The expected width is measured with the font of the label's own view, so the test
            // holds whatever fonts the machine has.
            auto captionWidth = [&] { return metrics.size(Qt::TextSingleLine, label->Caption()).width(); };
            EXPECT_GT(label->Width(), 65);
            EXPECT_EQ(label->Width(), captionWidth());
            EXPECT_EQ(w.MaskEditWidth->text(), QString::number(label->Width()));
            choose(w.ComboBoxAutoSIze, QStringLiteral("否"));
            const int fixedWidth = label->Width();
            QTest::keyClicks(w.MaskEditCaption, "..");
            EXPECT_EQ(label->Width(), fixedWidth);
            choose(w.ComboBoxAutoSIze, QStringLiteral("是"));
            EXPECT_EQ(label->Width(), captionWidth());
            // The two dots were typed while the width was fixed. Turning auto size on again must
            // measure the caption as it now stands, so the label becomes wider than it was.
            EXPECT_GT(label->Width(), fixedWidth);
            w.ComboBoxFoucsControls->showPopup();
            w.ComboBoxFoucsControls->hidePopup();
            QStringList offered;
            for (int i = 0; i < w.ComboBoxFoucsControls->count(); ++i)
                offered << w.ComboBoxFoucsControls->itemText(i);
            // The entries come in the order of placement. The data text, the label itself and the
            // shape are missing, because they cannot take the focus.
            EXPECT_EQ(offered, (QStringList{edit->Name(), nav->Name(), check->Name()}));
            choose(w.ComboBoxFoucsControls, edit->Name());
            EXPECT_EQ(GetPropValue(label, "FocusControl").value<QObject*>(), edit);
            choose(w.ComboBoxAlignment, QStringLiteral("居中对齐"));
            EXPECT_EQ(GetPropValue(label, "Alignment").toInt(), 2);
            {
                ScriptedDialogs d;
                d.expectColor(QColor(255, 0, 0));
                w.ButtonColor->click();
            }
            // Colours are stored with red in the lowest byte, so pure red (255, 0, 0) becomes
            // 0x0000FF and not 0xFF0000.
            EXPECT_EQ(GetPropValue(label, "Color").toInt(), 0x0000FF);

            // The edit: password characters, read-only, upload.
            select(w, edit);
            EXPECT_EQ(w.EditPasswordchar->text(), "#0");
            // A password character is a single character. From "ab" the first one is kept, while
            // "#0", which is also how the row shows that there is none, and a text of blanks both
            // clear it.
            struct Password {
                const char* typed;
                const char* result;
            } passwords[] = {{"*", "*"}, {"ab", "a"}, {"#0", ""}, {"  ", ""}};
            for (const Password& p : passwords) {
                w.EditPasswordchar->clear();
                QTest::keyClicks(w.EditPasswordchar, QLatin1String(p.typed));
                EXPECT_EQ(GetPropValue(edit, "PasswordChar").toString(), QLatin1String(p.result)) << p.typed;
            }
            choose(w.ComboBoxReadOnly, QStringLiteral("是"));
            EXPECT_TRUE(flagOf(edit, "ReadOnly"));
            choose(w.ComboBoxBSUpload, QStringLiteral("是"));
            EXPECT_EQ(edit->HelpKeyword(), "Yes");
            choose(w.ComboBoxBorder, QStringLiteral("无"));
            EXPECT_EQ(GetPropValue(edit, "BorderStyle").toInt(), 0);
            // A tab order that is no number is reported and changes nothing.
            const int order = edit->TabOrder();
            {
                ScriptedDialogs d;
                // The test accepts whatever message reports the bad number and does not fix its
                // wording. What counts is that the tab order is the same afterwards.
                d.allowUnexpected = true;
                w.MaskEditTabOrder->setFocus();
                w.MaskEditTabOrder->clear();
                QTest::keyClicks(w.MaskEditTabOrder, "x");
                QTest::keyClick(w.MaskEditTabOrder, Qt::Key_Return);
            }
            EXPECT_EQ(edit->TabOrder(), order);

            // The navigator: unchecking every button leaves none visible.
            select(w, nav);
            ASSERT_EQ(w.CheckListBoxDBNavigator->count(), 10);
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(w.CheckListBoxDBNavigator->item(i)->checkState(), Qt::Checked);
            for (int i = 0; i < 10; ++i)
                w.CheckListBoxDBNavigator->item(i)->setCheckState(Qt::Unchecked);
            // The visible buttons are kept as a set of bits. With the ten entries unchecked one by
            // one, no bit remains and the value is 0.
            EXPECT_EQ(GetPropValue(nav, "VisibleButtons").toUInt(), 0u);

            // The check box's texts; the shape's lists.
            select(w, check);
            w.EditCheckString->setFocus();
            w.EditCheckString->clear();
            QTest::keyClicks(w.EditCheckString, "Y");
            QTest::keyClick(w.EditCheckString, Qt::Key_Return);
            EXPECT_EQ(GetPropValue(check, "ValueChecked").toString(), "Y");
            QTest::keyClicks(w.EditUnCheckString, "N");
            // This row is typed into without being cleared, so the N lands behind the default text
            // "False". It also takes effect without Enter, unlike the steps used for the row
            // above.
            EXPECT_EQ(GetPropValue(check, "ValueUnchecked").toString(), QStringLiteral("FalseN"));
            // A list being typed applies to its combo box when another control is selected.
            TControl* combo = place(w, InputDesignTool::ComboBox, w.PanelInputDesign, QPoint(300, 150));
            ASSERT_NE(combo, nullptr);
            select(w, combo);
            // Qt gives the keyboard focus only inside an active window. The list has to hold the
            // focus here, because the point is what happens to its text when the selection changes
            // during editing.
            QApplication::setActiveWindow(&w);
            w.MemoComboBoxItems->setFocus();
            w.MemoComboBoxItems->setPlainText(QStringLiteral("甲\n乙"));
            select(w, shape);
            // The text must go to the combo box that was selected while it was being entered, one
            // item per line, and not to the shape that is selected now.
            EXPECT_EQ(GetPropValue(combo, "Items.Strings").toStringList(), (QStringList{"甲", "乙"}));
            choose(w.ComboBoxShape, QStringLiteral("圆形"));
            choose(w.ComboBoxBrushStyle, QStringLiteral("无"));
            EXPECT_EQ(GetPropValue(shape, "Shape").toInt(), 5);
            EXPECT_EQ(GetPropValue(shape, "Brush.Style").toInt(), 1);
            w.MaskEditPenWidth->setFocus();
            w.MaskEditPenWidth->selectAll();
            QTest::keyClicks(w.MaskEditPenWidth, "3");
            QTest::keyClick(w.MaskEditPenWidth, Qt::Key_Return);
            EXPECT_EQ(GetPropValue(shape, "Pen.Width").toInt(), 3);
            // An editor of another class changes nothing.
            choose(w.ComboBoxReadOnly, QStringLiteral("是"));
            // The shape has no such property, and choosing a value in the row must not create one.
            EXPECT_EQ(shape->FindProp("ReadOnly"), nullptr);
        },
        {{kSaveQuestion, IDNO}});
}

TEST_F(DesignerFixture, AButtonsCommandComesFromTheBuilderAndItsScriptFromTheEditor)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* button = place(w, InputDesignTool::Button, w.PanelInputDesign, QPoint(20, 20));
            ASSERT_NE(button, nullptr);
            select(w, button);
            // The builder: the goods node's first input window.
            const int autoId = dbValue("SELECT MIN(AutoID) FROM InputType WHERE ID = 2").toInt();
            {
                ScriptedDialogs d;
                d.expectModal("FormExeInfo", [&](QDialog& dialog) {
                    auto& b = static_cast<TFormExeInfo&>(dialog);
                    QTreeWidgetItem* found = nullptr;
                    // The whole template tree is searched, and an item must match both the image
                    // number and the id. The handler returns an int, so it uses EXPECT here; the
                    // ASSERT macros need a function returning void.
                    for (QTreeWidgetItemIterator it(b.TreeTemplate); *it; ++it)
                        if ((*it)->data(0, TreeItemImageRole).toInt() == 8 &&
                            (*it)->data(0, TreeItemIdRole).toInt() == autoId)
                            found = *it;
                    EXPECT_NE(found, nullptr);
                    b.TreeTemplate->setCurrentItem(found);
                    // The command is put together from the node's id and the input window's
                    // AutoID. If that AutoID were 7, the text would be "@T:2:I:7".
                    EXPECT_EQ(b.EditFunctionInfo->text(), QStringLiteral("@T:2:I:%1").arg(autoId));
                    b.ButtonOK->click();
                    return int(mrOk);
                });
                w.ButtonFunction->click();
            }
            EXPECT_EQ(button->Hint(), QStringLiteral("@T:2:I:%1").arg(autoId));
            EXPECT_EQ(w.MaskEditButtonFunction->text(), button->Hint());
            // An outside file, then Cancel: the text the row holds stays.
            {
                ScriptedDialogs d;
                d.expectModal("FormExeInfo", [&](QDialog& dialog) {
                    auto& b = static_cast<TFormExeInfo&>(dialog);
                    b.RadioExternal->click();
                    EXPECT_FALSE(b.TreeTemplate->isEnabled());
                    {
                        // The file dialog opens while the builder is still showing, so it gets a
                        // script of its own inside the handler of the outer one, and that script
                        // ends before the builder is used further.
                        ScriptedDialogs files;
                        files.expectOpenFile("/srv/doc.pdf");
                        b.ButtonOpen->click();
                    }
                    EXPECT_EQ(b.EditFunctionInfo->text(), "@O:/srv/doc.pdf");
                    QTest::keyClicks(b.EditOpen, "x");
                    // The command follows the path field with each key: the x is added behind the
                    // chosen file. Cancel must then discard it, which the check after the dialog
                    // confirms against the earlier command.
                    EXPECT_EQ(b.EditFunctionInfo->text(), "@O:/srv/doc.pdfx");
                    b.ButtonCancel->click();
                    return int(mrCancel);
                });
                w.ButtonFunction->click();
            }
            EXPECT_EQ(button->Hint(), QStringLiteral("@T:2:I:%1").arg(autoId));
            // The row is typed into directly too.
            w.MaskEditButtonFunction->setFocus();
            w.MaskEditButtonFunction->selectAll();
            QTest::keyClicks(w.MaskEditButtonFunction, "@O:[REFRESH]");
            QTest::keyClick(w.MaskEditButtonFunction, Qt::Key_Return);
            EXPECT_EQ(button->Hint(), "@O:[REFRESH]");

            // The script editor: the button's script goes in and comes back.
            button->SetHelpKeyword("ShowMessage('a');");
            {
                ScriptedDialogs d;
                d.expectModal("FormScript", [&](QDialog&) {
                    // The script travels through SystemInfo.ScriptText in both directions. It
                    // holds the button's script when the editor opens, and what the editor leaves
                    // there goes back to the button after mrOk.
                    EXPECT_EQ(SystemInfo.ScriptText, "ShowMessage('a');");
                    SystemInfo.ScriptText = "ShowMessage('b');";
                    return int(mrOk);
                });
                w.ButtonScript->click();
            }
            EXPECT_EQ(button->HelpKeyword(), "ShowMessage('b');");
        },
        {{kSaveQuestion, IDNO}});
}

// The node with detail tables: the data-set rows list them and bind to them.
TEST_F(DesignerFixture, ControlsAreBoundToTheMasterOrADetailThroughThePanel)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Active());
    reopenObjectLists();
    // The node has no input window of its own to design yet, so one is added and made the node's
    // current one. Both statements go straight to the database, and the object lists must be
    // reopened afterwards to see them.
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (4, '明细录入')");
    db().Execute("UPDATE Template SET InputTypeID = 4 WHERE ID = 4");
    reopenObjectLists();
    ASSERT_FALSE(DataMdl->TableInputType->IsEmpty());
    withDesigner(
        [&](TFormInputDesign& w) {
            QStringList sets;
            for (int i = 0; i < w.ComboBoxDataSet->count(); ++i)
                sets << w.ComboBoxDataSet->itemText(i);
            // The master always stands first under its fixed label, and the detail tables follow.
            // That is why a newly placed edit, bound to the master, shows index 0 below.
            EXPECT_EQ(sets, (QStringList{"(主表)", "Orders", "Notes"}));

            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            TControl* grid = place(w, InputDesignTool::Grid, w.PanelInputDesign, QPoint(10, 60));
            ASSERT_TRUE(edit && grid);
            select(w, edit);
            EXPECT_EQ(w.ComboBoxDataSet->currentIndex(), 0);
            choose(w.ComboBoxDataSet, "Orders");
            EXPECT_EQ(DesignControlDataSource(edit), DataMdl->GetDetailDataSource("Orders"));
            QStringList fields;
            for (int i = 0; i < w.ComboBoxDataField->count(); ++i)
                fields << w.ComboBoxDataField->itemText(i);
            // Choosing another data set replaces the offered fields with those of that set, so a
            // field of the master cannot be picked for a control bound to Orders.
            EXPECT_EQ(fields, DataMdl->FindDetailAdoTable("Orders")->FieldNames());
            choose(w.ComboBoxDataField, field("Amount"));
            EXPECT_EQ(DesignControlDataField(edit), field("Amount"));

            // A grid gets one column per field of the chosen data set.
            select(w, grid);
            choose(w.ComboBoxDataSet, "(主表)");
            auto columns = [&] {
                QStringList out;
                auto* cols = SubObject<TCollection>(grid, "Columns");
                for (int i = 0; i < cols->Count(); ++i)
                    out << GetPropValue(cols->Items(i), "FieldName").toString();
                return out;
            };
            EXPECT_EQ(columns(), doc().FieldNames());
            choose(w.ComboBoxDataSet, "Notes");
            EXPECT_EQ(DesignControlDataSource(grid), DataMdl->GetDetailDataSource("Notes"));
            // The columns of the previous set must be gone. If the new ones were merely added, the
            // list would start with the master's fields.
            EXPECT_EQ(columns(), DataMdl->FindDetailAdoTable("Notes")->FieldNames());

            // Selecting the edit again shows its binding.
            select(w, edit);
            EXPECT_EQ(w.ComboBoxDataSet->currentText(), "Orders");
            EXPECT_EQ(w.ComboBoxDataField->currentText(), field("Amount"));

            // The stored hints name the detail tables.
            w.BitBtnSaveDesign->click();
            // Saving reads the design back in, which replaces the controls on the panel. The old
            // pointers must not be used any more, so both controls are looked up again by name.
            edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"));
            grid = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBGridEh0"));
            ASSERT_TRUE(edit && grid);
            // A stored hint is the data set's name, a semicolon and the field. The grid is bound
            // to a whole set, so nothing follows its semicolon.
            EXPECT_EQ(edit->Hint(), "Orders;" + field("Amount"));
            EXPECT_EQ(grid->Hint(), "Notes;");
            EXPECT_EQ(DesignControlDataSource(edit), DataMdl->GetDetailDataSource("Orders"));
            EXPECT_EQ(DesignControlDataField(edit), field("Amount"));
            EXPECT_FALSE(edit->Enabled());
        });
}

// On each engine: the design is saved, reopens byte for byte, and builds the input window.
class DesignerOnEngines : public DesignerFixture, public ::testing::WithParamInterface<Backend> {
protected:
    // The test parameter decides which engine the fixture works on, so the same test body runs
    // against each engine listed in the instantiation below.
    Backend backend() const override { return GetParam(); }
};

TEST_P(DesignerOnEngines, ASavedDesignReopensUnchangedAndTheInputWindowShowsItBound)
{
    QByteArray saved;
    withDesigner([&](TFormInputDesign& w) {
        TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(300, 12));
        TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(80, 10));
        // This is the second edit on the panel, so it is named with number 1. The later sessions
        // find it under that name.
        TControl* qty = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(80, 40));
        TControl* grid = place(w, InputDesignTool::Grid, w.PanelInputDesign, QPoint(10, 80));
        ASSERT_TRUE(label && edit && qty && grid);
        select(w, edit);
        choose(w.ComboBoxDataField, field("Name"));
        select(w, qty);
        choose(w.ComboBoxDataField, field("Qty"));
        // The edit goes from (80, 40) to (100, 45), and its right grip is then pulled 30 pixels
        // further. With the initial size of 121 by 21, the stored rectangle is 100, 45, 151, 21,
        // which both the reopened design and the input window must show.
        drag(w, qty, QPoint(20, 5));
        dragGrip(w, DesignGrip::Right, QPoint(30, 0));
        select(w, grid);
        choose(w.ComboBoxDataSet, "(主表)");
        w.BitBtnSaveDesign->click();
        EXPECT_FALSE(SystemInfo.DesignModified);
        saved = storedDesign();
        EXPECT_FALSE(saved.isEmpty());
        // The reread design is bound again and selects nothing.
        EXPECT_EQ(w.SelectedControl(), nullptr);
        edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(DesignControlDataField(edit), field("Name"));
    });
    ASSERT_FALSE(saved.isEmpty());

    // Reopened and saved again without a change: the same bytes.
    withDesigner([&](TFormInputDesign& w) {
        auto* qty = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit1"));
        ASSERT_NE(qty, nullptr);
        EXPECT_EQ(BoundsOf(qty), (DesignBounds{100, 45, 121 + 30, 21}));
        EXPECT_EQ(qty->Hint(), QStringLiteral("(主表);") + field("Qty"));
        EXPECT_EQ(InputHelpRecordOfDesign(saved), InputHelpRecordOfDesign(storedDesign()));
        w.BitBtnSaveDesign->click();
        // Bytes are compared, not properties, so a save without a change must write the controls
        // in the same order and with the same values as before.
        EXPECT_EQ(storedDesign(), saved);

        // "应用窗口" saves and opens the input window built from the design.
        bool shown = false;
        ScriptedDialogs d;
        // The checks sit in a lambda of their own without a return value, because ASSERT leaves
        // the function with a plain return. The modal handler has to return an int and could not
        // contain them directly.
        auto check = [&](TFormInput& input) {
            auto control = [&](const char* name) {
                return dynamic_cast<TControl*>(input.PanelInputDesign->FindComponent(QLatin1String(name)));
            };
            TControl* e = control("DPanelInputDesignTDBEdit0");
            TControl* q = control("DPanelInputDesignTDBEdit1");
            ASSERT_TRUE(e && q);
            EXPECT_TRUE(e->Enabled());
            EXPECT_EQ(DesignControlDataSource(e), DataMdl->DocSource);
            EXPECT_EQ(DesignControlDataField(e), field("Name"));
            EXPECT_EQ(DesignControlDataField(q), field("Qty"));
            EXPECT_EQ(BoundsOf(q), (DesignBounds{100, 45, 151, 21}));
            auto* view = qobject_cast<QLineEdit*>(input.ViewOf(e));
            ASSERT_NE(view, nullptr);
            // The field's value from the current record is in the real line edit, so the control
            // is not just bound but also shows its data.
            EXPECT_EQ(view->text(), "Apple");
            TControl* grid = control("DPanelInputDesignTDBGridEh0");
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(DesignControlDataSource(grid), DataMdl->DocSource);
            EXPECT_EQ(SubObject<TCollection>(grid, "Columns")->Count(), doc().FieldCount());
            // This is set at the very end, so it stays false both when the window never opens and
            // when an ASSERT above breaks off the checks.
            shown = true;
        };
        d.expectModal("FormInput", [&](QDialog& dialog) {
            check(static_cast<TFormInput&>(dialog));
            dialog.close();
            return int(mrOk);
        });
        w.BitBtnShowInput->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(storedDesign(), saved);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, DesignerOnEngines, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);

TEST_F(DesignerFixture, ClosingWithUnsavedChangesAsksWhetherToSave)
{
    // Yes saves; a design saved once is then kept by No.
    withDesigner([&](TFormInputDesign& w) { place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10)); },
                 {{kSaveQuestion, IDYES}});
    const QByteArray first = storedDesign();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(SystemInfo.DesignModified);
    withDesigner([&](TFormInputDesign& w) { place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(50, 50)); },
                 {{kSaveQuestion, IDNO}});
    EXPECT_EQ(storedDesign(), first);
    // No settles the matter just as Yes does: the change is dropped and the flag goes down, while
    // the design stored earlier keeps its bytes.
    EXPECT_FALSE(SystemInfo.DesignModified);
    // Nothing changed: nothing is asked.
    withDesigner([&](TFormInputDesign&) {});
    // A close through the window's own close box asks there; Yes saves before it goes.
    withDesigner([&](TFormInputDesign& w) {
        place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(50, 50));
        // The question comes inside the body here, because the window is closed by the test
        // itself. Its script is therefore set up locally and not passed to withDesigner.
        ScriptedDialogs d;
        d.expectMessage(kSaveQuestion, IDYES);
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_NE(storedDesign(), first);
    // A save refused for want of a name keeps the window open with the design.
    db().Execute("UPDATE InputType SET InputTypeName = '' WHERE InputTypeName = '录入二'");
    reopenObjectLists();
    // The designer works on the current input window, so the cursor is moved to the last one,
    // whose name has just been emptied.
    DataMdl->TableInputType->Last();
    withDesigner([&](TFormInputDesign& w) {
        place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(50, 50));
        {
            ScriptedDialogs d;
            d.expectMessage(kSaveQuestion, IDYES);
            // Two dialogs follow one another: the answer Yes starts the save, and the save then
            // stops because there is no name.
            d.expectMessage(QStringLiteral("请在保存前在录入窗口栏里定义录入窗口名字!"), IDOK, QStringLiteral("保存录入窗口"));
            w.close();
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.PanelInputDesign->ComponentCount(), 1);
        // The window is still open with its unsaved label, so a second close with No is needed to
        // end the session.
        ScriptedDialogs d;
        d.expectMessage(kSaveQuestion, IDNO);
        w.close();
        EXPECT_FALSE(w.isVisible());
    });

    // A new input window never saved leaves no row, whatever the answer.
    for (int answer : {int(IDNO), -1}) {
        const int rows = dbValue("SELECT COUNT(*) FROM InputType").toInt();
        {
            ScriptedDialogs d;
            d.expectInput(QStringLiteral("请为新录入窗口输入一个名称"), QStringLiteral("新窗口"));
            d.expectModal("FormInputDesign", [&](QDialog& dialog) {
                auto& w = static_cast<TFormInputDesign&>(dialog);
                if (answer == IDNO)
                    place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
                return int(mrOk);
            });
            if (answer == IDNO)
                d.expectMessage(kSaveQuestion, IDNO);
            form->MenuItemNewInputClick();
        }
        // The total is compared as well as the name, so a row left behind without a name or under
        // another one would also be noticed.
        EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType").toInt(), rows);
        EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType WHERE InputTypeName = '新窗口'").toInt(), 0);
    }
}

TEST_F(DesignerFixture, TheDialogsCommandsNeedTheirKindOfControl)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(10, 10));
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 40));
            w.BitBtnInputHelp->click();  // nothing selected: nothing happens
            select(w, label);
            {
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("只能针对编辑框进行辅助录入设置！"), IDOK, QStringLiteral("辅助录入设置"));
                w.BitBtnInputHelp->click();
            }
            select(w, edit);
            {
                ScriptedDialogs d;
                // The handler answers at once. The test is about the command opening its dialog
                // for an edit, not about what the dialog does.
                d.expectModal("FormInputHlpSet", [](QDialog&) { return int(mrOk); });
                w.BitBtnInputHelp->click();
            }
            {
                // The panel settings need no selected control.
                ScriptedDialogs d;
                d.expectModal("FormEditControSetup", [](QDialog&) { return int(mrOk); });
                w.BitBtnEditControlSetup->click();
            }
            // The main window's status bar is emptied first, so a message caused by the click on
            // the grid button would be seen.
            form->StatusBar->clearMessage();
            w.ButtonDBGridSet->click();  // not a grid
            EXPECT_EQ(form->StatusBar->currentMessage(), QString());
            // The property panel toggles.
            w.SpeedButtonPro->click();
            EXPECT_TRUE(w.ScrollBoxPropTable->isHidden());
            w.SpeedButtonPro->click();
            EXPECT_FALSE(w.ScrollBoxPropTable->isHidden());
        },
        {{kSaveQuestion, IDNO}});
}

// A designed OLE container shows the object its field holds by the file's
// name (another stored form as an unnamed object), and a press on it still
// selects the container.
TEST_F(DesignerFixture, AnOleContainerShowsTheObjectItsFieldHolds)
{
    withDesigner([&](TFormInputDesign& w) {
        TControl* ole = place(w, InputDesignTool::OleDocument, w.PanelInputDesign, QPoint(30, 30));
        ASSERT_NE(ole, nullptr);
        QWidget* view = w.Surface->ViewOf(ole);
        ASSERT_NE(view, nullptr);
        // The label is searched for anew on every call, because it may not exist before an object
        // is shown. Without one the result is an empty string, which fails the comparison and does
        // not crash.
        const auto caption = [view] {
            auto* label = view->findChild<QLabel*>(QStringLiteral("OleObjectCaption"));
            return label ? label->text() : QString();
        };
        ShowDesignOleObject(&w, ole, WriteOleObjectStream({QStringLiteral("报价单.odt"), QByteArray("abc")}));
        EXPECT_EQ(caption(), QStringLiteral("报价单.odt"));
        ShowDesignOleObject(&w, ole, QByteArray("not ours"));
        EXPECT_EQ(caption(), QStringLiteral("嵌入对象"));
        // The second object must reuse the label of the first. A label added on each call would
        // leave the old caption lying beneath the new one.
        EXPECT_EQ(view->findChildren<QLabel*>().size(), 1);
        select(w, ole);
        EXPECT_EQ(w.SelectedControl(), ole);
    }, {{kSaveQuestion, IDNO}});
}
