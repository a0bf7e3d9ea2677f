/*
 * Turns either a chosen tree node or an outside file name into a command string and hands it to
 * the designer that opened the dialog. FormShow copies the main window's tree into the dialog, and
 * the two radio buttons decide whether the tree or the file row can be used. Each change in the
 * usable half rewrites EditFunctionInfo, which is the single place where the result is kept. OK
 * copies that text into the designer's row, while Cancel leaves the designer untouched. The signal
 * handlers run through GuardedCall.
 */
#include "inputdesign/form_exe_info.h"

#include "platform/exception_path.h"
#include "core/main_frame.h"
#include "core/modal_form.h"
#include "inputdesign/form_input_design.h"
#include "platform/dialogs/dialog_service.h"
#include "tree/main_window_tree.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

TFormExeInfo* FormExeInfo = nullptr;

// The parent id matters only for image indexes 8 to 10. For example, index 9 with node 12 under
// parent 5 gives "@T:5:R:12", while index 3 with the same node gives "@T:12:G".
QString ExeInfoCommandOfNode(int imageIndex, int nodeData, int parentData)
{
    const QString node = QString::number(nodeData), parent = QString::number(parentData);
    if (imageIndex <= 7)
        return QStringLiteral("@T:") + node + QStringLiteral(":G");
    switch (imageIndex) {
    case 8: return QStringLiteral("@T:") + parent + QStringLiteral(":I:") + node;
    case 9: return QStringLiteral("@T:") + parent + QStringLiteral(":R:") + node;
    case 10: return QStringLiteral("@T:") + parent + QStringLiteral(":D:") + node;
    default: return QStringLiteral("@T:") + node;
    }
}

QString ExeInfoCommandOfFile(const QString& name)
{
    return QStringLiteral("@O:") + name;
}

