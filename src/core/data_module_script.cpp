// The script host of the data module: the one engine, the names scripts see
// (declared before every compile, bound before every run) and the boxes that
// report compile and run-time errors.
#include "core/data_module.h"

#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/script/script_engine.h"
#include "platform/text/text.h"
#include "core/script_completion.h"
#include "core/script_host_classes.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QSet>

std::function<ScriptInputWindow()> ScriptInputWindowProvider;

namespace {

const ScriptHostClasses* installedHost = nullptr;

// The installed host's answers; without a host scripts see no classes, no
// window components and nil objects.
QString ScriptClassNameOf(const QObject* o) { return installedHost ? installedHost->ClassNameOf(o) : QString(); }
bool IsEligibleScriptComponent(const ScriptRegistry& registry, const QObject* o, const QString& cls)
{
    return installedHost && installedHost->IsEligibleComponent(registry, o, cls);
}
QList<QObject*> ScriptWindowComponents(QObject* window)
{
    return installedHost ? installedHost->WindowComponents(window) : QList<QObject*>();
}
void RegisterScriptHostClasses(ScriptRegistry& registry)
{
    if (installedHost) installedHost->RegisterClasses(registry);
}
ScriptObjectRef ScriptObjectFor(QObject* o) { return installedHost ? installedHost->ObjectFor(o) : nullptr; }
ScriptObjectRef ScriptApplicationObject() { return installedHost ? installedHost->ApplicationObject() : nullptr; }

const QString kCaption = QStringLiteral("代码异常");

// One script name: the name, its declared type and the object it is bound to.
struct ScriptName {
    QString name;
    QString typeName;
    QObject* object = nullptr;
};

QString componentName(const QObject* o)
{
    if (auto* c = qobject_cast<const TComponent*>(o)) return c->Name();
    return o->objectName();
}

bool TakeName(QSet<QString>& taken, const QString& name)
{
    const QString key = name.toUpper();
    if (taken.contains(key)) return false;
    taken.insert(key);
    return true;
}

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

ScriptInputWindow currentInputWindow()
{
    if (!ScriptInputWindowProvider) return {};
    return ScriptInputWindowProvider();
}

// The names of one window, in the order they are declared and bound.
QList<ScriptName> windowNames(const ScriptRegistry& registry, QObject* form)
{
    QList<ScriptName> out;
    if (!form) return out;
    const QString formName = componentName(form);
    const bool designer = sameName(formName, "FormInputDesign");
    const bool input = sameName(formName, "FormInput");
    ScriptInputWindow iw;
    if (input || designer) {
        iw = currentInputWindow();
        if (iw.window != form) iw = ScriptInputWindow();
    }
    QSet<QString> taken;
    auto add = [&](const QString& prefix, const QList<QObject*>& components) {
        for (QObject* c : components) {
            const QString cls = ScriptClassNameOf(c);
            if (!IsEligibleScriptComponent(registry, c, cls)) continue;
            const QString name = prefix + QLatin1Char('_') + componentName(c);
            // Names are unique per window; a second object of the same name keeps none.
            if (!TakeName(taken, name)) continue;
            out << ScriptName{name, cls, c};
        }
    };
    if (!designer) {
        TakeName(taken, formName);
        out << ScriptName{formName, QStringLiteral("TForm"), form};
        add(formName, input ? iw.windowComponents : ScriptWindowComponents(form));
    }
    if (input || designer) {
        add(QStringLiteral("FormInput"), iw.panelComponents);
        add(QStringLiteral("FormInput"), iw.pageControlComponents);
    }
    return out;
}

// The window whose "FormInput" names scripts see: the input window, else the
// designer, else none.
QObject* inputWindowForScripts()
{
    return currentInputWindow().window;
}

// The memory a script run may take: a setting (HKEY_CURRENT_USER
// "SoftWare\Qelor\Script", value "MemoryLimitMB", in MiB), 1024 by default.
qint64 scriptMemoryLimit()
{
    bool ok = false;
    const qint64 mib =
        ReadCurrentUserString(QStringLiteral("SoftWare\\Qelor\\Script"), QStringLiteral("MemoryLimitMB")).trimmed().toLongLong(&ok);
    return (ok && mib > 0 && mib <= (qint64(1) << 30) ? mib : 1024) << 20;
}

} // namespace

