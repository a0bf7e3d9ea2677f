// The panel settings dialog ("录入面板设置") opened from the designer's tool
// button on a real library: what it sets is on the design at once and in the
// design read back after saving.
#include "designer_fixture.h"

#include "platform/grid/dataset_grid_model.h"
#include "platform/db/db_types.h"

#include "inputdesign/form_edit_contro_setup.h"
#include "inputdesign/input_design_store.h"
#include "platform/components/page_control_view.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/components/component_stream.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Passed to withDesigner with IDNO by the tests that leave unsaved changes behind. Tests whose
// last change is followed by BitBtnSaveDesign pass an empty list instead, so a test that gains a
// change after its last save needs this entry too.
const QString kSaveQuestion = QStringLiteral("最新变动尚未保存,是否保存?");

// Walks the children in Controls order, which the tests treat as page order, and skips any child
// that is not a tab sheet. Equal captions stay as separate entries, so a result such as 基本, 基本
// means two pages and not one.
QStringList pageCaptions(const TControl* pageControl)
{
    QStringList out;
    for (int i = 0; i < pageControl->ControlCount(); ++i)
        if (pageControl->Controls(i)->InheritsFrom(QStringLiteral("TTabSheet")))
            out << pageControl->Controls(i)->Caption();
    return out;
}

// Reads the entries in row order whatever their check state. The overload that takes a state is
// the one for the field list, whose items can be checked.
QStringList listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Types into a number edit as a user does and leaves it.
void typeNumber(QLineEdit* edit, const QString& text)
{
    // QLineEdit::setText resets the modified flag, so the flag has to be set after the text. In
    // the other order the edit would look untouched, and a dialog that applies only changed edits
    // would ignore the number.
    edit->setText(text);
    edit->setModified(true);
    // No focus change happens here, so the signal that Qt sends on leaving the edit is emitted by
    // hand.
    emit edit->editingFinished();
}

// Keeps only the entries in the given state. Comparing this list alone would miss entries in the
// other state, so callers that mean "all checked" also compare the list's count().
QStringList listed(const QListWidget* list, Qt::CheckState state)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == state)
            out << list->item(i)->text();
    return out;
}

// Lists the columns by position and does not look at their visibility, so a hidden column still
// takes its place in the result. The grid order test depends on that when it hides a column and
// expects it in the dialog.
QStringList columnFields(const TDBGridEh* grid)
{
    QStringList out;
    for (int i = 0; i < grid->Columns.Count(); ++i)
        out << grid->Columns[i]->FieldName();
    return out;
}

// The main window's grid showing a detail data set.
TDBGridEh* detailGrid(const TDataSet* ds)
{
    // The match is by identity: the grid's model must hold the very data set passed in, not one
    // with the same name. A missing page control ends the loop before its first pass, so that case
    // and a data set without a grid both give null.
    QTabWidget* pages = MainForm->PageControlDetailTable;
    for (int i = 0; pages && i < pages->count(); ++i)
        for (TDBGridEh* grid : pages->widget(i)->findChildren<TDBGridEh*>())
            if (auto* m = qobject_cast<DataSetGridModel*>(grid->model()); m && m->dataSet() == ds)
                return grid;
    return nullptr;
}

// Searches by owner, not by parent: a control lying on a page is found through the page control
// that owns it, not through the page. The class name must match exactly, so descendants are left
// out. The cast is unchecked, so pass only names of TControl classes.
QList<TControl*> ownedOf(TComponent* owner, const char* cls)
{
    QList<TControl*> out;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (owner->Components(i)->ClassName() == QLatin1String(cls))
            out << static_cast<TControl*>(owner->Components(i));
    return out;
}

}  // namespace

// Each test changes the design through the modal settings dialog and then looks at the designer's
// own controls, often after a save. The assertions about the dialog run inside the click that
// opens it, because the dialog exists only during that click.
class PanelSettingsTest : public DesignerFixture {
protected:
    // Opens the settings from the designer's tool button; `drive` runs while it is shown.
    void withSettings(TFormInputDesign& w, const std::function<void(TFormEditControSetup&)>& drive)
    {
        // The script must be in place before the click below, since the click does not return
        // until the modal dialog has been answered.
        ScriptedDialogs d;
        d.expectModal("FormEditControSetup", [&](QDialog& dialog) {
            // The cast is unchecked and relies on the object name given to expectModal belonging
            // to this dialog class.
            auto& s = static_cast<TFormEditControSetup&>(dialog);
            EXPECT_EQ(s.windowTitle(), QStringLiteral("录入面板设置"));
            drive(s);
            return int(mrOk);
        });
        w.BitBtnEditControlSetup->click();
        EXPECT_EQ(FormEditControSetup, nullptr);  // each opening builds the dialog anew
    }
};

