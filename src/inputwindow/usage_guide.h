#pragma once
// The usage guide "使用指南" and the node information fragments shared with the
// input window's help page: generated HTML about the selected information
// node. Every text taken from the library (node names, descriptions, rule
// texts, field names, hints) is HTML-escaped where it is inserted, so a name
// holding markup shows as text.
#include <QList>
#include <QString>
#include <QStringList>

// The escaped form of a text put into a generated page.
QString HelpHtmlText(const QString& text);

// The head of both guide pages: document type, title, style sheet and
// "<body>".
QString HelpPageHead();

// One calculation rule, the field `field` and the value `value` assigned to
// it, in words, as HTML.
QString ExeFunctionStr(const QString& value, const QString& field);

// The grid-use rows of the guide; empty when the node's data is not open.
QString NodeGridUseInfo(bool dataOpen, bool detailsShown);

// One detail table's rules, as the node's settings hold them.
struct HelpDetailRules {
    QString pageCaption;
    QStringList calcRules;
    QStringList validRules;
};

// One SQL rule of the node, with the page captions of its tables resolved.
struct HelpSqlRule {
    QString CVName;
    QString CVType;
    QString VHintText;
    QString UsedForTable;       // "(主表)" or a detail table's name
    QString usedForCaption;     // page caption of UsedForTable
    QString touchCaption;       // page caption of TouchTable
    QString ExeTache;           // the stage
    QString CSQLRepFieldList;   // lines "Field-..." of the fields it writes
};

// What the section "信息处理相关说明:" is built from.
struct HelpNodeRules {
    QString tableName;
    QString recC;              // calculation lines of the master table
    QString recV;              // validation text of the master table
    bool detailsShown = false; // the node shows its detail pages
    QList<HelpDetailRules> details;
    QList<HelpSqlRule> sqlRules;  // in execution order
};

// The section "信息处理相关说明:"; empty when the node has nothing to list.
QString NodeInfoRFCRVDoc(const HelpNodeRules& rules);

// The guide page of a node: its title row (with its description when that
// is not blank), then the grid-use rows and the rules section as given.
QString HelpNodePage(const QString& nodeText, const QString& description,
                     const QString& gridUseInfo, const QString& rulesDoc);

// The guide page shown when no node is selected.
QString HelpWelcomePage();

// The navigator item of the picture column: "按钮的功能依次为:" and the name of
// each button shown, in button order (bit i of `shownButtons` for button i,
// first to refresh).
QString NavigatorHelpText(unsigned shownButtons);
