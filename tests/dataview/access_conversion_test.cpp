// Converting real Access files (Jet 3 and Jet 4) into new libraries: every
// table becomes a node whose grid holds what mdb-export prints for it; a
// failed conversion leaves no file behind and the open library as it was.
#include "dataview/access_conversion.h"
#include "dataview/form_conversion_mdb.h"
#include "node_page_fixture.h"
#include "platform/access/access_file.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <sys/stat.h>

namespace {

// One field of an exported row. The quoted flag separates an empty text, written as "", from a
// field with nothing between its commas, which expectSameValue takes as a null or empty value.
struct CsvCell {
    QString text;
    bool quoted = false;
};

// The CSV that mdb-export writes: "," between fields, texts in double quotes
// (a doubled quote inside), line breaks inside quoted texts.
QList<QList<CsvCell>> readExport(const QString& path)
{
    // A file that can't be opened is reported here but does not stop the function. It then reads
    // as no rows at all, which the caller has to check before it uses the header row.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString s = QString::fromUtf8(f.readAll());
    QList<QList<CsvCell>> rows;
    QList<CsvCell> row;
    CsvCell cell;
    bool inQuotes = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuotes) {
            // The doubled quote has to be tested before the closing one, and the second quote is
            // skipped. In the other order "a""b" would close and reopen the text and come out as
            // ab.
            if (c == QLatin1Char('"') && i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                cell.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                cell.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            cell.quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            // This also resets the quoted flag. Otherwise an empty field after a quoted text would
            // no longer count as a missing value.
            cell = {};
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell = {};
        } else if (c != QLatin1Char('\r')) {
            // A carriage return is dropped only outside quotes, where it belongs to the line
            // ending. Inside a quoted text it is part of the value and is kept.
            cell.text += c;
        }
    }
    // Adds a last line that has no line break. After a final line break both row and cell are
    // empty, so no extra row appears.
    if (!row.isEmpty() || !cell.text.isEmpty())
        rows << (row << cell);
    return rows;
}

// Compares one converted value with the exported text of its Access type.
void expectSameValue(const AccessColumn& column, TField* field, const CsvCell& cell, const std::string& where)
{
    // A null and an empty text look alike in an unquoted empty field, so either is accepted.
    // Boolean is left out of this shortcut and goes on to the switch, where an empty cell means
    // false.
    if (!cell.quoted && cell.text.isEmpty() && column.type != AccessType::Boolean) {
        EXPECT_TRUE(field->IsNull() || field->AsString().isEmpty()) << where;
        return;
    }
    switch (column.type) {
    case AccessType::Boolean:
        EXPECT_EQ(field->AsBoolean(), cell.text == QLatin1String("1")) << where;
        break;
    case AccessType::Single:
    case AccessType::Double:
    case AccessType::Money:
    case AccessType::Numeric: {
        const double expected = cell.text.toDouble();
        // The export is decimal text, so equality is too strict. The tolerance grows with the
        // value, about 0.001 for 1000, and the fixed 1e-9 leaves some room when the expected value
        // is 0.
        EXPECT_NEAR(field->AsFloat(), expected, std::abs(expected) * 1e-6 + 1e-9) << where;
        break;
    }
    case AccessType::DateTime:
        // Compared as text down to whole seconds; a fraction of a second does not take part.
        EXPECT_EQ(field->AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), cell.text) << where;
        break;
    case AccessType::Binary:
    case AccessType::Ole:
        // Both sides are brought to upper case, so the letter case of the hex digits makes no
        // difference.
        EXPECT_EQ(QString::fromLatin1(field->AsBytes().toHex()).toUpper(), cell.text.toUpper()) << where;
        break;
    default:
        EXPECT_EQ(field->AsString(), cell.text) << where;
        break;
    }
}

// Adds to the node page fixture the steps the conversion tests share: finding the sample files,
// listing the target's folder and running the conversion as a user would through the window.
class AccessConversion : public NodePageFixture {
protected:
    QString fixture(const QString& name) const { return FixturePath(QStringLiteral("mdb/") + name); }