// Follows three pages through the dialog's list, the design's page control and the tabs on screen,
// then deletes a page that holds a control. Captions may repeat, so component names are what tell
// the pages apart.
TEST_F(PanelSettingsTest, PagesAreAddedRenamedMovedAndDeletedWithTheirControls)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            // Everything up to the end of this block happens in one opening of the dialog, with
            // the design checked while the dialog is still up. That shows the changes do not wait
            // for it to close.
            withSettings(w, [&](TFormEditControSetup& s) {
                s.CheckBoxUsePageControl->click();
                EXPECT_TRUE(w.PageControlInput->Visible());
                s.ButtonAdd->click();
                EXPECT_EQ(listed(s.ListBoxSheets), QStringList{"InputFormTTabSheet0"});
                s.ListBoxSheets->setCurrentRow(0);
                {
                    // The rename box opens on top of the settings dialog, so it gets a script of
                    // its own inside the running one, limited to this one click.
                    ScriptedDialogs d;
                    d.expectInput(QStringLiteral("请为选定页面输入一个新的名称"), QStringLiteral("基本"));
                    s.ButtonReName->click();
                }
                s.ButtonAdd->click();  // the name is still taken by the renamed page
                s.ButtonAdd->click();
                // Renaming changes the caption and leaves the component name alone. The first page
                // is still InputFormTTabSheet0 underneath, so the next two pages take the numbers
                // 1 and 2.
                EXPECT_EQ(listed(s.ListBoxSheets),
                          (QStringList{"基本", "InputFormTTabSheet1", "InputFormTTabSheet2"}));
                // A caption another page has is accepted.
                s.ListBoxSheets->setCurrentRow(2);
                {
                    ScriptedDialogs d;
                    d.expectInput(QStringLiteral("不要与其他页同名"), QStringLiteral("基本"));
                    s.ButtonReName->click();
                }
                EXPECT_EQ(pageCaptions(w.PageControlInput), (QStringList{"基本", "InputFormTTabSheet1", "基本"}));
                // Moving: the last page to the front, stopping at the first place.
                s.ButtonUp->click();
                // Written by name number, the pages go from 0,1,2 to 0,2,1 after the first click
                // and to 2,0,1 after the second. The third click finds the page already in front
                // and changes nothing. The selected row goes along with the page: 2, 1, 0.
                s.ButtonUp->click();
                s.ButtonUp->click();
                EXPECT_EQ(s.ListBoxSheets->currentRow(), 0);
                EXPECT_EQ(pageCaptions(w.PageControlInput), (QStringList{"基本", "基本", "InputFormTTabSheet1"}));
                s.ButtonDown->click();
                EXPECT_EQ(s.ListBoxSheets->currentRow(), 1);
                // Two pages are captioned 基本, so the captions would read the same if the wrong one
                // had moved. The name proves that the page now in the middle is the one that was
                // in front, giving the order 0,2,1.
                EXPECT_EQ(w.PageControlInput->Controls(1)->Name(), QStringLiteral("InputFormTTabSheet2"));
                s.ButtonDown->click();
                s.ButtonDown->click();  // already last
                EXPECT_EQ(listed(s.ListBoxSheets), (QStringList{"基本", "InputFormTTabSheet1", "基本"}));
                // Down again gives 0,1,2, and the extra click leaves it there. This is the order
                // in which the pages were created, and the tab checks below build on it.
                EXPECT_EQ(w.PageControlInput->Controls(2)->Name(), QStringLiteral("InputFormTTabSheet2"));
            });
            // Gives the page control a known place and size on the surface before its view is
            // examined and a control is put on one of its pages.
            w.PageControlInput->SetBounds(10, 150, 300, 110);
            QCoreApplication::processEvents();
            // The page's tab order on screen follows the pages.
            auto* tabs = qobject_cast<TPageControlView*>(viewOf(w, w.PageControlInput));
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->PageCount(), 3);
            // Index 1 in the view must be the same page as Controls(1) in the design. After all
            // the moves that is InputFormTTabSheet1, between the two pages captioned 基本.
            EXPECT_EQ(tabs->TabText(1), QStringLiteral("InputFormTTabSheet1"));
            TControl* page = w.PageControlInput->Controls(0);
            // Brings the tab of that same page to the front before placing, so that the edit at
            // (10, 10) lands on the page under test and not behind another tab.
            tabs->SetCurrentIndex(0);
            QCoreApplication::processEvents();
            TControl* edit = place(w, InputDesignTool::Edit, page, QPoint(10, 10));
            ASSERT_NE(edit, nullptr);
            // Builds an input help entry by hand: a root node named after the edit with one child.
            // The inner Add has to come first because its node is the parent handed to AddChild.
            w.TreeInputHelp->Items()->AddChild(w.TreeInputHelp->Items()->Add(nullptr, edit->Name()), "Goods");
            // The name is copied now because deleting the page destroys the edit; reading it
            // through the pointer afterwards would touch a dead object.
            const QString editName = edit->Name();
            withSettings(w, [&](TFormEditControSetup& s) {
                s.ListBoxSheets->setCurrentRow(0);
                s.ButtonDel->click();  // no question
                EXPECT_EQ(listed(s.ListBoxSheets), (QStringList{"InputFormTTabSheet1", "基本"}));
            });
            // Controls on a page are owned by the page control, so this is where the edit would
            // still be found if only the page had gone.
            EXPECT_EQ(w.PageControlInput->FindComponent(editName), nullptr);
            EXPECT_EQ(w.TreeInputHelp->Items()->Count(), 0);  // its input help went with it
            // A selection left pointing at the destroyed edit would be used by the next action in
            // the designer, so deleting a page has to clear it.
            EXPECT_EQ(w.SelectedControl(), nullptr);
            w.BitBtnSaveDesign->click();
            // Saving replaces the design with what was read back, so the same check now covers the
            // stored pages: two are left, in their last order, and the page control is still
            // shown.
            EXPECT_EQ(pageCaptions(w.PageControlInput), (QStringList{"InputFormTTabSheet1", "基本"}));
            EXPECT_TRUE(w.PageControlInput->Visible());
        },
        {});
}

