/*
 * Shows a three-page dialog and turns the choices on each page into a document job. Each start
 * button goes through its own handler, which first checks that the main frame and DataMdl exist
 * and otherwise returns without a message. The first two handlers fill a DocOutputRequest whose
 * body callback walks copies of the main tree and reads nodes through a NodeReader, then pass it
 * to RunDocOutput. The third handler drives RunHelpSet directly with its own session, pictures and
 * progress window. Tree nodes travel as DocTreeItem values, so the walks do not work on the
 * widget's items.
 */
#include "docs/form_made_doc.h"

#include "docs/help_set.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "core/progress_window.h"
#include "core/system_info.h"
#include "platform/errors.h"
#include "tree/main_window_tree.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The constructor does not set this pointer; code that wants it must assign it. The destructor
// resets it to null.
TFormMadeDoc* FormMadeDoc = nullptr;

namespace {

// Returns the box and hands the button group back through `items`. The group is a child of the box
// and is deleted with it. Ids 0 and 1 are what the index methods return, and they also end the
// object names, as in RadioGroupTreeOrNode0.
QGroupBox* rangeGroup(QWidget* parent, const char* name, QButtonGroup*& items)
{
    auto* box = Named(new QGroupBox(QStringLiteral("范围"), parent), name);
    auto* layout = new QHBoxLayout(box);
    items = new QButtonGroup(box);
    const QString texts[2] = {QStringLiteral("所有信息节点"), QStringLiteral("当前信息节点")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(texts[i], box);
        b->setObjectName(QString::fromLatin1(name) + QString::number(i));
        items->addButton(b, i);
        layout->addWidget(b);
    }
    // A QButtonGroup is exclusive by default, so once one button is checked a click can only move
    // the check, and checkedId() does not fall back to -1.
    items->button(0)->setChecked(true);
    return box;
}

// `caption` is decoded as UTF-8, so the literals passed in must be stored that way. `index` is the
// row in the one-column grid; a repeated index would put two boxes in the same cell.
QCheckBox* contentSwitch(QGridLayout* grid, QWidget* parent, const char* name, const char* caption, int index)
{
    auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    box->setChecked(true);
    grid->addWidget(box, index, 0);
    return box;
}

// Copies the node and, by recursion, its whole subtree, keeping the order of the children. A node
// without data under one of the roles gets 0 there, since an invalid QVariant converts to 0.
DocTreeItem itemOf(const QTreeWidgetItem* node)
{
    DocTreeItem item;
    item.id = node->data(0, TreeItemIdRole).toInt();
    item.text = node->text(0);
    item.image = node->data(0, TreeItemImageRole).toInt();
    for (int i = 0; i < node->childCount(); ++i)
        item.children << itemOf(node->child(i));
    return item;
}

// Reads the nodes of a walk, one at a time, telling the user which.
class NodeReader {
public:
    // Dereferences DataMdl without a test, so a reader may be made only after the caller has
    // checked it. The click handlers do that before they build their request.
    NodeReader(QWidget* owner, const QString& caption)
        : session_(*DataMdl->ADOConnection, SystemInfo.UserName),
          progress_(owner, caption, QStringLiteral("正在读取信息节点..."))
    {
        progress_.showNow();
    }
    // The progress text changes before the read, so it names the node being worked on, not the
    // last one finished. The caller owns the node returned; `parts` selects how much of it is
    // read.
    std::unique_ptr<DocNode> read(const DocTreeItem& item, DocNode::Parts parts)
    {
        progress_.setText(QStringLiteral("正在读取信息节点【%1】...").arg(item.text));
        return DocNode::Read(session_, item.id, item.text, parts);
    }

private:
    // One session serves all the reads of a walk. It is declared before the progress window and is
    // therefore constructed first and destroyed last.
    DocReadSession session_;
    ProgressWindow progress_;
};

}  // namespace

