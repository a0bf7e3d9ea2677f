/*
 * Moves an input window's design between its live components and one byte blob, and adapts the
 * grids and web addresses such a design holds. SaveInputDesignToBlob briefly trades data fields
 * for hints, calls WriteInputDesignBlob and restores the controls on leaving. ReadInputDesignBlob
 * fills the members made by CreateInputDesignParts, but neither removes an earlier design's
 * controls, which ClearInputDesign does, nor binds the new ones, whose hints still have to be
 * applied. RegisterDesignerStreamClasses makes the control classes known to the component stream.
 */
#include "inputdesign/design_blob.h"

#include "platform/db/ado.h"
#include "platform/db/dataset.h"
#include "platform/errors.h"
#include "platform/components/component_stream.h"

#include <QDir>
#include <memory>

namespace {

bool isOf(const TComponent* c, const char* cls)
{
    return c->InheritsFrom(QLatin1String(cls));
}

QVariant get(const TPersistent* o, const QString& path)
{
    return GetPropValue(o, path);
}

void set(TPersistent* o, const QString& path, const QVariant& v)
{
    SetPropValue(o, path, v);
}

// Copies one property by value. An object property is copied into the target's own object with
// Assign, so each control keeps its own instance; when either side has no such object, nothing is
// copied.
void copyProp(const TPersistent* from, TPersistent* to, const QString& path)
{
    const TPropInfo* p = from->FindProp(path);
    if (p && p->Kind == TPropKind::Object) {
        const TPersistent* src = from->slotObject(p->Index);
        const TPropInfo* q = to->FindProp(path);
        if (src && q && q->Kind == TPropKind::Object && to->slotObject(q->Index))
            to->slotObject(q->Index)->Assign(src);
        return;
    }
    set(to, path, get(from, path));
}

// The owner frees the component, while the parent only places it on screen; without a parent it
// stays unplaced.
TControl* makeMember(const char* cls, const char* name, TComponent* owner, TControl* parent)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
    c->SetName(QLatin1String(name));
    if (parent)
        c->SetParent(parent);
    return c;
}

// Frees the components a container owns, last first, keeping `keep`.
void freeOwned(TComponent* container, const TComponent* keep = nullptr)
{
    for (int i = container->ComponentCount() - 1; i >= 0; --i) {
        // Deleting one component can take others with it, so the index is checked again against
        // the shrunken count.
        if (i >= container->ComponentCount())
            continue;
        TComponent* c = container->Components(i);
        if (c != keep)
            delete c;
    }
}

// A record's stream: the byte count, then that many bytes.
void appendRecord(QByteArray& blob, const TComponent* c)
{
    AppendDesignRecord(blob, WriteComponentStream(c));
}

void readRecord(const QByteArray& blob, qsizetype& pos, TComponent* into, QStringList* unresolved)
{
    const QByteArray stream = ReadDesignRecord(blob, pos);
    ReadComponentStream(stream, into, unresolved);
}

}  // namespace

QList<TComponent*> InputDesignParts::Containers() const
{
    return {PanelInputDesign, DBCtrlGridDocTable, PageControlInput};
}

InputDesignParts CreateInputDesignParts(TComponent* owner)
{
    InputDesignParts p;
    p.PanelInputDesign = makeMember("TPanel", "PanelInputDesign", owner, nullptr);
    p.InputBackGround = makeMember("TImage", "InputBackGround", owner, p.PanelInputDesign);
    p.DBCtrlGridDocTable =
        dynamic_cast<TDBCtrlGrid*>(makeMember("TDBCtrlGrid", "DBCtrlGridDocTable", owner, p.PanelInputDesign));
    // The image sits on the grid's row panel, so the grid has to be created first.
    p.ImageDocTable = makeMember("TImage", "ImageDocTable", owner, p.DBCtrlGridDocTable->Panel());
    p.PageControlInput = makeMember("TPageControl", "PageControlInput", owner, p.PanelInputDesign);
    p.TreeInputHelp = dynamic_cast<TTreeView*>(makeMember("TTreeView", "TreeInputHelp", owner, nullptr));
    p.TreeInputHelp->SetVisible(false);
    return p;
}

