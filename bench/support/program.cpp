/*
 * Starts the main window on a prepared folder and runs the event loop by hand, first until the
 * window has painted, then, in waitUntilFilled, until its view is loaded.
 */
#include "support/program.h"

#include "app/startup.h"
#include "engine/io/audiodevice.h"
#include "exercises/randomsource.h"

#include "worddb/boundview.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

struct FirstPaint : QObject
{
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

Program::Program(BigProgramFolder& f) : store(f.dir.filePath("settings.ini"))
{
    MainServices services;
    services.paths = f.paths;
    // The store, dialogs and port are declared before w, so they outlive the window using their
    // addresses.
    services.store = &store;
    services.dialogs = &dialogs;
    services.random = &programRandom();
    services.portcom = &port;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new AudioWaveDevice(parent); };
    w = std::make_unique<MainPF>(services);
    FirstPaint paint;
    // Installed before Form_Load so that a paint during start-up counts too; removed below because
    // the filter is local.
    w->installEventFilter(&paint);
    handlers = wireHandlers(*w);
    if (!handlers.startup->Form_Load())
        qFatal("start-up failed");
    while (!paint.seen)
        QCoreApplication::processEvents();
    w->removeEventFilter(&paint);
}

void Program::waitUntilFilled()
{
    while (w->currentView->isFilling())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (!w->windowTitle().contains('('))
        qFatal("the banner has no count");
}
