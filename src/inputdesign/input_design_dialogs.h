#pragma once
// The designer's dialogs and the windows it hands a design to: one entry
// point each. Until a window is built its entry point leaves a note in the
// main window's status bar.
#include <QByteArray>

class TControl;
class TFormInputDesign;

// "录入面板设置": the design panel's settings (surface, background, web page,
// scripts, control grid, pages, control style, field import).
void ShowFormEditControSetup(TFormInputDesign* designer);
// "辅助录入设置": the input help of the selected edit.
void ShowFormInputHlpSet(TFormInputDesign* designer);
// "当前表格界面设置" of a designed TDBGrid and of a designed TDBGridEh.
void ShowFormGridStyleSetForInput(TFormInputDesign* designer);
void ShowFormGridEHStyleSetForInput(TFormInputDesign* designer);
// Shows the OLE object held by a field in a designed OLE container.
void ShowDesignOleObject(TFormInputDesign* designer, TControl* container, const QByteArray& object);
