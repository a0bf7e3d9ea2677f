/*
 * Checks how connection strings are parsed, how their credentials are changed and how they are
 * kept in a .dcn file under each security mode. The first tests work on strings alone. The
 * fixture's tests write Lib.dcn in a temporary directory and read it back with the key name Lib,
 * on which the scrambling depends. The last test turns connection specs into strings and back.
 */
#include "core/conn_string_editor.h"
#include "core/connection_file.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ConnectionString, PropertiesKeepOrderAndQuoting)
{
    // One string covers spaces around a name and a value, a semicolon and a doubled quote inside
    // double quotes, single quotes, an empty value, an empty item and a name without an equals
    // sign. The doubled quote reads as one.
    const ConnectionStringProperties p(
        "Provider=PostgreSQL; Host = db1 ;Password=\"a;b\"\"c\";User ID='x y';Empty=;;Flag");
    EXPECT_EQ(p.Value("host"), QStringLiteral("db1"));
    EXPECT_EQ(p.Value("Password"), QStringLiteral("a;b\"c"));
    EXPECT_EQ(p.Value("User ID"), QStringLiteral("x y"));
    EXPECT_TRUE(p.Has("Empty"));
    EXPECT_TRUE(p.Has("Flag"));
    // Parsing the written string must give equal items again, so ToString has to quote a value
    // such as a;b"c.
    const ConnectionStringProperties again(p.ToString());
    EXPECT_EQ(again.Items(), p.Items());
}

TEST(ConnectionString, KeyNamesAndSiblings)
{
    // The key name is the file name up to its first dot, so .dcn has an empty one. Slash and
    // backslash both separate directories, whatever the platform.
    EXPECT_EQ(ConnectionKeyName("/d/data/Lib.dcn"), QStringLiteral("Lib"));
    EXPECT_EQ(ConnectionKeyName("D:\\data\\My.Lib.Qel"), QStringLiteral("My"));
    EXPECT_EQ(ConnectionKeyName("/d/.dcn"), QString());
    EXPECT_EQ(SiblingConnectionFile("/d/data/Lib.Qel"), QStringLiteral("/d/data/Lib.dcn"));
    // The sibling is built from the key name and not by changing the last ending: My.Lib.Qel leads
    // to My.dcn. Backslashes come out as slashes.
    EXPECT_EQ(SiblingConnectionFile("D:\\data\\My.Lib.Qel"), QStringLiteral("D:/data/My.dcn"));
    EXPECT_EQ(DefaultJetConnectionString("/d/a.Qel"),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.Qel;Persist Security Info=False"));
}

TEST(ConnectionString, CredentialRules)
{
    // The brackets show which values were handed to the function; a value without them was passed
    // over.
    const auto mark = [](const QString& v) { return QStringLiteral("<") + v + QStringLiteral(">"); };
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // User ID and Password; other properties untouched.
        {"Provider=SQLOLEDB;User ID=sa;Password=pw;Data Source=srv",
         "Provider=SQLOLEDB;User ID=<sa>;Password=<pw>;Data Source=srv"},
        // UID and PWD are the same properties.
        {"Provider=MSDASQL;DSN=x;UID=u;PWD=p", "Provider=MSDASQL;DSN=x;UID=<u>;PWD=<p>"},
        // Empty values are never touched.
        {"Provider=SQLOLEDB;User ID=;Password=pw", "Provider=SQLOLEDB;User ID=;Password=<pw>"},
        // The Jet database password counts only with a Jet provider.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a;Jet OLEDB:Database Password=j",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a;Jet OLEDB:Database Password=<j>"},
        {"Provider=Other;Jet OLEDB:Database Password=j", "Provider=Other;Jet OLEDB:Database Password=j"},
        // No credentials: the string stays exactly as it is.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a b.Qel", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a b.Qel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformCredentials(QString::fromUtf8(c.in), mark), QString::fromUtf8(c.out)) << c.in;
    // Clearing empties the values but keeps the names and their places in the string.
    EXPECT_EQ(ClearCredentials("Provider=SQLOLEDB;User ID=sa;Password=pw;Data Source=srv"),
              QStringLiteral("Provider=SQLOLEDB;User ID=;Password=;Data Source=srv"));
}

class ConnectionFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("Lib.dcn"); }
    // The password contains a semicolon and is therefore quoted, so a mode change that split the
    // string at each semicolon would damage it.
    const QString clear = QStringLiteral("Provider=PostgreSQL;Host=h;Port=5432;Database=d;User ID=alice;Password=\"s3;cr\"");
};

TEST_F(ConnectionFileTest, MissingFileReadsEmptyAndClear)
{
    // A missing file is no error: it reads as an empty string in clear mode, and the caller's
    // default is used in its place.
    const ConnectionFileContents c = ReadConnectionFile(dir.filePath("none.dcn"));
    EXPECT_EQ(c.connectionString, QString());
    EXPECT_EQ(c.security, SecurityClear);
    EXPECT_FALSE(c.useClient);
    EXPECT_EQ(ConnectionStringFromFile(dir.filePath("none.dcn"), "none", "dflt"), QStringLiteral("dflt"));
}

