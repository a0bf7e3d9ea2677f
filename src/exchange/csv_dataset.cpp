/*
 * Turns the bytes of a CSV file into rows of string values and keeps beside them the raw record
 * lines, which take the edits and are written back. Opening decodes the bytes, cuts them into
 * lines, makes the field definitions and then stores the rows; each step needs the result of the
 * one before. A stored row finds its line through an identifier: rowIds_ holds it per row and the
 * line list is searched for it, so positions in the two may differ. Writing joins the schema line
 * and the lines, encodes them as found at opening and replaces the file's content as a whole.
 */
#include "exchange/csv_dataset.h"

#include "platform/files/whole_file.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Tab, carriage return and line feed count as well as the blank; wider spaces such as U+3000 do
// not.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// A line that holds nothing but blanks and control characters.
bool isBlankLine(const QString& line)
{
    for (QChar c : line)
        if (!isBlankOrControl(c))
            return false;
    return true;
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// A file's whole new content, which takes the file's name only once written.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QString error;
    // A failure becomes an exception, so a caller that clears changed_ after writing does not get
    // that far and the change stays marked.
    if (!WriteWholeFile(path, bytes, &error))
        throw EInOutError(QStringLiteral("不能写入文件%1：%2").arg(nativePath(path), error));
}

}  // namespace

// ---------------------------------------------------------------------------
// Comma text
// ---------------------------------------------------------------------------
QStringList ReadCommaText(const QString& line)
{
    // An empty line gives no items, while a line of two double quotes gives one empty item.
    // Example: a,"b ""c"", d",e gives three items: a, then b "c", d and then e.
    QStringList items;
    if (line.isEmpty())
        return items;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        QString item;
        if (i < n && line[i] == QLatin1Char('"')) {
            // A quoted item: to its closing quote, a doubled quote standing
            // for one; without a closing quote, to the end of the line.
            for (++i; i < n; ++i) {
                if (line[i] != QLatin1Char('"')) {
                    item += line[i];
                } else if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                    item += QLatin1Char('"');
                    ++i;
                } else {
                    // The break skips the loop's own step, so the closing quote is passed here.
                    // Text behind it joins the same item: "a"b is read as ab.
                    ++i;
                    break;
                }
            }
        }
        // Unquoted text (also text after a closing quote) runs to the next
        // comma; a quote inside it is an ordinary character.
        const qsizetype comma = line.indexOf(QLatin1Char(','), i);
        const qsizetype end = comma < 0 ? n : comma;
        item += QStringView(line).mid(i, end - i);
        items << item;
        if (comma < 0)
            break;
        i = comma + 1;  // a comma at the very end adds a last, empty item
    }
    return items;
}

QString WriteCommaText(const QStringList& items)
{
    if (items.size() == 1 && items[0].isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (k > 0)
            line += QLatin1Char(',');
        const QString& item = items[k];
        // New York and 5 are written as "New York",5. Quoting blanks also keeps a record whose
        // single item is a blank from being dropped as a blank line at the next opening.
        bool quote = false;
        for (QChar c : item)
            if (c == QLatin1Char('"') || c == QLatin1Char(',') || isBlankOrControl(c)) {
                quote = true;
                break;
            }
        if (!quote) {
            line += item;
            continue;
        }
        line += QLatin1Char('"');
        // The replacement works in place, so it is done on a copy of the caller's item.
        line += QString(item).replace(QLatin1Char('"'), QLatin1String("\"\""));
        line += QLatin1Char('"');
    }
    return line;
}

