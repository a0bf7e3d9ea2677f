// The input window's help page "使用指南": an HTML description of the window
// (the window in general, the node's processing rules, the input help of its
// edits and grids) and a strip of pictures of its navigator and buttons.
// Built on the first showing of its tab and kept for the window's life.
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_help.h"
#include "inputwindow/input_window_help.h"
#include "inputwindow/help_strip.h"
#include "inputwindow/usage_guide.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/web/web_browser.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Compares the exact class name, ignoring case, so a control of a derived class with another name
// does not match; null gives false.
bool is(const TComponent* c, const char* cls)
{
    return c && c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

// The returned reader looks at DataMdl on each call rather than keeping a pointer, so it yields an
// empty text while there is no data module.
NodeSqlReader nodeSqlReader()
{
    return [](TTreeNode* n) { return DataMdl ? DataMdl->Node().GetNodeSQL(n) : QString(); };
}

// Null when the control, its data source or its data set is missing. Whether the data set is open
// is not checked.
TDataSet* dataSetOf(const TControl* c)
{
    TDataSource* s = c ? DesignControlDataSource(c) : nullptr;
    return s ? s->DataSet() : nullptr;
}

// A button's picture: its icon from the top left corner in a picture of the
// button's size, or the button as painted when it has no icon.
QPixmap buttonPicture(QAbstractButton* b)
{
    // At least 1x1, because a button without a size would give a null pixmap, on which QPainter
    // cannot begin.
    const QSize size = b->size().expandedTo(QSize(1, 1));
    if (b->icon().isNull())
        return b->grab();
    QPixmap p(size);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.drawPixmap(0, 0, b->icon().pixmap(b->iconSize()));
    return p;
}

// The caption of the tab page a control stands on (empty when none).
QString tabPageCaption(const TControl* c)
{
    // The search starts at the parent and climbs, so with nested pages the innermost tab sheet
    // gives the caption.
    for (const TControl* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (is(p, "TTabSheet"))
            return p->Caption();
    return QString();
}

}  // namespace

// Creates the browser and the picture strip but leaves both empty; the tab change connected at the
// end has TabSheetHelpShow fill them.
void TFormInput::setupHelpPage()
{
    auto* row = new QHBoxLayout(TabSheetHelp);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    WebBrowserHelp = new TWebBrowser(TabSheetHelp);
    WebBrowserHelp->setObjectName(QStringLiteral("WebBrowserHelp"));
    ScrollBoxHelp = new QScrollArea(TabSheetHelp);
    ScrollBoxHelp->setObjectName(QStringLiteral("ScrollBoxHelp"));
    ScrollBoxHelp->setFixedWidth(185);
    ScrollBoxHelp->setFrameShape(QFrame::NoFrame);
    ScrollBoxHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxHelp->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #FFFBF0; }"));
    // Must stay without child widgets here: TabSheetHelpShow takes any direct child as the sign
    // that the page is already filled.
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("ScrollBoxHelpStrip"));
    ScrollBoxHelp->setWidget(strip);
    ScrollBoxHelp->setWidgetResizable(false);
    row->addWidget(WebBrowserHelp, 1);
    row->addWidget(ScrollBoxHelp);
    // The page is recognised by its widget, not by a fixed index, so adding or moving tabs does
    // not break the test.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabSheetHelp)
            GuardedCall([this] { TabSheetHelpShow(); });
    });
}

