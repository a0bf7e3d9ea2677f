#pragma once
// The input-form designer's entry point.
//
// The controller is owned by the main window (MainFrame::InputDesign) and created by
// the composition root's table of subsystems; the layers below reach it
// through InputDesignService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class MainFrame;

class InputDesignController : public QObject, public InputDesignService {
    Q_OBJECT

public:
    explicit InputDesignController(MainFrame& frame);
    ~InputDesignController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Input windows, reports and charts of a node ----
    // The windows these commands open that later subsystems build; each is a
    // stub in core/main_window_hooks.cpp until its subsystem lands.
    void ShowFormInputDesign() override;      // TFormInputDesign for the current TableInputType row
};

// The controller of `frame`.
InputDesignController& InputDesignOf(MainFrame& frame);
