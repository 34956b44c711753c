#pragma once

#include "shell/appstate.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;
class QVBoxLayout;
class QToolButton;

class BoundView;
class CodeTable;
class Dialogs;
class ExerciseTextBox;
class KeyingPort;
class RandomSource;
class Settings;
class SettingsStore;
namespace engine {
class TimingOwner;
}
namespace ui {
class InterferenceBox;
class SettingsForm;
class WordPanel;
}
namespace shell {
class Announcer;
class SpeechEngine;
}
class TransportBar;
class WaveDevice;

class SoundActions;
class TableActions;
class CorrectionActions;
class ExerciseActions;
class SettingsActions;
class ViewActions;

// What the main window needs from outside; the real ones are made in one
// place at start-up, tests put fakes in their place.
struct MainServices
{
    ProgramPaths paths;
    SettingsStore* store = nullptr;
    Dialogs* dialogs = nullptr;
    RandomSource* random = nullptr;
    KeyingPort* portcom = nullptr;
    // Makes one wave-audio device (PLAYER, qrm1–qrm3, correctionPlayer).
    std::function<WaveDevice*(QObject* parent)> makeDevice;
    // The voice of the spoken announcements; none: the option is refused.
    shell::SpeechEngine* speech = nullptr;
};

// The main window. It builds every control, each a public member with its
// documented objectName; the handlers of each subsystem are bound to it and
// read and write these controls.
//
// A handler class is a QObject child of the window, constructed with
// `MainPF&` (in app/wiring.cpp), that connects its own controls' signals in
// its constructor. A handler reaches another subsystem only through the
// window's interfaces (`sound`, `tables`, `views`, `exercises`, `settings`,
// `correction`: ui/common/actions.h), never by triggering another's
// controls; the wiring sets every one, a test gives fakes for what it needs.
//
// Check boxes run their handling on every change of state, by the user or
// by the program (connect to toggled), as the settings load relies on it;
// editable lists and text boxes likewise (editTextChanged / textChanged),
// and a list choice (activated) runs the _Click handling.
class MainPF : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainPF(const MainServices& services, QWidget* parent = nullptr);
    ~MainPF() override;

    // The shared state (user, table, player at rest) and its fixed paths.
    AppState state;
    const ProgramPaths& paths = state.paths;
    SettingsStore& store;
    Dialogs& dialogs;
    RandomSource& random;
    KeyingPort& portcom;

    // What the subsystems' handlers ask of one another: set by the wiring,
    // or by a test to real ones or fakes. Asking for one that was never set
    // is a wiring fault: the program stops and names it.
    struct Actions
    {
        SoundActions* sound = nullptr;
        TableActions* tables = nullptr;
        ViewActions* views = nullptr;
        ExerciseActions* exercises = nullptr;
        SettingsActions* settings = nullptr;
        CorrectionActions* correction = nullptr;
    } actions;
    SoundActions& sound() const { return wired(actions.sound, "sound"); }
    TableActions& tables() const { return wired(actions.tables, "tables"); }
    ViewActions& views() const { return wired(actions.views, "views"); }
    ExerciseActions& exercises() const { return wired(actions.exercises, "exercises"); }
    SettingsActions& settings() const { return wired(actions.settings, "settings"); }
    CorrectionActions& correction() const { return wired(actions.correction, "correction"); }

    // The code table, read once at start-up.
    std::unique_ptr<CodeTable> codeTable;
    // The timing in use: the settings panel recalculates it, everything else reads it.
    engine::TimingOwner* timing;

    // Devices and bound views.
    WaveDevice* playerDevice; // the device behind PLAYER
    WaveDevice* qrm1;
    WaveDevice* qrm2;
    WaveDevice* qrm3;
    WaveDevice* correctionPlayer;
    WaveDevice* countdownPlayer; // the exam countdown's beeps
    WaveDevice* drillPlayer; // the drills' characters and calls
    BoundView* currentView;
    BoundView* REF;

    // Timers (intervals set as the program describes; none runs before wiring).
    QTimer* blinkTimer; // 500 ms: blinking "Valider", one random draw
    QTimer* churnTimer; // 100 ms: one random draw
    QTimer* searchWatchdog; // 5000 ms watchdog of the progression-word search
    QTimer* nextWordTimer; // next word of the word loop
    QTimer* correctionTimer; // correction step

    // Menus (objectName as the entry name) and their entries.
    QMenu* fichier;
    QMenu* menutable;
    QMenu* displayMenu;
    QMenu* Exercices;
    QMenu* musique;
    QMenu* outils;
    QMenu* Corrections;
    QMenu* Parametres; // objectName "Paramètres"
    QMenu* Putilisateur;
    QMenu* helpMenu;

    QAction* ouvrir;
    QAction* createtable;
    QAction* edittablcourante;
    QAction* importmot1;
    QAction* exportmot;
    QAction* videtable;
    QAction* supprimetable;
    QAction* quitter;
    QAction* raz;
    QAction* AfExercices;
    QAction* aflistmot;
    QAction* afcache;
    QAction* affichiers;
    QAction* fenreq;
    QAction* fencla;
    QAction* fentable;
    QAction* ajout;       // checkable
    QAction* motenboucle; // checkable
    QAction* motclavier;
    QAction* Preparer; // objectName "Préparer"
    QAction* jouer;
    QAction* pstop;
    QAction* pause;
    QAction* textengroupe;
    QAction* racc;
    QAction* inversion;
    QAction* doubleespace;
    QAction* cjouer;
    QAction* cpause;
    QAction* cstop;
    QAction* reglager;
    QAction* utilchanger;
    QAction* apropos;
    QAction* Aide;

    // The top-level menus, in menu-bar order; hidden while the settings panel shows.
    QList<QMenu*> topMenus() const;

    // Exercise panel.
    QFrame* exercisePanel;
    ExerciseTextBox* EXO;
    QPlainTextEdit* groupNumbers; // group numbers
    QLabel* currentWord;        // current word of currentView
    QListWidget* playedWords;    // words played in a loop
    QListWidget* fileList;    // text files of the text folder
    QTextBrowser* Web;     // help page
    QCheckBox* cacheCheck;     // "Cache"
    QPushButton* prepareButton; // "Préparer la musique"
    TransportBar* PLAYER;
    QLabel* TRB;
    QPushButton* exerciseViewButton; // "Exercice"
    QPushButton* listViewButton; // "Liste"
    QPushButton* cacheViewButton; // "Cache"
    QPushButton* fileViewButton; // "Fichier"
    QPushButton* sqlButton; // "SQL"
    QPushButton* keyboardButton; // "Clavier"
    QPushButton* cls;
    QWidget* wordMaintenanceArea; // holds the word tools' maintenance panel
    QPushButton* nextWordButton; // "X", next keyboard word
    QToolButton* associationButton;
    // The interference switches, built by the playback's subsystem.
    ui::InterferenceBox* interference = nullptr;
    QCheckBox* Fcorrection;
    QCheckBox* debfin;
    QComboBox* nbgroup;
    QComboBox* PROGRESS;
    QComboBox* delaimot;
    QLineEdit* renfor;
    QLineEdit* keyboardAnswer;
    QLabel* callsignLabel;      // "F5QZX"
    QLabel* reinforcedLabel;      // "Caractère renforcé"
    QLabel* progressionLabel;      // "Barre de progréssion"
    QLabel* keyboardWordLabel;      // "Saisie pour les mots au clavier"
    QLabel* groupCountLabel;      // "Nombre de groupes ou mots dans les exercices"
    QLabel* wordDelayLabel;      // "Délai en Ms entre les mots en boucle"

    // The word panel (table chooser, filter, count), built by the word tables.
    ui::WordPanel* wordPanel = nullptr;
    // The settings panel (Frame1), built by its subsystem: see setSettingsPanel.
    QFrame* settingsFrame = nullptr;
    ui::SettingsForm* settingsPanel = nullptr;
    // The settings panel's spoken-announcement and contrast switches: their
    // handlers are the window's own; the settings panel shows them.
    QCheckBox* announceCheck; // "Annonces vocales"
    QCheckBox* contrastCheck; // "Contraste élevé"

    // Speaks what the learner cannot see, once the players are idle.
    shell::Announcer* announcer;

    // Every control with its documented name (its objectName).
    struct NamedControl
    {
        const char* name;
        QObject* object;
        const QMetaObject* type; // the control's declared class
    };
    QList<NamedControl> namedControls();
    // A control a panel or another subsystem builds into the window (the
    // exercise kinds' entries, a panel's controls): named, listed and found
    // by control() as the window's are. The name is copied.
    template <typename T> void addNamedControl(const char* name, T* control)
    {
        addNamedControl({name, control, &T::staticMetaObject});
    }
    void addNamedControl(const NamedControl& control);
    void addNamedControls(const QList<NamedControl>& controls);
    // Puts the settings panel below the exercise panel, hidden, its controls
    // named and listed, its exam-locked input locked. `frame` is `panel`
    // itself: this layer does not see the panel's class.
    // Puts the word panel at the top of the exercise panel, its controls
    // named and listed; `widget` is `panel` itself.
    void setWordPanel(ui::WordPanel* panel, QWidget* widget, const QList<NamedControl>& names);
    // Puts the interference switches in the options column, named and listed.
    void setInterferenceBox(ui::InterferenceBox* box, QWidget* widget, const QList<NamedControl>& names);
    void setSettingsPanel(ui::SettingsForm* panel, QFrame* frame, const QList<NamedControl>& names,
                          QWidget* examLocked, std::function<void(const QString&)> showMessage);
    // Says why on the settings panel's message line (MS), for the window's own switches.
    void showSettingsMessage(const QString& text);

    // The control of a documented name; null for a name not in the list.
    QObject* control(const char* name) const;
    // The settings as their controls show them (a check box is "1" or "0").
    Settings shownSettings() const;
    // Shows a setting's text in its control as a user edit would (its
    // change handling runs); a check box is ticked by "1".
    void showSetting(const char* key, const QString& text);

    // The exam lock, one state: while it is on, the entries and buttons that
    // would change the text, the sound or the settings are disabled; a
    // handler reached otherwise (another subsystem's call, a click in the
    // text) asks examLocked().
    void setExamLocked(bool locked);
    bool examLocked() const { return state.examRunning; }
    void lockDuringExam(QAction* entry);
    void lockDuringExam(QWidget* input);

    // Visible state as the program means it: shown in its panel, whether or
    // not the window itself is on screen yet.
    static bool isShown(const QWidget* w) { return !w->isHidden(); }

Q_SIGNALS:
    // Mouse moves over the window background or the exercise panel.
    void backgroundMouseMoved();
    void closeRequested(bool* cancel);
    void doubleClickedFrame2();
    void doubleClickedText1();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> static T& wired(T* actions, const char* what)
    {
        if (!actions)
            qFatal("the window's %s actions are not wired", what);
        return *actions;
    }
    bool reachable(const QAction* action) const;
    std::unique_ptr<shell::SpeechEngine> m_noSpeech; // when the services give no voice
    QActionGroup* m_examLocked; // the entries disabled while the exam runs
    QList<QPointer<QWidget>> m_examLockedInputs;
    void applyControlNames();
    QHash<QString, QObject*> m_controls; // by documented name
    QList<NamedControl> m_addedControls;
    std::deque<QByteArray> m_addedNames; // the names of m_addedControls, copied
    void buildMenus();
    QWidget* buildExercisePanel();
    QVBoxLayout* m_panels;
    QWidget* m_interferenceArea;
    std::function<void(const QString&)> m_settingsMessage; // where setInterferenceBox puts the switches // the exercise panel, then the settings panel
    QAction* entry(QMenu* menu, const QString& caption,
                   const QKeySequence& shortcut = {});
};
