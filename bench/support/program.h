#pragma once

#include "app/wiring.h"
#include "engine/settingsstore.h"
#include "ui/common/mainpf.h"
#include "support/bigfolder.h"
#include "support/silent.h"

#include <memory>

// The program as its entry builds it on a program folder, with the real
// sound devices, started and its handlers wired, up to the first paint of
// its window.
struct Program
{
    explicit Program(BigProgramFolder& f);

    // Runs the event loop until the view is filled and counted.
    void waitUntilFilled();

    SettingsStore store;
    NoDialogs dialogs;
    NoPort port;
    std::unique_ptr<MainPF> w;
    Handlers handlers;
};
