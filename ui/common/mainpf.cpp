#include "ui/common/mainpf.h"

#include "engine/codetable.h"
#include "engine/timingowner.h"
#include "ui/common/transportbar.h"
#include "engine/wavedevice.h"
#include "shell/announcer.h"
#include "ui/common/announcements.h"
#include "ui/common/exercisetextbox.h"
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

QComboBox* editableList()
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed "20" must stay 20, not be completed to a longer list entry.
    box->setCompleter(nullptr);
    return box;
}

QLineEdit* readOnlyBox()
{
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    box->setMaximumWidth(90);
    return box;
}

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
    currentView = new BoundView(QStringLiteral("Data1"), this);
    REF = new BoundView(QStringLiteral("REF"), this);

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
    m_examLocked->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* a : {ouvrir, raz, motenboucle, motclavier, Preparer, jouer, pstop, pause, textengroupe,
                       racc, inversion, doubleespace, cjouer, reglager, utilchanger, AfExercices})
        lockDuringExam(a);
    auto* central = new QWidget;
    auto* stack = new QVBoxLayout(central);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildExercisePanel());
    stack->addWidget(buildSettingsPanel());
    settingsFrame->hide();
    // The exercise view and the "Cache" box would show the exam's text.
    for (QWidget* input : std::initializer_list<QWidget*>{prepareButton, cls, testSettingsButton, fileList,
                                                          exerciseViewButton, cacheCheck})
        lockDuringExam(input);
    setCentralWidget(central);
    applyControlNames();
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
    qApp->removeEventFilter(this);
    // A box losing the focus runs its handling: let it run now, while the
    // window is whole, not while its controls are being deleted.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

QAction* MainPF::entry(QMenu* menu, const QString& caption,
                       const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(caption);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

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

QList<QMenu*> MainPF::topMenus() const
{
    return {fichier, displayMenu, Exercices, musique, outils, Corrections, Parametres, helpMenu};
}

QWidget* MainPF::buildExercisePanel()
{
    exercisePanel = new QFrame;
    exercisePanel->setToolTip(QStringLiteral("Double click pour changer de couleur"));
    exercisePanel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(exercisePanel);

    // Table, filter and count.
    auto* top = new QGridLayout;
    tableLabel = new QLabel(QStringLiteral("Sélection Table"));
    TABLES = new QComboBox;
    TABLES->setEditable(true);
    TABLES->setInsertPolicy(QComboBox::NoInsert);
    TABLES->setToolTip(QStringLiteral("Sélectionne une Table"));
    filterLabel = new QLabel(QStringLiteral("Requête sur les mots de la Table mot"));
    REQ = editableList();
    REQ->setToolTip(QStringLiteral("Requette sur la Table"));
    REQ->setEditText(QStringLiteral("mot like '*'"));
    REQ->setMinimumContentsLength(20);
    REQ->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    countLabel = new QLabel(QStringLiteral("Elément dans table"));
    countBox = new QLabel(QStringLiteral("Data1"));
    countBox->setFrameShape(QFrame::Panel);
    countBox->setFrameShadow(QFrame::Sunken);
    countBox->setMinimumWidth(60);
    countBox->setBackgroundRole(QPalette::Base);
    countBox->setForegroundRole(QPalette::Text);
    countBox->setAutoFillBackground(true);
    top->addWidget(tableLabel, 0, 0);
    top->addWidget(filterLabel, 0, 1);
    top->addWidget(countLabel, 0, 2);
    editTableButton = new QPushButton(QStringLiteral("E"));
    editTableButton->setToolTip(QStringLiteral("Edition de la table courante"));
    editTableButton->setFixedWidth(28);
    auto* tableRow = new QHBoxLayout;
    tableRow->setSpacing(2);
    tableRow->addWidget(TABLES, 1);
    tableRow->addWidget(editTableButton);
    top->addLayout(tableRow, 1, 0);
    top->addWidget(REQ, 1, 1);
    top->addWidget(countBox, 1, 2);
    top->setColumnStretch(1, 1);
    panel->addLayout(top);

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
    groupNumbers->setFont(font);
    groupNumbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupNumbers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupNumbers->setToolTip(QStringLiteral("N° des groupes un double click ici permet de changer la "
                                     "couleur des caractères dans la fenetre d'exercice"));
    groupNumbers->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("000")) + 12);
    groupNumbers->viewport()->installEventFilter(this);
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
    Web->setOpenExternalLinks(true);
    Web->hide();
    auto* view = new QHBoxLayout;
    view->setSpacing(2);
    view->addWidget(groupNumbers);
    view->addWidget(EXO);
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
    const QString qrmTip = QStringLiteral("Démare/arrete le qrm automatiquement en début d'exercice");
    qrm1Check = new QCheckBox(QStringLiteral("QRM1"));
    qrm2Check = new QCheckBox(QStringLiteral("QRM2"));
    qrm3Check = new QCheckBox(QStringLiteral("QRM3"));
    auto* qrmRow = new QHBoxLayout;
    for (QCheckBox* q : {qrm1Check, qrm2Check, qrm3Check}) {
        q->setToolTip(qrmTip);
        qrmRow->addWidget(q);
    }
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
    options->addLayout(qrmRow);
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
    optionsBox->setFixedWidth(200);
    middle->addWidget(optionsBox);
    panel->addLayout(middle, 1);

    // Sound and view buttons.
    auto* bottom = new QHBoxLayout;
    prepareButton = new QPushButton(QStringLiteral("Préparer la musique"));
    prepareButton->setToolTip(
        QStringLiteral("Cliquez dans l'ecran exercice produit le meme effet"));
    PLAYER = new TransportBar;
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