// Sets surface and control grid properties through the dialog, saves, and then reads the stored
// design into a separate set of controls. The final values therefore come from storage and not
// from objects the dialog has touched.
TEST_F(PanelSettingsTest, SurfaceAndControlGridSettingsReachTheSavedDesign)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            withSettings(w, [&](TFormEditControSetup& s) {
                // The dialog starts from the design's current size. Without this check the later
                // edits could pass while the box showed an unrelated number.
                EXPECT_EQ(s.MaskEditPanelWidth->text(), QString::number(w.PanelInputDesign->Width()));
                typeNumber(s.MaskEditPanelWidth, "420");
                typeNumber(s.MaskEditPanelHeight, "310");
                // Leaving an edit that was not changed applies nothing.
                w.PanelInputDesign->SetBounds(0, 0, 400, 310);
                // The box still shows 420 while the surface has meanwhile been set to 400. Leaving
                // the box must not write 420 back, so the modified mark of the earlier entry has
                // to be gone by now.
                emit s.MaskEditPanelWidth->editingFinished();
                EXPECT_EQ(w.PanelInputDesign->Width(), 400);
                {
                    ScriptedDialogs d;
                    d.expectMessage(QStringLiteral("'4x0' is not a valid integer value"));
                    typeNumber(s.MaskEditPanelWidth, "4x0");
                }
                // The bad text is reported and dropped: the width is neither zero nor part of the
                // text, but the 400 it had before.
                EXPECT_EQ(w.PanelInputDesign->Width(), 400);
                s.ComboBoxBevelInner->setCurrentIndex(2);
                // QComboBox emits activated only for a user's choice, not for setCurrentIndex. The
                // signal is sent by hand so that the dialog's handler runs; the same goes for the
                // other combo boxes set this way below.
                emit s.ComboBoxBevelInner->activated(2);
                s.ComboBoxBorderType->setCurrentIndex(1);
                emit s.ComboBoxBorderType->activated(1);
                typeNumber(s.MaskEditBorderWidth, "3");
                {
                    ScriptedDialogs d;
                    // The script answers the colour dialog with this value. Its three parts
                    // differ, so a red and blue mix-up in the conversion to the stored colour
                    // would show in the check at the end.
                    d.expectColor(QColor(0x12, 0x34, 0x56));
                    s.ButtonPaneColor->click();
                }
                // The control grid: shown, placed, two columns, over the master table.
                s.CheckBoxSHowDBCtrlGrid->click();
                typeNumber(s.MaskEditGridTop, "20");
                typeNumber(s.MaskEditGridCols, "2");
                choose(s.ComboBoxDBCtrlGridDataset, QStringLiteral("(主表)"));
                // Choosing the master table binds the grid at once, before the dialog closes, and
                // to the shared DocSource object itself.
                EXPECT_EQ(DesignControlDataSource(w.DBCtrlGridDocTable), DataMdl->DocSource);
                s.ComboBoxPagesStyle->setCurrentIndex(1);
                emit s.ComboBoxPagesStyle->activated(1);
            });
            // A grid shows only when something lies in its row.
            place(w, InputDesignTool::Edit, w.DBCtrlGridDocTable, QPoint(10, 10));
            // The save belongs after the edit has been placed in the row, because the design read
            // back below is the one stored here.
            w.BitBtnSaveDesign->click();
        },
        {});
    // The root owns the parts created under it, so it must outlive every use of the pointers in
    // `parts`. They are freed together when it goes at the end of the test.
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
    InputDesignParts parts = CreateInputDesignParts(root.get());
    ReadInputDesignBlob(storedDesign(), parts);
    TControl* panel = parts.PanelInputDesign;
    // 400 is the width set directly on the surface after 420 had been typed. Finding 420 here
    // would mean that the unchanged edit had been applied after all.
    EXPECT_EQ(panel->Width(), 400);
    EXPECT_EQ(panel->Height(), 310);
    // The enumerated properties hold the index picked in their combo box: 2 for the inner bevel, 1
    // for the border style and, further down, 1 for the page style.
    EXPECT_EQ(GetPropValue(panel, "BevelInner").toInt(), 2);
    EXPECT_EQ(GetPropValue(panel, "BorderStyle").toInt(), 1);
    EXPECT_EQ(GetPropValue(panel, "BorderWidth").toInt(), 3);
    // The property holds the colour as an integer, so it is converted before comparing instead of
    // spelling out that integer here.
    EXPECT_EQ(ColorToQColor(GetPropValue(panel, "Color").toInt()), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(parts.DBCtrlGridDocTable->Top(), 20);
    EXPECT_EQ(GetPropValue(parts.DBCtrlGridDocTable, "ColCount").toInt(), 2);
    EXPECT_EQ(DesignControlDataSource(parts.DBCtrlGridDocTable), DataMdl->DocSource);
    EXPECT_EQ(GetPropValue(parts.PageControlInput, "Style").toInt(), 1);
}

