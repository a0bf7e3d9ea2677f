/*
 * Builds the window in which flow charts are generated, edited, saved and printed. One graph lies
 * under the tabs, and each tab has a kept document; showPage copies charts between them as
 * streams, and SimpleGraphTag tells which kept document the shown chart belongs to. Commands run
 * through GuardedCall and then UpdateActions, which derives the enabled and checked states from
 * the graph and IsReadOnly. The shown graph's Modified flag decides both whether to ask about
 * saving and whether showPage stores the chart. Code that replaces the kept document of the shown
 * chart must therefore clear the flag before switching pages.
 */
#include "docs/form_graph.h"
#include "docs/align_dialog.h"
#include "docs/designer_properties.h"
#include "docs/link_properties.h"
#include "docs/node_properties.h"
#include "docs/object_properties.h"
#include "docs/size_dialog.h"

#include "platform/exception_path.h"
#include "core/progress_window.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/files/whole_file.h"
#include "platform/graph/graph_render.h"
#include "platform/graph/graph_view.h"
#include "platform/print/printing.h"
#include "platform/report/printer_setup_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtMath>

// The one open window, or null while there is none. ShowFormGraphWindow sets it and the destructor
// clears it.
TFormGraph* FormGraph = nullptr;

namespace {

// Doubles as the window title and as the mark that no file has been chosen yet: FileSaveExecute
// compares SaveFileName with it to decide whether to ask for a name.
const QString kUntitled = QStringLiteral("Untitled");
const QString kConfirm = QStringLiteral("Confirm");

// Keeps the quotes in the confirmation questions from standing around nothing when an object has
// no text.
QString nameOrNoname(const QString& text) { return text.isEmpty() ? QStringLiteral("NONAME") : text; }

// A file name with only a missing extension added.
QString withExtension(const QString& fileName, const QString& extension)
{
    // With "sid", "chart" becomes "chart.sid" and "chart.txt" stays as it is. The suffix is
    // whatever follows the last dot, so "plan.v2" counts as having one and gets nothing added.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1Char('.') + extension : fileName;
}

// Swaps the last suffix for another one, or adds it where there is none. For "flow.sid" and "svg"
// the name has 8 characters and the suffix 3, so left(8 - 3 - 1) keeps "flow" and the result is
// "flow.svg".
QString withNewExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + extension;
}

}  // namespace

// ---------------------------------------------------------------- building

TFormGraph::TFormGraph(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("FormGraph"));
    setWindowTitle(QStringLiteral("系统流程图"));
    // Keeps the form a top-level window although it has an owner widget as its parent.
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing destroys the form. The destructor then resets FormGraph, so the next
    // ShowFormGraphWindow builds a new window instead of using a dead pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    SimpleGraph = new TSimpleGraph(this);
    SimpleGraph->setObjectName(QStringLiteral("SimpleGraph"));
    // These three hold the charts of the tab pages while SimpleGraph shows a copy of one of them.
    // They are created with the form as parent and last as long as it does.
    SimpleGraphTables = new TSimpleGraphDoc(this);
    SimpleGraphTree = new TSimpleGraphDoc(this);
    SimpleGraphLoad = new TSimpleGraphDoc(this);
    SimpleGraphTables->setObjectName(QStringLiteral("SimpleGraphTables"));
    SimpleGraphTree->setObjectName(QStringLiteral("SimpleGraphTree"));
    SimpleGraphLoad->setObjectName(QStringLiteral("SimpleGraphLoad"));
    // The shown graph and the kept ones get the same font and background. This has to come before
    // buildMenus, which reads the shown graph's DefaultFont to preset the FontName box.
    for (TSimpleGraphDoc* doc : {SimpleGraph->Graph(), SimpleGraphTables, SimpleGraphTree, SimpleGraphLoad}) {
        doc->DefaultFont = font;
        doc->Color = Qt::white;
    }
    SimpleGraph->setFont(font);
    SimpleGraph->SetShowGrid(false);
    SimpleGraph->SetFixedScrollBars(true);
    SimpleGraph->ClipboardFormats = cfNative | cfBitmap | cfMetafile;

    // buildMenus puts the action pointers into menus and toolbars, so buildActions must have
    // filled them first. buildPages creates PageControl, which the layout below needs.
    buildActions();
    buildPages();
    buildMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl);
    layout->addWidget(SimpleGraph, 1);
    setCentralWidget(central);

    // Handlers address the panels by index, so the order is fixed: 0 command mode, 1 position, 2
    // size or point count, 3 text or selection count, 4 modified mark, 5 zoom, 6 mouse position.
    // The widths are in pixels.
    static const int widths[8] = {100, 86, 86, 180, 80, 50, 86, 500};
    for (int i = 0; i < 8; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        if (i == 1 || i == 2 || i == 5 || i == 6)
            StatusPanels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(StatusPanels[i]);
    }

    // Mode, zoom, change and selection feed the states that UpdateActions computes, so those four
    // signals refresh the actions as well. The object, move and mouse signals just run their own
    // handler, which saves a full refresh on each mouse move.
    TSimpleGraph* g = SimpleGraph;
    connect(g, &TSimpleGraph::CommandModeChanged, this, [this] { GraphCommandModeChange(); UpdateActions(); });
    connect(g, &TSimpleGraph::ZoomChanged, this, [this] { GraphZoomChange(); UpdateActions(); });
    connect(g, &TSimpleGraph::GraphChanged, this, [this] { GraphChange(); UpdateActions(); });
    connect(g, &TSimpleGraph::ObjectSelected, this, [this] { GraphObjectSelect(); UpdateActions(); });
    connect(g, &TSimpleGraph::ObjectChanged, this, [this](TGraphObject* o) { GraphObjectChange(o); });
    connect(g, &TSimpleGraph::NodeMoveResize, this, [this](TGraphNode* n) { GraphNodeMoveResize(n); });
    connect(g, &TSimpleGraph::ObjectInserted, this, [this](TGraphObject* o) { GraphObjectInsert(o); });
    connect(g, &TSimpleGraph::MouseMovedTo, this, [this](const QPointF& p) { GraphMouseMove(p); });
    // The properties dialogs are opened from a signal here, not from an action, so the call needs
    // its own GuardedCall: Qt does not support exceptions that leave a slot.
    connect(g, &TSimpleGraph::DoubleClicked, this, [this](TGraphObject*) { GuardedCall([this] { EditPropertiesExecute(); }); });
    // Questions the graph puts to the form before it hooks, links or removes something. The answer
    // is the returned bool, which comes from a Yes/No box unless the matching confirm option is
    // off.
    g->OnCanHookLink = [this](TGraphLink* l, int i, TGraphObject* t) { return GraphCanHookLink(l, i, t); };
    g->OnCanLinkObjects = [this](TGraphObject* s, TGraphObject* t) { return GraphCanLinkObjects(s, t); };
    g->Graph()->CanRemoveObject = [this](TGraphObject* o) { return GraphCanRemoveObject(o); };
    // The popup menus exist only after buildMenus, so they cannot be handed over earlier.
    g->ObjectsPopup = ObjectsPopup;
    g->DesignerPopup = DesignerPopup;

    // The signals report changes, not the starting state, so the mode and zoom panels and the
    // actions are filled once by hand. This needs the panels and the actions to exist.
    GraphCommandModeChange();
    GraphZoomChange();
    UpdateActions();
}

TFormGraph::~TFormGraph()
{
    // The test leaves the global alone if it points to another instance.
    if (FormGraph == this)
        FormGraph = nullptr;
}

// Creates one command of the window. The action is also added to the form itself, because a
// QAction shortcut works only when the action belongs to a widget; commands without a toolbar
// button keep their keys that way. An empty key leaves the action without a shortcut.
QAction* TFormGraph::action(const char* name, const QString& caption, const QKeySequence& key,
                            const std::function<void()>& handler, bool checkable)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setCheckable(checkable);
    // The handler is captured by value, since the parameter is a reference that may be gone when
    // the action fires. Qt flips the check mark of a checkable action before it emits triggered,
    // so a handler that reads isChecked() sees the new state. UpdateActions then sets the marks
    // that mirror the graph back to the graph's real state.
    connect(a, &QAction::triggered, this, [this, handler] {
        GuardedCall(handler);
        UpdateActions();
    });
    addAction(a);
    return a;
}

