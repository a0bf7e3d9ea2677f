// The script host as the data module's script engine sees it
// (core/script_host_classes.h).
#include "rules/script_host_objects.h"

namespace {

// Lets code that knows only the ScriptHostClasses interface reach the script host's free
// functions: each override forwards its arguments unchanged and holds no state, so one const
// instance is enough.
class RulesScriptHost final : public ScriptHostClasses {
public:
    void RegisterClasses(ScriptRegistry& registry) const override { RegisterScriptHostClasses(registry); }
    QString ClassNameOf(const QObject* object) const override { return ScriptClassNameOf(object); }
    bool IsEligibleComponent(const ScriptRegistry& registry, const QObject* object,
                             const QString& className) const override
    {
        return IsEligibleScriptComponent(registry, object, className);
    }
    QList<QObject*> WindowComponents(QObject* window) const override { return ScriptWindowComponents(window); }
    ScriptObjectRef ObjectFor(QObject* object) const override { return ScriptObjectFor(object); }
    ScriptObjectRef ApplicationObject() const override { return ScriptApplicationObject(); }
};

}  // namespace

void InstallScriptHost()
{
    // A function-local static, because its address is handed on below and has to stay valid after
    // this function returns.
    static const RulesScriptHost host;
    InstallScriptHostClasses(&host);
}
