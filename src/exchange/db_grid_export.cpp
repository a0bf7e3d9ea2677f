/*
 * Copies the content of a grid into an xlsx workbook and opens that file through the desktop.
 * Export prepares a folder and a free file name, has WriteWorkbook fill the file and then opens
 * it; WriteWorkbook also works alone with a path from its caller. The grid is read completely into
 * memory before any of it is written. Both methods raise an error when DB_Grid is not set.
 */
#include "exchange/db_grid_export.h"

#include "dataview/grid_export.h"
#include "exchange/exchange_progress.h"
#include "exchange/grid_workbook.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

TDBGridExport::TDBGridExport(QObject* owner) : QObject(owner) {}

void TDBGridExport::setSpaceMark(TSpaceMark mark)
{
    spaceMark_ = mark;
    switch (mark) {
    case csComma: spaceChar_ = QLatin1Char(','); break;
    case csSemicolon: spaceChar_ = QLatin1Char(';'); break;
    case csTab: spaceChar_ = QLatin1Char('\t'); break;
    case csBlank: spaceChar_ = QLatin1Char(' '); break;
    case csEnter: spaceChar_ = QLatin1Char('\r'); break;
    }
}

QString NewWorkbookPath(const QString& folder, const QString& name)
{
    QString base = name.trimmed();
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // A name of blanks only is empty after trimming, and the two dot names stand for folders, so
    // these take the default name.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("Book");
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".xlsx"));
    // The plain name counts as the first, so numbering starts at 2: with Book.xlsx and Book
    // (2).xlsx present the result is Book (3).xlsx. No file is created here.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(base).arg(n));
    return path;
}

void TDBGridExport::WriteWorkbook(const QString& path)
{
    if (!DB_Grid)
        throw EDatabaseError(QStringLiteral("请输入DBGrid名称"));
    QWidget* owner = DB_Grid->window();
    const QString text = QStringLiteral("正在导出数据到Excel，请稍候……");
    // The rows are read from the grid's model, which leaves its data set on
    // the record it stands on and runs none of its scroll handlers.
    GridContent content;
    {
        // The block ends the waiting window's life before the progress window is made.
        std::unique_ptr<ExchangeProgressWindow> waiting;
        if (Show_Progress) {
            waiting = std::make_unique<ExchangeProgressWindow>(owner, text, false, false);
            waiting->showNow();
        }
        content = ReadGridContent(*DB_Grid);
    }
    // Declared outside the condition because the callback below uses the window through a plain
    // pointer; it must live until the writer has returned.
    std::unique_ptr<ExchangeProgressWindow> progress;
    if (Show_Progress) {
        progress = std::make_unique<ExchangeProgressWindow>(owner, text, true, true);
        progress->setMaximum(int(content.texts.size()));
        progress->showNow();
    }
    GridWorkbookOptions options;
    options.sheetName = SheetName;
    options.title = Title;
    ExchangeProgressWindow* window = progress.get();
    // Returning false tells the writer that the user cancelled; without a window there is nothing
    // to cancel and the answer is true.
    options.progress = [window](int row, int) {
        if (!window)
            return true;
        window->setPosition(row);
        return !window->Cancelled();
    };
    WriteGridWorkbook(content, path, options);
}

bool TDBGridExport::Export()
{
    if (!DB_Grid)
        throw EDatabaseError(QStringLiteral("请输入DBGrid名称"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Qt gives an empty string when it cannot determine the location.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder = QDir(folder).filePath(QStringLiteral("qelor-excel"));
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw EInOutError(WorkbookFileError(folder, QStringLiteral("不能创建文件夹")));
    const QString path = NewWorkbookPath(folder, Title.isEmpty() ? SheetName : Title);
    WriteWorkbook(path);
    // Set after a successful write but before opening, so the path can still be asked for when no
    // program opens the file.
    workbookFileName_ = path;
    if (!ShellOpen(path))
        throw EInOutError(WorkbookFileError(path, QStringLiteral("桌面上没有能打开它的程序")));
    return true;
}
