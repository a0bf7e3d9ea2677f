#pragma once
// How the script engine reaches objects that live outside it: host objects
// (controls, data sets, the application, ...) behind one interface, and the
// class descriptors that tell the compiler which classes, properties and
// methods exist. The host fills the registry before a compile (directly or in
// the engine's compile-time import hook); the compiler resolves every member
// access against it, and the run time only calls the object through the
// descriptor it resolved.
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ScriptHostObject;
using ScriptObjectRef = std::shared_ptr<ScriptHostObject>;
Q_DECLARE_METATYPE(ScriptObjectRef)

// A value passed between script and host is a QVariant:
//   ordinal types (Integer, Byte, ..., enumerations)  int / qlonglong (enum: ordinal)
//   Boolean                                            bool
//   Char, String                                       QString
//   Single, Double, Extended, Currency                 double
//   TDateTime                                          QDateTime (double days, QDate and QTime accepted)
//   sets                                               qulonglong bit mask of the ordinals
//   Variant                                            any of the above; an invalid QVariant is Null
//   classes                                            ScriptObjectRef (QVariant::fromValue); empty = nil
inline QVariant ScriptObjectVariant(const ScriptObjectRef& object) { return QVariant::fromValue(object); }
ScriptObjectRef ScriptObjectFromVariant(const QVariant& value);

struct ScriptParam {
    enum Mode { ByValue, ByVar, ByConst, ByOut };
    QString name;
    QString typeName;      // a type the engine knows; "array of const" for open constant arrays
    Mode mode = ByValue;
    bool hasDefault = false;
    QVariant defaultValue;
};

struct ScriptProperty {
    QString name;
    QString typeName;
    bool readOnly = false;
    bool writeOnly = false;
    QStringList indexTypes;  // indexed property (Strings[I], Fields[I]): the index types
    bool isDefault = false;  // the default indexed property (List[I] means List.Strings[I])
    int id = -1;             // free for the host (e.g. an index into its own property table)
};

struct ScriptMethod {
    QString name;
    QList<ScriptParam> params;
    QString resultType;      // empty for a procedure
    bool isConstructor = false;
    bool isClassMethod = false;  // callable on the class itself (TForm.ClassName)
    int id = -1;
};

// One class as scripts see it. Members are looked up in the class, then in its
// ancestors. `create` builds an instance for a constructor call
// (TStringList.Create, TButton.Create(MainForm)); classes without it cannot be
// created by scripts.
struct ScriptClass {
    QString name;
    QString ancestor;
    QList<ScriptProperty> properties;
    QList<ScriptMethod> methods;
    std::function<ScriptObjectRef(const ScriptMethod& constructor, const QVariantList& args)> create;

    ScriptClass& property(const QString& name, const QString& typeName, bool readOnly = false);
    ScriptClass& indexedProperty(const QString& name, const QString& typeName, const QStringList& indexTypes,
                                 bool isDefault = false, bool readOnly = false);
    // `signature` in the dialect's form: "procedure Add(S: String)",
    // "function IndexOf(const S: String): Integer", "constructor Create(AOwner: TComponent)".
    ScriptClass& method(const QString& signature);
    const ScriptProperty* findProperty(const QString& name) const;
    const ScriptMethod* findMethod(const QString& name) const;
};

// A routine of the host callable by name (TestHost's Assert, ...). `args`
// holds one value per parameter; var parameters are written back from it.
struct ScriptFunction {
    ScriptMethod signature;
    std::function<QVariant(QVariantList& args)> call;
};

// The registry the compiler resolves names against: classes, enumerations,
// set types, type aliases and constants. One per engine.
class ScriptRegistry {
public:
    ScriptRegistry();
    ScriptClass& addClass(const QString& name, const QString& ancestor);  // replaces one of the same name
    const ScriptClass* findClass(const QString& name) const;
    std::shared_ptr<const ScriptClass> findClassShared(const QString& name) const;
    // True when `className` is `ancestorName` or descends from it.
    bool inheritsFrom(const QString& className, const QString& ancestorName) const;
    void addEnum(const QString& typeName, const QStringList& valueNames);
    void addSet(const QString& typeName, const QString& elementTypeName);
    void addAlias(const QString& typeName, const QString& existingTypeName);
    void addConstant(const QString& name, const QString& typeName, const QVariant& value);
    // `signature` as for ScriptClass::method ("function Ask(const S: String): Boolean").
    void addFunction(const QString& signature, std::function<QVariant(QVariantList& args)> call);
    std::shared_ptr<const ScriptFunction> findFunction(const QString& name) const;

