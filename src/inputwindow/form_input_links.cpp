// The input window's command buttons and script buttons, its link labels and
// data texts, its file links and the "▲" button that submits a file into the
// library's "Files" folder, and the before-navigate event of the design's web
// page.
#include "inputwindow/form_input.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "inputwindow/library_files.h"
#include "platform/db/ado.h"
#include "platform/db/sql_scanner.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/shell/shell.h"
#include "platform/web/web_browser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace {

const QString kHttp = QStringLiteral("HTTP://");
const QString kOpen = QStringLiteral("@O:");

void note(const QString& text)
{
    if (MainFormFrame() && MainFormStatusBar())
        MainFormStatusBar()->showMessage(text, 10000);
}

bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The field a data control shows; nullptr when it has none.
TField* fieldOf(const TControl* c)
{
    TDataSource* s = DesignControlDataSource(c);
    TDataSet* ds = s ? s->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(DesignControlDataField(c)) : nullptr;
}

// A file or address opened with the desktop's handler as "@O" opens it: a
// program asks first, and so does anything a record named.
void openTarget(const QString& target, CommandLinkOrigin origin)
{
    if (MainFormFrame() && MainFormFrame()->WebPanes)
        MainFormFrame()->WebPanes->OpenLinkTarget(target, origin);
}

// A link text beginning "HTTP://": its relative markers name a file of the
// library's folder (or beside it), anything else is a web address. A text
// from a record asks before anything opens, as "@O:" values of records do.
void openHttpText(const QString& text, CommandLinkOrigin origin)
{
    const QString folder = LibraryFolder(SystemInfo.LibPath);
    const QString expanded = ExpandLibraryRelativePaths(text, folder, int(kHttp.size()));
    const QString rest = expanded.mid(kHttp.size());
    if (!folder.isEmpty() && rest.startsWith(folder)) {
        openTarget(rest, origin);
        return;
    }
    const QUrl url(expanded, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        note(QStringLiteral("不能打开“%1”。").arg(expanded));
        return;
    }
    if (origin == CommandLinkOrigin::Record) {
        openTarget(url.toString(), origin);
        return;
    }
    if (!ShellOpenUrl(url))
        note(QStringLiteral("不能打开“%1”。").arg(expanded));
}

// Whether an "HTTP://" text names a file by a path relative to the library
// rather than a web address.
bool namesLibraryFile(const QString& text)
{
    const QString rest = text.mid(kHttp.size());
    return rest.startsWith(QLatin1String("..")) || rest.startsWith(QLatin1String("./")) ||
           rest.startsWith(QLatin1String(".\\"));
}

// The field called `name`: the master record's, else the first detail data
// set's (in the node's list order) that has one.
TField* placeholderField(const QString& name, bool& isNull)
{
    if (TField* f = DataMdl->Tabledoc->Active() ? DataMdl->Tabledoc->FindField(name) : nullptr) {
        isNull = DataMdl->Tabledoc->IsEmpty() || f->IsNull();
        return f;
    }
    for (int i = 0, n = DataMdl ? DataMdl->Node().GetCurDetailTablesCount() : 0; i < n; ++i) {
        TADODataSet* detail = DataMdl->FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i));
        if (TField* f = detail && detail->Active() ? detail->FindField(name) : nullptr) {
            isNull = detail->IsEmpty() || f->IsNull();
            return f;
        }
    }
    return nullptr;
}

