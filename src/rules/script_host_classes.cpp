// The classes of the imported units as the compiler sees them. The adapters in
// script_host_objects.cpp answer the members by name.
#include "rules/script_host_objects.h"
#include "rules/script_host_library.h"

#include "platform/text/text.h"

#include <vector>

namespace {

using Cls = ScriptClass;

// The classes registered by the call in progress, numbered at its end.
std::vector<Cls*>* g_registered = nullptr;

// Adds a class under its ancestor's name and returns it, so that callers can chain members onto
// it. The pointer collected here is used again at the end of RegisterScriptHostClasses, after many
// more addClass calls, so the registry must not move its classes as it grows.
Cls& shell(ScriptRegistry& r, const char* name, const char* ancestor)
{
    Cls& c = r.addClass(QString::fromLatin1(name), QString::fromLatin1(ancestor));
    if (g_registered) g_registered->push_back(&c);
    return c;
}

// A window or control class a script can make at run time on the component
// model ("TButton.Create(Form)").
Cls& runtimeCreatable(Cls& c)
{
    // The declaration lets the compiler accept the constructor call; the create callback set below
    // makes the object when the script runs. A creatable class gets both.
    c.method("constructor Create(AOwner: TComponent)");
    const QString name = c.name;
    // The name is captured by value, as the callback outlives this function. args.value(0) yields
    // an invalid variant when no argument arrived, instead of reading past the list.
    c.create = [name](const ScriptMethod&, const QVariantList& args) {
        return ScriptCreateObject(name, ScriptObjectFromVariant(args.value(0)));
    };
    return c;
}

void shells(ScriptRegistry& r, std::initializer_list<const char*> names, const char* ancestor)
{
    for (const char* n : names) shell(r, n, ancestor);
}

void baseClasses(ScriptRegistry& r)
{
    // Controls, menu items, fields and datasets below descend from TComponent, so Name, Tag and
    // Owner are declared once for them. The indexed Components pairs with ComponentCount.
    Cls& c = shell(r, "TComponent", "TPersistent");
    c.property("Name", "String")
        .property("Tag", "Integer")
        .property("Owner", "TComponent", true)
        .property("ComponentCount", "Integer", true)
        .indexedProperty("Components", "TComponent", {"Integer"}, false, true)
        .method("function FindComponent(const AName: String): TComponent");
}

// Classes added by the RegisterScriptLibrary functions do not pass through shell, so they are not
// in the list that RegisterScriptHostClasses numbers at its end.
void classesUnit(ScriptRegistry& r) { RegisterScriptLibraryClasses(r); }

void graphicsUnit(ScriptRegistry& r)
{
    // The names follow Delphi's own order, where fsBold is 0 and fsStrikeOut is 3. The set type
    // below is built on this enum and names it, so it comes second.
    r.addEnum("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    r.addSet("TFontStyles", "TFontStyle");
    shell(r, "TGraphicsObject", "TPersistent");
    shell(r, "TFont", "TGraphicsObject")
        .property("Name", "String")
        .property("Size", "Integer")
        .property("Color", "TColor")
        .property("Style", "TFontStyles");
    shell(r, "TPen", "TGraphicsObject").property("Color", "TColor").property("Width", "Integer");
    shell(r, "TBrush", "TGraphicsObject").property("Color", "TColor");
    RegisterScriptLibraryGraphics(r);
}

void controlsUnit(ScriptRegistry& r)
{
    r.addEnum("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    // Delphi keeps Caption, Text, Color and Font protected at this level. Declared here they reach
    // the descendants by inheritance, so TButton gets Caption through TButtonControl and
    // TWinControl. Parent names TWinControl before it is registered below, which is possible
    // because types are given as text.
    shell(r, "TControl", "TComponent")
        .property("Left", "Integer")
        .property("Top", "Integer")
        .property("Width", "Integer")
        .property("Height", "Integer")
        .property("Caption", "String")
        .property("Text", "String")
        .property("Enabled", "Boolean")
        .property("Visible", "Boolean")
        .property("Color", "TColor")
        .property("Hint", "String")
        .property("ShowHint", "Boolean")
        .property("Font", "TFont", true)
        .property("Parent", "TWinControl")
        .method("procedure Show")
        .method("procedure Hide")
        .method("procedure Refresh")
        .method("procedure Repaint")
        .method("procedure BringToFront")
        .method("procedure SendToBack")
        .method("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)");
    // Focus, tab order and child controls start here. Classes under TGraphicControl, such as
    // TLabel and TSpeedButton, branch off at TControl and so have no SetFocus or Controls.
    shell(r, "TWinControl", "TControl")
        .property("TabOrder", "Integer")
        .property("TabStop", "Boolean")
        .property("ControlCount", "Integer", true)
        .indexedProperty("Controls", "TControl", {"Integer"}, false, true)
        .method("procedure SetFocus")
        .method("function Focused: Boolean")
        .method("function CanFocus: Boolean");
    shell(r, "TGraphicControl", "TControl");
    shell(r, "TCustomControl", "TWinControl");
    shell(r, "TDragObject", "TObject");
    shell(r, "TImageList", "TComponent");
}

void stdCtrlsUnit(ScriptRegistry& r)
{
    shell(r, "TGroupBox", "TCustomControl");
    // The properties are chained first and the finished class is then passed to runtimeCreatable.
    // TGroupBox above is not wrapped, so it gets no constructor here.
    runtimeCreatable(shell(r, "TLabel", "TGraphicControl").property("AutoSize", "Boolean").property("WordWrap", "Boolean"));
    // What TEdit and TMemo share sits here; TDBEdit and TRichEdit also build on this class, which
    // gives them the members without TEdit's constructor.
    shell(r, "TCustomEdit", "TWinControl")
        .property("ReadOnly", "Boolean")
        .property("MaxLength", "Integer")
        .method("procedure Clear")
        .method("procedure SelectAll");
    runtimeCreatable(shell(r, "TEdit", "TCustomEdit"));
    runtimeCreatable(shell(r, "TMemo", "TCustomEdit").property("Lines", "TStrings", true).property("WordWrap", "Boolean"));
    shell(r, "TCustomComboBox", "TWinControl")
        .property("Items", "TStrings", true)
        .property("ItemIndex", "Integer")
        .method("procedure Clear");
    runtimeCreatable(shell(r, "TComboBox", "TCustomComboBox"));
    shell(r, "TButtonControl", "TWinControl");
    runtimeCreatable(shell(r, "TButton", "TButtonControl").property("ModalResult", "Integer").method("procedure Click"));
    runtimeCreatable(shell(r, "TCheckBox", "TButtonControl").property("Checked", "Boolean"));
    shell(r, "TRadioButton", "TButtonControl").property("Checked", "Boolean");
    shell(r, "TListBox", "TWinControl")
        .property("Items", "TStrings", true)
        .property("ItemIndex", "Integer")
        .method("procedure Clear");
    shell(r, "TScrollBar", "TWinControl")
        .property("Position", "Integer")
        .property("Min", "Integer")
        .property("Max", "Integer");
}

void formsUnit(ScriptRegistry& r)
{
    shell(r, "TScrollingWinControl", "TWinControl");
    shell(r, "TScrollBox", "TScrollingWinControl");
    shell(r, "TCustomForm", "TScrollingWinControl")
        .property("ModalResult", "Integer")
        .method("procedure Close")
        .method("function ShowModal: Integer");
    runtimeCreatable(shell(r, "TForm", "TCustomForm"));
    // MessageBox takes String here, where Delphi's TApplication takes PChar, so scripts pass their
    // strings without a cast.
    shell(r, "TApplication", "TComponent")
        .property("Title", "String")
        .property("ExeName", "String", true)
        .property("MainForm", "TForm", true)
        .method("procedure ProcessMessages")
        .method("function MessageBox(const Text, Caption: String; Flags: Integer): Integer");
}

void comCtrlsUnit(ScriptRegistry& r)
{
    shell(r, "TTabSheet", "TWinControl").property("PageIndex", "Integer").property("TabVisible", "Boolean");
    // ActivePageIndex and ActivePage offer the same choice as a number and as an object; Pages
    // takes an index from 0 to PageCount - 1.
    shell(r, "TPageControl", "TWinControl")
        .property("ActivePageIndex", "Integer")
        .property("PageCount", "Integer", true)
        .indexedProperty("Pages", "TTabSheet", {"Integer"}, false, true)
        .property("ActivePage", "TTabSheet");
    shell(r, "TTabControl", "TWinControl").property("TabIndex", "Integer").property("Tabs", "TStrings", true);
    shell(r, "TStatusBar", "TWinControl").property("SimpleText", "String").property("SimplePanel", "Boolean");
    // These know only the members of TWinControl and above: a script can hide a TTreeView, but its
    // nodes are not declared here.
    shells(r, {"THeaderControl", "TTreeView", "TListView", "TToolBar", "TTrackBar", "TUpDown", "TAnimate",
               "TCoolBar", "THotKey", "TMonthCalendar"},
           "TWinControl");
    shell(r, "TRichEdit", "TCustomEdit").property("Lines", "TStrings", true);
    shell(r, "TProgressBar", "TWinControl")
        .property("Position", "Integer")
        .property("Min", "Integer")
        .property("Max", "Integer");
    // A TDateTime carries the day in its whole part and the time in the fraction, 0.75 being
    // 18:00, so Date and Time are two views of what DateTime holds together.
    shell(r, "TDateTimePicker", "TWinControl")
        .property("Date", "TDateTime")
        .property("Time", "TDateTime")
        .property("DateTime", "TDateTime");
    shell(r, "TToolButton", "TGraphicControl").property("Down", "Boolean").method("procedure Click");
}

void menusUnit(ScriptRegistry& r)
{
    shell(r, "TMenu", "TComponent");
    shell(r, "TMainMenu", "TMenu");
    shell(r, "TPopupMenu", "TMenu");
    // A menu item is a component, not a control, so Caption, Enabled, Visible and Hint have to be
    // declared again. The two flags after the index types are separate: Items passes true twice,
    // while Controls and Components pass false and then true.
    shell(r, "TMenuItem", "TComponent")
        .property("Caption", "String")
        .property("Checked", "Boolean")
        .property("Enabled", "Boolean")
        .property("Visible", "Boolean")
        .property("Hint", "String")
        .property("Count", "Integer", true)
        .indexedProperty("Items", "TMenuItem", {"Integer"}, true, true)
        .method("procedure Click");
}

void buttonsUnit(ScriptRegistry& r)
{
    shell(r, "TSpeedButton", "TGraphicControl")
        .property("Down", "Boolean")
        .property("Flat", "Boolean")
        .method("procedure Click");
    // create is set on TButton with the name "TButton" captured; TBitBtn names it as ancestor but
    // is given no callback of its own.
    shell(r, "TBitBtn", "TButton");
}

void extCtrlsUnit(ScriptRegistry& r)
{
    shells(r, {"TShape", "TPaintBox", "TBevel"}, "TGraphicControl");
    shell(r, "TImage", "TGraphicControl").property("Picture", "TPicture", true).property("Stretch", "Boolean");
    shell(r, "TTimer", "TComponent").property("Enabled", "Boolean").property("Interval", "Integer");
    runtimeCreatable(shell(r, "TPanel", "TCustomControl"));
    shell(r, "TNotebook", "TCustomControl").property("PageIndex", "Integer");
    shell(r, "THeader", "TCustomControl");
    shell(r, "TRadioGroup", "TGroupBox").property("Items", "TStrings", true).property("ItemIndex", "Integer");
    shell(r, "TSplitter", "TGraphicControl");
}

void dialogsUnits(ScriptRegistry& r)
{
    RegisterScriptLibraryDialogs(r);
}

void dbUnit(ScriptRegistry& r)
{
    // Delphi's order, with dsInactive 0, dsBrowse 1, dsEdit 2 and dsInsert 3; the State property
    // of TDataSet has this type.
    r.addEnum("TDataSetState", {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields",
                                "dsFilter", "dsNewValue", "dsOldValue", "dsCurValue", "dsBlockRead",
                                "dsInternalCalc", "dsOpening"});
    r.addEnum("TLocateOption", {"loCaseInsensitive", "loPartialKey"});
    r.addSet("TLocateOptions", "TLocateOption");

    // Delphi has LoadFromFile and SaveToFile on TBlobField. Here they stand on TField, the type
    // FieldByName returns, so a script can call them on its result without a cast.
    shell(r, "TField", "TComponent")
        .property("FieldName", "String", true)
        .property("AsString", "String")
        .property("AsInteger", "Integer")
        .property("AsFloat", "Double")
        .property("AsCurrency", "Currency")
        .property("AsBoolean", "Boolean")
        .property("AsDateTime", "TDateTime")
        .property("AsVariant", "Variant")
        .property("Value", "Variant")
        .property("Text", "String")
        .property("DisplayText", "String", true)
        .property("IsNull", "Boolean", true)
        .property("OldValue", "Variant", true)
        .property("DisplayLabel", "String")
        .property("DisplayWidth", "Integer")
        .property("Visible", "Boolean")
        .property("ReadOnly", "Boolean")
        .property("Required", "Boolean")
        .property("Size", "Integer", true)
        .property("Index", "Integer", true)
        .property("DataSet", "TDataSet", true)
        .method("procedure Clear")
        .method("procedure LoadFromFile(const FileName: String)")
        .method("procedure SaveToFile(const FileName: String)");
    // From here parents come before the classes that name them: TNumericField, then TIntegerField,
    // then TAutoIncField. These field classes add no members and serve as types.
    shells(r, {"TStringField", "TNumericField", "TBooleanField", "TDateTimeField", "TBinaryField", "TBlobField",
               "TVariantField"},
           "TField");
    shell(r, "TWideStringField", "TStringField");
    shells(r, {"TIntegerField", "TFloatField", "TBCDField", "TLargeintField"}, "TNumericField");
    shells(r, {"TSmallintField", "TWordField", "TAutoIncField"}, "TIntegerField");
    shell(r, "TCurrencyField", "TFloatField");
    shells(r, {"TDateField", "TTimeField"}, "TDateTimeField");
    shells(r, {"TBytesField", "TVarBytesField"}, "TBinaryField");
    shells(r, {"TMemoField", "TGraphicField"}, "TBlobField");

    shell(r, "TFields", "TObject")
        .property("Count", "Integer", true)
        .indexedProperty("Fields", "TField", {"Integer"}, true, true)
        .method("function FieldByName(const FieldName: String): TField")
        .method("function FindField(const FieldName: String): TField");

    // What a script uses to walk and edit rows is declared here, and the ADO datasets inherit it.
    // Requery belongs to the ADO datasets in Delphi; here a plain TDataSet variable accepts it
    // too. FieldValues is indexed by field name, not number, and Locate relies on the
    // TLocateOptions set registered above.
    shell(r, "TDataSet", "TComponent")
        .property("Active", "Boolean")
        .property("Eof", "Boolean", true)
        .property("Bof", "Boolean", true)
        .property("RecordCount", "Integer", true)
        .property("RecNo", "Integer")
        .property("State", "TDataSetState", true)
        .property("Modified", "Boolean", true)
        .property("Filter", "String")
        .property("Filtered", "Boolean")
        .property("FieldCount", "Integer", true)
        .property("Fields", "TFields", true)
        .property("FieldDefs", "TFieldDefs", true)
        .indexedProperty("FieldValues", "Variant", {"String"}, true)
        .method("procedure Open")
        .method("procedure Close")
        .method("procedure First")
        .method("procedure Next")
        .method("procedure Prior")
        .method("procedure Last")
        .method("function MoveBy(Distance: Integer): Integer")
        .method("procedure Edit")
        .method("procedure Insert")
        .method("procedure Append")
        .method("procedure Post")
        .method("procedure Cancel")
        .method("procedure Delete")
        .method("procedure Refresh")
        .method("procedure Requery")
        .method("procedure CheckBrowseMode")
        .method("procedure DisableControls")
        .method("procedure EnableControls")
        .method("function IsEmpty: Boolean")
        .method("function FieldByName(const FieldName: String): TField")
        .method("function FindField(const FieldName: String): TField")
        .method("function Locate(const KeyFields: String; const KeyValues: Variant; Options: TLocateOptions): Boolean")
        .method("function Lookup(const KeyFields: String; const KeyValues: Variant; const ResultFields: String): Variant");
    shell(r, "TDataSource", "TComponent").property("DataSet", "TDataSet").property("Enabled", "Boolean");
    RegisterScriptLibraryDb(r);
}

void adoUnit(ScriptRegistry& r)
{
    shell(r, "TParameter", "TCollectionItem").property("Name", "String", true).property("Value", "Variant");
    shell(r, "TParameters", "TCollection")
        .property("Count", "Integer", true)
        .indexedProperty("Items", "TParameter", {"Integer"}, true, true)
        .method("function ParamByName(const Value: String): TParameter")
        .method("function FindParam(const Value: String): TParameter");
    // GetTableNames declares a default, so GetTableNames(List) means SystemTables = False. The
    // class gets no constructor here, in contrast to TADOCommand, TADODataSet and TADOQuery.
    shell(r, "TADOConnection", "TComponent")
        .property("Connected", "Boolean")
        .method("procedure Open")
        .method("procedure Close")
        .method("function BeginTrans: Integer")
        .method("procedure CommitTrans")
        .method("procedure RollbackTrans")
        .method("function InTransaction: Boolean")
        .method("procedure GetTableNames(List: TStrings; SystemTables: Boolean = False)")
        .method("procedure GetFieldNames(const TableName: String; List: TStrings)");
    // Differs from runtimeCreatable in what it passes on: AOwner is part of the declared
    // signature, but the arguments are ignored and ScriptCreateObject receives nullptr as its
    // second argument.
    auto creatable = [](Cls& c) {
        c.method("constructor Create(AOwner: TComponent)");
        const QString name = c.name;
        c.create = [name](const ScriptMethod&, const QVariantList&) { return ScriptCreateObject(name, nullptr); };
    };
    creatable(shell(r, "TADOCommand", "TComponent")
                  .property("CommandText", "String")
                  .property("Parameters", "TParameters", true)
                  .property("Connection", "TADOConnection")
                  .method("procedure Execute"));
    // Parameters, Connection and the batch methods are shared by dataset, query, table and stored
    // procedure, so each of those adds its own source: CommandText, SQL, TableName or
    // ProcedureName.
    shell(r, "TCustomADODataSet", "TDataSet")
        .property("Parameters", "TParameters", true)
        .property("Connection", "TADOConnection")
        .property("RowsAffected", "Integer", true)
        .property("IndexDefs", "TIndexDefs", true)
        .method("procedure UpdateBatch")
        .method("procedure CancelBatch");
    creatable(shell(r, "TADODataSet", "TCustomADODataSet").property("CommandText", "String"));
    creatable(shell(r, "TADOQuery", "TCustomADODataSet")
                  .property("SQL", "TStrings", true)
                  .method("function ExecSQL: Integer"));
    shell(r, "TADOTable", "TCustomADODataSet").property("TableName", "String");
    shell(r, "TADOStoredProc", "TCustomADODataSet").property("ProcedureName", "String");
    RegisterScriptLibraryAdo(r);
}

void dbCtrlsUnits(ScriptRegistry& r)
{
    // Adds the two binding properties on top of whichever ancestor is named. r is captured by
    // reference, which holds because the lambda is used only inside this function.
    auto dbc = [&r](const char* name, const char* ancestor) {
        shell(r, name, ancestor).property("DataField", "String").property("DataSource", "TDataSource");
    };
    dbc("TDBText", "TLabel");
    dbc("TDBEdit", "TCustomEdit");
    // Deriving from TMemo rather than TCustomEdit brings Lines and WordWrap along.
    dbc("TDBMemo", "TMemo");
    dbc("TDBImage", "TCustomControl");
    dbc("TDBListBox", "TListBox");
    dbc("TDBComboBox", "TCustomComboBox");
    dbc("TDBCheckBox", "TCheckBox");
    dbc("TDBRadioGroup", "TRadioGroup");
    dbc("TDBLookupListBox", "TCustomControl");
    dbc("TDBLookupComboBox", "TCustomControl");
    dbc("TDBRichEdit", "TRichEdit");
    // DBGrids.
    RegisterScriptLibraryGrids(r);
    // The grid shows many fields, so it has DataSource without DataField and does not go through
    // dbc.
    shell(r, "TDBGrid", "TCustomControl")
        .property("DataSource", "TDataSource")
        .property("ReadOnly", "Boolean")
        .property("Columns", "TDBGridColumns", true)
        .property("TitleFont", "TFont", true);
}

} // namespace

void RegisterScriptHostClasses(ScriptRegistry& registry)
{
    std::vector<Cls*> registered;
    // shell finds the list through this file-wide pointer, so one registration has to end before
    // another begins.
    g_registered = &registered;
    // Among the classes made by shell, each ancestor is registered before its descendants, and the
    // order of these calls is part of that: TBitBtn names TButton, and TDBRadioGroup names
    // TRadioGroup, which in turn names TGroupBox.
    baseClasses(registry);
    classesUnit(registry);
    graphicsUnit(registry);
    controlsUnit(registry);
    stdCtrlsUnit(registry);
    formsUnit(registry);
    comCtrlsUnit(registry);
    menusUnit(registry);
    buttonsUnit(registry);
    extCtrlsUnit(registry);
    dialogsUnits(registry);
    dbUnit(registry);
    adoUnit(registry);
    dbCtrlsUnits(registry);
    // registered is a local; the pointer must not outlive it.
    g_registered = nullptr;
    // Numbering waits until now because shell collects a class while it is still empty; its
    // members are chained on afterwards.
    for (Cls* c : registered) NumberScriptHostMembers(*c);
}