QString DecodeCsvBytes(const QByteArray& bytes, CsvEncoding* encoding)
{
    CsvEncoding found;
    QString text;
    // The order of the tests matters: a byte-order mark is itself valid UTF-8, so it must be
    // looked for first, and GBK is what remains when both tests fail.
    if (bytes.startsWith(kUtf8Bom)) {
        found = CsvEncoding::Utf8WithBom;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (IsValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
        // ASCII is kept apart from UTF-8 because the two are written back differently once a value
        // outside ASCII is entered: the first gains a byte-order mark, the second stays without
        // one.
        found = isAscii(text) ? CsvEncoding::Ascii : CsvEncoding::Utf8;
    } else {
        found = CsvEncoding::Gbk;
        text = FromGbk(bytes);
    }
    if (encoding)
        *encoding = found;
    return text;
}

QByteArray EncodeCsvText(const QString& text, CsvEncoding encoding)
{
    // A case whose encoding can hold the text returns its bytes; one that breaks out ends at the
    // UTF-8 form with the mark below.
    switch (encoding) {
    case CsvEncoding::Utf8:
        return text.toUtf8();
    case CsvEncoding::Ascii:
        if (isAscii(text))
            return text.toLatin1();
        break;
    case CsvEncoding::Gbk: {
        const QByteArray gbk = ToGbk(text);
        // Converting back and comparing shows whether GBK held every character, whatever ToGbk
        // puts in place of one it cannot hold.
        if (FromGbk(gbk) == text)
            return gbk;
        break;
    }
    case CsvEncoding::Utf8WithBom:
        break;
    }
    return kUtf8Bom + text.toUtf8();
}

// ---------------------------------------------------------------------------
// TCSVStringList
// ---------------------------------------------------------------------------
void TCSVStringList::SetText(const QString& text)
{
    // The quotes stay in the lines, because ReadCommaText removes them later. Both must therefore
    // agree on where a quoted item begins: at the start of a line or right after a comma. An item
    // whose quote is never closed takes the rest of the text into its line. The identifier 0 is a
    // placeholder until InternalOpen numbers the lines.
    Clear();
    QString current;
    bool quoted = false;      // inside a quoted item
    bool itemStart = true;    // the next character begins an item
    auto endLine = [&] {
        if (current.endsWith(QLatin1Char('\r')))
            current.chop(1);
        Add(current, 0);
        current.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            if (c == QLatin1Char('"')) {
                // Both quotes of a pair are copied and passed together, so the second is not taken
                // for a closing quote.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                    current += text[++i];
                else
                    quoted = false;
            }
            continue;
        }
        if (c == QLatin1Char('\n')) {
            endLine();
            itemStart = true;
            continue;
        }
        if (c == QLatin1Char('"') && itemStart)
            quoted = true;
        itemStart = c == QLatin1Char(',');
        current += c;
    }
    // Text behind the last line feed is a line too, but a text ending in a line feed gets no extra
    // empty line.
    if (!current.isEmpty())
        endLine();
}

QString TCSVStringList::Text() const
{
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

int TCSVStringList::IndexOfId(int id) const { return int(ids_.indexOf(id)); }

// lines_ and ids_ run in parallel, entry i of one belonging to entry i of the other, so whatever
// adds or removes a line must change both in the same place.
void TCSVStringList::Add(const QString& line, int id)
{
    lines_.append(line);
    ids_.append(id);
}

void TCSVStringList::Insert(int index, const QString& line, int id)
{
    lines_.insert(index, line);
    ids_.insert(index, id);
}

void TCSVStringList::Delete(int index)
{
    lines_.removeAt(index);
    ids_.removeAt(index);
}

void TCSVStringList::Clear()
{
    lines_.clear();
    ids_.clear();
}

QStringList TFieldDefs::Names() const
{
    QStringList names;
    for (const TFieldDef& d : items_)
        names << d.Name;
    return names;
}

// ---------------------------------------------------------------------------
// TCustomCSVDataSet
// ---------------------------------------------------------------------------
TCustomCSVDataSet::TCustomCSVDataSet(QObject* owner) : TDataSet(owner) {}

TCustomCSVDataSet::~TCustomCSVDataSet()
{
    // The change is written here, while this class's closing still runs; a
    // failure cannot reach anyone from a destructor, so it is logged.
    if (Active() && AutoSaveToFile && changed_) {
        try {
            writeLines(fileName_);
        } catch (const Exception& e) {
            qWarning().noquote() << e.Message;
        }
        // Cleared after a failed write too, so that InternalClose finds nothing to write a second
        // time.
        changed_ = false;
    }
    closeQuietly();
}

void TCustomCSVDataSet::setFileName(const QString& fileName)
{
    if (fileName == fileName_ || Active())
        return;
    fileName_ = fileName;
}

void TCustomCSVDataSet::InternalOpen()
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("不能打开文件%1：%2").arg(nativePath(fileName_), file.errorString()));
    const QString text = DecodeCsvBytes(file.readAll(), &encoding_);
    file.close();

    changed_ = false;
    lines_.SetText(text);
    // An empty file still gets one line, so that lines_[0] exists when the schema line is taken
    // below.
    if (lines_.Count() == 0)
        lines_.Add(QString(), 0);
    schemaLine_.clear();
    // The schema line is taken before blank lines are dropped, so a blank first line counts as the
    // schema and the second line is not promoted to it.
    if (firstLineAsSchema_) {
        schemaLine_ = lines_[0];
        lines_.Delete(0);
    }
    // Blank lines go (a change of the list); the others get the identifiers
    // 1 .. n in file order.
    TCSVStringList numbered;
    for (int i = 0; i < lines_.Count(); ++i) {
        if (isBlankLine(lines_[i]))
            changed_ = true;
        else
            numbered.Add(lines_[i], numbered.Count() + 1);
    }
    lines_ = numbered;
    // New records count on from here. The number only rises while the data set is open, so the
    // identifier of a deleted line is not given to another one.
    lastId_ = lines_.Count();

    // The field sizes are measured on the lines kept above, so this has to follow the numbering.
    // When it fails, the lines are dropped again and the error goes on to the caller.
    try {
        InternalInitFieldDefs();
    } catch (...) {
        lines_.Clear();
        throw;
    }

    std::vector<qdb::ColumnMeta> columns;
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        qdb::ColumnMeta c;
        c.name = fieldDefs_[i].Name;
        c.type = ftString;
        c.size = fieldDefs_[i].Size;
        c.declType = QStringLiteral("varchar(%1)").arg(c.size);
        columns.push_back(c);
    }
    store_.clear();
    store_.cols.resize(columns.size());
    for (auto& col : store_.cols)
        col.init(ftString);
    // From here on rowIds_[i] is the identifier of row i in the store; both are filled in the same
    // pass.
    rowIds_.clear();
    rowIds_.reserve(size_t(lines_.Count()));
    std::vector<QVariant> values(columns.size());
    for (int i = 0; i < lines_.Count(); ++i) {
        const QStringList items = ReadCommaText(lines_[i]);
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString item = qsizetype(c) < items.size() ? items[qsizetype(c)] : QString();
            // An empty item and one missing from a short line both become null. Items beyond the
            // last field are not stored but remain in the raw line.
            values[c] = item.isEmpty() ? QVariant() : QVariant(item);
        }
        store_.appendRow(values);
        rowIds_.push_back(lines_.Id(i));
    }
    // Moved away last, because the loops above still need the number of columns.
    setColumns(std::move(columns));
}

