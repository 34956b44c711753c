#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Spoken announcements of what a learner cannot see. The voice is an
// interface: the window gives Qt's speech, tests a fake.
namespace shell {

class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    // Empty when the engine can speak; otherwise why not, in French.
    virtual QString unavailableReason() const = 0;
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
};

// Holds what is to be said while the Morse sounds, and says it once the
// player is idle: speech and Morse never overlap. When a sound starts, the
// speech in progress is cut.
class Announcer : public QObject
{
    Q_OBJECT
public:
    explicit Announcer(SpeechEngine& speech, QObject* parent = nullptr);

    // Off at first. Turning it on is refused, with the engine's reason, when
    // the engine cannot speak.
    bool setEnabled(bool on, QString* why = nullptr);
    bool isEnabled() const { return m_enabled; }

    void announce(const QString& text);
    void setSoundActive(bool active);
    bool isSoundActive() const { return m_soundActive; }

    // What waits for the sound's end.
    const QStringList& waiting() const { return m_waiting; }

Q_SIGNALS:
    void spoken(const QString& text);

private:
    void speakWaiting();

    SpeechEngine& m_speech;
    bool m_enabled = false;
    bool m_soundActive = false;
    QStringList m_waiting;
};

// How a character is said in French: letters and figures as themselves
// (figures in words), signs by their names ("point d'interrogation").
QString spokenName(QChar c);

} // namespace shell
