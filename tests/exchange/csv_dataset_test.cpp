// CSV files as data sets: the item and line rules of reading and writing,
// the fields a file gives, the records' round trip through edits, appends
// and deletes, and the encodings a file may come in.
#include "exchange/csv_dataset.h"
#include "platform/text/text.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The records of a data set, each as its fields' texts.
QList<QStringList> records(TDataSet& ds)
{
    QList<QStringList> out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList r;
        for (const auto& f : ds.Fields)
            r << f->AsString();
        out << r;
    }
    return out;
}

class CsvFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
    // A data set open on a file holding `bytes`.
    std::unique_ptr<TCSVDataSet> open(const QByteArray& bytes, bool schema = true, const QString& name = "t.csv")
    {
        writeFile(file(name), bytes);
        auto ds = std::make_unique<TCSVDataSet>();
        ds->setFileName(file(name));
        ds->setFirstLineAsSchema(schema);
        ds->Open();
        return ds;
    }
};

TEST(CommaText, ItemsOfALine)
{
    const struct {
        const char* what;
        const char* line;
        QStringList items;
    } cases[] = {
        {"plain items", "a,b,c", {"a", "b", "c"}},
        {"blanks are data, not separators", "New York,张 三", {"New York", "张 三"}},
        {"leading and trailing blanks stay", " a , b", {" a ", " b"}},
        {"a quoted comma", "\"a,b\",c", {"a,b", "c"}},
        {"doubled quotes inside quotes", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a quoted line break", "\"one\r\ntwo\",3", {"one\r\ntwo", "3"}},
        {"two commas enclose an empty item", "a,,b", {"a", "", "b"}},
        {"a comma at the end adds an empty item", "a,", {"a", ""}},
        {"a quote inside an unquoted item is a character", "ab\"c,d", {"ab\"c", "d"}},
        {"text after a closing quote joins the item", "\"ab\"cd,e", {"abcd", "e"}},
        {"an unclosed quote runs to the end", "\"ab,cd", {"ab,cd"}},
        {"two quotes are one empty item", "\"\"", {""}},
        {"an empty line has no item", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadCommaText(QString::fromUtf8(c.line)), c.items) << c.what;
}

TEST(CommaText, WrittenLinesReadBackEqual)
{
    const QList<QStringList> cases = {
        {"a", "b"},
        {"New York", "张 三"},
        {"a,b", "say \"hi\"", "one\r\ntwo"},
        {""},
        {"", ""},
        {" lead", "trail ", "\ttab"},
        {QString(300, QLatin1Char('x')), "y"},
    };
    for (const QStringList& items : cases) {
        const QString line = WriteCommaText(items);
        EXPECT_EQ(ReadCommaText(line), items) << line.toStdString();
        // A written line is never blank, so it is never dropped as a blank line.
        EXPECT_FALSE(line.trimmed().isEmpty());
    }
    EXPECT_EQ(WriteCommaText({"a", "b c", "d"}), QStringLiteral("a,\"b c\",d"));
    EXPECT_EQ(WriteCommaText({""}), QStringLiteral("\"\""));
}

TEST(CsvLines, TextIsCutIntoRecordsOutsideQuotes)
{
    const struct {
        const char* what;
        const char* text;
        QStringList lines;
    } cases[] = {
        {"CR LF and LF both end a line", "a\r\nb\nc", {"a", "b", "c"}},
        {"a final line break adds no line", "a\r\n", {"a"}},
        {"a quoted line break stays in its record", "\"x\r\ny\",1\r\nz", {"\"x\r\ny\",1", "z"}},
        {"doubled quotes do not end the quoting", "\"a\"\"\nb\",c\nd", {"\"a\"\"\nb\",c", "d"}},
        {"an unbalanced quote joins lines up to the next quote", "\"a,b\nc\nd\",e\nf", {"\"a,b\nc\nd\",e", "f"}},
        {"a quote inside an unquoted item joins nothing", "ab\"c\nd", {"ab\"c", "d"}},
        {"blank lines are lines", "a\n\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        TCSVStringList list;
        list.SetText(QString::fromUtf8(c.text));
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines << list[i];
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(CsvFiles, TheSchemaLineNamesAndSizesTheFields)
{
    // Data lines of at most 40 bytes: a field without a size takes 40.
    const QByteArray data = "ID=10,Name\r\n1," + QByteArray(38, 'n') + "\r\n2,b\r\n";
    auto ds = open(data);
    ASSERT_EQ(ds->FieldCount(), 2);
    EXPECT_EQ(ds->Fields[0]->FieldName(), "ID");
    EXPECT_EQ(ds->Fields[0]->Size(), 16);  // 10 is below the least size
    EXPECT_EQ(ds->Fields[1]->FieldName(), "Name");
    EXPECT_EQ(ds->Fields[1]->Size(), 40);
    EXPECT_EQ(ds->RecordSize(), 64);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("Name")->DataType(), ftString);

    // Repeated names are renamed; a size that is no number fails the opening.
    auto dup = open("A,A,A,B\r\n1,2,3,4\r\n");
    EXPECT_EQ(dup->FieldNames(), QStringList({"A", "Name_A_0", "Name_A_1", "B"}));
    EXPECT_EQ(records(*dup), QList<QStringList>({{"1", "2", "3", "4"}}));
    writeFile(file("bad.csv"), "A=x\r\n1\r\n");
    TCSVDataSet bad;
    bad.setFileName(file("bad.csv"));
    EXPECT_THROW(bad.Open(), EConvertError);
    EXPECT_FALSE(bad.Active());

    // Without the schema line the first record names the fields and stays a record.
    auto plain = open("x,y\r\n1,2\r\n", false);
    EXPECT_EQ(plain->FieldNames(), QStringList({"x", "y"}));
    EXPECT_EQ(plain->RecordCount(), 2);
}

TEST_F(CsvFiles, AnEmptyFileGivesOneFieldAndNoRecords)
{
    auto ds = open("");
    EXPECT_EQ(ds->FieldNames(), QStringList({"Field1"}));
    EXPECT_EQ(ds->Fields[0]->Size(), 16);
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_FALSE(ds->FirstLineAsSchema());

    // A missing file is created empty unless it must exist.
    TCSVDataSet missing;
    missing.setFileName(file("none.csv"));
    EXPECT_THROW(missing.Open(), EInOutError);
    missing.setFileMustExist(false);
    missing.Open();
    EXPECT_TRUE(QFile::exists(file("none.csv")));
}

TEST_F(CsvFiles, RecordsHoldWholeItems)
{
    const QString longName = QString(300, QLatin1Char('w'));
    const QByteArray data = "City,Name,Note\r\n"
                            "New York,\"张 三\",\"line one\r\nline two\"\r\n"
                            "\"a, b\",\"say \"\"hi\"\"\",x\r\n"
                            "\r\n   \r\n" +
                            QByteArray("y,") + longName.toUtf8() + ",z\r\n\r\n";
    auto ds = open(data);
    const QList<QStringList> expected = {{"New York", "张 三", "line one\r\nline two"},
                                         {"a, b", "say \"hi\"", "x"},
                                         {"y", longName, "z"}};
    EXPECT_EQ(records(*ds), expected);
    // Dropping the blank lines is a change of the list.
    EXPECT_TRUE(ds->LinesChanged());
}

TEST_F(CsvFiles, BlankLinesLeaveTheFileWhenItIsSavedAtClosing)
{
    auto ds = open("A,B\r\n1,2\r\n\r\n3,4\r\n \r\n");
    ds->AutoSaveToFile = true;
    ds->Close();
    EXPECT_EQ(readFile(file("t.csv")), QByteArray("A,B\r\n1,2\r\n3,4\r\n"));
    // Without AutoSaveToFile the file stays as it was.
    auto kept = open("A\r\n1\r\n\r\n", true, "k.csv");
    kept->Close();
    EXPECT_EQ(readFile(file("k.csv")), QByteArray("A\r\n1\r\n\r\n"));
}

TEST_F(CsvFiles, EditsAppendsAndDeletesAreWrittenBack)
{
    auto ds = open("ID,Name,Extra\r\n1,a,keep\r\n2,b,x\r\n3,c,y\r\n");
    // An insert at the first record still goes to the end of the file.
    ds->First();
    ds->Insert();
    ds->FieldByName("ID")->setAsString("4");
    ds->FieldByName("Name")->setAsString("New York");
    ds->Post();
    // An edit keeps the other items of its line.
    ds->Locate("ID", "1");
    ds->Edit();
    ds->FieldByName("Name")->setAsString("say \"hi\"");
    ds->Post();
    ds->Locate("ID", "2");
    ds->Delete();
    ds->SaveToFile(file("out.csv"));
    EXPECT_EQ(readFile(file("out.csv")),
              QByteArray("ID,Name,Extra\r\n1,\"say \"\"hi\"\"\",keep\r\n3,c,y\r\n4,\"New York\",\r\n"));
    // Saving while open leaves the data set on its own file.
    EXPECT_EQ(ds->FileName(), file("t.csv"));
    ds->Close();
    TCSVDataSet again;
    again.setFileName(file("out.csv"));
    again.Open();
    EXPECT_EQ(records(again), QList<QStringList>({{"1", "say \"hi\"", "keep"}, {"3", "c", "y"}, {"4", "New York", ""}}));
}

TEST_F(CsvFiles, BookmarksFindTheirRecordsAfterChanges)
{
    auto ds = open("A\r\n1\r\n2\r\n3\r\n");
    ds->Locate("A", "3");
    const TBookmark three = ds->GetBookmark();
    ds->First();
    ds->Delete();
    ds->Append();
    ds->FieldByName("A")->setAsString("4");
    ds->Post();
    ds->First();
    ds->GotoBookmark(three);
    EXPECT_EQ(ds->FieldByName("A")->AsString(), "3");
    // Editing through the bookmark changes that record's line.
    ds->Edit();
    ds->FieldByName("A")->setAsString("30");
    ds->Post();
    ds->SaveToFile(file("b.csv"));
    EXPECT_EQ(readFile(file("b.csv")), QByteArray("A\r\n2\r\n30\r\n4\r\n"));
}

TEST_F(CsvFiles, GbkAndUtf8FilesReadTheSame)
{
    const QString text = QStringLiteral("名称,数量\r\n苹果 红,3\r\n\"梨, 大\",4\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } encodings[] = {
        {"UTF-8 with byte-order mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8", text.toUtf8()},
        {"GBK", ToGbk(text)},
    };
    const QList<QStringList> expected = {{"苹果 红", "3"}, {"梨, 大", "4"}};
    for (const auto& e : encodings) {
        auto ds = open(e.bytes);
        EXPECT_EQ(ds->FieldNames(), QStringList({"名称", "数量"})) << e.what;
        EXPECT_EQ(records(*ds), expected) << e.what;
        // Written back in the encoding it came in.
        ds->First();
        ds->Edit();
        ds->Fields[1]->setAsString("5");
        ds->Post();
        ds->SaveToFile(file("back.csv"));
        // The edited line is written anew, its item with a blank quoted.
        QString back = text;
        back.replace(QStringLiteral("苹果 红,3"), QStringLiteral("\"苹果 红\",5"));
        const QByteArray written = readFile(file("back.csv"));
        EXPECT_EQ(written, e.bytes.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") + back.toUtf8()
                           : e.bytes == text.toUtf8()        ? back.toUtf8()
                                                             : ToGbk(back))
            << e.what;
    }
    // A character GBK cannot hold turns a GBK file into UTF-8 with a mark, losing nothing.
    EXPECT_EQ(EncodeCsvText(QStringLiteral("a😀"), CsvEncoding::Gbk), QByteArray("\xEF\xBB\xBF") + QStringLiteral("a😀").toUtf8());
    EXPECT_EQ(EncodeCsvText(QStringLiteral("ab"), CsvEncoding::Ascii), QByteArray("ab"));
    EXPECT_EQ(EncodeCsvText(QStringLiteral("a张"), CsvEncoding::Ascii), QByteArray("\xEF\xBB\xBF") + QStringLiteral("a张").toUtf8());
}

TEST_F(CsvFiles, CreateCSVFileWritesTheNamesAndOpens)
{
    TCSVDataSet ds;
    EXPECT_THROW(
        {
            try {
                ds.CreateCSVFile();
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message, QStringLiteral("必须指定文件名!"));
                throw;
            }
        },
        EDatabaseError);
    ds.setFileName(file("new.csv"));
    EXPECT_THROW(
        {
            try {
                ds.CreateCSVFile();
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message, QStringLiteral("FieldDefs是空的!"));
                throw;
            }
        },
        EDatabaseError);
    ds.FieldDefs().Add("Code", ftString, 8);
    ds.FieldDefs().Add("Unit Price", ftFloat);
    ds.CreateCSVFile();
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldNames(), QStringList({"Code", "Unit Price"}));
    // A value far longer than the least field size is kept whole.
    const QString value = QString(100, QLatin1Char('v')) + QStringLiteral(", \"end\"");
    ds.Append();
    ds.Fields[0]->setAsString(value);
    ds.Fields[1]->setAsString("1.5");
    ds.Post();
    ds.SaveToFile(file("new.csv"));
    ds.Close();
    TCSVDataSet back;
    back.setFileName(file("new.csv"));
    back.Open();
    EXPECT_EQ(records(back), QList<QStringList>({{value, "1.5"}}));
    // While open, nothing is created.
    back.FieldDefs().Add("X", ftString);
    back.setFileName(file("other.csv"));
    back.CreateCSVFile();
    EXPECT_FALSE(QFile::exists(file("other.csv")));
}

TEST_F(CsvFiles, AutoSaveWritesANewFileInPlaceOfTheOld)
{
    auto ds = open("A\r\n1\r\n");
    ds->AutoSaveToFile = true;
    ds->Append();
    ds->Fields[0]->setAsString("2");
    ds->Post();
    // A folder that takes no new file: the save fails, the old file stays and
    // the data set stays open with its records.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable();  // root writes anyway
    if (!writable) {
        EXPECT_THROW(ds->Close(), EInOutError);
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(readFile(file("t.csv")), QByteArray("A\r\n1\r\n"));
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ds->Close();
    EXPECT_EQ(readFile(file("t.csv")), QByteArray("A\r\n1\r\n2\r\n"));
    // A data set destroyed while open saves its change as well.
    {
        auto gone = open("A\r\n1\r\n", true, "d.csv");
        gone->AutoSaveToFile = true;
        gone->First();
        gone->Delete();
    }
    EXPECT_EQ(readFile(file("d.csv")), QByteArray("A\r\n"));
}

}  // namespace
