#pragma once
// The library classes scripts make and use on their own: streams, TBits,
// TParser, collections, pictures and canvases, the common dialogs,
// CreateMessageDialog, TParams and the field and index definitions of a data
// set. Each Register* call adds its unit's classes with their members; the
// adapters answer the members by name (none of them is on a per-record path).
#include "platform/script/script_host.h"

#include <QColor>
#include <functional>

class TCollection;
class TComponent;
class TDataSet;
class TField;
class TPersistent;
class TPicture;

void RegisterScriptLibraryClasses(ScriptRegistry& registry);    // Classes: streams, TBits, TParser, collections
void RegisterScriptLibraryGraphics(ScriptRegistry& registry);   // Graphics: TCanvas, TGraphic, TBitmap, TPicture
void RegisterScriptLibraryDialogs(ScriptRegistry& registry);    // Dialogs and ExtDlgs, CreateMessageDialog
void RegisterScriptLibraryDb(ScriptRegistry& registry);         // DB: TParams, TParam, field and index definitions
void RegisterScriptLibraryAdo(ScriptRegistry& registry);        // ADODB: TADOBlobStream
void RegisterScriptLibraryGrids(ScriptRegistry& registry);      // DBGrids: TColumn, TDBGridColumns, TColumnTitle

// A collection as scripts see it (Count, Items, Add, Delete, Clear).
class ScriptCollection : public ScriptHostObject {
public:
    virtual int count() const = 0;
    virtual ScriptObjectRef item(int index) = 0;
    virtual ScriptObjectRef add() = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    bool getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value) override;
    bool callMethod(const ScriptMethod& method, QVariantList& args, QVariant& result) override;

protected:
    void checkIndex(int index) const;
};

// The definitions of a data set's fields and keys, read from its open fields.
ScriptObjectRef ScriptFieldDefsObject(TDataSet* dataSet);
ScriptObjectRef ScriptIndexDefsObject(TDataSet* dataSet);
// A picture property of a component (TImage.Picture), live: loading it or
// drawing on its Bitmap changes the component's picture.
ScriptObjectRef ScriptPictureObject(TComponent* owner, TPicture* picture);
// A collection property of a component (TDBGrid.Columns); its items are
// answered by `itemObject`.
ScriptObjectRef ScriptComponentCollectionObject(TComponent* owner, TCollection* collection,
                                                std::function<ScriptObjectRef(TPersistent*)> itemObject);
// TColor (0x00BBGGRR; system colours resolve to their RGB value) and back.
QColor ScriptQColor(qint64 tcolor);
qint64 ScriptTColor(const QColor& color);

// The live field behind a field adapter; nullptr for any other object
// (defined with the field adapter).
TField* ScriptFieldOf(const ScriptObjectRef& object);