QByteArray WriteInputDesignBlob(const InputDesignParts& parts)
{
    // Position alone tells the reader which member a record belongs to. Another order here would
    // make stored designs unreadable to ReadInputDesignBlob, and InputHelpRecordOfDesign expects
    // the tree in fifth place.
    QByteArray blob;
    appendRecord(blob, parts.InputBackGround);
    appendRecord(blob, parts.PanelInputDesign);
    appendRecord(blob, parts.DBCtrlGridDocTable);
    appendRecord(blob, parts.ImageDocTable);
    appendRecord(blob, parts.TreeInputHelp);
    appendRecord(blob, parts.PageControlInput);
    return blob;
}

void ReadInputDesignBlob(const QByteArray& blob, const InputDesignParts& parts, QStringList* unresolved)
{
    qsizetype pos = 0;
    readRecord(blob, pos, parts.InputBackGround, unresolved);
    readRecord(blob, pos, parts.PanelInputDesign, unresolved);
    readRecord(blob, pos, parts.DBCtrlGridDocTable, unresolved);
    // The row count travels in Tag, so this has to wait until the grid's record is read: a Tag of
    // 5 sets five rows, a Tag of 0 leaves RowCount alone.
    if (parts.DBCtrlGridDocTable->Tag() > 0)
        set(parts.DBCtrlGridDocTable, QStringLiteral("RowCount"), parts.DBCtrlGridDocTable->Tag());
    readRecord(blob, pos, parts.ImageDocTable, unresolved);
    // A blob may end after four records. The tree is emptied only when a record for it follows;
    // otherwise the tree and the page control keep what they held.
    if (pos < blob.size()) {
        parts.TreeInputHelp->Items()->Clear();
        readRecord(blob, pos, parts.TreeInputHelp, unresolved);
    }
    if (pos < blob.size())
        readRecord(blob, pos, parts.PageControlInput, unresolved);
}

void ClearInputDesign(const InputDesignParts& parts)
{
    freeOwned(parts.PanelInputDesign);
    parts.TreeInputHelp->Items()->Clear();
    // The row panel belongs to the grid itself and must stay, as ImageDocTable is placed on it.
    freeOwned(parts.DBCtrlGridDocTable, parts.DBCtrlGridDocTable->Panel());
    // The pages go last first, each with the controls placed on it.
    for (int i = parts.PageControlInput->ControlCount() - 1; i >= 0; --i)
        if (i < parts.PageControlInput->ControlCount())
            if (TControl* page = parts.PageControlInput->Controls(i); isOf(page, "TTabSheet"))
                delete page;
    // Takes what the page control still owns once the pages are gone, such as components that were
    // not on a page.
    freeOwned(parts.PageControlInput);
}

QByteArray InputHelpRecordOfDesign(const QByteArray& blob)
{
    qsizetype pos = 0;
    // Each call moves pos past one record, so the first four are skipped without building any
    // component from them.
    for (int i = 0; i < 4; ++i)
        ReadDesignRecord(blob, pos);
    if (pos >= blob.size())
        return {};
    return ReadDesignRecord(blob, pos);
}

// ---------------------------------------------------------------- grids