void TFormInput::TabSheetHelpShow()
{
    // Stands before the early return below, so the grid help is hidden on every showing of the tab
    // and not just the first.
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();
    QWidget* strip = ScrollBoxHelp->widget();
    // A filled strip ends the work here, so texts and pictures stay as first built even if the
    // node or the buttons change later.
    if (!strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        return;

    // Without a main window the rules are empty and the page is built from the remaining parts.
    const QString rules = MainFormFrame() ? MainFormFrame()->WebPanes->GetNodeInfoRFCRVDoc() : QString();
    WebBrowserHelp->LoadFromText(HelpNodePage(windowTitle(), CurrentTemplateText(QStringLiteral("CurNodeInfo")),
                                              InputWindowHelpHtml(), rules + InputHelpNotesHtml()));

    SystemInfo.HelpTop = 10;
    AddHelpItem(nullptr, QStringLiteral("记录导航栏:"), true, 5);
    const QPixmap navigator = DBNavigator2->grab();
    AddHelpItem(&navigator, QString(), false, 5);
    AddHelpItem(nullptr, QStringLiteral("实现信息记录的移动和新增、修改、删除等操作."), false, 20);
    AddHelpItem(nullptr, QStringLiteral("按钮的功能依次为:"), false, 20);
    // Taken from the buttons visible now, the same ones the grabbed picture above shows, so text
    // and picture agree.
    for (const QString& line : InputNavigatorHelpLines(DBNavigator2->VisibleButtons()))
        AddHelpItem(nullptr, line, false, 40);
    AddHelpItem(nullptr, QString(50, QLatin1Char('-')), false, 5);
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false
    // whenever a parent is not on show.
    if (!ButtonSaveAndAdd->isHidden()) {
        AddHelpItem(nullptr, QStringLiteral("其它信息操作按钮:用来实现对信息的增加、打印、查询等操作."), true, 5);
        const QPixmap add = buttonPicture(ButtonSaveAndAdd);
        AddHelpItem(&add, ButtonSaveAndAdd->toolTip(), false, 5);
    } else {
        AddHelpItem(nullptr, QStringLiteral("其它信息操作按钮:用来实现对信息的打印、查询等操作."), true, 5);
    }
    for (QToolButton* b : {SpeedButtonPrintRpt, SpeedButtonPrint, SpeedButtonFiltSet, SpeedButtonExeFilt, SpeedButtonFiltForm}) {
        const QPixmap picture = buttonPicture(b);
        AddHelpItem(&picture, b->toolTip(), false, 5);
    }
}

void TFormInput::AddHelpItem(const QPixmap* Picture, const QString& Text, bool Bold, int Left)
{
    AddHelpStripItem(*ScrollBoxHelp, Picture, Text, Bold, Left);
}

// Gives the section only when the master data set is open and the current input type row holds a
// design; otherwise an empty text.
QString TFormInput::InputWindowHelpHtml() const
{
    const TDataSet* doc = DataMdl ? DataMdl->Tabledoc : nullptr;
    TADOTable* rows = DataMdl ? DataMdl->TableInputType : nullptr;
    // The order of the tests matters: the field is looked up only in an open table that has a row,
    // and a missing field ends as null too.
    TField* design = rows && rows->Active() && !rows->IsEmpty() ? rows->FindField(QStringLiteral("InputType")) : nullptr;
    if (!doc || !doc->Active() || !design || design->IsNull())
        return QString();
    return InputWindowHelpSection();
}

// Walks the top nodes of the input help tree, matches each to an edit by name and numbers its
// note, then lets the grids continue the count.
QString TFormInput::InputHelpNotesHtml() const
{
    const TTreeNodes& items = *TreeInputHelp->Items();
    QString text;
    int number = 0;
    for (int i = 0; i < items.TopCount(); ++i) {
        const TTreeNode* root = items.TopItem(i);
        // The test for the capital D is case-sensitive; roots passed over here take no number.
        if (root->ImageIndex == 1 || !root->Text.startsWith(QLatin1Char('D')))
            continue;
        // The design panel is asked first, so it wins when both containers have a component of
        // that name.
        TComponent* found = PanelInputDesign->FindComponent(root->Text);
        if (!found)
            found = PageControlInput->FindComponent(root->Text);
        // The cast also gives null for a name found nowhere, so one test covers a missing
        // component and one that is no control.
        auto* control = dynamic_cast<TControl*>(found);
        if (!control)
            continue;
        const QString field = DesignControlDataField(control);
        // An edit without a field or a root without its four parts makes
        // the notes unreliable: the section is left out.
        if (field.isEmpty() || root->Count() < 4)
            return QString();
        InputHelpNote note{field, {}};
        // An edit whose help cannot be read still gets a note, just with no replaced fields; of
        // each pair only the target is listed.
        if (const std::optional<EditInputHelp> help = ReadEditInputHelp(items, root->Text, nodeSqlReader()))
            for (const auto& [target, from] : help->replaceFields)
                note.replaced << target;
        text += InputHelpNoteText(note, ++number);
    }
    // Number is passed by reference: after two edit notes it is 2, and the first grid with notes
    // becomes 3.
    text += GridsHelpNotesHtml(number);
    return InputHelpNotesSection(text);
}

// Number holds the last number used and is raised for each entry added, so the caller's numbering
// runs on without gaps.
QString TFormInput::GridsHelpNotesHtml(int& Number) const
{
    QString out;
    for (TComponent* container : {static_cast<TComponent*>(PanelInputDesign), static_cast<TComponent*>(PageControlInput)}) {
        for (int i = 0; i < container->ComponentCount(); ++i) {
            auto* grid = dynamic_cast<TControl*>(container->Components(i));
            // A component that is no control arrives as null, which is() answers with false. A
            // grid without a data set has no key to look up.
            if (!is(grid, "TDBGridEh") || !dataSetOf(grid))
                continue;
            const QString key = GridKeyOf(dataSetOf(grid));
            const QString notes = GridHelpNotesHtml(key);
            if (notes.isEmpty())
                continue;
            // A grid on the design panel is named by the node's detail page caption, one on the
            // page control by the tab sheet it stands on.
            const QString caption = container == PanelInputDesign
                                        ? (DataMdl ? DataMdl->Node().GetCurDetailTablesPageCaption(key) : QString())
                                        : tabPageCaption(grid);
            out += GridHelpNotesEntry(++Number, caption, notes);
        }
    }
    return out;
}

// One note per field that has input help in this grid; empty when there is none, which makes the
// caller skip the grid.
QString TFormInput::GridHelpNotesHtml(const QString& GridKey) const
{
    const GridHelpReader reader(*TreeInputHelp->Items(), nodeSqlReader());
    QString out;
    for (int i = 0, n = reader.FieldsCount(GridKey); i < n; ++i) {
        InputHelpNote note{reader.FieldName(GridKey, i), {}};
        for (int k = 0, m = reader.ReplaceFieldsCount(GridKey, note.field); k < m; ++k)
            note.replaced << reader.ReplaceFieldName(GridKey, note.field, k);
        // No number is passed, unlike for the edits: the grid as a whole carries one number in
        // GridHelpNotesEntry.
        out += InputHelpNoteText(note);
    }
    return out;
}