// The link with the field names of its "PARA(" part replaced by the fields'
// values; a name no data set has ends the filling. The text is read once as
// written: a value put in is never read again for markers (a record value
// ":Link" stays that text).
QString fillParameters(const QString& link)
{
    const qsizetype at = link.indexOf(QLatin1String("PARA("));
    if (at < 0)
        return link;
    const QString para = link.mid(at);
    // The values of the names, in the order the text names them.
    QHash<QString, QString> values;  // by upper-cased name
    const int most = int(para.count(QLatin1Char(':')));
    for (int i = 0; i < most; ++i) {
        const QString name = TFormInput::FindParamD(para, i);
        if (name.isEmpty())
            break;
        bool isNull = false;
        TField* f = placeholderField(name, isNull);
        if (!f)
            break;
        values.insert(name.toUpper(), isNull ? QStringLiteral("Null") : f->AsString());
    }
    QString out = link.left(at);
    for (qsizetype i = 0; i < para.size();) {
        if (para.at(i) == QLatin1Char(':')) {
            qsizetype end = i + 1;
            while (end < para.size() && !IsMarkerDelimiter(para.at(end)))
                ++end;
            const auto value = values.constFind(para.mid(i + 1, end - i - 1).toUpper());
            if (end > i + 1 && value != values.constEnd()) {
                out += QLatin1Char(':') + value.value();
                i = end;
                continue;
            }
        }
        out += para.at(i);
        ++i;
    }
    return out;
}

}  // namespace

QString TFormInput::FindParamD(const QString& Text, int Index)
{
    QStringView t(Text);
    for (;;) {
        for (int k = 0; k < Index; ++k) {
            const qsizetype colon = t.indexOf(u':');
            if (colon < 0)
                return {};
            t = t.mid(qMin(colon + 2, t.size()));
        }
        const qsizetype colon = t.indexOf(u':');
        if (colon < 0)
            return {};
        t = t.mid(colon + 1);
        qsizetype end = 0;
        while (end < t.size() && !IsMarkerDelimiter(t[end]))
            ++end;
        const QStringView name = t.left(end);
        if (!name.isEmpty() && !IsAllDigits(name))
            return name.trimmed().toString();
        // No name, or a number: the search goes on behind this colon.
    }
}