// Covers the dialog's background picture, its web page behind the surface and its two script
// buttons. Each takes its input from a further dialog, and for the picture and the web page a
// cancelled input means removal.
TEST_F(PanelSettingsTest, PicturesWebPageAndScripts)
{
    QTemporaryDir dir;
    const QString pic = dir.filePath("back.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    const QString notPicture = dir.filePath("note.txt");
    {
        // The braces close the file, which writes out its buffered text, before the dialog tries
        // to load it.
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture");
    }
    withDesigner(
        [&](TFormInputDesign& w) {
            // The picture object is fetched once and checked after each step, so the test also
            // relies on loading and clearing changing its content and not replacing the object.
            auto* background = SubObject<TPicture>(w.InputBackGround, "Picture");
            withSettings(w, [&](TFormEditControSetup& s) {
                // One script serves the whole block. Expectations are added just before the click
                // that uses them, so their order has to follow the order of the clicks.
                ScriptedDialogs d;
                d.expectOpenFile(pic);
                s.ButtonInsBackPic->click();
                EXPECT_FALSE(background->IsEmpty());
                // A file that is no picture is reported and changes nothing.
                d.expectOpenFile(notPicture).expectMessage(QStringLiteral("不能读取图形文件"));
                s.ButtonInsBackPic->click();
                // The picture loaded before is still there, so the failed load did not clear it
                // first.
                EXPECT_FALSE(background->IsEmpty());
                // Cancelling removes the picture.
                d.expectOpenFile(QString());
                s.ButtonInsBackPic->click();
                EXPECT_TRUE(background->IsEmpty());

                // There is no web page yet, so nothing could be shown or hidden. The box becomes
                // available once an address is entered.
                EXPECT_FALSE(s.CheckBoxWebVisible->isEnabled());
                d.expectInput(QStringLiteral("请输入网页网址或路径"), QStringLiteral("..\\pages\\a.html"));
                s.Buttonhtml->click();
                // Passing false makes this a mere lookup: the same call returns null after the
                // page has been removed, so it cannot create the browser it is meant to find.
                TControl* browser = DesignWebBrowser(w.PanelInputDesign, false);
                ASSERT_NE(browser, nullptr);
                // The address is kept as the caption of the surface, with its relative path and
                // backslashes exactly as typed.
                EXPECT_EQ(w.PanelInputDesign->Caption(), QStringLiteral("..\\pages\\a.html"));
                EXPECT_EQ(w.PanelInputDesign->Controls(0), browser);  // behind the design
                EXPECT_TRUE(s.CheckBoxWebVisible->isEnabled());
                // setChecked fixes the starting state and click then toggles it, so the box ends
                // up checked whatever it was before. Checked means the browser is disabled.
                s.CheckBoxDesgin->setChecked(false);
                s.CheckBoxDesgin->click();
                EXPECT_FALSE(browser->Enabled());
                // The same pattern the other way round: set to checked, then clicked, the box ends
                // unchecked and the browser is hidden.
                s.CheckBoxWebVisible->setChecked(true);
                s.CheckBoxWebVisible->click();
                EXPECT_FALSE(browser->Visible());
                // nullopt stands for a cancelled input box. That removes the browser, empties the
                // caption that held its address and disables the design box again.
                d.expectInput(QStringLiteral("请输入网页网址或路径"), std::nullopt);
                s.Buttonhtml->click();
                EXPECT_EQ(DesignWebBrowser(w.PanelInputDesign, false), nullptr);
                EXPECT_TRUE(w.PanelInputDesign->Caption().isEmpty());
                EXPECT_FALSE(s.CheckBoxDesgin->isEnabled());
            });
            // Each script button edits its script in the script editor and closes the dialog.
            for (auto [button, script] : {std::pair{&TFormEditControSetup::ButtonOpenExe, "ShowMessage('open');"},
                                          std::pair{&TFormEditControSetup::ButtonCloseExe, "ShowMessage('close');"}}) {
                ScriptedDialogs d;
                // The dialog is scripted directly here, once per button, because a script button
                // closes it and a second button could not be pressed in the same opening.
                d.expectModal("FormEditControSetup", [&](QDialog& dialog) {
                    auto& s = static_cast<TFormEditControSetup&>(dialog);
                    ScriptedDialogs inner;
                    inner.expectModal("FormScript", [&](QDialog&) {
                        SystemInfo.ScriptText = QString::fromUtf8(script);
                        return int(mrOk);
                    });
                    (s.*button)->click();
                    // The settings dialog is already hidden when the script button's click
                    // returns, before this handler gives its own result.
                    EXPECT_FALSE(s.isVisible());
                    return int(mrOk);
                });
                w.BitBtnEditControlSetup->click();
            }
            // The two scripts live in unrelated string properties of the surface: the opening
            // script in HelpKeyword, the closing one in Hint. Code that uses either property for
            // something else would overwrite a script.
            EXPECT_EQ(w.PanelInputDesign->HelpKeyword(), QStringLiteral("ShowMessage('open');"));
            EXPECT_EQ(w.PanelInputDesign->Hint(), QStringLiteral("ShowMessage('close');"));
        },
        {{kSaveQuestion, IDNO}});
}

// First applies a style to the selected edit alone, then a slightly different one to all controls.
// Comparing edit and memo afterwards tells which of the two steps set a value.
TEST_F(PanelSettingsTest, ControlStyleAppliesToDataControlsOnly)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* edit = place(w, InputDesignTool::Edit, w.PanelInputDesign, QPoint(10, 10));
            TControl* memo = place(w, InputDesignTool::Memo, w.PanelInputDesign, QPoint(10, 40));
            TControl* combo = place(w, InputDesignTool::ComboBox, w.PanelInputDesign, QPoint(10, 140));
            TControl* label = place(w, InputDesignTool::Label, w.PanelInputDesign, QPoint(200, 10));
            TControl* button = place(w, InputDesignTool::Button, w.PanelInputDesign, QPoint(200, 40));
            ASSERT_TRUE(edit && memo && combo && label && button);
            // The button's whole stream is taken before any style is applied. Comparing it
            // afterwards catches a change to any streamed property, not just the bevel ones.
            const QByteArray buttonBefore = WriteComponentStream(button);
            select(w, edit);
            withSettings(w, [&](TFormEditControSetup& s) {
                // Only the top edge is cleared, which leaves 1 + 4 + 8 = 13 for the edge set
                // checked below.
                s.CheckBoxTop->setChecked(false);
                s.ComboBoxControlsBevelKinde->setCurrentIndex(3);
                s.ComboBoxControlsBorderType->setCurrentIndex(0);
                s.LabeledEditControlsBevelWidth->setText("2");
                s.ButtonApplyCurControl->click();
                EXPECT_EQ(GetPropValue(edit, "BevelKind").toInt(), 3);
                EXPECT_EQ(GetPropValue(memo, "BevelKind").toInt(), 0);  // not selected
                s.LabeledEditControlsBevelWidth->setText(" ");  // blank: the width stays
                s.CheckBoxTransparent->setChecked(false);
                // Goes to all controls, yet each takes only what applies to it: the data controls
                // the bevel, the label the transparency, the button nothing.
                s.ButtonApplyAllControls->click();
            });
            for (TControl* c : {edit, memo, combo}) {
                SCOPED_TRACE(c->ClassName().toStdString());
                // Exactly the checked edges: left, right, bottom (beLeft 1, beRight 4, beBottom 8).
                EXPECT_EQ(GetPropValue(c, "BevelEdges").toUInt(), 1u | 4u | 8u);
                EXPECT_EQ(GetPropValue(c, "BevelInner").toInt(), 2);
                EXPECT_EQ(GetPropValue(c, "BevelOuter").toInt(), 1);
                EXPECT_EQ(GetPropValue(c, "BevelKind").toInt(), 3);
            }
            // The edit received 2 while it was the only target. The blank box in the second step
            // then left both widths alone, so the memo still has 1.
            EXPECT_EQ(GetPropValue(edit, "BevelWidth").toInt(), 2);
            EXPECT_EQ(GetPropValue(memo, "BevelWidth").toInt(), 1);
            // Edits and memos take the border; combo boxes keep theirs.
            EXPECT_EQ(GetPropValue(edit, "BorderStyle").toInt(), 0);
            EXPECT_EQ(GetPropValue(memo, "BorderStyle").toInt(), 0);
            EXPECT_FALSE(GetPropValue(label, "Transparent").toBool());
            EXPECT_EQ(WriteComponentStream(button), buttonBefore);
            // The style survives saving and reading back.
            const QString editName = edit->Name();
            w.BitBtnSaveDesign->click();  // the design is read back: new controls
            auto* readBack = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName));
            // After the save the pointers taken when the controls were placed no longer belong to
            // the design. The copied name is the only link to the new control.
            ASSERT_NE(readBack, nullptr);
            EXPECT_EQ(GetPropValue(readBack, "BevelKind").toInt(), 3);
        },
        {});
}

