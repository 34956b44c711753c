#pragma once

#include "shell/announcer.h"

#include <QObject>

class MainPF;

namespace ui {

// The voice when the program has none: the option is refused with this reason.
class NoSpeech : public shell::SpeechEngine
{
public:
    QString unavailableReason() const override;
    void say(const QString&) override {}
    void stop() override {}
};

// The settings panel's "Annonces vocales" box: turning it on asks the
// announcer, which refuses when no voice can speak; the refusal is shown on
// the panel's message line and the box goes back off, the stored choice kept.
class Announcements : public QObject
{
    Q_OBJECT
public:
    explicit Announcements(MainPF& window);

private:
    void optionToggled(bool on);

    MainPF& m_window;
};

// One short beep of the exam's countdown, through the sound server, whether
// or not the announcements are on. Its file is written once in the program's
// temporary folder; false when it cannot be.
bool playCountdownBeep(MainPF& window);

} // namespace ui
