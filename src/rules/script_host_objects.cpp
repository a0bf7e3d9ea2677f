// Adapters between the engine's host-object interface and the system's
// objects: data sets and fields, parameters, connections and commands,
// component-model components, and the Qt widgets and actions of the windows.
#include "rules/script_host_objects.h"
#include "rules/script_host_library.h"

#include "core/frame_access.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

// Wraps live data sets, components and Qt objects in adapters that answer a script's requests for
// properties and methods by member name or number. ScriptObjectFor picks the adapter by the
// object's type; ScriptCreateObject makes new controls, data sets and commands, which live as long
// as the script refers to them unless an owner or parent takes them over. The adapters watch their
// targets through QPointer, because a script can keep a reference longer than the object lives.
// Returning false means the adapter does not answer that member, while errors such as an index out
// of range come as exceptions.
std::function<void(QObject* control)> ScriptComponentClickHandler;

namespace {

// Script identifiers ignore case, so member and class names are compared the same way:
// "componentcount" and "ComponentCount" name one member.
bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// ------------------------------------------------------------------ colours

QColor qcolorOf(qint64 tcolor) { return ScriptQColor(tcolor); }
// Narrows the 64-bit colour to the int that the Color property hands out. A plain colour needs 24
// bits, so nothing is lost: pure red gives 255 and pure blue 16711680.
int tcolorOf(const QColor& c) { return int(ScriptTColor(c)); }

// ------------------------------------------------------------------ string lists

// A component-model string list (Lines, Items) of a component.
class ComponentStringsObject : public ScriptStrings {
public:
    // The list belongs to the component and is not freed here. strings_ has no guard of its own,
    // so owner has to be the component that really holds the list.
    ComponentStringsObject(TComponent* owner, TStrings* strings) : owner_(owner), strings_(strings) {}
    int count() const override { return list().Count(); }
    QString get(int index) const override
    {
        checkIndex(index);
        return list().Strings(index);
    }
    void put(int index, const QString& text) override
    {
        checkIndex(index);
        // The lines are copied, changed and set again as a whole, so the component receives one
        // finished list and no partial state in between.
        QStringList l = list().Lines();
        l[index] = text;
        list().SetLines(l);
    }
    void insert(int index, const QString& text) override
    {
        QStringList l = list().Lines();
        // An index equal to the count is let through and appends: with 3 lines, 0 to 3 are
        // accepted. Anything else goes to checkIndex, which the other methods use for existing
        // lines.
        if (index < 0 || index > l.size()) checkIndex(index);
        l.insert(index, text);
        list().SetLines(l);
    }
    void remove(int index) override
    {
        checkIndex(index);
        QStringList l = list().Lines();
        l.removeAt(index);
        list().SetLines(l);
    }
    void clear() override { list().Clear(); }
    bool isAlive() const override { return !owner_.isNull(); }

private:
    TStrings& list() const
    {
        // The methods reach the list through here, so a script that kept it after its component
        // was freed gets an exception instead of a read through a dangling strings_.
        if (owner_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *strings_;
    }
    QPointer<TComponent> owner_;
    TStrings* strings_;
};

// The SQL lines of a query.
class SqlStringsObject : public ScriptStrings {
public:
    // Keeps the query and not its SQL member, because SQL is part of the query object and goes
    // with it; q() reaches it afresh on each call.
    explicit SqlStringsObject(TADOQuery* query) : query_(query) {}
    int count() const override { return q().SQL.Count(); }
    QString get(int index) const override
    {
        checkIndex(index);
        return q().SQL[index];
    }
    void put(int index, const QString& text) override
    {
        checkIndex(index);
        QStringList l = q().SQL.Strings();
        l[index] = text;
        // The statement is replaced in one call. Rebuilding it with Clear and Add would leave the
        // query holding half a statement in between.
        q().SQL.setStrings(l);
    }
    void insert(int index, const QString& text) override
    {
        QStringList l = q().SQL.Strings();
        if (index < 0 || index > l.size()) checkIndex(index);
        l.insert(index, text);
        q().SQL.setStrings(l);
    }
    void remove(int index) override
    {
        checkIndex(index);
        QStringList l = q().SQL.Strings();
        l.removeAt(index);
        q().SQL.setStrings(l);
    }
    void clear() override { q().SQL.Clear(); }
    // Appends without copying the lines here, and returns the index of the new line: adding to two
    // lines makes the count 3 and returns 2.
    int add(const QString& text) override
    {
        q().SQL.Add(text);
        return q().SQL.Count() - 1;
    }
    bool isAlive() const override { return !query_.isNull(); }

private:
    TADOQuery& q() const
    {
        if (query_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *query_;
    }
    QPointer<TADOQuery> query_;
};

// ------------------------------------------------------------------ data access

// A parameter, found by name on its owner each time (the list is rebuilt when
// the statement changes).
class ParameterObject : public ScriptHostObject {
public:
    // The list is a member of its owner (a data set or a command), so list_ stays valid as long as
    // owner_ does, and isAlive reports on the owner.
    ParameterObject(QObject* owner, TParameters* list, QString name) : owner_(owner), list_(list), name_(std::move(name)) {}
    QString className() const override { return QStringLiteral("TParameter"); }
    bool isAlive() const override { return !owner_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "Name")) v = param()->Name;
        else if (is(p.name, "Value")) v = param()->Value();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (!is(p.name, "Value")) return false;
        param()->setValue(v);
        return true;
    }

private:
    // ParamByName throws for an unknown name. An adapter kept across a change of statement
    // therefore reaches the new parameter of that name or raises an error; it holds no TParameter
    // pointer that could dangle.
    TParameter* param() const { return list_->ParamByName(name_); }
    QPointer<QObject> owner_;
    TParameters* list_;
    QString name_;
};

class ParametersObject : public ScriptHostObject {
public:
    ParametersObject(QObject* owner, TParameters* list) : owner_(owner), list_(list) {}
    QString className() const override { return QStringLiteral("TParameters"); }
    bool isAlive() const override { return !owner_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        if (is(p.name, "Count")) {
            v = list_->Count();
        } else if (is(p.name, "Items")) {
            // A missing index reads as 0: value(0) of an empty list is an invalid QVariant, and
            // toInt gives 0 for it.
            const int i = index.value(0).toInt();
            if (i < 0 || i >= list_->Count()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
            // The position is turned into a name here and the adapter follows the name from then
            // on. If a new statement moves the parameter from place 1 to place 3, the script's
            // reference still reaches it.
            v = ScriptObjectVariant(std::make_shared<ParameterObject>(owner_.data(), list_, list_->Items(i)->Name));
        } else {
            return false;
        }
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        const QString name = args.value(0).toString();
        if (is(m.name, "ParamByName")) {
            // The result is dropped on purpose. The lookup makes a wrong name fail at the
            // ParamByName call and not later, when the script first reads Value.
            list_->ParamByName(name);  // throws for an unknown name
            result = ScriptObjectVariant(std::make_shared<ParameterObject>(owner_.data(), list_, name));
        } else if (is(m.name, "FindParam")) {
            // An unknown name gives nil here, so a script can test for a parameter without having
            // to catch an exception.
            result = list_->FindParam(name)
                         ? ScriptObjectVariant(std::make_shared<ParameterObject>(owner_.data(), list_, name))
                         : ScriptObjectVariant(nullptr);
        } else {
            return false;
        }
        return true;
    }

private:
    QPointer<QObject> owner_;
    TParameters* list_;
};

// The entry check shared by the data-set and field adapters. The reference holds for the current
// call; it must not be stored, as the data set can be freed between two calls.
TDataSet& aliveDataSet(const QPointer<TDataSet>& ds)
{
    if (ds.isNull()) throw Exception(QStringLiteral("Access to a freed data set"));
    return *ds;
}

// The members the field and data-set adapters answer, by number: the
// classes' members are numbered when they are registered
// (NumberScriptHostMembers), so a call made once per record finds its member
// without comparing names. A member of a class registered elsewhere is found
// by its name.
enum class Member {
    // Has to stay first with the value 0: memberOf leaves out the bare base id, and memberNamed
    // returns this value for a name that is not in the table.
    Unknown,
    // fields
    AsString, Text, DisplayText, AsInteger, AsFloat, AsCurrency, AsBoolean, AsDateTime, AsVariant, Value, OldValue,
    IsNull, FieldName, Name, DisplayLabel, DisplayWidth, Visible, ReadOnly, Required, Size, Index, Tag, DataSet,
    Clear, LoadFromFile, SaveToFile,
    // data sets
    Active, Eof, Bof, RecordCount, RecNo, State, Modified, Filter, Filtered, FieldCount, Fields, FieldValues, Owner,
    SQL, CommandText, TableName, ProcedureName, Parameters, Connection, RowsAffected,
    Open, Close, First, Next, Prior, Last, MoveBy, Edit, Insert, Append, Post, Cancel, Delete, Refresh, Requery,
    CheckBrowseMode, DisableControls, EnableControls, IsEmpty, FieldByName, FindField, Locate, Lookup, ExecSQL,
    UpdateBatch, CancelBatch, FieldDefs, IndexDefs,
    // fields lists
    Count,
    // Has to stay last. Its value is the number of entries including Unknown and the upper limit
    // for ids in memberOf, so new members go in before it.
    End
};
// Entry k is the name of the Member with the value k, so both lists must be extended at the same
// place. The assert below compares lengths and would not notice two names exchanged. A name that
// several classes share, such as Name or Tag, has one entry, and each adapter gives it its own
// meaning.
const char* const kMemberNames[] = {
    "",
    "AsString", "Text", "DisplayText", "AsInteger", "AsFloat", "AsCurrency", "AsBoolean", "AsDateTime", "AsVariant",
    "Value", "OldValue", "IsNull", "FieldName", "Name", "DisplayLabel", "DisplayWidth", "Visible", "ReadOnly",
    "Required", "Size", "Index", "Tag", "DataSet", "Clear", "LoadFromFile", "SaveToFile",
    "Active", "Eof", "Bof", "RecordCount", "RecNo", "State", "Modified", "Filter", "Filtered", "FieldCount", "Fields",
    "FieldValues", "Owner", "SQL", "CommandText", "TableName", "ProcedureName", "Parameters", "Connection",
    "RowsAffected",
    "Open", "Close", "First", "Next", "Prior", "Last", "MoveBy", "Edit", "Insert", "Append", "Post", "Cancel",
    "Delete", "Refresh", "Requery", "CheckBrowseMode", "DisableControls", "EnableControls", "IsEmpty", "FieldByName",
    "FindField", "Locate", "Lookup", "ExecSQL", "UpdateBatch", "CancelBatch", "FieldDefs", "IndexDefs",
    "Count",
};
static_assert(std::size(kMemberNames) == size_t(Member::End), "one name per member");
// Member ids given by NumberScriptHostMembers: the base plus the number.
constexpr int kMemberIdBase = 0x4D000000;

// The table is built once, on first use, with upper-case keys, so the lookup ignores case. The
// loop starts at 1 to leave out the empty name that belongs to Unknown.
Member memberNamed(const QString& name)
{
    static const QHash<QString, Member> byName = [] {
        QHash<QString, Member> h;
        for (int k = 1; k < int(Member::End); ++k) h.insert(QString::fromLatin1(kMemberNames[k]).toUpper(), Member(k));
        return h;
    }();
    return byName.value(name.toUpper(), Member::Unknown);
}

template <class M>
Member memberOf(const M& m)
{
    // Ids strictly between the base and base plus End are taken as numbers given by
    // NumberScriptHostMembers: AsInteger is member 4, so 0x4D000004 gives back 4. Other ids fall
    // through to the name. Ids assigned elsewhere must keep out of this range, or they would be
    // mistaken for one of these members.
    if (m.id > kMemberIdBase && m.id < kMemberIdBase + int(Member::End)) return Member(m.id - kMemberIdBase);
    return memberNamed(m.name);
}

// A field, kept with the revision of its data set's fields: when the data set
// has made its fields anew (opened again), the field is found by name again.
class FieldObject : public ScriptHostObject {
public:
    // Name, class and revision are copied at once, because field_ may dangle as soon as the data
    // set makes its fields anew. f must not be null and must belong to ds, as both are read here.
    FieldObject(TDataSet* ds, TField* f)
        : ds_(ds), field_(f), revision_(ds->Fields.Revision()), name_(f->FieldName()), class_(fieldClass(f->DataType()))
    {
    }
    QString className() const override { return class_; }
    bool isAlive() const override { return !ds_.isNull(); }

    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        // The field is resolved before the member is looked at, so a freed data set or a vanished
        // field raises its error even for a member that has no case below.
        TField* f = field();
        switch (memberOf(p)) {
        case Member::AsString: case Member::Text: case Member::DisplayText: v = f->AsString(); break;
        case Member::AsInteger: v = f->AsInteger(); break;
        case Member::AsFloat: case Member::AsCurrency: v = f->AsFloat(); break;
        case Member::AsBoolean: v = f->AsBoolean(); break;
        case Member::AsDateTime: v = f->AsDateTime(); break;
        case Member::AsVariant: case Member::Value: v = nullAsNull(f->AsVariant()); break;
        case Member::OldValue: v = nullAsNull(f->OldValue()); break;
        case Member::IsNull: v = f->IsNull(); break;
        case Member::FieldName: case Member::Name: v = f->FieldName(); break;
        // An empty label means that none was set; the field name then stands in for it, so the
        // script still gets a usable heading.
        case Member::DisplayLabel: v = f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel; break;
        case Member::DisplayWidth: v = f->DisplayWidth; break;
        case Member::Visible: v = f->Visible; break;
        case Member::ReadOnly: v = f->ReadOnly; break;
        case Member::Required: v = f->Required; break;
        case Member::Size: v = f->Size(); break;
        case Member::Index: v = f->Index(); break;
        case Member::Tag: v = f->Tag; break;
        case Member::DataSet: v = ScriptObjectVariant(ScriptDataSetObject(ds_.data())); break;
        default: return false;
        }
        return true;
    }
    // Hands over the number without packing it into a QVariant. The member is tested before the
    // field is resolved, so a refusal costs little and raises no error about the field. False says
    // that this route does not serve the member, not that it is missing: Value is refused here and
    // answered by getProperty.
    bool getFloat(const ScriptProperty& p, double& v) override
    {
        const Member m = memberOf(p);
        if (m != Member::AsFloat && m != Member::AsCurrency) return false;
        v = field()->AsFloat();
        return true;
    }
    // The whole-number counterpart of getFloat; booleans come out as 0 or 1. A member served here
    // has to give the same value as in getProperty, since a script cannot tell which route was
    // taken.
    bool getOrdinal(const ScriptProperty& p, qint64& v) override
    {
        switch (memberOf(p)) {
        case Member::AsInteger: v = field()->AsInteger(); return true;
        case Member::AsBoolean: v = field()->AsBoolean(); return true;
        case Member::IsNull: v = field()->IsNull(); return true;
        default: return false;
        }
    }
    // Members that merely report, such as OldValue, IsNull, Size and Index, have no case here, so
    // assigning to them is refused with false.
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        TField* f = field();
        switch (memberOf(p)) {
        case Member::AsString: case Member::Text: f->setAsString(v.toString()); break;
        case Member::AsInteger: f->setAsInteger(v.toInt()); break;
        case Member::AsFloat: case Member::AsCurrency: f->setAsFloat(v.toDouble()); break;
        case Member::AsBoolean: f->setAsBoolean(v.toBool()); break;
        case Member::AsDateTime: f->setAsDateTime(v.toDateTime()); break;
        case Member::AsVariant: case Member::Value: f->setAsVariant(v); break;
        case Member::DisplayLabel: f->DisplayLabel = v.toString(); break;
        case Member::DisplayWidth: f->DisplayWidth = v.toInt(); break;
        case Member::Visible: f->Visible = v.toBool(); break;
        case Member::ReadOnly: f->ReadOnly = v.toBool(); break;
        case Member::Required: f->Required = v.toBool(); break;
        case Member::Tag: f->Tag = v.toInt(); break;
        default: return false;
        }
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant&) override
    {
        TField* f = field();
        switch (memberOf(m)) {
        case Member::Clear: f->Clear(); break;
        // File names resolve as the script's file routines resolve them, never
        // against the process's current folder.
        case Member::LoadFromFile: f->LoadFromFile(script::ResolveScriptPath(args.value(0).toString())); break;
        case Member::SaveToFile: f->SaveToFile(script::ResolveScriptPath(args.value(0).toString())); break;
        default: return false;
        }
        return true;
    }

