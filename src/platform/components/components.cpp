/*
 * Implements the property store behind the components: an object has one slot per property of its
 * class, and named access, copying and change notices work on those slots. Setting a slot clamps
 * the value, runs the class hook and reports the change, which climbs from sub-object to owner
 * with a growing path. While a TNotifyBatch is open, these signals are collected and sent when the
 * outermost one closes or at a Flush(). On top of the slots come ownership and unique names
 * (TComponent), parents and tab order (TControl), and the registry from which the stream reader
 * creates components. The batch state, the registry and the global component list are statics
 * shared by all objects.
 */
#include "platform/components/components.h"

#include "platform/components/class_defs.h"
#include "platform/components/filer.h"

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- tables

QString TIdentTable::NameOf(qint64 value) const
{
    // If several names share a value, the first in Values wins. An unknown value gives an empty
    // string, on which the stream writer falls back to the number.
    for (const auto& [name, v] : Values)
        if (v == value)
            return name;
    return {};
}

bool TIdentTable::ValueOf(const QString& name, qint64& value) const
{
    // The keys are lower case, so any spelling matches. `value` is left untouched when the name is
    // unknown.
    auto it = ByLowerName.constFind(name.toLower());
    if (it == ByLowerName.constEnd())
        return false;
    value = it.value();
    return true;
}

