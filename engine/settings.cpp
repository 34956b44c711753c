#include "engine/settings.h"

#include <QSettings>

QString settings::defaultFor(const QString& key)
{
    for (const SettingDef& f : kFields)
        if (key == QLatin1String(f.key))
            return QString::fromUtf8(f.defaultValue);
    return {};
}

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             settings::kApplication, settings::kApplication))
{
}

SettingsStore::SettingsStore(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::sectionFor(const QString& user)
{
    // "%" cannot stand alone in an escaped name, so it names the empty user.
    if (user.isEmpty())
        return QStringLiteral("%");
    QString s = user;
    s.replace('%', "%25").replace('/', "%2F").replace('\\', "%5C");
    return s;
}

QString SettingsStore::get(const QString& user, const QString& key,
                           const QString& defaultValue) const
{
    return m_settings->value(sectionFor(user) + '/' + key, defaultValue).toString();
}

QString SettingsStore::get(const QString& user, const QString& key) const
{
    return get(user, key, settings::defaultFor(key));
}

void SettingsStore::save(const QString& user, const QString& key, const QString& value)
{
    m_settings->setValue(sectionFor(user) + '/' + key, value);
}

QString SettingsStore::lastUser() const
{
    return m_settings
        ->value(QStringLiteral("%1/%2").arg(settings::kLastUserSection, settings::kLastUserKey),
                QString::fromUtf8(settings::kDefaultUser))
        .toString();
}

void SettingsStore::setLastUser(const QString& user)
{
    m_settings->setValue(
        QStringLiteral("%1/%2").arg(settings::kLastUserSection, settings::kLastUserKey), user);
}

void SettingsStore::deleteAll()
{
    m_settings->clear();
    m_settings->sync();
}

void SettingsStore::sync()
{
    m_settings->sync();
}
