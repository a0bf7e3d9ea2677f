#pragma once
// The one designer window every designer of the system is a variant of (the
// input-form designer, the parameter-window designers, the command-panel
// designer and the report designer): a dockable tool bar with the palette and
// the commands, the design surface in a scroll box, one property pane driven
// by a table of rows, the selection and its grips, the modified flag, the
// closing question and the keyboard layout on activation. A variant supplies
// its palette, its property rows, what a press on the surface does and where
// its design is stored.
#include "core/property_tree.h"
#include "inputdesign/design_prop_row.h"
#include "inputdesign/design_surface.h"

#include <QDialog>
#include <QList>
#include <QScrollArea>
#include <functional>
#include <memory>

class DesignSurfaceView;
class DropDownComboBox;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

// The property pane: the object list on top, one caption per row in the
// caption column (captions are always shown, so the pane lists every row) and
// one editor per row in the editor column (only the editors of the selected
// control's class are shown). The pane knows no control class: the designer
// fills and shows the rows and connects the editors to its handlers.
class DesignPropertyPane : public QScrollArea {
    Q_OBJECT
public:
    DesignPropertyPane(const QList<DesignPropRowDef>& rows, QWidget* parent);

    QWidget* Content = nullptr;           // the scroll box's client area
    QWidget* PaneSelectObject = nullptr;  // holds the object list
    DropDownComboBox* ComboBoxSelectObject = nullptr;
    QWidget* Panel6 = nullptr;  // captions
    QWidget* Panel5 = nullptr;  // editors

    int RowCount() const { return int(rows_.size()); }
    const DesignPropRowDef& Row(int row) const { return rows_[size_t(row)]; }
    QWidget* Editor(int row) const { return editors_[size_t(row)]; }
    QLabel* Caption(int row) const { return captions_[size_t(row)]; }
    // The row of an editor, -1 when it is none of the pane's.
    int RowOf(const QWidget* editor) const;
    template <class T>
    T* EditorAs(int row) const
    {
        return qobject_cast<T*>(Editor(row));
    }

    // Hides every editor except the always-shown ones.
    void HideEditors();
    void ShowRow(int row, bool shown = true);
    bool RowShown(int row) const;

    // While the pane is filled from a control its editors' handlers do nothing.
    bool Filling() const { return filling_ > 0; }
    class FillScope {
    public:
        explicit FillScope(DesignPropertyPane& pane) : pane_(pane) { ++pane_.filling_; }
        ~FillScope() { --pane_.filling_; }
        FillScope(const FillScope&) = delete;
        FillScope& operator=(const FillScope&) = delete;

    private:
        DesignPropertyPane& pane_;
    };
    // A list shows the entry at `index`, none when there is no such entry.
    static void SetListIndex(QComboBox* list, int index);

    // A row applied when its editor is left, or at once on Enter. Every key
    // pressed in it first runs OnRowKey (the designers mark the design
    // changed) unless `keyMarks` is false.
    void AddExitRow(QWidget* editor, std::function<void()> exit, bool keyMarks = true);
    std::function<void()> OnRowKey;
    // Applies the row being edited before another control is selected
    // (pressing on the design takes no focus) and takes the focus off it.
    void CommitPendingRow();
    QWidget* FocusAfterCommit = nullptr;  // where the focus goes then