TFormMadeDoc::TFormMadeDoc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormMadeDoc"));
    setWindowTitle(QStringLiteral("创建系统信息文档"));
    // Points into the InputHelp member, so it is valid exactly as long as the dialog and must not
    // be deleted separately.
    TreeInputHelp = &InputHelp.tree();
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1);

    // "综合技术文档".
    TabSheetInfoDoc = Named(new QWidget, "TabSheetInfoDoc");
    auto* info = new QVBoxLayout(TabSheetInfoDoc);
    RadioGroupTreeOrNode = rangeGroup(TabSheetInfoDoc, "RadioGroupTreeOrNode", RadioGroupTreeOrNodeItems);
    info->addWidget(RadioGroupTreeOrNode);
    GroupBoxContents = Named(new QGroupBox(QStringLiteral("包含如下选定内容"), TabSheetInfoDoc), "GroupBoxContents");
    auto* grid = new QGridLayout(GroupBoxContents);
    CheckBoxDataSource = contentSwitch(grid, GroupBoxContents, "CheckBoxDataSource", "数据源连接信息", 0);
    CheckBoxFileds = contentSwitch(grid, GroupBoxContents, "CheckBoxFileds", "主从表字段信息", 1);
    CheckBoxPostProc = contentSwitch(grid, GroupBoxContents, "CheckBoxPostProc", "主从表存储过程", 2);
    CheckBoxRFCRV = contentSwitch(grid, GroupBoxContents, "CheckBoxRFCRV", "记录筛选、字段筛选、批量计算、计算与验证", 3);
    CheckBoxSQLCV = contentSwitch(grid, GroupBoxContents, "CheckBoxSQLCV", "SQL语句方式计算与验证设置信息", 4);
    CheckBoxGridHelp = contentSwitch(grid, GroupBoxContents, "CheckBoxGridHelp", "表格界面辅助录入设置信息", 5);
    CheckBoxInputHelp = contentSwitch(grid, GroupBoxContents, "CheckBoxInputHelp", "录入窗口辅助录入信息", 6);
    CheckBoxQR = contentSwitch(grid, GroupBoxContents, "CheckBoxQR", "报表设置信息", 7);
    CheckBoxChart = contentSwitch(grid, GroupBoxContents, "CheckBoxChart", "分析设置信息", 8);
    info->addWidget(GroupBoxContents);
    ButtonOK = Named(new QPushButton(QStringLiteral("开始创建"), TabSheetInfoDoc), "ButtonOK");
    info->addWidget(ButtonOK, 0, Qt::AlignRight);
    PageControl1->addTab(TabSheetInfoDoc, QStringLiteral("综合技术文档"));

    // "字段字典".
    TabSheetFieldsDic = Named(new QWidget, "TabSheetFieldsDic");
    auto* dic = new QVBoxLayout(TabSheetFieldsDic);
    LabelFieldsDic = Named(new QLabel(QStringLiteral("本功能创建当前系统管理信息的字段字典详细描述文档。"), TabSheetFieldsDic),
                           "LabelFieldsDic");
    LabelFieldsDic->setWordWrap(true);
    dic->addWidget(LabelFieldsDic);
    dic->addStretch(1);
    ButtonStart = Named(new QPushButton(QStringLiteral("开始创建"), TabSheetFieldsDic), "ButtonStart");
    dic->addWidget(ButtonStart, 0, Qt::AlignRight);
    PageControl1->addTab(TabSheetFieldsDic, QStringLiteral("字段字典"));

    // "系统帮助文档".
    TabSheetHelp = Named(new QWidget, "TabSheetHelp");
    auto* help = new QVBoxLayout(TabSheetHelp);
    RadioGroupTreeOrNodeDoc = rangeGroup(TabSheetHelp, "RadioGroupTreeOrNodeDoc", RadioGroupTreeOrNodeDocItems);
    help->addWidget(RadioGroupTreeOrNodeDoc);
    LabelRights = Named(new QLabel(QStringLiteral("如果需要,请输入您的版权信息:"), TabSheetHelp), "LabelRights");
    help->addWidget(LabelRights);
    RightsInfo = Named(new QPlainTextEdit(TabSheetHelp), "RightsInfo");
    help->addWidget(RightsInfo, 1);
    ButtonMadeHelpFile = Named(new QPushButton(QStringLiteral("开始创建"), TabSheetHelp), "ButtonMadeHelpFile");
    help->addWidget(ButtonMadeHelpFile, 0, Qt::AlignRight);
    PageControl1->addTab(TabSheetHelp, QStringLiteral("系统帮助文档"));

    OnClick(ButtonOK, this, &TFormMadeDoc::ButtonOKClick);
    OnClick(ButtonStart, this, &TFormMadeDoc::ButtonStartClick);
    OnClick(ButtonMadeHelpFile, this, &TFormMadeDoc::ButtonMadeHelpFileClick);

    // A fixed-size dialog.
    resize(440, 400);
    // Takes the size that resize() has just set, so the order of the two calls matters: the other
    // way round would lock the dialog at its earlier size.
    setFixedSize(size());
}

