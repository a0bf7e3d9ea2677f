/*
 * Turns a tree of components into the tagged binary stream and back. Writing goes depth first:
 * class name, name, stored properties, then the children by the same recursion. Reading follows
 * the same order through one ComponentReader, which holds the cursor, the root that owns what gets
 * created, the references still to be resolved and the components still marked as loading.
 * References wait until reading ends, because a record may name a component that comes later in
 * the stream. The functions at the end apply both directions to tree view blobs and to
 * length-prefixed design records.
 */
#include "platform/components/component_stream.h"

#include "platform/components/class_defs.h"
#include "platform/components/filer.h"
#include "platform/components/persistent_types.h"

#include <QPointer>
#include <algorithm>

namespace {

// Four bytes without a terminating zero, so each use passes the length 4 along with the pointer.
const char kSignature[4] = {'T', 'P', 'F', '0'};

// ---------------------------------------------------------------- writing

QString referenceText(const QObject* target, const TComponent* root)
{
    // Builds the text that resolve() later takes apart at the dots. The root itself gives "Owner",
    // a component B owned by the root gives "B", and a component C owned by B gives "B.C". An
    // empty result means the target has no usable name, and the caller then leaves the property
    // out.
    if (target == root)
        return QStringLiteral("Owner");
    if (auto* c = dynamic_cast<const TComponent*>(target)) {
        if (c->Name().isEmpty())
            return {};
        const TComponent* owner = c->Owner();
        if (owner == root)
            return c->Name();
        // The recursion is one step deep: this owner belongs directly to the root, so its own text
        // is its bare name.
        if (owner && owner->Owner() == root)
            return referenceText(owner, root) + QLatin1Char('.') + c->Name();
        // The target belongs to another root. resolve() looks for the first part among the root's
        // components and then among the global ones, and searches the second part below what it
        // found.
        if (owner && !owner->Name().isEmpty())
            return owner->Name() + QLatin1Char('.') + c->Name();
        return c->Name();
    }
    // A target that is no component is named by its objectName and that of its parent; resolve()
    // follows such names with findChild() on direct children.
    if (target->objectName().isEmpty())
        return {};
    const QObject* parent = target->parent();
    if (parent && !parent->objectName().isEmpty())
        return parent->objectName() + QLatin1Char('.') + target->objectName();
    return target->objectName();
}

// Declared ahead because the two functions call each other: a sub-object's properties may be
// objects again.
void writeProperties(TValueWriter& w, const TPersistent* obj, const QString& prefix, const TComponent* root);

// An object property is flattened into dotted names: a Font with a Size and a Color gives
// "Font.Size" and "Font.Color". A value record of its own, under the bare path, is written for a
// collection alone, after those dotted names.
void writeObjectProperty(TValueWriter& w, const TPersistent* sub, const QString& path, const TComponent* root)
{
    const QString prefix = path + QLatin1Char('.');
    writeProperties(w, sub, prefix, root);
    sub->WriteDefinedProperties(w, prefix);
    auto* coll = dynamic_cast<const TCollection*>(sub);
    // An empty collection leaves no record, so a later read does not touch the items its target
    // already holds.
    if (!coll || coll->Count() == 0)
        return;
    w.writePropName(path);
    w.writeByte(vaCollection);
    for (int i = 0; i < coll->Count(); ++i) {
        w.writeListBegin();
        // The prefix starts empty again here: names inside an item are relative to that item, not
        // to the path of the collection.
        writeProperties(w, coll->Items(i), QString(), root);
        coll->Items(i)->WriteDefinedProperties(w, QString());
        w.writeListEnd();
    }
    // Ends the collection itself. The list ends inside the loop close single items.
    w.writeListEnd();
}

void writeProperties(TValueWriter& w, const TPersistent* obj, const QString& prefix, const TComponent* root)
{
    for (const TPropInfo& p : obj->ClassInfo()->Props) {
        if (!ClassDefs::isStored(obj, p))
            continue;
        const QVariant& v = obj->slotValue(p.Index);
        const QString name = prefix + p.Name;
        switch (p.Kind) {
        case TPropKind::Integer: {
            const qint32 i = v.toInt();
            // A value equal to the default is left out, and the reader then leaves whatever the
            // target holds. Without a valid default the number is written whatever it is.
            if (p.Default.isValid() && p.Default.toInt() == i)
                break;
            w.writePropName(name);
            // A number that has a name in the table is written as that identifier, any other as an
            // integer; readValue() accepts both forms.
            const QString ident = p.Idents ? p.Idents->NameOf(i) : QString();
            if (!ident.isEmpty())
                w.writeIdent(ident);
            else
                w.writeInteger(i);
            break;
        }
        case TPropKind::Enum: {
            const int ord = v.toInt();
            if (p.Default.isValid() && p.Default.toInt() == ord)
                break;
            w.writePropName(name);
            // Booleans have tags of their own. readValue() turns these back into the names False
            // and True and looks them up like other identifiers.
            if (p.isBoolean())
                w.writeBoolean(ord != 0);
            else
                w.writeIdent(EnumIdent(p, ord));
            break;
        }
        case TPropKind::Set: {
            const quint32 mask = v.toUInt();
            if (p.Default.isValid() && p.Default.toUInt() == mask)
                break;
            w.writePropName(name);
            w.writeSet(SetIdents(p, mask));
            break;
        }
        case TPropKind::Float: {
            const double d = v.toDouble();
            // A missing default converts to 0.0, so a zero is left out in that case too.
            if (d == p.Default.toDouble())
                break;
            w.writePropName(name);
            w.writeFloat(d);
            break;
        }
        case TPropKind::Text: {
            const QString s = v.toString();
            // A missing default converts to the empty string, so an empty text is written only
            // where the default is a non-empty one.
            if (s == p.Default.toString())
                break;
            w.writePropName(name);
            w.writeText(s);
            break;
        }
        case TPropKind::Char: {
            const QString s = v.toString();
            if (s.isEmpty())
                break;
            w.writePropName(name);
            w.writeAnsiText(s.left(1));
            break;
        }
        case TPropKind::Event: {
            const QString s = v.toString();
            if (s.isEmpty())
                break;
            w.writePropName(name);
            w.writeIdent(s);
            break;
        }
        case TPropKind::Int64: {
            const qint64 i = v.toLongLong();
            if (p.Default.isValid() && p.Default.toLongLong() == i)
                break;
            w.writePropName(name);
            w.writeInteger(i);
            break;
        }
        case TPropKind::Variant:
            // An invalid QVariant means unassigned and is skipped. A null as made by NullVariant()
            // is a valid QVariant and does get written.
            if (!v.isValid())
                break;
            w.writePropName(name);
            w.writeVariant(v);
            break;
        case TPropKind::Kept: {
            const QByteArray raw = v.toByteArray();
            if (raw.isEmpty())
                break;
            // The kept bytes already include their type tag, so they go out unchanged with nothing
            // put in front.
            w.writePropName(name);
            w.writeRaw(raw);
            break;
        }
        case TPropKind::KeptObject:
            // Each entry pairs a sub-path with its raw value. Under a property "Chart", the
            // sub-path "Axis.Min" is written as "Chart.Axis.Min", and the empty sub-path as plain
            // "Chart".
            for (const auto& [sub, raw] : v.value<TKeptPaths>()) {
                w.writePropName(sub.isEmpty() ? name : name + QLatin1Char('.') + sub);
                w.writeRaw(raw);
            }
            break;
        case TPropKind::Component: {
            const QObject* target = obj->slotReference(p.Index);
            if (!target)
                break;
            const QString text = referenceText(target, root);
            if (text.isEmpty())
                break;
            w.writePropName(name);
            w.writeIdent(text);
            break;
        }
        case TPropKind::Object:
            if (const TPersistent* sub = obj->slotObject(p.Index))
                writeObjectProperty(w, sub, name, root);
            break;
        }
    }
}

void writeComponent(TValueWriter& w, const TComponent* c, const TComponent* root, int depth)
{
    // Depth counts as in readChild(), with 0 for the root and 1 for its children, so a component
    // tree that can be written is not refused for its depth when read back.
    if (depth > kMaxStreamDepth)
        throw EWriteError(QStringLiteral("Components are nested too deeply to be stored"));
    w.writeShortStr(c->ClassName());
    w.writeShortStr(c->Name());
    writeProperties(w, c, QString(), root);
    c->WriteDefinedProperties(w, QString());
    // This zero ends the property list and the one after the loop ends the child list; a component
    // without children therefore ends in two zeros.
    w.writeByte(0);
    // The root stays the same at all depths, because references and ownership are judged against
    // it and not against the direct parent.
    for (const TComponent* child : c->GetChildren(root))
        writeComponent(w, child, root, depth + 1);
    w.writeByte(0);
}

// ---------------------------------------------------------------- reading

[[noreturn]] void invalidFormat()
{
    throw EReadError(QStringLiteral("Invalid stream format"));
}

// A component reference that was read but not yet looked up. The holder is a QPointer because a
// failing child record deletes its component before finish() works through the list.
struct Fixup {
    QPointer<TPersistent> holder;
    int index;
    QString text;
};

// Reads one stream in one readRoot() call. Created components are owned by the root however deep
// their records lie; the visual nesting comes from SetParent() alone.
class ComponentReader {
public:
    // The reader owns neither the root nor the list of unresolved texts. Both must outlive it, and
    // the list may be null.
    ComponentReader(const QByteArray& bytes, TComponent* root, QStringList* unresolved)
        : r_(bytes), root_(root), unresolved_(unresolved)
    {
    }