// Example: with a longest record line of 30 bytes, the schema id=8,name gives id the minimum size
// 16 and name the size 30, so the record size is (16 + 4) + (30 + 4) = 54.
void TCustomCSVDataSet::InternalInitFieldDefs()
{
    fieldDefs_.Clear();
    int longest = 0;
    // No item is longer than the line it stands in, so the longest record line, counted in GBK
    // bytes, is wide enough for every field without a size of its own.
    for (int i = 0; i < lines_.Count(); ++i)
        longest = qMax(longest, GbkByteLength(lines_[i]));
    const QString source = firstLineAsSchema_ ? schemaLine_ : (lines_.Count() > 0 ? lines_[0] : QString());
    QStringList items = ReadCommaText(source);
    if (items.size() == 1 && isBlankLine(items[0]))
        items.clear();
    QSet<QString> taken;
    auto add = [&](QString name, int size) {
        if (taken.contains(name)) {
            const QString base = name;
            // A repeated name gets the first free number: A,A,A becomes A, Name_A_0 and Name_A_1.
            // Names that differ only in case count as different.
            for (int k = 0;; ++k) {
                name = QStringLiteral("Name_%1_%2").arg(base).arg(k);
                if (!taken.contains(name))
                    break;
            }
        }
        taken.insert(name);
        fieldDefs_.Add(name, ftString, qMax(size, 16));
    };
    if (items.isEmpty()) {
        add(QStringLiteral("Field1"), longest);
        // With the flag off, writeLines puts no schema line before the records.
        firstLineAsSchema_ = false;
    } else {
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QString& item = items[k];
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            QString name = (eq < 0 ? item : item.left(eq)).trimmed();
            int size = longest;
            if (eq >= 0) {
                bool ok = false;
                size = item.mid(eq + 1).trimmed().toInt(&ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(item.mid(eq + 1).trimmed()));
            }
            // A nameless item is named by its position, as a file without names is.
            if (name.isEmpty())
                name = QStringLiteral("Field%1").arg(k + 1);
            add(name, size);
        }
    }
    recordSize_ = 0;
    for (int i = 0; i < fieldDefs_.Count(); ++i)
        recordSize_ += fieldDefs_[i].Size + 4;
    if (recordSize_ == 0)
        recordSize_ = 240;
}

