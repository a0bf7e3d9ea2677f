/*
 * Runs TIniFile against real files: a test writes raw bytes or starts from an absent file, reads
 * or changes entries through the class, then checks the bytes on disk or what a second reader of
 * the same path returns. No save step appears between a write and the check, so each write call
 * has to reach the file by itself. The temporary folder is deleted when its QTemporaryDir goes out
 * of scope, so the paths are good only within their test.
 */
#include "platform/ini_file/ini_file.h"
#include "platform/text/text.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Opened without the Text flag, so \r\n and a byte order mark land exactly as given. The QFile
// closes on return, before the caller opens the path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = QStringLiteral("a.ini"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Binary as well, so comparisons see the real line ends.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(IniFile, ReadsTypedValuesWithDefaults)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "; installation settings\r\n"
                                   "[TreeTemplate]\r\n"
                                   "Width = 200 \r\n"
                                   "Left=1\r\n"
                                   "Bad=12x\r\n"
                                   "Hex=$1F\r\n"
                                   "[Start]\r\n"
                                   "OpenFile=\"sub\\lib\"\r\n"
                                   "Flag=True\r\n");
    const TIniFile ini(path);
    // Names match in any case, and the blanks around "Width = 200 " are dropped before the number
    // is read.
    EXPECT_EQ(ini.ReadInteger("treetemplate", "WIDTH", 118), 200);
    // "12x" is not read as 12: a value that is not a number as a whole gives the default.
    EXPECT_EQ(ini.ReadInteger("TreeTemplate", "Bad", 118), 118);
    // A leading $ marks hexadecimal: $1F is 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("TreeTemplate", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("TreeTemplate", "Missing", 118), 118);
    // A flag is true for the number 1 as well as for the word True.
    EXPECT_TRUE(ini.ReadBool("TreeTemplate", "Left", false));
    EXPECT_TRUE(ini.ReadBool("Start", "Flag", false));
    EXPECT_FALSE(ini.ReadBool("Start", "Missing", false));
    // Matching quotes around a value are not part of it.
    EXPECT_EQ(ini.ReadString("Start", "OpenFile", ""), QStringLiteral("sub\\lib"));
    EXPECT_EQ(ini.ReadString("Nope", "OpenFile", "dflt"), QStringLiteral("dflt"));
    // Names come back in file order and in the file's spelling, and the comment line is no entry.
    EXPECT_EQ(ini.ReadSections(), QStringList({"TreeTemplate", "Start"}));
    EXPECT_EQ(ini.ReadSection("TreeTemplate"), QStringList({"Width", "Left", "Bad", "Hex"}));
    EXPECT_TRUE(ini.SectionExists("start"));
    EXPECT_FALSE(ini.SectionExists("Other"));
}

TEST(IniFile, WritingKeepsOrderCommentsAndUnknownEntries)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "; comment\n"
                                   "[Connection]\n"
                                   "ConnectionString=old\n"
                                   "Custom=keep me\n"
                                   "\n"
                                   "[Other]\n"
                                   "X=1\n");
    TIniFile ini(path);
    // The lower-case name finds the existing entry, which keeps its own spelling in the file. The
    // value's further = signs are written as they are.
    ASSERT_TRUE(ini.WriteString("Connection", "connectionstring", "Provider=x;Data Source=y"));
    // A new key goes after the last entry of its section, above the blank line; a new section goes
    // to the end of the file.
    ASSERT_TRUE(ini.WriteInteger("Connection", "Security", 1));
    ASSERT_TRUE(ini.WriteBool("New", "On", true));
    EXPECT_EQ(QString::fromUtf8(readFile(path)),
              QStringLiteral("; comment\n"
                             "[Connection]\n"
                             "ConnectionString=Provider=x;Data Source=y\n"
                             "Custom=keep me\n"
                             "Security=1\n"
                             "\n"
                             "[Other]\n"
                             "X=1\n"
                             "[New]\n"
                             "On=1\n"));
    // A fresh reader sees the same.
    const TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("Connection", "Security", 0), 1);
    EXPECT_EQ(again.ReadString("Connection", "Custom", ""), QStringLiteral("keep me"));
}

TEST(IniFile, EraseAndDeleteAndNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    TIniFile ini(path);
    // An absent file acts as an empty one; the first write creates it.
    EXPECT_FALSE(ini.SectionExists("A"));
    ini.WriteString("A", "k1", "v1");
    ini.WriteString("A", "k2", "v2");
    ini.WriteString("B", "k", "v");
    ini.DeleteKey("a", "K1");
    // A temporary reader is used so that the check is on the file, not on what ini holds.
    EXPECT_EQ(TIniFile(path).ReadSection("A"), QStringList({"k2"}));
    ini.EraseSection("a");
    const TIniFile again(path);
    EXPECT_EQ(again.ReadSections(), QStringList({"B"}));
    // A line break in a value cannot split the entry.
    ini.WriteString("B", "k", "one\ntwo");
    EXPECT_EQ(TIniFile(path).ReadString("B", "k", ""), QStringLiteral("one two"));
}

TEST(IniFile, Utf8AndGbkFiles)
{
    QTemporaryDir dir;
    const QString ime = QStringLiteral("-默认输入法-");
    // The first three bytes are the UTF-8 byte order mark. Unless it is skipped, the first line
    // does not start with a bracket and the section is not found.
    const QString utf8 = writeFile(dir, "\xEF\xBB\xBF[ImeSetup]\nImeName=" + ime.toUtf8() + "\n", "u.ini");
    // Nothing in this file names its encoding, so the reader has to tell GBK from UTF-8 by the
    // bytes.
    const QString gbk = writeFile(dir, "[ImeSetup]\nImeName=" + ToGbk(ime) + "\n", "g.ini");
    EXPECT_EQ(TIniFile(utf8).ReadString("ImeSetup", "ImeName", ""), ime);
    EXPECT_EQ(TIniFile(gbk).ReadString("ImeSetup", "ImeName", ""), ime);
    // Written back as UTF-8, the value intact.
    TIniFile g(gbk);
    // Adding one entry converts the whole file, ImeName included; otherwise it would hold two
    // encodings at once.
    g.WriteString("ImeSetup", "Other", "x");
    EXPECT_TRUE(IsValidUtf8(readFile(gbk)));
    EXPECT_EQ(TIniFile(gbk).ReadString("ImeSetup", "ImeName", ""), ime);
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    // The kernel lets nobody create folders in /proc, so the write fails even for root.
    TIniFile ini(QStringLiteral("/proc/qelor-no-such-folder/x.ini"));
    EXPECT_FALSE(ini.WriteString("A", "k", "v"));
    // The value stays readable from the object although it did not reach the disk.
    EXPECT_EQ(ini.ReadString("A", "k", ""), QStringLiteral("v"));
}
