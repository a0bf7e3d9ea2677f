#pragma once
// TDBGridExport: what a data grid shows, copied into a new Excel workbook
// that then opens in the desktop's spreadsheet program. Row 1 holds the
// visible columns' titles, each row below one record as the grid displays it
// (a memo field with its whole text). The workbook is written to a new file
// in the user's temporary folder, named after Title (or SheetName), and is
// left to the user in the spreadsheet program; the grid keeps its record.
#include <QObject>
#include <QPointer>
#include <QString>

class TDBGridEh;

// The separator kinds a text export would use (stored on the component).
enum TSpaceMark { csComma, csSemicolon, csTab, csBlank, csEnter };

class TDBGridExport : public QObject {
    Q_OBJECT
public:
    explicit TDBGridExport(QObject* owner = nullptr);

    // The grid to export: its visible columns and its rows.
    QPointer<TDBGridEh> DB_Grid;
    // Show the waiting window and the progress window (with its cancel button).
    bool Show_Progress = true;
    // Stored on the component; the workbook export does not read it.
    QString TxtFileName;
    // Setting it also sets the separator character (",", ";", tab, blank,
    // carriage return); the workbook export reads neither.
    TSpaceMark SpaceMark() const { return spaceMark_; }
    void setSpaceMark(TSpaceMark mark);
    QChar SpaceChar() const { return spaceChar_; }
    // The workbook's title (and the name of its file) when not empty.
    QString Title;
    // The name of the worksheet when not empty.
    QString SheetName;

    // Writes the grid into a new workbook and opens it with the desktop's
    // handler; true. Raises "请输入DBGrid名称" without a grid, the writer's
    // errors (grid_workbook.h), one about the file when it cannot be opened,
    // and EAbort when the user cancelled the progress window.
    bool Export();
    // Writes the grid into the workbook `path` without opening it.
    void WriteWorkbook(const QString& path);
    // The file the last Export wrote.
    QString WorkbookFileName() const { return workbookFileName_; }

private:
    TSpaceMark spaceMark_ = csTab;
    QChar spaceChar_ = QLatin1Char('\t');
    QString workbookFileName_;
};

// A new file name for an exported workbook: `name` (made a valid file name;
// "Book" when empty) with ".xlsx" in `folder`, a number added when a file of
// that name is there.
QString NewWorkbookPath(const QString& folder, const QString& name);
