#pragma once
// The component model: persistent objects with published properties described
// by per-class tables, components with names and owners, controls with parents
// and children, and the registry of stream classes that the component stream
// reader creates by name.
//
// Values are held generically (one slot per published property) so that the
// stream, the designers' property panels and the script host reach every
// property by name through the same calls (GetPropValue / SetPropValue).
#include "platform/errors.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TValueReader;
class TValueWriter;
class TPersistent;
class TComponent;
class TControl;
struct TClassInfo;

// A failure of a generic property access ("Property %s does not exist", ...).
QELOR_EXCEPTION(EPropertyError, Exception)

// Kinds of published properties.
enum class TPropKind {
    Integer,   // 32-bit integer; may carry a name table (colours, cursors, charsets)
    Enum,      // enumeration; Boolean is the enumeration False/True
    Set,       // set of an enumeration (elements 0..31), held as a bit mask
    Float,     // floating point, held as double
    Text,      // string of any kind
    Char,      // a single character (#0 = empty text)
    Object,    // owned persistent sub-object (Font, Items, Columns, ...)
    Component, // reference to another component
    Event,     // event handler: the method name
    Int64,     // 64-bit integer
    Variant,   // variant: empty (invalid QVariant), null, number, text, Boolean, date
    Kept,      // published by the original class library but unused here: raw tagged value
    KeptObject, // such a property holding an object: every "Name.Sub.Path" record kept raw
};

// Identifiers of an enumeration, or the names of an integer name table.
struct TIdentTable {
    QString Name;
    QStringList Idents;        // enumeration: element names by ordinal
    std::vector<std::pair<QString, qint64>> Values; // name table: name -> integer
    QHash<QString, qint64> ByLowerName;
    // Name of an integer value of a name table, or empty.
    QString NameOf(qint64 value) const;
    // Value of a name (any case); false when the name is unknown.
    bool ValueOf(const QString& name, qint64& value) const;
    // Ordinal of an enumeration identifier (any case), or -1.
    int IndexOf(const QString& ident) const;
};

struct TPropInfo {
    QString Name;               // may be dotted for kept properties of sub-objects
    TPropKind Kind = TPropKind::Integer;
    QVariant Default;           // invalid: no declared default (ordinals always written)
    QVariant Initial;           // value of a new object (defaults to Default / zero)
    const TIdentTable* Idents = nullptr; // Enum/Set identifiers or Integer name table
    const TClassInfo* ObjectClass = nullptr; // Object: class of the owned sub-object
    bool Stored = true;         // false: never written (state not part of a stream)
    bool ReadOnly = false;
    int Index = 0;              // position in the class's flattened table
    // > 0: an integer value is kept within -Limit..Limit, so sizes and
    // positions a stored design gives can be added and multiplied safely.
    int Limit = 0;
    bool isBoolean() const { return Kind == TPropKind::Enum && Idents && Idents->Name == QLatin1String("Boolean"); }
};

using TPersistentFactory = std::function<TPersistent*(const TClassInfo*)>;

// Description of one class: its name, base class, ordered published properties
// (base class first; a property redeclared by a descendant keeps its place and
// takes the new default) and how to create an instance.
struct TClassInfo {
    QString Name;
    const TClassInfo* Parent = nullptr;
    std::vector<TPropInfo> Props;
    // Index into Props by lowered name, and by the name as declared.
    QHash<QString, int> ByLowerName;
    TPersistentFactory Factory;
    bool IsComponent = false;
    bool AcceptsControls = false;       // container control: children are stored
    // Classes of another library's components whose streams may carry
    // properties not described here: the reader keeps each such record raw on
    // the component and the writer writes it back unchanged.
    bool KeepsUnknown = false;
    const TClassInfo* ItemClass = nullptr; // collections: class of their items

    const TPropInfo* find(const QString& name) const;
    bool inheritsFrom(const QString& className) const;
};

// Class lookup among all described classes (components and persistent types).
const TClassInfo* FindClassInfo(const QString& className);
// Makes a described component class creatable by name while reading a stream;
// registering a class registers its ancestors too. Registering twice is harmless.
void RegisterStreamClass(const QString& className);
void RegisterStreamClasses(const QStringList& classNames);
// Supplies the constructor of an implementation the class table names but a
// unit above this layer builds (the data chart and its series). A class of
// such an implementation is made only after its unit registered it.
void RegisterImplementation(const QString& implName, TPersistentFactory factory);
// A registered component class, or nullptr.
const TClassInfo* FindClass(const QString& className);
// Creates a registered (or any described) component class with the given owner;
// nullptr when the class is unknown.
TComponent* CreateComponent(const QString& className, TComponent* owner);
// Every described class name (for designers' palettes and tests).
QStringList DescribedClassNames();