int TIdentTable::IndexOf(const QString& ident) const
{
    // The position is at once the ordinal of an enum and the bit number of a set element, so
    // reordering Idents would change the meaning of stored numbers.
    for (int i = 0; i < Idents.size(); ++i)
        if (Idents[i].compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TPropInfo* TClassInfo::find(const QString& name) const
{
    // Names spelt as declared are found without making a lowered copy.
    auto it = ByLowerName.constFind(name);
    if (it == ByLowerName.constEnd())
        it = ByLowerName.constFind(name.toLower());
    // The map gives a position in Props, so the result points into this class's own table and is
    // not the caller's to free.
    return it == ByLowerName.constEnd() ? nullptr : &Props[size_t(it.value())];
}

bool TClassInfo::inheritsFrom(const QString& className) const
{
    // The walk starts at the class itself, so a class inherits from its own name.
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c->Name.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- registry

namespace {
// Classes by lower-case name that a stream may create. FindClassInfo() can know a class that is
// missing here because nobody registered it.
QHash<QString, const TClassInfo*>& registeredClasses()
{
    static QHash<QString, const TClassInfo*> r;
    return r;
}
// Objects that can be found by name from outside their owner. A QPointer turns null when its
// object dies, so entries may outlast their objects without dangling.
std::vector<QPointer<QObject>>& globals()
{
    static std::vector<QPointer<QObject>> g;
    return g;
}
} // namespace

const TClassInfo* FindClassInfo(const QString& className)
{
    return ClassDefs::find(className);
}

namespace {
// Registrations not yet applied: the program's units register their classes
// at start, and describing them (reading their properties from the class
// table) is left to the first lookup of a class by its stream name.
QMutex& pendingMutex()
{
    // Built at the first call, so units that register classes during static initialisation find it
    // ready whatever order they start in. The pending list below relies on the same.
    static QMutex m;
    return m;
}
QStringList& pendingRegistrations()
{
    static QStringList p;
    return p;
}

void registerNow(const QString& className)
{
    const TClassInfo* c = FindClassInfo(className);
    if (!c)
        throw EPropertyError(QStringLiteral("Class %1 not found").arg(className));
    // Registering a class also registers its ancestors, up to the first one that is not a
    // component.
    for (; c && c->IsComponent; c = c->Parent)
        registeredClasses().insert(c->Name.toLower(), c);
}

void registerPending()
{
    // The lock is held while the names are applied, and QMutex is not recursive: nothing called
    // from registerNow() may call RegisterStreamClass(), or it would wait for itself.
    QMutexLocker lock(&pendingMutex());
    if (pendingRegistrations().isEmpty())
        return;
    const QStringList names = std::exchange(pendingRegistrations(), {});
    for (const QString& n : names)
        registerNow(n);
}
} // namespace

void RegisterStreamClass(const QString& className)
{
    // A name the table does not know is refused here, at registration, and not at some later
    // lookup.
    if (!ClassDefs::describes(className))
        throw EPropertyError(QStringLiteral("Class %1 not found").arg(className));
    QMutexLocker lock(&pendingMutex());
    pendingRegistrations().append(className);
}

void RegisterStreamClasses(const QStringList& classNames)
{
    for (const QString& n : classNames)
        RegisterStreamClass(n);
}

const TClassInfo* FindClass(const QString& className)
{
    ClassDefs::ensure();
    // Classes registered since the last lookup are added first, so that this one can already find
    // them.
    registerPending();
    return registeredClasses().value(className.toLower(), nullptr);
}

TComponent* CreateComponent(const QString& className, TComponent* owner)
{
    const TClassInfo* c = FindClassInfo(className);
    // A described class is enough here; it need not be registered. An unknown name or a class that
    // is no component gives null, and the cast below relies on that test. Without an owner, the
    // new component belongs to the caller.
    if (!c || !c->IsComponent)
        return nullptr;
    TComponent* comp = static_cast<TComponent*>(c->Factory(c));
    if (owner)
        owner->InsertComponent(comp);
    return comp;
}

QStringList DescribedClassNames()
{
    return ClassDefs::names();
}

void RegisterGlobalComponent(QObject* object)
{
    auto& g = globals();
    // Entries of destroyed objects are swept out on each registration, so the list does not fill
    // up with null pointers. Registering the same object twice adds it once.
    g.erase(std::remove_if(g.begin(), g.end(), [](const QPointer<QObject>& p) { return p.isNull(); }), g.end());
    if (std::find(g.begin(), g.end(), object) == g.end())
        g.push_back(object);
}

void UnregisterGlobalComponent(QObject* object)
{
    auto& g = globals();
    g.erase(std::remove_if(g.begin(), g.end(),
                           [object](const QPointer<QObject>& p) { return p.isNull() || p.data() == object; }),
            g.end());
}

QObject* FindGlobalComponent(const QString& name)
{
    // Without this test an empty name would match the first unnamed object.
    if (name.isEmpty())
        return nullptr;
    for (const auto& p : globals()) {
        if (!p)
            continue;
        // Components are matched by Name, other objects by objectName. If two match, the one
        // registered earlier wins.
        const auto* c = dynamic_cast<const TComponent*>(p.data());
        const QString n = c ? c->Name() : p->objectName();
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return p.data();
    }
    return nullptr;
}

QVariant NullVariant()
{
    // Null is a valid QVariant that holds a nullptr_t, which sets it apart from the invalid
    // QVariant of a property that was not assigned.
    return QVariant::fromValue(nullptr);
}

bool IsNullVariant(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

// ---------------------------------------------------------------- persistent

namespace {
QVariant zeroOf(const TPropInfo& p)
{
    // The type matters as much as the zero: setSlotValue() compares types as well, so a slot that
    // starts with another type would report a change when it is set to the same zero.
    switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Enum:
        return QVariant(0);
    case TPropKind::Set:
        return QVariant(0u);
    case TPropKind::Float:
        return QVariant(0.0);
    case TPropKind::Text:
    case TPropKind::Char:
    case TPropKind::Event:
        return QVariant(QString());
    case TPropKind::Int64:
        return QVariant(qint64(0));
    case TPropKind::Kept:
        return QVariant(QByteArray());
    case TPropKind::KeptObject:
        return QVariant::fromValue(TKeptPaths());
    // Objects and references live in other fields of the slot, and a Variant property starts as
    // unassigned.
    default:
        return QVariant();
    }
}
} // namespace

TPersistent::TPersistent(const TClassInfo* cls) : class_(cls), slots_(cls->Props.size())
{
    // slots_ and Props share one index, which setSlotValue() relies on. Initial goes before
    // Default: Default tells the stream writer what it may leave out, so an object that starts
    // with a different Initial has that value written. The values go straight into the slots, so
    // no hook runs and no signal is sent during construction.
    for (const TPropInfo& p : cls->Props) {
        Slot& s = slots_[size_t(p.Index)];
        if (p.Kind == TPropKind::Object) {
            if (p.ObjectClass) {
                // The factory builds nested sub-objects by the same constructor. attachTo() gives
                // the new object its way back up, which changed() needs. Without an ObjectClass
                // the slot stays null, and users of slotObject() have to test for that.
                s.object.reset(p.ObjectClass->Factory(p.ObjectClass));
                s.object->attachTo(this, p.Name);
            }
        } else if (p.Initial.isValid()) {
            s.value = p.Initial;
        } else if (p.Default.isValid()) {
            s.value = p.Default;
        } else {
            s.value = zeroOf(p);
        }
    }
}

TPersistent::~TPersistent() = default;

QString TPersistent::ClassName() const
{
    return class_->Name;
}

bool TPersistent::InheritsFrom(const QString& className) const
{
    return class_->inheritsFrom(className);
}

void TPersistent::attachTo(TPersistent* ownerObject, const QString& propName)
{
    // A link back to the holder, with no ownership in it: the holder's slot owns this object.
    ownerObject_ = ownerObject;
    ownerProp_ = propName;
}

TComponent* TPersistent::OwningComponent() const
{
    // The search begins one step up, so a component with no owner object gets null and not itself.
    for (TPersistent* p = ownerObject_; p; p = p->ownerObject_)
        if (auto* c = dynamic_cast<TComponent*>(p))
            return c;
    return nullptr;
}

void TPersistent::setSlotValue(int index, const QVariant& value, bool notify)
{
    Slot& s = slots_[size_t(index)];
    // Marked before the comparison, so setting a property to the value it already has still counts
    // as assigning it.
    s.assigned = true;
    const TPropInfo& p = class_->Props[size_t(index)];
    QVariant v = value;
    // Limit bounds a number on both sides: with a Limit of 100, 250 becomes 100 and -250 becomes
    // -100. A value that does not convert to a number passes unchanged.
    if (p.Limit > 0 && v.isValid()) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && (n > p.Limit || n < -p.Limit))
            v = QVariant(int(std::clamp<qlonglong>(n, -p.Limit, p.Limit)));
    }
    // Stopping at an equal value also ends the loop that two linked properties would otherwise run
    // by setting each other. The type is compared too, because QVariant calls the int 1 and the
    // double 1.0 equal.
    if (s.value == v && s.value.metaType() == v.metaType())
        return;
    s.value = v;
    // The hook runs before the notice, so that listeners find the linked properties already
    // adjusted.
    ClassDefs::afterSet(this, p);
    if (notify)
        changed(p.Name);
}

void TPersistent::setSlotReference(int index, QObject* target)
{
    Slot& s = slots_[size_t(index)];
    // Unlike setSlotValue(), this returns before marking the slot when nothing changes, and no
    // class hook runs for a reference.
    if (s.reference.data() == target)
        return;
    s.reference = target;
    s.assigned = true;
    changed(class_->Props[size_t(index)].Name);
}

namespace {
// What one object has changed within a batch: the first parts of the changed paths, without
// repeats, in the order they first came.
struct PendingChanges {
    QPointer<TPersistent> object;
    QStringList tops;
};
// depth counts the open batches, so nested ones send nothing when they close. changeIndex and
// parentSet find repeats without searching the lists; the raw pointers in them serve for
// comparison and are not followed.
struct NotifyBatchState {
    int depth = 0;
    std::vector<PendingChanges> changes;
    QHash<const TPersistent*, size_t> changeIndex;
    std::vector<QPointer<TControl>> parents;
    QSet<const TControl*> parentSet;
};
NotifyBatchState& notifyBatch()
{
    static NotifyBatchState state;
    return state;
}
} // namespace

TNotifyBatch::TNotifyBatch() { ++notifyBatch().depth; }

TNotifyBatch::~TNotifyBatch()
{
    NotifyBatchState& b = notifyBatch();
    // Flushed while depth is still 1, so what the receivers change in turn is collected for the
    // next round and not sent from within the loop.
    if (b.depth == 1)
        Flush();
    --b.depth;
}

void TNotifyBatch::Flush()
{
    NotifyBatchState& b = notifyBatch();
    // Sending may change more (a view applying a property): what that adds
    // is collected and sent in the next round.
    while (!b.changes.empty() || !b.parents.empty()) {
        // The lists are swapped out before sending, because receivers may add to the shared ones
        // and would invalidate the iteration. The QPointers are tested before each signal, as a
        // receiver may delete an object that is still waiting. The outer loop ends when a round
        // adds nothing, so receivers must come to rest at some point.
        std::vector<PendingChanges> changes;
        changes.swap(b.changes);
        b.changeIndex.clear();
        std::vector<QPointer<TControl>> parents;
        parents.swap(b.parents);
        b.parentSet.clear();
        // Properties first: a control's new children then get views that
        // read the finished values once.
        for (const PendingChanges& c : changes)
            for (const QString& top : c.tops)
                if (c.object)
                    emit c.object->PropertyChanged(top);
        for (const QPointer<TControl>& p : parents)
            if (p)
                emit p->ControlsChanged();
    }
}

void TControl::controlsChanged()
{
    NotifyBatchState& b = notifyBatch();
    // Outside a batch the signal goes out at once. Inside one, the parent is noted once, however
    // many children come or go.
    if (b.depth == 0) {
        emit ControlsChanged();
        return;
    }
    if (!b.parentSet.contains(this)) {
        b.parentSet.insert(this);
        b.parents.emplace_back(this);
    }
}

void TPersistent::changed(const QString& path)
{
    NotifyBatchState& b = notifyBatch();
    if (b.depth == 0) {
        emit PropertyChanged(path);
    } else {
        // A batch keeps just the first part of a path. Changes to Font.Size and Font.Color reach
        // the owner's listeners as a single "Font", so these must read the whole sub-object again.
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        auto it = b.changeIndex.constFind(this);
        // A freed object's entry is not reused by a new one at its address.
        if (it == b.changeIndex.cend() || b.changes[*it].object != this) {
            b.changeIndex.insert(this, b.changes.size());
            b.changes.push_back({QPointer<TPersistent>(this), {top}});
        } else if (!b.changes[*it].tops.contains(top)) {
            b.changes[*it].tops.append(top);
        }
    }
    // The climb also happens inside a batch: the signals wait, but the owner's hook runs at once.
    // A new Size in a font is "Size" for the font and "Font.Size" for its owner, and goes on
    // growing if that owner is itself a sub-object.
    if (ownerObject_) {
        ClassDefs::subObjectChanged(ownerObject_, ownerProp_);
        ownerObject_->changed(ownerProp_ + QLatin1Char('.') + path);
    }
}

// These defaults add nothing to the class table. False tells the caller that the name was not
// handled, and it then tries its next choice or raises the error.
void TPersistent::WriteDefinedProperties(TValueWriter&, const QString&) const {}
bool TPersistent::ReadDefinedProperty(const QString&, TValueReader&) { return false; }
bool TPersistent::GetDefinedValue(const QString&, QVariant&) const { return false; }
bool TPersistent::SetDefinedValue(const QString&, const QVariant&) { return false; }

void TPersistent::Assign(const TPersistent* source)
{
    if (!source || source == this)
        return;
    // Copying goes by name, so the source may be of another class; a property it lacks or has in
    // another kind keeps its value here. The setters are used so that limits, hooks and notices
    // apply as usual.
    for (const TPropInfo& p : class_->Props) {
        const TPropInfo* sp = source->FindProp(p.Name);
        if (!sp || sp->Kind != p.Kind)
            continue;
        if (p.Kind == TPropKind::Object) {
            // Sub-objects are copied into and not replaced, so their links to the owner stay
            // valid. If either side has none, the property is skipped.
            if (slotObject(p.Index) && source->slotObject(sp->Index))
                slotObject(p.Index)->Assign(source->slotObject(sp->Index));
        } else if (p.Kind == TPropKind::Component) {
            setSlotReference(p.Index, source->slotReference(sp->Index));
        } else {
            setSlotValue(p.Index, source->slotValue(sp->Index));
        }
    }
}

// ---------------------------------------------------------------- component

TComponent::TComponent(const TClassInfo* cls, TComponent* owner) : TPersistent(cls)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Owned components go first, while this object's lists still exist. Only then does it leave
    // its own owner.
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const QString& name)
{
    // Compared with case, so a change from "button1" to "Button1" is carried out. The search below
    // ignores case and finds this very component, which is no conflict.
    if (name == name_)
        return;
    if (owner_ && !name.isEmpty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EPropertyError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    // The old key goes before the new one is added: after a change of case both are the same key,
    // and the other order would delete the new entry.
    if (owner_) {
        if (!name_.isEmpty() && owner_->byName_.value(name_.toLower()) == this)
            owner_->byName_.remove(name_.toLower());
        if (!name.isEmpty())
            owner_->byName_.insert(name.toLower(), this);
    }
    name_ = name;
    changed(QStringLiteral("Name"));
}

int TComponent::ComponentIndex() const
{
    // The position in the owner's list, in order of insertion; -1 without an owner.
    if (!owner_)
        return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : int(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Covers the directly owned components, in any case. It does not go down into what those own
    // themselves.
    return byName_.value(name.toLower(), nullptr);
}

void TComponent::InsertComponent(TComponent* c)
{
    if (c->owner_ == this)
        return;
    if (c->owner_)
        c->owner_->RemoveComponent(c);
    // byName_ holds one component per lower-case name, so names must be unique within an owner.
    // Unnamed components are not indexed, and there may be many of them.
    if (!c->name_.isEmpty() && FindComponent(c->name_))
        throw EPropertyError(QStringLiteral("A component named %1 already exists").arg(c->name_));
    components_.push_back(c);
    c->owner_ = this;
    if (!c->name_.isEmpty())
        byName_.insert(c->name_.toLower(), c);
}

void TComponent::RemoveComponent(TComponent* c)
{
    // The last ones are the ones most often removed (a window freeing what it built).
    auto it = std::find(components_.rbegin(), components_.rend(), c);
    // next(it).base() turns the reverse iterator into a forward one at the same element, as
    // erase() needs. The component is released here and not deleted.
    if (it != components_.rend())
        components_.erase(std::next(it).base());
    if (!c->name_.isEmpty() && byName_.value(c->name_.toLower()) == c)
        byName_.remove(c->name_.toLower());
    if (c->owner_ == this)
        c->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    // The list is looked at afresh each time round, because deleting one component can remove
    // others from it: a control deletes its child controls. Each one loses its owner before the
    // delete, so its destructor does not call RemoveComponent() on this object.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        if (!c->name_.isEmpty() && byName_.value(c->name_.toLower()) == c)
            byName_.remove(c->name_.toLower());
        c->owner_ = nullptr;
        delete c;
    }
}

int TComponent::Tag() const
{
    // A class without a Tag property reads as 0, and SetTag() does nothing for it.
    const TPropInfo* p = FindProp(QStringLiteral("Tag"));
    return p ? slotValue(p->Index).toInt() : 0;
}

void TComponent::SetTag(int v)
{
    if (const TPropInfo* p = FindProp(QStringLiteral("Tag")))
        setSlotValue(p->Index, QVariant(v));
}

std::vector<TComponent*> TComponent::GetChildren(const TComponent*) const
{
    // A plain component stores no children; TControl overrides this.
    return {};
}

void TComponent::WriteDefinedProperties(TValueWriter& w, const QString& prefix) const
{
    // A component that is no control keeps its place on the design surface outside the slots,
    // under the names Left and Top that ReadDefinedProperty() takes back. The position (0, 0)
    // counts as null and is not written.
    if (!dynamic_cast<const TControl*>(this) && !designPosition_.isNull()) {
        w.writePropName(prefix + QStringLiteral("Left"));
        w.writeInteger(designPosition_.x());
        w.writePropName(prefix + QStringLiteral("Top"));
        w.writeInteger(designPosition_.y());
    }
    // The bytes go out as they were read, so loading and saving preserves properties that this
    // class does not describe.
    for (const auto& [path, raw] : unknown_) {
        w.writePropName(prefix + path);
        w.writeRaw(raw);
    }
}

void TComponent::KeepUnknownProperty(const QString& path, const QByteArray& raw)
{
    // One entry per path, in any case. A repeat replaces the bytes in place, which keeps the order
    // of writing.
    for (auto& entry : unknown_)
        if (entry.first.compare(path, Qt::CaseInsensitive) == 0) {
            entry.second = raw;
            return;
        }
    unknown_.append({path, raw});
}

bool TComponent::ReadDefinedProperty(const QString& name, TValueReader& r)
{
    // Returns false before anything is read, so that the caller still finds the value at the
    // cursor.
    const bool left = name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0;
    if (!left && name.compare(QLatin1String("Top"), Qt::CaseInsensitive) != 0)
        return false;
    const qint64 v = r.readInteger();
    if (v < INT32_MIN || v > INT32_MAX)
        TValueReader::invalidValue();
    if (left)
        designPosition_.setX(int(v));
    else
        designPosition_.setY(int(v));
    return true;
}

// ---------------------------------------------------------------- control

TControl::TControl(const TClassInfo* cls, TComponent* owner) : TComponent(cls, owner)
{
    // Looked up once, because tab handling needs the slot often. A control whose class has no
    // TabOrder takes no part in the counting.
    if (const TPropInfo* p = FindProp(QStringLiteral("TabOrder")))
        tabOrderSlot_ = p->Index;
}

TControl::~TControl()
{
    // Child controls go with their parent, whoever owns them.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        controls_.pop_back();
        // Unlinked before the delete, so the child's destructor does not search controls_ or
        // renumber tab positions in a parent that is going away.
        c->parent_ = nullptr;
        delete c;
    }
    if (parent_) {
        auto& v = parent_->controls_;
        // Children are freed last first: look from the back.
        if (auto it = std::find(v.rbegin(), v.rend(), this); it != v.rend())
            v.erase(std::next(it).base());
        // This control has already left controls_, so the gap is closed among the remaining ones.
        // TabOrder() still works here because the slots belong to a base class that is destroyed
        // later.
        if (tabOrderSlot_ >= 0)
            parent_->closeTabGap(TabOrder());
        parent_ = nullptr;
    }
}