void SetDesignGridDefaults(TControl* grid)
{
    set(grid, QStringLiteral("EditActions"),
        QStringList{"geaCutEh", "geaCopyEh", "geaPasteEh", "geaDeleteEh", "geaSelectAllEh"});
    set(grid, QStringLiteral("Flat"), true);
    set(grid, QStringLiteral("RowSizingAllowed"), true);
    set(grid, QStringLiteral("DrawMemoText"), true);
    set(grid, QStringLiteral("AllowedSelections"), QStringList{"gstRectangle", "gstColumns", "gstAll"});
    // Both option sets are changed in their raw bit value, so flags not named here keep their
    // state. The grid must publish both properties with these identifiers, as the TDBGridEh that
    // ReplaceDBGrids passes in does.
    const TPropInfo* options = grid->FindProp(QStringLiteral("Options"));
    const TPropInfo* optionsEh = grid->FindProp(QStringLiteral("OptionsEh"));
    // An identifier's place in the list is its bit number: the one at index 3 gives 1u << 3, which
    // is 8.
    auto bit = [](const TPropInfo* p, const char* name) { return 1u << p->Idents->IndexOf(QLatin1String(name)); };
    quint32 o = grid->slotValue(options->Index).toUInt();
    o |= bit(options, "dgEditing") | bit(options, "dgAlwaysShowSelection") | bit(options, "dgMultiSelect");
    o &= ~bit(options, "dgCancelOnExit");
    grid->setSlotValue(options->Index, QVariant(o));
    quint32 e = grid->slotValue(optionsEh->Index).toUInt();
    e |= bit(optionsEh, "dghRowHighlight") | bit(optionsEh, "dghDblClickOptimizeColWidth") |
         bit(optionsEh, "dghDialogFind") | bit(optionsEh, "dghHotTrack");
    e &= ~bit(optionsEh, "dghExtendVertLines");
    grid->setSlotValue(optionsEh->Index, QVariant(e));
}

QList<TControl*> ReplaceDBGrids(TComponent* container)
{
    QList<TControl*> made;
    // The grids are collected first because the loop below adds and deletes components of this
    // same container. The whole class name is compared, so a TDBGridEh is left alone.
    QList<TControl*> old;
    for (int i = 0; i < container->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(container->Components(i));
            c && c->ClassName().compare(QLatin1String("TDBGrid"), Qt::CaseInsensitive) == 0)
            old << c;
    for (TControl* grid : old) {
        auto* eh = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBGridEh"), container));
        // An exception before the release deletes the half-made grid; grids replaced in earlier
        // rounds stay replaced.
        std::unique_ptr<TControl> guard(eh);
        eh->SetParent(grid->Parent());
        for (const char* p : {"Left", "Width", "Top", "Height"})
            copyProp(grid, eh, QLatin1String(p));
        SetDesignGridDefaults(eh);
        for (const char* p : {"BorderStyle", "Color", "FixedColor"})
            copyProp(grid, eh, QLatin1String(p));
        set(eh, QStringLiteral("Flat"), true);
        for (const char* p : {"ReadOnly", "Font", "TitleFont", "Visible"})
            copyProp(grid, eh, QLatin1String(p));
        // Copying the font and colour clears the parent flags; the old grid's stay.
        copyProp(grid, eh, QStringLiteral("ParentFont"));
        copyProp(grid, eh, QStringLiteral("ParentColor"));
        eh->SetTabOrder(grid->TabOrder());
        eh->BringToFront();
        auto* from = SubObject<TCollection>(grid, QStringLiteral("Columns"));
        auto* to = SubObject<TCollection>(eh, QStringLiteral("Columns"));
        to->Clear();
        // An old grid without a Columns object leaves the new one with an empty collection.
        for (int i = 0; from && i < from->Count(); ++i) {
            TCollectionItem* oc = from->Items(i);
            TCollectionItem* nc = to->Add();
            for (const char* p : {"FieldName", "Width", "Visible", "Color", "ReadOnly", "Font", "PickList",
                                  "Title.Caption", "Title.Font", "Title.Color"}) {
                const QString path = QLatin1String(p);
                // Title properties are copied between the two Title objects under their short
                // name: "Title.Font" loses its first six characters and becomes "Font".
                if (path.startsWith(QLatin1String("Title."))) {
                    TPersistent* ot = SubObject<TPersistent>(oc, QStringLiteral("Title"));
                    TPersistent* nt = SubObject<TPersistent>(nc, QStringLiteral("Title"));
                    if (ot && nt)
                        copyProp(ot, nt, path.mid(6));
                } else {
                    copyProp(oc, nc, path);
                }
            }
        }
        // The data source is not copied, but the hint is, and BindDesignControlFromHint can bind
        // the new grid from it.
        eh->SetHint(grid->Hint());
        // The name is read before the old grid is deleted and set afterwards, so two components of
        // one owner never carry it at the same time.
        const QString name = grid->Name();
        delete grid;
        eh->SetName(name);
        made << guard.release();
    }
    return made;
}