void TFormGraph::buildActions()
{
    MenuItemLCT = action("MenuItemLCT", QStringLiteral("自动生成流程图"), {}, [this] { MenuItemLCTClick(); });
    MenuItemCurNodeLCT =
        action("MenuItemCurNodeLCT", QStringLiteral("当前节点流程图"), {}, [this] { MenuItemCurNodeLCTClick(); });
    FileNew = action("FileNew", QStringLiteral("新建"), QKeySequence(QStringLiteral("Ctrl+N")), [this] { FileNewExecute(); });
    FileOpen = action("FileOpen", QStringLiteral("打开..."), QKeySequence(QStringLiteral("Ctrl+O")), [this] { FileOpenExecute(); });
    FileMerge = action("FileMerge", QStringLiteral("合并..."), QKeySequence(QStringLiteral("Ctrl+M")), [this] { FileMergeExecute(); });
    FileSave = action("FileSave", QStringLiteral("保存"), QKeySequence(QStringLiteral("Ctrl+S")), [this] { FileSaveExecute(); });
    FileSaveAs = action("FileSaveAs", QStringLiteral("另存为..."), {}, [this] { FileSaveAsExecute(); });
    ExportMetafile = action("ExportMetafile", QStringLiteral("作为图元文件..."), {}, [this] { ExportMetafileExecute(); });
    ExportBitmap = action("ExportBitmap", QStringLiteral("作为位图..."), {}, [this] { ExportBitmapExecute(); });
    FilePrint = action("FilePrint", QStringLiteral("打印..."), QKeySequence(QStringLiteral("Ctrl+P")), [this] { FilePrintExecute(); });
    FileExit = action("FileExit", QStringLiteral("退出"), QKeySequence(QStringLiteral("Alt+F4")), [this] { close(); });

    EditCut = action("EditCut", QStringLiteral("剪切"), QKeySequence(QStringLiteral("Ctrl+X")), [this] { EditCutExecute(); });
    EditCopy = action("EditCopy", QStringLiteral("复制"), QKeySequence(QStringLiteral("Ctrl+C")), [this] { EditCopyExecute(); });
    EditPaste = action("EditPaste", QStringLiteral("粘贴"), QKeySequence(QStringLiteral("Ctrl+V")), [this] { EditPasteExecute(); });
    EditDelete = action("EditDelete", QStringLiteral("删除"), QKeySequence(Qt::Key_Delete), [this] { EditDeleteExecute(); });
    EditSelectAll = action("EditSelectAll", QStringLiteral("选择所有"), QKeySequence(QStringLiteral("Ctrl+A")),
                           [this] { EditSelectAllExecute(); });
    EditInvertSelection = action("EditInvertSelection", QStringLiteral("反选"),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+A")), [this] { EditInvertSelectionExecute(); });
    EditMakeAllSelectable = action("EditMakeAllSelectable", QStringLiteral("对所有选择的对象进行操作"), {},
                                   [this] { EditMakeAllSelectableExecute(); });
    EditBringToFront = action("EditBringToFront", QStringLiteral("置顶显示"), {}, [this] { EditBringToFrontExecute(); });
    EditSendToBack = action("EditSendToBack", QStringLiteral("底层显示"), {}, [this] { EditSendToBackExecute(); });
    EditAlign = action("EditAlign", QStringLiteral("排列..."), {}, [this] { EditAlignExecute(); });
    EditSize = action("EditSize", QStringLiteral("大小..."), {}, [this] { EditSizeExecute(); });
    // Flips the flag in the graph and not the check mark. UpdateActions copies the flag back to
    // the mark afterwards, so a click that changes nothing in read-only mode does not leave a
    // wrong mark behind. EditLockLinks works the same way.
    EditLockNodes = action("EditLockNodes", QStringLiteral("元素对象加锁"), {}, [this] {
        if (!IsReadOnly)
            SimpleGraph->Graph()->LockNodes = !SimpleGraph->Graph()->LockNodes;
    }, true);
    EditLockLinks = action("EditLockLinks", QStringLiteral("连接/线加锁"), {}, [this] {
        if (!IsReadOnly)
            SimpleGraph->Graph()->LockLinks = !SimpleGraph->Graph()->LockLinks;
    }, true);
    EditProperties = action("EditProperties", QStringLiteral("属性..."), {}, [this] { EditPropertiesExecute(); });

    // The first argument picks the style in FormatFontStyle: 0 bold, 1 italic, anything else
    // underline.
    FormatBold = action("FormatBold", QStringLiteral("黑体"), QKeySequence(QStringLiteral("Ctrl+B")),
                        [this] { FormatFontStyle(0, FormatBold->isChecked()); }, true);
    FormatItalic = action("FormatItalic", QStringLiteral("斜体"), QKeySequence(QStringLiteral("Ctrl+I")),
                          [this] { FormatFontStyle(1, FormatItalic->isChecked()); }, true);
    FormatUnderline = action("FormatUnderline", QStringLiteral("下划线"), QKeySequence(QStringLiteral("Ctrl+U")),
                             [this] { FormatFontStyle(2, FormatUnderline->isChecked()); }, true);
    FormatAlignLeft = action("FormatAlignLeft", QStringLiteral("左对齐"), {}, [this] { FormatAlignment(taLeftJustify); }, true);
    FormatCenter = action("FormatCenter", QStringLiteral("居中"), {}, [this] { FormatAlignment(taCenter); }, true);
    FormatAlignRight = action("FormatAlignRight", QStringLiteral("右对齐"), {}, [this] { FormatAlignment(taRightJustify); }, true);
    FormatAlignTop = action("FormatAlignTop", QStringLiteral("顶部对齐"), {}, [this] { FormatLayout(tlTop); }, true);
    FormatVCenter = action("FormatVCenter", QStringLiteral("垂直居中"), {}, [this] { FormatLayout(tlCenter); }, true);
    FormatAlignBottom = action("FormatAlignBottom", QStringLiteral("底部对齐"), {}, [this] { FormatLayout(tlBottom); }, true);
    // A QActionGroup is exclusive by default, so checking one alignment clears the other two of
    // its direction. GraphObjectInsert later reads these marks to format new nodes.
    auto* horizontal = new QActionGroup(this);
    for (QAction* a : {FormatAlignLeft, FormatCenter, FormatAlignRight})
        horizontal->addAction(a);
    auto* vertical = new QActionGroup(this);
    for (QAction* a : {FormatAlignTop, FormatVCenter, FormatAlignBottom})
        vertical->addAction(a);
    // Until a selected node changes the marks, new nodes are centred both ways. setChecked does
    // not emit triggered, so no formatting runs here.
    FormatCenter->setChecked(true);
    FormatVCenter->setChecked(true);

    // Escape leaves insert or pan mode; ObjectsNoneExecute chooses between editing and view-only.
    ObjectsNone = action("ObjectsNone", QStringLiteral("边界模式"), QKeySequence(Qt::Key_Escape), [this] { ObjectsNoneExecute(); }, true);
    // The position in this array is the index into RegisteredNodeClasses() used by
    // ObjectsShapeExecute and UpdateActions. The names, the captions and the registration order
    // must therefore stay in step.
    static const char* const shapeNames[7] = {"ObjectsRectangle", "ObjectsRoundRect", "ObjectsEllipse", "ObjectsTriangle",
                                              "ObjectsRhomboid",  "ObjectsPentagon",  "ObjectsHexagon"};
    static const char* const shapeCaptions[7] = {"插入矩形", "插入圆角矩形", "插入椭圆", "插入三角形",
                                                 "插入菱形", "插入五边形",   "插入六边形"};
    // The keys run from Ctrl+1 for index 0 to Ctrl+7 for index 6; Ctrl+0 is left for the link
    // command. The index is captured by value, so each action keeps its own.
    for (int i = 0; i < 7; ++i)
        ObjectsShapes[i] = action(shapeNames[i], QString::fromUtf8(shapeCaptions[i]),
                                  QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)), [this, i] { ObjectsShapeExecute(i); }, true);
    ObjectsLink = action("ObjectsLink", QStringLiteral("插入连接/线"), QKeySequence(QStringLiteral("Ctrl+0")),
                         [this] { ObjectsLinkExecute(); }, true);

    ViewZoomIn = action("ViewZoomIn", QStringLiteral("放大"), QKeySequence(QStringLiteral("Ctrl+Shift+I")),
                        [this] { SimpleGraph->ChangeZoomBy(10); });
    ViewZoomOut = action("ViewZoomOut", QStringLiteral("缩小"), QKeySequence(QStringLiteral("Ctrl+Shift+O")),
                         [this] { SimpleGraph->ChangeZoomBy(-10); });
    ViewActualSize = action("ViewActualSize", QStringLiteral("实际大小"), QKeySequence(QStringLiteral("Ctrl+=")),
                            [this] { SimpleGraph->SetZoom(100); });
    ViewWholeGraph = action("ViewWholeGraph", QStringLiteral("完整显示"), QKeySequence(QStringLiteral("Ctrl+W")),
                            [this] { SimpleGraph->ZoomGraph(); });
    ViewGrid = action("ViewGrid", QStringLiteral("显示表格"), QKeySequence(QStringLiteral("Ctrl+G")),
                      [this] { SimpleGraph->SetShowGrid(!SimpleGraph->ShowGrid()); }, true);
    ViewFixScrolls = action("ViewFixScrolls", QStringLiteral("显示滚动条"), {},
                            [this] { SimpleGraph->SetFixedScrollBars(!SimpleGraph->FixedScrollBars()); }, true);
    ViewTransparent = action("ViewTransparent", QStringLiteral("透明显示"), {},
                             [this] { SimpleGraph->SetTransparent(!SimpleGraph->Transparent()); }, true);
    ViewPan = action("ViewPan", QStringLiteral("移图模式"), QKeySequence(QStringLiteral("Ctrl+Space")),
                     [this] { SimpleGraph->SetCommandMode(cmPan); }, true);

    LinkAddPoint = action("LinkAddPoint", QStringLiteral("增加端点"), {}, [this] { LinkAddPointExecute(); });
    LinkRemovePoint = action("LinkRemovePoint", QStringLiteral("移去端点"), {}, [this] { LinkRemovePointExecute(); });
    // Turns an operation on one link into a command handler that applies it to the selected links
    // and skips nodes. IsReadOnly is read when the command runs, not when it is built. The inner
    // lambda copies f because it outlives this call.
    auto eachLink = [this](const std::function<void(TGraphLink*)>& f) {
        return [this, f] {
            if (IsReadOnly)
                return;
            SimpleGraph->Graph()->ForEachObject([&](TGraphObject* o) {
                if (TGraphLink* l = o->AsLink())
                    f(l);
                return true;
            }, true);
        };
    };
    // Growing and shrinking do not cancel out: a factor of 1.25 followed by 0.75 gives 0.9375 of
    // the first size.
    LinkGrow = action("LinkGrow", QStringLiteral("Grow (25%)"), {}, eachLink([](TGraphLink* l) { l->Scale(1.25); }));
    LinkShrink = action("LinkShrink", QStringLiteral("Shrink (25%)"), {}, eachLink([](TGraphLink* l) { l->Scale(0.75); }));
    // Angles are in radians, so M_PI / 2 is a quarter turn; the sign sets the direction.
    LinkRotateCW = action("LinkRotateCW", QStringLiteral("Rotate Right"), {}, eachLink([](TGraphLink* l) { l->Rotate(M_PI / 2); }));
    LinkRotateCCW = action("LinkRotateCCW", QStringLiteral("Rotate Left"), {}, eachLink([](TGraphLink* l) { l->Rotate(-M_PI / 2); }));
    LinkReverse = action("LinkReverse", QStringLiteral("反向"), {}, eachLink([](TGraphLink* l) { l->Reverse(); }));

    // The handlers are empty because the check mark itself is the setting. GraphCanRemoveObject
    // reads the first one, GraphCanHookLink and GraphCanLinkObjects the second.
    OptionsConfirmDeletion = action("OptionsConfirmDeletion", QStringLiteral("删除确认"), {}, [] {}, true);
    OptionsConfirmHookLink = action("OptionsConfirmHookLink", QStringLiteral("绑定/放开确认"), {}, [] {}, true);
    OptionsConfirmDeletion->setChecked(true);
    OptionsConfirmHookLink->setChecked(true);
    ClipboardNative = action("ClipboardNative", QStringLiteral("自有"), {}, [] {}, true);
    // The exclusive-or flips one format bit and leaves the others. With native, bitmap and
    // metafile set, one click here leaves native and metafile.
    ClipboardBitmap = action("ClipboardBitmap", QStringLiteral("Bitmap"), {},
                             [this] { SimpleGraph->ClipboardFormats ^= cfBitmap; }, true);
    ClipboardMetafile = action("ClipboardMetafile", QStringLiteral("Metafile"), {},
                               [this] { SimpleGraph->ClipboardFormats ^= cfMetafile; }, true);

    PMenuItemDataIn = action("PMenuItemDataIn", QStringLiteral("信息流入凸显(红色)"), {}, [this] { PMenuItemDataInClick(); });
    PMenuItemDataOut = action("PMenuItemDataOut", QStringLiteral("信息流出凸显(蓝色)"), {}, [this] { PMenuItemDataOutClick(); });
    PMenuItemDataInSelect =
        action("PMenuItemDataInSelect", QStringLiteral("选定信息流入节点"), {}, [this] { PMenuItemDataInSelectClick(); });
    PMenuItemDataOutSelect =
        action("PMenuItemDataOutSelect", QStringLiteral("选定信息流出节点"), {}, [this] { PMenuItemDataOutSelectClick(); });
}

