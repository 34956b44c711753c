/*
 * Speaks announcements through a Qt engine that is created on first need and then kept. Speaking
 * and asking for the unavailability reason both go through the lazy getter, while stopping looks
 * only at an engine that already exists.
 */
#include "ui/common/qtspeech.h"

#include <QLocale>
#include <QTextToSpeech>

namespace ui {

QtSpeech::QtSpeech() = default;
QtSpeech::~QtSpeech() = default;

QTextToSpeech* QtSpeech::engine() const
{
    // Stays null while no engine is installed, so a later call tries again.
    if (!m_engine && !QTextToSpeech::availableEngines().isEmpty()) {
        m_engine = std::make_unique<QTextToSpeech>();
        const QLocale french(QLocale::French, QLocale::France);
        if (m_engine->availableLocales().contains(french))
            m_engine->setLocale(french);
    }
    return m_engine.get();
}

QString QtSpeech::unavailableReason() const
{
    if (QTextToSpeech::availableEngines().isEmpty())
        return QStringLiteral("aucun moteur de synthèse vocale n'est installé (paquets "
                              "qt6-speech-speechd-plugin, speech-dispatcher et espeak-ng).");
    // Non-null here, since the empty list has already returned above.
    QTextToSpeech* e = engine();
    if (e->state() == QTextToSpeech::Error)
        return QStringLiteral("le moteur de synthèse vocale ne répond pas "
                              "(speech-dispatcher est-il installé et démarré ?).");
    return {};
}

void QtSpeech::say(const QString& text)
{
    if (QTextToSpeech* e = engine())
        e->say(text);
}

void QtSpeech::stop()
{
    if (m_engine)
        m_engine->stop();
}

} // namespace ui
