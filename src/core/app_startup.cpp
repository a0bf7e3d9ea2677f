#include "core/app_startup.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/input_window_unit.h"
#include "platform/report/report_bands.h"

#include "core/main_window.h"
#include "core/system_info.h"

#include "platform/components/components.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"
#include "platform/text/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <sqlite3.h>

namespace {
QString g_exeFolder;
QString g_exePath;
QStringList g_startArguments;
QString g_applicationTitle = QStringLiteral("Qelor");
std::function<void(const QString&)> g_exceptionHandler;
} // namespace

// ---------------------------------------------------------------------------
// The executable
// ---------------------------------------------------------------------------
QString ExecutableFolder()
{
    if (!g_exeFolder.isEmpty())
        return g_exeFolder;
    return QCoreApplication::applicationDirPath();
}

QString ExecutablePath()
{
    if (!g_exePath.isEmpty())
        return g_exePath;
    return QCoreApplication::applicationFilePath();
}

void SetExecutableFolder(const QString& folder)
{
    g_exeFolder = folder;
}

void SetExecutablePath(const QString& path)
{
    g_exePath = path;
}

QString ExeFile(const QString& name)
{
    return ExecutableFolder() + QLatin1Char('/') + name;
}

bool ExeFileExists(const QString& name)
{
    return QFileInfo::exists(ExeFile(name));
}

bool IsQelorExecutableName(const QString& fileName)
{
    QString name = FileNamePart(fileName).toUpper();
    if (name.endsWith(QLatin1String(".EXE")))
        name.chop(4);
    return name == QLatin1String("QELOR");
}

QStringList StartArguments()
{
    return g_startArguments;
}

