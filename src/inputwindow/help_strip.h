#pragma once
// The picture strip beside a usage guide (the main window's guide tab and the
// input window's help page): captions and framed pictures stacked from
// SystemInfo.HelpTop down.
class QPixmap;
class QScrollArea;
class QString;

// Appends one item to the picture strip of a guide (the widget inside `box`)
// at SystemInfo.HelpTop, which then moves below it: a caption at `Left`, or
// the picture framed in silver with the caption (when given) 20 pixels to its
// right. The strip grows to hold its items.
void AddHelpStripItem(QScrollArea& box, const QPixmap* Picture, const QString& Caption, bool Bold, int Left);