void TControl::closeTabGap(int order)
{
    // Lowered first, so it is the number of children left when it is tested. Of four with orders 0
    // to 3, removing 3 leaves nothing to do, while removing 1 turns 2 and 3 into 1 and 2.
    tabChildren_ = std::max(0, tabChildren_ - 1);
    // The last in tab order leaves no gap (children freed last first).
    if (order < 0 || order >= tabChildren_)
        return;
    for (TControl* c : controls_)
        if (c->tabOrderSlot_ >= 0) {
            const int o = c->TabOrder();
            if (o > order)
                c->setSlotValue(c->tabOrderSlot_, QVariant(o - 1));
        }
}

int TControl::TabOrder() const
{
    // -1 stands for a class without a TabOrder property.
    return tabOrderSlot_ >= 0 ? slotValue(tabOrderSlot_).toInt() : -1;
}

// The parent's other children with a tab order, in tab order.
std::vector<TControl*> TControl::tabSiblings() const
{
    std::vector<TControl*> out;
    if (!parent_)
        return out;
    for (TControl* c : parent_->controls_)
        if (c != this && c->tabOrderSlot_ >= 0)
            out.push_back(c);
    // A negative order counts as not yet placed and sorts to the end. The stable sort keeps equal
    // orders in the sequence of controls_.
    std::stable_sort(out.begin(), out.end(), [](TControl* a, TControl* b) {
        const int ta = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
        const int tb = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
        return ta < tb;
    });
    return out;
}

