/*
 * Copies one design of the current node to another node in two phases. On showing, the source's
 * name and design bytes are read into SourceName, Stream1 and Stream2 while the data module still
 * stands on the source node. Only then is the tree filled, because each selection in it moves
 * TableTemplate to the chosen node. The copy button writes the buffers to wherever the tables then
 * stand, inside one transaction. SystemInfo.SaveAsKind is read in both phases and must not change
 * between them.
 */
#include "dataview/form_save_as.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/sql_store.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "tree/main_window_tree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Where the help statements of a design stand: the input-help tree is the
// fifth record of an input window's design, the binding tree the third
// record of a parameter window's.
constexpr int kInputDesignHelpRecord = 4;
// Both record numbers count from zero, so the third record is 2 and the fifth is 4.
constexpr int kParaFormBindingRecord = 2;
}  // namespace

TFormSaveAs* FormSaveAs = nullptr;

TFormSaveAs::TFormSaveAs(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSaveAs"));
    setWindowTitle(QStringLiteral("复制到指定的节点"));
    resize(320, 460);
    auto* layout = new QVBoxLayout(this);
    TreeTemplate = new QTreeWidget(this);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    layout->addWidget(TreeTemplate, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSaveToSelNode = new QPushButton(QStringLiteral("复制到选中节点"), this);
    ButtonSaveToSelNode->setObjectName(QStringLiteral("ButtonSaveToSelNode"));
    ButtonExit = new QPushButton(QStringLiteral("退出"), this);
    ButtonExit->setObjectName(QStringLiteral("ButtonExit"));
    buttons->addWidget(ButtonSaveToSelNode);
    buttons->addWidget(ButtonExit);
    layout->addLayout(buttons);
    // The lambda takes only the new current item. It is null when the tree has no current item,
    // and TreeTemplateChange ignores that.
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        GuardedCall([this, item] { TreeTemplateChange(item); });
    });
    connect(ButtonSaveToSelNode, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonSaveToSelNodeClick(); }); });
    connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
}

// The global is cleared only if it points at this window, so destroying a second instance leaves
// the other one reachable.
TFormSaveAs::~TFormSaveAs()
{
    if (FormSaveAs == this)
        FormSaveAs = nullptr;
}

void TFormSaveAs::FormShow()
{
    TDataMdl& dm = *DataMdl;
    // A pending edit of the node row is settled before the row filter moves.
    if (IsEditing(dm.TableTemplate))
        dm.TableTemplate->Post();
    // The copy buffers.
    SourceName.clear();
    Stream1.clear();
    Stream2.clear();
    // A closed or empty dataset yields empty bytes instead of a field access without a record.
    auto current = [](TDataSet* ds, const char* column) {
        return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QString::fromLatin1(column))->AsBytes() : QByteArray();
    };
    auto currentName = [](TDataSet* ds, const char* column) {
        return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QString::fromLatin1(column))->AsString() : QString();
    };
    // The kind is compared with character codes, so an input window arrives as 'I'. Any other
    // value leaves the buffers empty. A chart fills both streams, the other kinds only Stream1. A
    // parameter window has no name to keep, as it is a column of the node's own row.
    const int kind = SystemInfo.SaveAsKind;
    if (kind == 'I') {
        SourceName = currentName(dm.TableInputType, "InputTypeName");
        Stream1 = current(dm.TableInputType, "InputType");
    } else if (kind == 'Q') {
        SourceName = currentName(dm.TableQRep, "QRName");
        Stream1 = current(dm.TableQRep, "QRep");
    } else if (kind == 'C') {
        SourceName = currentName(dm.TableDecision, "DecisionName");
        Stream1 = current(dm.TableDecision, "DecisionGrid");
        Stream2 = current(dm.TableDecision, "DecisionChart");
    } else if (kind == 'P') {
        Stream1 = current(dm.TableTemplate, "ParaForm");
    }
    // The tree of target nodes.
    ReadTemplate();
}