    // Static, because the constructor calls it while the members are still being initialised. A
    // type without a class of its own in this list reports the base name TField.
    static QString fieldClass(TFieldType t)
    {
        switch (t) {
        case ftString: return QStringLiteral("TStringField");
        case ftWideString: return QStringLiteral("TWideStringField");
        case ftSmallint: return QStringLiteral("TSmallintField");
        case ftInteger: return QStringLiteral("TIntegerField");
        case ftWord: return QStringLiteral("TWordField");
        case ftAutoInc: return QStringLiteral("TAutoIncField");
        case ftLargeint: return QStringLiteral("TLargeintField");
        case ftBoolean: return QStringLiteral("TBooleanField");
        case ftFloat: return QStringLiteral("TFloatField");
        case ftCurrency: return QStringLiteral("TCurrencyField");
        case ftBCD: return QStringLiteral("TBCDField");
        case ftDate: return QStringLiteral("TDateField");
        case ftTime: return QStringLiteral("TTimeField");
        case ftDateTime: return QStringLiteral("TDateTimeField");
        case ftMemo: return QStringLiteral("TMemoField");
        case ftBlob: return QStringLiteral("TBlobField");
        case ftGraphic: return QStringLiteral("TGraphicField");
        default: return QStringLiteral("TField");
        }
    }
    // The live field (found again after a reopen); throws when it is gone.
    TField* live() { return field(); }
    // The field it stands for while the data set keeps its fields.
    TField* current() const { return ds_ && ds_->Fields.Revision() == revision_ ? field_ : nullptr; }

private:
    // A null value reaches the script as Null (the engine's invalid QVariant).
    static QVariant nullAsNull(const QVariant& v)
    {
        // A QVariant can be valid and still null, when it was made from a type without a value,
        // and its toInt would then give 0. Folding both forms into the invalid QVariant lets a
        // script tell an empty number field from one that holds 0.
        if (!v.isValid() || v.isNull()) return QVariant();
        return v;
    }
    TField* field()
    {
        TDataSet& ds = aliveDataSet(ds_);
        // The revision decides whether field_ may still be dereferenced. After a mismatch the
        // field is searched once, and the new revision is stored even if nothing was found.
        // Further calls then skip the search and throw below, until the data set makes its fields
        // anew.
        if (ds.Fields.Revision() != revision_) {
            field_ = ds.FindField(name_);
            revision_ = ds.Fields.Revision();
        }
        if (!field_) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(ds.Name(), name_));
        return field_;
    }
    QPointer<TDataSet> ds_;
    TField* field_;
    quint64 revision_;
    QString name_;
    QString class_;
};

