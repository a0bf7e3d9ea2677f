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