    QStringList filesBeside(const QString& path) const
    {
        // Hidden files are listed too, so a leftover work file whose name starts with a dot is
        // noticed. QDir sorts by name unless told otherwise, so two listings can be compared
        // directly.
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }

    // Runs the window's two buttons: the Access file, then the new library.
    void convertThroughWindow(const QString& mdb, const QString& target, bool expectSuccess)
    {
        TFormConversionMDB window(form.get());
        ScriptedDialogs d;
        // The answers for both buttons are queued before the first click, in the order in which
        // the dialogs ask for them.
        d.expectOpenFile(mdb);
        d.expectSaveFile(target);
        if (expectSuccess)
            d.expectMessage(QStringLiteral("已经生成新的信息库文件"));
        window.ButtonSelectmdbClick();
        // Choosing the Access file is what makes the second button usable, so the order of the two
        // clicks matters.
        EXPECT_TRUE(window.ButtonFindPath->isEnabled());
        if (expectSuccess) {
            window.ButtonFindPathClick();
        } else {
            // A failure leaves the click as an exception, and afterwards the second button is
            // disabled again. No success message is scripted in this case.
            EXPECT_THROW(window.ButtonFindPathClick(), Exception);
            EXPECT_FALSE(window.ButtonFindPath->isEnabled());
        }
    }
};

// The three files are converted one after the other in the same main window, so each round also
// replaces the library that the round before it opened.
TEST_F(AccessConversion, EveryTableOfEachFileBecomesANodeWithTheExportedRows)
{
    for (const char* name : {"indexTestV2000", "test2V1997", "compIndexTestV2000"}) {
        SCOPED_TRACE(name);
        const QString mdb = fixture(QString::fromLatin1(name) + QStringLiteral(".mdb"));
        const QString target = exeFile(QString::fromLatin1(name));  // ".Qel" is added
        convertThroughWindow(mdb, target, true);
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral(".Qel")));
        EXPECT_EQ(SystemInfo.LibPath, target + QStringLiteral(".Qel"));
        EXPECT_TRUE(db().ConnectionString().contains(QString::fromLatin1(name)));
        EXPECT_TRUE(form->windowTitle().contains(QString::fromLatin1(name)));

        const AccessFile access(mdb);
        const QStringList tables = access.TableNames();
        // One top-level node per table, numbered from 1 in the file's order.
        form->ReadTemplate();
        QStringList nodes;
        for (int i = 0; i < form->TreeTemplate->topLevelItemCount(); ++i)
            nodes << form->TreeTemplate->topLevelItem(i)->text(0);
        EXPECT_EQ(nodes, tables);
        for (int n = 0; n < tables.size(); ++n) {
            const QString table = tables[n];
            SCOPED_TRACE(table.toStdString());
            open(n + 1);
            ASSERT_TRUE(doc().Active());
            const AccessTable def = access.Table(table);
            // The export files are named after database and table, as in
            // indexTestV2000.Table1.csv. Passing both names to one arg call fills the places
            // together, so a percent sign in a name is not taken for a place.
            const auto exported = readExport(fixture(QStringLiteral("%1.%2.csv").arg(QString::fromLatin1(name), table)));
            ASSERT_FALSE(exported.isEmpty());
            // A fatal check, because the loops below use the Access column number as the index
            // into the data set's fields.
            ASSERT_EQ(doc().FieldCount(), def.columns.size());
            for (int c = 0; c < def.columns.size(); ++c)
                EXPECT_EQ(doc().Fields[c]->FieldName(), exported[0].value(c).text);
            // The first exported row holds the column names, so a table with two records has three
            // exported rows.
            ASSERT_EQ(doc().RecordCount(), exported.size() - 1);
            // Starts at 1 to step over the header row. Records and exported rows are paired by
            // position, so the conversion must also keep the order of the rows.
            int r = 1;
            for (doc().First(); !doc().Eof(); doc().Next(), ++r)
                for (int c = 0; c < def.columns.size(); ++c)
                    expectSameValue(def.columns[c], doc().Fields[c], exported[r].value(c),
                                    QStringLiteral("row %1 column %2").arg(r).arg(def.columns[c].name).toStdString());
        }
        // Nothing but the library is left beside it.
        for (const QString& f : filesBeside(target))
            EXPECT_FALSE(f.contains(QLatin1String(".part"))) << f.toStdString();
    }
}

