#pragma once
class QPixmap;
class QScrollArea;
class QString;
class TMainForm;

// Puts the guide pane on TabSheetHelp and rebuilds the guide whenever the
// tab is shown.
void SetupUsageGuide(TMainForm& form);

// Appends one item to the picture strip of a guide (the widget inside `box`)
// at SystemInfo.HelpTop, which then moves below it: a caption at `Left`, or
// the picture framed in silver with the caption (when given) 20 pixels to its
// right. The strip grows to hold its items.
void AddHelpStripItem(QScrollArea& box, const QPixmap* Picture, const QString& Caption, bool Bold, int Left);