void TControl::renumberTabOrder(std::vector<TControl*> order)
{
    // Numbers run from 0 without gaps. A control whose number stays the same sends no notice,
    // since setSlotValue() stops at equal values.
    for (size_t i = 0; i < order.size(); ++i)
        if (const TPropInfo* p = order[i]->FindProp(QStringLiteral("TabOrder")))
            order[i]->setSlotValue(p->Index, QVariant(int(i)));
}

void TControl::SetTabOrder(int order)
{
    const TPropInfo* p = FindProp(QStringLiteral("TabOrder"));
    if (!p)
        return;
    // With no siblings to be placed among, the number is stored as given; a later SetParent()
    // replaces it with the last position.
    if (!parent_) {
        setSlotValue(p->Index, QVariant(order));
        return;
    }
    std::vector<TControl*> sibs = tabSiblings();
    // With siblings A, B and C, order 1 gives A, this, B, C, numbered 0 to 3. An order of 99 is
    // clamped to 3, the end, and a negative one to the front.
    const int at = std::clamp(order, 0, int(sibs.size()));
    sibs.insert(sibs.begin() + at, this);
    renumberTabOrder(sibs);
}

void TControl::SetParent(TControl* parent)
{
    if (parent == parent_)
        return;
    // Walks up from the new parent; meeting this control there would close a loop. The check
    // precedes all changes, so a refused parent leaves the tree as it was.
    for (TControl* p = parent; p; p = p->parent_)
        if (p == this)
            throw EPropertyError(QStringLiteral("A control cannot have itself as its parent"));
    const bool takesFocus = tabOrderSlot_ >= 0;
    // The old parent is settled first, while TabOrder() still gives the position held there. A
    // null new parent just detaches the control.
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (takesFocus)
            parent_->closeTabGap(TabOrder());
        parent_->controlsChanged();
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Last in tab order among the new siblings.
        if (takesFocus)
            setSlotValue(tabOrderSlot_, QVariant(parent_->tabChildren_++));
        parent_->controlsChanged();
    }
    // Sent at once, even while a batch holds back the other signals.
    emit ParentChanged();
}

