/*
 * Emulates a registry on top of one INI file through QSettings. A key path becomes a group below
 * its root's name, and a marker entry in that group records that the key exists, even without
 * values. Opening a key just remembers its path; the value methods then combine that path with the
 * value name, and do nothing useful until an open has succeeded. Each change is synced to the file
 * at once, and its success is what the changing methods return.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString g_registryFile;

// Marks that a key exists even while it holds no value.
const QString kKeyMarker = QStringLiteral("@key");
// Name under which a key's default value is kept.
const QString kDefaultValue = QStringLiteral("@");

QString rootName(TRootKey root)
{
    switch (root) {
    case TRootKey::HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRootKey::HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case TRootKey::HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRootKey::HKEY_USERS: return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// An INI entry needs a name, so the empty name of a default value is stored as "@"; GetValueNames
// maps it back.
QString valueKey(const QString& name)
{
    return name.isEmpty() ? kDefaultValue : name;
}
} // namespace

QString RegistryFileName()
{
    if (!g_registryFile.isEmpty())
        return g_registryFile;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/registry.ini");
}

void SetRegistryFileName(const QString& fileName)
{
    g_registryFile = fileName;
}

TRegistry::TRegistry(TRootKey root) : RootKey(root)
{
    // The file name is read once here, so a later SetRegistryFileName affects just the objects
    // constructed after it.
    const QString file = RegistryFileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

TRegistry::~TRegistry() = default;

// Example: "SoftWare\Qelor" under HKEY_LOCAL_MACHINE gives "HKEY_LOCAL_MACHINE/SoftWare/Qelor".
// Empty parts are dropped, so leading, trailing and doubled separators make no difference. RootKey
// is read on each call: changing it while a key is open redirects the value methods to the other
// root.
QString TRegistry::groupOf(const QString& key) const
{
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.prepend(rootName(RootKey));
    return parts.join(QLatin1Char('/'));
}

bool TRegistry::sync()
{
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

// Looks for the marker alone, so a group that holds values but no marker counts as missing.
bool TRegistry::KeyExists(const QString& key) const
{
    const QString group = groupOf(key);
    return settings_->contains(group + QLatin1Char('/') + kKeyMarker);
}

bool TRegistry::CreateKey(const QString& key)
{
    // Every key on the way exists too.
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString sub;
    for (const QString& part : parts) {
        // For "A\B" the loop handles "A", then "A/B", and gives each its own marker. An empty path
        // has no parts and writes none.
        sub += (sub.isEmpty() ? QString() : QStringLiteral("/")) + part;
        const QString marker = groupOf(sub) + QLatin1Char('/') + kKeyMarker;
        if (!settings_->contains(marker))
            settings_->setValue(marker, 1);
    }
    return sync();
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    // Closing first means that a failed open leaves no key open, rather than the previous one.
    CloseKey();
    if (!KeyExists(key)) {
        if (!canCreate || !CreateKey(key))
            return false;
    }
    current_ = key;
    open_ = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    CloseKey();
    if (!KeyExists(key))
        return false;
    current_ = key;
    open_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    current_.clear();
    open_ = false;
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (!KeyExists(key))
        return false;
    // Removing a group takes its marker, values and subgroups along; the markers of the parent
    // keys stay.
    settings_->remove(groupOf(key));
    return sync();
}

bool TRegistry::ValueExists(const QString& name) const
{
    return open_ && settings_->contains(groupOf(current_) + QLatin1Char('/') + valueKey(name));
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!open_)
        return QString();
    return settings_->value(groupOf(current_) + QLatin1Char('/') + valueKey(name)).toString();
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    if (!open_)
        return false;
    settings_->setValue(groupOf(current_) + QLatin1Char('/') + valueKey(name), value);
    return sync();
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!open_ || !ValueExists(name))
        return false;
    settings_->remove(groupOf(current_) + QLatin1Char('/') + valueKey(name));
    return sync();
}

QStringList TRegistry::GetValueNames() const
{
    QStringList out;
    if (!open_)
        return out;
    // childKeys() lists the direct entries of the current group, not those of subkeys. The group
    // must be left again at once, because the other methods pass full paths that would otherwise
    // be taken relative to it.
    settings_->beginGroup(groupOf(current_));
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    for (const QString& k : keys) {
        // The marker is bookkeeping and is not reported as a value.
        if (k == kKeyMarker)
            continue;
        out << (k == kDefaultValue ? QString() : k);
    }
    return out;
}

QString ReadCurrentUserString(const QString& key, const QString& name)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(key))
        return QString();
    return registry.ReadString(name);
}
