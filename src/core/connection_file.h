#pragma once
// Connection files (".dcn"): an INI file with section "Connection" and the
// keys "ConnectionString", "Security" and "UseClient", and the reversible
// scrambling of the credentials kept in it.
//
// Security modes: 0 the string is stored in clear; 1 the values of the
// credentials ("User ID", "Password", "Jet OLEDB:Database Password"; "UID"
// and "PWD" count as "User ID" and "Password") are stored scrambled with the
// key name; 2 the credentials are stored empty and asked when connecting.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

enum : int { SecurityClear = 0, SecurityScrambled = 1, SecurityAskAtConnect = 2 };

// The key word used when a key name is empty: a setting
// (HKEY_CURRENT_USER "SoftWare\Qelor\Connection", value "DefaultKeyWord"),
// 11 characters by default. Files scrambled with another value cannot be read.
extern const char* const kDefaultKeyWord;  // the default value
QString DefaultKeyWord();

// Scrambled text: a random seed, then one value per UTF-8 byte of the text,
// each as two upper-case hexadecimal digits.
QString ScrambleStr(const QString& text, const QString& keyName);
// The reverse; upper- or lower-case digits; an odd trailing digit is
// ignored. Raises EConvertError for a text that is not hexadecimal.
QString UnscrambleStr(const QString& scrambled, const QString& keyName);

// An ADO-style connection string as an ordered list of properties
// ("Name=Value;..."); names are compared without regard to case. Values
// holding ";" or quotes are written between double quotes.
class ConnectionStringProperties {
public:
    explicit ConnectionStringProperties(const QString& connectionString = QString());
    bool Has(const QString& name) const;
    QString Value(const QString& name) const;
    // Sets an existing property's value or appends the property.
    void SetValue(const QString& name, const QString& value);
    void Remove(const QString& name);
    QString ToString() const;
    const QList<QPair<QString, QString>>& Items() const { return items_; }

private:
    QList<QPair<QString, QString>> items_;
};

// The key name of a library path: its file name up to the first "."
// ("Lib" for "/d/Lib.dcn"; empty for ".dcn").
QString ConnectionKeyName(const QString& libPath);
// The connection file beside a library: folder + name up to the first "." + ".dcn".
QString SiblingConnectionFile(const QString& libPath);
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False".
QString DefaultJetConnectionString(const QString& path);

// Applies `change` to each credential present in the string and not empty.
QString TransformCredentials(const QString& connectionString, const std::function<QString(const QString&)>& change);
QString ScrambleCredentials(const QString& connectionString, const QString& keyName);
QString UnscrambleCredentials(const QString& connectionString, const QString& keyName);
// Sets every credential present to empty.
QString ClearCredentials(const QString& connectionString);

struct ConnectionFileContents {
    QString connectionString;  // as stored
    int security = SecurityClear;
    bool useClient = false;
};
// A missing file reads as empty string and security 0.
ConnectionFileContents ReadConnectionFile(const QString& fileName, const QString& defaultConnectionString = QString());
QString ReadConnectionFileString(const QString& fileName);
// Writes "ConnectionString" and "Security", keeping everything else of the file.
bool WriteConnectionFile(const QString& fileName, const QString& connectionString, int security);

// The connection string of a file with clear credentials, as a library opens
// it: security 0 as stored; otherwise the scrambled credentials are
// unscrambled with the key name (empty ones stay empty).
QString ConnectionStringFromFile(const QString& fileName, const QString& keyName,
                                 const QString& defaultConnectionString = QString());

// A change of the security mode of a file to `newMode`: 1 from 0 scrambles
// the stored credentials, 0 from 1 unscrambles them, 2 clears them; the file
// then holds the resulting string and the new mode. Returns the resulting
// string (what the settings window shows).
QString ApplySecurityChoice(const QString& fileName, const QString& keyName, int newMode);