// The steps build on each other: a mode change starts from the file that the step before it left,
// so their order matters.
TEST_F(ConnectionFileTest, SecurityModes)
{
    ASSERT_TRUE(WriteConnectionFile(file(), clear, SecurityClear));
    // Mode 0: read as stored.
    EXPECT_EQ(ConnectionStringFromFile(file(), "Lib"), clear);

    // 0 -> 1: the stored credentials are scrambled; opening reads them in clear.
    const QString scrambled = ApplySecurityChoice(file(), "Lib", SecurityScrambled);
    EXPECT_FALSE(scrambled.contains("alice"));
    EXPECT_FALSE(scrambled.contains("s3;cr"));
    const ConnectionFileContents stored = ReadConnectionFile(file());
    EXPECT_EQ(stored.security, SecurityScrambled);
    // ApplySecurityChoice returns the string as stored, not the clear one that a connection needs.
    EXPECT_EQ(stored.connectionString, scrambled);
    EXPECT_TRUE(stored.connectionString.contains("Host=h"));
    EXPECT_EQ(ConnectionStringFromFile(file(), "Lib"), clear);
    // Another key name cannot read them.
    EXPECT_NE(ConnectionStringFromFile(file(), "Other"), clear);

    // 1 -> 1 only writes the keys again (no double scrambling).
    EXPECT_EQ(ApplySecurityChoice(file(), "Lib", SecurityScrambled), scrambled);
    EXPECT_EQ(ConnectionStringFromFile(file(), "Lib"), clear);

    // 1 -> 0: back in clear.
    EXPECT_EQ(ApplySecurityChoice(file(), "Lib", SecurityClear), clear);
    EXPECT_EQ(ReadConnectionFile(file()).security, SecurityClear);

    // 2: credentials removed; opening gets empty credentials (asked when connecting).
    const QString asked = ApplySecurityChoice(file(), "Lib", SecurityAskAtConnect);
    // The names stay with empty values, and the quotes go with the password. The file no longer
    // holds the credentials, so a later mode change could not bring them back.
    EXPECT_EQ(asked, QStringLiteral("Provider=PostgreSQL;Host=h;Port=5432;Database=d;User ID=;Password="));
    EXPECT_EQ(ReadConnectionFile(file()).security, SecurityAskAtConnect);
    EXPECT_EQ(ConnectionStringFromFile(file(), "Lib"), asked);
}

TEST_F(ConnectionFileTest, WritingKeepsOtherKeysAndMalformedValuesRaise)
{
    {
        // The block ends this object before the same file is written through WriteConnectionFile.
        TIniFile ini(file());
        ini.WriteBool("Connection", "UseClient", true);
        ini.WriteString("Other", "X", "1");
    }
    // WriteConnectionFile stores the string as given and does not scramble it, whatever mode is
    // passed. That is how the plain ZZ gets into a file marked as scrambled.
    ASSERT_TRUE(WriteConnectionFile(file(), "Provider=SQLOLEDB;User ID=ZZ;Password=", SecurityScrambled));
    EXPECT_TRUE(ReadConnectionFile(file()).useClient);
    EXPECT_EQ(TIniFile(file()).ReadString("Other", "X", ""), QStringLiteral("1"));
    // "ZZ" is not a scrambled value: the opening ends with a conversion error.
    EXPECT_THROW(ConnectionStringFromFile(file(), "Lib"), EConvertError);
}

TEST(ConnStringEditor, BuildsAdoStringsForEachProvider)
{
    // A new spec already stands for the Jet provider, so the file is all that has to be set.
    ConnectionSpec sqlite;
    sqlite.file = "/data/a b.Qel";
    ConnectionSpec pg;
    pg.provider = ConnectionProvider::PostgreSQL;
    pg.host = "db";
    pg.port = 5433;
    pg.database = "lib";
    pg.user = "u";
    pg.password = "p;w";
    ConnectionSpec odbc;
    odbc.provider = ConnectionProvider::ODBC;
    odbc.dsn = "Sales";
    // Each row is checked both ways, and the parsed spec must equal the whole original, including
    // fields that the string leaves out. A space in a path needs no quotes, a semicolon in a
    // password does.
    const struct {
        ConnectionSpec spec;
        const char* text;
    } cases[] = {
        {sqlite, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/a b.Qel"},
        {pg, "Provider=PostgreSQL;Host=db;Port=5433;Database=lib;User ID=u;Password=\"p;w\""},
        {odbc, "Provider=MSDASQL;DSN=Sales"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildConnectionString(c.spec), QString::fromUtf8(c.text));
        EXPECT_EQ(ParseConnectionSpec(QString::fromUtf8(c.text)), c.spec) << c.text;
    }
    // UID/PWD read as user and password; an older Jet string keeps its file.
    const ConnectionSpec fromAliases = ParseConnectionSpec("Provider=PostgreSQL;Host=h;Database=d;UID=x;PWD=y");
    EXPECT_EQ(fromAliases.user, QStringLiteral("x"));
    EXPECT_EQ(fromAliases.password, QStringLiteral("y"));
    // The string names no port, so the parser supplies PostgreSQL's usual 5432.
    EXPECT_EQ(fromAliases.port, 5432);
    // The default Jet string also carries Persist Security Info, which must not disturb the
    // reading of the file path.
    EXPECT_EQ(ParseConnectionSpec(DefaultJetConnectionString("/d/x.Qel")).file, QStringLiteral("/d/x.Qel"));
}