void TControl::BringToFront()
{
    if (!parent_)
        return;
    // The last entry of controls_ is the front. GetChildren() follows the same list, so this also
    // changes the order in the stream; the tab order stays as it is.
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    parent_->controlsChanged();
}

void TControl::SendToBack()
{
    if (!parent_)
        return;
    // The first entry of controls_ is the back.
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    parent_->controlsChanged();
}

namespace {
// This and the three helpers below reach a property by name, whatever the control's class. A
// missing property reads as 0 or as an empty text, and setting it does nothing.
int intProp(const TPersistent* o, const char* name)
{
    const TPropInfo* p = o->FindProp(QLatin1String(name));
    return p ? o->slotValue(p->Index).toInt() : 0;
}
void setIntProp(TPersistent* o, const char* name, int v)
{
    if (const TPropInfo* p = o->FindProp(QLatin1String(name)))
        o->setSlotValue(p->Index, QVariant(v));
}
QString textProp(const TPersistent* o, const char* name)
{
    const TPropInfo* p = o->FindProp(QLatin1String(name));
    return p ? o->slotValue(p->Index).toString() : QString();
}
void setTextProp(TPersistent* o, const char* name, const QString& v)
{
    if (const TPropInfo* p = o->FindProp(QLatin1String(name)))
        o->setSlotValue(p->Index, QVariant(v));
}
} // namespace