// Spreads the actions over the menu bar, the two popup menus and the toolbars. The same QAction
// object is used in each place, so a state set once in UpdateActions shows everywhere.
void TFormGraph::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->addActions({MenuItemLCT, MenuItemCurNodeLCT});
    file->addSeparator();
    file->addActions({FileNew, FileOpen, FileMerge, FileSave, FileSaveAs});
    QMenu* exportMenu = file->addMenu(QStringLiteral("导出"));
    exportMenu->addActions({ExportMetafile, ExportBitmap});
    file->addSeparator();
    file->addAction(FilePrint);
    file->addSeparator();
    file->addAction(FileExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    edit->addActions({EditCut, EditCopy, EditPaste, EditDelete});
    edit->addSeparator();
    edit->addActions({EditSelectAll, EditInvertSelection, EditMakeAllSelectable});
    edit->addSeparator();
    edit->addActions({EditBringToFront, EditSendToBack, EditAlign, EditSize});
    edit->addSeparator();
    edit->addActions({EditLockNodes, EditLockLinks});
    QMenu* confirm = edit->addMenu(QStringLiteral("确认绑定/连接"));
    confirm->addActions({OptionsConfirmDeletion, OptionsConfirmHookLink});
    QMenu* clipboard = edit->addMenu(QStringLiteral("剪贴板格式"));
    clipboard->addActions({ClipboardNative, ClipboardBitmap, ClipboardMetafile});
    edit->addSeparator();
    edit->addAction(EditProperties);

    QMenu* objects = menuBar()->addMenu(QStringLiteral("对象"));
    // The menu names the edit-mode command "编辑模式"; it follows the command.
    QAction* editMode = objects->addAction(QStringLiteral("编辑模式"));
    editMode->setObjectName(QStringLiteral("MenuObjectsNone"));
    editMode->setCheckable(true);
    // A QAction has one caption, so this menu entry with its own wording is a second action tied
    // to ObjectsNone. A click is passed on, and the changed signal copies the check mark and
    // enabled state back. setChecked does not emit triggered, so the two cannot call each other in
    // a loop.
    connect(editMode, &QAction::triggered, ObjectsNone, &QAction::trigger);
    connect(ObjectsNone, &QAction::changed, editMode, [this, editMode] {
        editMode->setChecked(ObjectsNone->isChecked());
        editMode->setEnabled(ObjectsNone->isEnabled());
    });
    for (QAction* a : ObjectsShapes)
        objects->addAction(a);
    objects->addAction(ObjectsLink);
    objects->addSeparator();
    QMenu* format = objects->addMenu(QStringLiteral("格式"));
    format->addActions({FormatBold, FormatItalic, FormatUnderline});
    format->addSeparator();
    format->addActions({FormatAlignLeft, FormatCenter, FormatAlignRight});
    format->addSeparator();
    format->addActions({FormatAlignTop, FormatVCenter, FormatAlignBottom});

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图"));
    view->addActions({ViewZoomIn, ViewZoomOut, ViewActualSize, ViewWholeGraph});
    view->addSeparator();
    view->addActions({ViewGrid, ViewFixScrolls, ViewTransparent, ViewPan});

    ObjectsPopup = new QMenu(this);
    ObjectsPopup->setObjectName(QStringLiteral("ObjectsPopup"));
    ObjectsPopup->addActions({LinkAddPoint, LinkRemovePoint, LinkGrow, LinkShrink, LinkRotateCW, LinkRotateCCW, LinkReverse});
    ObjectsPopup->addSeparator();
    ObjectsPopup->addActions({PMenuItemDataIn, PMenuItemDataOut, PMenuItemDataInSelect, PMenuItemDataOutSelect});
    ObjectsPopup->addSeparator();
    ObjectsPopup->addActions({EditCut, EditCopy, EditDelete, EditBringToFront, EditSendToBack, EditProperties});
    // Runs just before the menu opens, so the link entries suit the spot that was clicked.
    connect(ObjectsPopup, &QMenu::aboutToShow, this, [this] { ObjectsPopupPopup(); });
    DesignerPopup = new QMenu(this);
    DesignerPopup->setObjectName(QStringLiteral("DesignerPopup"));
    for (QAction* a : ObjectsShapes)
        DesignerPopup->addAction(a);
    DesignerPopup->addAction(ObjectsLink);
    DesignerPopup->addSeparator();
    DesignerPopup->addActions({EditPaste, EditSelectAll, EditProperties});

    QToolBar* fileBar = addToolBar(QStringLiteral("文件"));
    fileBar->setObjectName(QStringLiteral("ToolBarFile"));
    fileBar->addActions({MenuItemLCT, MenuItemCurNodeLCT, FileNew, FileOpen, FileSave, FilePrint});
    QToolBar* editBar = addToolBar(QStringLiteral("编辑"));
    editBar->setObjectName(QStringLiteral("ToolBarEdit"));
    editBar->addActions({EditCut, EditCopy, EditPaste, EditDelete, EditLockNodes, EditLockLinks, ViewGrid, FileExit});
    QToolBar* objectBar = addToolBar(QStringLiteral("对象"));
    objectBar->setObjectName(QStringLiteral("ToolBarObjects"));
    objectBar->addAction(ObjectsNone);
    for (QAction* a : ObjectsShapes)
        objectBar->addAction(a);
    objectBar->addAction(ObjectsLink);
    addToolBarBreak();
    QToolBar* formatBar = addToolBar(QStringLiteral("格式"));
    formatBar->setObjectName(QStringLiteral("ToolBarFormat"));
    FontName = new QComboBox(formatBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->addItems(QFontDatabase::families());
    // The charts' own font stands in the list even where it is not installed.
    const QString family = SimpleGraph->Graph()->DefaultFont.family();
    if (FontName->findText(family) < 0)
        FontName->insertItem(0, family);
    // FontName is not editable, so setCurrentText can only choose an entry that is in the list.
    // The family must have been inserted before this.
    FontName->setCurrentText(family);
    FontSize = new QComboBox(formatBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // Sizes that are not in the list can be typed; FontSizeChange checks the text.
    FontSize->setEditable(true);
    FontSize->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                        QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("48")});
    FontSize->setCurrentText(QStringLiteral("8"));
    // textActivated is emitted when the user picks an entry, not when code calls setCurrentText.
    // GraphObjectChange can therefore show the font of the selected object in both boxes without
    // restyling it.
    connect(FontName, &QComboBox::textActivated, this, [this] { GuardedCall([this] { FontNameChange(); }); });
    connect(FontSize, &QComboBox::textActivated, this, [this] { GuardedCall([this] { FontSizeChange(); }); });
    formatBar->addWidget(FontName);
    formatBar->addWidget(FontSize);
    formatBar->addActions({FormatBold, FormatItalic, FormatUnderline, FormatAlignLeft, FormatCenter, FormatAlignRight,
                           FormatAlignTop, FormatVCenter, FormatAlignBottom, EditBringToFront, EditSendToBack, EditAlign,
                           EditSize, EditProperties});
    QToolBar* zoomBar = addToolBar(QStringLiteral("缩放"));
    zoomBar->setObjectName(QStringLiteral("ToolBarZoom"));
    zoomBar->addActions({ViewZoomIn, ViewZoomOut, ViewActualSize, ViewWholeGraph});
}

