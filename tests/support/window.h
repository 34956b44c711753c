#pragma once

#include "engine/settingsstore.h"
#include "shell/announcer.h"
#include "exercises/randomsource.h"
#include "app/wiring.h"
#include "ui/common/mainpf.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A voice that writes down what it is told: "say …" or "stop". A text said
// while `sounding` answers true is written "said over the sound: …".
struct FakeSpeech : shell::SpeechEngine
{
    QString reason; // empty: the voice can speak
    QStringList log;
    std::function<bool()> sounding;
    QString unavailableReason() const override { return reason; }
    void say(const QString& text) override
    {
        log << ((sounding && sounding()) ? QStringLiteral("said over the sound: ") : QStringLiteral("say ")) + text;
    }
    void stop() override { log << QStringLiteral("stop"); }
    QStringList said() const { return log.filter(QRegularExpression(QStringLiteral("^say|^said"))); }
};

// The real main window on a fresh program folder, with fake devices, port
// and dialogs and a settings store of its own.
// The window's control of a documented name, of its class; the test stops
// when there is none.
template <typename T> T* controlOf(const MainPF& w, const char* name)
{
    auto* c = qobject_cast<T*>(w.control(name));
    if (!c)
        qFatal("no control %s of that class", name);
    return c;
}

struct TestWindow
{
    // Word tables to create besides `ref`, each with its words.
    explicit TestWindow(const QList<std::pair<QString, QStringList>>& tables = {
                            {"mot", {"bonjour", "salut", "the"}}});
    ~TestWindow();

    // Runs the start-up as the program does, then reads the rest of the
    // current view at once; false when the start-up refused.
    bool load();

    FakeDevice* device(const QString& name) const;

    QTemporaryDir dir;
    ProgramPaths paths;
    std::unique_ptr<SettingsStore> store;
    FakeDialogs dialogs;
    RandomSource random;
    FakePort port;
    FakeSpeech speech;
    std::unique_ptr<MainPF> w;
    Handlers handlers;
};
