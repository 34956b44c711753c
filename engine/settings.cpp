#include "engine/settings.h"

#include "engine/numeric.h"

#include <QSettings>

const SettingDef* settings::findSetting(QStringView key)
{
    for (const SettingDef& f : kFields)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

QString settings::defaultFor(const QString& key)
{
    const SettingDef* f = findSetting(key);
    return f ? QString::fromUtf8(f->defaultValue) : QString();
}

const SettingDef& Settings::definition(const char* key)
{
    const SettingDef* f = settings::findSetting(QString::fromLatin1(key));
    if (!f)
        qFatal("unknown setting key \"%s\"", key);
    return *f;
}

Settings Settings::load(const SettingsStore& store, const QString& user)
{
    Settings s;
    for (const SettingDef& f : settings::kFields)
        s.apply(f.key, store.get(user, QString::fromLatin1(f.key)));
    return s;
}

QString Settings::text(const char* key) const
{
    const SettingDef& f = definition(key);
    const auto it = m_values.constFind(QLatin1String(key));
    return it != m_values.constEnd() ? *it : QString::fromUtf8(f.defaultValue);
}

double Settings::number(const char* key) const
{
    return readNumber(text(key));
}

bool Settings::isOn(const char* key) const
{
    return readWhole(text(key)) == 1;
}

void Settings::set(const char* key, const QString& text)
{
    definition(key);
    m_values.insert(QString::fromLatin1(key), text);
}

void Settings::apply(const char* key, const QString& text)
{
    const SettingDef& f = definition(key);
    set(key, f.clamp ? f.clamp(text).value_or(text) : text);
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
