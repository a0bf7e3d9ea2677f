/*
 * Wires three menu commands of the main window to the web panes controller and carries them out:
 * toggling the command panel, switching between Panel7 and the background page, and exporting the
 * command panel as a web page. The export collects everything in memory first and touches the disk
 * last. It refuses to replace an existing file.
 */
#include "params/main_window_web_panel.h"

#include "core/app_paths.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "params/web_panes_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "params/form_pp.h"
#include "params/web_panel_page.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/web/web_browser.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTabWidget>

void SetupWebPanelPage(MainFrame& form)
{
    // The lambdas run after this call has returned, so they hold the frame's address by value; the
    // frame must outlive the connections.
    MainFrame* f = &form;
    form.ConnectCommand(form.MemuitemCreateWEBPP, [f] { WebPanesOf(*f).MemuitemCreateWEBPPClick(); });
    form.MenuItemPP->setShortcut(QKeySequence(Qt::Key_F8));
    form.ConnectCommand(form.MenuItemPP, [f] { WebPanesOf(*f).PopMenuItemPPClick(); });
    form.MenuItemBackground->setShortcut(QKeySequence(Qt::Key_F9));
    form.ConnectCommand(form.MenuItemBackground, [f] { WebPanesOf(*f).PopMenuItemBackgroundClick(); });
}

void WebPanesController::PopMenuItemPPClick()
{
    if (SystemInfo.LibPath.isEmpty() || !SystemInfo.HasPanelPP)
        return;
    const int type = SystemInfo.PPType;
    // For types 0 and 5 the toggle switches tabs of PageControlPaD; for the others it shows or
    // hides the panel itself.
    const bool onPage = type == 0 || type == 5;
    if (FormPP) {
        if (onPage)
            frame_.PageControlPaD->setCurrentIndex(frame_.PageControlPaD->currentIndex() == 0 ? 1 : 0);
        else
            FormPP->SetPanelShown(!FormPP->PanelShown());
        return;
    }
    // Reached only while FormPP is null, so this press creates the panel instead of toggling it.
    CreateCommandPanel(frame_, onPage);
}

void WebPanesController::PopMenuItemBackgroundClick()
{
    // Hiding needs no right, but showing again needs GridVisible on the current node; without it
    // Panel7 stays hidden.
    if (!frame_.Panel7->isHidden()) {
        frame_.Panel7->hide();
        frame_.WebBrowser->Navigate(SystemInfo.BackgroundURL);
    } else if (NodePower(NodeRight::GridVisible, ::CurrentNodeId())) {
        frame_.Panel7->show();
    }
}

void WebPanesController::MemuitemCreateWEBPPClick()
{
    if (SystemInfo.LibPath.isEmpty() || !DataMdl || !DataMdl->ADOConnection->Connected())
        return;
    const QString folder = ExecutableFolder();
    FileDialogRequest r;
    r.title = QStringLiteral("创建WEB命令面板");
    r.initialDir = folder;
    r.filter = QStringLiteral("网页文件(*.htm)|*.htm|所有文件(*.*)|*.*");
    r.fileName = QStringLiteral("WebPP");
    if (!Dialogs().saveFile(r) || r.fileName.isEmpty())
        return;
    const QString file = WebPanelPageFileName(r.fileName, folder);
    // The snapshot is read before anything is written, so a database error
    // leaves no file behind.
    const WebPanelSnapshot snapshot = ReadWebPanelSnapshot(*DataMdl->ADOConnection);
    const QByteArray bytes = WebPanelPageBytes(WebPanelPageLines(snapshot));
    if (QFileInfo::exists(file)) {
        MessageBox(QStringLiteral("文件已经存在！请用其它文件名。"), QStringLiteral("生成WEB命令面板"), MB_OK);
        return;
    }
    // Opened only as a new file, so a file made meanwhile is not overwritten
    // either; a failed write leaves no partial page.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EInOutError(QStringLiteral("不能创建文件 %1: %2").arg(file, out.errorString()));
    // A short write counts as a failure, as does a failed flush. The error text is taken before
    // close() and remove(), which may replace it.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const QString error = out.errorString();
        out.close();
        out.remove();
        throw EInOutError(QStringLiteral("不能写入文件 %1: %2").arg(file, error));
    }
    // The page is already written here; the message only lists the nodes left out of it.
    if (!snapshot.SkippedNodeIDs.isEmpty())
        MessageBox(QStringLiteral("以下节点的编号不是整数，没有写入WEB命令面板：%1")
                       .arg(snapshot.SkippedNodeIDs.join(QStringLiteral("，"))),
                   QStringLiteral("生成WEB命令面板"), MB_OK | MB_ICONWARNING);
}