// The converted library keeps what the Access tables declare: primary keys
// (never null), unique and plain indexes; the new file is the user's, with
// normal permissions, not a private work file's.
TEST_F(AccessConversion, KeysAndIndexesAreKeptAndTheFileHasNormalPermissions)
{
    // A fixed mask makes the expected permission bits independent of the environment. With 022 an
    // ordinary new file is readable by group and others, while one created for its owner alone
    // would fail the check below. The old mask is put back after both conversions.
    const mode_t mask = ::umask(022);
    const QString keyed = exeFile(QStringLiteral("keyed.Qel"));
    ConvertAccessDatabase(fixture(QStringLiteral("indexTestV2000.mdb")), keyed);
    const QString unique = exeFile(QStringLiteral("unique.Qel"));
    ConvertAccessDatabase(fixture(QStringLiteral("test2V1997.mdb")), unique);
    ::umask(mask);
    EXPECT_EQ(QFileInfo(keyed).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);

    // Opens a library on a connection of its own, without the main window. The caller owns it, so
    // assigning the next one to lib destroys the first.
    auto open = [](const QString& path) {
        auto c = std::make_unique<TADOConnection>();
        c->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        c->Open();
        return c;
    };
    auto lib = open(keyed);
    for (const QString& table : {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3")}) {
        SCOPED_TRACE(table.toStdString());
        // Without this flag a table that has lost its id column would pass unnoticed, since the
        // checks in the loop would never run.
        bool keyFound = false;
        bool autoNumber = false;
        for (const TTableColumnInfo& c : lib->TableColumns(table))
            if (c.Name == QLatin1String("id")) {
                keyFound = true;
                autoNumber = c.AutoInc;
                EXPECT_TRUE(c.PrimaryKey);
                // An auto-number key need not be reported as not null, because a missing value is
                // numbered on insert, as tested below.
                EXPECT_TRUE(c.NotNull || c.AutoInc);
            }
        EXPECT_TRUE(keyFound);
        // Inserts the smallest id a second time, which the primary key must refuse. The table
        // needs at least one row for this, as MIN over no rows gives null.
        EXPECT_THROW(lib->Execute(QStringLiteral("INSERT INTO [%1] ([id]) SELECT MIN([id]) FROM [%1]").arg(table)), EDatabaseError);
        // A key without a value is refused, or numbered when it is an auto-number.
        if (autoNumber)
            EXPECT_NO_THROW(lib->Execute(QStringLiteral("INSERT INTO [%1] ([id]) VALUES (NULL)").arg(table)));
        else
            EXPECT_THROW(lib->Execute(QStringLiteral("INSERT INTO [%1] ([id]) VALUES (NULL)").arg(table)), EDatabaseError);
    }
    lib = open(unique);
    // PROJ_NAME has a unique index in Access: a second row of the same name is refused.
    EXPECT_THROW(lib->Execute(QStringLiteral("INSERT INTO [MSP_PROJECTS] ([PROJ_ID],[PROJ_NAME]) "
                                             "SELECT [PROJ_ID] + 1000, [PROJ_NAME] FROM [MSP_PROJECTS]")),
                 EDatabaseError);
    // The counter-check: a new id with a new name goes in, so the refusal above is not caused by
    // the columns that both inserts leave empty.
    lib->Execute(QStringLiteral("INSERT INTO [MSP_PROJECTS] ([PROJ_ID],[PROJ_NAME]) VALUES (5000, 'another')"));
}

// Stored date-time values, also before 1899-12-30 where the day count is
// negative and the time of day still counts forward from midnight.
TEST(AccessDates, StoredDayCountsBecomeDatesAlsoBefore1900)
{
    // For -1.25 the whole part gives December 29 and the fraction .25 counts forward to 06:00, not
    // back to 18:00. In 2.99999999 the fraction is 86399.999 seconds, which rounds up to midnight
    // and so carries into the next day, 1900-01-02.
    const struct {
        double days;
        const char* expected;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},     {1.5, "1899-12-31 12:00:00"},    {2.0, "1900-01-01 00:00:00"},
        {-1.0, "1899-12-29 00:00:00"},    {-1.25, "1899-12-29 06:00:00"},  {-0.5, "1899-12-30 12:00:00"},
        {-36522.0, "1800-01-01 00:00:00"}, {38751.333333333, "2006-02-03 08:00:00"},
        {-657434.0, "0100-01-01 00:00:00"}, {2.99999999, "1900-01-02 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessDateTime(c.days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromLatin1(c.expected))
            << c.days;
    // A value that is not a number gives an invalid date instead of some arbitrary day.
    EXPECT_FALSE(AccessDateTime(std::nan("")).isValid());
}

// Forces an error at three different stages and expects the same state after each: no target, no
// additional files, and the old library still in use.
TEST_F(AccessConversion, AFailedConversionLeavesNoTargetAndTheOpenLibrary)
{
    const QString mdb = fixture(QStringLiteral("indexTestV2000.mdb"));
    const QString target = exeFile(QStringLiteral("Failed.Qel"));
    const QString before = db().ConnectionString();
    const QStringList filesBefore = filesBeside(target);
    for (const char* stage : {"表 Table2", "系统表", "节点"}) {
        SCOPED_TRACE(stage);
        // The hook throws only when the conversion reports exactly this stage name. If a stage
        // were renamed, nothing would throw and convertThroughWindow would report the missing
        // exception.
        SetConversionStageHook([stage](const QString& s) {
            if (s == QString::fromUtf8(stage))
                throw EDatabaseError(QStringLiteral("forced"));
        });
        convertThroughWindow(mdb, target, false);
        // Removed before the checks, so that it can't break a later conversion.
        SetConversionStageHook({});
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(filesBeside(target), filesBefore);
        EXPECT_EQ(SystemInfo.LibPath, lib);
        EXPECT_EQ(db().ConnectionString(), before);
        // Equal path and connection texts don't prove that the library still works, so a node is
        // opened and its records are counted.
        open(kGoods);
        EXPECT_EQ(doc().RecordCount(), 3);
    }
}

TEST_F(AccessConversion, AnExistingTargetIsRefusedAndKept)
{
    const QString target = exeFile(QStringLiteral("Exists.Qel"));
    // The content only has to be recognisable, so that an overwritten or emptied file shows up at
    // the end.
    writeExeFile(QStringLiteral("Exists.Qel"), "keep");
    TFormConversionMDB window(form.get());
    ScriptedDialogs d;
    d.expectOpenFile(fixture(QStringLiteral("indexTestV2000.mdb")));
    // The name is given without its extension, so the window has to complete it before it looks
    // for an existing file.
    d.expectSaveFile(QStringLiteral("Exists"));
    d.expectMessage(QStringLiteral("欲生成的信息库已经存在！"), IDOK, QStringLiteral("系统提示"));
    window.ButtonSelectmdbClick();
    // Unlike a failed conversion, this click shows a message and returns without an exception.
    window.ButtonFindPathClick();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    EXPECT_EQ(SystemInfo.LibPath, lib);
    // The conversion itself refuses it as well.
    EXPECT_THROW(ConvertAccessDatabase(fixture(QStringLiteral("indexTestV2000.mdb")), target), EInOutError);
}

// A copy of a real Access file in which one table carries another name of the
// same length: the catalogue row that names it is rewritten in place (Jet 4
// keeps names as UTF-16, Jet 3 as single bytes).
QString copyWithTableRenamed(const QString& source, const QString& from, const QString& to, bool utf16, const QString& copy)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    auto encode = [utf16](const QString& s) {
        // The size of a QString counts UTF-16 units, so the byte length is twice that: Table1
        // becomes 12 bytes in Jet 4 and 6 in Jet 3.
        return utf16 ? QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2) : s.toLatin1();
    };
    const QByteArray old = encode(from), now = encode(to);
    // A name of another length would shift all bytes after it and destroy the file's layout.
    // Table1 and SYSLOG both have 6 characters, MSP_PROJECTS and RecSQLListCV both 12.
    EXPECT_EQ(old.size(), now.size());
    // Only the first occurrence is replaced. Whether it was the catalogue row is left to the
    // caller, which checks the table names of the copy.
    const qsizetype at = bytes.indexOf(old);
    EXPECT_GE(at, 0);
    bytes.replace(at, old.size(), now);
    // The file is closed when the function returns, so the copy is complete on disk before the
    // caller opens it.
    QFile out(copy);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return copy;
}

