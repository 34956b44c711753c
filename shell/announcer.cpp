/*
 * Turns announcements into speech that waits for silence. Texts gather in one list; while a sound
 * is active they stay there, and once it ends, or at once if none is active, the list is joined,
 * emptied and handed to the engine. The sound's state is followed even while announcements are
 * off, so turning them on in mid-sound still makes new texts wait.
 */
#include "shell/announcer.h"

namespace shell {

Announcer::Announcer(SpeechEngine& speech, QObject* parent) : QObject(parent), m_speech(speech) {}

bool Announcer::setEnabled(bool on, QString* why)
{
    // An engine that cannot speak leaves announcements off even if they were on before; `why` may
    // be null.
    if (on) {
        const QString reason = m_speech.unavailableReason();
        if (!reason.isEmpty()) {
            if (why)
                *why = QStringLiteral("Les annonces vocales ne peuvent pas être activées : %1")
                           .arg(reason);
            m_enabled = false;
            return false;
        }
    } else {
        // What waits is dropped, so that no old text is said after a later turning on.
        m_waiting.clear();
        m_speech.stop();
    }
    m_enabled = on;
    return true;
}

void Announcer::announce(const QString& text)
{
    if (!m_enabled || text.trimmed().isEmpty())
        return;
    m_waiting.append(text.trimmed());
    if (!m_soundActive)
        speakWaiting();
}

void Announcer::setSoundActive(bool active)
{
    if (active == m_soundActive)
        return;
    m_soundActive = active;
    // The utterance cut here is not said again: its text left the list before say().
    if (active)
        m_speech.stop();
    else
        speakWaiting();
}

void Announcer::speakWaiting()
{
    // One utterance, so that the engine cannot interleave them.
    if (m_waiting.isEmpty())
        return;
    const QString text = m_waiting.join(QStringLiteral(". "));
    // Emptied before say() and the signal, so that a text announced from within either one starts
    // a new list instead of being wiped.
    m_waiting.clear();
    m_speech.say(text);
    Q_EMIT spoken(text);
}

QString spokenName(QChar c)
{
    static const QStringList digits = {
        QStringLiteral("zéro"), QStringLiteral("un"),   QStringLiteral("deux"),
        QStringLiteral("trois"), QStringLiteral("quatre"), QStringLiteral("cinq"),
        QStringLiteral("six"),  QStringLiteral("sept"), QStringLiteral("huit"),
        QStringLiteral("neuf")};
    // Decimal digits of other scripts count too: U+0663 has the value 3 and gives "trois".
    if (c.isDigit() && c.digitValue() >= 0 && c.digitValue() <= 9)
        return digits[c.digitValue()];
    if (c.isLetter())
        return QString(c.toUpper());
    switch (c.unicode()) {
    case '.': return QStringLiteral("point");
    case ',': return QStringLiteral("virgule");
    case '?': return QStringLiteral("point d'interrogation");
    case '!': return QStringLiteral("point d'exclamation");
    case '/': return QStringLiteral("barre oblique");
    case '=': return QStringLiteral("égal");
    case '+': return QStringLiteral("plus");
    case '-': return QStringLiteral("tiret");
    case ':': return QStringLiteral("deux-points");
    case ';': return QStringLiteral("point-virgule");
    case '\'': return QStringLiteral("apostrophe");
    case '"': return QStringLiteral("guillemet");
    case '(': return QStringLiteral("parenthèse ouvrante");
    case ')': return QStringLiteral("parenthèse fermante");
    case '@': return QStringLiteral("arobase");
    case ' ': return QStringLiteral("espace");
    default: return QString(c);
    }
}

} // namespace shell