// Imports fields in three ways into one design: in a flow with labels, in columns, and onto a page
// together with the control grid. Each step counts on the controls left by the steps before it, so
// their order matters.
TEST_F(PanelSettingsTest, FieldImportLaysOutBoundControls)
{
    // Sets every item, not just the wanted ones, so the checked set is exactly `fields` whatever
    // the dialog started with.
    auto checkFields = [](TFormEditControSetup& s, const QStringList& fields) {
        for (int i = 0; i < s.CheckListBoxFieldsSelect->count(); ++i) {
            QListWidgetItem* item = s.CheckListBoxFieldsSelect->item(i);
            item->setCheckState(fields.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    };
    // Returns the controls in the owner's component order. The checks below take that as creation
    // order, for instance when they drop the first edit to get at those of the second import.
    auto imported = [](TComponent* owner, const char* cls) {
        QList<TControl*> out;
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (owner->Components(i)->ClassName() == QLatin1String(cls))
                out << static_cast<TControl*>(owner->Components(i));
        return out;
    };
    withDesigner(
        [&](TFormInputDesign& w) {
            // Flow layout with labels: the label, then the edit after it.
            withSettings(w, [&](TFormEditControSetup& s) {
                EXPECT_EQ(s.ComboBoxPostion->currentText(), QStringLiteral("(主面板)"));
                ASSERT_EQ(s.CheckListBoxFieldsSelect->count(), 4);
                checkFields(s, {field("Name")});
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("导入成功"), IDOK, QStringLiteral("导入字段"));
                s.ButtonFieldsImport->click();
            });
            const QList<TControl*> labels = imported(w.PanelInputDesign, "TLabel");
            const QList<TControl*> edits = imported(w.PanelInputDesign, "TDBEdit");
            ASSERT_EQ(labels.size(), 1);
            ASSERT_EQ(edits.size(), 1);
            EXPECT_EQ(labels[0]->Caption(), field("Name"));
            // The label sits 3 pixels lower than its edit, at top 3 against 0, and the edit starts
            // 5 pixels after the label's right end.
            EXPECT_EQ(QPoint(labels[0]->Left(), labels[0]->Top()), QPoint(0, 3));
            EXPECT_EQ(QPoint(edits[0]->Left(), edits[0]->Top()), QPoint(labels[0]->Width() + 5, 0));
            EXPECT_EQ(DesignControlDataField(edits[0]), field("Name"));
            EXPECT_EQ(DesignControlDataSource(edits[0]), DataMdl->DocSource);
            // Imported controls are disabled in the designer, and the import leaves nothing
            // selected.
            EXPECT_FALSE(edits[0]->Enabled());
            EXPECT_EQ(w.SelectedControl(), nullptr);

            // Column layout, three columns over 489 pixels from x0 9: columns at 9, 169, 329.
            w.PanelInputDesign->SetBounds(0, 0, 489, 400);
            withSettings(w, [&](TFormEditControSetup& s) {
                s.CheckBoxHasLabel->setChecked(false);
                s.CheckBoxCols->setChecked(true);
                // With the left start at 9 the step is (489 - 9) / 3 = 160, which gives 9, 169 and
                // 329. The fourth field no longer fits and wraps to the first column.
                s.MaskEditControlLeft->setText("9");
                s.MaskEditControlTop->setText("100");
                checkFields(s, {field("ID"), field("Name"), field("Qty"), field("Price")});
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("导入成功"));
                s.ButtonFieldsImport->click();
            });
            // The first edit comes from the flow import above and is skipped, leaving the four of
            // this import.
            QList<TControl*> placed = imported(w.PanelInputDesign, "TDBEdit").mid(1);
            ASSERT_EQ(placed.size(), 4);
            QList<QPoint> at;
            for (TControl* c : placed)
                at << QPoint(c->Left(), c->Top());
            const int h = placed[0]->Height();
            // The second row starts one control height plus 10 below the first. The height is read
            // from a control because it is not fixed by this test.
            EXPECT_EQ(at, (QList<QPoint>{{9, 100}, {169, 100}, {329, 100}, {9, 100 + 10 + h}}));

            // Control grid mode with a page chosen: each field on the page and in the row.
            withSettings(w, [&](TFormEditControSetup& s) {
                // The page and the grid are made in one opening and used in the next, so the
                // second dialog has to pick up both from the design.
                s.CheckBoxUsePageControl->click();
                s.ButtonAdd->click();
                s.CheckBoxSHowDBCtrlGrid->click();
            });
            withSettings(w, [&](TFormEditControSetup& s) {
                EXPECT_TRUE(s.CheckBoxSHowDBCtrlGrid->isChecked());
                choose(s.ComboBoxPostion, QStringLiteral("InputFormTTabSheet0"));
                checkFields(s, {field("Qty")});
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("导入成功"));
                s.ButtonFieldsImport->click();
                // A bad number creates nothing.
                s.MaskEditControlRow->setText("x");
                d.expectMessage(QStringLiteral("'x' is not a valid integer value"));
                // The number is checked before anything is built, so the counts below still show
                // just the one field of the successful import.
                s.ButtonFieldsImport->click();
            });
            // Ownership and parent differ here: the page control owns the edit, while the page is
            // its parent.
            const QList<TControl*> onPage = imported(w.PageControlInput, "TDBEdit");
            ASSERT_EQ(onPage.size(), 1);
            EXPECT_EQ(onPage[0]->Parent()->Caption(), QStringLiteral("InputFormTTabSheet0"));
            const QList<TControl*> inRow = imported(w.DBCtrlGridDocTable, "TDBEdit");
            ASSERT_EQ(inRow.size(), 1);
            EXPECT_EQ(QPoint(inRow[0]->Left(), inRow[0]->Top()), QPoint(5, 2));
            // One label comes from the first import and one from the field in the row. The column
            // import was done without labels and adds none.
            EXPECT_EQ(imported(w.PanelInputDesign, "TLabel").size(), 2);  // the row's label lies on the surface
            // The imported controls are stored bound.
            w.BitBtnSaveDesign->click();
            // The generated name is D, the owner's name, the class and a number from 0, so this is
            // the edit of the very first import.
            auto* saved = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QStringLiteral("DPanelInputDesignTDBEdit0")));
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(DesignControlDataField(saved), field("Name"));
        },
        {});
}

