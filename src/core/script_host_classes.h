#pragma once
// What the data module's script engine needs from the script host, which
// lives in the rules layer above the data module: the classes scripts may
// use, the script class of an object, the components of a window that get
// script names, and the adapters the names are bound to. The rules layer
// installs its host at start-up (InstallSubsystems); until then scripts see
// no classes and no windows.
#include "platform/script/script_host.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class ScriptHostClasses {
public:
    virtual ~ScriptHostClasses() = default;
    // Registers the units scripts import into an engine's registry.
    virtual void RegisterClasses(ScriptRegistry& registry) const = 0;
    // The script class name of a live object (empty: none).
    virtual QString ClassNameOf(const QObject* object) const = 0;
    // True when a component owned by a window gets a script name.
    virtual bool IsEligibleComponent(const ScriptRegistry& registry, const QObject* object,
                                     const QString& className) const = 0;
    // The components of a window in component order.
    virtual QList<QObject*> WindowComponents(QObject* window) const = 0;
    // The adapter a script name is bound to (nullptr gives an empty ref).
    virtual ScriptObjectRef ObjectFor(QObject* object) const = 0;
    // The application object ("Application").
    virtual ScriptObjectRef ApplicationObject() const = 0;
};

// The installed host; nullptr before start-up.
const ScriptHostClasses* InstalledScriptHostClasses();
void InstallScriptHostClasses(const ScriptHostClasses* host);

// The input window seen by the script host: either the open input window
// (kind InputWindow) or, when none is open, the input-form designer (kind
// Designer). The input window installs ScriptInputWindowProvider; until then
// no input window is ever seen.
struct ScriptInputWindow {
    enum Kind { None, InputWindow, Designer };
    Kind kind = None;
    QObject* window = nullptr;                // FormInput or FormInputDesign
    QList<QObject*> windowComponents;         // components owned by the input window itself
    QList<QObject*> panelComponents;          // owned by its PanelInputDesign
    QList<QObject*> pageControlComponents;    // owned by its PageControlInput
};
extern std::function<ScriptInputWindow()> ScriptInputWindowProvider;
