#include "app/wiring.h"

#include "app/startup.h"
#include "correction/ui/correction.h"
#include "correction/ui/exammode.h"
#include "correction/ui/grading.h"
#include "engine/ui/playback.h"
#include "engine/ui/settingspanel.h"
#include "engine/ui/soundexportdialog.h"
#include "engine/ui/soundsettings.h"
#include "exercises/ui/exercisehandlers.h"
#include "exercises/ui/wordloop.h"
#include "shell/ui/keyboardwindow.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/textfiles.h"
#include "shell/ui/views.h"
#include "worddb/ui/querywindow.h"
#include "worddb/ui/wordtables.h"

Handlers wireHandlers(MainPF& w)
{
    Handlers h;
    w.views = h.views = new Views(w);
    w.textFiles = h.textFiles = new TextFiles(w);
    h.tables = new WordTables(w);
    w.tables = h.tables;
    h.playback = new Playback(w);
    w.sound = h.playback;
    h.correction = new Correction(w);
    h.settingsPanel = new SettingsPanel(w);
    h.soundSettings = new SoundSettings(w);
    h.soundExport = new SoundExportDialog(w);
    h.exercises = new ExerciseHandlers(w);
    h.wordLoop = new WordLoop(w);
    h.grading = new Grading(w);
    h.exam = new ExamMode(w, *h.grading);
    h.startup = new Startup(w, *h.settingsPanel);
    h.queryBuilder = new QueryBuilder(w);
    h.keyboard = new Keyboard(w);
    return h;
}