// The adapters of a data set's fields, one per field for as long as the data
// set keeps its fields, so FieldByName in a loop hands out the same adapter.
class FieldAdapters {
public:
    // Returns the cached adapter in the field's slot and creates it on first demand. A null f, as
    // FindField gives without a match, becomes a null reference, which the script sees as nil.
    ScriptObjectRef of(TDataSet* ds, TField* f)
    {
        if (!f) return nullptr;
        // Both tests are needed. revision_ starts at 0, so a data set whose revision is also 0 is
        // caught by its count, say 5 fields against 0 slots. Emptying the slots drops the cache's
        // own references; an adapter that a script still holds lives on and finds its field by
        // name.
        if (ds->Fields.Revision() != revision_ || size_t(ds->Fields.Count()) != items_.size()) {
            items_.assign(size_t(ds->Fields.Count()), nullptr);
            revision_ = ds->Fields.Revision();
        }
        const size_t k = size_t(f->Index());
        // The index was cast to an unsigned type, so a negative one such as -1 becomes a huge
        // number and ends up here too. Such a field gets an uncached adapter instead of a read
        // outside the vector.
        if (k >= items_.size()) return std::make_shared<FieldObject>(ds, f);
        std::shared_ptr<FieldObject>& a = items_[k];
        // The slots go by position, so the adapter found is checked against f: if another field
        // had moved to this index under the same revision, the slot would still hold the adapter
        // of the previous one.
        if (!a || a->current() != f) a = std::make_shared<FieldObject>(ds, f);
        return a;
    }

private:
    quint64 revision_ = 0;
    std::vector<std::shared_ptr<FieldObject>> items_;
};

class FieldsObject : public ScriptHostObject {
public:
    // Shares the cache of the data-set adapter it came from, so Fields.FieldByName and the data
    // set's own FieldByName give the same adapter. The shared_ptr keeps the cache alive if the
    // data-set adapter goes first.
    FieldsObject(TDataSet* ds, std::shared_ptr<FieldAdapters> fields) : ds_(ds), fields_(std::move(fields)) {}
    QString className() const override { return QStringLiteral("TFields"); }
    bool isAlive() const override { return !ds_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        switch (memberOf(p)) {
        case Member::Count: v = ds.FieldCount(); return true;
        case Member::Fields: {
            const int i = index.value(0).toInt();
            if (i < 0 || i >= ds.FieldCount()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
            v = ScriptObjectVariant(fields_->of(&ds, ds.Fields[i]));
            return true;
        }
        default: return false;
        }
    }
    // Returns the reference directly and spares the QVariant that callMethod wraps around it,
    // which counts in a loop over records. A field that FindField does not find comes back as nil.
    bool callForObject(const ScriptMethod& m, QVariantList& args, ScriptObjectRef& result) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        switch (memberOf(m)) {
        case Member::FieldByName: result = fields_->of(&ds, ds.FieldByName(argText(args))); return true;
        case Member::FindField: result = fields_->of(&ds, ds.FindField(argText(args))); return true;
        default: return false;
        }
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        ScriptObjectRef r;
        // Builds on callForObject, so a method added there is available on both routes.
        if (!callForObject(m, args, r)) return false;
        result = ScriptObjectVariant(r);
        return true;
    }
    // The text of the first argument, read in place when it is a text.
    static QString argText(const QVariantList& args)
    {
        // The type must match exactly before the cast, because constData points at a QString just
        // in that case. Reading it in place avoids a conversion on calls made once per record.
        // Other types go through toString, and a missing argument gives an empty name.
        if (!args.isEmpty() && args.at(0).typeId() == QMetaType::QString)
            return *static_cast<const QString*>(args.at(0).constData());
        return args.value(0).toString();
    }

private:
    QPointer<TDataSet> ds_;
    std::shared_ptr<FieldAdapters> fields_;
};

// Declared ahead because DataSetObject::setProperty calls it, while its body needs
// ConnectionObject, which is defined further down.
TADOConnection* connectionOf(const QVariant& v);

class DataSetObject : public ScriptHostObject {
public:
    // Refers to the data set without owning it. The class name is read now, so className can still
    // answer after the data set is gone. The field cache is new for each adapter.
    explicit DataSetObject(TDataSet* ds) : ds_(ds), class_(ScriptClassNameOf(ds)), fields_(std::make_shared<FieldAdapters>()) {}
    // A data set the script created (TADOQuery.Create): freed by Free or when
    // the script no longer refers to it.
    explicit DataSetObject(std::unique_ptr<TDataSet> owned) : DataSetObject(owned.get()) { owned_ = std::move(owned); }
    QString className() const override { return class_; }
    bool isAlive() const override { return !ds_.isNull(); }
    // For a data set the script merely refers to, owned_ is empty and this does nothing. For an
    // owned one the QPointer clears itself, isAlive turns false, and later calls raise the error
    // for a freed data set.
    void free() override { owned_.reset(); }

    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        // Null for a data set that is not an ADO one. The members below that need it then return
        // false, as an unknown member does, instead of calling through a null pointer.
        auto* ado = qobject_cast<TCustomADODataSet*>(&ds);
        switch (memberOf(p)) {
        case Member::Active: v = ds.Active(); break;
        case Member::Eof: v = ds.Eof(); break;
        case Member::Bof: v = ds.Bof(); break;
        case Member::RecordCount: v = ds.RecordCount(); break;
        case Member::RecNo: v = ds.RecNo(); break;
        case Member::State: v = int(ds.State()); break;
        case Member::Modified: v = ds.Modified(); break;
        case Member::Filter: v = ds.Filter(); break;
        case Member::Filtered: v = ds.Filtered(); break;
        case Member::FieldCount: v = ds.FieldCount(); break;
        case Member::Fields: v = ScriptObjectVariant(std::make_shared<FieldsObject>(&ds, fields_)); break;
        case Member::FieldValues: v = ds.FieldValues(index.value(0).toString()); break;
        case Member::Name: v = ds.Name(); break;
        case Member::Tag: v = ds.property("Tag").toInt(); break;
        case Member::Owner: v = ScriptObjectVariant(ScriptObjectFor(ds.parent())); break;
        case Member::SQL:
            if (auto* q = qobject_cast<TADOQuery*>(&ds)) v = ScriptObjectVariant(std::make_shared<SqlStringsObject>(q));
            else return false;
            break;
        // One text serves three names: a table's TableName and a query's CommandText are read
        // through the same call, and setProperty writes them the same way.
        case Member::CommandText: case Member::TableName: case Member::ProcedureName:
            if (!ado) return false;
            v = ado->CommandText();
            break;
        case Member::Parameters:
            if (!ado) return false;
            v = ScriptObjectVariant(std::make_shared<ParametersObject>(ado, &ado->Parameters));
            break;
        case Member::Connection:
            if (!ado) return false;
            v = ScriptObjectVariant(ScriptObjectFor(ado->Connection()));
            break;
        case Member::RowsAffected:
            if (!ado) return false;
            v = ado->RowsAffected();
            break;
        case Member::FieldDefs: v = ScriptObjectVariant(ScriptFieldDefsObject(&ds)); break;
        case Member::IndexDefs: v = ScriptObjectVariant(ScriptIndexDefsObject(&ds)); break;
        default: return false;
        }
        return true;
    }
    // A script's loop asks for Eof once per record, so these are answered as plain numbers without
    // a QVariant. The data set is checked inside the cases, once the member is known, so a refusal
    // does not touch it.
    bool getOrdinal(const ScriptProperty& p, qint64& v) override
    {
        switch (memberOf(p)) {
        case Member::Eof: v = aliveDataSet(ds_).Eof(); return true;
        case Member::Bof: v = aliveDataSet(ds_).Bof(); return true;
        case Member::Active: v = aliveDataSet(ds_).Active(); return true;
        case Member::RecordCount: v = aliveDataSet(ds_).RecordCount(); return true;
        case Member::RecNo: v = aliveDataSet(ds_).RecNo(); return true;
        default: return false;
        }
    }
    bool setProperty(const ScriptProperty& p, const QVariantList& index, const QVariant& v) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        auto* ado = qobject_cast<TCustomADODataSet*>(&ds);
        switch (memberOf(p)) {
        case Member::Active: ds.setActive(v.toBool()); break;
        case Member::RecNo: ds.setRecNo(v.toInt()); break;
        case Member::Filter: ds.setFilter(v.toString()); break;
        case Member::Filtered: ds.setFiltered(v.toBool()); break;
        case Member::FieldValues: ds.setFieldValues(index.value(0).toString(), v); break;
        case Member::Tag: ds.setProperty("Tag", v.toInt()); break;
        case Member::CommandText: case Member::TableName: case Member::ProcedureName:
            if (!ado) return false;
            ado->setCommandText(v.toString());
            break;
        case Member::Connection:
            if (!ado) return false;
            // nil passes nullptr on to the data set. An object that is not a live connection
            // raises an error in connectionOf, before the data set is changed.
            ado->setConnection(connectionOf(v));
            break;
        default: return false;
        }
        return true;
    }
    // The direct route for the two calls a script makes most often in a loop. It uses the
    // adapter's own cache, so repeated calls for a field return the same adapter as long as the
    // fields are kept.
    bool callForObject(const ScriptMethod& m, QVariantList& args, ScriptObjectRef& result) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        switch (memberOf(m)) {
        case Member::FieldByName: result = fields_->of(&ds, ds.FieldByName(FieldsObject::argText(args))); return true;
        case Member::FindField: result = fields_->of(&ds, ds.FindField(FieldsObject::argText(args))); return true;
        default: return false;
        }
    }
    // Methods without a value leave result untouched. False means the method has no case here; an
    // exception raised by the data set passes through to the caller.
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        TDataSet& ds = aliveDataSet(ds_);
        switch (memberOf(m)) {
        case Member::Open: ds.Open(); break;
        case Member::Close: ds.Close(); break;
        case Member::First: ds.First(); break;
        case Member::Next: ds.Next(); break;
        case Member::Prior: ds.Prior(); break;
        case Member::Last: ds.Last(); break;
        case Member::MoveBy: result = ds.MoveBy(args.value(0).toInt()); break;
        case Member::Edit: ds.Edit(); break;
        case Member::Insert: ds.Insert(); break;
        case Member::Append: ds.Append(); break;
        case Member::Post: ds.Post(); break;
        case Member::Cancel: ds.Cancel(); break;
        case Member::Delete: ds.Delete(); break;
        case Member::Refresh: ds.Refresh(); break;
        case Member::Requery: ds.Requery(); break;
        case Member::CheckBrowseMode: ds.CheckBrowseMode(); break;
        case Member::DisableControls: ds.DisableControls(); break;
        case Member::EnableControls: ds.EnableControls(); break;
        case Member::IsEmpty: result = ds.IsEmpty(); break;
        case Member::FieldByName: case Member::FindField: {
            ScriptObjectRef r;
            // Goes through callForObject so that both routes hand out the same cached adapter. The
            // return value can be ignored, as both members have a case there.
            callForObject(m, args, r);
            result = ScriptObjectVariant(r);
            break;
        }
        case Member::Locate:
            // The options arrive as a set mask, one bit for each option. A call without the third
            // argument gives a mask of 0.
            result = ds.Locate(args.value(0).toString(), args.value(1), TLocateOptions(args.value(2).toULongLong()));
            break;
        case Member::Lookup: result = ds.Lookup(args.value(0).toString(), args.value(1), args.value(2).toString()); break;
        case Member::ExecSQL:
            // The cast limits ExecSQL to queries; for another kind of data set the method counts
            // as unknown.
            if (auto* q = qobject_cast<TADOQuery*>(&ds)) result = q->ExecSQL();
            else return false;
            break;
        case Member::UpdateBatch: ds.UpdateBatch(); break;
        case Member::CancelBatch: ds.CancelBatch(); break;
        default: return false;
        }
        return true;
    }

