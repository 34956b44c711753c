/*
 * Lays out the settings panel, checks what is typed into it and reports edits and button presses
 * as signals; the listeners do the calculating and storing. Lists with a limited range are
 * clamped, some during typing and some once left, while the sound options go back to their last
 * accepted text when refused. Results return through showCalculation, showEffectiveSpeed and
 * setMessage. The constructor creates the controls, then names them, then connects them, and
 * looking up a list by its setting depends on those names.
 */
#include "ui/engine/settingsform.h"

#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "engine/soundoptions.h"
#include "ui/common/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolTip>

namespace {

// Returned without a parent: the layout it is added to gives it to the group box, which then owns
// it.
QLineEdit* readOnlyBox()
{
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    box->setMaximumWidth(90);
    return box;
}

using Reader = OptionNumber (*)(const QString&);

// Any key other than the two tested is read as an interference level, which suits the three
// "niveauqrm" options. An option of another kind needs its own branch here.
Reader readerFor(const char* key)
{
    const QLatin1String k(key);
    if (k == QLatin1String("flancs"))
        return readEdgeMs;
    if (k == QLatin1String("bruit"))
        return readSignalToNoise;
    return readInterferenceLevel;
}

template <typename T> MainPF::NamedControl named(const char* name, T* control)
{
    // The meta-object is that of the pointer's declared type, not of the object behind it. The
    // panel is therefore cast to QFrame in namedControls, to be listed as a plain frame.
    return {name, control, &T::staticMetaObject};
}

// Shows a kept value in place of the typed one, selected so that the next
// keystroke replaces it.
void showClamped(QComboBox* box, const QString& kept)
{
    // Setting the text emits editTextChanged, so the calling handler runs again inside this call.
    // That ends only because the clamp functions return nothing for a value that is already in
    // range.
    box->setEditText(kept);
    if (box->lineEdit())
        box->lineEdit()->selectAll();
}

} // namespace

