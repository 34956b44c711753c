#pragma once

#include "app/wiring.h"
#include "engine/settings.h"
#include "shell/ui/mainpf.h"
#include "support/bigfolder.h"
#include "support/silent.h"

#include <memory>

// The program as its entry builds it on a program folder, with the real
// sound devices, started and its handlers wired.
struct Program
{
    explicit Program(BigProgramFolder& f);

    SettingsStore store;
    NoDialogs dialogs;
    NoPort port;
    std::unique_ptr<MainPF> w;
    Handlers handlers;
};
