#pragma once
// Reading Excel workbooks: ".xls" files (the binary format, through freexl)
// and ".xlsx" files (the zipped XML format, read with Qt's XML reader over
// the zip entries), told apart by their content. A worksheet reads as rows
// of typed cells, and as a read-only data set whose first row names its
// fields (TSheetDataSet), as the import of the Excel and CSV window uses it.
#include "platform/db/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// One row of a worksheet: per column a text (QString), a number (double), a
// date and time (QDateTime, QTime for a time of day alone), a truth value
// (bool), or an invalid QVariant for an empty cell.
using SheetRow = QVariantList;

class WorkbookFile {
public:
    // Opens the workbook; throws EInOutError saying why it cannot be read.
    explicit WorkbookFile(const QString& path);
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    QString FileName() const { return path_; }
    // The worksheets' names in workbook order.
    QStringList SheetNames() const;
    // The rows of the sheet of that name (from row 1); throws EInOutError
    // for a name the workbook has not.
    QList<SheetRow> ReadSheet(const QString& name) const;

    class Reader;

private:
    QString path_;
    std::unique_ptr<Reader> reader_;
};

// A worksheet as a data set: the first row's texts name the fields (an empty
// or repeated title gets "F" and the column number), every further row that
// holds any value is a record. A column of numbers only is a float field, of
// dates only a date-time field, of truth values only a boolean field; any
// other column is a text field whose numbers and dates read as their text.
class TSheetDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSheetDataSet(QObject* owner = nullptr);
    // The workbook (not owned) and the sheet that opening reads.
    void setSheet(const WorkbookFile* workbook, const QString& sheetName);
    QString SheetName() const { return sheetName_; }

protected:
    void InternalOpen() override;
    bool ProviderCanModify() const override { return false; }

private:
    const WorkbookFile* workbook_ = nullptr;
    QString sheetName_;
};

// The field types and names of the columns of a sheet's rows, and the rows
// below the first as canonical values of those types (used by TSheetDataSet).
struct SheetTable {
    QStringList names;
    QList<TFieldType> types;
    QList<int> sizes;
    QList<QVariantList> rows;
};
SheetTable MakeSheetTable(const QList<SheetRow>& rows);