namespace ui {

SettingsForm::SettingsForm(QWidget* parent) : QFrame(parent)
{
    // The grid has two columns. Row 1 and the message in row 5 span both, and the calculation box
    // covers rows 3 and 4 beside the options and the buttons. Widgets made without a parent are
    // taken over by the panel or group box whose layout receives them.
    auto* panel = new QGridLayout(this);

    auto* sound = new QFormLayout;
    m_speed = editableList();
    m_frequency = editableList();
    m_volume = editableList();
    m_referenceWord = editableList();
    sound->addRow(QStringLiteral("Vitesse"), m_speed);
    sound->addRow(QStringLiteral("Fréquence"), m_frequency);
    sound->addRow(QStringLiteral("Volume"), m_volume);
    sound->addRow(QStringLiteral("Mot de Référence"), m_referenceWord);
    panel->addLayout(sound, 0, 0);

    auto* timingBox = new QGroupBox(QStringLiteral("Timing"));
    auto* timing = new QFormLayout(timingBox);
    m_dashDots = new QLineEdit;
    m_elementGap = new QLineEdit;
    m_letterGap = new QLineEdit;
    m_wordGap = new QLineEdit;
    timing->addRow(QStringLiteral("Nb points pour un trait"), m_dashDots);
    timing->addRow(QStringLiteral("Nb points entre signes"), m_elementGap);
    timing->addRow(QStringLiteral("Nb points entre lettres"), m_letterGap);
    timing->addRow(QStringLiteral("Nb points entre mots"), m_wordGap);
    panel->addWidget(timingBox, 0, 1);

    auto* supLabel = new QLabel(QStringLiteral(
        "Coefficient multiplicateur de temps de réflexion supplémentaire, lorsqu'il est "
        "supérieure à 1 permet aux débutants de travailler avec plus d'espace entre les lettres "
        "et entre les  mots tout en respectant la vitesse pure du caractère."));
    supLabel->setWordWrap(true);
    m_reflection = editableList();
    // Wide enough for "3.67" and more.
    m_reflection->setMinimumContentsLength(6);
    m_reflection->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* supRow = new QHBoxLayout;
    supRow->addWidget(supLabel, 1);
    supRow->addWidget(m_reflection);
    panel->addLayout(supRow, 1, 0, 1, 2);

    auto* signalsBox = new QGroupBox(QStringLiteral("Ajout automatique à l'exercice"));
    auto* signalForm = new QFormLayout(signalsBox);
    m_startSignal = new QLineEdit;
    m_endSignal = new QLineEdit;
    signalForm->addRow(QStringLiteral("Avant"), m_startSignal);
    signalForm->addRow(QStringLiteral("Après"), m_endSignal);
    panel->addWidget(signalsBox, 2, 0);

    auto* groupsBox = new QGroupBox(QStringLiteral("Groupes de longueur variable"));
    auto* groupsForm = new QFormLayout(groupsBox);
    m_shortestGroup = editableList();
    m_longestGroup = editableList();
    groupsForm->addRow(QStringLiteral("Mini"), m_shortestGroup);
    groupsForm->addRow(QStringLiteral("Maxi"), m_longestGroup);
    panel->addWidget(groupsBox, 2, 1);

    auto* other = new QFormLayout;
    m_correctionDelay = editableList();
    other->addRow(QStringLiteral("Délai entre caractères en correction"), m_correctionDelay);
    m_keying = new QCheckBox(QStringLiteral("Activer le PTTpar le port COM N°"));
    m_port = editableList();
    m_port->setToolTip(QStringLiteral("Numéro du port série, ou chemin du périphérique "
                                    "(par exemple /dev/ttyUSB0)"));
    other->addRow(m_keying, m_port);
    m_keyingEdge = new QLineEdit;
    m_noiseRatio = new QLineEdit;
    m_noiseRatio->setPlaceholderText(QStringLiteral("aucun"));
    auto* shape = new QHBoxLayout;
    shape->addWidget(m_keyingEdge);
    shape->addWidget(new QLabel(QStringLiteral("Bruit S/B (dB)")));
    shape->addWidget(m_noiseRatio);
    other->addRow(QStringLiteral("Flancs (ms)"), shape);
    auto* levels = new QHBoxLayout;
    // The loop goes through the addresses of the members, so that the new boxes land in the fields
    // themselves.
    for (QLineEdit** level : {&m_qrm1Level, &m_qrm2Level, &m_qrm3Level}) {
        *level = new QLineEdit;
        levels->addWidget(*level);
    }
    other->addRow(QStringLiteral("Niveaux QRM 1, 2, 3 (%)"), levels);
    panel->addLayout(other, 3, 0);

    m_info = new QGroupBox(QStringLiteral("Informations calculs"));
    auto* info = new QGridLayout(m_info);
    info->addWidget(new QLabel(QStringLiteral("Nombre")), 0, 1);
    info->addWidget(new QLabel(QStringLiteral("eq Points")), 0, 2);
    // The table holds addresses of the fields because the boxes do not exist yet; the loop below
    // creates each pair and stores it through them.
    const struct
    {
        const char* caption;
        QLineEdit** count;
        QLineEdit** weighted;
    } rows[] = {
        {"Traits", &m_dashCount, &m_dashWeight},
        {"Points", &m_dotCount, &m_dotWeight},
        {"Esp signes", &m_elementGapCount, &m_elementGapWeight},
        {"Esp lettres", &m_letterGapCount, &m_letterGapWeight},
        {"Esp mots", &m_wordGapCount, &m_wordGapWeight},
    };
    // Row 0 holds the headings, so the five lines fill rows 1 to 5. The total then goes in row 6
    // and the effective speed in row 7.
    int r = 1;
    for (const auto& row : rows) {
        *row.count = readOnlyBox();
        *row.weighted = readOnlyBox();
        info->addWidget(new QLabel(QString::fromUtf8(row.caption)), r, 0);
        info->addWidget(*row.count, r, 1);
        info->addWidget(*row.weighted, r, 2);
        ++r;
    }
    m_totalWeight = readOnlyBox();
    info->addWidget(m_totalWeight, r++, 2);
    // Unlike the figures above it this box can be edited: a speed typed here is sent out so that
    // the multiplier can be worked out from it.
    m_effectiveSpeed = new QLineEdit;
    m_effectiveSpeed->setMaximumWidth(90);
    m_effectiveSpeed->setToolTip(QStringLiteral(
        "Vitesse entendue avec le multiplicateur, en mots par minute ; tapez-en une pour "
        "calculer le multiplicateur"));
    info->addWidget(new QLabel(QStringLiteral("Vitesse effective")), r, 0, 1, 2);
    info->addWidget(m_effectiveSpeed, r++, 2);
    panel->addWidget(m_info, 3, 1, 2, 1);
    // The sentence is long: it gets the panel's whole width, read from its start.
    m_message = new QLineEdit;
    m_message->setReadOnly(true);
    connect(m_message, &QLineEdit::textChanged, m_message, [this] { m_message->setCursorPosition(0); });
    panel->addWidget(m_message, 5, 0, 1, 2);

    // The grid is kept in a member because addSwitches later fills its row 5, below the notes.
    auto* buttons = m_buttons = new QGridLayout;
    m_validate = new QPushButton(QStringLiteral("Valider"));
    m_memorise = new QPushButton(QStringLiteral("Mémoriser ces paramètres"));
    m_examPreset = new QPushButton(QStringLiteral("Paramètres Examen"));
    m_disabledPreset = new QPushButton(QStringLiteral("♿"));
    m_disabledPreset->setToolTip(
        QStringLiteral("Cliquez ici pour valider les paramètres \"handicapé\""));
    m_test = new QPushButton(QStringLiteral("Tester les paramètres"));
    m_editReference = new QPushButton(QStringLiteral("Editer la table de rérérence"));
    m_notes = new QPlainTextEdit;
    m_notes->setReadOnly(true);
    m_notes->setPlainText(QStringLiteral(
        "Résumé pour les personnes handicapées,\n"
        "12 groupes de 5 caractères au lieu de 36 groupes.\n"
        "Un texte en clair d’environ 60 caractères au lieu de 180.\n"
        "Le caractère est passé à la vitesse normale de 12 mts/mn.\n"
        "L’intervalle entre les caractères est augmenté (environ 2 secondes).\n"
        "L’intervalle entre les mots est augmenté (environ 5 à 6 secondes).\n"
        "La durée entre caractères et mots est multipliée approximativement par 3.\n"));
    m_notes->setMaximumHeight(110);
    buttons->addWidget(m_validate, 0, 0);
    buttons->addWidget(m_memorise, 0, 1);
    buttons->addWidget(m_examPreset, 1, 0);
    buttons->addWidget(m_test, 1, 1);
    buttons->addWidget(m_editReference, 2, 0, 1, 2);
    buttons->addWidget(m_disabledPreset, 3, 0);
    m_correctionAtSettings = new QCheckBox(QStringLiteral("Correction à ces réglages"));
    m_correctionAtSettings->setToolTip(QStringLiteral(
        "Les caractères de la correction sont joués avec la vitesse, la fréquence, le volume "
        "et les flancs réglés ici, au lieu des sons livrés"));
    buttons->addWidget(m_correctionAtSettings, 3, 1);
    buttons->addWidget(m_notes, 4, 0, 1, 2);
    panel->addLayout(buttons, 4, 0);
    // The empty row 6 absorbs the spare height, which keeps the rows above compact. addWideBox
    // relies on this filler being the last row.
    panel->setRowStretch(6, 1);

    // Runs once all the controls exist, as it dereferences each of them. A control left out of
    // namedControls gets no object name.
    for (const MainPF::NamedControl& c : namedControls())
        c.object->setObjectName(QString::fromUtf8(c.name));
    connectControls();
}

// The window receives the panel, its named controls, the input locked during an exam and a
// function that writes the message line. That function holds the bare panel pointer, so it must
// not be called once the panel is gone.
SettingsForm* SettingsForm::addTo(MainPF& window)
{
    auto* panel = new SettingsForm;
    panel->addSwitches(window.announceCheck, window.contrastCheck);
    window.setSettingsPanel(panel, panel, panel->namedControls(), panel->examLockedInput(),
                            [panel](const QString& text) { panel->setMessage(text); });
    return panel;
}

void SettingsForm::connectControls()
{
    connect(m_speed, &QComboBox::editTextChanged, this, [this] {
        const std::optional<QString> kept = clampSpeedText(m_speed->currentText());
        // A speed that further digits could still bring into range is left alone here and
        // corrected when the box is left. Otherwise the text is replaced, and the nested run of
        // this handler emits the signal, hence the return without a second one.
        if (kept && !mayGrow(m_speed)) {
            showClamped(m_speed, *kept); // comes back here
            return;
        }
        Q_EMIT timingEdited();
    });
    connect(m_speed, &QComboBox::activated, this, &SettingsForm::timingEdited);
    // A speed left below 3 while typing is raised now.
    connect(m_speed->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<QString> kept = clampSpeedText(m_speed->currentText()))
            m_speed->setEditText(*kept);
        Q_EMIT timingEdited();
    });
    // The reference word is recalculated when chosen or left, not at each keystroke, so a
    // half-typed word is not evaluated.
    connect(m_referenceWord, &QComboBox::activated, this, &SettingsForm::timingEdited);
    connect(m_referenceWord->lineEdit(), &QLineEdit::editingFinished, this, &SettingsForm::timingEdited);
    // Each gap is checked once the user leaves it (or presses Enter).
    for (QLineEdit* gap : {m_elementGap, m_letterGap, m_wordGap})
        connect(gap, &QLineEdit::editingFinished, this, &SettingsForm::timingEdited);
    // A clamped frequency returns without emitting, because replacing the text runs this handler
    // again with the accepted value. It also serves activated, which Qt emits even when the
    // learner picks the entry already selected.
    auto frequencyEdited = [this] {
        if (const std::optional<QString> kept = clampFrequencyText(m_frequency->currentText())) {
            showClamped(m_frequency, *kept);
            return;
        }
        Q_EMIT timingEdited();
    };
    connect(m_frequency, &QComboBox::editTextChanged, this, frequencyEdited);
    connect(m_frequency, &QComboBox::activated, this, frequencyEdited);
    // The volume is only kept in range here; it has no part in the timing, so no recalculation is
    // requested.
    connect(m_volume, &QComboBox::editTextChanged, this, [this] {
        if (const std::optional<QString> kept = clampVolumeText(m_volume->currentText()))
            showClamped(m_volume, *kept);
    });
    auto portEdited = [this] {
        if (const std::optional<QString> kept = clampPortText(m_port->currentText())) {
            // The order matters: listeners are told before the text changes, so that keying is
            // released first. Replacing the text then re-enters this handler, which reports the
            // clamped port.
            Q_EMIT portClamping();
            showClamped(m_port, *kept);
            return;
        }
        // The local lambda has the same name as the signal, so "this->" is needed to reach the
        // signal.
        Q_EMIT this->portEdited(m_port->currentText());
    };
    connect(m_port, &QComboBox::editTextChanged, this, portEdited);
    connect(m_port, &QComboBox::activated, this, portEdited);
    connect(m_keying, &QCheckBox::toggled, this, &SettingsForm::keyingToggled);
    // Each group list is checked twice: gently at each keystroke, then strictly when the box is
    // left.
    for (QComboBox* box : {m_shortestGroup, m_longestGroup}) {
        connect(box, &QComboBox::editTextChanged, this, [this, box] { clampGroupLength(box, false); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, box] { clampGroupLength(box, true); });
    }

    // The keys select the reader in readerFor and are sent with optionAccepted. The list must keep
    // its order and length afterwards, as the connections below refer to its entries by index.
    m_options = {{"flancs", m_keyingEdge, {}},      {"bruit", m_noiseRatio, {}},
                 {"niveauqrm1", m_qrm1Level, {}}, {"niveauqrm2", m_qrm2Level, {}},
                 {"niveauqrm3", m_qrm3Level, {}}};
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        QLineEdit* box = m_options[i].box;
        // Starts from the text the box has now, so a refusal has something to go back to even
        // before any setting is loaded.
        m_options[i].accepted = box->text();
        // A value the program shows (loaded, restored) is the one in force.
        connect(box, &QLineEdit::textChanged, this, [this, i, box](const QString& text) {
            // Qt sets the modified flag when the user types and clears it on setText, which tells
            // the two sources apart. Typed text becomes the accepted value only after optionEdited
            // has read it without error.
            if (!box->isModified())
                m_options[i].accepted = text;
        });
        connect(box, &QLineEdit::editingFinished, this, [this, i] { optionEdited(m_options[i]); });
    }
    connect(m_correctionAtSettings, &QCheckBox::toggled, this, &SettingsForm::correctionAtSettingsToggled);
    connect(m_reflection, &QComboBox::editTextChanged, this, &SettingsForm::reflectionEdited);
    connect(m_effectiveSpeed, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box is merely left. Without this test a rounded
        // display would count as input: 11.46 is shown as "11,5", and leaving the box would ask
        // for 11.5.
        if (!m_effectiveSpeed->isModified())
            return;
        // Cleared before the signal, so that pressing Enter and then leaving the box sends the
        // speed once.
        m_effectiveSpeed->setModified(false);
        Q_EMIT effectiveSpeedTyped(m_effectiveSpeed->text());
    });

    connect(m_validate, &QPushButton::clicked, this, &SettingsForm::validateRequested);
    connect(m_memorise, &QPushButton::clicked, this, &SettingsForm::memoriseRequested);
    connect(m_examPreset, &QPushButton::clicked, this, &SettingsForm::examPresetRequested);
    connect(m_disabledPreset, &QPushButton::clicked, this, &SettingsForm::disabledPresetRequested);
    connect(m_test, &QPushButton::clicked, this, &SettingsForm::testRequested);
    connect(m_editReference, &QPushButton::clicked, this, &SettingsForm::editReferenceRequested);
}