// While a batch is open, the property and child-list notifications of all
// objects are collected instead of sent: each object reports each of its
// changed top-level properties once, and each control whose children changed
// reports that once, when the outermost batch closes. Building a window from
// a stream opens one, so views apply what was read once instead of once per
// property and re-laying out their siblings for every new child.
class TNotifyBatch {
public:
    TNotifyBatch();
    ~TNotifyBatch();
    TNotifyBatch(const TNotifyBatch&) = delete;
    TNotifyBatch& operator=(const TNotifyBatch&) = delete;
    // Sends what was collected so far (the batch stays open).
    static void Flush();
};

class TPersistent : public QObject {
    Q_OBJECT
public:
    explicit TPersistent(const TClassInfo* cls);
    ~TPersistent() override;

    const TClassInfo* ClassInfo() const { return class_; }
    QString ClassName() const;
    bool InheritsFrom(const QString& className) const;

    // Published property of this object by its own (undotted, or kept dotted) name.
    const TPropInfo* FindProp(const QString& name) const { return class_->find(name); }
    // Raw slot access by table index (no checks; used by the stream and get/set).
    const QVariant& slotValue(int index) const { return slots_[index].value; }
    void setSlotValue(int index, const QVariant& v, bool notify = true);
    TPersistent* slotObject(int index) const { return slots_[index].object.get(); }
    QObject* slotReference(int index) const { return slots_[index].reference.data(); }
    void setSlotReference(int index, QObject* target);
    bool slotAssigned(int index) const { return slots_[index].assigned; }

    // Object that owns this sub-object (Font of a label, Title of a column), or nullptr.
    TPersistent* OwnerObject() const { return ownerObject_; }
    QString OwnerPropName() const { return ownerProp_; }
    // The component this object belongs to (itself for a component).
    virtual TComponent* OwningComponent() const;

    // Defined properties: values with a layout of their own ("Strings",
    // "NodeData", "Data"). The stream writes and reads them through these.
    virtual void WriteDefinedProperties(TValueWriter& writer, const QString& prefix) const;
    virtual bool ReadDefinedProperty(const QString& name, TValueReader& reader);
    virtual bool GetDefinedValue(const QString& name, QVariant& value) const;
    virtual bool SetDefinedValue(const QString& name, const QVariant& value);

    // Copies every published value (and sub-objects) from another object of a
    // class sharing the property names.
    virtual void Assign(const TPersistent* source);

    // Reports a change of a property below this object (dotted path relative
    // to it); forwards to the owning object with the path prefixed.
    void changed(const QString& path);

signals:
    void PropertyChanged(const QString& path);

protected:
    friend class TComponent;
    void attachTo(TPersistent* ownerObject, const QString& propName);

private:
    struct Slot {
        QVariant value;
        std::unique_ptr<TPersistent> object;
        QPointer<QObject> reference;
        bool assigned = false; // set by a write; used for kept values
    };
    const TClassInfo* class_;
    std::vector<Slot> slots_;
    TPersistent* ownerObject_ = nullptr;
    QString ownerProp_;
};

// A named, owned object. Owned components are freed with their owner.
class TComponent : public TPersistent {
    Q_OBJECT
public:
    TComponent(const TClassInfo* cls, TComponent* owner);
    ~TComponent() override;

    QString Name() const { return name_; }
    // Renames; throws EPropertyError "A component named %s already exists" when
    // the owner already has another component of that name (any case).
    void SetName(const QString& name);
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int i) const { return components_[size_t(i)]; }
    int ComponentIndex() const;
    // Owned component by name (any case), or nullptr.
    TComponent* FindComponent(const QString& name) const;
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    // Frees every owned component, last first.
    void DestroyComponents();
    TComponent* OwningComponent() const override { return const_cast<TComponent*>(this); }

    // Tag (published by every component).
    int Tag() const;
    void SetTag(int v);

    // Children written under this component when `root` is written.
    virtual std::vector<TComponent*> GetChildren(const TComponent* root) const;
    // The component that becomes the parent of children read under this one.
    virtual TComponent* GetChildParent() { return this; }
    // Called for every component once a whole stream has been read.
    virtual void Loaded() {}
    // Designer position of a non-visual component (stored as the defined
    // properties "Left" and "Top"; controls have published ones instead).
    QPoint DesignPosition() const { return designPosition_; }
    void SetDesignPosition(const QPoint& p) { designPosition_ = p; }
    void WriteDefinedProperties(TValueWriter& writer, const QString& prefix) const override;
    bool ReadDefinedProperty(const QString& name, TValueReader& reader) override;
    bool IsLoading() const { return loading_; }
    void setLoading(bool on) { loading_ = on; }
    // Property records of a KeepsUnknown class that no described property
    // takes: (path, raw tagged value), in the order read, written back last.
    const QList<QPair<QString, QByteArray>>& UnknownProperties() const { return unknown_; }
    void KeepUnknownProperty(const QString& path, const QByteArray& raw);

private:
    QString name_;
    QList<QPair<QString, QByteArray>> unknown_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    // The owned components by their names folded to lower case, so that
    // finding one (and checking a new name) does not walk all of them.
    QHash<QString, TComponent*> byName_;
    bool loading_ = false;
    QPoint designPosition_;
};