private:
    QPointer<TDataSet> ds_;
    QString class_;
    // Filled for data sets made by ScriptCreateObject. It is empty otherwise, so destroying the
    // adapter leaves a window's data set alone.
    std::unique_ptr<TDataSet> owned_;
    std::shared_ptr<FieldAdapters> fields_;
};

class ConnectionObject : public ScriptHostObject {
public:
    explicit ConnectionObject(TADOConnection* c) : c_(c) {}
    QString className() const override { return QStringLiteral("TADOConnection"); }
    bool isAlive() const override { return !c_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "Connected")) v = conn().Connected();
        else if (is(p.name, "Name")) v = conn().objectName();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (!is(p.name, "Connected")) return false;
        conn().setConnected(v.toBool());
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        TADOConnection& c = conn();
        const QString& n = m.name;
        if (is(n, "Open")) c.Open();
        else if (is(n, "Close")) c.Close();
        else if (is(n, "BeginTrans")) result = c.BeginTrans();
        else if (is(n, "CommitTrans")) c.CommitTrans();
        else if (is(n, "RollbackTrans")) c.RollbackTrans();
        else if (is(n, "InTransaction")) result = c.InTransaction();
        else if (is(n, "GetTableNames") || is(n, "GetFieldNames")) {
            // The two calls take their list at different places, first for GetTableNames and
            // second for GetFieldNames. The cast gives null for an object that is no string list,
            // so that case ends in the same error as nil.
            const bool tables = is(n, "GetTableNames");
            auto list = std::dynamic_pointer_cast<ScriptStrings>(ScriptObjectFromVariant(args.value(tables ? 0 : 1)));
            if (!list) throw Exception(QStringLiteral("List is nil"));
            // The names are gathered in a local list first. If the connection throws, the script's
            // list keeps what it held.
            QStringList names;
            if (tables) c.GetTableNames(names, args.value(1).toBool());
            else c.GetFieldNames(args.value(0).toString(), names);
            list->assign(names);
        } else {
            return false;
        }
        return true;
    }

    TADOConnection* connection() const { return c_.data(); }

private:
    TADOConnection& conn() const
    {
        if (c_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *c_;
    }
    QPointer<TADOConnection> c_;
};

// Three outcomes: nil is a legal value and gives nullptr, the adapter of a live connection gives
// that connection, and anything else throws, the adapter of a freed connection included. The
// caller does not become the owner.
TADOConnection* connectionOf(const QVariant& v)
{
    const ScriptObjectRef ref = ScriptObjectFromVariant(v);
    if (!ref) return nullptr;
    auto* c = dynamic_cast<ConnectionObject*>(ref.get());
    if (!c || !c->isAlive()) throw Exception(QStringLiteral("Invalid connection"));
    return c->connection();
}

class CommandObject : public ScriptHostObject {
public:
    // Refers to an existing command without owning it. One made by a script comes in through the
    // constructor below and lives until Free is called or the adapter goes.
    explicit CommandObject(TADOCommand* c) : c_(c) {}
    explicit CommandObject(std::unique_ptr<TADOCommand> owned) : CommandObject(owned.get()) { owned_ = std::move(owned); }
    QString className() const override { return QStringLiteral("TADOCommand"); }
    bool isAlive() const override { return !c_.isNull(); }
    void free() override { owned_.reset(); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "CommandText")) v = c_->CommandText();
        else if (is(p.name, "Parameters")) v = ScriptObjectVariant(std::make_shared<ParametersObject>(c_.data(), &c_->Parameters));
        else if (is(p.name, "Connection")) v = ScriptObjectVariant(ScriptObjectFor(c_->Connection()));
        else if (is(p.name, "Name")) v = c_->objectName();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (is(p.name, "CommandText")) c_->setCommandText(v.toString());
        else if (is(p.name, "Connection")) c_->setConnection(connectionOf(v));
        else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant&) override
    {
        if (!is(m.name, "Execute")) return false;
        c_->Execute();
        return true;
    }

private:
    QPointer<TADOCommand> c_;
    std::unique_ptr<TADOCommand> owned_;
};

class DataSourceObject : public ScriptHostObject {
public:
    explicit DataSourceObject(TDataSource* s) : s_(s) {}
    QString className() const override { return QStringLiteral("TDataSource"); }
    bool isAlive() const override { return !s_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        // A source without a data set gives nil, since ScriptDataSetObject returns null for null.
        // A script can read DataSet but not assign it; setProperty accepts Enabled alone.
        if (is(p.name, "DataSet")) v = ScriptObjectVariant(ScriptDataSetObject(s_->DataSet()));
        else if (is(p.name, "Enabled")) v = s_->Enabled;
        else if (is(p.name, "Name")) v = s_->objectName();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (!is(p.name, "Enabled")) return false;
        s_->Enabled = v.toBool();
        return true;
    }

private:
    QPointer<TDataSource> s_;
};

// ------------------------------------------------------------------ component model

QVariant toScriptValue(TComponent* owner, const QVariant& v);