// Reads the typed option with the reader for its key, then either accepts it and announces it or
// puts the former text back. Text set by the program is skipped, so loading a setting does not
// send it out again.
void SettingsForm::optionEdited(Option& option)
{
    if (!option.box->isModified())
        return;
    const QString text = option.box->text();
    const OptionNumber read = readerFor(option.key)(text);
    if (!read.error.isEmpty()) {
        m_message->setText(read.error);
        sayBeside(option.box, read.error);
        // Besides restoring the last accepted text, setText clears the modified flag, so leaving
        // the box after this does not repeat the refusal.
        option.box->setText(option.accepted);
        return;
    }
    // The flag is cleared by hand because the text stays as typed; otherwise the next
    // editingFinished would announce the same value again.
    option.box->setModified(false);
    option.accepted = text;
    Q_EMIT optionAccepted(QString::fromLatin1(option.key), text);
}

// Anchors the tip at the top right corner of the box, in screen coordinates as QToolTip expects.
void SettingsForm::sayBeside(QWidget* box, const QString& refusal)
{
    // The bottom line is far from the box the learner looks at: the refusal
    // shows beside the box too, and is read by a screen reader with it.
    QToolTip::showText(box->mapToGlobal(QPoint(box->width(), 0)), refusal, box);
    box->setAccessibleDescription(refusal);
}

