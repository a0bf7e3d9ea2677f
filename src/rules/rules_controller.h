#pragma once
// Rules and auto tasks: the rule and procedure editors' commands, the
// operation trees, and the auto tasks with their status-bar hints.
//
// The controller is owned by the main window (MainFrame::Rules) and created by
// the composition root's table of subsystems; the layers below reach it
// through RulesService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QRect;
class MainFrame;

class RulesController : public QObject, public RulesService {
    Q_OBJECT

public:
    explicit RulesController(MainFrame& frame);
    ~RulesController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Operation trees ----
    // "运算树信息增强处理(&H)" and "信息处理": the operation-tree window, modal.
    // (RunOperationTreeGroup, declared with the tree as menus, is defined there too.)
    void MenuFieldOptionTreeClick();

    // ---- Auto tasks ----
    // Loads AutoExes from table AutoExe for the current user; a running
    // thread is stopped and joined first.
    void IniAutoExes();
    // Stops the thread, reloads the tasks and starts a new thread when at
    // least one task is loaded (library opening, after the options window).
    void RestartAutoTasks() override;
    // Asks the thread to stop (virtual for tests).
    void TerminateAutoHintThread() override;
    // Asks the thread to stop, waits until it has ended (serving its calls
    // to the GUI thread meanwhile), frees it and clears AutoHintThread.
    void FreeAutoHintThread() override;
    // Frees the loaded tasks (the thread first, when one runs).
    void FreeAutoExes() override;
    // One tick of the blinking.
    void TimerTimer();
    // Draws panel 0 of the status bar (its icon, then its text).
    void StatusBarDrawPanel(class QPainter& Canvas, int Panel, const QRect& Rect);
    // A click into panel 0 opens the hint window.
    void StatusBarMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // ---- The tree as the main menu ----
    // Runs an operation-tree group in TFormAccount shown as a progress strip
    // (RunProcessingGroup in rules/form_account.h, the name compared
    // exactly); a found group is logged with LogDetail when
    // SystemInfo.SQLAccount is set.
    void RunOperationTreeGroup(const QString& Group, const QString& LogDetail) override;

    // ---- Editors of rules, procedures, filters and field calculators ----
    void MenuItemSQLCVSetClick();       // TFormSQLCVSet
    void PopMenuPostProcSetupClick();   // TFormPostProcSetup

private:
    // The panels' icons as drawn: the status bar repaints with every message,
    // and a standard icon reads all its picture files each time it is made.
    QPixmap panelPictures_[2];
};

// The controller of `frame`.
RulesController& RulesOf(MainFrame& frame);
