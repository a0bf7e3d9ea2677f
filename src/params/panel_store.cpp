/*
 * Keeps command panels in the PanelPP table and gives typed access to what their components carry.
 * A panel's blob is three design records in fixed order (panel, picture, action tree), and
 * WritePanelBlob and ReadPanelBlob must agree on that order. Actions form a two-level tree: a
 * top-level node named after the item, with the code and its arguments as children. Some settings
 * ride on general control properties such as Tag, HelpContext and HelpKeyword, so those properties
 * are not free for other uses.
 */
#include "params/panel_store.h"

#include "platform/db/ado.h"
#include "platform/db/dataset.h"
#include "platform/components/component_stream.h"

namespace {

const QString kTable = QStringLiteral("PanelPP");

TControl* makePart(const char* cls, const char* name, TComponent* owner)
{
    // `cls` must name a class that CreateComponent knows and that derives from TControl, because
    // the result is used straight away.
    auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
    c->SetName(QLatin1String(name));
    return c;
}

// `pos` is carried from call to call, so successive calls read successive records of the blob.
void readRecord(const QByteArray& blob, qsizetype& pos, TComponent* into, QStringList* unresolved)
{
    ReadComponentStream(ReadDesignRecord(blob, pos), into, unresolved);
}

int intProp(const TControl* c, const char* name)
{
    return GetPropValue(c, QLatin1String(name)).toInt();
}

QString enumProp(const TControl* c, const char* name)
{
    // A control without the property gives an empty string, which equals none of the shape or
    // style names compared elsewhere.
    const TPropInfo* p = c->FindProp(QLatin1String(name));
    return p ? EnumIdent(*p, GetPropValue(c, QLatin1String(name)).toInt()) : QString();
}

}  // namespace

// ---------------------------------------------------------------- table PanelPP

QString PanelPPCreateStatement()
{
    return QStringLiteral(
        "CREATE TABLE PanelPP ([AutoID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED,[ID] integer,[Name] varchar(50),"
        "[Pro] Image,[Main] varchar(2))");
}

bool HasPanelPPTable(TADOConnection* connection)
{
    return connection->TableNames().contains(kTable, Qt::CaseInsensitive);
}

void CreatePanelPPTable(TADOConnection* connection)
{
    connection->Execute(PanelPPCreateStatement());
}

void DropPanelPPTable(TADOConnection* connection)
{
    connection->Execute(QStringLiteral("Drop Table PanelPP"));
}

QString PanelMainYes()
{
    return QStringLiteral("是");
}

QString PanelMainNo()
{
    return QStringLiteral("否");
}

void SetStartPanelRow(TADOConnection* connection, int autoId)
{
    // Both rows change together: a failure leaves the old start panel.
    TransactionGuard transaction(*connection);
    // Clearing every row first leaves at most one start panel, since AutoID is the primary key.
    // `autoId` must exist, or no row ends up marked.
    connection->Execute(QStringLiteral("UPDATE [PanelPP] SET [Main]=:M"), {{QStringLiteral("M"), PanelMainNo()}});
    connection->Execute(QStringLiteral("UPDATE [PanelPP] SET [Main]=:M WHERE [AutoID]=:A"),
                        {{QStringLiteral("M"), PanelMainYes()}, {QStringLiteral("A"), autoId}});
    transaction.commit();
}

PanelRow CurrentPanelRow(const TDataSet* panels)
{
    PanelRow row;
    row.AutoID = panels->FieldByName(QStringLiteral("AutoID"))->AsInteger();
    row.Name = panels->FieldByName(QStringLiteral("Name"))->AsString();
    row.Main = panels->FieldByName(QStringLiteral("Main"))->AsString();
    const TField* pro = panels->FieldByName(QStringLiteral("Pro"));
    // HasPro keeps a NULL column apart from a stored blob of zero length.
    row.HasPro = !pro->IsNull();
    if (row.HasPro)
        row.Pro = pro->AsBytes();
    return row;
}

