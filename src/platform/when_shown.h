#pragma once
// Work that only a shown widget needs (a costly style sheet, an edit line, a
// pane's contents) done when the widget is first shown instead of when it is
// built, so building a window does not pay for parts that start hidden.
#include <functional>

class QWidget;

// Runs `work` once, when `widget` is first shown (before it is drawn); the
// work may also be done earlier by its own caller, so it must do nothing a
// second time.
void WhenFirstShown(QWidget* widget, std::function<void()> work);