int TControl::Left() const { return intProp(this, "Left"); }
int TControl::Top() const { return intProp(this, "Top"); }
int TControl::Width() const { return intProp(this, "Width"); }
int TControl::Height() const { return intProp(this, "Height"); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Four separate sets, each with its own notice. With a TNotifyBatch open around the call,
    // listeners hear of them once all four values are in place.
    setIntProp(this, "Left", left);
    setIntProp(this, "Top", top);
    setIntProp(this, "Width", width);
    setIntProp(this, "Height", height);
}

// A class without the property reads as false, for Enabled() below as well.
bool TControl::Visible() const { return intProp(this, "Visible") != 0; }
void TControl::SetVisible(bool v) { setIntProp(this, "Visible", v ? 1 : 0); }
bool TControl::Enabled() const { return intProp(this, "Enabled") != 0; }
void TControl::SetEnabled(bool v) { setIntProp(this, "Enabled", v ? 1 : 0); }

QString TControl::Caption() const
{
    // A class without a Caption uses its Text property instead; SetCaption() makes the same
    // choice, so both work on one property.
    if (FindProp(QStringLiteral("Caption")))
        return textProp(this, "Caption");
    return textProp(this, "Text");
}

void TControl::SetCaption(const QString& text)
{
    if (FindProp(QStringLiteral("Caption")))
        setTextProp(this, "Caption", text);
    else
        setTextProp(this, "Text", text);
}

QString TControl::Hint() const { return textProp(this, "Hint"); }
void TControl::SetHint(const QString& text) { setTextProp(this, "Hint", text); }
QString TControl::HelpKeyword() const { return textProp(this, "HelpKeyword"); }
void TControl::SetHelpKeyword(const QString& text) { setTextProp(this, "HelpKeyword", text); }

