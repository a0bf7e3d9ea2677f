#pragma once
// ADO connection strings: "Provider=...;Data Source=...;User ID=...;Password=...".
// Keys keep their order and spelling; lookups ignore case, and "UID"/"PWD"
// are the same properties as "User ID"/"Password".
#include <QList>
#include <QPair>
#include <QString>

class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString& text) { parse(text); }

    // Parses "k=v;k=v". Values may be quoted with " or ' (a doubled quote
    // inside stands for one); blanks around keys and unquoted values are trimmed.
    void parse(const QString& text);
    // Builds the text again; values holding ";", quotes or outer blanks are quoted.
    QString text() const;

    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    QString value(const QString& key, const QString& defaultValue = {}) const;
    // Sets a value, keeping the key's position; a new key is appended.
    void setValue(const QString& key, const QString& value);
    void remove(const QString& key);
    const QList<QPair<QString, QString>>& items() const { return items_; }

    // Index of the key (or one of its aliases), -1 when absent.
    int indexOf(const QString& key) const;
    // The canonical property name of a key: "UID" -> "User ID", "PWD" -> "Password".
    static QString canonicalKey(const QString& key);
    // True for keys that hold secrets ("Password", "PWD", "Jet OLEDB:Database Password").
    static bool isSecretKey(const QString& key);
    // The text with every secret value replaced by "***", for messages.
    QString redacted() const;

private:
    QList<QPair<QString, QString>> items_;
};