TFormMadeDoc::~TFormMadeDoc()
{
    // The test keeps the destruction of one window from clearing a pointer that already refers to
    // another.
    if (FormMadeDoc == this)
        FormMadeDoc = nullptr;
}

MainFrame* TFormMadeDoc::mainForm() const { return MainFormFrame(); }

int TFormMadeDoc::TreeOrNodeIndex() const { return RadioGroupTreeOrNodeItems->checkedId(); }

// `index` must be 0 or 1; button() returns null for an unknown id and the result is used at once.
void TFormMadeDoc::SetTreeOrNodeIndex(int index) { RadioGroupTreeOrNodeItems->button(index)->setChecked(true); }

int TFormMadeDoc::TreeOrNodeDocIndex() const { return RadioGroupTreeOrNodeDocItems->checkedId(); }

// Returns a copy of the check states, so a job that holds it is not affected by later clicks.
DocSwitches TFormMadeDoc::Switches() const
{
    DocSwitches s;
    s.DataSource = CheckBoxDataSource->isChecked();
    s.Fileds = CheckBoxFileds->isChecked();
    s.PostProc = CheckBoxPostProc->isChecked();
    s.RFCRV = CheckBoxRFCRV->isChecked();
    s.SQLCV = CheckBoxSQLCV->isChecked();
    s.GridHelp = CheckBoxGridHelp->isChecked();
    s.InputHelp = CheckBoxInputHelp->isChecked();
    s.QR = CheckBoxQR->isChecked();
    s.Chart = CheckBoxChart->isChecked();
    return s;
}