// ---------------------------------------------------------------- web page

bool IsRelativeDesignAddress(const QString& caption)
{
    const QString t = caption.trimmed();
    return t.startsWith(QLatin1String("..\\")) || t.startsWith(QLatin1String("../")) ||
           t.startsWith(QLatin1String(".\\")) || t.startsWith(QLatin1String("./"));
}

QString DesignWebAddress(const QString& caption, const QString& libPath)
{
    const QString t = caption.trimmed();
    if (!IsRelativeDesignAddress(t))
        return caption;
    QString folder = QDir::fromNativeSeparators(libPath);
    // Qt's fromNativeSeparators converts backslashes only on Windows; this does it on the other
    // platforms.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The trailing slash is kept. A library path without a folder gives an empty text here, and
    // the address then stays relative.
    folder = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
    // With the library C:\App\lib.dat, "..\web\a.htm" keeps its dots and ends as C:/web/a.htm,
    // while ".\a.htm" is cut to "a.htm" and ends as C:/App/a.htm.
    QString rest = t.startsWith(QLatin1String("..")) ? t : t.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(folder + rest);
}

// ---------------------------------------------------------------- save

QByteArray SaveInputDesignToBlob(const InputDesignParts& parts, const DesignBindingContext& context)
{
    // The bindings become hints only for the writing; the controls get their
    // own values back whatever happens, so a failed save leaves them bound.
    struct Kept {
        TControl* control;
        QString hint;
        QString field;
    };
    std::vector<Kept> kept;
    // Holds a reference to the list, so it also sees the entries added later, and being declared
    // after the list it is destroyed before it. The destructor runs once the returned blob is
    // built, and equally when an exception leaves the function.
    struct Restore {
        std::vector<Kept>& k;
        ~Restore()
        {
            for (const Kept& e : k) {
                e.control->SetHint(e.hint);
                if (IsDesignDataControl(e.control))
                    SetDesignControlDataField(e.control, e.field);
            }
        }
    } restore{kept};
    for (TComponent* container : parts.Containers())
        for (int i = 0; i < container->ComponentCount(); ++i) {
            auto* c = dynamic_cast<TControl*>(container->Components(i));
            if (!c)
                continue;
            if (IsDesignDataControl(c)) {
                // The old values are stored before anything changes. The hint must be made while
                // the data field is still set, because it takes the field from there.
                kept.push_back({c, c->Hint(), DesignControlDataField(c)});
                c->SetHint(DAndFToHint(DesignControlDataSource(c), DesignControlDataField(c), context, c->Hint()));
                SetDesignControlDataField(c, QString());
            } else if (IsDesignGridOrNavigator(c)) {
                // These controls have no field to store, so the hint of one bound to the master
                // becomes "(主表);" with nothing after the semicolon.
                kept.push_back({c, c->Hint(), QString()});
                c->SetHint(DAndFToHint(DesignControlDataSource(c), QString(), context, c->Hint()));
            }
        }
    // Unlike the hints, the Tag stays changed after saving. It must be set before the writing,
    // since ReadInputDesignBlob takes the row count from it.
    parts.DBCtrlGridDocTable->SetTag(get(parts.DBCtrlGridDocTable, QStringLiteral("RowCount")).toInt());
    return WriteInputDesignBlob(parts);
}

const QStringList& DesignerStreamClasses()
{
    // The classes of the panel, the row grid, the page control and the help tree are not listed;
    // their records are read into members that already exist.
    static const QStringList classes = {
        "TLabel",   "TButton",     "TStaticText",   "TShape",      "TImage",       "TDBEditImage",      "TDBText",
        "TDBEdit",  "TDBMemo",     "TDBRichEdit",   "TDBCheckBox", "TDBComboBox",  "TDBLookupComboBox", "TDBGrid",
        "TDBGridEh", "TDBImage",   "TDBImageEx",    "TOleContainer", "TTabSheet",  "TDBNavigator",      "TWebBrowser"};
    return classes;
}

void RegisterDesignerStreamClasses()
{
    RegisterStreamClasses(DesignerStreamClasses());
}