QWidget* MainPF::buildSettingsPanel()
{
    settingsFrame = new QFrame;
    auto* panel = new QGridLayout(settingsFrame);

    auto* sound = new QFormLayout;
    VITESSE = editableList();
    FRE = editableList();
    VOL = editableList();
    MOT = editableList();
    sound->addRow(QStringLiteral("Vitesse"), VITESSE);
    sound->addRow(QStringLiteral("Fréquence"), FRE);
    sound->addRow(QStringLiteral("Volume"), VOL);
    sound->addRow(QStringLiteral("Mot de Référence"), MOT);
    panel->addLayout(sound, 0, 0);

    auto* timingBox = new QGroupBox(QStringLiteral("Timing"));
    auto* timing = new QFormLayout(timingBox);
    CT = new QLineEdit;
    CS = new QLineEdit;
    CL = new QLineEdit;
    CM = new QLineEdit;
    timing->addRow(QStringLiteral("Nb points pour un trait"), CT);
    timing->addRow(QStringLiteral("Nb points entre signes"), CS);
    timing->addRow(QStringLiteral("Nb points entre lettres"), CL);
    timing->addRow(QStringLiteral("Nb points entre mots"), CM);
    panel->addWidget(timingBox, 0, 1);

    auto* supLabel = new QLabel(QStringLiteral(
        "Coefficient multiplicateur de temps de réflexion supplémentaire, lorsqu'il est "
        "supérieure à 1 permet aux débutants de travailler avec plus d'espace entre les lettres "
        "et entre les  mots tout en respectant la vitesse pure du caractère."));
    supLabel->setWordWrap(true);
    SUP = editableList();
    // Wide enough for "3.67" and more.
    SUP->setMinimumContentsLength(6);
    SUP->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* supRow = new QHBoxLayout;
    supRow->addWidget(supLabel, 1);
    supRow->addWidget(SUP);
    panel->addLayout(supRow, 1, 0, 1, 2);

    auto* signalsBox = new QGroupBox(QStringLiteral("Ajout automatique à l'exercice"));
    auto* signalForm = new QFormLayout(signalsBox);
    DEB = new QLineEdit;
    FIN = new QLineEdit;
    signalForm->addRow(QStringLiteral("Avant"), DEB);
    signalForm->addRow(QStringLiteral("Après"), FIN);
    panel->addWidget(signalsBox, 2, 0);

    auto* groupsBox = new QGroupBox(QStringLiteral("Groupes de longueur variable"));
    auto* groupsForm = new QFormLayout(groupsBox);
    GRMIN = editableList();
    GRMAX = editableList();
    groupsForm->addRow(QStringLiteral("Mini"), GRMIN);
    groupsForm->addRow(QStringLiteral("Maxi"), GRMAX);
    panel->addWidget(groupsBox, 2, 1);

    auto* other = new QFormLayout;
    cdelai = editableList();
    other->addRow(QStringLiteral("Délai entre caractères en correction"), cdelai);
    Activecom = new QCheckBox(QStringLiteral("Activer le PTTpar le port COM N°"));
    NCOM = editableList();
    NCOM->setToolTip(QStringLiteral("Numéro du port série, ou chemin du périphérique "
                                    "(par exemple /dev/ttyUSB0)"));
    other->addRow(Activecom, NCOM);
    keyingEdge = new QLineEdit;
    noiseRatio = new QLineEdit;
    noiseRatio->setPlaceholderText(QStringLiteral("aucun"));
    auto* shape = new QHBoxLayout;
    shape->addWidget(keyingEdge);
    shape->addWidget(new QLabel(QStringLiteral("Bruit S/B (dB)")));
    shape->addWidget(noiseRatio);
    other->addRow(QStringLiteral("Flancs (ms)"), shape);
    auto* levels = new QHBoxLayout;
    for (QLineEdit** level : {&qrm1Level, &qrm2Level, &qrm3Level}) {
        *level = new QLineEdit;
        levels->addWidget(*level);
    }
    other->addRow(QStringLiteral("Niveaux QRM 1, 2, 3 (%)"), levels);
    panel->addLayout(other, 3, 0);

    infoFrame = new QGroupBox(QStringLiteral("Informations calculs"));
    auto* info = new QGridLayout(infoFrame);
    info->addWidget(new QLabel(QStringLiteral("Nombre")), 0, 1);
    info->addWidget(new QLabel(QStringLiteral("eq Points")), 0, 2);
    const struct
    {
        const char* caption;
        QLineEdit** count;
        QLineEdit** weighted;
    } rows[] = {
        {"Traits", &dashCountBox, &dashWeightBox},
        {"Points", &dotCountBox, &dotWeightBox},
        {"Esp signes", &elementGapCountBox, &elementGapWeightBox},
        {"Esp lettres", &letterGapCountBox, &letterGapWeightBox},
        {"Esp mots", &wordGapCountBox, &wordGapWeightBox},
    };
    int r = 1;
    for (const auto& row : rows) {
        *row.count = readOnlyBox();
        *row.weighted = readOnlyBox();
        info->addWidget(new QLabel(QString::fromUtf8(row.caption)), r, 0);
        info->addWidget(*row.count, r, 1);
        info->addWidget(*row.weighted, r, 2);
        ++r;
    }
    totalWeightBox = readOnlyBox();
    info->addWidget(totalWeightBox, r++, 2);
    effectiveSpeed = new QLineEdit;
    effectiveSpeed->setMaximumWidth(90);
    effectiveSpeed->setToolTip(QStringLiteral(
        "Vitesse entendue avec le multiplicateur, en mots par minute ; tapez-en une pour "
        "calculer le multiplicateur"));
    info->addWidget(new QLabel(QStringLiteral("Vitesse effective")), r, 0, 1, 2);
    info->addWidget(effectiveSpeed, r++, 2);
    panel->addWidget(infoFrame, 3, 1, 2, 1);
    // The sentence is long: it gets the panel's whole width, read from its start.
    timingMessage = new QLineEdit;
    timingMessage->setReadOnly(true);
    connect(timingMessage, &QLineEdit::textChanged, timingMessage, [this] { timingMessage->setCursorPosition(0); });
    panel->addWidget(timingMessage, 5, 0, 1, 2);

    auto* buttons = new QGridLayout;
    validateButton = new QPushButton(QStringLiteral("Valider"));
    memoriseButton = new QPushButton(QStringLiteral("Mémoriser ces paramètres"));
    examPresetButton = new QPushButton(QStringLiteral("Paramètres Examen"));
    disabledPresetButton = new QPushButton(QStringLiteral("♿"));
    disabledPresetButton->setToolTip(
        QStringLiteral("Cliquez ici pour valider les paramètres \"handicapé\""));
    testSettingsButton = new QPushButton(QStringLiteral("Tester les paramètres"));
    editreftable = new QPushButton(QStringLiteral("Editer la table de rérérence"));
    settingsNotes = new QPlainTextEdit;
    settingsNotes->setReadOnly(true);
    settingsNotes->setPlainText(QStringLiteral(
        "Résumé pour les personnes handicapées,\n"
        "12 groupes de 5 caractères au lieu de 36 groupes.\n"
        "Un texte en clair d’environ 60 caractères au lieu de 180.\n"
        "Le caractère est passé à la vitesse normale de 12 mts/mn.\n"
        "L’intervalle entre les caractères est augmenté (environ 2 secondes).\n"
        "L’intervalle entre les mots est augmenté (environ 5 à 6 secondes).\n"
        "La durée entre caractères et mots est multipliée approximativement par 3.\n"));
    settingsNotes->setMaximumHeight(110);
    buttons->addWidget(validateButton, 0, 0);
    buttons->addWidget(memoriseButton, 0, 1);
    buttons->addWidget(examPresetButton, 1, 0);
    buttons->addWidget(testSettingsButton, 1, 1);
    buttons->addWidget(editreftable, 2, 0, 1, 2);
    buttons->addWidget(disabledPresetButton, 3, 0);
    correctionAtSettings = new QCheckBox(QStringLiteral("Correction à ces réglages"));
    correctionAtSettings->setToolTip(QStringLiteral(
        "Les caractères de la correction sont joués avec la vitesse, la fréquence, le volume "
        "et les flancs réglés ici, au lieu des sons livrés"));
    buttons->addWidget(correctionAtSettings, 3, 1);
    buttons->addWidget(settingsNotes, 4, 0, 1, 2);
    announceCheck = new QCheckBox(QStringLiteral("Annonces &vocales"));
    announceCheck->setAccessibleName(QStringLiteral("Annonces vocales"));
    announceCheck->setAccessibleDescription(QStringLiteral(
        "Dit à voix haute le compte à rebours, la fin de l'exercice, le verdict et les "
        "caractères de la correction, une fois la musique terminée"));
    announceCheck->setToolTip(announceCheck->accessibleDescription());
    contrastCheck = new QCheckBox(QStringLiteral("Contraste é&levé"));
    contrastCheck->setAccessibleName(QStringLiteral("Contraste élevé"));
    contrastCheck->setAccessibleDescription(
        QStringLiteral("Texte noir sur fond blanc, en grands caractères, dans toutes les fenêtres"));
    contrastCheck->setToolTip(contrastCheck->accessibleDescription());
    buttons->addWidget(announceCheck, 5, 0);
    buttons->addWidget(contrastCheck, 5, 1);
    panel->addLayout(buttons, 4, 0);
    panel->setRowStretch(6, 1);
    return settingsFrame;
}

void MainPF::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Q_EMIT closeRequested(&cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void MainPF::setExamLocked(bool locked)
{
    state.examRunning = locked;
    m_examLocked->setEnabled(!locked);
    for (QWidget* input : std::as_const(m_examLockedInputs))
        if (input)
            input->setEnabled(!locked);
}

void MainPF::lockDuringExam(QAction* entry)
{
    m_examLocked->addAction(entry);
}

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
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            return reachable(menu->menuAction());
    return true;
}

bool MainPF::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A text box would take Ctrl+A, C, V, X, Z for itself: a menu entry wins.
        auto* key = static_cast<QKeyEvent*>(event);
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
        if (!examLocked() || !target || target->window() != this)
            break;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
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
    return QMainWindow::eventFilter(watched, event);
}
