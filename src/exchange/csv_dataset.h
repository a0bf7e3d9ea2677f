#pragma once
// CSV files as data sets, and the area of the Excel and CSV exchange window.
//
// TCSVDataSet reads a whole CSV text file into memory when it opens: one line
// of the file's line list per record, the first line (when FirstLineAsSchema)
// naming the fields. Every field is a string field holding one item of its
// record's line. Records are read, edited, appended and deleted in the list,
// which is written back to the file on request (SaveToFile) or, with
// AutoSaveToFile, when the data set closes after a change.
//
// Reading follows RFC 4180: items are separated by commas only (blanks are
// data, so "New York" is one item); an item that begins with a double quote
// runs to its closing quote and may hold commas, line breaks and doubled
// quotes. No line or value is ever cut. Files are read as UTF-8 (with or
// without byte-order mark) or, when they are no valid UTF-8, as GBK, and are
// written back in the encoding they were read in (a new file: UTF-8 with a
// byte-order mark, which spreadsheet programs recognise).
//
// Beside this header: the workbook writer (grid_workbook.h), the grid export
// to a spreadsheet (db_grid_export.h), workbook reading (workbook_reader.h),
// the import and CSV export runners (grid_import.h) and the exchange window
// TFormGridAndExcel (form_grid_and_excel.h).
#include "platform/db/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------------------
// Comma text
// ---------------------------------------------------------------------------
// The items of one record line.
QStringList ReadCommaText(const QString& line);
// Items joined into one record line: an item holding a double quote, a comma,
// a blank or a control character is quoted (inner quotes doubled); a line of
// one empty item is written as two double quotes, so that it is no blank line.
QString WriteCommaText(const QStringList& items);

// The encodings a CSV file is read in and written back in.
enum class CsvEncoding { Utf8WithBom, Utf8, Ascii, Gbk };
// The text of a file's bytes and the encoding found.
QString DecodeCsvBytes(const QByteArray& bytes, CsvEncoding* encoding = nullptr);
// The bytes of a file's text in `encoding`. Text that plain ASCII or GBK
// cannot hold is written as UTF-8 with a byte-order mark instead, so that no
// character is lost.
QByteArray EncodeCsvText(const QString& text, CsvEncoding encoding);

// ---------------------------------------------------------------------------
// The line list
// ---------------------------------------------------------------------------
// Record lines, each with its record identifier.
class TCSVStringList {
public:
    // Cuts a file's text into record lines at the line feeds that stand
    // outside quoted items; a carriage return before a cutting line feed (or
    // at the very end) is dropped, line breaks inside quoted items stay.
    void SetText(const QString& text);
    // Every line followed by a carriage return and a line feed.
    QString Text() const;

    int Count() const { return int(lines_.size()); }
    const QString& operator[](int index) const { return lines_[index]; }
    int Id(int index) const { return ids_[index]; }
    // The index of the line with the identifier, -1 when none.
    int IndexOfId(int id) const;
    void Add(const QString& line, int id);
    void Insert(int index, const QString& line, int id);
    void Replace(int index, const QString& line) { lines_[index] = line; }
    void Delete(int index);
    void Clear();

private:
    QStringList lines_;
    QList<int> ids_;
};

// ---------------------------------------------------------------------------
// Field definitions
// ---------------------------------------------------------------------------
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs {
public:
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false)
    {
        items_.append(TFieldDef{name, type, size, required});
    }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const TFieldDef& operator[](int index) const { return items_[index]; }
    QStringList Names() const;

private:
    QList<TFieldDef> items_;
};

// ---------------------------------------------------------------------------
// The data sets
// ---------------------------------------------------------------------------
class TCustomCSVDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TCustomCSVDataSet(QObject* owner = nullptr);
    // A data set destroyed while open closes, writing a change back first
    // when AutoSaveToFile is on.
    ~TCustomCSVDataSet() override;

    // Write the lines back to FileName on closing when they changed.
    bool AutoSaveToFile = false;
    QString FileName() const { return fileName_; }
    // Taken only while the data set is closed.
    void setFileName(const QString& fileName);

    // The sum over the fields of (size + 4); 240 without fields.
    int RecordSize() const { return recordSize_; }
    // The first line of the file while it names the fields.
    QString SchemaLine() const { return schemaLine_; }
    // Set by every post, append and delete (and by blank lines dropped at
    // opening) until the lines are written.
    bool LinesChanged() const { return changed_; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void WriteInsert(std::vector<QVariant>& values) override;
    void WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                     const std::vector<uint8_t>& changed) override;
    void WriteDelete(const std::vector<QVariant>& oldValues) override;

    // Makes the field definitions of the open file (from the schema line or
    // the first record line).
    virtual void InternalInitFieldDefs();
    // The list written to `fileName`, after the schema line when there is one.
    void writeLines(const QString& fileName) const;

    bool firstLineAsSchema_ = false;
    TFieldDefs fieldDefs_;

private:
    // The line of the record being written (the current one).
    int currentLineIndex() const;

    QString fileName_;
    TCSVStringList lines_;
    int lastId_ = 0;
    bool changed_ = false;
    QString schemaLine_;
    int recordSize_ = 240;
    CsvEncoding encoding_ = CsvEncoding::Utf8WithBom;
    // The line identifier of every stored row of the data set.
    std::vector<int> rowIds_;
};

class TCSVDataSet : public TCustomCSVDataSet {
    Q_OBJECT
public:
    explicit TCSVDataSet(QObject* owner = nullptr);

    // Without it a missing file is created empty at opening.
    bool FileMustExist() const { return fileMustExist_; }
    void setFileMustExist(bool on);
    // The first line names the fields ("name" or "name=size" items).
    bool FirstLineAsSchema() const { return firstLineAsSchema_; }
    void setFirstLineAsSchema(bool on);
    // The field definitions; made from the file at opening.
    TFieldDefs& FieldDefs() { return fieldDefs_; }

    // Writes one line, the names of the field definitions, to FileName and
    // opens the data set on the new file. Nothing while open; an empty
    // FileName or no field definitions is refused.
    void CreateCSVFile();
    // Writes the schema line (when FirstLineAsSchema) and every record line to
    // `fileName` (a new file renamed over the old), then takes the name as
    // FileName when the data set is closed.
    void SaveToFile(const QString& fileName);

protected:
    void InternalOpen() override;

private:
    bool fileMustExist_ = true;
};
