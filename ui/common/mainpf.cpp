/*
 * Builds the main window, with its menus, exercise panel, sound devices and timers, and reports
 * what happens in it through signals. The constructor makes the devices first, then the menus,
 * then the panel, because the panel uses a device and the exam lock needs finished entries and
 * controls. The word, interference and settings panels are built elsewhere and put in afterwards
 * by the set functions. Exam mode rests on one group of actions and one list of widgets:
 * setExamLocked switches both, and the application-wide event filter reads the group to decide
 * which keys to hold back.
 */
#include "ui/common/mainpf.h"

#include "engine/codetable.h"
#include "engine/timingowner.h"
#include "ui/common/transportbar.h"
#include "engine/wavedevice.h"
#include "shell/announcer.h"
#include "ui/common/announcements.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/typing.h"
#include "worddb/boundview.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A fixed pitch is needed, not just preferred: the exercise box takes its width from a count of
// characters. Where Courier New is not installed, the style hint asks for another monospaced font.
QFont exerciseFont()
{
    QFont f(QStringLiteral("Courier New"), 12, QFont::Bold);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

} // namespace

MainPF::MainPF(const MainServices& services, QWidget* parent)
    : QMainWindow(parent), state{services.paths, {}, {}, true, {}}, store(*services.store),
      dialogs(*services.dialogs), random(*services.random), portcom(*services.portcom)
{

    timing = new engine::TimingOwner(this);
    playerDevice = services.makeDevice(this);
    qrm1 = services.makeDevice(this);
    qrm2 = services.makeDevice(this);
    qrm3 = services.makeDevice(this);
    correctionPlayer = services.makeDevice(this);
    countdownPlayer = services.makeDevice(this);
    if (!services.speech)
        m_noSpeech = std::make_unique<ui::NoSpeech>();
    announcer = new shell::Announcer(services.speech ? *services.speech : *m_noSpeech, this);
    drillPlayer = services.makeDevice(this);
    currentView = new BoundView(QStringLiteral("Data1"), this);
    REF = new BoundView(QStringLiteral("REF"), this);

    // The timers are only made here, not started. They repeat until stopped, and an interval of 0
    // fires again each time the event loop has dealt with its pending events.
    auto timer = [this](int interval) {
        auto* t = new QTimer(this);
        t->setInterval(interval);
        return t;
    };
    blinkTimer = timer(500);
    churnTimer = timer(100);
    searchWatchdog = timer(5000);
    nextWordTimer = timer(1);
    correctionTimer = timer(0);

    buildMenus();
    // The entries the exam locks: each would change the text, the sound or the settings.
    m_examLocked = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so that checking one entry would uncheck another.
    // This group serves only to enable and disable its entries together, and motenboucle, which is
    // checkable, must keep its own state.
    m_examLocked->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* a : {ouvrir, raz, motenboucle, motclavier, Preparer, jouer, pstop, pause, textengroupe,
                       racc, inversion, doubleespace, cjouer, reglager, utilchanger, AfExercices})
        lockDuringExam(a);
    auto* central = new QWidget;
    m_panels = new QVBoxLayout(central);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->addWidget(buildExercisePanel());
    // The exercise view and the "Cache" box would show the exam's text.
    for (QWidget* input : std::initializer_list<QWidget*>{prepareButton, cls, fileList,
                                                          exerciseViewButton, cacheCheck})
        lockDuringExam(input);
    setCentralWidget(central);
    // Shown by the settings panel once it is built (setSettingsPanel).
    announceCheck = new QCheckBox(QStringLiteral("Annonces &vocales"), this);
    announceCheck->setAccessibleName(QStringLiteral("Annonces vocales"));
    announceCheck->setAccessibleDescription(QStringLiteral(
        "Dit à voix haute le compte à rebours, la fin de l'exercice, le verdict et les "
        "caractères de la correction, une fois la musique terminée"));
    announceCheck->setToolTip(announceCheck->accessibleDescription());
    contrastCheck = new QCheckBox(QStringLiteral("Contraste é&levé"), this);
    contrastCheck->setAccessibleName(QStringLiteral("Contraste élevé"));
    contrastCheck->setAccessibleDescription(
        QStringLiteral("Texte noir sur fond blanc, en grands caractères, dans toutes les fenêtres"));
    contrastCheck->setToolTip(contrastCheck->accessibleDescription());
    // Both boxes are children of the window but stand in no layout yet. Left visible, they would
    // be drawn over its top left corner as soon as the window is shown.
    announceCheck->hide();
    contrastCheck->hide();
    applyControlNames();
    // Without tracking, a widget gets mouse moves only while a button is held down;
    // backgroundMouseMoved has to report plain moves as well.
    central->setMouseTracking(true);
    exercisePanel->setMouseTracking(true);
    central->installEventFilter(this);
    exercisePanel->installEventFilter(this);
    // Menu shortcuts win over the text boxes' own editing keys.
    qApp->installEventFilter(this);
    resize(9600 / 15, 7950 / 15);
}