// Must run after FormShow has filled the buffers, as selecting the first node already moves the
// row of TableTemplate.
void TFormSaveAs::ReadTemplate()
{
    TreeTemplate->clear();
    const TemplateForest forest = ReadTemplateForest(*DataMdl->TableTemplate);
    // Signals stay blocked until the method returns, so neither filling the tree nor
    // setCurrentItem reaches the change handler. That is why TreeTemplateChange is called by hand
    // below, exactly once. An empty forest selects nothing.
    const QSignalBlocker block(TreeTemplate);
    AddTemplateForest(TreeTemplate, forest);
    QTreeWidgetItem* first = TreeTemplate->topLevelItem(0);
    if (first) {
        TreeTemplate->setCurrentItem(first);
        TreeTemplateChange(first);
    }
}

// Reads the whole forest again, although only the children of Item are taken from it.
void TFormSaveAs::ReadChildNode(QTreeWidgetItem* Item)
{
    if (!Item)
        return;
    const TemplateForest forest = ReadTemplateForest(*DataMdl->TableTemplate);
    AddTemplateChildren(Item, forest);
}

void TFormSaveAs::TreeTemplateChange(QTreeWidgetItem* Item)
{
    if (!Item)
        return;
    // The node's id is kept in column 0 under TreeItemIdRole. It is the link between a tree item
    // and its row in TableTemplate.
    SelectTemplateRow(Item->data(0, TreeItemIdRole).toInt());
}

void TFormSaveAs::ButtonSaveToSelNodeClick()
{
    TDataMdl& dm = *DataMdl;
    if (!TreeTemplate->currentItem())
        return;
    const int kind = SystemInfo.SaveAsKind;
    // Adds one record to the table of the target node. secondColumn may be null, which leaves that
    // column alone; only charts pass one. Closing and opening again makes the dataset read back
    // what was stored.
    auto addObject = [](TDataSet* ds, const char* nameColumn, const char* designColumn, const QByteArray& design,
                        const char* secondColumn, const QByteArray& second, const QString& name) {
        ds->Insert();
        ds->FieldByName(QString::fromLatin1(nameColumn))->setAsString(name);
        ds->FieldByName(QString::fromLatin1(designColumn))->setAsBytes(design);
        if (secondColumn)
            ds->FieldByName(QString::fromLatin1(secondColumn))->setAsBytes(second);
        ds->Post();
        ds->Close();
        ds->Open();
    };
    // A copied input or parameter window gets its own help statements, so
    // editing or deleting them in one copy never breaks the other; the rows
    // and the copy are written together.
    TransactionGuard transaction(*dm.ADOConnection);
    if (kind == 'I') {
        const QByteArray design = CopyDesignSqlRows(*dm.ADOConnection, Stream1, kInputDesignHelpRecord);
        addObject(dm.TableInputType, "InputTypeName", "InputType", design, nullptr, {}, SourceName);
    } else if (kind == 'Q') {
        addObject(dm.TableQRep, "QRName", "QRep", Stream1, nullptr, {}, SourceName);
    } else if (kind == 'C') {
        addObject(dm.TableDecision, "DecisionName", "DecisionGrid", Stream1, "DecisionChart", Stream2, SourceName);
    } else if (kind == 'P') {
        // TableTemplate already stands on the target here, moved by the tree, while Stream1 still
        // holds the source's design.
        TDataSet* t = dm.TableTemplate;
        TField* para = t->FieldByName(QStringLiteral("ParaForm"));
        if (!para->IsNull()) {
            // The question is asked only when the target has a parameter window already. It comes
            // before CopyDesignSqlRows, so a refusal leaves with no statement copied, no row
            // changed and LibModified untouched.
            if (MessageBox(QStringLiteral("参数窗口已存在，要覆盖么？"), QStringLiteral("参数窗口复制"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES) {
                close();
                return;
            }
        }
        const QByteArray design = CopyDesignSqlRows(*dm.ADOConnection, Stream1, kParaFormBindingRecord);
        if (!IsEditing(t))
            t->Edit();
        t->FieldByName(QStringLiteral("ParaForm"))->setAsBytes(design);
        t->Post();
    }
    // The flag and accept() follow the commit. An exception in any step above skips both, so a
    // failed copy neither marks the library as changed nor closes the window as accepted.
    transaction.commit();
    SystemInfo.LibModified = true;
    accept();
}

void TFormSaveAs::ButtonExitClick()
{
    reject();
}

// Releases the design bytes, which would otherwise stay in memory with the window object until the
// next FormShow.
void TFormSaveAs::FormClose()
{
    SourceName.clear();
    Stream1.clear();
    Stream2.clear();
}