std::vector<TComponent*> TControl::GetChildren(const TComponent* root) const
{
    // Children come out in the order of controls_, so reading them back restores which one lies in
    // front. A child that root does not own is left out even though it sits inside this control.
    std::vector<TComponent*> out;
    if (!ClassInfo()->AcceptsControls)
        return out;
    // A report's bands are stored as records of their own, never inside the
    // report's stream.
    const bool report = InheritsFrom(QStringLiteral("TQuickRep"));
    for (TControl* c : controls_)
        if (c->Owner() == root && !(report && c->InheritsFrom(QStringLiteral("TQRBand"))))
            out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- paths

TPersistent* ResolvePropPath(TPersistent* object, const QString& path, QString& last)
{
    TPersistent* cur = object;
    QString rest = path;
    for (;;) {
        // The whole remaining path is tried before it is split. For "Font.Size" no such property
        // exists, so the walk enters the Font object and finds "Size" there.
        if (cur->FindProp(rest)) {
            last = rest;
            return cur;
        }
        const int dot = rest.indexOf(QLatin1Char('.'));
        // An unknown last name is no error here: the caller looks it up again and decides whether
        // something else can take it.
        if (dot < 0) {
            last = rest;
            return cur;
        }
        const TPropInfo* p = cur->FindProp(rest.left(dot));
        if (p && p->Kind == TPropKind::KeptObject) {
            last = rest; // the kept object holds the whole remaining path
            return cur;
        }
        // A part in front of a dot must be an object property that really holds an object, or
        // there is nothing to go on from.
        if (!p || p->Kind != TPropKind::Object || !cur->slotObject(p->Index))
            throw EPropertyError(QStringLiteral("Invalid property path"));
        cur = cur->slotObject(p->Index);
        rest = rest.mid(dot + 1);
    }
}

namespace {
[[noreturn]] void badValue()
{
    throw EPropertyError(QStringLiteral("Invalid property value"));
}

void checkRawValue(const QByteArray& raw)
{
    // Empty bytes pass, because they mean removal. Anything else must be exactly one tagged value:
    // extra bytes would later be read as the next property name in a written stream.
    if (raw.isEmpty())
        return;
    TValueReader r(raw);
    try {
        r.skipValue();
    } catch (const EReadError&) {
        badValue();
    }
    if (!r.atEnd())
        badValue();
}

bool isTextVariant(const QVariant& v)
{
    // Byte arrays count as text too, so names and digits are accepted in either form.
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
}
} // namespace

const TPropInfo* KeptObjectOf(const TPersistent* holder, const QString& path)
{
    // A dot at the front, or none at all, gives null. For "Chart.Axis.Min" just "Chart" is looked
    // up, and the rest is left to the caller.
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return nullptr;
    const TPropInfo* p = holder->FindProp(path.left(dot));
    return p && p->Kind == TPropKind::KeptObject ? p : nullptr;
}

void SetKeptPath(TPersistent* holder, const QString& path, const QByteArray& raw)
{
    const TPropInfo* p = KeptObjectOf(holder, path);
    if (!p)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    checkRawValue(raw);
    // Skips the name and the dot: "chart.Axis.Min" with the property Chart leaves "Axis.Min". The
    // length of the declared name fits because the match differs in case at most.
    const QString sub = path.mid(p->Name.size() + 1);
    TKeptPaths kept = holder->slotValue(p->Index).value<TKeptPaths>();
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](const auto& e) { return e.first.compare(sub, Qt::CaseInsensitive) == 0; });
    // Empty bytes remove the entry, and removing an absent one is no error. The change is made on
    // a copy and stored as a whole, so setSlotValue() can compare it and send the notice.
    if (raw.isEmpty()) {
        if (it != kept.end())
            kept.erase(it);
    } else if (it != kept.end()) {
        it->second = raw;
    } else {
        kept.append({sub, raw});
    }
    holder->setSlotValue(p->Index, QVariant::fromValue(kept));
}

QString EnumIdent(const TPropInfo& prop, int ordinal)
{
    // An ordinal outside the table comes back as its digits, so the result is not empty.
    if (!prop.Idents || ordinal < 0 || ordinal >= prop.Idents->Idents.size())
        return QString::number(ordinal);
    return prop.Idents->Idents[ordinal];
}

QStringList SetIdents(const TPropInfo& prop, quint32 mask)
{
    QStringList out;
    if (!prop.Idents)
        return out;
    // Mask 5 gives the identifiers at positions 0 and 2. Bits beyond the table have no name and
    // are dropped; the bound of 32 keeps the shift within the mask.
    for (int i = 0; i < 32 && i < prop.Idents->Idents.size(); ++i)
        if (mask & (1u << i))
            out << prop.Idents->Idents[i];
    return out;
}