// Extends the table by a text column and imports it next to an ordinary field, to show that the
// field's type decides the class of the control.
TEST_F(PanelSettingsTest, AMemoFieldIsImportedAsAMemoAndOtherFieldsAsEdits)
{
    db().Execute("ALTER TABLE Goods ADD Remark text");
    // The open data set still has its old field list, so it is closed and opened again to take in
    // the new column.
    doc().Close();
    doc().Open();
    // A precondition: if the column did not count as a memo type, the test would say nothing about
    // memos.
    ASSERT_TRUE(IsMemoFieldType(doc().FieldByName(field("Remark"))->DataType()));
    withDesigner(
        [&](TFormInputDesign& w) {
            withSettings(w, [&](TFormEditControSetup& s) {
                ASSERT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Unchecked),
                          (QStringList{field("ID"), field("Name"), field("Qty"), field("Price"), field("Remark")}));
                s.CheckBoxHasLabel->setChecked(false);
                s.CheckBoxHasBorder->setChecked(true);
                // Item 4 is Remark and item 1 is Name. They are checked in reverse, so the
                // positions below show that the import follows the list and not the order of
                // checking.
                s.CheckListBoxFieldsSelect->item(4)->setCheckState(Qt::Checked);
                s.CheckListBoxFieldsSelect->item(1)->setCheckState(Qt::Checked);
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("导入成功"));
                s.ButtonFieldsImport->click();
            });
            const QList<TControl*> memos = ownedOf(w.PanelInputDesign, "TDBMemo");
            const QList<TControl*> edits = ownedOf(w.PanelInputDesign, "TDBEdit");
            ASSERT_EQ(memos.size(), 1);
            ASSERT_EQ(edits.size(), 1);
            EXPECT_EQ(DesignControlDataField(memos[0]), field("Remark"));
            EXPECT_EQ(DesignControlDataField(edits[0]), field("Name"));
            // Numbers are counted per class: the memo gets 0 although an edit was created before
            // it.
            EXPECT_EQ(memos[0]->Name(), QStringLiteral("DPanelInputDesignTDBMemo0"));
            EXPECT_EQ(GetPropValue(memos[0], "BorderStyle").toInt(), 1);  // "控制带边框"
            EXPECT_FALSE(memos[0]->Enabled());
            // In list order: the edit first, the memo after it.
            EXPECT_EQ(memos[0]->Left(), edits[0]->Left() + edits[0]->Width() + 10);
            // It is stored as a memo bound to the field.
            w.BitBtnSaveDesign->click();
            auto* saved = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QStringLiteral("DPanelInputDesignTDBMemo0")));
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->ClassName(), QStringLiteral("TDBMemo"));
            EXPECT_EQ(DesignControlDataField(saved), field("Remark"));
        },
        {});
}

