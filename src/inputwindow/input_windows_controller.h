#pragma once
// The input windows: the one command that opens the node's current input
// window.
//
// The controller is owned by the main window (MainFrame::InputWindows) and created by
// the composition root's table of subsystems; the layers below reach it
// through InputWindowsService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QPixmap;
class QRect;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class QHBoxLayout;
class TColumnEh;
class TDBGridEh;
class TDBNavigator;
class TDataSet;
class TField;
class TTreeNode;
class TTreeView;
class TWebBrowser;
class TFormOptions;
struct BoundSql;
struct TDrawColumnCellInfo;
class MainFrame;

class InputWindowsController : public QObject, public InputWindowsService {
    Q_OBJECT

public:
    explicit InputWindowsController(MainFrame& frame);
    ~InputWindowsController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Input windows ----
    // The one command that opens the current InputType row of the node in the
    // input window (menu, object lists, grid double clicks, command panels).
    void MenuModeInputClick(QObject* Sender = nullptr) override;
};

// The controller of `frame`.
InputWindowsController& InputWindowsOf(MainFrame& frame);