    void readRoot()
    {
        // The size is tested first, so a stream shorter than four bytes is reported as an invalid
        // format and not as a read error.
        if (r_.size() < 4 || r_.readBytes(4) != QByteArray(kSignature, 4))
            invalidFormat();
        // The views of what is read apply it once, when reading is done.
        TNotifyBatch batch;
        // finish() is needed on failure too: what was read before the error stays in the root and
        // must get its references and leave the loading state. The error then goes on to the
        // caller.
        try {
            readPrefix();
            r_.readShortStr(); // the root's class is never looked up
            root_->SetName(uniqueRootName(r_.readShortStr()));
            begin(root_);
            readProperties(root_, 0);
            readChildren(root_->GetChildParent(), 1);
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }

private:
    QString uniqueRootName(const QString& name)
    {
        // The root does not count as a conflict with itself, so reading into it again can keep its
        // name. If another global component is called "Form1", the candidates are "Form1_1",
        // "Form1_2" and so on.
        auto taken = [this](const QString& n) {
            QObject* g = FindGlobalComponent(n);
            return g && g != root_;
        };
        if (name.isEmpty() || !taken(name))
            return name;
        for (int i = 1;; ++i) {
            const QString candidate = name + QStringLiteral("_%1").arg(i);
            if (!taken(candidate))
                return candidate;
        }
    }

    void begin(TComponent* c)
    {
        // Must come before the component's properties are read. The list lets finish() take the
        // loading mark off again, in the order the records came.
        c->setLoading(true);
        loaded_.push_back(c);
    }

    int readPrefix()
    {
        int flags = 0;
        const quint8 b = r_.peekByte();
        // A prefix byte has its four high bits set and carries flags in the low four: 0xF1 gives
        // flags 1. Any other byte stays unread, since it already belongs to the class name.
        if ((b & 0xF0) == 0xF0) {
            r_.readByte();
            flags = b & 0x0F;
            if (flags & 2)
                r_.readInteger(); // position among the parent's children
        }
        return flags;
    }

    void readProperties(TPersistent* obj, int depth)
    {
        // `depth` counts nested collections, not components; it starts at 0 again for each
        // component.
        while (!r_.endOfList())
            readProperty(obj, depth);
    }

    void readProperty(TPersistent* obj, int depth)
    {
        const QString path = r_.readShortStr();
        auto* keeper = dynamic_cast<TComponent*>(obj);
        // Only a component whose class has KeepsUnknown may store what it does not describe. For
        // other objects, a name that nothing claims is an error.
        if (keeper && !keeper->ClassInfo()->KeepsUnknown)
            keeper = nullptr;
        QString last;
        TPersistent* holder = nullptr;
        try {
            // If the path cannot be followed, holder stays null, and a keeper then stores the
            // whole path with its value further down.
            holder = ResolvePropPath(obj, path, last);
        } catch (const EPropertyError&) {
            if (!keeper)
                throw;
        }
        const TPropInfo* p = holder ? holder->FindProp(last) : nullptr;
        // Each branch that returns must have consumed the value, or the next property name would
        // be read from the middle of it.
        if (!p && holder && KeptObjectOf(holder, last)) {
            SetKeptPath(holder, last, r_.readRawValue());
            return;
        }
        if (!p) {
            // When this returns false the cursor must still stand at the value, because the keeper
            // branch reads that same value raw.
            if (holder && holder->ReadDefinedProperty(last, r_))
                return;
            if (keeper) {
                // A property of the other library that this one does not describe.
                keeper->KeepUnknownProperty(path, r_.readRawValue());
                return;
            }
            throw EReadError(QStringLiteral("Property %1 does not exist").arg(path));
        }
        if (p->ReadOnly)
            throw EReadError(QStringLiteral("Property is read-only"));
        readValue(holder, *p, depth);
    }

    void readValue(TPersistent* holder, const TPropInfo& p, int depth)
    {
        // Both kept kinds come before readValueType(), because the raw bytes must include the type
        // tag.
        if (p.Kind == TPropKind::Kept) {
            holder->setSlotValue(p.Index, QVariant(r_.readRawValue()));
            return;
        }
        if (p.Kind == TPropKind::KeptObject) {
            // The object property itself (not a sub-path): kept under the empty sub-path.
            TKeptPaths kept = holder->slotValue(p.Index).value<TKeptPaths>();
            const QByteArray raw = r_.readRawValue();
            // There is at most one entry with the empty sub-path; a repeated value replaces it.
            auto it = std::find_if(kept.begin(), kept.end(), [](const auto& e) { return e.first.isEmpty(); });
            if (it != kept.end())
                it->second = raw;
            else
                kept.append({QString(), raw});
            holder->setSlotValue(p.Index, QVariant::fromValue(kept));
            return;
        }
        const TValueType t = r_.readValueType();
        switch (p.Kind) {
        case TPropKind::Integer: {
            qint64 v = 0;
            if (TValueReader::isIntegerTag(t))
                v = r_.readIntegerValue(t);
            else if (t == vaIdent && p.Idents) {
                if (!p.Idents->ValueOf(r_.readShortStr(), v))
                    TValueReader::invalidValue();
            } else
                TValueReader::invalidValue();
            // Checked while still 64 bits wide: 3000000000 is refused here instead of turning
            // negative in the narrowing below.
            if (v < INT32_MIN || v > INT32_MAX)
                TValueReader::invalidValue();
            holder->setSlotValue(p.Index, QVariant(qint32(v)));
            return;
        }
        case TPropKind::Enum: {
            QString ident;
            if (t == vaIdent)
                ident = r_.readShortStr();
            else if (t == vaFalse)
                ident = QStringLiteral("False");
            else if (t == vaTrue)
                ident = QStringLiteral("True");
            else
                TValueReader::invalidValue();
            // The ordinal is the position of the name in Idents, so an enum without a table cannot
            // be read.
            const int ord = p.Idents ? p.Idents->IndexOf(ident) : -1;
            if (ord < 0)
                TValueReader::invalidValue();
            holder->setSlotValue(p.Index, QVariant(ord));
            return;
        }
        case TPropKind::Set: {
            if (t != vaSet)
                TValueReader::invalidValue();
            quint32 mask = 0;
            for (const QString& e : r_.readSetValue()) {
                const int i = p.Idents ? p.Idents->IndexOf(e) : -1;
                // One bit stands for each position in Idents: elements at positions 0 and 3 give 1
                // + 8 = 9. A position above 31 has no bit in the mask.
                if (i < 0 || i > 31)
                    TValueReader::invalidValue();
                mask |= 1u << i;
            }
            holder->setSlotValue(p.Index, QVariant(mask));
            return;
        }
        case TPropKind::Float:
            // Integer tags are accepted as well, so a whole number loads into a float property.
            if (t != vaExtended && t != vaDouble && !TValueReader::isIntegerTag(t))
                TValueReader::invalidValue();
            holder->setSlotValue(p.Index, QVariant(r_.readFloatValue(t)));
            return;
        case TPropKind::Text:
            if (!TValueReader::isTextTag(t))
                TValueReader::invalidValue();
            holder->setSlotValue(p.Index, QVariant(r_.readTextValue(t)));
            return;
        case TPropKind::Char:
            if (TValueReader::isTextTag(t))
                holder->setSlotValue(p.Index, QVariant(r_.readTextValue(t).left(1)));
            else if (TValueReader::isIntegerTag(t)) {
                // A character may also come as its code: 65 gives "A", and 0 gives the empty
                // string that stands for no character. A code above 0xFFFF does not fit one UTF-16
                // unit.
                const qint64 code = r_.readIntegerValue(t);
                if (code < 0 || code > 0xFFFF)
                    TValueReader::invalidValue();
                holder->setSlotValue(p.Index, QVariant(code == 0 ? QString() : QString(QChar(char16_t(code)))));
            } else
                TValueReader::invalidValue();
            return;
        case TPropKind::Event:
            if (t == vaNil)
                holder->setSlotValue(p.Index, QVariant(QString()));
            else if (t == vaIdent)
                holder->setSlotValue(p.Index, QVariant(r_.readShortStr()));
            else
                TValueReader::invalidValue();
            return;
        case TPropKind::Int64:
            if (!TValueReader::isIntegerTag(t))
                TValueReader::invalidValue();
            holder->setSlotValue(p.Index, QVariant(qint64(r_.readIntegerValue(t))));
            return;
        case TPropKind::Variant:
            holder->setSlotValue(p.Index, r_.readVariantValue(t));
            return;
        case TPropKind::Component:
            // Nil clears the reference at once. A name is merely noted, as its component may not
            // have been created yet.
            if (t == vaNil)
                holder->setSlotReference(p.Index, nullptr);
            else if (t == vaIdent)
                fixups_.push_back({holder, p.Index, r_.readShortStr()});
            else
                TValueReader::invalidValue();
            return;
        case TPropKind::Object: {
            TPersistent* sub = holder->slotObject(p.Index);
            if (t == vaNil)
                return; // an owned sub-object stays
            if (t == vaIdent) {
                r_.readShortStr(); // not a reference property here: nothing to resolve
                return;
            }
            // Of the sub-objects only a collection has a value of its own; the others receive
            // theirs through dotted names. A null sub gives a null coll and fails the same test.
            auto* coll = dynamic_cast<TCollection*>(sub);
            if (t != vaCollection || !coll)
                TValueReader::invalidValue();
            readCollection(coll, depth + 1);
            return;
        }
        case TPropKind::Kept:
        case TPropKind::KeptObject:
            TValueReader::invalidValue(); // a kept object takes only sub-paths
        }
    }

    void readCollection(TCollection* coll, int depth)
    {
        // Collections nest through the properties of their items, a recursion that the check in
        // readChild() does not see.
        if (depth > kMaxStreamDepth)
            invalidFormat();
        bool first = true;
        while (!r_.endOfList()) {
            TValueType t = r_.readValueType();
            if (TValueReader::isIntegerTag(t)) {
                r_.readIntegerValue(t); // an item index: accepted and ignored
                t = r_.readValueType();
            }
            if (t != vaList)
                TValueReader::invalidValue();
            // The old items go when the first new one arrives, so an empty list leaves the
            // collection as it was.
            if (first) {
                coll->Clear();
                first = false;
            }
            TCollectionItem* item = coll->Add();
            readProperties(item, depth);
        }
    }

    void readChildren(TComponent* parent, int depth)
    {
        while (!r_.endOfList())
            readChild(parent, depth);
    }

    void readChild(TComponent* parent, int depth)
    {
        if (depth > kMaxStreamDepth)
            invalidFormat();
        const int flags = readPrefix();
        const QString className = r_.readShortStr();
        const QString name = r_.readShortStr();
        // Flag 1 marks a record for a component the root already owns. If none has that name, the
        // record creates one like any other.
        TComponent* existing = (flags & 1) ? root_->FindComponent(name) : nullptr;
        TComponent* c = existing;
        if (!c) {
            const TClassInfo* cls = FindClass(className);
            if (!cls)
                throw EReadError(QStringLiteral("Class %1 not found").arg(className));
            if (!name.isEmpty() && root_->FindComponent(name))
                throw EReadError(QStringLiteral("A component named %1 already exists").arg(name));
            c = CreateComponent(cls->Name, root_);
            // The outer try has not started yet, so a component whose name is refused must be
            // deleted here.
            try {
                c->SetName(name);
            } catch (...) {
                delete c;
                throw;
            }
        }
        try {
            auto* control = dynamic_cast<TControl*>(c);
            auto* parentControl = dynamic_cast<TControl*>(parent);
            // The parent is set before the properties because SetParent() assigns the last tab
            // position, which a TabOrder in the stream must be able to replace.
            if (control && parentControl && control->Parent() != parentControl)
                control->SetParent(parentControl);
            begin(c);
            readProperties(c, 0);
            readChildren(c->GetChildParent(), depth + 1);
        } catch (...) {
            // A component that existed before this record stays, with the values read so far.
            // Nested records unwind the same way, innermost first.
            if (!existing)
                delete c;
            throw;
        }
    }

    QObject* resolve(const QString& text) const
    {
        // The first part is tried as the word Owner, as a component of the root, as the root's own
        // name if more parts follow, and last as a global component. split() returns at least one
        // part, even for an empty text.
        const QStringList parts = text.split(QLatin1Char('.'));
        QObject* cur = nullptr;
        const QString& first = parts.first();
        if (first.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0)
            cur = root_;
        else if (TComponent* c = root_->FindComponent(first))
            cur = c;
        else if (!root_->Name().isEmpty() && root_->Name().compare(first, Qt::CaseInsensitive) == 0 && parts.size() > 1)
            cur = root_;
        else
            cur = FindGlobalComponent(first);
        // A part that is not found makes cur null and ends the walk, which finish() treats as
        // unresolved.
        for (int i = 1; cur && i < parts.size(); ++i) {
            if (auto* c = dynamic_cast<TComponent*>(cur))
                cur = c->FindComponent(parts[i]);
            else
                cur = cur->findChild<QObject*>(parts[i], Qt::FindDirectChildrenOnly);
        }
        return cur;
    }

    void finish()
    {
        // The order matters: references are set first, then the collected notices go out, then
        // loading ends. Loaded() can thus rely on the references of the whole stream, not just on
        // those read before its own component.
        for (const Fixup& f : fixups_)
            if (f.holder) {
                if (QObject* target = resolve(f.text))
                    f.holder->setSlotReference(f.index, target);
                else if (unresolved_ && !unresolved_->contains(f.text))
                    unresolved_->append(f.text);
            }
        fixups_.clear();
        // The views are made and updated before the components hear they
        // are loaded, as when each change was sent at once.
        TNotifyBatch::Flush();
        // The pointer is tested at each turn, because an earlier Loaded() may have deleted a
        // component further down the list.
        for (const QPointer<TComponent>& c : loaded_)
            if (c) {
                c->setLoading(false);
                c->Loaded();
            }
        loaded_.clear();
    }

    TValueReader r_;
    TComponent* root_;
    QStringList* unresolved_;
    std::vector<Fixup> fixups_;
    std::vector<QPointer<TComponent>> loaded_;
};

} // namespace

QByteArray WriteComponentStream(const TComponent* component)
{
    TValueWriter w;
    w.writeRaw(QByteArray(kSignature, 4));
    // The component is its own root: a reference to it is written as "Owner", and
    // TControl::GetChildren() picks the children it owns.
    writeComponent(w, component, component, 0);
    return w.bytes();
}

void ReadComponentStream(const QByteArray& bytes, TComponent* root, QStringList* unresolved)
{
    ComponentReader reader(bytes, root, unresolved);
    // Names, paths and kept values report their errors as EPropertyError. Callers expect
    // EReadError for a bad stream, so the message is carried over into one.
    try {
        reader.readRoot();
    } catch (const EPropertyError& e) {
        throw EReadError(e.message());
    }
}

QByteArray SaveTreeViewToBlob(const TTreeView* tree)
{
    return WriteComponentStream(tree);
}

void LoadTreeViewFromBlob(const QByteArray& blob, TTreeView* tree)
{
    tree->Items()->Clear();
    if (blob.isEmpty())
        return;
    ReadComponentStream(blob, tree);
}

bool TryLoadTreeViewFromBlob(const QByteArray& blob, TTreeView* tree, QString* error)
{
    // Only EReadError becomes a false result; other exceptions pass through to the caller.
    try {
        LoadTreeViewFromBlob(blob, tree);
        return true;
    } catch (const EReadError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void AppendDesignRecord(QByteArray& blob, const QByteArray& stream)
{
    // Tested before anything is appended, so the blob stays unchanged when the length does not fit
    // the signed 32-bit count.
    if (stream.size() > INT32_MAX)
        throw EWriteError(QStringLiteral("Range check error"));
    TValueWriter w;
    // A stream of 10 bytes makes the blob 14 bytes longer: four for the count, then the stream.
    w.writeInt32Raw(qint32(stream.size()));
    blob.append(w.bytes());
    blob.append(stream);
}

QByteArray ReadDesignRecord(const QByteArray& blob, qsizetype& pos)
{
    // The pointer arithmetic below needs a position inside the blob or exactly at its end.
    if (pos < 0 || pos > blob.size())
        TValueReader::readError();
    TValueReader r(blob.constData() + pos, blob.size() - pos);
    const qint32 n = r.readInt32Raw();
    QByteArray out = r.readBytes(n);
    // Moved after both reads have succeeded, so a failure leaves pos at the start of that record.
    // With pos 0 and a count of 10 it becomes 14.
    pos += r.position();
    return out;
}