TFormExeInfo::TFormExeInfo(QWidget* owner) : QDialog(owner), designer_(qobject_cast<TFormInputDesign*>(owner))
{
    FormExeInfo = this;
    setObjectName(QStringLiteral("FormExeInfo"));
    setWindowTitle(QStringLiteral("功能代码生成器"));
    resize(563, 329);

    RadioGroupFunction = new QGroupBox(QStringLiteral("功能类型"), this);
    RadioGroupFunction->setObjectName(QStringLiteral("RadioGroupFunction"));
    auto* radios = new QHBoxLayout(RadioGroupFunction);
    RadioInternal = new QRadioButton(QStringLiteral("执行内部功能"), RadioGroupFunction);
    RadioExternal = new QRadioButton(QStringLiteral("执行外部程序/打开外部文件"), RadioGroupFunction);
    radios->addWidget(RadioInternal);
    radios->addWidget(RadioExternal);
    RadioInternal->setChecked(true);

    TreeTemplate = new QTreeWidget(this);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    TreeTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeTemplate->setStyleSheet(QStringLiteral("QTreeWidget { background: #FFFFE1; }"));  // clInfoBk

    EditOpen = new QLineEdit(this);
    EditOpen->setObjectName(QStringLiteral("EditOpen"));
    // The file row starts disabled to agree with RadioInternal, which is checked above.
    // RadioGroupFunctionClick does not run during construction, so the starting state has to be
    // set by hand.
    EditOpen->setEnabled(false);
    ButtonOpen = new QPushButton(QStringLiteral("..."), this);
    ButtonOpen->setObjectName(QStringLiteral("ButtonOpen"));
    ButtonOpen->setEnabled(false);
    // Push buttons in a QDialog are auto-default. Turning that off here keeps Enter in a text row
    // from opening the file dialog.
    ButtonOpen->setAutoDefault(false);
    EditFunctionInfo = new QLineEdit(this);
    EditFunctionInfo->setObjectName(QStringLiteral("EditFunctionInfo"));
    EditFunctionInfo->setReadOnly(true);
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroupFunction);
    layout->addWidget(TreeTemplate, 1);
    layout->addWidget(new QLabel(QStringLiteral("请指定外部文件/程序的名字："), this));
    auto* open = new QHBoxLayout;
    open->addWidget(EditOpen, 1);
    open->addWidget(ButtonOpen);
    layout->addLayout(open);
    layout->addWidget(new QLabel(QStringLiteral("功能代码："), this));
    layout->addWidget(EditFunctionInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // Adapts a member function to a slot without parameters, so signals that carry arguments can
    // use it too. The member pointer is captured by value because it must outlive this call.
    auto guarded = [this](void (TFormExeInfo::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    connect(RadioInternal, &QRadioButton::clicked, this, guarded(&TFormExeInfo::RadioGroupFunctionClick));
    connect(RadioExternal, &QRadioButton::clicked, this, guarded(&TFormExeInfo::RadioGroupFunctionClick));
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this, guarded(&TFormExeInfo::TreeTemplateChange));
    connect(EditOpen, &QLineEdit::textChanged, this, guarded(&TFormExeInfo::EditOpenChange));
    connect(ButtonOpen, &QPushButton::clicked, this, guarded(&TFormExeInfo::ButtonOpenClick));
    connect(ButtonOK, &QPushButton::clicked, this, guarded(&TFormExeInfo::ButtonOKClick));
    connect(ButtonCancel, &QPushButton::clicked, this, guarded(&TFormExeInfo::ButtonCancelClick));
    FormCreate();
}

TFormExeInfo::~TFormExeInfo()
{
    // The comparison keeps the destruction of one instance from clearing a pointer that already
    // refers to another.
    if (FormExeInfo == this)
        FormExeInfo = nullptr;
}

void TFormExeInfo::FormShow()
{
    // A copy of the information tree: texts, pictures and data values.
    TreeTemplate->clear();
    if (!MainFormFrame() || !MainFormFrame()->TreeTemplate)
        return;
    std::function<void(const QTreeWidgetItem*, QTreeWidgetItem*)> copy = [&](const QTreeWidgetItem* from,
                                                                             QTreeWidgetItem* to) {
        for (int i = 0; i < from->childCount(); ++i) {
            const QTreeWidgetItem* child = from->child(i);
            auto* item = to ? new QTreeWidgetItem(to) : new QTreeWidgetItem(TreeTemplate);
            item->setText(0, child->text(0));
            item->setIcon(0, child->icon(0));
            // SetExeInfo reads the id and image roles from these copies, so a link cannot be built
            // from the text and icon alone.
            for (int role : {TreeItemIdRole, TreeItemImageRole, TreeItemSelectedRole})
                item->setData(0, role, child->data(0, role));
            copy(child, item);
        }
    };
    copy(MainFormFrame()->TreeTemplate->invisibleRootItem(), nullptr);
}

int TFormExeInfo::FunctionIndex() const
{
    return RadioExternal->isChecked() ? 1 : 0;
}

// setChecked does not emit clicked, so the enabling of the two halves is run explicitly. An index
// other than 1 selects the internal half.
void TFormExeInfo::SetFunctionIndex(int index)
{
    (index == 1 ? RadioExternal : RadioInternal)->setChecked(true);
    RadioGroupFunctionClick();
}

void TFormExeInfo::RadioGroupFunctionClick()
{
    const bool outside = FunctionIndex() == 1;
    TreeTemplate->setEnabled(!outside);
    EditOpen->setEnabled(outside);
    ButtonOpen->setEnabled(outside);
}

QString TFormExeInfo::SetExeInfo()
{
    // Selecting the first node emits currentItemChanged, which enters TreeTemplateChange and calls
    // this method again. That inner call finds a current item, so the recursion stops there.
    if (!TreeTemplate->currentItem() && TreeTemplate->topLevelItemCount() > 0)
        TreeTemplate->setCurrentItem(TreeTemplate->topLevelItem(0));
    const QTreeWidgetItem* item = TreeTemplate->currentItem();
    if (!item)
        return {};
    // A top-level node has no parent and uses 0 as the parent id: image index 8 with id 4 gives
    // "@T:0:I:4".
    const QTreeWidgetItem* parent = item->parent();
    return ExeInfoCommandOfNode(item->data(0, TreeItemImageRole).toInt(), item->data(0, TreeItemIdRole).toInt(),
                                parent ? parent->data(0, TreeItemIdRole).toInt() : 0);
}

void TFormExeInfo::TreeTemplateChange()
{
    if (QTreeWidgetItem* item = TreeTemplate->currentItem())
        item->setExpanded(true);  // the tree expands the node chosen
    EditFunctionInfo->setText(SetExeInfo());
}

void TFormExeInfo::ButtonOpenClick()
{
    FileDialogRequest r;
    r.title = QStringLiteral("指定外部程序/文件");
    r.fileName = QStringLiteral("*.*");
    r.filter = QStringLiteral("*.*|*.*(所有文件)");
    if (!Dialogs().openFile(r))
        return;
    EditOpen->setText(r.fileName);
    // Setting EditOpen normally triggers EditOpenChange, which writes the same text. This line is
    // needed when the same file is picked again: the row's text does not change, no signal comes,
    // and a tree link could otherwise remain in EditFunctionInfo.
    EditFunctionInfo->setText(ExeInfoCommandOfFile(r.fileName));
}

void TFormExeInfo::EditOpenChange()
{
    EditFunctionInfo->setText(ExeInfoCommandOfFile(EditOpen->text()));
}

void TFormExeInfo::ButtonOKClick()
{
    // designer_ is null when the owner is not a TFormInputDesign. The dialog then still closes as
    // accepted, but passes the text to nobody.
    if (designer_ && designer_->MaskEditButtonFunction) {
        designer_->MaskEditButtonFunction->setText(EditFunctionInfo->text());
        // Setting text from code moves no focus out of the row, so its exit handler is called
        // directly, after the new text is in place.
        designer_->MaskEditButtonFunctionExit();
    }
    accept();
}

void TFormExeInfo::ButtonCancelClick()
{
    reject();
}

void ShowExeInfo(TFormInputDesign* designer)
{
    ShowReleasedModal(FormExeInfo, designer);
}
