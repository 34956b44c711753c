/*
 * Creates the handlers of each subsystem for the main window and keeps them in its pointers, the
 * word loop excepted. Call it once per window: handlers such as Views connect their signals when
 * built, so a second set would answer every click twice.
 */
#include "shell/wiring.h"

#include "correction/correction.h"
#include "engine/playback.h"
#include "engine/settingspanel.h"
#include "exercises/exercisehandlers.h"
#include "exercises/wordloop.h"
#include "shell/mainpf.h"
#include "shell/startup.h"
#include "shell/textfiles.h"
#include "shell/views.h"
#include "worddb/wordtables.h"

void wireHandlers(MainPF& w)
{
    w.views = new Views(w);
    w.textFiles = new TextFiles(w);
    w.tables = new WordTables(w);
    w.playback = new Playback(w);
    w.correction = new Correction(w);
    w.settingsPanel = new SettingsPanel(w);
    w.exercises = new ExerciseHandlers(w);
    new WordLoop(w);
    w.startup = new Startup(w);
}
