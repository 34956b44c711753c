#include "support/program.h"

#include "app/startup.h"
#include "engine/io/audiodevice.h"
#include "exercises/randomsource.h"

#include <QCoreApplication>

Program::Program(BigProgramFolder& f) : store(f.dir.filePath("settings.ini"))
{
    MainServices services;
    services.paths = f.paths;
    services.store = &store;
    services.dialogs = &dialogs;
    services.random = &programRandom();
    services.portcom = &port;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new AudioWaveDevice(parent); };
    w = std::make_unique<MainPF>(services);
    handlers = wireHandlers(*w);
    if (!handlers.startup->Form_Load())
        qFatal("start-up failed");
    QCoreApplication::processEvents();
}