    // Layout: the caption column below the object list, the editor column
    // beside it reaching the pane's right edge, and every editor except the
    // buttons as wide as the pane less the caption column less 20 when that
    // leaves more than `minEditorWidth`. AfterLayout sees the editor width.
    void LayoutRows(int minEditorWidth = 20);
    std::function<void(int editorWidth)> AfterLayout;
    // The object list one pixel narrower than its panel.
    void PaneSelectObjectResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ExitRow {
        QWidget* editor;
        std::function<void()> exit;
        bool keyMarks;
    };
    std::vector<DesignPropRowDef> rows_;
    std::vector<QWidget*> editors_;
    std::vector<QLabel*> captions_;
    QList<ExitRow> exitRows_;
    int filling_ = 0;
};

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    ~DesignerWindow() override;

    QMainWindow* ControlBar1 = nullptr;  // holds the dockable tool bar
    QToolBar* ToolBar1 = nullptr;        // "控件/功能面板"
    QSplitter* Splitter5 = nullptr;      // between the design and the property pane
    QScrollArea* ScrollBoxInputDesign = nullptr;  // the design area
    QWidget* ScrollBoxContent = nullptr;          // its client area, holding the surface
    QButtonGroup* PaletteGroup = nullptr;         // the tools, one down at a time
    QToolButton* SpeedButtonPro = nullptr;        // "属性"
    DesignPropertyPane* ScrollBoxPropTable = nullptr;
    DropDownComboBox* ComboBoxSelectObject = nullptr;
    DesignSurfaceView* Surface = nullptr;
    QStatusBar* StatusBar1 = nullptr;             // under the design: what the last command did

    TControl* SelectedControl() const { return selection_.Control(); }
    // The palette's tool that is down (0: the arrow).
    int PaletteTool() const { return tool_; }
    QToolButton* PaletteButton(int tool) const;

    // "属性": shows or hides the property pane; shown again, it goes back
    // beside the design.
    void SpeedButtonProClick();
    // A tool bar dragged off into a window of its own gets no system menu.
    void ToolBar1EndDock();
    // The keyboard layout of the options (the designers all switch it).
    virtual void FormActivate();
    // Asks about unsaved changes when the window closes without its close
    // box, clears the flag and runs the variant's closing rule.
    void FormClose();
    // Asks about unsaved changes once per closing; false when the window
    // must stay open (the save failed or was refused).
    bool ConfirmClose();

    // The SQL texts of the design's help settings (input helps, parameter
    // data sets). They are held back while the design is edited and written
    // into SQLList by the design's save, in its transaction; a reload or a
    // close without saving drops them.
    NodeSqlAccess HelpSql() const;
    // A help row that leaves the design (its control or help was removed):
    // deleted from SQLList with the next save.
    void StageHelpSqlDelete(const TTreeNode* node);

protected:
    struct PaletteEntry {
        const char* ButtonName;
        const char* Hint;  // "" for none
        const char* Text;
    };
    DesignerWindow(QWidget* owner, const QString& objectName, const QString& caption, bool& modified, bool* library);

    // The palette in its order, the arrow first (down at the start); a
    // further call adds tools after those already there.
    void BuildPalette(const QList<PaletteEntry>& tools);
    void SetPaletteTool(int tool);
    // A palette button was pressed: the tool is down already.
    virtual void PaletteToolClicked(int tool) { (void)tool; }
    // A command button of the tool bar, its handler guarded.
    QToolButton* AddCommand(const char* name, const char* hint, const char* text, std::function<void()> handler);
    // The form the design's components belong to (the window's own); it goes
    // with the window, after the surface's views.
    TComponent* CreateDesignRoot(const QString& name);
    // The design surface's view, on the design area.
    void SetDesignSurface(TControl* surface);
    // Fits the design area's client to the surface.
    void FitScrollContent(int margin = 10);
    // The property pane of the rows, on the right of the design area.
    void BuildPropertyPane(const QList<DesignPropRowDef>& rows, int width);
    // The tool bar's "属性" button (down: the pane is shown).
    QToolButton* AddPropertyToggle();

    // The help tree whose SQL texts HelpSql holds back (its deleted nodes
    // are forgotten).
    void WatchHelpTree(TTreeNodes* items);
    // Runs `save` (true: it wrote the design) in one transaction of the
    // library with the held-back help texts; nothing is written when it
    // refuses or fails. Returns what `save` returned.
    bool SaveWithHelpSql(const std::function<bool()>& save);
    // The sign of a save that wrote the design: "已保存" and the time, in the
    // window's status bar.
    void ShowSaved();
    // Drops the held-back help texts (the design is read again).
    void DiscardHelpSql() { helpSql_.begin(); }

    void markModified() { modified_.Mark(); }
    DesignModifiedFlag& Modified() { return modified_; }

    // Selection: the control becomes the selection, the grips go round it and
    // the property pane is refreshed.
    void ShowSelection(TControl* control);
    void ClearSelection();
    DesignSelection& Selection() { return selection_; }
    virtual void RefreshPropertyPane() = 0;

    // Closing: the question asked when the design changed, and the save its
    // Yes runs. A save that fails or leaves the design changed (refused, for
    // want of a name) keeps the window open.
    virtual QString CloseQuestion() const { return QStringLiteral("最新变动尚未保存,是否保存?"); }
    virtual void SaveDesign() = 0;
    // Runs once the question was answered (the flag is cleared).
    virtual void AfterClose() {}
    // The next closing asks again (a shown window that is opened anew).
    void RearmCloseQuestion() { closeAsked_ = false; }

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Declared before the design root: its trees report their deletions here
    // while they are freed.
    SqlStoreStage helpSql_;
    std::unique_ptr<TComponent> root_;
    DesignSelection selection_;
    DesignModifiedFlag modified_;
    QList<QToolButton*> palette_;
    int tool_ = 0;
    bool closeAsked_ = false;
};