// A sub-object of a component (Font, Pen, Brush...).
class PersistentObject : public ScriptHostObject {
public:
    // object is part of the owner and has no guard of its own, so it may be used just as long as
    // owner_ is alive.
    PersistentObject(TComponent* owner, TPersistent* object) : owner_(owner), object_(object) {}
    QString className() const override { return object_->ClassName(); }
    bool isAlive() const override { return !owner_.isNull(); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (owner_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        // Index and Collection come from the item's own methods, so they are answered before the
        // general property lookup is tried.
        if (auto* item = qobject_cast<TCollectionItem*>(object_)) {
            // A collection's item (a grid column) knows its place.
            if (is(p.name, "Index")) {
                v = item->Index();
                return true;
            }
            if (is(p.name, "Collection")) {
                v = toScriptValue(owner_.data(), QVariant::fromValue<TPersistent*>(item->Collection()));
                return true;
            }
        }
        // This path returns true in any case, so it is left to GetPropValue to deal with a name
        // the object does not have.
        v = toScriptValue(owner_.data(), GetPropValue(object_, p.name));
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (owner_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        if (v.metaType() == QMetaType::fromType<ScriptObjectRef>()) return false;
        // The way back from toScriptValue: the engine holds a set as a 64-bit mask, the property
        // as a 32-bit one. A set with the elements 0 and 2 is 5 in both; bits above 31 would be
        // cut off.
        SetPropValue(object_, p.name, v.metaType().id() == QMetaType::ULongLong ? QVariant(uint(v.toULongLong())) : v);
        return true;
    }

private:
    QPointer<TComponent> owner_;
    TPersistent* object_;
};

// Turns a property value into something a script can hold: sub-objects become adapters, set masks
// widen to 64 bits, and other values pass unchanged. Kinds with an adapter of their own are tested
// before PersistentObject, which would accept each of them and hide their list or collection
// members. The owner is the component whose life guards the sub-object.
QVariant toScriptValue(TComponent* owner, const QVariant& v)
{
    if (v.canConvert<TPersistent*>() && v.metaType() == QMetaType::fromType<TPersistent*>()) {
        auto* p = v.value<TPersistent*>();
        if (!p) return ScriptObjectVariant(nullptr);
        if (auto* s = qobject_cast<TStrings*>(p)) return ScriptObjectVariant(std::make_shared<ComponentStringsObject>(owner, s));
        if (auto* c = qobject_cast<TComponent*>(p)) return ScriptObjectVariant(ScriptObjectFor(c));
        if (auto* pic = qobject_cast<TPicture*>(p)) return ScriptObjectVariant(ScriptPictureObject(owner, pic));
        if (auto* coll = qobject_cast<TCollection*>(p)) {
            // The function is handed to the collection adapter and may run after the component is
            // gone, so it captures a QPointer and not the raw owner.
            QPointer<TComponent> o = owner;
            return ScriptObjectVariant(ScriptComponentCollectionObject(owner, coll, [o](TPersistent* item) -> ScriptObjectRef {
                if (!item || o.isNull()) return nullptr;
                return std::make_shared<PersistentObject>(o.data(), item);
            }));
        }
        return ScriptObjectVariant(std::make_shared<PersistentObject>(owner, p));
    }
    if (v.metaType() == QMetaType::fromType<QObject*>()) return ScriptObjectVariant(ScriptObjectFor(v.value<QObject*>()));
    if (v.metaType().id() == QMetaType::UInt) return qulonglong(v.toUInt());  // set masks
    return v;
}

// ------------------------------------------------------------------ windows made by scripts

// The window (a QDialog) showing a form a script made, built on first use.
QHash<const TComponent*, QPointer<QDialog>>& formViews()
{
    // Keyed by address, so an entry has to go together with its form; a new form at the same
    // address would otherwise be given the old window. formView connects to destroyed for this.
    // The QPointer turns null by itself when the dialog is deleted.
    static QHash<const TComponent*, QPointer<QDialog>> views;
    return views;
}

// ScriptCreateObject sets the mark. An object without it returns an invalid QVariant, which reads
// as false, so the program's own forms stay out of the window handling here.
bool isRuntimeForm(const TComponent* c) { return c->property("qelorScriptMade").toBool() && c->InheritsFrom(QStringLiteral("TForm")); }

// What the user typed into the views goes back to the controls, so the script
// reads it after ShowModal.
void syncFromViews(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        TControl* c = ControlOfView(w);
        if (!c) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && c->FindProp(QStringLiteral("Text"))) {
            // Here and in the branches below the values are compared first, so a control the user
            // did not touch is not assigned to.
            if (c->Caption() != e->text()) c->SetCaption(e->text());
        } else if (auto* b = qobject_cast<QCheckBox*>(w); b && c->FindProp(QStringLiteral("Checked"))) {
            if (GetPropValue(c, QStringLiteral("Checked")).toBool() != b->isChecked())
                SetPropValue(c, QStringLiteral("Checked"), b->isChecked());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            auto* lines = SubObject<TStrings>(c, QStringLiteral("Lines"));
            // The comparison also protects an empty memo. Splitting an empty text gives one empty
            // line, but a list without lines joins to the same empty text, so an untouched memo
            // keeps its count of 0.
            if (lines && lines->Lines().join(QLatin1Char('\n')) != m->toPlainText())
                lines->SetLines(m->toPlainText().split(QLatin1Char('\n')));
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // The index is written first and the text compared after it, so whatever a new index
            // does to the text, the control ends up with what the box shows. This matters for an
            // editable box, where the typed text need not match an entry.
            if (c->FindProp(QStringLiteral("ItemIndex")) && GetPropValue(c, QStringLiteral("ItemIndex")).toInt() != cb->currentIndex())
                SetPropValue(c, QStringLiteral("ItemIndex"), cb->currentIndex());
            if (c->FindProp(QStringLiteral("Text")) && c->Caption() != cb->currentText()) c->SetCaption(cb->currentText());
        }
    }
}

// A button with a ModalResult closes its window with that result.
void wireButtons(QDialog* dialog, TControl* form)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        // formView calls this on each showing, to pick up buttons added since the last one. The
        // mark keeps a button from being connected twice, which would run the handler twice for
        // one click.
        if (b->property("qelorScriptWired").toBool()) continue;
        b->setProperty("qelorScriptWired", true);
        // The dialog is the context of the connection, which ends with it. Button, form and dialog
        // are still checked inside, because another handler of the same click could free them
        // first.
        QPointer<TControl> button = ControlOfView(b);
        QPointer<TControl> f = form;
        QPointer<QDialog> d = dialog;
        QObject::connect(b, &QPushButton::clicked, dialog, [button, f, d] {
            if (!button || !f || !d) return;
            // Read at the moment of the click and not when the button is wired, so a script may
            // set it late. 0 stands for no result and leaves the window open.
            const int mr = GetPropValue(button, QStringLiteral("ModalResult")).toInt();
            if (mr == 0) return;
            // The order matters: the typed values must be in the controls and the result in the
            // form before done, which emits finished and lets ShowModal continue.
            syncFromViews(d);
            SetPropValue(f, QStringLiteral("ModalResult"), mr);
            d->done(mr);
        });
    }
}

QDialog* formView(TControl* form)
{
    // A reference into the hash, so the dialog assigned below is remembered there for the next
    // showing. A dialog deleted in the meantime has left a null pointer and is built again.
    QPointer<QDialog>& view = formViews()[form];
    if (!view) {
        view = qobject_cast<QDialog*>(CreateControlView(form, TViewMode::Run, nullptr));
        // A view that is no QDialog could neither run modally nor report a result, so such a form
        // is refused with an error.
        if (!view) throw Exception(QStringLiteral("%1 cannot be shown").arg(form->ClassName()));
        // When destroyed is emitted, the form's own part has already been torn down. The handler
        // therefore uses the pointer as a key and does not dereference it.
        QObject::connect(form, &QObject::destroyed, [form] { formViews().remove(form); });
        QPointer<TControl> f = form;
        // Closing the window hides the form (its Visible follows).
        QObject::connect(view.data(), &QDialog::finished, form, [f] {
            // The test for Visible stops a circle between form and window: a form that is already
            // hidden is not hidden again.
            if (f && f->Visible()) f->SetVisible(false);
        });
    }
    // Set on each call and not just when the window is built, since a script may rename the form
    // between two showings.
    view->setObjectName(form->Name());
    wireButtons(view, form);
    return view;
}

// Holds a component a script made without an owner: when the script no longer
// refers to it, it is freed, except a window still shown, which is freed when
// it is closed.
struct RuntimeComponent {
    QPointer<TComponent> c;
    ~RuntimeComponent()
    {
        // The cases go in order: a component already freed needs nothing, one placed on a parent
        // is left to it, a form still on screen waits for its window to close, and the rest is
        // deleted at once.
        if (!c) return;
        auto* ctl = qobject_cast<TControl*>(c.data());
        if (ctl && ctl->Parent()) return;  // freed with its parent
        if (isRuntimeForm(c)) {
            QDialog* view = formViews().value(c);
            if (view && view->isVisible()) {
                // Held by QPointer because Free may delete the form while its window is open.
                // deleteLater puts the deletion off until control is back in the event loop, as
                // this handler runs inside the dialog's own finished signal.
                QPointer<TComponent> form = c;
                QObject::connect(view, &QDialog::finished, view, [form] {
                    if (form) form->deleteLater();
                });
                return;
            }
        }
        delete c.data();
    }
};

