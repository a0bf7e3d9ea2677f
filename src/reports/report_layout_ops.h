#pragma once
// Operations of the report settings dialog that change many objects of the
// designer's report at once: laying out a table of data fields, and moving
// or copying every printable of one area into another. The dialog reads its
// controls into these requests; the work is done here so it can be tested
// without the dialog.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TFormQRDesign;

struct ReportFieldsImportRequest {
    QString dataSet;     // "(主表)" or a detail table's name
    QStringList fields;  // the checked fields, in list order
    bool hasLabel = true;   // "字段标签"
    bool hasShape = true;   // "表格环绕"
    QString position;    // "标准位置", a band's name ("细节区", ...) or empty
    int top = 0;         // "上距"
    int left = 0;        // "左距"
    int colGap = 10;     // "列距"
    int rowGap = 10;     // "行距"
};

// The field list of the import for a data set: every field name with its
// check mark (from the grid's columns, checked, or from the data set's
// fields, unchecked). Empty when the grid (from the grid) or the data set
// (from its fields) is missing.
QList<QPair<QString, bool>> ReportImportFieldList(const QString& dataSet, bool fromGrid);

// Lays out the requested fields on the designer's report.
void ImportReportFields(TFormQRDesign& designer, const ReportFieldsImportRequest& request);

struct ReportBatchRequest {
    QString source;  // one of "报表主体", "标题区", "表头区", "细节区", "汇总区", "页头区", "页脚区"
    QString target;  // the same list
    int dx = 0;
    int dy = 0;
    bool copy = false;  // "复制" rather than "移动"
};

// Moves or copies every printable of the source area into the target area.
// Returns true when the operation ran (the caller then says it is done),
// false when a choice or the source band is missing.
bool RunReportBatchMoveCopy(TFormQRDesign& designer, const ReportBatchRequest& request);
