#include "params/main_window_usage_guide.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "params/usage_guide.h"
#include "platform/db/dataset.h"
#include "platform/web/web_browser.h"

#include <QLayout>
#include <QTabWidget>
#include <QTreeWidget>

void SetupUsageGuide(TMainForm& form)
{
    form.WebBrowserHelp = new TWebBrowser(form.TabSheetHelp);
    form.WebBrowserHelp->setObjectName(QStringLiteral("WebBrowserHelp"));
    form.TabSheetHelp->layout()->addWidget(form.WebBrowserHelp);
    TMainForm* f = &form;
    QObject::connect(form.PageControlPaD, &QTabWidget::currentChanged, &form, [f](int index) {
        if (f->PageControlPaD->widget(index) == f->TabSheetHelp)
            f->TabSheetHelpShow();
    });
}

void TMainForm::TabSheetHelpShow()
{
    const QTreeWidgetItem* node = TreeTemplate->currentItem();
    if (!node) {
        WebBrowserHelp->LoadFromText(HelpWelcomePage());
        return;
    }
    WebBrowserHelp->LoadFromText(HelpNodePage(node->text(0), CurrentTemplateText(QStringLiteral("CurNodeInfo")),
                                              GetNodeGridUseInfo(), GetNodeInfoRFCRVDoc()));
}

QString TMainForm::GetNodeGridUseInfo()
{
    return NodeGridUseInfo(DataMdl->Tabledoc->Active(), !PageControlDetailTable->isHidden());
}

QString TMainForm::GetNodeInfoRFCRVDoc()
{
    HelpNodeRules rules;
    rules.tableName = CurrentTemplateText(QStringLiteral("TableName"));
    rules.recC = CurrentTemplateText(QStringLiteral("RecC"));
    rules.recV = CurrentTemplateText(QStringLiteral("RecV"));
    rules.detailsShown = !PageControlDetailTable->isHidden();
    if (rules.detailsShown) {
        for (int i = 0, count = GetCurDetailTablesCount(); i < count; ++i) {
            const QString name = GetCurDetailTablesName(i);
            HelpDetailRules detail;
            detail.pageCaption = GetCurDetailTablesPageCaption(name);
            for (int k = 0, n = GetCurDetailTablesRCCount(name); k < n; ++k)
                detail.calcRules << GetCurDetailTablesRCString(name, k);
            for (int k = 0, n = GetCurDetailTablesRVCount(name); k < n; ++k)
                detail.validRules << GetCurDetailTablesRVString(name, k);
            rules.details << detail;
        }
    }
    // The rules are read by row, so the list's cursor (and what follows its
    // scrolling) stays where the user left it.
    TDataSet* t = DataMdl->TableSQLRecCV;
    if (t->Active()) {
        t->fetchAll();
        auto text = [t](int row, const char* column) {
            const TField* f = t->FindField(QString::fromLatin1(column));
            return f ? t->valueAt(row, f->Index()).toString() : QString();
        };
        for (int row = 0; row < t->rowCount(); ++row) {
            if (t->State() == dsInsert && row == t->currentRow())
                continue;
            HelpSqlRule r;
            r.CVName = text(row, "CVName");
            r.CVType = text(row, "CVType").trimmed();
            r.VHintText = text(row, "VHintText");
            r.UsedForTable = text(row, "UsedForTable");
            r.usedForCaption = GetCurDetailTablesPageCaption(r.UsedForTable);
            r.touchCaption = GetCurDetailTablesPageCaption(text(row, "TouchTable"));
            r.ExeTache = text(row, "ExeTache");
            r.CSQLRepFieldList = text(row, "CSQLRepFieldList");
            rules.sqlRules << r;
        }
    }
    return NodeInfoRFCRVDoc(rules);
}

QString TMainForm::ExeFunctionStr(const QString& Value, const QString& FieldName)
{
    return ::ExeFunctionStr(Value, FieldName);
}
