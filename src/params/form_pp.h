#pragma once
// TFormPP ("系统操作导航"): the command panel inside the main window. It shows
// the start panel of table PanelPP over an optional background picture and
// runs the action bound to the item the user clicks.
#include "params/panel_runtime.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QTimer;
class QDockWidget;
class TADOTable;
class TDataSource;
class MainFrame;
class TWebBrowser;
class FormPPView;

class TFormPP : public QWidget {
    Q_OBJECT
public:
    TFormPP(MainFrame& mainForm, QWidget* parent);
    ~TFormPP() override;
    // Reads the background picture, presses the main window's panel button
    // and reads the start panel. A stream error propagates (the creator
    // frees the window then).
    void FormCreate();

    // Component model of the window: the panel with its items, the panel
    // picture, the background picture and the action tree.
    TComponent* Root() const { return root_.get(); }
    TControl* PanelPP = nullptr;
    TControl* Image = nullptr;
    TControl* Imagebackground = nullptr;
    TTreeView* TreePanelPro = nullptr;
    // The unblended copy of the panel picture (after the see-through pass).
    QImage ImageBmp;
    TADOTable* ADOTablePanelPP = nullptr;
    TDataSource* DataSourcePanelPP = nullptr;
    QTimer* Timer = nullptr;
    int TimerTag = -1;  // Timer.Tag: index of the item whose click waits, -1 none
    // The browser CreatePPBackGround puts behind the panel.
    TWebBrowser* WebBrowserBackground = nullptr;

    // The picture as shown (see-through and blended).
    QImage ShownPicture() const { return shown_; }
    // The background picture (empty when there is none).
    QImage BackgroundPicture() const { return background_; }
    // The widget showing the panel.
    QWidget* PanelView() const;
    // The widget that is shown and hidden: the dock for a docked panel, else
    // the window. Freeing it frees the window.
    QWidget* HostWidget();
    bool PanelShown();
    void SetPanelShown(bool shown);

    void ReadCurPanel(bool UseStartPanel);
    void ExeCurBevel(TComponent* Item);
    bool CurBevelCanUsed(TControl* Area);
    void FindNode(int NodeID);
    bool FindNode2(int NodeID);
    void WinControlClick(TControl* Item);
    void ButtonClick(TControl* Item);
    void TimerTimer();
    void LayoutPanel();
    void BlendBackground(int Alpha);

    // Mouse handlers; the picture's take picture coordinates.
    void ImageClick();
    void ImageMouseDown(Qt::MouseButton Button, int X, int Y);
    void ImageMouseMove(int X, int Y);
    void ImageMouseUp();
    void PanelPPMouseMove(int X, int Y);
    // Whether the panel shows the hand-point cursor over the picture.
    bool HandCursor() const { return handCursor_; }

    void FormClose();
    void FormHide();
    void FormResize();
    void PanelPPResize();
    // Places the window in its parent by PPType (docks it in the main window
    // for the sides).
    void ApplyPlacement();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class FormPPView;
    class ActionHost;
    void bindItems();
    void seeThroughStep();
    void applyPanelGeometry();
    void createItemViews();
    void switchPanel(const QString& name);

    MainFrame& main_;
    // The main window's panel button (it may go first when the main window is freed).
    QPointer<QAction> panelButton_;
    std::unique_ptr<TComponent> root_;
    FormPPView* view_ = nullptr;
    QPointer<QDockWidget> dock_;
    QImage background_;
    QImage shown_;
    // The panel's own size as designed: a panel without a picture takes it.
    QSize designedSize_;
    QSize shownSize() const { return shown_.isNull() ? designedSize_ : shown_.size(); }
    bool pictureTransparent_ = false;
    bool panelClientAligned_ = false;
    bool handCursor_ = false;
    // 0 client, 1 left, 2 top, 3 right, 4 bottom.
    int align_ = 0;
    QPoint dragStart_;
    bool dragging_ = false;
    bool layingOut_ = false;
};

// The one panel window of the main window while it exists (set by its
// creator, cleared when it is freed). Other windows of the class (the
// documentation generator's) are not it.
extern TFormPP* FormPP;

// The page CreatePPBackGround puts behind the panel for the library at
// `libPath`: "name.htm", "name.html" ("name" up to the file name's first
// "."), "Info.htm", "Info.html" in the library's folder; none when there is
// none or when "background.jpg" is there.
QString CommandPanelBackgroundPage(const QString& libPath);

// Connects the panel commands of the main window (a row of its setup table).
void SetupCommandPanelCommands(MainFrame& form);
// Creates the command panel of the open library, on the first page of the
// main window (onPage) or floating/docked beside it, puts the background page
// behind it and shows it. A panel that cannot be read is freed with its dock
// and the error propagates.
void CreateCommandPanel(MainFrame& form, bool onPage);