class ComponentObject : public ScriptHostObject {
public:
    // A holder is given for a component that a script made without an owner. Adapters from
    // ScriptObjectFor carry none, so a reference obtained through Components or Parent does not
    // keep the component alive; that depends on the adapter ScriptCreateObject returned.
    explicit ComponentObject(TComponent* c, std::shared_ptr<RuntimeComponent> holder = nullptr)
        : c_(c), class_(c->ClassName()), holder_(std::move(holder)) {}
    QString className() const override { return class_; }
    bool isAlive() const override { return !c_.isNull(); }
    // Only what a script made is freed by it; the windows' own components stay.
    void free() override
    {
        // Deleting clears c_ and also the QPointer in the holder, so the component is not deleted
        // a second time when the adapter goes.
        if (c_ && c_->property("qelorScriptMade").toBool()) delete c_.data();
    }
    TComponent* component() const { return c_.data(); }

    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        TComponent& c = comp();
        auto* ctl = qobject_cast<TControl*>(&c);
        const QString& n = p.name;
        // Fixed members come first and the rest goes to the component's own properties. Caption
        // and Text lie in between: a class that has the property is served by it, and a control
        // without it falls back to Caption(), so a script may use either word.
        if (is(n, "Name")) v = c.Name();
        else if (is(n, "Owner")) v = ScriptObjectVariant(ScriptObjectFor(c.Owner()));
        else if (is(n, "ComponentCount")) v = c.ComponentCount();
        else if (is(n, "Components")) v = ScriptObjectVariant(ScriptObjectFor(component(index.value(0).toInt())));
        else if (ctl && (is(n, "Caption") || is(n, "Text")) && !c.FindProp(n)) v = ctl->Caption();
        else if (ctl && is(n, "Parent")) v = ScriptObjectVariant(ScriptObjectFor(ctl->Parent()));
        else if (ctl && is(n, "ControlCount")) v = ctl->ControlCount();
        else if (ctl && is(n, "Controls")) v = ScriptObjectVariant(ScriptObjectFor(control(*ctl, index.value(0).toInt())));
        else v = toScriptValue(&c, GetPropValue(&c, n));
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        TComponent& c = comp();
        auto* ctl = qobject_cast<TControl*>(&c);
        const QString& n = p.name;
        // The same fallback as in getProperty, so a text that was set can be read back. Parent has
        // to be tested before object references are refused, as it is the one object value
        // accepted here.
        if (ctl && (is(n, "Caption") || is(n, "Text")) && !c.FindProp(n)) ctl->SetCaption(v.toString());
        else if (is(n, "Name")) c.SetName(v.toString());
        else if (ctl && is(n, "Parent")) ctl->SetParent(controlOf(v));
        else if (v.metaType() == QMetaType::fromType<ScriptObjectRef>()) return false;
        else SetPropValue(&c, n, v.metaType().id() == QMetaType::ULongLong ? QVariant(uint(v.toULongLong())) : v);
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        TComponent& c = comp();
        auto* ctl = qobject_cast<TControl*>(&c);
        const QString& n = m.name;
        if (is(n, "FindComponent")) {
            result = ScriptObjectVariant(ScriptObjectFor(c.FindComponent(args.value(0).toString())));
        } else if (is(n, "Click")) {
            // The click is left to the handler installed from outside and is not played on a view.
            // Without a handler the call succeeds and does nothing.
            if (ScriptComponentClickHandler) ScriptComponentClickHandler(&c);
        } else if (ctl && isRuntimeForm(&c) && is(n, "ShowModal")) {
            QDialog* view = formView(ctl);
            // Cleared first, or the result of an earlier showing would be taken for the result of
            // this one.
            SetPropValue(ctl, QStringLiteral("ModalResult"), 0);
            const int r = Dialogs().showModal(*view);
            // Script code can run while the window is open and may free the form, so c_ is tested
            // again before ctl is used.
            if (c_) {
                syncFromViews(view);
                // A result stored in the form, by a button or by the script, comes before the
                // dialog's own code: with a ModalResult of 6 the call returns 6 whatever r is. r
                // is used when the form holds 0.
                const int mr = GetPropValue(ctl, QStringLiteral("ModalResult")).toInt();
                result = mr ? mr : r;
                if (ctl->Visible()) ctl->SetVisible(false);
            } else {
                result = r;
            }
        } else if (ctl && isRuntimeForm(&c) && is(n, "Close")) {
            // value() looks the window up without adding an entry, so closing a form that has no
            // window just hides it.
            if (QDialog* view = formViews().value(ctl)) {
                syncFromViews(view);
                const int mr = GetPropValue(ctl, QStringLiteral("ModalResult")).toInt();
                view->done(mr ? mr : 2);  // mrCancel
            }
            ctl->SetVisible(false);
        } else if (ctl && is(n, "Show")) {
            // For a form made by a script, this builds the window if it has none yet. Other
            // controls just change their visible state.
            if (isRuntimeForm(&c)) formView(ctl)->raise();
            ctl->SetVisible(true);
        } else if (ctl && is(n, "Hide")) {
            ctl->SetVisible(false);
        } else if (ctl && is(n, "BringToFront")) {
            ctl->BringToFront();
        } else if (ctl && is(n, "SendToBack")) {
            ctl->SendToBack();
        } else if (ctl && is(n, "SetBounds")) {
            ctl->SetBounds(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toInt(), args.value(3).toInt());
        } else if (ctl && is(n, "Clear")) {
            // A control with an Items property has its list emptied; another one has its caption
            // set to an empty text.
            if (c.FindProp(QStringLiteral("Items"))) SubObject<TStrings>(ctl, QStringLiteral("Items"))->Clear();
            else ctl->SetCaption(QString());
        } else if (ctl && (is(n, "Refresh") || is(n, "Repaint") || is(n, "SetFocus") || is(n, "SelectAll"))) {
            // The views repaint themselves and own the focus.
        } else if (ctl && (is(n, "Focused") || is(n, "CanFocus"))) {
            // The first half of the expression holds for CanFocus alone, so Focused gives False
            // for each control of the component model. CanFocus is true for a control that is
            // visible and enabled.
            result = is(n, "CanFocus") && ctl->Visible() && ctl->Enabled();
        } else {
            return false;
        }
        return true;
    }