// The tab pages hold nothing but controls; the graph itself lies below PageControl and is shared
// by them all. Changing the tab therefore has to change the graph's content, which the
// currentChanged handler does.
void TFormGraph::buildPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheetTables = new QWidget(PageControl);
    TabSheetTables->setObjectName(QStringLiteral("TabSheetTables"));
    auto* tables = new QHBoxLayout(TabSheetTables);
    // Makes one filter box of the tables page. The target is a reference to the member pointer, so
    // the member is set here, and the handler is passed as a pointer to a member function.
    auto box = [&](QCheckBox*& target, const char* name, const QString& caption, void (TFormGraph::*handler)()) {
        target = new QCheckBox(caption, TabSheetTables);
        target->setObjectName(QString::fromLatin1(name));
        // Checked before the signal is connected, so the handler does not run while the window is
        // still being built.
        target->setChecked(true);
        connect(target, &QCheckBox::toggled, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
        tables->addWidget(target);
    };
    box(MastDet, "MastDet", QStringLiteral("主从关系"), &TFormGraph::MastDetClick);
    box(SQL, "SQL", QStringLiteral("SQL运算"), &TFormGraph::SQLClick);
    box(SQLFiledRep, "SQLFiledRep", QStringLiteral("SQL字段替换"), &TFormGraph::SQLFiledRepClick);
    box(HelpInput, "HelpInput", QStringLiteral("辅助录入"), &TFormGraph::HelpInputClick);
    box(DBComboBoxHelp, "DBComboBoxHelp", QStringLiteral("下拉框辅助"), &TFormGraph::DBComboBoxHelpClick);
    box(CheckBoxMidTable, "CheckBoxMidTable", QStringLiteral("显示中间表"), &TFormGraph::CheckBoxMidTableClick);
    ButtonTablePL = new QPushButton(QStringLiteral("重排流程图"), TabSheetTables);
    ButtonTablePL->setObjectName(QStringLiteral("ButtonTablePL"));
    // A plain button does not go through action(), so it needs its own GuardedCall and
    // UpdateActions.
    connect(ButtonTablePL, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonTablePLClick(); }); UpdateActions(); });
    tables->addWidget(ButtonTablePL);
    tables->addStretch();

    TabSheetTree = new QWidget(PageControl);
    TabSheetTree->setObjectName(QStringLiteral("TabSheetTree"));
    auto* tree = new QHBoxLayout(TabSheetTree);
    ButtonTreeLCT = new QPushButton(QStringLiteral("刷新节点流程图"), TabSheetTree);
    ButtonTreeLCT->setObjectName(QStringLiteral("ButtonTreeLCT"));
    connect(ButtonTreeLCT, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonTreeLCTClick(); }); UpdateActions(); });
    tree->addWidget(ButtonTreeLCT);
    tree->addStretch();

    TabSheetLoad = new QWidget(PageControl);
    TabSheetLoad->setObjectName(QStringLiteral("TabSheetLoad"));
    // Adding the first tab makes it current and emits currentChanged. The handler is connected
    // further down, so that first signal loads no page.
    PageControl->addTab(TabSheetTables, QStringLiteral("信息表间数据流程图"));
    PageControl->addTab(TabSheetTree, QStringLiteral("管理树节点间数据流程图"));
    PageControl->addTab(TabSheetLoad, QStringLiteral("外部流程图"));
    // The page for outside charts stays hidden until ShowPage is called for it by FileNewExecute
    // or FileOpenExecute.
    PageControl->setTabVisible(2, false);
    // Limits the tab area to its bar plus 48 pixels for one row of controls, which leaves the rest
    // of the window to the graph.
    PageControl->setMaximumHeight(PageControl->tabBar()->sizeHint().height() + 48);
    // Runs when the user changes the tab. ShowPage sets switching_ while it changes the tab
    // itself, because it loads the page afterwards and the chart would otherwise be loaded twice.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (switching_)
            return;
        QWidget* page = PageControl->widget(index);
        GuardedCall([this, page] {
            if (page == TabSheetTables)
                TabSheetTablesShow();
            else if (page == TabSheetTree)
                TabSheetTreeShow();
            else if (page == TabSheetLoad)
                TabSheetLoadShow();
        });
        UpdateActions();
    });
}

// ---------------------------------------------------------------- pages

TSimpleGraphDoc* TFormGraph::keptGraph(int tag) const
{
    // Tag 2 is the node chart and 3 the outside chart; any other value falls to the table chart.
    return tag == 2 ? SimpleGraphTree : tag == 3 ? SimpleGraphLoad : SimpleGraphTables;
}

// Puts the chart of one page into the shared graph. An edited chart is first stored in the kept
// document of the old tag, so the tag may change only after that. Going from tag 1 to 2 with edits
// copies the shown chart to SimpleGraphTables, then SimpleGraphTree to the graph. If kept belongs
// to the old tag too, the stored edits come straight back and overwrite anything newly put into
// it, unless the caller cleared Modified before.
void TFormGraph::showPage(TSimpleGraphDoc* kept, int tag)
{
    TSimpleGraphDoc& shown = *SimpleGraph->Graph();
    if (shown.Modified())
        keptGraph(SimpleGraphTag)->LoadFromStream(shown.SaveToStream());
    shown.Clear();
    // An empty kept document has nothing to copy; the graph simply stays cleared.
    if (kept->ObjectCount() > 0)
        shown.LoadFromStream(kept->SaveToStream());
    SimpleGraphTag = tag;
    // Loading is not an edit. Without this the next page change would store the chart again and
    // closing would ask to save it.
    shown.SetModified(false);
}

void TFormGraph::TabSheetTablesShow() { showPage(SimpleGraphTables, 1); }
void TFormGraph::TabSheetTreeShow() { showPage(SimpleGraphTree, 2); }
void TFormGraph::TabSheetLoadShow() { showPage(SimpleGraphLoad, 3); }

// Selects the tab from code, making it visible if needed, and then loads its chart. Despite the
// like name, showPage does the copying and knows nothing of tabs.
void TFormGraph::ShowPage(QWidget* page)
{
    const int index = PageControl->indexOf(page);
    PageControl->setTabVisible(index, true);
    // The page is loaded by hand below and not by the signal, because currentChanged is not
    // emitted when the tab is already the current one. After a new generation the chart must be
    // reloaded even then.
    switching_ = true;
    PageControl->setCurrentIndex(index);
    switching_ = false;
    if (page == TabSheetTables)
        TabSheetTablesShow();
    else if (page == TabSheetTree)
        TabSheetTreeShow();
    else
        TabSheetLoadShow();
}

// ---------------------------------------------------------------- generation

