#pragma once
// A report made from an input-window design: every label, data control,
// picture and shape placed directly on the design panel becomes a printable
// of the same place and size in one band of a new report of the node (the
// title band for a single-record report, the detail band for a list).
class QWidget;
class TControl;

// Fills `report` from the controls the design panel owns, in ownership
// order: switches the band on with the panel's height and creates the
// printables by the class map (other classes are skipped).
void BuildReportFromDesign(const TControl* designPanel, TControl* report, bool singleRecord);

// The designer's "生成报表": asks the report's name ("根据录入窗口创建报表"
// proposed) and whether it is a single-record report, appends the node's new
// report row and builds the report from the design panel into it. Nothing is
// created when the name box is cancelled. The report is then finished in
// the report designer (ShowReportDesigner).
// `owner` (the input-form designer) owns the report designer's window.
void InputDesignToReport(const TControl* designPanel, QWidget* owner = nullptr);
