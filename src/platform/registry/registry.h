#pragma once
// The registry keys the system reads and writes, kept in an INI file in the
// user's config folder (QSettings, INI format) under the same root names,
// key paths and value names ("HKEY_LOCAL_MACHINE" / "SoftWare\Qelor\StarDayHint"
// / "Start"). Key paths accept "\" and "/" as separators. The default value
// of a key has the empty name.
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

enum class TRootKey { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };
constexpr TRootKey HKEY_CLASSES_ROOT = TRootKey::HKEY_CLASSES_ROOT;
constexpr TRootKey HKEY_CURRENT_USER = TRootKey::HKEY_CURRENT_USER;
constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::HKEY_LOCAL_MACHINE;
constexpr TRootKey HKEY_USERS = TRootKey::HKEY_USERS;

class TRegistry {
public:
    explicit TRegistry(TRootKey root = HKEY_CURRENT_USER);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootKey RootKey;

    // Opens a key (relative to the root); with canCreate a missing key is
    // created. False when it does not exist (and may not be created) or the
    // store cannot be written.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading only.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    QString CurrentPath() const { return current_; }

    bool KeyExists(const QString& key) const;
    bool CreateKey(const QString& key);
    // Deletes the key with its values and subkeys.
    bool DeleteKey(const QString& key);

    // Values of the open key.
    bool ValueExists(const QString& name) const;
    QString ReadString(const QString& name) const;
    bool WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);
    QStringList GetValueNames() const;

private:
    QString groupOf(const QString& key) const;
    bool sync();
    std::unique_ptr<QSettings> settings_;
    QString current_;  // open key, empty when none
    bool open_ = false;
};

// The string `name` of key `key` under HKEY_CURRENT_USER, read-only; empty
// when the key or the value is missing.
QString ReadCurrentUserString(const QString& key, const QString& name);

// The file that holds the keys; the default is "registry.ini" in the user's
// config folder. Tests point it elsewhere.
QString RegistryFileName();
void SetRegistryFileName(const QString& fileName);