// For the listener of effectiveSpeedTyped to report a speed it cannot use. The typed text stays in
// the box for correction, whereas a refused option is replaced.
void SettingsForm::refuseEffectiveSpeed(const QString& reason)
{
    m_message->setText(reason);
    sayBeside(m_effectiveSpeed, reason);
}

// During typing a value that is too high is lowered at once, while one that is too low waits if
// more digits could still raise it. Typing "1" therefore changes nothing until the box is left,
// when the same test runs with leaving set and the text is replaced.
void SettingsForm::clampGroupLength(QComboBox* box, bool leaving)
{
    const QString text = box->currentText();
    const std::optional<QString> kept = clampGroupLengthText(text);
    // "1" on the way to "12" is raised only once the box is left.
    if (!kept || (!leaving && mayGrow(box) && readNumber(*kept) > readNumber(text)))
        return;
    // This emits editTextChanged and calls the method again, which then finds nothing to clamp and
    // returns.
    box->setEditText(*kept);
    // Selected, so that the next keystroke replaces the clamped value.
    if (!leaving)
        box->lineEdit()->selectAll();
}

// Finds the list whose object name equals the control name in the settings table, so it works only
// after the constructor has named the controls. A setting that is not one of these nine lists ends
// the program, since no pointer could be returned.
QComboBox* SettingsForm::list(Setting id) const
{
    for (QComboBox* box : {m_speed, m_frequency, m_volume, m_referenceWord, m_reflection, m_shortestGroup,
                           m_longestGroup, m_correctionDelay, m_port})
        if (box->objectName() == QLatin1String(settings::field(id).control))
            return box;
    qFatal("setting \"%s\" is not a list of the settings panel", settings::field(id).key);
}