    struct EnumInfo { QString name; QStringList values; };
    struct ConstInfo { QString name; QString typeName; QVariant value; };
    const EnumInfo* findEnum(const QString& name) const;
    const QString* findSet(const QString& name) const;   // element type name
    const QString* findAlias(const QString& name) const;
    const ConstInfo* findConstant(const QString& name) const;
    const QList<QString> classNames() const;
    const QList<EnumInfo>& enums() const { return enums_; }
    // Bumped by every change: the compiler caches class types per revision.
    int revision() const { return revision_; }

private:
    QHash<QString, int> classIndex_;   // upper-case name -> index
    std::vector<std::shared_ptr<ScriptClass>> classes_;
    QList<EnumInfo> enums_;
    QHash<QString, int> enumIndex_;
    QHash<QString, QString> sets_;
    friend class ScriptRegistryAccess;
    QHash<QString, QString> aliases_;
    QHash<QString, ConstInfo> constants_;
    QHash<QString, std::shared_ptr<ScriptFunction>> functions_;
    int revision_ = 0;
};

// An object scripts can use. Host objects implement what they offer;
// the defaults report "not supported", which the engine turns into a run-time
// error. Exceptions (errors.h) thrown from these calls become script
// exceptions that try/except can catch.
class ScriptHostObject {
public:
    virtual ~ScriptHostObject() = default;
    virtual QString className() const = 0;
    virtual bool getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value);
    virtual bool setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value);
    // `args` holds one value per declared parameter (defaults filled in); var
    // and out parameters are written back from it after the call.
    virtual bool callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result);
    // Typed answers without a QVariant, for the members a script reads once
    // per record in a loop (a field's AsFloat, a data set's Eof, FieldByName).
    // The engine asks these first: getFloat for a property of a float type,
    // getOrdinal for one of an ordinal type or Boolean (not indexed), and
    // callForObject for a method whose result is an object. An object that
    // returns false is asked again through getProperty or callMethod.
    virtual bool getFloat(const ScriptProperty& property, double& value);
    virtual bool getOrdinal(const ScriptProperty& property, qint64& value);
    virtual bool callForObject(const ScriptMethod& method, QVariantList& args, ScriptObjectRef& result);
    // Free/Destroy called by the script. Objects the script created release
    // what they hold; host-owned objects ignore it.
    virtual void free() {}
    // False once the underlying object is gone (freed, or a window closed):
    // the engine then raises an access error instead of calling it.
    virtual bool isAlive() const { return true; }
};

// TStrings as scripts use it. Subclasses wrap a host list (memo lines, combo
// items) by overriding the six primitives; ScriptStringList keeps its own.
class ScriptStrings : public ScriptHostObject {
public:
    QString className() const override { return QStringLiteral("TStrings"); }
    virtual int count() const = 0;
    virtual QString get(int index) const = 0;
    virtual void put(int index, const QString& text) = 0;
    virtual void insert(int index, const QString& text) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    virtual int add(const QString& text);
    virtual int indexOf(const QString& text) const;
    QString text() const;
    void setText(const QString& text);
    QString commaText() const;
    void setCommaText(const QString& text);
    QChar delimiter = QLatin1Char(',');
    QChar quoteChar = QLatin1Char('"');
    QString delimitedText() const;
    void setDelimitedText(const QString& text);
    QStringList toStringList() const;
    void assign(const QStringList& lines);

    bool getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value) override;
    bool setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value) override;
    bool callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result) override;
    bool isAlive() const override { return !freed_; }

protected:
    void checkIndex(int index) const;
    bool freed_ = false;
};

class ScriptStringList : public ScriptStrings {
public:
    QString className() const override { return QStringLiteral("TStringList"); }
    int count() const override { return int(lines_.size()); }
    QString get(int index) const override;
    void put(int index, const QString& text) override;
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override { lines_.clear(); }
    int add(const QString& text) override;
    int indexOf(const QString& text) const override;
    void free() override { lines_.clear(); freed_ = true; }
    bool getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value) override;
    bool setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value) override;
    bool callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result) override;
    QStringList lines_;
    bool sorted = false;
    bool caseSensitive = false;
    int duplicates = 0;  // dupIgnore, dupAccept, dupError

private:
    bool find(const QString& s, int& index) const;
    void sort();
};

// Charges `bytes` the host is about to allocate for the script to the memory
// budget of the run in progress on this thread (nothing outside runs); raises
// the script's "Out of memory" when the budget is spent.
void ScriptChargeMemory(qint64 bytes);

// Registers the built-in classes (TObject, TPersistent, TStrings,
// TStringList, Exception and its descendants) and the Dialogs, Graphics and
// Classes constants every engine knows.
void RegisterScriptBuiltins(ScriptRegistry& registry);

namespace script {
// A file name of a script resolved as the file routines resolve it: a backslash
// and a slash both separate, a relative name is taken against the engine's BaseFolder.
QString ResolveScriptPath(const QString& path);
// The MB_* flags and the caption MessageDlg shows for a TMsgDlgType ordinal
// and a TMsgDlgButtons mask.
unsigned MessageDlgFlags(int type, quint64 buttons);
QString MessageDlgCaption(int type);
}  // namespace script