const ScriptHostClasses* InstalledScriptHostClasses() { return installedHost; }
void InstallScriptHostClasses(const ScriptHostClasses* host) { installedHost = host; }

void TDataMdl::createScriptEngine()
{
    Script = new TScriptEngine();
    Script->MemoryLimit = scriptMemoryLimit();
    Script->OnCompImport = [this](TScriptEngine& e) { ScriptCompImport(e); };
    Script->OnCompile = [this](TScriptEngine& e) { ScriptCompile(e); };
    Script->OnExecImport = [this](TScriptEngine& e) { ScriptExecImport(e); };
    Script->OnExecute = [this](TScriptEngine& e) { ScriptExecute(e); };

    SynCompletionProposalObject = new TSynCompletionProposal(QStringLiteral("SynCompletionProposalObject"), QStringLiteral("Ctrl+O"));
    SynCompletionProposalObject->OnCodeCompletion = [this](QString& v) { SynCompletionProposalObjectCodeCompletion(v); };
    SynCompletionProposalpas = new TSynCompletionProposal(QStringLiteral("SynCompletionProposalpas"), QStringLiteral("Ctrl+P"));
    SynCompletionProposalpas->SetItemsMaker(&PascalCompletionLines);
    SynCompletionProposalpas->OnCodeCompletion = [this](QString& v) { SynCompletionProposalpasCodeCompletion(v); };
    SynCompletionProposalSQL = new TSynCompletionProposal(QStringLiteral("SynCompletionProposalSQL"), QStringLiteral("Ctrl+S"));
    SynCompletionProposalSQL->SetItemsMaker(&SqlCompletionLines);
    SynCompletionProposalSQL->OnCodeCompletion = [this](QString& v) { SynCompletionProposalSQLCodeCompletion(v); };
    SynCompletionProposalTables = new TSynCompletionProposal(QStringLiteral("SynCompletionProposalTables"), QStringLiteral("Ctrl+T"));
    SynCompletionProposalTables->ItemList() = QStringList{QStringLiteral("Tabledoc")};
}

void TDataMdl::destroyScriptEngine()
{
    delete Script;
    Script = nullptr;
    delete SynCompletionProposalObject;
    delete SynCompletionProposalpas;
    delete SynCompletionProposalSQL;
    delete SynCompletionProposalTables;
    SynCompletionProposalObject = SynCompletionProposalpas = SynCompletionProposalSQL = SynCompletionProposalTables = nullptr;
}

QList<QObject*> TDataMdl::scriptDataSets() const
{
    QList<QObject*> out;
    for (QObject* c : children()) {
        // TADOTable and other data sets are not declared.
        if (qobject_cast<TADOQuery*>(c) || qobject_cast<TADODataSet*>(c))
            if (!c->objectName().isEmpty()) out << c;
    }
    return out;
}

bool TDataMdl::RunScript(const QString& ScriptText)
{
    // The engine and every object scripts touch belong to the GUI thread.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        throw EScriptError(QStringLiteral("Scripts run on the GUI thread only"));
    TScriptEngine& e = *Script;
    e.Script = ScriptText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!e.Compile()) {
        ShowCompileMessages();
        Abort();  // a failed compile always carries an error message; never run it
    }
    ShowCompileMessages();
    if (e.Execute()) return true;
    const ScriptRunError& r = e.RunError();
    // The silent abort stays silent: a nested run whose compile failed has
    // shown its box already, and a script's own Abort wants no box.
    if (r.exceptionClass != QLatin1String("EAbort")) MessageBox(r.formatted(), kCaption, MB_OK);
    return false;
}

void TDataMdl::ScriptCompImport(TScriptEngine& Sender)
{
    // The imports are the same for every compile; registering them again
    // would replace class descriptions an outer run is still using.
    if (importsRegistered_ || !installedHost) return;
    RegisterScriptHostClasses(Sender.registry());
    importsRegistered_ = true;
}