private:
    TComponent& comp() const
    {
        if (c_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return *c_;
    }
    TComponent* component(int i) const
    {
        if (i < 0 || i >= c_->ComponentCount()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
        return c_->Components(i);
    }
    static TControl* control(TControl& c, int i)
    {
        if (i < 0 || i >= c.ControlCount()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
        return c.Controls(i);
    }
    static TControl* controlOf(const QVariant& v)
    {
        const ScriptObjectRef ref = ScriptObjectFromVariant(v);
        // nil is allowed and leaves the control without a parent. An adapter of another kind, or
        // one whose component is gone or is not a control, raises the error below.
        if (!ref) return nullptr;
        auto* obj = dynamic_cast<ComponentObject*>(ref.get());
        auto* parent = obj ? qobject_cast<TControl*>(obj->component()) : nullptr;
        if (!parent) throw Exception(QStringLiteral("Invalid property value"));
        return parent;
    }
    QPointer<TComponent> c_;
    QString class_;
    std::shared_ptr<RuntimeComponent> holder_;
};

// ------------------------------------------------------------------ Qt widgets and actions

class QtObject : public ScriptHostObject {
public:
    // The caller settles the class name, so the class a script sees need not follow the Qt type.
    QtObject(QObject* o, QString cls) : o_(o), class_(std::move(cls)) {}
    QString className() const override { return class_; }
    bool isAlive() const override { return !o_.isNull(); }

    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& v) override
    {
        QObject* o = obj();
        const QString& n = p.name;
        auto* w = qobject_cast<QWidget*>(o);
        // Set for an action and, through menuAction, for a QMenu, and asked before the widget
        // below. A QMenu is a widget too, but its own visible and enabled states are those of the
        // popup, not of the menu item.
        auto* a = actionOf(o);
        // Branches that need a certain Qt type test for it, so a name that does not fit the object
        // ends in false. Visible asks isHidden and not isVisible: a control on a tab page behind
        // another is not visible at the moment, yet nobody hid it, and it reads True.
        if (is(n, "Name")) v = o->objectName();
        else if (is(n, "Tag")) v = o->property("Tag").toInt();
        else if (is(n, "Owner")) v = ScriptObjectVariant(ScriptObjectFor(windowOf(o)));
        else if (is(n, "Caption")) v = caption(o);
        else if (is(n, "Text")) v = text(o);
        else if (is(n, "Enabled")) v = a ? a->isEnabled() : w ? w->isEnabled() : false;
        else if (is(n, "Visible")) v = a ? a->isVisible() : w ? !w->isHidden() : false;
        else if (is(n, "Checked") || is(n, "Down")) v = a ? a->isChecked() : qobject_cast<QAbstractButton*>(o) ? qobject_cast<QAbstractButton*>(o)->isChecked() : false;
        else if (is(n, "Hint")) v = a ? a->toolTip() : w ? w->toolTip() : QString();
        else if (is(n, "Color") && w) v = tcolorOf(w->palette().color(w->backgroundRole()));
        else if (is(n, "Left") && w) v = w->x();
        else if (is(n, "Top") && w) v = w->y();
        else if (is(n, "Width") && w) v = w->width();
        else if (is(n, "Height") && w) v = w->height();
        else if (is(n, "Count") && qobject_cast<QMenu*>(o)) v = int(qobject_cast<QMenu*>(o)->actions().size());
        else if (is(n, "Items") && qobject_cast<QMenu*>(o)) v = ScriptObjectVariant(menuItem(qobject_cast<QMenu*>(o), index.value(0).toInt()));
        else if (is(n, "ActivePageIndex") && qobject_cast<QTabWidget*>(o)) v = qobject_cast<QTabWidget*>(o)->currentIndex();
        else if (is(n, "PageCount") && qobject_cast<QTabWidget*>(o)) v = qobject_cast<QTabWidget*>(o)->count();
        else if (is(n, "SimpleText") && qobject_cast<QStatusBar*>(o)) v = qobject_cast<QStatusBar*>(o)->currentMessage();
        else if (is(n, "ItemIndex") && qobject_cast<QComboBox*>(o)) v = qobject_cast<QComboBox*>(o)->currentIndex();
        else if (is(n, "ReadOnly") && qobject_cast<QLineEdit*>(o)) v = qobject_cast<QLineEdit*>(o)->isReadOnly();
        else if (is(n, "Position") && qobject_cast<QProgressBar*>(o)) v = qobject_cast<QProgressBar*>(o)->value();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        QObject* o = obj();
        const QString& n = p.name;
        auto* w = qobject_cast<QWidget*>(o);
        auto* a = actionOf(o);
        if (is(n, "Tag")) o->setProperty("Tag", v.toInt());
        else if (is(n, "Caption")) setCaption(o, v.toString());
        else if (is(n, "Text")) setText(o, v.toString());
        else if (is(n, "Enabled") && a) a->setEnabled(v.toBool());
        else if (is(n, "Enabled") && w) w->setEnabled(v.toBool());
        else if (is(n, "Visible") && a) a->setVisible(v.toBool());
        else if (is(n, "Visible") && w) w->setVisible(v.toBool());
        else if ((is(n, "Checked") || is(n, "Down")) && a) {
            // A QAction reports itself checked just when it is checkable, so this must come first.
            // The item stays checkable when the script sets Checked to False.
            a->setCheckable(true);
            a->setChecked(v.toBool());
        } else if ((is(n, "Checked") || is(n, "Down")) && qobject_cast<QAbstractButton*>(o)) {
            qobject_cast<QAbstractButton*>(o)->setChecked(v.toBool());
        } else if (is(n, "Hint") && a) a->setToolTip(v.toString());
        else if (is(n, "Hint") && w) w->setToolTip(v.toString());
        else if (is(n, "Color") && w) {
            // getProperty reads the same palette role, so the colour reads back as set. Without
            // the automatic fill a child widget can let its parent's background show through. Red
            // is the lowest byte of a script colour, so 255 paints pure red.
            QPalette pal = w->palette();
            pal.setColor(w->backgroundRole(), qcolorOf(v.toLongLong()));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        } else if (is(n, "Left") && w) w->move(v.toInt(), w->y());
        else if (is(n, "Top") && w) w->move(w->x(), v.toInt());
        else if (is(n, "Width") && w) w->resize(v.toInt(), w->height());
        else if (is(n, "Height") && w) w->resize(w->width(), v.toInt());
        else if (is(n, "ActivePageIndex") && qobject_cast<QTabWidget*>(o)) qobject_cast<QTabWidget*>(o)->setCurrentIndex(v.toInt());
        else if (is(n, "SimpleText") && qobject_cast<QStatusBar*>(o)) qobject_cast<QStatusBar*>(o)->showMessage(v.toString());
        else if (is(n, "ItemIndex") && qobject_cast<QComboBox*>(o)) qobject_cast<QComboBox*>(o)->setCurrentIndex(v.toInt());
        else if (is(n, "ReadOnly") && qobject_cast<QLineEdit*>(o)) qobject_cast<QLineEdit*>(o)->setReadOnly(v.toBool());
        else if (is(n, "Position") && qobject_cast<QProgressBar*>(o)) qobject_cast<QProgressBar*>(o)->setValue(v.toInt());
        else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        QObject* o = obj();
        const QString& n = m.name;
        auto* w = qobject_cast<QWidget*>(o);
        auto* a = actionOf(o);
        if (is(n, "Click")) {
            // trigger and click act like the user's own click, so a disabled item or button does
            // not react. An object that is neither accepts the call without effect.
            if (a) a->trigger();
            else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->click();
        } else if (is(n, "Show") && w) w->show();
        else if (is(n, "Hide") && w) w->hide();
        else if (is(n, "Close") && w) w->close();
        else if (is(n, "SetFocus") && w) w->setFocus();
        else if (is(n, "Focused") && w) result = w->hasFocus();
        else if (is(n, "CanFocus") && w) result = w->isEnabled() && !w->isHidden();
        else if ((is(n, "Refresh") || is(n, "Repaint")) && w) w->update();
        else if (is(n, "BringToFront") && w) w->raise();
        else if (is(n, "SendToBack") && w) w->lower();
        else if (is(n, "SetBounds") && w) w->setGeometry(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toInt(), args.value(3).toInt());
        else if (is(n, "FindComponent")) result = ScriptObjectVariant(ScriptObjectFor(o->findChild<QObject*>(args.value(0).toString())));
        else return false;
        return true;
    }

private:
    QObject* obj() const
    {
        if (o_.isNull()) throw Exception(QStringLiteral("Access to a freed object"));
        return o_.data();
    }
    // The window a control or menu item belongs to.
    static QObject* windowOf(QObject* o)
    {
        // Starts at the parent, so a window reports the window that owns it, or nil. Menus count
        // as windows in Qt because they are popups; they are passed over, or the Owner of a menu
        // item would be its menu.
        for (QObject* p = o->parent(); p; p = p->parent()) {
            auto* w = qobject_cast<QWidget*>(p);
            if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) return w;
        }
        return nullptr;
    }
    static QAction* actionOf(QObject* o)
    {
        if (auto* a = qobject_cast<QAction*>(o)) return a;
        // The menuAction is the entry that stands for the menu in its parent menu or menu bar; it
        // carries the title and the enabled and visible states.
        if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
        return nullptr;
    }
    static ScriptObjectRef menuItem(QMenu* m, int i)
    {
        // The index runs over the menu's whole action list, separators and hidden items included,
        // which is the same list that Count measures.
        const auto actions = m->actions();
        if (i < 0 || i >= actions.size()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
        QAction* a = actions[i];
        // An item with a submenu is handed out as the QMenu, so that Count and Items work on it in
        // turn. Wrapping the action would end the walk at this level.
        if (a->menu()) return ScriptObjectFor(a->menu());
        return std::make_shared<QtObject>(a, QStringLiteral("TMenuItem"));
    }
    static QString caption(QObject* o)
    {
        // The window title exists for each widget and therefore stands last; placed earlier, it
        // would hide the texts of labels and buttons.
        if (auto* a = actionOf(o)) return a->text();
        if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
        if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
        if (auto* w = qobject_cast<QWidget*>(o)) return w->windowTitle();
        return QString();
    }
    static void setCaption(QObject* o, const QString& s)
    {
        // Tests the types in the same order as caption, so the text written is the text read back.
        // A new type has to be added to both.
        if (auto* a = actionOf(o)) a->setText(s);
        else if (auto* l = qobject_cast<QLabel*>(o)) l->setText(s);
        else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(s);
        else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(s);
        else if (auto* e = qobject_cast<QLineEdit*>(o)) e->setText(s);
        else if (auto* w = qobject_cast<QWidget*>(o)) w->setWindowTitle(s);
    }
    static QString text(QObject* o)
    {
        // Memos and combo boxes go before caption, which would give their window title. For the
        // other types Text and Caption are the same text.
        if (auto* e = qobject_cast<QPlainTextEdit*>(o)) return e->toPlainText();
        if (auto* e = qobject_cast<QTextEdit*>(o)) return e->toPlainText();
        if (auto* c = qobject_cast<QComboBox*>(o)) return c->currentText();
        return caption(o);
    }
    static void setText(QObject* o, const QString& s)
    {
        // A combo box that is not editable takes a text just when one of its entries matches;
        // setCurrentText then selects that entry and otherwise changes nothing.
        if (auto* e = qobject_cast<QPlainTextEdit*>(o)) e->setPlainText(s);
        else if (auto* e = qobject_cast<QTextEdit*>(o)) e->setPlainText(s);
        else if (auto* c = qobject_cast<QComboBox*>(o)) c->setCurrentText(s);
        else setCaption(o, s);
    }
    QPointer<QObject> o_;
    QString class_;
};

class ApplicationObject : public ScriptHostObject {
public:
    QString className() const override { return QStringLiteral("TApplication"); }
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        if (is(p.name, "Title")) v = QGuiApplication::applicationDisplayName();
        else if (is(p.name, "ExeName")) v = QCoreApplication::applicationFilePath();
        else if (is(p.name, "MainForm")) v = ScriptObjectVariant(ScriptObjectFor(MainFormWidget()));
        else if (is(p.name, "Name")) v = QString();
        else return false;
        return true;
    }
    bool setProperty(const ScriptProperty& p, const QVariantList&, const QVariant& v) override
    {
        if (!is(p.name, "Title")) return false;
        // The display name belongs to the whole process, so the change outlasts the script that
        // made it.
        QGuiApplication::setApplicationDisplayName(v.toString());
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        // Pending events run before this returns, and their handlers may change or free objects
        // the script refers to. Missing MessageBox arguments read as empty texts and as flags of
        // 0.
        if (is(m.name, "ProcessMessages")) QCoreApplication::processEvents();
        else if (is(m.name, "MessageBox")) result = ::MessageBox(args.value(0).toString(), args.value(1).toString(), unsigned(args.value(2).toInt()));
        else return false;
        return true;
    }
};

// The class a Qt object of a window stands for. Names first (the controls are
// named after their classes: SpeedButton..., BitBtn..., TabSheet...), then the
// Qt class.
QString qtClassName(const QObject* o)
{
    const QString name = o->objectName();
    // A matching prefix wins over the Qt class and ignores case and whatever follows: a push
    // button named speedbutton12 reports TSpeedButton and not TButton.
    static const std::pair<const char*, const char*> prefixes[] = {
        {"SpeedButton", "TSpeedButton"}, {"BitBtn", "TBitBtn"},     {"ToolButton", "TToolButton"},
        {"TabSheet", "TTabSheet"},       {"WebBrowser", "TWebBrowser"}, {"DBNavigator", "TDBNavigator"},
        {"CoolBar", "TCoolBar"},         {"ActionList", "TActionList"}};
    for (const auto& p : prefixes)
        if (name.startsWith(QLatin1String(p.first), Qt::CaseInsensitive)) return QString::fromLatin1(p.second);
    if (qobject_cast<const QAction*>(o)) return QStringLiteral("TMenuItem");
    // Has to come before the window test, because a QMenu is a popup window and would come out as
    // TForm there.
    if (qobject_cast<const QMenu*>(o)) return QStringLiteral("TMenuItem");
    if (qobject_cast<const QMenuBar*>(o)) return QStringLiteral("TMainMenu");
    if (auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow()) return QStringLiteral("TForm");
    if (qobject_cast<const QTreeView*>(o)) return QStringLiteral("TTreeView");
    if (qobject_cast<const QTabWidget*>(o)) return QStringLiteral("TPageControl");
    if (qobject_cast<const QStatusBar*>(o)) return QStringLiteral("TStatusBar");
    if (qobject_cast<const QToolBar*>(o)) return QStringLiteral("TToolBar");
    if (qobject_cast<const QSplitter*>(o)) return QStringLiteral("TSplitter");
    if (qobject_cast<const QLabel*>(o)) return QStringLiteral("TLabel");
    if (qobject_cast<const QLineEdit*>(o)) return QStringLiteral("TEdit");
    if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o)) return QStringLiteral("TMemo");
    if (qobject_cast<const QComboBox*>(o)) return QStringLiteral("TComboBox");
    if (qobject_cast<const QCheckBox*>(o)) return QStringLiteral("TCheckBox");
    if (qobject_cast<const QRadioButton*>(o)) return QStringLiteral("TRadioButton");
    if (qobject_cast<const QPushButton*>(o)) return QStringLiteral("TButton");
    if (qobject_cast<const QToolButton*>(o)) return QStringLiteral("TSpeedButton");
    if (qobject_cast<const QListWidget*>(o)) return QStringLiteral("TListBox");
    if (qobject_cast<const QProgressBar*>(o)) return QStringLiteral("TProgressBar");
    if (qobject_cast<const QGroupBox*>(o)) return QStringLiteral("TGroupBox");
    if (qobject_cast<const QScrollArea*>(o)) return QStringLiteral("TScrollBox");
    // Compared by exact class name, since a qobject_cast to QWidget would accept each remaining
    // widget and call it a panel. What is left gets an empty name, for which ScriptObjectFor gives
    // no adapter.
    const QByteArray qt = o->metaObject()->className();
    if (qt == "QWidget" || qt == "QFrame") return QStringLiteral("TPanel");
    return QString();
}

