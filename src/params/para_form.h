#pragma once
// Parameter windows: small designed forms whose edits, memos, combo boxes and
// date pickers ask the values of a statement's parameters.
//
// The stored design (column ParaForm of a node, RootProcParaForm of the
// library's options) is three records, each a byte count and one component
// stream: the background picture, the design panel with its controls, and
// optionally the binding tree that names, per control, the parameter it fills
// and the data set that parameter belongs to:
//
//   ParaNode
//     <control name>
//       ParaName  -> <parameter name, without its colon>
//       DataSet   -> "(主表)", a detail table's name, or ":SQL" (the node's
//                    data is the SQLList row holding the statement)
//
// TParaWindow is what both run-time windows share (building from the blob,
// sizing, centring, Enter as Tab, reading the values); TFormParaInputForm is
// the node's window "查询参数设置窗口".
#include "core/parameter_table.h"

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>

struct NodeSqlAccess;
class QPushButton;
class QScrollArea;
class QFrame;
class TADOQuery;
class TComponent;
class TControl;
class TTreeNode;
class TTreeView;

// ---------------------------------------------------------------- the blob

// The three members a design is read into, owned by `owner`.
struct ParaFormParts {
    TControl* InputBackGround = nullptr;   // TImage, first child of the panel
    TControl* PanelInputDesign = nullptr;  // TPanel: owns the designed controls
    TTreeView* TreeInputHelp = nullptr;    // the binding tree (and input-help roots)
};
ParaFormParts CreateParaFormParts(TComponent* owner);

// The classes a parameter-window design may hold, registered for the stream.
void RegisterParaFormStreamClasses();

QByteArray WriteParaFormBlob(const ParaFormParts& parts);
// Records 1 and 2 always, record 3 only while bytes remain. A failure
// propagates; what was read before it stays.
void ReadParaFormBlob(const QByteArray& blob, const ParaFormParts& parts);
// Frees the panel's designed controls (the background stays), removes the
// background picture, turns the panel's auto size off, gives its bevels and
// border their class defaults (what a stored panel leaves unwritten) and
// clears the tree.
void ClearParaFormDesign(const ParaFormParts& parts);

// Whether the component asks a value: exactly a TEdit, TComboBox, TMemo or
// TDateTimePicker.
bool IsParameterControl(const TComponent* c);

// ---------------------------------------------------------------- the binding tree

// The control's node under "ParaNode"; both are appended when missing.
TTreeNode* GetCurCeditcontrolParaNode(TTreeView* tree, const QString& control);
// The parameter name of a control; empty when none is stored.
QString GetCurCeditcontrolParaNameNode(TTreeView* tree, const QString& control);
void SetCurCeditcontrolParaNameNode(TTreeView* tree, const QString& control, const QString& name);
// The data set of a control's parameter: the stored text, or for ":SQL" the
// statement of the SQLList row the node refers to; empty when none is stored.
QString GetCurCeditcontrolParaDataSetNode(TTreeView* tree, const QString& control, const NodeSqlAccess& sql);
// A statement (trimmed, upper-cased it begins with "SELECT ") is kept in
// SQLList and the node becomes ":SQL"; any other text is stored as it is.
void SetCurCeditcontrolParaDataSetNode(TTreeView* tree, const QString& control, const QString& dataSet,
                                       const NodeSqlAccess& sql);

// ---------------------------------------------------------------- the window

class TParaWindow : public QDialog {
    Q_OBJECT
public:
    explicit TParaWindow(QWidget* owner, const QString& objectName);
    ~TParaWindow() override;

    ParaFormParts Parts;
    TControl* PanelInputDesign = nullptr;
    TControl* InputBackGround = nullptr;
    TTreeView* TreeInputHelp = nullptr;
    QScrollArea* ScrollBoxModeInput = nullptr;
    QFrame* PanelInput = nullptr;
    QPushButton* ButtonOK = nullptr;      // "确定"
    QPushButton* ButtonCancel = nullptr;  // "取消"
    QWidget* PanelView = nullptr;  // the view of PanelInputDesign

    // The view of a designed control.
    QWidget* ViewOf(const TControl* control) const;
    // The controls of the panel that ask a value, in the panel's child order.
    QList<TControl*> ParameterControls() const;
    // One entry per parameter control: `dataSetOf(control name)` gives the
    // data set, the binding tree the name, the control its value (a date
    // picker's date in the short date format, typed as a date; a masked
    // edit's text marked as a secret).
    QList<ParameterEntry> CollectValues(const std::function<QString(const QString& control)>& dataSetOf) const;

    // Centres the design in the scroll box.
    void ScrollBoxModeInputResize();
    // Enter in an edit, combo box or date picker moves on as Tab does.
    void CurEditControlKeyDown(TControl* control, int& Key);
    // Maximises a window that nearly fills the screen.
    void FormActivate();

protected:
    // Clears the design and reads the blob; the controls are enabled and the
    // parameter controls (but memos) get Enter as Tab.
    void buildDesign(const QByteArray& blob);
    // Sizes the window to the design: `extraHeight` pixels beyond the panel.
    void sizeToDesign(int extraHeight);
    // Focuses the control with the lowest tab order (below 9999) that can
    // take the focus; `skip` names classes that never take it.
    void focusFirstControl(const QStringList& skip);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    QWidget* content_ = nullptr;  // the scroll box's widget
    QWidget* body_ = nullptr;     // what lies above the bottom bar
    std::unique_ptr<TComponent> root_;
};

// The node's parameter window "查询参数设置窗口" (global FormParaInputForm):
// built once from the current node's ParaForm, shown modally each time the
// node is opened; OK fills the ParameterTable, Cancel (and closing the
// window) sets SystemInfo.ParaFormCancelled.
class TFormParaInputForm : public TParaWindow {
    Q_OBJECT
public:
    explicit TFormParaInputForm(QWidget* owner = nullptr);
    ~TFormParaInputForm() override;

    TADOQuery* ADOQueryOut = nullptr;  // runs the combo boxes' list statements

    void FormCreate();
    void FormShow();
    void ButtonOkClick();
    void ButtonCancelClick();
    // Fills the ParameterTable from the controls.
    void CreateParaList();
    // Fills a combo box's list from its list statement (its Hint).
    void ComboBoxEnter(TControl* combo);

private:
    void activateBackground();
};

extern TFormParaInputForm* FormParaInputForm;