// Adds the entries to those already in the list. Filling an empty QComboBox selects its first
// entry and overwrites the edit text, so the text is saved before and restored after. With signals
// blocked, neither change is taken for an edit by the learner.
void SettingsForm::setChoices(Setting id, const QStringList& choices)
{
    QComboBox* box = list(id);
    // The shown value stays, and so does everything that listens to it.
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->addItems(choices);
    box->setEditText(text);
}

// Qt hides a widget when it moves to another parent, so both switches are shown explicitly once
// they are in the grid.
void SettingsForm::addSwitches(QWidget* left, QWidget* right)
{
    m_buttons->addWidget(left, 5, 0);
    m_buttons->addWidget(right, 5, 1);
    left->show();
    right->show();
}

void SettingsForm::addWideBox(QWidget* box)
{
    // The cast holds because the constructor installs a QGridLayout on the panel.
    auto* grid = static_cast<QGridLayout*>(layout());
    const int row = grid->rowCount();
    // Moves the filler below the new box. The stretch on row 6 makes the first row count 7, so the
    // first box goes in row 7 and the filler moves from row 6 to row 8; a second box would go in
    // row 9.
    grid->setRowStretch(row - 1, 0);
    grid->addWidget(box, row, 0, 1, grid->columnCount());
    grid->setRowStretch(row + 1, 1);
}

