// The data module's calculation and validation rules: the master's lines are
// the current node's CalcRuleLines and ValidRuleLines (the node's RecC and
// RecV), a detail data set's are its detail table's own lines. Both come from
// the data module's current node, so a save runs them with or without a
// main window.
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/system_info.h"
#include "core/record_rules.h"

namespace {

RuleContext contextFor(RuleSide side) { return RuleContext{side, SystemInfo.UserName}; }

QString detailTableName(TDataSet* d)
{
    auto* ado = qobject_cast<TCustomADODataSet*>(d);
    return ado ? ado->DesignerData : QString();
}

}  // namespace

void TDataMdl::RecordCV()
{
    if (!Tabledoc->Active())
        return;
    const RuleContext context = contextFor(RuleSide::Master);
    RunCalcRules(*Tabledoc, Node().CalcRuleLines, context);
    RunValidRules(*Tabledoc, Node().ValidRuleLines, context);
}

void TDataMdl::DetailTableRecordCV(TDataSet* DataSet)
{
    if (!DataSet || !DataSet->Active())
        return;
    const QString t = detailTableName(DataSet);
    QStringList calc, valid;
    for (int i = 0, n = Node().GetCurDetailTablesRCCount(t); i < n; ++i)
        calc << Node().GetCurDetailTablesRCString(t, i);
    for (int i = 0, n = Node().GetCurDetailTablesRVCount(t); i < n; ++i)
        valid << Node().GetCurDetailTablesRVString(t, i);
    const RuleContext context = contextFor(RuleSide::Detail);
    RunCalcRules(*DataSet, calc, context);
    RunValidRules(*DataSet, valid, context);
}

QString TDataMdl::NewString(const QString& Name, const QString& Value, const QString& Text) const
{
    return ::NewString(Name, Value, Text);
}

bool TDataMdl::ExeFunction(const QString& Expression, TField* Field)
{
    if (!Field)
        return false;
    const RuleSide side = Field->DataSet() == Tabledoc ? RuleSide::Master : RuleSide::Detail;
    return ExeFieldFunction(Expression, *Field, contextFor(side));
}