void SetStartArguments(const QStringList& arguments)
{
    g_startArguments = arguments;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------
QString FileNamePart(const QString& path)
{
    const QString p = NormalizeSeparators(path);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString BaseNameToFirstDot(const QString& path)
{
    const QString name = FileNamePart(path);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FolderPart(const QString& path)
{
    const QString p = NormalizeSeparators(path);
    return p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool FileNameHasDot(const QString& path)
{
    return FileNamePart(path).contains(QLatin1Char('.'));
}

QString LastThreeUpper(const QString& path)
{
    return path.right(3).toUpper();
}

QString AskNewFileName(const QString& title, const QString& filter, const QString& extension)
{
    FileDialogRequest request;
    request.title = title;
    request.initialDir = ExecutableFolder();
    request.filter = filter;
    request.fileName = QStringLiteral("NewTmp");
    if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty())
        return QString();
    QString name = ResolveAgainst(ExecutableFolder(), request.fileName);
    if (!FileNameHasDot(name))
        name += extension;
    return name;
}

QString ResolveAgainst(const QString& folder, const QString& path)
{
    const QString p = NormalizeSeparators(path);
    if (IsAbsoluteStoredPath(path) || p.startsWith(QLatin1Char('/')))
        return p;
    QString base = NormalizeSeparators(folder);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + p;
}

// ---------------------------------------------------------------------------
// Start library
// ---------------------------------------------------------------------------
const char* const kStartOpenDialogTitle = "打开信息库/连接配置文件";
const char* const kStartOpenDialogFilter =
    "信息库(*.Qel)或连接文件(*.Dcn)或access文件(*.mdb)|*.Qel;*.Dcn;*.mdb|信息库(*.Qel)|*.Qel|"
    "连接配置文件(*.dcn)|*.dcn|access文件(*.mdb)|*.mdb|所有文件(*.*)|*.*";

StartLibraryChoice ResolveStartLibrary(const QStringList& arguments, const QString& exeFolder,
                                       const std::function<bool(FileDialogRequest&)>& openDialog)
{
    StartLibraryChoice choice;
    if (!arguments.isEmpty()) {
        // One path, blanks included, from all arguments.
        QString path = arguments.join(QLatin1Char(' ')).trimmed();
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2).trimmed();
        if (path.isEmpty())
            return choice;
        if (!FileNameHasDot(path))
            path += QStringLiteral(".Qel");
        choice.open = true;
        choice.libPath = ResolveAgainst(exeFolder, path);
        if (LastThreeUpper(choice.libPath) == QLatin1String("DCN"))
            choice.dcnFile = choice.libPath;
        return choice;
    }

    const QString infoIni = ResolveAgainst(exeFolder, QStringLiteral("Info.ini"));
    if (QFileInfo::exists(infoIni)) {
        QString value = TIniFile(infoIni).ReadString(QStringLiteral("Start"), QStringLiteral("OpenFile"), QString()).trimmed();
        if (!value.isEmpty()) {
            if (!FileNameHasDot(value))
                value += QStringLiteral(".Qel");
            const QString path = ResolveAgainst(exeFolder, value);
            if (!QFileInfo::exists(path))
                return choice;  // named but missing: no library, no dialog
            choice.open = true;
            choice.closeFirst = true;
            choice.libPath = path;
            return choice;
        }
    }

    FileDialogRequest request;
    request.title = QString::fromUtf8(kStartOpenDialogTitle);
    request.initialDir = exeFolder;
    request.filter = QString::fromUtf8(kStartOpenDialogFilter);
    request.filterIndex = 1;
    const bool accepted = openDialog ? openDialog(request) : Dialogs().openFile(request);
    if (!accepted || request.fileName.trimmed().isEmpty())
        return choice;
    QString path = NormalizeSeparators(request.fileName);
    if (!FileNameHasDot(path)) {
        if (request.filterIndex == 1 || request.filterIndex == 2)
            path += QStringLiteral(".Qel");
        else if (request.filterIndex == 3)
            path += QStringLiteral(".Dcn");
    }
    choice.open = true;
    choice.closeFirst = true;
    choice.fromDialog = true;
    choice.libPath = ResolveAgainst(exeFolder, path);
    return choice;
}

// ---------------------------------------------------------------------------
// "OutApp.oap"
// ---------------------------------------------------------------------------
QList<OutAppEntry> ParseOutAppText(const QString& text)
{
    QList<OutAppEntry> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            out.append({line, line});
        else
            out.append({line.left(semicolon), line.mid(semicolon + 1)});
    }
    return out;
}

// ---------------------------------------------------------------------------
// The application's exception path
// ---------------------------------------------------------------------------
void HandleApplicationException(const std::exception& error)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    QString message;
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        message = e->message();
    else
        message = QString::fromUtf8(error.what());
    if (g_exceptionHandler)
        g_exceptionHandler(message);
    else
        MessageBox(message, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void SetApplicationExceptionHandler(std::function<void(const QString&)> handler)
{
    g_exceptionHandler = std::move(handler);
}

bool HasApplicationExceptionHandler()
{
    return bool(g_exceptionHandler);
}

bool GuardedCall(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
    return false;
}

QString ApplicationTitle()
{
    return g_applicationTitle;
}

void SetApplicationTitle(const QString& title)
{
    g_applicationTitle = title;
}

// ---------------------------------------------------------------------------
// Unit registrations
// ---------------------------------------------------------------------------
namespace {
// The main window's module: SystemInfo's start values; at the end the icon,
// the pending-command list and the record's strings are released.
void initializeMainFormUnit()
{
    ResetSystemInfo();
}

void finalizeMainFormUnit()
{
    AppIcon = QIcon();
    ResetSystemInfo();
}

} // namespace

// One row per module that registers its stored component classes or sets
// start values before the application object exists. Add rows here; the
// order is the order of initialization (finalization runs backwards).
const QList<UnitRegistration>& UnitRegistrations()
{
    static const QList<UnitRegistration> table = {
        {"TQuickReportPrv", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRDBPathImage TQRRichText TQRShape TQRImage TQRSysData"},
        {"TDlgQRSet", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRRichText TQRRichEdit TQRShape TQRImage TQRSysData"},
        {"TFormQRDesign", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRDBImageEx TQRDBPathImage TQRImage TQRRichText "
         "TQRDBRichText TQRRichEdit TQRShape TQRSysData"},
        {"TFormParaInputForm", nullptr, nullptr, "TLabel TShape TImage"},
        {"TFormParaInputDesign", nullptr, nullptr, "TLabel TStaticText TShape TEdit TMemo TComboBox TDateTimePicker"},
        {"TFormPPDesignOne", nullptr, nullptr, "TBevel"},
        {"TFormStartParaDesign", nullptr, nullptr, "TLabel TStaticText TShape TEdit TMemo TComboBox TDateTimePicker"},
        {"TFormStartParaForm", nullptr, nullptr,
         "TLabel TShape TImage TDBText TDBEdit TDBMemo TDBCheckBox TDBComboBox TDBLookupComboBox TDBImage"},
        {"TQuickReportPrvTemp", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRRichText TQRShape TQRImage TQRSysData"},
        {"TMainForm", &initializeMainFormUnit, &finalizeMainFormUnit},
        {"TFormInputDesign", &RegisterDesignerStreamClasses, nullptr},
        {"TFormInput", &InitializeInputWindowUnit, nullptr},
        {"TQuickReportPrv", &RegisterReportClasses, nullptr},
    };
    return table;
}

void RunUnitInitializations()
{
    for (const UnitRegistration& unit : UnitRegistrations()) {
        if (unit.streamClasses)
            RegisterStreamClasses(QString::fromLatin1(unit.streamClasses).split(QLatin1Char(' ')));
        if (unit.initialize)
            unit.initialize();
    }
}

void RunUnitFinalizations()
{
    const QList<UnitRegistration>& table = UnitRegistrations();
    for (auto it = table.crbegin(); it != table.crend(); ++it)
        if (it->finalize)
            it->finalize();
}

// ---------------------------------------------------------------------------
// Qt's own texts
// ---------------------------------------------------------------------------
QTranslator* InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    // "qt_zh_CN" is the catalogue of Qt's modules; it pulls in qtbase's texts.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

// ---------------------------------------------------------------------------
// The embedded default library
// ---------------------------------------------------------------------------
QString DefaultLibraryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Default.Qel");
}

bool EnsureDefaultLibrary(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // An empty SQLite database: the library template of this platform.
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version = 0; VACUUM;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return rc == SQLITE_OK;
}
