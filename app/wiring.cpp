/*
 * Builds the main window's handlers one after another and returns their addresses in one struct.
 * Handlers meet in two ways: some are published in w.actions, others are passed straight to the
 * constructor or setter that needs them. The second way fixes the order, since settingsPanel and
 * grading are dereferenced and must exist by then.
 */
#include "app/wiring.h"

#include "app/startup.h"
#include "engine/io/serialkeyinput.h"
#include "engine/io/sidetone.h"
#include "ui/correction/club.h"
#include "ui/correction/correction.h"
#include "ui/correction/exammode.h"
#include "ui/correction/grading.h"
#include "ui/engine/conditionspanel.h"
#include "ui/engine/playback.h"
#include "ui/engine/settingsform.h"
#include "ui/engine/settingspanel.h"
#include "ui/engine/soundexportdialog.h"
#include "ui/engine/soundsettings.h"
#include "ui/exercises/exercisehandlers.h"
#include "ui/exercises/drills.h"
#include "ui/exercises/wordloop.h"
#include "ui/window/keyboardwindow.h"
#include "ui/common/announcements.h"
#include "ui/common/contrast.h"
#include "ui/common/mainpf.h"
#include "ui/window/textfiles.h"
#include "ui/common/accessibility.h"
#include "ui/window/views.h"
#include "ui/worddb/querywindow.h"
#include "ui/worddb/wordtables.h"
#include "ui/sending/sendingpractice.h"

Handlers wireHandlers(MainPF& w)
{
    Handlers h;
    ui::SettingsForm::addTo(w);
    w.actions.views = h.views = new Views(w);
    h.textFiles = new TextFiles(w);
    // Views is built before TextFiles, so it receives the pointer through a setter.
    h.views->setTextFiles(h.textFiles);
    h.tables = new WordTables(w);
    w.actions.tables = h.tables;
    h.playback = new Playback(w);
    w.actions.sound = h.playback;
    h.correction = new Correction(w);
    w.actions.correction = h.correction;
    h.settingsPanel = new SettingsPanel(w);
    w.actions.settings = h.settingsPanel;
    h.soundSettings = new SoundSettings(w);
    h.conditions = new ui::ConditionsPanel(w);
    h.soundExport = new SoundExportDialog(w);
    h.exercises = new ExerciseHandlers(w);
    w.actions.exercises = h.exercises;
    h.wordLoop = new WordLoop(w);
    h.grading = new Grading(w);
    // Connected once both ends exist; a choice signalled earlier would not reach grading.
    QObject::connect(h.exercises, &ExerciseHandlers::exerciseChosen, h.grading,
                     &Grading::setExercise);
    h.exam = new ExamMode(w, *h.grading);
    h.startup = new Startup(w, *h.settingsPanel);
    // Copies the exam pointer into the closure. Capturing h by reference would dangle, because h
    // is a local that ends with this call.
    h.startup->mayQuit = [exam = h.exam] { return exam->endBeforeQuit(); };
    h.queryBuilder = new QueryBuilder(w);
    h.keyboard = new Keyboard(w);
    h.sending = new ui::SendingPractice(w, new engine::Sidetone(&w),
                                        std::make_unique<engine::SerialKeyLinePort>());
    h.club = new ClubPanel(w, *h.grading);
    h.announcements = new ui::Announcements(w);
    h.contrast = new ui::ContrastOption(w);
    h.drills = new ui::Drills(w);
    ui::nameMainWindow(w);
    // The struct holds bare pointers and has no destructor, so copying or dropping it frees no
    // handler.
    return h;
}