void SettingsForm::setMessage(const QString& text)
{
    m_message->setText(text);
}

QString SettingsForm::message() const
{
    return m_message->text();
}

// Each box is paired with its figure, counts and dot equivalents alike, so a new figure needs only
// one more pair. The effective speed is not part of this and comes through showEffectiveSpeed.
void SettingsForm::showCalculation(const TimingReport& r)
{
    const std::pair<QLineEdit*, double> shown[] = {
        {m_dashCount, r.NT},        {m_dotCount, r.NP},
        {m_elementGapCount, r.ES},  {m_letterGapCount, r.EL},
        {m_wordGapCount, r.EM},     {m_dashWeight, r.VT},
        {m_dotWeight, r.VP},        {m_elementGapWeight, r.VS},
        {m_letterGapWeight, r.VL},  {m_wordGapWeight, r.VM},
        {m_totalWeight, r.TT}};
    for (const auto& [box, value] : shown)
        box->setText(numberText(value));
}

// An absent value empties the box. As setText clears the modified flag, a speed shown here is not
// sent back as a typed one.
void SettingsForm::showEffectiveSpeed(std::optional<double> wordsPerMinute)
{
    // A French decimal comma, as the other numbers of the window.
    m_effectiveSpeed->setText(wordsPerMinute ? QString::number(*wordsPerMinute, 'f', 1).replace(u'.', u',')
                                             : QString());
}

// Hides the test button for as long as the test is being set up, and brings it back when called
// with false.
void SettingsForm::setTestRunning(bool running)
{
    m_test->setVisible(!running);
}

// Each call switches between the caption and an empty button, the text itself being the state.
// Starting from the caption, an odd number of calls leaves the button blank, so the caller has to
// finish on an even one.
void SettingsForm::blinkValidate()
{
    m_validate->setText(m_validate->text().isEmpty() ? QStringLiteral("Valider") : QString());
}

QWidget* SettingsForm::examLockedInput() const
{
    return m_test;
}

// Supplies both the object names set in the constructor and the list handed to the window. For the
// lists searched by setting, a name must stay equal to the control name in the settings table, or
// the lookup ends the program.
QList<MainPF::NamedControl> SettingsForm::namedControls()
{
    return {
        named("Frame1", static_cast<QFrame*>(this)),
        named("VITESSE", m_speed),
        named("FRE", m_frequency),
        named("VOL", m_volume),
        named("MOT", m_referenceWord),
        named("CT", m_dashDots),
        named("CS", m_elementGap),
        named("CL", m_letterGap),
        named("CM", m_wordGap),
        named("SUP", m_reflection),
        named("DEB", m_startSignal),
        named("FIN", m_endSignal),
        named("GRMIN", m_shortestGroup),
        named("GRMAX", m_longestGroup),
        named("cdelai", m_correctionDelay),
        named("Activecom", m_keying),
        named("NCOM", m_port),
        named("infoFrame", m_info),
        named("NT", m_dashCount),
        named("VT", m_dashWeight),
        named("NP", m_dotCount),
        named("VP", m_dotWeight),
        named("ES", m_elementGapCount),
        named("VS", m_elementGapWeight),
        named("EL", m_letterGapCount),
        named("VL", m_letterGapWeight),
        named("EM", m_wordGapCount),
        named("VM", m_wordGapWeight),
        named("TT", m_totalWeight),
        named("MS", m_message),
        named("VEFFECTIVE", m_effectiveSpeed),
        named("FLANCS", m_keyingEdge),
        named("BRUIT", m_noiseRatio),
        named("NIVEAU1", m_qrm1Level),
        named("NIVEAU2", m_qrm2Level),
        named("NIVEAU3", m_qrm3Level),
        named("CORREGLAGES", m_correctionAtSettings),
        named("Command2", m_validate),
        named("Command4", m_memorise),
        named("Command3", m_examPreset),
        named("Command5", m_disabledPreset),
        named("Command6", m_test),
        named("editreftable", m_editReference),
        named("Text13", m_notes),
    };
}

} // namespace ui