void TFormMadeDoc::FormShow()
{
    // The help-set page is in front; the window sits over the main window.
    PageControl1->setCurrentWidget(TabSheetHelp);
    // Centres the dialog on its owner. With an owner of 1000 x 800 at (100, 100) the centres are
    // (599, 499) and (219, 199), which puts the 440 x 400 dialog at (380, 300). Without an owner
    // the position is left alone.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}

QList<DocTreeItem> TFormMadeDoc::TreeItems(const QTreeWidget& tree)
{
    QList<DocTreeItem> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << itemOf(tree.topLevelItem(i));
    return out;
}

bool TFormMadeDoc::CurrentItem(const QTreeWidget& tree, DocTreeItem& item)
{
    const QTreeWidgetItem* node = tree.currentItem();
    if (!node)
        return false;
    const int image = node->data(0, TreeItemImageRole).toInt();
    // An image index of 8 or more marks an object entry, which stands below its node, so the step
    // goes up exactly one level. An entry with image 9 yields its parent, an item with image 3
    // yields itself, and a top-level item is kept whatever its image.
    if (image >= 8 && node->parent())
        node = node->parent();
    // `item` is written only on success and takes the node's whole subtree with it.
    item = itemOf(node);
    return true;
}

void TFormMadeDoc::ButtonOKClick()
{
    MainFrame* form = mainForm();
    if (!form || !DataMdl)
        return;
    // Switches and range are read at the click and captured by value; the tree itself is read only
    // when the body callback runs.
    const DocSwitches switches = Switches();
    const bool wholeTree = TreeOrNodeIndex() == 0;
    DocOutputRequest request;
    request.dialogTitle = QStringLiteral("创建系统信息文档");
    request.defaultFileName = QStringLiteral("SysInfo");
    request.pageTitle = QStringLiteral("系统信息文档");
    request.titleLine = DocHtml(form->windowTitle()) + QStringLiteral("信息文档:<br>");
    request.body = [this, form, switches, wholeTree]() -> QStringList {
        NodeReader reader(this, QStringLiteral("创建系统信息文档"));
        // Captures the reader by reference, which is valid because the callback finishes before
        // the reader goes out of scope. Each node is freed as soon as its block is built, so a
        // long walk does not keep all nodes in memory.
        auto blockOf = [&](const DocTreeItem& item) {
            const std::unique_ptr<DocNode> node = reader.read(item, DocNode::Everything);
            return DocNodeBlock(*node, switches, InputHelp);
        };
        if (wholeTree)
            return DocTreeDescription(TreeItems(*form->TreeTemplate), blockOf);
        DocTreeItem current;
        // With nothing selected the body is an empty list.
        if (!CurrentItem(*form->TreeTemplate, current))
            return {};
        return blockOf(current);
    };
    RunDocOutput(request);
}

void TFormMadeDoc::ButtonStartClick()
{
    MainFrame* form = mainForm();
    if (!form || !DataMdl)
        return;
    DocOutputRequest request;
    request.dialogTitle = QStringLiteral("创建系统管理信息详细描述文档");
    request.defaultFileName = QStringLiteral("FieldsDic");
    request.pageTitle = QStringLiteral("系统管理信息详细描述文档");
    request.titleLine = QStringLiteral("<div align=\"right\">行业管理软件《") + DocHtml(form->windowTitle()) +
                        QStringLiteral("》信息结构描述文档</div>");
    request.body = [this, form]() -> QStringList {
        NodeReader reader(this, QStringLiteral("创建系统管理信息详细描述文档"));
        return DocFieldsDicBody(TreeItems(*form->TreeTemplate), [&](const DocTreeItem& item) {
            // The temporary node lives until the end of the full expression, so the row is
            // complete before the node is freed. FieldsOnly limits the read to what the dictionary
            // needs.
            return DocFieldsDicRow(*reader.read(item, DocNode::FieldsOnly));
        });
    };
    RunDocOutput(request);
}

void TFormMadeDoc::ButtonMadeHelpFileClick()
{
    MainFrame* form = mainForm();
    if (!form || !DataMdl)
        return;
    const bool wholeTree = TreeOrNodeDocIndex() == 0;
    // The tree and the current item are copied before any page is written, so the help set works
    // from one snapshot of the selection.
    const QList<DocTreeItem> tree = TreeItems(*form->TreeTemplate);
    DocTreeItem current;
    const bool hasCurrent = CurrentItem(*form->TreeTemplate, current);
    // The window stays where it is while the set is written (hiding a modal
    // window would end it); the progress window tells which node is done.
    DocReadSession session(*DataMdl->ADOConnection, SystemInfo.UserName);
    const std::unique_ptr<HelpPictures> pictures = CreateHelpPictures(*form, this);
    std::unique_ptr<ProgressWindow> progress;
    // Nothing selected is passed on as a null pointer, not as an empty item. The callback makes
    // the progress window on its first call, so none appears if no node is ever reported.
    RunHelpSet(session, *pictures, form->windowTitle(), RightsInfo->toPlainText(), wholeTree, tree,
               hasCurrent ? &current : nullptr, [&](const QString& node) {
                   if (!progress) {
                       progress = std::make_unique<ProgressWindow>(form, QStringLiteral("创建系统帮助文档"), QString());
                       progress->showNow();
                   }
                   progress->setText(QStringLiteral("正在创建信息节点【%1】的帮助页面...").arg(node));
               });
}
