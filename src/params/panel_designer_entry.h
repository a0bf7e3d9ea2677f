#pragma once
// Opens the panel designer (TFormPPDesignOne) on the current row of the
// panel list's data set, modally, with the list window as its owner.
class QWidget;
class TADOTable;

void ShowPanelDesigner(QWidget* listWindow, TADOTable* panels);