QByteArray CurrentPanelBlob(const TDataSet* panels)
{
    const TField* pro = panels->FieldByName(QStringLiteral("Pro"));
    if (pro->IsNull())
        return {};
    QByteArray bytes = pro->AsBytes();
    // A null array stands for a NULL column here, so an empty stored value is turned into an empty
    // but non-null one.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

void StorePanelBlob(TDataSet* panels, const QByteArray& blob)
{
    // A row already in edit or insert state is not put into edit again; Post then saves its other
    // pending changes along with the blob.
    if (panels->State() != dsEdit && panels->State() != dsInsert)
        panels->Edit();
    panels->FieldByName(QStringLiteral("Pro"))->setAsBytes(blob);
    panels->Post();
}

bool LocatePanelByName(TDataSet* panels, const QString& name)
{
    // This moves the data set's cursor: a match leaves it on the row found, a miss at the end.
    // Names must match exactly, including case.
    panels->First();
    while (!panels->Eof()) {
        if (panels->FieldByName(QStringLiteral("Name"))->AsString() == name)
            return true;
        panels->Next();
    }
    return false;
}

// ---------------------------------------------------------------- the blob

PanelParts CreatePanelParts(TComponent* owner)
{
    PanelParts p;
    p.PanelPP = makePart("TPanel", "PanelPP", owner);
    p.Image = makePart("TImage", "Image", owner);
    // The panel is the picture's parent but not its owner, so FreePanelItems, which deletes what
    // the panel owns, leaves the picture alone.
    p.Image->SetParent(p.PanelPP);
    p.TreePanelPro = dynamic_cast<TTreeView*>(makePart("TTreeView", "TreePanelPro", owner));
    p.TreePanelPro->SetVisible(false);
    return p;
}

QByteArray WritePanelBlob(const PanelParts& parts)
{
    QByteArray blob;
    AppendDesignRecord(blob, WriteComponentStream(parts.PanelPP));
    AppendDesignRecord(blob, WriteComponentStream(parts.Image));
    AppendDesignRecord(blob, WriteComponentStream(parts.TreePanelPro));
    return blob;
}

void ReadPanelBlob(const QByteArray& blob, const PanelParts& parts, const std::function<void()>& afterPicture,
                   QStringList* unresolved)
{
    qsizetype pos = 0;
    readRecord(blob, pos, parts.PanelPP, unresolved);
    readRecord(blob, pos, parts.Image, unresolved);
    // The callback runs when panel and picture are loaded but the action tree still holds its
    // previous content.
    if (afterPicture)
        afterPicture();
    // Actions of a panel loaded earlier are dropped before the stored ones come in.
    parts.TreePanelPro->Items()->Clear();
    readRecord(blob, pos, parts.TreePanelPro, unresolved);
}

void FreePanelItems(TComponent* panel)
{
    // Deleting shortens the list, so the walk runs from the end. The check covers a deletion that
    // takes other components with it: if deleting index 4 of 5 leaves 2, indexes 3 and 2 are
    // skipped and the walk goes on at 1.
    for (int i = panel->ComponentCount() - 1; i >= 0; --i)
        if (i < panel->ComponentCount())
            delete panel->Components(i);
}

void ClearPanelItems(const PanelParts& parts)
{
    FreePanelItems(parts.PanelPP);
    parts.TreePanelPro->Items()->Clear();
}

const QStringList& PanelStreamClasses()
{
    static const QStringList classes = {"TBevel", "TLabel", "TButton", "TImage", "TShape"};
    return classes;
}

void RegisterPanelStreamClasses()
{
    RegisterStreamClasses(PanelStreamClasses());
}

int ControlHelpContext(const TControl* control)
{
    return intProp(control, "HelpContext");
}

void SetControlHelpContext(TControl* control, int value)
{
    SetPropValue(control, QStringLiteral("HelpContext"), value);
}

bool PanelSeeThroughOn(const TControl* image)
{
    // Any keyword other than "1" counts as off.
    return image->HelpKeyword() == QLatin1String("1");
}

void SetPanelSeeThroughOn(TControl* image, bool on)
{
    image->SetHelpKeyword(on ? QStringLiteral("1") : QString());
}

qint32 PanelSeeThroughColor(const TControl* image)
{
    return image->Tag();
}

int PanelSeeThroughThreshold(const TControl* image)
{
    // HelpContext holds the threshold on the picture but the transparency level on the panel, so
    // it matters which control is passed.
    return ControlHelpContext(image);
}

int PanelTransparency(const TControl* panel)
{
    return ControlHelpContext(panel);
}

void SetPanelTransparency(TControl* panel, int level)
{
    // The level is stored as given; ClampTransparency limits it when the picture is blended.
    SetControlHelpContext(panel, level);
}

// ---------------------------------------------------------------- actions

int PanelAction::Code() const
{
    if (Values.isEmpty())
        return -1;
    // Text that is not a number gives -1, the same as an action without values.
    bool ok = false;
    const int code = Values.first().trimmed().toInt(&ok);
    return ok ? code : -1;
}

QString PanelAction::Value(int i) const
{
    return HasValue(i) ? Values.at(i) : QString();
}

PanelAction PanelAction::Operate(const QString& item, int nodeId, PanelObjectKind kind, const QString& objectName)
{
    PanelAction a;
    a.ItemName = item;
    // For node 12 the values are "0", "12" and the number of the kind, then the object name unless
    // the kind is Grid. runOperate reads them back by these positions.
    a.Values = {QStringLiteral("0"), QString::number(nodeId), QString::number(int(kind))};
    if (kind != PanelObjectKind::Grid)
        a.Values << objectName;
    return a;
}

PanelAction PanelAction::WithArgument(const QString& item, PanelActionCode code, const QString& argument)
{
    PanelAction a;
    a.ItemName = item;
    a.Values = {QString::number(int(code)), argument};
    return a;
}

TTreeNode* FindPanelActionNode(const TTreeView* tree, const QString& itemName)
{
    const TTreeNodes* items = tree->Items();
    // Only top-level nodes are compared, so an argument that happens to equal an item name is not
    // taken for a key.
    for (int i = 0; i < items->TopCount(); ++i)
        if (items->TopItem(i)->Text == itemName)
            return items->TopItem(i);
    return nullptr;
}

namespace {
std::optional<PanelAction> actionOfKey(const TTreeNode* key)
{
    if (!key)
        return std::nullopt;
    // A key without children still yields an action, with empty Values and so code -1; only a
    // missing key yields nullopt.
    PanelAction a;
    a.ItemName = key->Text;
    for (int i = 0; i < key->Count(); ++i)
        a.Values << key->Item(i)->Text;
    return a;
}
}  // namespace

std::optional<PanelAction> PanelActionOf(const TTreeView* tree, const QString& itemName)
{
    return actionOfKey(FindPanelActionNode(tree, itemName));
}

// The index stores pointers to the tree's nodes, so it must be rebuilt after keys are added or
// deleted. It saves walking the tree for each lookup.
PanelActionIndex::PanelActionIndex(const TTreeView* tree)
{
    const TTreeNodes* items = tree->Items();
    keys_.reserve(items->TopCount());
    // The first key of a name wins, as when the tree is walked.
    for (int i = 0; i < items->TopCount(); ++i)
        if (!keys_.contains(items->TopItem(i)->Text))
            keys_.insert(items->TopItem(i)->Text, items->TopItem(i));
}

std::optional<PanelAction> PanelActionIndex::ActionOf(const QString& itemName) const
{
    return actionOfKey(Find(itemName));
}

bool HasPanelAction(const TTreeView* tree, const QString& itemName)
{
    return FindPanelActionNode(tree, itemName) != nullptr;
}

void SetPanelAction(TTreeView* tree, const PanelAction& action)
{
    TTreeNodes* items = tree->Items();
    items->BeginUpdate();
    // Replacing an action moves its key to the end of the tree, whereas BindPanelActionFirst puts
    // it at the front.
    RemovePanelAction(tree, action.ItemName);
    TTreeNode* key = items->Add(nullptr, action.ItemName);
    for (const QString& v : action.Values)
        items->AddChild(key, v);
    items->EndUpdate();
}

bool RemovePanelAction(TTreeView* tree, const QString& itemName)
{
    bool removed = false;
    // The search starts again after each deletion, so repeated keys of the same name all go.
    while (TTreeNode* key = FindPanelActionNode(tree, itemName)) {
        tree->Items()->Delete(key);
        removed = true;
    }
    return removed;
}

QList<PanelAction> PanelActions(const TTreeView* tree)
{
    QList<PanelAction> out;
    const TTreeNodes* items = tree->Items();
    // Tree order is kept, and repeated keys each give their own entry, unlike a lookup by name,
    // which sees the first.
    for (int i = 0; i < items->TopCount(); ++i) {
        const TTreeNode* key = items->TopItem(i);
        PanelAction a;
        a.ItemName = key->Text;
        for (int j = 0; j < key->Count(); ++j)
            a.Values << key->Item(j)->Text;
        out << a;
    }
    return out;
}

// ---------------------------------------------------------------- function areas

bool IsFunctionArea(const TComponent* c)
{
    // A null component is simply not a function area; classes derived from TBevel count as well.
    return c && c->InheritsFrom(QStringLiteral("TBevel"));
}

bool FunctionAreaUsable(const TControl* area)
{
    // The hint doubles as the flag: any text in it makes the area unusable.
    return area->Hint().isEmpty();
}

bool FunctionAreaIsSpacer(const TControl* area)
{
    return FunctionAreaShape(area) == QLatin1String("bsSpacer");
}

QString FunctionAreaShape(const TControl* area)
{
    return enumProp(area, "Shape");
}

void SetFunctionAreaShape(TControl* area, const QString& shape)
{
    // Shapes are set by identifier, such as "bsFrame", and FunctionAreaShape reads them back in
    // the same form.
    SetPropValue(area, QStringLiteral("Shape"), shape);
}

QString FunctionAreaStyle(const TControl* area)
{
    return enumProp(area, "Style");
}

void SetFunctionAreaStyle(TControl* area, const QString& style)
{
    SetPropValue(area, QStringLiteral("Style"), style);
}

bool FunctionAreaHovered(const TControl* area)
{
    // The tag is written by PanelAreasMouseMove, so this reflects the last mouse move, not the
    // present pointer position.
    return area->Tag() == 1;
}

QList<TControl*> FunctionAreas(const TComponent* panel)
{
    // The list is built anew on each call and holds plain pointers, so it must not be used after
    // the panel's items are freed.
    QList<TControl*> out;
    for (int i = 0; i < panel->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(panel->Components(i)); c && IsFunctionArea(c))
            out << c;
    return out;
}