void collectQtComponents(QObject* parent, QObject* root, QList<QObject*>& out)
{
    // Walks depth first, so a control is listed before the controls it holds.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Windows of their own (tool windows owned by this one) and what they hold are not this window's.
        if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
        // Qt's own helpers ("qt_...") get no name, but what they hold does
        // (the pages of a tab widget sit in its internal stack).
        const bool helper = child->objectName().startsWith(QLatin1String("qt_"));
        // A menu stands for its own menu item.
        auto* a = qobject_cast<QAction*>(child);
        // Without the last test a submenu would be listed twice, once as a QMenu and once as its
        // action. An object left out here, for example one without a name, is still searched by
        // the recursion below.
        if (!helper && !child->objectName().isEmpty() && !(a && a->menu())) out << child;
        collectQtComponents(child, root, out);
    }
}

} // namespace

QString ScriptClassNameOf(const QObject* o)
{
    if (!o) return QString();
    // Lets an object carry its script class as a property. A value that is set is final, and none
    // of the type tests below runs.
    const QVariant own = o->property("scriptClass");
    if (own.isValid()) return own.toString();
    if (auto* c = qobject_cast<const TPersistent*>(o)) return c->ClassName();
    // Descendants stand before their bases. qobject_cast also accepts a TADOQuery as a
    // TCustomADODataSet and as a TDataSet, so in the reverse order a query would report a base
    // class.
    if (qobject_cast<const TADOQuery*>(o)) return QStringLiteral("TADOQuery");
    if (qobject_cast<const TADOTable*>(o)) return QStringLiteral("TADOTable");
    if (qobject_cast<const TADODataSet*>(o)) return QStringLiteral("TADODataSet");
    if (qobject_cast<const TCustomADODataSet*>(o)) return QStringLiteral("TCustomADODataSet");
    if (qobject_cast<const TDataSet*>(o)) return QStringLiteral("TDataSet");
    if (qobject_cast<const TADOConnection*>(o)) return QStringLiteral("TADOConnection");
    if (qobject_cast<const TADOCommand*>(o)) return QStringLiteral("TADOCommand");
    if (qobject_cast<const TDataSource*>(o)) return QStringLiteral("TDataSource");
    return qtClassName(o);
}

bool IsScriptExcludedClass(const QString& className)
{
    // Entries must be written in upper case, because the name is raised to upper case before it is
    // compared.
    static const QStringList excluded = {
        "TWEBBROWSER", "TDBNAVIGATOR", "TACTIONLIST", "TEDITCUT", "TEDITCOPY", "TEDITPASTE", "TEDITSELECTALL",
        "TEDITUNDO", "TEDITDELETE", "TACTION", "TSKINDATA", "TXPMANIFEST", "TDBCTRLGRID", "TSYNEDIT",
        "TSYNCOMPLETIONPROPOSAL", "TSYNPASSYN", "TMASKEDIT", "TCHECKLISTBOX", "TSTATICTEXT", "TCONTROLBAR",
        "TDBIMAGEEX", "TDBGRIDEH", "TPRINTDBGRIDEH", "TOLECONTAINER"};
    return excluded.contains(className.toUpper());
}

bool IsEligibleScriptComponent(const ScriptRegistry& registry, const QObject* object, const QString& className)
{
    if (!object || className.isEmpty() || IsScriptExcludedClass(className)) return false;
    // A class unknown to the registry has no members a script could use, so its components are
    // refused as well.
    if (!registry.findClass(className)) return false;
    // Windows (the class TForm or a descendant) are never a window's components.
    if (registry.inheritsFrom(className, QStringLiteral("TCustomForm"))) return false;
    if (auto* w = qobject_cast<const QWidget*>(object); w && w->isWindow() && !qobject_cast<const QMenu*>(w)) return false;
    // Component-model objects are asked through Name(), other objects through objectName(). An
    // object without a name could not be addressed by a script and is refused.
    const QString name = qobject_cast<const TComponent*>(object) ? static_cast<const TComponent*>(object)->Name() : object->objectName();
    return !name.isEmpty();
}

QList<QObject*> ScriptWindowComponents(QObject* window)
{
    QList<QObject*> out;
    if (!window) return out;
    // A component-model window lists the components it owns, one level deep; a Qt window is
    // searched through its whole tree, as its controls sit inside other widgets. Neither list is
    // filtered by class, which is the separate job of IsEligibleScriptComponent.
    if (auto* c = qobject_cast<TComponent*>(window)) {
        for (int i = 0; i < c->ComponentCount(); ++i) out << c->Components(i);
        return out;
    }
    collectQtComponents(window, window, out);
    return out;
}

void NumberScriptHostMembers(ScriptClass& cls)
{
    // The id is the base plus the member's place in the table: Eof is entry 28, so it gets
    // 0x4D00001C. Members outside the table keep the id they had, and memberOf then goes by their
    // name.
    for (ScriptProperty& p : cls.properties)
        if (const Member m = memberNamed(p.name); m != Member::Unknown) p.id = kMemberIdBase + int(m);
    for (ScriptMethod& m : cls.methods)
        if (const Member k = memberNamed(m.name); k != Member::Unknown) m.id = kMemberIdBase + int(k);
}

TField* ScriptFieldOf(const ScriptObjectRef& object)
{
    // A null reference passes the cast as null. With the data set gone the result is nullptr; with
    // the data set alive but the field missing after a reopen, live() throws, so a caller has to
    // expect both.
    auto* f = dynamic_cast<FieldObject*>(object.get());
    return f && f->isAlive() ? f->live() : nullptr;
}

ScriptObjectRef ScriptDataSetObject(TDataSet* dataSet)
{
    // Each call makes a new adapter with an empty field cache, so two adapters of one data set
    // hand out different field adapters for the same field. The data set is not owned.
    if (!dataSet) return nullptr;
    return std::make_shared<DataSetObject>(dataSet);
}

ScriptObjectRef ScriptApplicationObject()
{
    // A single adapter serves the whole run. It wraps no object and keeps no state, so it can be
    // shared by all callers.
    static ScriptObjectRef app = std::make_shared<ApplicationObject>();
    return app;
}

ScriptObjectRef ScriptObjectFor(QObject* o)
{
    if (!o) return nullptr;
    // The data classes are tested first to get their own adapters, then components, and plain Qt
    // objects last. None of the adapters made here owns its object. A null object or one without a
    // script class gives nil.
    if (auto* ds = qobject_cast<TDataSet*>(o)) return ScriptDataSetObject(ds);
    if (auto* c = qobject_cast<TADOConnection*>(o)) return std::make_shared<ConnectionObject>(c);
    if (auto* c = qobject_cast<TADOCommand*>(o)) return std::make_shared<CommandObject>(c);
    if (auto* s = qobject_cast<TDataSource*>(o)) return std::make_shared<DataSourceObject>(s);
    if (auto* c = qobject_cast<TComponent*>(o)) return std::make_shared<ComponentObject>(c);
    const QString cls = ScriptClassNameOf(o);
    if (cls.isEmpty()) return nullptr;
    return std::make_shared<QtObject>(o, cls);
}

ScriptObjectRef ScriptCreateObject(const QString& className, const ScriptObjectRef& owner)
{
    // The script's spelling is matched without regard to case, and CreateComponent receives the
    // spelling from this table.
    static const char* const controls[] = {"TForm", "TButton", "TLabel", "TEdit", "TMemo", "TComboBox", "TCheckBox", "TPanel"};
    for (const char* cls : controls) {
        if (!is(className, cls)) continue;
        // An owner that is not a component adapter, a data set for example, counts as no owner,
        // and the component is then held by the script.
        auto* ownerObject = dynamic_cast<ComponentObject*>(owner.get());
        TComponent* ownerComponent = ownerObject ? ownerObject->component() : nullptr;
        // A window is never owned by a control; Application (or nil) leaves it to the script.
        if (is(className, "TForm")) ownerComponent = nullptr;
        TComponent* c = CreateComponent(QString::fromLatin1(cls), ownerComponent);
        if (!c) throw Exception(QStringLiteral("Class %1 not found").arg(className));
        // This mark is what lets Free delete the component and isRuntimeForm recognise the window,
        // so it has to be set before the adapter is handed out.
        c->setProperty("qelorScriptMade", true);
        std::shared_ptr<RuntimeComponent> holder;
        // Decides who frees the component: an owner component takes it along with itself, and
        // without an owner the holder frees it when the adapter goes. A holder beside an owner
        // would free the component too early.
        if (!ownerComponent) {
            holder = std::make_shared<RuntimeComponent>();
            holder->c = c;
        }
        return std::make_shared<ComponentObject>(c, std::move(holder));
    }
    // The owner argument is not used for these three. The adapter holds the object itself and
    // frees it on Free or with the last reference.
    if (is(className, "TADOQuery")) return std::make_shared<DataSetObject>(std::make_unique<TADOQuery>());
    if (is(className, "TADODataSet")) return std::make_shared<DataSetObject>(std::make_unique<TADODataSet>());
    if (is(className, "TADOCommand")) return std::make_shared<CommandObject>(std::make_unique<TADOCommand>());
    // Tells the caller that this class is not made here, which is no error; a listed control that
    // cannot be created throws instead.
    return nullptr;
}