// Handlers a window hooks onto a control at run time. They are not stored:
// a stored design keeps no event bindings, and the window that shows it hooks
// its own. The control's view calls them. Keys are Qt key codes; a key-down
// handler that sets Key to 0 swallows the key.
struct TControlEvents {
    std::function<void(TControl* Sender)> OnClick, OnDblClick, OnEnter, OnExit, OnChange;
    std::function<void(TControl* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown, OnKeyUp;
    std::function<void(TControl* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        OnMouseDown, OnMouseMove;
    // Date pickers: the calendar opens / closes with a pick.
    std::function<void(TControl* Sender)> OnDropDown, OnCloseUp;
    // Navigators: before and after a button's action (the button's number).
    std::function<void(TControl* Sender, int Button)> BeforeAction, OnNavClick;
};

// A visual control: position, size, parent and, for containers, its children
// in z-order (first = back).
class TControl : public TComponent {
    Q_OBJECT
public:
    TControl(const TClassInfo* cls, TComponent* owner);
    ~TControl() override;

    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int i) const { return controls_[size_t(i)]; }
    void BringToFront();
    void SendToBack();
    // Tab order among the siblings that take the focus (-1 for a control that
    // takes none). A control given a parent goes to the end of the parent's tab
    // order; SetTabOrder moves it to a place (clamped) and renumbers the others.
    int TabOrder() const;
    void SetTabOrder(int order);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    bool Visible() const;
    void SetVisible(bool v);
    bool Enabled() const;
    void SetEnabled(bool v);
    // Caption, or Text for edit-like classes, or empty.
    QString Caption() const;
    void SetCaption(const QString& text);
    QString Hint() const;
    void SetHint(const QString& text);
    QString HelpKeyword() const;
    void SetHelpKeyword(const QString& text);

    std::vector<TComponent*> GetChildren(const TComponent* root) const override;

    // Run-time handlers (see TControlEvents).
    TControlEvents& Events() { return events_; }
    const TControlEvents& Events() const { return events_; }

    // Sends ControlsChanged, or collects it while a notification batch is open.
    void controlsChanged();

signals:
    void ParentChanged();
    void ControlsChanged();

private:
    std::vector<TControl*> tabSiblings() const;
    void renumberTabOrder(std::vector<TControl*> order);
    // Closes the gap a child with tab order `order` leaves among this
    // control's children.
    void closeTabGap(int order);
    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    // The slot of the TabOrder property, or -1 for a class without one.
    int tabOrderSlot_ = -1;
    // How many children have a tab order: the next child takes this number.
    int tabChildren_ = 0;
    TControlEvents events_;
};

// Kept sub-paths of a KeptObject property, in the order they were read:
// (path below the property, raw tagged value).
using TKeptPaths = QList<QPair<QString, QByteArray>>;

// Generic access by dotted path ("Font.Name", "Items.Strings", "Title.Caption").
// Enumerations and Booleans read as int/bool, sets as uint masks, references as
// QObject*, sub-objects as TPersistent*, kept values as their raw bytes.
// Setting accepts for enumerations an ordinal, a bool or an identifier; for sets
// a mask or a QStringList of element names; for name-table integers a number or
// a name ("clRed"). Failures throw EPropertyError with the stream's texts.
QVariant GetPropValue(const TPersistent* object, const QString& path);
void SetPropValue(TPersistent* object, const QString& path, const QVariant& value);
// Resolves every part but the last of a path; returns the holder and sets `last`.
// Throws "Invalid property path" for a part that is not an object property.
TPersistent* ResolvePropPath(TPersistent* object, const QString& path, QString& last);
// The KeptObject property a dotted path starts with ("ColumnDefValues.Title.X"), or nullptr.
const TPropInfo* KeptObjectOf(const TPersistent* holder, const QString& path);
// Stores (or, with empty bytes, removes) the raw value of a kept sub-path.
void SetKeptPath(TPersistent* holder, const QString& path, const QByteArray& raw);
// Identifier of an enumeration value / names of a set mask.
QString EnumIdent(const TPropInfo& prop, int ordinal);
QStringList SetIdents(const TPropInfo& prop, quint32 mask);

// Top-level components (windows, data modules) that references such as
// "DataMdl.Tabledoc" resolve against, and whose names a read root avoids.
// Any QObject may be registered; its objectName() is its name.
void RegisterGlobalComponent(QObject* object);
void UnregisterGlobalComponent(QObject* object);
QObject* FindGlobalComponent(const QString& name);

// The null variant value (distinct from the empty, invalid QVariant).
QVariant NullVariant();
bool IsNullVariant(const QVariant& v);

// Name tables of integer properties.
const TIdentTable& ColorNames();
const TIdentTable& CursorNames();
const TIdentTable& CharsetNames();
// Colour value (possibly a system colour such as clBtnFace) as an RGB colour.
quint32 ColorToRGB(qint32 color);