// Rearranges the main window's grids first, then checks that the dialog offers their columns in
// that order and hands their widths to the imported controls.
TEST_F(PanelSettingsTest, TheGridOrderListsTheColumnsOfTheMainOrTheDetailGrid)
{
    openMasterDetail();
    // The main grid with its last column moved to the front, one column hidden and one widened.
    TDBGridEh* main = MainForm->DBGridDocs;
    ASSERT_EQ(columnFields(main), (QStringList{field("ID"), field("Name"), field("Qty"), field("Price")}));
    // The order becomes Price, ID, Name, Qty. The indexes in the next two lines count positions
    // after the move, so it is ID that gets hidden and Qty that gets the width 77.
    main->Columns.Move(3, 0);
    main->Columns[1]->SetVisible(false);
    main->Columns[3]->SetWidth(77);
    const QStringList mainOrder{field("Price"), field("ID"), field("Name"), field("Qty")};
    // The detail grid is found through its data set, because nothing else here says which tab it
    // is on.
    TDBGridEh* notes = detailGrid(DataMdl->FindDetailAdoTable(QStringLiteral("Notes")));
    ASSERT_NE(notes, nullptr);
    notes->Columns.Move(2, 0);
    notes->Columns[0]->SetWidth(55);
    // The expected order is read from the grid after the move and before the designer opens. The
    // check that follows makes sure that the move did bring Remark to the front.
    const QStringList notesOrder = columnFields(notes);
    ASSERT_EQ(notesOrder.first(), field("Remark"));
    withDesigner(
        [&](TFormInputDesign& w) {
            withSettings(w, [&](TFormEditControSetup& s) {
                // Unchecked: the master's fields in field order, none checked.
                EXPECT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Unchecked), doc().FieldNames());
                s.CheckBoxFromGrid->click();
                // Every column in column order, the hidden one too, all checked.
                EXPECT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Checked), mainOrder);
                // Together with the comparison above, the count proves that no unchecked entry is
                // left over from the plain field list.
                EXPECT_EQ(s.CheckListBoxFieldsSelect->count(), 4);
                // Another data set takes its own grid's columns.
                choose(s.ComboBoxDataSet, QStringLiteral("Notes"));
                EXPECT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Checked), notesOrder);
                EXPECT_EQ(s.CheckListBoxFieldsSelect->count(), notesOrder.size());
                // Importing takes the grid's widths and binds to the detail data set.
                s.CheckBoxHasLabel->setChecked(false);
                ScriptedDialogs d;
                d.expectMessage(QStringLiteral("导入成功"));
                s.ButtonFieldsImport->click();
                // The whole test uses one opening of the dialog, so importing must leave it
                // usable. These edits are the first of their class on the surface.
                const QList<TControl*> edits = ownedOf(w.PanelInputDesign, "TDBEdit");
                ASSERT_EQ(edits.size(), notesOrder.size());
                for (int i = 0; i < edits.size(); ++i) {
                    EXPECT_EQ(DesignControlDataField(edits[i]), notesOrder[i]);
                    EXPECT_EQ(DesignControlDataSource(edits[i]), DataMdl->GetDetailDataSource(QStringLiteral("Notes")));
                    // Edit i matches column i because all columns were imported in grid order. The
                    // first of them carries the 55 set above.
                    EXPECT_EQ(edits[i]->Width(), notes->Columns[i]->Width());
                }
                // Back on the master with the grid order: the widened column gives its width.
                choose(s.ComboBoxDataSet, QStringLiteral("(主表)"));
                EXPECT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Checked), mainOrder);
                // Unchecks Price, ID and Name, leaving just Qty, the column with the width 77.
                for (int i = 0; i < 3; ++i)
                    s.CheckListBoxFieldsSelect->item(i)->setCheckState(Qt::Unchecked);
                d.expectMessage(QStringLiteral("导入成功"));
                s.ButtonFieldsImport->click();
                const QList<TControl*> all = ownedOf(w.PanelInputDesign, "TDBEdit");
                // The edits of the first import stay, so only one is added and it comes last.
                ASSERT_EQ(all.size(), notesOrder.size() + 1);
                EXPECT_EQ(DesignControlDataField(all.last()), field("Qty"));
                EXPECT_EQ(all.last()->Width(), 77);
                // Unchecking the order gives the field order again, unchecked.
                s.CheckBoxFromGrid->click();
                EXPECT_EQ(listed(s.CheckListBoxFieldsSelect, Qt::Unchecked), doc().FieldNames());
            });
        },
        {{kSaveQuestion, IDNO}});
}
