#pragma once
// The command-link host of the main window: what a link's commands do to the
// running program (node selection, the node's objects, parameter values,
// processing and exchange groups, "@O", "@M"). URLOptions and the auto
// tasks' links both run through it.
#include "params/command_link.h"

class QWidget;
class MainFrame;

class MainWindowLinkHost : public CommandLinkHost {
public:
    // `stripOwner` owns the progress strips of "@F" (the main window, or the
    // auto tasks' hint window); relative "@O" targets are taken from
    // `baseFolder` (empty: LinkBaseFolder()).
    MainWindowLinkHost(MainFrame& form, QWidget* stripOwner, const QString& baseFolder = QString());

    int CurrentNodeId() override;
    void FindNode(int id) override;
    void ReopenSelectedNode() override;
    bool LocateObject(NodeObjectKind kind, int autoId) override;
    bool MayOpenObject(NodeObjectKind kind) override;
    void OpenObject(NodeObjectKind kind) override;
    void SetParameters(const QList<ParameterEntry>& entries) override;
    bool MayRunProcessing() override;
    bool MayRunExchange() override;
    void RunProcessingGroup(const QString& group) override;
    void RunExchangeGroup(const QString& group) override;
    void OpenTarget(const QString& target, CommandLinkOrigin origin) override;
    void RefreshData() override;
    void RunMenuItem(const QString& name) override;

private:
    MainFrame& form_;
    QWidget* stripOwner_;
    QString baseFolder_;
};

// The folder relative "@O" targets are taken from: the open library's
// folder, else the executable's.
QString LinkBaseFolder();

// The before-navigate handler of every web pane (the main window's two, the
// input window's): a command link is run when the navigation comes from a
// trusted place and ignored with a note in the status bar otherwise; Cancel
// is set for every command link, so the pane never follows one. A link that
// fails is reported and stops the navigation too.
void RunWebPaneLink(MainFrame& form, const WebNavigationOrigin& origin, const QString& url, bool& cancel);
