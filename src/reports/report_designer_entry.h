#pragma once
// The one way into the report designer TFormQRDesign, for every command that
// opens it on the current row of DataMdl->TableQRep: the node's report-design
// command, the report built from an input-window design and the temporary
// grid report's "保存报表".
class QWidget;
class TControl;

// What the caller wants of the designer.
enum class TReportDesignerUse {
    // Shown modally for finishing and saving; when it closes with no stored
    // report in the row, the row is deleted (a new report never saved
    // disappears).
    Finish,
    // Not shown: a fresh designer takes the report, its save stores it into
    // the row, then it is freed (a designer the user has open is not touched).
    SaveOnly,
};

// Runs the report designer on the current report row. `report` is a report
// the caller built for the row (nullptr: the designer opens the report the
// row holds); the designer works on a copy, the report stays the caller's.
// `owner` owns the designer window (nullptr: the main window). Returns true
// when the row holds a stored report afterwards.
bool ShowReportDesigner(TControl* report, TReportDesignerUse use, QWidget* owner = nullptr);

// The designer's closing rule: when the current report row holds no stored
// report, it is deleted (a row still being appended is discarded).
void DeleteUnstoredReportRow();