TEST_F(AccessConversion, ATableNamedLikeASystemTableIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* file;
        const char* table;
        const char* renamed;
        bool utf16;
    } cases[] = {
        {"compIndexTestV2000.mdb", "Table1", "SYSLOG", true},             // Jet 4, another letter case
        {"test2V1997.mdb", "MSP_PROJECTS", "RecSQLListCV", false},        // Jet 3
    };
    // The name x stands for no file; only its folder matters, which is the one the target would go
    // into.
    const QStringList filesBefore = filesBeside(exeFile(QStringLiteral("x")));
    // The renamed copies live outside the library's folder, so they don't appear in the listings
    // being compared. The second case overwrites the copy of the first.
    QTemporaryDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renamed);
        const QString mdb = copyWithTableRenamed(fixture(QString::fromLatin1(c.file)), QString::fromLatin1(c.table),
                                                 QString::fromLatin1(c.renamed), c.utf16,
                                                 work.filePath(QStringLiteral("renamed.mdb")));
        // Proves that the rename took effect. Without it, a refusal for some other reason could
        // pass for the right one.
        ASSERT_TRUE(AccessFile(mdb).TableNames().contains(QString::fromLatin1(c.renamed)));
        const QString target = exeFile(QStringLiteral("Refused.Qel"));
        // Written out instead of EXPECT_THROW because the message is examined as well: it must
        // name the offending table.
        try {
            ConvertAccessDatabase(mdb, target);
            ADD_FAILURE() << "converted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.renamed))) << e.message().toStdString();
        }
        // Through the window: the error, no file, the open library as it was.
        convertThroughWindow(mdb, target, false);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(filesBeside(target), filesBefore);
        EXPECT_EQ(SystemInfo.LibPath, lib);
        open(kGoods);
        EXPECT_EQ(doc().RecordCount(), 3);
    }
}

TEST(AccessTableNames, SystemAndWorkTableNamesAreRefused)
{
    // Letter case is ignored, but the whole name has to match: Template is refused while Temp and
    // Templates are ordinary names.
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"TempTable", true}, {"temptable", true}, {"Template", true}, {"sysoptions", true}, {"FieldValueMove", true},
        {"Temp", false},     {"Customer", false}, {"SysLogs", false}, {"Templates", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            EXPECT_THROW(CheckAccessTableName(QString::fromLatin1(c.name)), EDatabaseError);
        else
            EXPECT_NO_THROW(CheckAccessTableName(QString::fromLatin1(c.name)));
    }
}

TEST(AccessFileTest, AMissingOrForeignFileIsRefusedWithItsName)
{
    EXPECT_THROW(AccessFile(QStringLiteral("/nonexistent/x.mdb")), EDatabaseError);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.mdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file that exists and has content but is not an Access database, so the refusal must come
    // from reading it.
    f.write(QByteArray(4096, 'x'));
    // Closed first, so that the buffered bytes are on disk when AccessFile opens the same path.
    f.close();
    try {
        AccessFile file(path);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(path));
    }
}

}  // namespace