QVariant GetPropValue(const TPersistent* object, const QString& path)
{
    // Name is a field of the component and not read from a slot, so it is answered before the path
    // is resolved.
    if (auto* c = dynamic_cast<const TComponent*>(object); c && path.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return QVariant(c->Name());
    QString last;
    // The cast is there because reading shares the resolver with writing; the object is not
    // changed here.
    const TPersistent* holder = ResolvePropPath(const_cast<TPersistent*>(object), path, last);
    const TPropInfo* p = holder->FindProp(last);
    if (!p) {
        QVariant v;
        // A sub-path that was not kept reads as empty bytes, the same value that removes it in
        // SetPropValue().
        if (const TPropInfo* kept = KeptObjectOf(holder, last)) {
            const QString sub = last.mid(kept->Name.size() + 1);
            for (const auto& [path, raw] : holder->slotValue(kept->Index).value<TKeptPaths>())
                if (path.compare(sub, Qt::CaseInsensitive) == 0)
                    return QVariant(raw);
            return QVariant(QByteArray());
        }
        if (holder->GetDefinedValue(last, v))
            return v;
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    }
    switch (p->Kind) {
    // A boolean comes out as a bool, another enum as its ordinal. An object property gives a
    // pointer to the sub-object, which still belongs to its holder.
    case TPropKind::Enum:
        if (p->isBoolean())
            return QVariant(holder->slotValue(p->Index).toInt() != 0);
        return holder->slotValue(p->Index);
    case TPropKind::Object:
        return QVariant::fromValue(holder->slotObject(p->Index));
    case TPropKind::Component:
        return QVariant::fromValue(holder->slotReference(p->Index));
    default:
        return holder->slotValue(p->Index);
    }
}


void SetPropValue(TPersistent* object, const QString& path, const QVariant& value)
{
    if (auto* c = dynamic_cast<TComponent*>(object); c && path.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        c->SetName(value.toString());
        return;
    }
    QString last;
    TPersistent* holder = ResolvePropPath(object, path, last);
    const TPropInfo* p = holder->FindProp(last);
    // The same order as in the stream reader: kept sub-paths first, then names the class handles
    // itself, then the error.
    if (!p && KeptObjectOf(holder, last)) {
        SetKeptPath(holder, last, value.toByteArray());
        return;
    }
    if (!p) {
        if (holder->SetDefinedValue(last, value))
            return;
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    }
    if (p->ReadOnly)
        throw EPropertyError(QStringLiteral("Property is read-only"));
    bool ok = true;
    // Converts loosely typed input into the type its slot uses. The checks come before the slot is
    // written, so a refused value leaves the property as it was.
    switch (p->Kind) {
    case TPropKind::Integer: {
        qint64 v = 0;
        // Text is tried as a name from the table first and as a number after that. Both results
        // still have to pass the 32-bit range check.
        if (isTextVariant(value)) {
            const QString s = value.toString().trimmed();
            if (!(p->Idents && p->Idents->ValueOf(s, v))) {
                v = s.toLongLong(&ok);
                if (!ok)
                    badValue();
            }
        } else {
            v = value.toLongLong(&ok);
            if (!ok)
                badValue();
        }
        if (v < INT32_MIN || v > INT32_MAX)
            badValue();
        holder->setSlotValue(p->Index, QVariant(qint32(v)));
        return;
    }
    case TPropKind::Enum: {
        // -1 marks a failed conversion, so the three input forms meet in one check. Without a
        // table any ordinal from 0 up is accepted, but no text is.
        int ord = -1;
        if (value.metaType().id() == QMetaType::Bool)
            ord = value.toBool() ? 1 : 0;
        else if (isTextVariant(value))
            ord = p->Idents ? p->Idents->IndexOf(value.toString().trimmed()) : -1;
        else {
            ord = value.toInt(&ok);
            if (!ok)
                ord = -1;
        }
        if (ord < 0 || (p->Idents && ord >= p->Idents->Idents.size()))
            badValue();
        holder->setSlotValue(p->Index, QVariant(ord));
        return;
    }
    case TPropKind::Set: {
        quint32 mask = 0;
        // Takes a list of names or a finished mask. Names at positions 0 and 2 give 1 + 4 = 5; a
        // mask is stored as it comes.
        if (value.metaType().id() == QMetaType::QStringList) {
            for (const QString& s : value.toStringList()) {
                const int i = p->Idents ? p->Idents->IndexOf(s.trimmed()) : -1;
                if (i < 0 || i > 31)
                    badValue();
                mask |= 1u << i;
            }
        } else {
            mask = value.toUInt(&ok);
            if (!ok)
                badValue();
        }
        holder->setSlotValue(p->Index, QVariant(mask));
        return;
    }
    case TPropKind::Float: {
        const double d = value.toDouble(&ok);
        if (!ok)
            badValue();
        holder->setSlotValue(p->Index, QVariant(d));
        return;
    }
    case TPropKind::Text:
    case TPropKind::Event:
        holder->setSlotValue(p->Index, QVariant(value.toString()));
        return;
    case TPropKind::Char:
        holder->setSlotValue(p->Index, QVariant(value.toString().left(1)));
        return;
    case TPropKind::Int64: {
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            badValue();
        holder->setSlotValue(p->Index, QVariant(v));
        return;
    }
    case TPropKind::Variant:
        holder->setSlotValue(p->Index, value);
        return;
    case TPropKind::Kept: {
        // One complete tagged value (or nothing, which removes it).
        const QByteArray raw = value.toByteArray();
        // A damaged value would break the stream it is later written into, so it is refused at
        // this point.
        checkRawValue(raw);
        holder->setSlotValue(p->Index, QVariant(raw));
        return;
    }
    case TPropKind::KeptObject:
        // The object as a whole cannot be set this way; its sub-paths were dealt with above.
        // badValue() does not return, so the next case is not entered.
        badValue();
    case TPropKind::Component: {
        // An invalid or null value clears the reference. Anything else that holds no object
        // pointer is an error and does not clear it.
        QObject* target = value.isValid() && !value.isNull() ? value.value<QObject*>() : nullptr;
        if (value.isValid() && !value.isNull() && !target)
            badValue();
        holder->setSlotReference(p->Index, target);
        return;
    }
    case TPropKind::Object: {
        auto* src = value.value<TPersistent*>();
        if (!src || !holder->slotObject(p->Index))
            badValue();
        // Copies into the existing sub-object, so the source stays with the caller.
        holder->slotObject(p->Index)->Assign(src);
        return;
    }
    }
}

// ---------------------------------------------------------------- colours

quint32 ColorToRGB(qint32 color)
{
    // A negative number is no plain colour: its low byte is an index into sys, and an index past
    // the end gives 0. Index 2 finds 0x99B4D1, which is returned with red and blue exchanged as
    // 0xD1B499.
    if (color < 0) {
        static const quint32 sys[] = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
            0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
            0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0066CC,
            0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
        const quint32 idx = quint32(color) & 0xFF;
        const quint32 rgb = idx < sizeof(sys) / sizeof(sys[0]) ? sys[idx] : 0;
        // The table holds 0xRRGGBB; return the stored BGR order like plain colours.
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    // Drops the top byte of a plain colour, whose bytes are already in BGR order.
    return quint32(color) & 0xFFFFFF;
}