MainPF::~MainPF()
{
    // The filter goes first, so that the events caused by the destruction, beginning with the loss
    // of focus below, no longer pass through the application-wide filter, which reads the window's
    // panels and actions.
    qApp->removeEventFilter(this);
    // A box losing the focus runs its handling: let it run now, while the
    // window is whole, not while its controls are being deleted.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// The menu owns the action and becomes one of its associated objects, which is the link
// reachable() climbs. The shortcut works while this window is the active one, wherever the focus
// is inside it.
QAction* MainPF::entry(QMenu* menu, const QString& caption,
                       const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(caption);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

// Must run before the constructor fills the exam's group, which takes the pointers set here. Each
// shortcut has to stay unique in the window: when two enabled entries share a key, Qt finds it
// ambiguous and triggers neither of them.
void MainPF::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto menu = [bar](const QString& title) { return bar->addMenu(title); };

    fichier = menu(QStringLiteral("&Fichier"));
    ouvrir = entry(fichier, QStringLiteral("Ouvrir un fichier texte"), QKeySequence(Qt::CTRL | Qt::Key_A));
    menutable = fichier->addMenu(QStringLiteral("&Table"));
    createtable = entry(menutable, QStringLiteral("Nouvelle"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    edittablcourante = entry(menutable, QStringLiteral("Editer"), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    importmot1 = entry(menutable, QStringLiteral("Importer des mots dans"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    exportmot = entry(menutable, QStringLiteral("Exporter les mots de "), QKeySequence(Qt::SHIFT | Qt::Key_F4));
    videtable = entry(menutable, QStringLiteral("Vider"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    supprimetable = entry(menutable, QStringLiteral("Supprimer"), QKeySequence(Qt::SHIFT | Qt::Key_F6));
    quitter = entry(fichier, QStringLiteral("Quitter"), QKeySequence(Qt::CTRL | Qt::Key_B));
    raz = entry(fichier, QStringLiteral("Quitter +  R.A.Z Paramètres"), QKeySequence(Qt::CTRL | Qt::Key_Z));

    displayMenu = menu(QStringLiteral("&Affichage"));
    AfExercices = entry(displayMenu, QStringLiteral("Exercices"), QKeySequence(Qt::CTRL | Qt::Key_C));
    aflistmot = entry(displayMenu, QStringLiteral("Liste des mots en boucle"), QKeySequence(Qt::CTRL | Qt::Key_D));
    afcache = entry(displayMenu, QStringLiteral("Cache"), QKeySequence(Qt::CTRL | Qt::Key_E));
    affichiers = entry(displayMenu, QStringLiteral("Fichiers"), QKeySequence(Qt::CTRL | Qt::Key_F));
    fenreq = entry(displayMenu, QStringLiteral("Requêtte"), QKeySequence(Qt::CTRL | Qt::Key_V));
    fencla = entry(displayMenu, QStringLiteral("Clavier"), QKeySequence(Qt::CTRL | Qt::Key_W));
    // Has no shortcut. An empty key sequence equals no pressed key, so the event filter passes
    // over this entry.
    fentable = entry(displayMenu, QStringLiteral("&Table"));

    Exercices = menu(QStringLiteral("&Exercices"));
    // The exercise kinds' entries come before these, built by their handlers.
    ajout = entry(Exercices, QStringLiteral("Ajoute / n'ajoute pas au texte présent"), QKeySequence(Qt::CTRL | Qt::Key_F12));
    ajout->setCheckable(true);
    motenboucle = entry(Exercices, QStringLiteral("Mot diffusé en boucle"), QKeySequence(Qt::Key_F12));
    motenboucle->setCheckable(true);
    motclavier = entry(Exercices, QStringLiteral("Mots au clavier"), QKeySequence(Qt::Key_F11));

    musique = menu(QStringLiteral("&Musique"));
    Preparer = entry(musique, QStringLiteral("Préparer"), QKeySequence(Qt::Key_F2));
    jouer = entry(musique, QStringLiteral("Jouer"), QKeySequence(Qt::Key_F3));
    pstop = entry(musique, QStringLiteral("Stop"), QKeySequence(Qt::Key_F4));
    pause = entry(musique, QStringLiteral("Pause"), QKeySequence(Qt::Key_F5));

    outils = menu(QStringLiteral("&Outils"));
    textengroupe = entry(outils, QStringLiteral("Transforme texte en groupes"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    racc = entry(outils, QStringLiteral("Retirer les accents du texte"), QKeySequence(Qt::CTRL | Qt::Key_R));
    inversion = entry(outils, QStringLiteral("Inverser le texte"), QKeySequence(Qt::CTRL | Qt::Key_S));
    doubleespace = entry(outils, QStringLiteral("Doubler les espaces"), QKeySequence(Qt::CTRL | Qt::Key_T));

    Corrections = menu(QStringLiteral("Correction&s"));
    cjouer = entry(Corrections, QStringLiteral("Jouer"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    cpause = entry(Corrections, QStringLiteral("Pause"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    cstop = entry(Corrections, QStringLiteral("Stopper"), QKeySequence(Qt::CTRL | Qt::Key_F3));

    Parametres = menu(QStringLiteral("&Paramètres"));
    reglager = entry(Parametres, QStringLiteral("Réglages"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    Parametres->addSeparator()->setObjectName(QStringLiteral("b1"));
    Putilisateur = Parametres->addMenu(QStringLiteral("&Utilisateur"));
    utilchanger = entry(Putilisateur, QStringLiteral("Changer"), QKeySequence(Qt::CTRL | Qt::Key_U));

    helpMenu = menu(QStringLiteral("&?"));
    apropos = entry(helpMenu, QStringLiteral("À propos"), QKeySequence(Qt::Key_F9));
    Aide = entry(helpMenu, QStringLiteral("Aide"), QKeySequence(Qt::Key_F1));
}

// In the order of the menu bar. The submenus menutable and Putilisateur are left out, being
// reached through their parents; a new menu on the bar has to be added here as well as in
// buildMenus.
QList<QMenu*> MainPF::topMenus() const
{
    return {fichier, displayMenu, Exercices, musique, outils, Corrections, Parametres, helpMenu};
}

// Stacks four rows: the progression bar, the views with the options beside them, the sound buttons
// and the view buttons. Only the second has a stretch, so it takes the extra height. Widgets are
// made without a parent and get one when their layout is installed; the panel itself gets its
// parent from the caller, which adds it to the central layout.
QWidget* MainPF::buildExercisePanel()
{
    exercisePanel = new QFrame;
    exercisePanel->setToolTip(QStringLiteral("Double click pour changer de couleur"));
    // A child widget normally lets its parent's background show through. With this the panel
    // paints the background of its own palette, without which a colour set there would not be
    // seen.
    exercisePanel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(exercisePanel);

    // The word panel comes first: see setWordPanel.
    // Progression bar across the panel.
    auto* progression = new QHBoxLayout;
    progressionLabel = new QLabel(QStringLiteral("Barre de progréssion"));
    PROGRESS = editableList();
    PROGRESS->setToolTip(QStringLiteral("Barre de progression laissez au moins une lettre et un "
                                        "chiffre. Elle est sauvegardée à chaque modifications"));
    PROGRESS->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progression->addWidget(progressionLabel);
    progression->addWidget(PROGRESS, 1);
    panel->addLayout(progression);

    // The central area: one of the views, with the options beside it.
    auto* middle = new QHBoxLayout;
    const QFont font = exerciseFont();
    groupNumbers = new QPlainTextEdit;
    groupNumbers->setReadOnly(true);
    // The same font as the exercise box, so that the lines of both have the same height and a
    // number stands level with its line.
    groupNumbers->setFont(font);
    groupNumbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupNumbers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupNumbers->setToolTip(QStringLiteral("N° des groupes un double click ici permet de changer la "
                                     "couleur des caractères dans la fenetre d'exercice"));
    // Room for three digits, that is for numbers up to 999, and 12 pixels for the frame and
    // margins.
    groupNumbers->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("000")) + 12);
    // In a scrolling text widget the mouse events go to the viewport, not to the widget itself, so
    // the filter has to be installed there to see a double click.
    groupNumbers->viewport()->installEventFilter(this);
    // Its width is fixed below from 36 characters, 6 x (5 + 1), to which come the frame and the
    // document margin on both sides and the scroll bar, which this box always shows. If one of
    // these were left out, the sixth group would wrap to the next line and the numbers would no
    // longer match.
    EXO = new ExerciseTextBox;
    EXO->setFont(font);
    EXO->setToolTip(QStringLiteral("Fenetre de texte, un double click ici permet le changement de "
                                   "couleur de fond du texte attention ne pas cliquer pendant la "
                                   "diffusion"));
    // Six five-character groups with their blanks on each line, so that the
    // group numbers beside it stay right.
    EXO->setFixedWidth(QFontMetrics(font).horizontalAdvance(QString(36, 'M')) +
                         2 * EXO->frameWidth() + 2 * int(EXO->document()->documentMargin()) +
                         EXO->verticalScrollBar()->sizeHint().width() + 2);
    playedWords = new QListWidget;
    playedWords->hide();
    fileList = new QListWidget;
    fileList->setFont(QFont(QStringLiteral("Courier New"), 10));
    fileList->hide();
    Web = new QTextBrowser;
    // Web links open in the desktop's browser instead of being loaded into this view.
    Web->setOpenExternalLinks(true);
    Web->hide();
    auto* view = new QHBoxLayout;
    view->setSpacing(2);
    view->addWidget(groupNumbers);
    view->addWidget(EXO);
    // The three views start hidden and share the row with the exercise box. One that is shown
    // takes 100 parts of the free width against 1 for the closing stretch; while all three are
    // hidden, that stretch takes everything and keeps the exercise box at the left.
    view->addWidget(playedWords, 100);
    view->addWidget(fileList, 100);
    view->addWidget(Web, 100);
    view->addStretch(1);
    middle->addLayout(view, 1);

    auto* options = new QVBoxLayout;
    groupCountLabel = new QLabel(QStringLiteral("Nombre de groupes ou mots dans les exercices"));
    groupCountLabel->setWordWrap(true);
    nbgroup = editableList();
    reinforcedLabel = new QLabel(QStringLiteral("Caractère renforcé"));
    renfor = new QLineEdit;
    renfor->setToolTip(QStringLiteral("Caratrère ajouté systématiquement dans chaque groupe"));
    wordDelayLabel = new QLabel(QStringLiteral("Délai en Ms entre les mots en boucle"));
    wordDelayLabel->setWordWrap(true);
    delaimot = editableList();
    keyboardWordLabel = new QLabel(QStringLiteral("Saisie pour les mots au clavier"));
    keyboardWordLabel->setWordWrap(true);
    keyboardAnswer = new QLineEdit(QStringLiteral("Mots au clavier"));
    keyboardAnswer->setToolTip(QStringLiteral("frapez le dernier mot entendu pour obtenir le suivant"));
    nextWordButton = new QPushButton(QStringLiteral("X"));
    nextWordButton->setToolTip(QStringLiteral("Mot au clavier suivant"));
    nextWordButton->setFixedWidth(28);
    auto* keyboardRow = new QHBoxLayout;
    keyboardRow->addWidget(keyboardAnswer, 1);
    keyboardRow->addWidget(nextWordButton);
    // The interference switches: see setInterferenceBox.
    m_interferenceArea = new QWidget;
    (new QVBoxLayout(m_interferenceArea))->setContentsMargins(0, 0, 0, 0);
    cacheCheck = new QCheckBox(QStringLiteral("Cache"));
    cacheCheck->setToolTip(QStringLiteral("Cache le texte / Affiche l'aide en ou hors ligne"));
    Fcorrection = new QCheckBox(QStringLiteral("Correction automatique"));
    debfin = new QCheckBox(QStringLiteral("Début et Fin"));
    debfin->setToolTip(
        QStringLiteral("joue / ne joue pas les signe de debut et de fin d'exercice"));
    currentWord = new QLabel;
    currentWord->setToolTip(QStringLiteral("Dernier mot de la table utilisé"));
    currentWord->setFrameShape(QFrame::Panel);
    currentWord->setFrameShadow(QFrame::Sunken);
    callsignLabel = new QLabel(QStringLiteral("F5QZX"));
    associationButton = new QToolButton;
    associationButton->setToolTip(
        QStringLiteral("Association Françaises à qui a été dédié ce programme"));
    associationButton->setText(QStringLiteral("Association"));
    associationButton->setAutoRaise(true);
    // Wrapped captions keep room for their two lines when the window is short.
    for (QLabel* l : {groupCountLabel, wordDelayLabel, keyboardWordLabel})
        l->setMinimumHeight(2 * l->fontMetrics().lineSpacing());
    options->setSpacing(3);
    for (QWidget* w : std::initializer_list<QWidget*>{groupCountLabel, nbgroup, reinforcedLabel, renfor, wordDelayLabel,
                                                      delaimot, keyboardWordLabel})
        options->addWidget(w);
    options->addLayout(keyboardRow);
    // Still empty, but added now to fix its place between the keyboard row and the check boxes,
    // whenever setInterferenceBox is called.
    options->addWidget(m_interferenceArea);
    for (QWidget* w : std::initializer_list<QWidget*>{cacheCheck, Fcorrection, debfin, currentWord})
        options->addWidget(w);
    // The word maintenance buttons: the word tools put their panel here.
    wordMaintenanceArea = new QWidget;
    (new QVBoxLayout(wordMaintenanceArea))->setContentsMargins(0, 0, 0, 0);
    options->addWidget(wordMaintenanceArea);
    options->addStretch(1);
    auto* signature = new QHBoxLayout;
    signature->addWidget(callsignLabel);
    signature->addStretch(1);
    signature->addWidget(associationButton);
    options->addLayout(signature);
    auto* optionsBox = new QWidget;
    optionsBox->setLayout(options);
    // The fixed width leaves all the extra room to the views. It is also what makes the long
    // captions wrap, hence the two lines reserved for them above.
    optionsBox->setFixedWidth(200);
    middle->addWidget(optionsBox);
    panel->addLayout(middle, 1);

    // Sound and view buttons.
    auto* bottom = new QHBoxLayout;
    prepareButton = new QPushButton(QStringLiteral("Préparer la musique"));
    prepareButton->setToolTip(
        QStringLiteral("Cliquez dans l'ecran exercice produit le meme effet"));
    PLAYER = new TransportBar;
    // The device must exist by now, which is why the constructor makes the devices before it
    // builds this panel.
    PLAYER->setDevice(playerDevice);
    PLAYER->hide();
    TRB = new QLabel(QStringLiteral("0'00''000 - 0'00''000"));
    TRB->setToolTip(QStringLiteral("Temps restant / temps total de l'exercice"));
    bottom->addWidget(prepareButton);
    bottom->addWidget(PLAYER);
    bottom->addSpacing(16);
    bottom->addWidget(TRB);
    bottom->addStretch(1);
    panel->addLayout(bottom);
    auto* viewButtons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen.
    auto button = [viewButtons](const QString& caption) {
        auto* b = new QPushButton(caption);
        viewButtons->addWidget(b);
        return b;
    };
    exerciseViewButton = button(QStringLiteral("Exercice"));
    listViewButton = button(QStringLiteral("Liste"));
    cacheViewButton = button(QStringLiteral("Cache"));
    fileViewButton = button(QStringLiteral("Fichier"));
    sqlButton = button(QStringLiteral("SQL"));
    keyboardButton = button(QStringLiteral("Clavier"));
    cls = button(QStringLiteral("cls"));
    cls->setToolTip(QStringLiteral("Efface le texte exercice"));
    panel->addLayout(viewButtons);
    return exercisePanel;
}

// The cast relies on buildExercisePanel giving the panel a QVBoxLayout. Index 0 puts the widget
// above the progression bar, and the layout makes it a child of the panel.
void MainPF::setWordPanel(ui::WordPanel* panel, QWidget* widget, const QList<NamedControl>& names)
{
    wordPanel = panel;
    static_cast<QVBoxLayout*>(exercisePanel->layout())->insertWidget(0, widget);
    addNamedControls(names);
}

// Usable only once setSettingsPanel has supplied the function that shows the text. Before that
// qFatal ends the program, so a wrong order of construction is noticed at once instead of the
// message being lost.
void MainPF::showSettingsMessage(const QString& text)
{
    if (!m_settingsMessage)
        qFatal("the window has no settings panel to say \"%s\"", qPrintable(text));
    m_settingsMessage(text);
}

void MainPF::setInterferenceBox(ui::InterferenceBox* box, QWidget* widget, const QList<NamedControl>& names)
{
    interference = box;
    m_interferenceArea->layout()->addWidget(widget);
    addNamedControls(names);
}

// The frame goes below the exercise panel and stays hidden until something shows it. Disabling a
// widget disables its children too, so passing one container as examLocked locks everything inside
// it. The message function is kept for showSettingsMessage.
void MainPF::setSettingsPanel(ui::SettingsForm* panel, QFrame* frame, const QList<NamedControl>& names,
                              QWidget* examLocked, std::function<void(const QString&)> showMessage)
{
    m_settingsMessage = std::move(showMessage);
    settingsPanel = panel;
    settingsFrame = frame;
    m_panels->addWidget(frame);
    frame->hide();
    addNamedControls(names);
    lockDuringExam(examLocked);
}

void MainPF::closeEvent(QCloseEvent* event)
{
    // The handlers answer through a pointer to this local variable, so they must be connected
    // directly: a queued one would run after the function had returned. With no handler connected,
    // the window closes.
    bool cancel = false;
    Q_EMIT closeRequested(&cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

// Enabling the group again leaves disabled an entry that was switched off on its own. The widgets
// have no such memory: unlocking enables each one in the list, whatever its state was before the
// exam.
void MainPF::setExamLocked(bool locked)
{
    state.examRunning = locked;
    m_examLocked->setEnabled(!locked);
    for (QWidget* input : std::as_const(m_examLockedInputs))
        if (input)
            input->setEnabled(!locked);
}

// An action belongs to one group at a time, so an entry given here leaves any group it was in. One
// added while the exam runs is disabled at once, as the group is.
void MainPF::lockDuringExam(QAction* entry)
{
    m_examLocked->addAction(entry);
}

// Only records the widget. Its state changes at the next call of setExamLocked, so one added while
// the exam runs stays usable until then.
void MainPF::lockDuringExam(QWidget* input)
{
    m_examLockedInputs << input;
}

// An entry whose menus are all shown on the menu bar. One locked by the exam
// still is: its shortcut keeps its keys from the text boxes (Ctrl+Z would
// undo in the exam's text).
bool MainPF::reachable(const QAction* action) const
{
    const bool locked = examLocked() && action->actionGroup() == m_examLocked;
    if ((!action->isEnabled() && !locked) || !action->isVisible())
        return false;
    // Climbs one menu at a time: from createtable to menutable, then to fichier, whose own action
    // belongs to the menu bar and not to a QMenu, so the loop ends and the answer is true. A
    // disabled or hidden menu on the way makes it false. An action in no menu is judged by its own
    // state alone.
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            return reachable(menu->menuAction());
    return true;
}

// Installed on the application, it sees the events of every widget, those of dialogs included, so
// each case must first check that the event concerns it. Returning true stops the event there.
bool MainPF::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A text box would take Ctrl+A, C, V, X, Z for itself: a menu entry wins.
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt sends this event to the focused widget before it tries the shortcuts, and accepting
        // it claims the key for typing. Ignoring it and returning true does the reverse: Ctrl+Z
        // pressed in the exercise box never reaches the box, and the shortcut of raz gets its
        // turn.
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : findChildren<QAction*>()) {
            if (a->shortcut() == pressed && reachable(a)) {
                event->ignore();
                return true;
            }
        }
        break;
    }
    case QEvent::KeyPress: {
        // The key of an entry the exam locks comes back as a key press, its
        // shortcut being off: it does nothing, as the entry would.
        const auto* target = qobject_cast<QWidget*>(watched);
        // Keys meant for another window, such as a dialog open during the exam, pass untouched. A
        // key event also goes through the filter for the native window object, which is no
        // QWidget: the cast gives null and it is let through to reach the focused widget.
        if (!examLocked() || !target || target->window() != this)
            break;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Only the group's entries count here, since the others keep working shortcuts. With the
        // exam on, F3 matches jouer, which reachable() accepts although it is disabled, and the
        // key stops here.
        for (QAction* a : m_examLocked->actions())
            if (a->shortcut() == pressed && reachable(a))
                return true;
        break;
    }
    case QEvent::MouseMove:
        if (watched == centralWidget() || watched == exercisePanel)
            Q_EMIT backgroundMouseMoved();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == exercisePanel)
            Q_EMIT doubleClickedFrame2();
        else if (watched == groupNumbers->viewport())
            Q_EMIT doubleClickedText1();
        break;
    default:
        break;
    }
    // The mouse cases end up here as well: their signals announce the event without consuming it,
    // so the widget still handles it.
    return QMainWindow::eventFilter(watched, event);
}
