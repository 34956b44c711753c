#pragma once

#include "shell/announcer.h"

#include <memory>

class QTextToSpeech;

namespace ui {

// The announcements' voice: Qt TextToSpeech on speech-dispatcher, French
// when the engine has a French voice. The engine is started when first
// asked for, so a learner who never turns the option on never waits for it.
class QtSpeech : public shell::SpeechEngine
{
public:
    QtSpeech();
    ~QtSpeech() override;
    QString unavailableReason() const override;
    void say(const QString& text) override;
    void stop() override;

private:
    QTextToSpeech* engine() const;

    mutable std::unique_ptr<QTextToSpeech> m_engine;
};

} // namespace ui