void TFormGraph::generate(int onlyNode)
{
    // Builds the table chart and the node chart from the source and shows the table chart. An
    // unset factory and a factory that returns null are treated alike: the user gets a message and
    // nothing changes.
    std::unique_ptr<FlowChartSource> source = SourceFactory ? SourceFactory() : nullptr;
    if (!source) {
        ShowInfo(QStringLiteral("请先打开信息库。"), QStringLiteral("系统流程图"));
        return;
    }
    // The form stays on top of other windows and would cover the progress window, so it is
    // minimized for the run. Both the failing and the normal end maximize it again.
    showMinimized();
    try {
        // The walk over a large tree says which node it reads.
        ProgressWindow progress(parentWidget(), QStringLiteral("系统流程图"), QStringLiteral("正在生成流程图……"));
        progress.showNow();
        QElapsedTimer shown;
        shown.start();
        // The callback arrives for nodes as they are read, but the text is renewed at most every
        // 100 ms. A node reported at 40 ms is passed over, one at 120 ms is shown and restarts the
        // timer, and one at 200 ms is passed over again because just 80 ms have gone by.
        GenerateFlowCharts(*source, *SimpleGraphTables, *SimpleGraphTree, onlyNode, [&](const QString& node) {
            if (shown.elapsed() < 100)
                return;
            shown.restart();
            progress.setText(QStringLiteral("正在读取节点：%1").arg(node));
            // Lets the progress window repaint during the long call. User input is held back, so
            // no command can start while the charts are half filled.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        // Brings the window back before the error goes on to the GuardedCall around the command.
        showMaximized();
        throw;
    }
    // The shown graph still holds the old chart. If it were marked as modified, showPage would
    // store it over the chart just generated.
    SimpleGraph->Graph()->SetModified(false);
    ShowPage(TabSheetTables);
    // The handlers of the boxes work on the shown graph, so this comes after ShowPage. A box that
    // was already checked emits nothing. CheckBoxMidTable comes last, when kindVisible already
    // returns true for all the link kinds.
    for (QCheckBox* b : {MastDet, SQL, SQLFiledRep, HelpInput, DBComboBoxHelp, CheckBoxMidTable})
        b->setChecked(true);
    showMaximized();
}

// Node 0 stands for no single node, so the charts are not limited to one; real ids are above 0.
void TFormGraph::MenuItemLCTClick() { generate(0); }

void TFormGraph::MenuItemCurNodeLCTClick()
{
    // SelectedNodeId may be unset. That counts as id 0 and leads to the same message as having no
    // node selected.
    const int id = SelectedNodeId ? SelectedNodeId() : 0;
    if (id <= 0) {
        MessageBox(QStringLiteral("请先在信息管理树中选择一个信息节点。"), QStringLiteral("当前节点流程图"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    generate(id);
}

// Link kinds are told apart by their pen style alone, and each of these five styles has its own
// check box. Links of another style have no box and count as visible.
bool TFormGraph::kindVisible(TPenStyle style) const
{
    switch (style) {
    case psDot: return MastDet->isChecked();
    case psSolid: return SQL->isChecked();
    case psDash: return SQLFiledRep->isChecked();
    case psDashDot: return HelpInput->isChecked();
    case psDashDotDot: return DBComboBoxHelp->isChecked();
    default: return true;
    }
}

// Each of these handlers shows or hides the links of one pen style in the shown graph, not in the
// kept document. The styles must match those in kindVisible.
void TFormGraph::MastDetClick() { SetFlowLinksVisible(*SimpleGraph->Graph(), psDot, MastDet->isChecked()); }
void TFormGraph::SQLClick() { SetFlowLinksVisible(*SimpleGraph->Graph(), psSolid, SQL->isChecked()); }
void TFormGraph::SQLFiledRepClick() { SetFlowLinksVisible(*SimpleGraph->Graph(), psDash, SQLFiledRep->isChecked()); }
void TFormGraph::HelpInputClick() { SetFlowLinksVisible(*SimpleGraph->Graph(), psDashDot, HelpInput->isChecked()); }
void TFormGraph::DBComboBoxHelpClick()
{
    SetFlowLinksVisible(*SimpleGraph->Graph(), psDashDotDot, DBComboBoxHelp->isChecked());
}

void TFormGraph::CheckBoxMidTableClick()
{
    // kindVisible goes along so that a decision on links at intermediate tables can respect the
    // five link boxes.
    SetIntermediateTablesVisible(*SimpleGraph->Graph(), CheckBoxMidTable->isChecked(),
                                 [this](TPenStyle s) { return kindVisible(s); });
}

// Lays the table chart out afresh. The shown chart is copied to the kept one first, so edits
// survive; the layout then runs on the kept document, and the result is copied back.
void TFormGraph::ButtonTablePLClick()
{
    TSimpleGraphDoc& shown = *SimpleGraph->Graph();
    SimpleGraphTables->LoadFromStream(shown.SaveToStream());
    LayoutTableChart(*SimpleGraphTables);
    shown.Clear();
    shown.LoadFromStream(SimpleGraphTables->SaveToStream());
}

// Rebuilds the links of the node chart from the kept table chart, lays it out and shows it. All
// this happens in the kept document.
void TFormGraph::ButtonTreeLCTClick()
{
    BuildNodeChartLinks(*SimpleGraphTree, *SimpleGraphTables);
    LayoutNodeChart(*SimpleGraphTree);
    // Stops ShowPage from storing the shown chart over the rebuilt one. Unsaved edits in the shown
    // graph are not carried over.
    SimpleGraph->Graph()->SetModified(false);
    ShowPage(TabSheetTree);
}

// Gives null when nothing, more than one object, or a link is selected. UpdateActions uses the
// same test to disable the four data-flow commands, so their handlers normally get a node.
TGraphNode* TFormGraph::singleSelectedNode() const
{
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    return selected.size() == 1 ? selected.first()->AsNode() : nullptr;
}

void TFormGraph::PMenuItemDataInClick() { HighlightDataIn(singleSelectedNode()); }
void TFormGraph::PMenuItemDataOutClick() { HighlightDataOut(singleSelectedNode()); }
void TFormGraph::PMenuItemDataInSelectClick() { SelectDataIn(singleSelectedNode()); }
void TFormGraph::PMenuItemDataOutSelectClick() { SelectDataOut(singleSelectedNode()); }

// ---------------------------------------------------------------- files

bool TFormGraph::AskToSave()
{
    // Returns whether the caller may drop the shown chart: true if it is unchanged, if the user
    // answers No, or if the save went through; false on Cancel.
    if (!SimpleGraph->Graph()->Modified())
        return true;
    const int answer = MessageBox(QStringLiteral("Graph has been changed, would you like to save changes?"), kConfirm,
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        FileSaveExecute();
        // saveTo clears Modified as its last step. If the user leaves the file dialog without a
        // name, the flag is still set, and the result is false, so closing or opening stops
        // instead of losing the chart.
        return !SimpleGraph->Graph()->Modified();
    }
    return true;
}

void TFormGraph::FileNewExecute()
{
    if (!AskToSave())
        return;
    SimpleGraphLoad->Clear();
    // The outside chart starts empty: what the shown graph held is not kept there.
    if (SimpleGraphTag == 3)
        SimpleGraph->Graph()->SetModified(false);
    // If a generated chart was shown and edited, Modified is still set here, and showPage keeps
    // those edits on that chart's own page before it switches. This holds even if the user chose
    // not to save to a file.
    ShowPage(TabSheetLoad);
    SimpleGraphTag = 3;
    SimpleGraph->Graph()->Clear();
    SimpleGraph->SetZoom(100);
    SimpleGraph->SetCommandMode(cmEdit);
    IsReadOnly = false;
    SaveFileName = kUntitled;
    setWindowTitle(kUntitled);
    // Comes last, so that the clearing and resetting above do not leave the new chart marked as
    // changed.
    SimpleGraph->Graph()->SetModified(false);
}

void TFormGraph::FileOpenExecute()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Graph");
    request.defaultExt = QStringLiteral("sgp");
    request.filter = QStringLiteral("Simple Graph Files (*.sgp)|*.sgp|All Files (*.*)|*.*");
    request.showReadOnly = true;
    // The file is chosen before the question about saving, so cancelling this dialog leaves the
    // current chart alone and asks nothing.
    if (!Dialogs().openFile(request))
        return;
    if (!AskToSave())
        return;
    // Loads into the kept document first. If this throws, the shown chart, the file name and the
    // read-only state are still those of the old chart.
    SimpleGraphLoad->LoadFromFile(request.fileName);
    // The opened chart replaces the one shown, also on its own page.
    if (SimpleGraphTag == 3)
        SimpleGraph->Graph()->SetModified(false);
    ShowPage(TabSheetLoad);
    SimpleGraphTag = 3;
    SimpleGraph->SetZoom(100);
    // Must be set before the command mode below, which depends on it.
    IsReadOnly = request.readOnly;
    SimpleGraph->SetCommandMode(IsReadOnly ? cmViewOnly : cmEdit);
    SaveFileName = request.fileName;
    setWindowTitle(SaveFileName);
}

// Adds the chart of a file to the shown one. An empty or read-only graph is left alone, as in
// UpdateActions.
void TFormGraph::FileMergeExecute()
{
    TSimpleGraphDoc& shown = *SimpleGraph->Graph();
    if (IsReadOnly || shown.ObjectCount() == 0)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Open Graph");
    request.defaultExt = QStringLiteral("sgp");
    request.filter = QStringLiteral("Simple Graph Files (*.sgp)|*.sgp|All Files (*.*)|*.*");
    if (!Dialogs().openFile(request))
        return;
    // The offset puts the merged chart under the present one with a gap of four grid steps. With a
    // lower edge at 300 and a grid of 8, the offset is 300 + 4 * 8 = 332 downwards and 0 sideways.
    const QRectF bounds = shown.GraphBounds(false);
    shown.MergeFromFile(request.fileName, QPointF(0, bounds.bottom() + 4 * shown.GridSize));
}

// Asks for the target file and returns false on cancel, in which case SaveFileName keeps its old
// value. An extension the user typed is left as it is.
bool TFormGraph::askSaveFileName()
{
    FileDialogRequest request;
    request.title = QStringLiteral("系统分析图保存");
    request.defaultExt = QStringLiteral("sid");
    request.fileName = SaveFileName;
    request.filter = QStringLiteral("系统分析图 (*.sid)|*.sid|All Files (*.*)|*.*");
    if (!Dialogs().saveFile(request))
        return false;
    SaveFileName = withExtension(request.fileName, QStringLiteral("sid"));
    return true;
}

// Shared by Save and Save As. The order matters: if writing the file throws, the kept document is
// untouched and Modified stays set, so the chart still counts as unsaved. AskToSave relies on the
// flag being cleared at the end.
void TFormGraph::saveTo(const QString& fileName)
{
    TSimpleGraphDoc& shown = *SimpleGraph->Graph();
    shown.SaveToFile(fileName);
    // The kept chart follows what was saved, so the page shows it again.
    keptGraph(SimpleGraphTag)->LoadFromStream(shown.SaveToStream());
    shown.SetModified(false);
}

void TFormGraph::FileSaveExecute()
{
    // Asks for a name only while there is none. A cancelled dialog ends the save with nothing
    // written.
    if (SaveFileName == kUntitled && !askSaveFileName())
        return;
    saveTo(SaveFileName);
    setWindowTitle(SaveFileName);
}

void TFormGraph::FileSaveAsExecute()
{
    if (SimpleGraph->Graph()->ObjectCount() == 0 || !askSaveFileName())
        return;
    saveTo(SaveFileName);
    // A chart that was opened read-only becomes editable once it has been saved, since it now
    // stands for the file just written.
    SimpleGraph->SetCommandMode(cmEdit);
    IsReadOnly = false;
    setWindowTitle(SaveFileName);
}

void TFormGraph::ExportMetafileExecute()
{
    FileDialogRequest request;
    request.title = QStringLiteral("系统分析图导出");
    request.filter = QStringLiteral("SVG 图形 (*.svg)|*.svg");
    request.defaultExt = QStringLiteral("svg");
    // Offers the current name with its suffix replaced, so "flow.sid" is offered as "flow.svg".
    // The later withExtension acts only if the user enters a name without a suffix.
    request.fileName = withNewExtension(SaveFileName, QStringLiteral("svg"));
    if (!Dialogs().saveFile(request))
        return;
    SaveGraphAsMetafile(*SimpleGraph->Graph(), withExtension(request.fileName, QStringLiteral("svg")));
}

void TFormGraph::ExportBitmapExecute()
{
    FileDialogRequest request;
    request.title = QStringLiteral("系统分析图导出");
    request.filter = QStringLiteral("位图 (*.bmp)|*.bmp|PNG 图片 (*.png)|*.png");
    request.defaultExt = QStringLiteral("bmp");
    request.fileName = withNewExtension(SaveFileName, QStringLiteral("bmp"));
    if (!Dialogs().saveFile(request))
        return;
    // The filter index counts from 1, so 2 is the PNG entry. The choice matters only for a name
    // without a suffix: "a.png" stays "a.png" even with the bitmap filter selected.
    const QString ext = request.filterIndex == 2 ? QStringLiteral("png") : QStringLiteral("bmp");
    SaveGraphAsBitmap(*SimpleGraph->Graph(), withExtension(request.fileName, ext));
}

void TFormGraph::FilePrintExecute()
{
    if (SimpleGraph->Graph()->ObjectCount() == 0)
        return;
    QString defaultPrinter;
    const QStringList printers = SystemPrinterNames(&defaultPrinter);
    // The paper codes and the names pair up by position: 9 with A4, 8 with A3 and 1 with Letter.
    // The code chosen is turned back into a page size below, where any value other than 8 or 1
    // gives A4.
    TQRPrinterSetupDialog dialog(printers, {9, 8, 1}, {QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Letter")});
    dialog.SetPrinter(defaultPrinter, QString());
    dialog.SetPaper(9);
    dialog.SetLandscape(true);
    if (Dialogs().showModal(dialog) != mrOk)
        return;
    const int paper = dialog.Paper();
    const QPageSize size(paper == 8 ? QPageSize::A3 : paper == 1 ? QPageSize::Letter : QPageSize::A4);
    const QPageLayout::Orientation orientation = dialog.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Draws the chart on either target, a PDF or a printer, inside a margin of 50 device units on
    // each side. At the 300 dpi of the PDF that is a sixth of an inch, about 4 mm; on a printer it
    // depends on its resolution.
    auto print = [this](QPaintDevice& device, int width, int height) {
        QPainter painter;
        if (!painter.begin(&device))
            throw EInOutError(QStringLiteral("无法开始打印。"));
        PrintGraph(*SimpleGraph->Graph(), painter, QRect(0, 0, width, height).adjusted(50, 50, -50, -50));
        painter.end();
    };
    if (dialog.ToFile()) {
        // A PDF file is written whole, replacing the old one only when complete.
        WholeFileWriter file(dialog.FileName());
        QIODevice* out = file.open();
        if (!out)
            throw EInOutError(QStringLiteral("无法写入文件 %1：%2").arg(dialog.FileName(), file.errorString()));
        {
            // The inner scope ends the writer before commit, so nothing can still write to the
            // device when the file is put in place.
            QPdfWriter writer(out);
            // Resolution, page size and orientation all affect width() and height(), so they are
            // set before those are read for print.
            writer.setResolution(300);
            writer.setPageSize(size);
            writer.setPageOrientation(orientation);
            writer.setTitle(windowTitle());
            writer.setCreator(QStringLiteral("Qelor"));
            print(writer, writer.width(), writer.height());
        }
        if (!file.commit())
            throw EInOutError(QStringLiteral("无法写入文件 %1：%2").arg(dialog.FileName(), file.errorString()));
        return;
    }
    const std::unique_ptr<SystemPrinter> printer = CreateSystemPrinter();
    printer->setPrinterName(dialog.PrinterName());
    // The device belongs to the printer object, so the reference is good only as long as printer
    // lives. The page settings come before width() and height() here too.
    QPagedPaintDevice& device = printer->device();
    device.setPageSize(size);
    device.setPageOrientation(orientation);
    printer->setCopyCount(dialog.Copies());
    printer->setDocName(windowTitle());
    print(device, device.width(), device.height());
}

// ---------------------------------------------------------------- edit

void TFormGraph::EditCutExecute()
{
    if (IsReadOnly)
        return;
    // Copying must come first, while the objects still exist. Deletion can still be refused in the
    // confirmation, so a cut may leave the objects both on the clipboard and in the chart.
    EditCopyExecute();
    EditDeleteExecute();
}

// Needs no read-only check, as copying does not change the chart.
void TFormGraph::EditCopyExecute() { SimpleGraph->CopyToClipboard(); }

void TFormGraph::EditPasteExecute()
{
    if (!IsReadOnly)
        SimpleGraph->PasteFromClipboard();
}

void TFormGraph::EditDeleteExecute()
{
    if (IsReadOnly)
        return;
    TSimpleGraphDoc& g = *SimpleGraph->Graph();
    // Groups the deletions into one update of the graph. BeginUpdate and EndUpdate must stay
    // paired.
    g.BeginUpdate();
    // The second argument limits the walk to selected objects; the select-all and invert commands
    // leave it out and so reach the whole chart.
    g.ForEachObject([](TGraphObject* o) { return o->Delete(); }, true);
    g.EndUpdate();
}

void TFormGraph::EditSelectAllExecute()
{
    if (!IsReadOnly)
        SimpleGraph->Graph()->ForEachObject([](TGraphObject* o) { o->SetSelected(true); return true; });
}

void TFormGraph::EditInvertSelectionExecute()
{
    if (!IsReadOnly)
        SimpleGraph->Graph()->ForEachObject([](TGraphObject* o) { o->SetSelected(!o->Selected()); return true; });
}

void TFormGraph::EditMakeAllSelectableExecute()
{
    if (IsReadOnly)
        return;
    SimpleGraph->Graph()->ForEachObject([](TGraphObject* o) {
        // Sets one option bit and keeps the others. Options is written directly, so Changed() has
        // to report the new value.
        o->Options |= goSelectable;
        o->Changed();
        return true;
    });
}

void TFormGraph::EditBringToFrontExecute()
{
    if (!IsReadOnly)
        SimpleGraph->Graph()->ForEachObject([](TGraphObject* o) { o->BringToFront(); return true; }, true);
}

void TFormGraph::EditSendToBackExecute()
{
    if (!IsReadOnly)
        SimpleGraph->Graph()->ForEachObject([](TGraphObject* o) { o->SendToBack(); return true; }, true);
}

void TFormGraph::EditAlignExecute()
{
    int h = 0, v = 0;
    // The tests run from left to right, so the dialog does not open for a read-only chart or for
    // fewer than two objects. Execute fills h and v, and a false result leaves the chart as it is.
    if (!IsReadOnly && SimpleGraph->Graph()->SelectedCount() >= 2 && TAlignDialog::Execute(h, v))
        SimpleGraph->Graph()->AlignSelection(h, v);
}

void TFormGraph::EditSizeExecute()
{
    int h = 0, v = 0;
    if (!IsReadOnly && SimpleGraph->Graph()->SelectedCount() >= 2 && TSizeDialog::Execute(h, v))
        SimpleGraph->Graph()->ResizeSelection(h, v);
}

void TFormGraph::EditPropertiesExecute()
{
    // Chooses the dialog from the selection. With nothing selected the properties of the graph
    // view open, even in read-only mode; the dialogs for objects need an editable chart.
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    if (selected.isEmpty()) {
        TDesignerProperties::Execute(*SimpleGraph);
        return;
    }
    if (IsReadOnly)
        return;
    QList<TGraphLink*> links;
    QList<TGraphNode*> nodes;
    for (TGraphObject* o : selected) {
        if (TGraphLink* l = o->AsLink())
            links << l;
        else if (TGraphNode* n = o->AsNode())
            nodes << n;
    }
    // The selection is not empty here, so no nodes means links alone. Two nodes and a link lead to
    // TObjectProperties, two nodes without a link to TNodeProperties.
    if (nodes.isEmpty())
        TLinkProperties::Execute(links);
    else if (!links.isEmpty())
        TObjectProperties::Execute(selected);
    else
        TNodeProperties::Execute(nodes);
}

// Common path of the format commands: f writes fields of each selected object, and Changed() then
// reports them. Links pass through as well, so an f meant for nodes must test AsNode() itself, as
// FormatAlignment and FormatLayout do.
void TFormGraph::styleSelected(const std::function<void(TGraphObject*)>& f)
{
    TSimpleGraphDoc& g = *SimpleGraph->Graph();
    g.BeginUpdate();
    g.ForEachObject([&](TGraphObject* o) {
        f(o);
        o->Changed();
        return true;
    }, true);
    g.EndUpdate();
}

void TFormGraph::FormatFontStyle(int style, bool on)
{
    styleSelected([&](TGraphObject* o) {
        if (style == 0)
            o->Font.setBold(on);
        else if (style == 1)
            o->Font.setItalic(on);
        else
            o->Font.setUnderline(on);
    });
}

void TFormGraph::FormatAlignment(TAlignment alignment)
{
    styleSelected([&](TGraphObject* o) {
        if (TGraphNode* n = o->AsNode())
            n->Alignment = alignment;
    });
}

void TFormGraph::FormatLayout(TTextLayout layout)
{
    styleSelected([&](TGraphObject* o) {
        if (TGraphNode* n = o->AsNode())
            n->Layout = layout;
    });
}

void TFormGraph::FontNameChange()
{
    const QString name = FontName->currentText();
    styleSelected([&](TGraphObject* o) { o->Font.setFamily(name); });
}

// FontSizeTag holds the last valid size. Typing "12" sets it to 12; "abc" or "0" leaves it alone,
// and the selected objects get the earlier size. GraphObjectInsert uses the same value for new
// objects.
void TFormGraph::FontSizeChange()
{
    bool ok = false;
    const int size = FontSize->currentText().trimmed().toInt(&ok);
    if (ok && size > 0)
        FontSizeTag = size;
    styleSelected([&](TGraphObject* o) { o->Font.setPointSize(FontSizeTag); });
}

void TFormGraph::ObjectsNoneExecute() { SimpleGraph->SetCommandMode(IsReadOnly ? cmViewOnly : cmEdit); }

void TFormGraph::ObjectsShapeExecute(int shape)
{
    if (IsReadOnly)
        return;
    // The class is set before the mode, because the mode signal leads to UpdateActions, which
    // checks the shape button by comparing DefaultNodeClass.
    SimpleGraph->Graph()->DefaultNodeClass = RegisteredNodeClasses().value(shape);
    SimpleGraph->SetCommandMode(cmInsertNode);
}

void TFormGraph::ObjectsLinkExecute()
{
    if (!IsReadOnly)
        SimpleGraph->SetCommandMode(cmInsertLink);
}

void TFormGraph::ObjectsPopupPopup()
{
    // Prepares the menu for the clicked spot. The link entries appear only when exactly one link
    // is selected; otherwise they are hidden and the remembered position and point index keep
    // their old values.
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    TGraphLink* link = selected.size() == 1 ? selected.first()->AsLink() : nullptr;
    for (QAction* a : {LinkAddPoint, LinkRemovePoint, LinkGrow, LinkShrink, LinkRotateCW, LinkRotateCCW, LinkReverse})
        a->setVisible(link != nullptr);
    if (!link)
        return;
    // The position and the point index are remembered for LinkAddPointExecute and
    // LinkRemovePointExecute, since the mouse has moved to the menu by the time those run.
    PopupPos = SimpleGraph->PopupPos();
    // Converts a reach of 4 screen pixels to graph units, so a point is equally easy to hit at any
    // zoom: 4 units at 100%, 2 at 200%, 8 at 50%.
    const qreal tolerance = 4.0 * 100 / SimpleGraph->Zoom();
    RemovePointIndex = link->PointIndexAt(PopupPos, tolerance);
    const bool editable = !IsReadOnly;
    // A negative index means no point lies under the click. That is tested before CanRemovePoint
    // is asked about it.
    LinkRemovePoint->setEnabled(editable && RemovePointIndex >= 0 && link->CanRemovePoint(RemovePointIndex));
    LinkAddPoint->setEnabled(editable && link->SegmentIndexAt(PopupPos, tolerance) >= 0 &&
                             !(link->LinkOptions & gloFixedBreakPoints));
    for (QAction* a : {LinkGrow, LinkShrink, LinkRotateCW, LinkRotateCCW})
        a->setEnabled(editable && link->CanMove());
    LinkReverse->setEnabled(editable);
}

void TFormGraph::LinkAddPointExecute()
{
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    // The selection is tested again because the handler works on the object selected now, not on
    // one remembered from the popup.
    if (IsReadOnly || selected.size() != 1 || !selected.first()->IsLink())
        return;
    // Uses the same reach as the popup, so a segment found there is found here at the same zoom.
    selected.first()->AsLink()->AddBreakPoint(PopupPos, 4.0 * 100 / SimpleGraph->Zoom());
}

void TFormGraph::LinkRemovePointExecute()
{
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    if (IsReadOnly || selected.size() != 1 || !selected.first()->IsLink())
        return;
    // The index was found when the popup opened and applies to the link as it was then.
    selected.first()->AsLink()->RemovePoint(RemovePointIndex);
}

// ---------------------------------------------------------------- states

void TFormGraph::UpdateActions()
{
    // Derives the states afresh from the graph, the view and IsReadOnly, and keeps no state of its
    // own, so it may be called at any time once the actions exist. setChecked and setEnabled do
    // not emit triggered, so no command runs from here.
    const TSimpleGraphDoc& g = *SimpleGraph->Graph();
    const bool objects = g.ObjectCount() > 0;
    const int selected = g.SelectedCount();
    const bool editable = !IsReadOnly;
    const TGraphCommandMode mode = SimpleGraph->CommandMode();
    FileMerge->setEnabled(editable && objects);
    // Follows the Modified flag, so Save greys out after saveTo or a page change clears it.
    FileSave->setEnabled(g.Modified());
    FileSaveAs->setEnabled(objects);
    ExportMetafile->setEnabled(objects);
    ExportBitmap->setEnabled(objects);
    FilePrint->setEnabled(objects);
    EditCut->setEnabled(editable && selected > 0);
    EditCopy->setEnabled(selected > 0);
    // The clipboard can change outside this window; its state is looked at only when this method
    // runs.
    EditPaste->setEnabled(editable && GraphClipboard::HasData());
    EditDelete->setEnabled(editable && selected > 0);
    EditSelectAll->setEnabled(editable && selected < g.ObjectCount());
    EditInvertSelection->setEnabled(editable && objects);
    EditMakeAllSelectable->setEnabled(editable && objects);
    EditBringToFront->setEnabled(editable && selected > 0);
    EditSendToBack->setEnabled(editable && selected > 0);
    EditAlign->setEnabled(editable && selected >= 2);
    EditSize->setEnabled(editable && selected >= 2);
    EditLockNodes->setEnabled(editable);
    EditLockLinks->setEnabled(editable);
    EditLockNodes->setChecked(g.LockNodes);
    EditLockLinks->setChecked(g.LockLinks);
    ObjectsNone->setChecked(mode == cmViewOnly || mode == cmEdit);
    for (int i = 0; i < 7; ++i) {
        ObjectsShapes[i]->setEnabled(editable);
        // A shape button is checked only in node insert mode, and then the one whose class is the
        // current default.
        ObjectsShapes[i]->setChecked(mode == cmInsertNode && g.DefaultNodeClass == RegisteredNodeClasses().value(i));
    }
    ObjectsLink->setEnabled(editable);
    ObjectsLink->setChecked(mode == cmInsertLink);
    const int zoom = SimpleGraph->Zoom();
    ViewZoomIn->setEnabled(zoom < 36863);
    ViewZoomOut->setEnabled(zoom > 5);
    ViewActualSize->setEnabled(zoom != 100);
    ViewWholeGraph->setEnabled(objects);
    ViewGrid->setChecked(SimpleGraph->ShowGrid());
    ViewFixScrolls->setChecked(SimpleGraph->FixedScrollBars());
    ViewTransparent->setChecked(SimpleGraph->Transparent());
    ViewPan->setEnabled(SimpleGraph->ScrollBarShown());
    ViewPan->setChecked(mode == cmPan);
    // The native format cannot be switched off: the entry is always disabled and its handler is
    // empty, so it merely shows the bit set in the constructor.
    ClipboardNative->setEnabled(false);
    ClipboardNative->setChecked(SimpleGraph->ClipboardFormats & cfNative);
    ClipboardBitmap->setChecked(SimpleGraph->ClipboardFormats & cfBitmap);
    ClipboardMetafile->setChecked(SimpleGraph->ClipboardFormats & cfMetafile);
    const bool oneNode = singleSelectedNode() != nullptr;
    for (QAction* a : {PMenuItemDataIn, PMenuItemDataOut, PMenuItemDataInSelect, PMenuItemDataOutSelect})
        a->setEnabled(oneNode);
}

// ---------------------------------------------------------------- graph events

void TFormGraph::GraphCommandModeChange()
{
    // Indexed by the numeric value of the command mode. The order must match the enum, and a new
    // mode needs an entry here, or the lookup reads past the end.
    static const char* const names[] = {"View Only", "Pan Mode", "Editing", "Inserting Node", "Inserting Link/Line"};
    StatusPanels[0]->setText(QString::fromLatin1(names[SimpleGraph->CommandMode()]));
}

// arg() replaces %1 and leaves the last percent sign as text, so a zoom of 150 reads "150%".
void TFormGraph::GraphZoomChange() { StatusPanels[5]->setText(QStringLiteral("%1%").arg(SimpleGraph->Zoom())); }

void TFormGraph::GraphChange()
{
    StatusPanels[4]->setText(SimpleGraph->Graph()->Modified() ? QStringLiteral("Modified") : QString());
}

// A single object is described by GraphObjectChange. With none or several, position and size mean
// nothing and are cleared, and the text panel shows the count, such as "3 objects selected", or
// nothing.
void TFormGraph::GraphObjectSelect()
{
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    if (selected.size() == 1) {
        GraphObjectChange(selected.first());
        return;
    }
    StatusPanels[1]->clear();
    StatusPanels[2]->clear();
    StatusPanels[3]->setText(selected.size() >= 2 ? QStringLiteral("%1 objects selected").arg(selected.size())
                                                  : QString());
}

// The graph reports changes of any object, so all but the one selected object are ignored. Its
// format is copied to the toolbar, which also makes it the pattern for the next inserted object,
// apart from the size, which comes from FontSizeTag.
void TFormGraph::GraphObjectChange(TGraphObject* object)
{
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    if (selected.size() != 1 || selected.first() != object)
        return;
    FontName->setCurrentText(object->Font.family());
    FontSize->setCurrentText(QString::number(object->Font.pointSize()));
    FormatBold->setChecked(object->Font.bold());
    FormatItalic->setChecked(object->Font.italic());
    FormatUnderline->setChecked(object->Font.underline());
    if (const TGraphNode* n = object->AsNode()) {
        FormatAlignLeft->setChecked(n->Alignment == taLeftJustify);
        FormatCenter->setChecked(n->Alignment == taCenter);
        FormatAlignRight->setChecked(n->Alignment == taRightJustify);
        FormatAlignTop->setChecked(n->Layout == tlTop);
        FormatVCenter->setChecked(n->Layout == tlCenter);
        FormatAlignBottom->setChecked(n->Layout == tlBottom);
        // Reuses the move handler to fill the position and size panels. The cast is needed because
        // that handler takes a non-const node, though it only reads it.
        GraphNodeMoveResize(const_cast<TGraphNode*>(n));
        // The panel has room for one line, so the text is cut at the first line break:
        // "Orders\nmain" breaks at index 6 and shows "Orders". An index of -1 means there is no
        // break.
        const int lineBreak = n->Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        StatusPanels[3]->setText(lineBreak < 0 ? n->Text : n->Text.left(lineBreak));
    } else if (const TGraphLink* l = object->AsLink()) {
        StatusPanels[1]->clear();
        StatusPanels[2]->setText(QStringLiteral("%1 point(s)").arg(l->PointCount()));
        StatusPanels[3]->setText(l->Text);
    }
}

void TFormGraph::GraphNodeMoveResize(TGraphNode* node)
{
    // Called from the graph's signal and from GraphObjectChange. When several nodes move together
    // the panels stay as they are, since they describe a single node.
    const QList<TGraphObject*> selected = SimpleGraph->Graph()->SelectedObjects();
    if (selected.size() != 1 || selected.first() != node)
        return;
    StatusPanels[1]->setText(QStringLiteral("(%1, %2)").arg(node->Left).arg(node->Top));
    StatusPanels[2]->setText(QStringLiteral("%1 x %2").arg(node->Width).arg(node->Height));
}

// Gives a new object the format set on the toolbar. The fields are written directly, so Changed()
// is called once at the end to report them together.
void TFormGraph::GraphObjectInsert(TGraphObject* object)
{
    // The box is empty when it has no current entry; the object then keeps its own family.
    if (!FontName->currentText().isEmpty())
        object->Font.setFamily(FontName->currentText());
    object->Font.setPointSize(FontSizeTag);
    object->Font.setBold(FormatBold->isChecked());
    object->Font.setItalic(FormatItalic->isChecked());
    object->Font.setUnderline(FormatUnderline->isChecked());
    if (TGraphNode* n = object->AsNode()) {
        // Centre is the fallback when neither of the other two marks is set, here and for the
        // vertical layout.
        n->Alignment = FormatAlignLeft->isChecked() ? taLeftJustify
                       : FormatAlignRight->isChecked() ? taRightJustify
                                                       : taCenter;
        n->Layout = FormatAlignTop->isChecked() ? tlTop : FormatAlignBottom->isChecked() ? tlBottom : tlCenter;
    }
    object->Changed();
}

void TFormGraph::GraphMouseMove(const QPointF& pos)
{
    // Rounds to whole graph units for display: (12.4, 7.6) reads "(12, 8)".
    StatusPanels[6]->setText(QStringLiteral("(%1, %2)").arg(qRound(pos.x())).arg(qRound(pos.y())));
}

// Returns true to allow the hook. With the confirm option off nothing is asked. Point 0 is called
// the start; any other index is called the end.
bool TFormGraph::GraphCanHookLink(TGraphLink* link, int pointIndex, TGraphObject* target)
{
    if (!OptionsConfirmHookLink->isChecked())
        return true;
    // The three texts go into one arg() call, which replaces the marks in a single pass. Chained
    // calls would also replace a "%2" that happens to stand in an object's own text.
    const QString text = QStringLiteral("Are you sure to hook %1 of '%2' link to '%3' object?")
                             .arg(pointIndex == 0 ? QStringLiteral("startpoint") : QStringLiteral("endpoint"),
                                  nameOrNoname(link->Text), nameOrNoname(target->Text));
    return MessageBox(text, kConfirm, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TFormGraph::GraphCanLinkObjects(TGraphObject* source, TGraphObject* target)
{
    // Shares its option with GraphCanHookLink, so one check mark turns off both questions.
    if (!OptionsConfirmHookLink->isChecked())
        return true;
    const QString text = QStringLiteral("Are you sure to connect '%1' and '%2' objects using '%3' link?")
                             .arg(nameOrNoname(source->Text), nameOrNoname(target->Text), nameOrNoname(QString()));
    return MessageBox(text, kConfirm, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TFormGraph::GraphCanRemoveObject(TGraphObject* object)
{
    if (!OptionsConfirmDeletion->isChecked())
        return true;
    // The class name goes before the text, which helps to tell apart objects that have no text or
    // the same one.
    const QString text =
        QStringLiteral("Are you sure to delete '%1'?").arg(object->ClassName() + QStringLiteral(": ") + nameOrNoname(object->Text));
    return MessageBox(text, kConfirm, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---------------------------------------------------------------- closing

void TFormGraph::closeEvent(QCloseEvent* event)
{
    // Starts as false, so an exception during the save leaves it false and the window stays open
    // with its chart.
    bool allowed = false;
    GuardedCall([&] { allowed = AskToSave(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    // Reached only when the user has saved the chart or agreed to lose it. After this the form is
    // deleted, because of WA_DeleteOnClose.
    SimpleGraph->Graph()->Clear();
    event->accept();
}

// Opens the single window or brings the existing one forward. setup runs just once, right after
// creation, and an empty one is allowed. Members that the form only reads, such as SourceFactory
// and SelectedNodeId, can be set there; without them no chart can be generated.
void ShowFormGraphWindow(QWidget* owner, const std::function<void(TFormGraph&)>& setup)
{
    if (!FormGraph) {
        FormGraph = new TFormGraph(owner);
        if (setup)
            setup(*FormGraph);
    }
    // An existing window may be minimized or lie behind others, so it is shown, raised and given
    // the focus each time.
    FormGraph->showMaximized();
    FormGraph->raise();
    FormGraph->activateWindow();
}