void TCustomCSVDataSet::InternalClose()
{
    // The lines are written before they are cleared. If writing raises, the lines and changed_ are
    // still as they were.
    if (changed_ && AutoSaveToFile) {
        writeLines(fileName_);
        changed_ = false;
    }
    lines_.Clear();
    rowIds_.clear();
    lastId_ = 0;
}

void TCustomCSVDataSet::writeLines(const QString& fileName) const
{
    QString text;
    if (firstLineAsSchema_)
        text = schemaLine_ + QStringLiteral("\r\n");
    text += lines_.Text();
    writeWhole(fileName, EncodeCsvText(text, encoding_));
}

int TCustomCSVDataSet::currentLineIndex() const
{
    // Goes from the current row to its identifier and from there to the line. The row number alone
    // would not do, since deleting a line moves up those behind it.
    const TBookmark row = GetBookmark();
    const int index = row >= 0 && size_t(row) < rowIds_.size() ? lines_.IndexOfId(rowIds_[size_t(row)]) : -1;
    if (index < 0)
        DatabaseError(QStringLiteral("Bookmark not found"));
    return index;
}

void TCustomCSVDataSet::WriteInsert(std::vector<QVariant>& values)
{
    // A new record's line goes to the end of the list, wherever the cursor stands.
    QStringList items;
    for (const QVariant& v : values)
        items << (v.isNull() ? QString() : v.toString());
    const int id = ++lastId_;
    lines_.Add(WriteCommaText(items), id);
    // Brings the list to one entry per stored row, so that the new identifier lands at index
    // store_.rowCount(), the place of the next row appended.
    rowIds_.resize(store_.rowCount());
    rowIds_.push_back(id);
    changed_ = true;
}

void TCustomCSVDataSet::WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                                    const std::vector<uint8_t>& changed)
{
    (void)oldValues;
    const int index = currentLineIndex();
    // Items beyond the fields stay as they were.
    QStringList items = ReadCommaText(lines_[index]);
    // A short line is filled up with empty items so that each field has one to replace. Example:
    // with two fields, changing the second of a,b,c to x gives a,x,c.
    while (items.size() < qsizetype(values.size()))
        items << QString();
    for (size_t i = 0; i < values.size(); ++i)
        if (changed[i])
            items[qsizetype(i)] = values[i].isNull() ? QString() : values[i].toString();
    lines_.Replace(index, WriteCommaText(items));
    changed_ = true;
}

void TCustomCSVDataSet::WriteDelete(const std::vector<QVariant>& oldValues)
{
    (void)oldValues;
    // rowIds_ keeps the entry of the deleted row, so the other rows keep their indexes; its
    // identifier just finds no line any more.
    lines_.Delete(currentLineIndex());
    changed_ = true;
}

// ---------------------------------------------------------------------------
// TCSVDataSet
// ---------------------------------------------------------------------------
TCSVDataSet::TCSVDataSet(QObject* owner) : TCustomCSVDataSet(owner) { firstLineAsSchema_ = true; }

void TCSVDataSet::setFileMustExist(bool on)
{
    if (!Active())
        fileMustExist_ = on;
}

void TCSVDataSet::setFirstLineAsSchema(bool on)
{
    if (on == firstLineAsSchema_ || Active())
        return;
    firstLineAsSchema_ = on;
}

void TCSVDataSet::InternalOpen()
{
    // A file created here opens without records and with the single field Field1, whose size 0 is
    // raised to 16, giving a record size of 20.
    if (!fileMustExist_ && !QFileInfo::exists(FileName()))
        writeWhole(FileName(), QByteArray());
    TCustomCSVDataSet::InternalOpen();
}

void TCSVDataSet::CreateCSVFile()
{
    if (Active())
        return;
    if (FileName().isEmpty())
        throw EDatabaseError(QStringLiteral("必须指定文件名!"));
    if (fieldDefs_.Count() == 0)
        throw EDatabaseError(QStringLiteral("FieldDefs是空的!"));
    // Only the names are written, not the sizes, and the definitions must be read before they are
    // cleared. Open makes them again from the file; under FirstLineAsSchema a plain name then gets
    // the size 16, as there are no records to measure.
    writeWhole(FileName(), EncodeCsvText(WriteCommaText(fieldDefs_.Names()) + QStringLiteral("\r\n"), CsvEncoding::Utf8WithBom));
    fieldDefs_.Clear();
    Open();
}

void TCSVDataSet::SaveToFile(const QString& fileName)
{
    // The lines exist only between opening and closing, so a closed data set has nothing to save.
    CheckActive();
    writeLines(fileName);
    setFileName(fileName);
}
