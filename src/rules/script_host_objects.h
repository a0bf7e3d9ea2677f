#pragma once
// The objects of the system as scripts see them: the classes of the imported
// units (registered into an engine's registry), and adapters that put data
// sets, fields, string lists, component-model components and the Qt widgets
// and actions of the main window behind the engine's host-object interface.
//
// Every adapter holds a guarded pointer and answers isAlive() from it, so a
// script never touches an object that has been freed in the meantime.
#include "core/script_host_classes.h"
#include "platform/script/script_host.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class TDataSet;
class TScriptEngine;

// Registers the units, compile-time order: the base classes, Classes,
// Graphics, Controls, StdCtrls, Forms, ComCtrls, Menus, Buttons, ExtCtrls,
// Dialogs, ExtDlgs, DB, ADODB, DBCtrls, DBGrids. A class registered again
// replaces its earlier description, so callers register once per engine.
void RegisterScriptHostClasses(ScriptRegistry& registry);
// Gives the members of `cls` that the data-set and field adapters answer the
// ids those adapters know them by (RegisterScriptHostClasses does this for
// its classes).
void NumberScriptHostMembers(ScriptClass& cls);

// The script class name of a live object: the component-model class name for a
// TComponent, the data-access class name for data sets, connections and data
// sources, and for Qt widgets and actions the class the main window's control
// stands for (a menu item, a tool button, a panel...). An object may name its
// class itself through the dynamic property "scriptClass". Empty when the
// object has no script class.
QString ScriptClassNameOf(const QObject* object);

// Classes never given a script name, whatever window or panel holds them.
bool IsScriptExcludedClass(const QString& className);

// True when a component owned by a window gets a script name: a non-empty
// name, a class the engine's registry knows and not excluded, and not itself
// a window. `className` is ScriptClassNameOf(object).
bool IsEligibleScriptComponent(const ScriptRegistry& registry, const QObject* object, const QString& className);

// The components of a window in component order, as the script host walks
// them: for component-model components their owned components, for Qt windows
// every named descendant that is not inside another window.
QList<QObject*> ScriptWindowComponents(QObject* window);

// An adapter for any object the host exposes (nullptr gives an empty ref).
ScriptObjectRef ScriptObjectFor(QObject* object);
// The adapter of a data set (also for objects not parented to anything).
ScriptObjectRef ScriptDataSetObject(TDataSet* dataSet);

// A new object of a class scripts may create: TADOQuery, TADODataSet and
// TADOCommand live while the script refers to them or until it calls Free.
// Windows and controls (TForm, TButton, TLabel, TEdit, TMemo, TComboBox,
// TCheckBox, TPanel) are component-model components owned by `owner` when it
// is a component (else by the script): an owned one is freed with its owner,
// an unowned one by Free or when the script no longer refers to it (a window
// still shown then lives until it is closed). Show/ShowModal build the
// window's view; ShowModal goes through the dialog service.
ScriptObjectRef ScriptCreateObject(const QString& className, const ScriptObjectRef& owner = nullptr);

// The application object ("Application").
ScriptObjectRef ScriptApplicationObject();

// What a script's Click on a component-model control does (the input window
// binds its buttons' scripts here). Without a handler Click does nothing.
extern std::function<void(QObject* control)> ScriptComponentClickHandler;

// The input window seen by the script host (ScriptInputWindow,
// ScriptInputWindowProvider) is declared with the data module's view of the
// host, core/script_host_classes.h.

// Installs this host for the data module's script engine.
void InstallScriptHost();