void TFormInput::ButtonExeClick(TControl* Sender)
{
    const QString written = Sender->Hint().trimmed();
    const QString link = written.toUpper();
    const QString command = link.left(2);
    if (command == QLatin1String("@O")) {
        // The target keeps its letter case: file systems tell names apart.
        if (MainFormFrame())
            MainFormFrame()->WebPanes->URLOptions(link.left(2) + written.mid(2));
        return;
    }
    if (command != QLatin1String("@T") && command != QLatin1String("@P"))
        return;
    SystemInfo.PendingCommands.append(command == QLatin1String("@P") ? fillParameters(link) : link);
    // The window closes once the click is over: closing frees the button.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TFormInput::ScriptButtonClick(TControl* Sender)
{
    try {
        DataMdl->RunScript(Sender->HelpKeyword());
    } catch (const EAbort&) {
        // A script that does not compile has shown the engine's box.
    }
}

void TFormInput::LabelClick(TControl* Sender)
{
    const QString text = Sender->Caption().trimmed();
    if (!text.toUpper().startsWith(kHttp))
        return;
    openHttpText(text, CommandLinkOrigin::Library);
}

void TFormInput::DBTextClick(TControl* Sender)
{
    TField* f = fieldOf(Sender);
    if (!f)
        return;
    const QString value = f->AsString().trimmed();
    const QString upper = value.toUpper();
    if (upper.startsWith(kHttp)) {
        openHttpText(value, CommandLinkOrigin::Record);
    } else if (upper.startsWith(kOpen)) {
        const QString link =
            ExpandLibraryRelativePaths(value, LibraryFolder(SystemInfo.LibPath), int(kOpen.size()));
        // The record's value, not the library's: the link asks before it opens.
        if (MainFormFrame())
            MainFormFrame()->WebPanes->URLOptionsOfRecord(link);
    } else if (value.contains(QLatin1Char('@'))) {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(value);
        if (!ShellOpenUrl(mail))
            note(QStringLiteral("不能打开“%1”。").arg(mail.toDisplayString()));
    }
}

void TFormInput::DBTextMouseMove(TControl* Sender)
{
    TField* f = fieldOf(Sender);
    if (!f)
        return;
    const QString upper = f->AsString().trimmed().toUpper();
    const bool link = upper.startsWith(kHttp) || upper.startsWith(kOpen) || upper.contains(QLatin1Char('@')) ||
                      Sender->HelpKeyword() == QLatin1String("Yes");
    SetPropValue(Sender, QStringLiteral("Cursor"), link ? QStringLiteral("crHandPoint") : QStringLiteral("crDefault"));
    if (QWidget* view = ViewOf(Sender)) {
        if (link)
            view->setCursor(Qt::PointingHandCursor);
        else
            view->unsetCursor();
    }
}

void TFormInput::FileTextClick(TControl* Sender)
{
    TField* f = fieldOf(Sender);
    if (!f)
        return;
    const QString value = f->AsString().trimmed();
    // A file field names a file of the resource folder; "HTTP://" in it is a
    // web address, which asks before it opens, never a way to a file
    // outside that folder.
    if (value.toUpper().startsWith(kHttp) && !namesLibraryFile(value)) {
        openHttpText(value, CommandLinkOrigin::Record);
        return;
    }
    const QString path =
        value.toUpper().startsWith(kHttp) ? QString() : FileInsideFolder(LibraryFilesFolder(SystemInfo.LibPath), value);
    if (path.isEmpty() && !value.isEmpty()) {
        // Only the files of "Files" are opened: no path leads out of it.
        MessageBox(QStringLiteral("“%1”不是资源目录中的文件，不能打开！").arg(value), QStringLiteral("资料查看"),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        MessageBox(QStringLiteral("指定文件不存在！"), QStringLiteral("资料查看"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    openTarget(QFileInfo(path).absoluteFilePath(), CommandLinkOrigin::Library);
}

void TFormInput::SubmitFileClick(TControl* Sender)
{
    const QString caption = QStringLiteral("提交文件");
    const QString files = LibraryFilesFolder(SystemInfo.LibPath);
    if (files.isEmpty() || !QDir().mkpath(files))
        return;
    TComponent* owner = Sender->Owner();
    auto* edit = owner ? dynamic_cast<TControl*>(owner->FindComponent(Sender->HelpKeyword())) : nullptr;
    if (!edit)
        return;
    TDataSource* source = DesignControlDataSource(edit);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* field = fieldOf(edit);
    const bool editable = editing(ds) || (source && source->AutoEdit && ds && ds->CanModify());
    if (!field || GetPropValue(edit, QStringLiteral("ReadOnly")).toBool() || field->ReadOnly || !editable) {
        MessageBox(QStringLiteral("当前不是数据更新状态"), caption, MB_OK);
        return;
    }
    FileDialogRequest request;
    request.title = caption;
    request.initialDir = QDir::currentPath();
    request.filter = QStringLiteral("所有文件(*.*)|*.*");
    if (!Dialogs().openFile(request) || request.fileName.isEmpty())
        return;
    const QString chosen = request.fileName;
    const QString name = QFileInfo(chosen).fileName();
    const QString target = files + QLatin1Char('/') + name;
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink()) &&
        MessageBox(QStringLiteral("资源目录已经存在同名文件,是否覆盖同名文件？"), caption, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    const QString error = CopyFileOver(chosen, target);
    if (!error.isEmpty()) {
        // The field keeps its value: it names no file that was submitted.
        MessageBox(QStringLiteral("文件“%1”不能复制到资源目录：%2").arg(QDir::toNativeSeparators(chosen), error), caption,
                   MB_OK | MB_ICONERROR);
        return;
    }
    if (!editing(ds))
        ds->Edit();
    field->setAsString(name);
}

void TFormInput::WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    if (MainFormFrame() && MainFormFrame()->WebPanes)
        MainFormFrame()->WebPanes->RunWebPaneLink(Sender->NavigationOrigin(), URL, Cancel);
}