void TDataMdl::ScriptExecImport(TScriptEngine&)
{
    // The run-time half of the imports is the adapters (script_host_objects),
    // which need no registration.
}

void TDataMdl::ScriptCompile(TScriptEngine& Sender)
{
    Sender.AddRegisteredVariable(QStringLiteral("Application"), QStringLiteral("TApplication"));
    Sender.AddRegisteredVariable(QStringLiteral("SystemInfo_CanPrint"), QStringLiteral("Boolean"));
    for (QObject* ds : scriptDataSets())
        Sender.AddRegisteredVariable(QStringLiteral("DataMdl_") + ds->objectName(), ScriptClassNameOf(ds));
    if (QObject* input = inputWindowForScripts()) RegisterFormComponents(input);
    if (MainFormWidget()) RegisterFormComponents(MainFormWidget());
}

void TDataMdl::ScriptExecute(TScriptEngine& Sender)
{
    Sender.SetVariableObject(QStringLiteral("APPLICATION"), ScriptApplicationObject());
    Sender.SetVariablePointer(QStringLiteral("SYSTEMINFO_CANPRINT"), &SystemInfo.CanPrint);
    for (QObject* ds : scriptDataSets())
        Sender.SetVariableObject(QStringLiteral("DataMdl_") + ds->objectName(), ScriptObjectFor(ds));
    if (QObject* input = inputWindowForScripts()) BindFormComponents(input);
    if (MainFormWidget()) BindFormComponents(MainFormWidget());
}

void TDataMdl::RegisterFormComponents(QObject* Form)
{
    for (const ScriptName& n : windowNames(Script->registry(), Form)) Script->AddRegisteredVariable(n.name, n.typeName);
}

void TDataMdl::BindFormComponents(QObject* Form)
{
    for (const ScriptName& n : windowNames(Script->registry(), Form)) Script->SetVariableObject(n.name, ScriptObjectFor(n.object));
}

void TDataMdl::ShowCompileMessages()
{
    QStringList lines;
    for (const ScriptMessage& m : Script->CompilerMessages()) {
        lines << QStringLiteral("编译信息: ") + m.formatted();
        if (m.kind == ScriptMessage::Error) {
            MessageBox(lines.join(QLatin1Char('\n')), kCaption, MB_OK);
            Abort();
        }
    }
}

// ---------------------------------------------------------------- completion lists

void TDataMdl::FillObjectCompletion(QObject* Form)
{
    // The object list needs the class descriptions to apply the same rules.
    ScriptCompImport(*Script);
    for (const ScriptName& n : windowNames(Script->registry(), Form)) SynCompletionProposalObject->ItemList() << n.name;
}

void TDataMdl::FillObjectCompletionList()
{
    QStringList& items = SynCompletionProposalObject->ItemList();
    items.clear();
    items << QStringLiteral("Application");
    for (QObject* ds : scriptDataSets()) items << QStringLiteral("DataMdl_") + ds->objectName();
    if (QObject* input = inputWindowForScripts()) FillObjectCompletion(input);
    if (MainFormWidget()) FillObjectCompletion(MainFormWidget());
    items << PropertyHelpLines();
}

void TDataMdl::FillTableCompletion()
{
    QStringList names;
    if (ADOConnection && ADOConnection->Connected()) ADOConnection->GetTableNames(names, false);
    SynCompletionProposalTables->ItemList() = names;
}

void TDataMdl::SynCompletionProposalObjectCodeCompletion(QString& Value)
{
    const int blank = Value.indexOf(QLatin1Char(' '));
    if (blank >= 0) Value = Value.left(blank);
}

void TDataMdl::SynCompletionProposalpasCodeCompletion(QString& Value)
{
    const int blank = Value.indexOf(QLatin1Char(' '));
    if (blank >= 0) Value = Value.left(blank);
}

void TDataMdl::SynCompletionProposalSQLCodeCompletion(QString& Value)
{
    const int dashes = Value.indexOf(QLatin1String("--"));
    if (dashes >= 0) Value = Value.left(dashes);
}
