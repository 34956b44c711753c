/*
 * Builds the group box for band conditions and keeps its controls, the stored settings and the
 * settings panel's message in step. numberBox() and choiceBox() create a control, wire it and
 * record it in m_rows, from which the constructor registers the controls with the main window.
 * Text set by the program is clamped as soon as it changes; text typed by the user waits until the
 * field is left, when edited() corrects, displays and stores it. A preset displays and stores its
 * values itself, since program changes do not pass through edited(). These paths end in
 * showNotes(), which reads the conditions back from the displayed settings.
 */
#include "ui/engine/conditionspanel.h"

#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "shell/appstate.h"
#include "ui/common/mainpf.h"
#include "ui/engine/settingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui {

namespace {

// Records the meta-object of the pointer's declared type T, not that of the actual object, so the
// caller chooses the type by the pointer it passes.
template <typename T> MainPF::NamedControl named(const char* name, T* control)
{
    return {name, control, &T::staticMetaObject};
}

// A label that gives its control the keyboard with Alt and its mnemonic.
QLabel* labelFor(const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    return label;
}

// Accepts an optional sign and a decimal point, with digits on at least one side of it: "12",
// "12.", ".5" and "-3" pass, while "0,5", "1e3" and an empty text do not. Spaces around the number
// are ignored.
bool isPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return number.match(text.trimmed()).hasMatch();
}

} // namespace

ConditionsPanel::ConditionsPanel(MainPF& window)
    : QGroupBox(QStringLiteral("Conditions")), m_window(window)
{
    setAccessibleName(QStringLiteral("Conditions de bande"));
    setAccessibleDescription(QStringLiteral(
        "Évanouissement, parasites atmosphériques, autres stations et manipulation imparfaite, "
        "appliqués au son de l'exercice"));
    auto* box = new QVBoxLayout(this);

    // The switch and the presets.
    m_switch = new QCheckBox(QStringLiteral("&Conditions de bande"));
    m_switch->setAccessibleName(QStringLiteral("Appliquer les conditions de bande"));
    m_switch->setToolTip(QStringLiteral(
        "Décochée, le son de l'exercice est celui d'une station seule, sans aucune condition"));
    // Recorded by hand because the switch does not come from numberBox() or choiceBox(). Its click
    // handler stores the value directly, without going through edited().
    m_rows.append({Setting::Conditions, m_switch});
    m_preset = new QComboBox;
    m_preset->addItems(engine::conditionPresetNames());
    m_preset->setAccessibleName(QStringLiteral("Préréglage des conditions de bande"));
    m_applyPreset = new QPushButton(QStringLiteral("Appli&quer"));
    m_applyPreset->setAccessibleName(QStringLiteral("Appliquer le préréglage choisi"));
    m_applyPreset->setAccessibleDescription(QStringLiteral(
        "Règle toutes les conditions sur le préréglage choisi et les met en service"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_switch);
    top->addStretch(1);
    top->addWidget(labelFor(QStringLiteral("&Préréglage"), m_preset));
    top->addWidget(m_preset);
    top->addWidget(m_applyPreset);
    box->addLayout(top);

    auto* air = new QHBoxLayout;
    // The letter after & in a caption gives Alt access to its control. The captions of this box
    // use distinct letters, the stations taking the digits 1 to 3, so a new field needs a letter
    // still free.
    auto field = [](QHBoxLayout* row, const QString& caption, QWidget* control) {
        row->addWidget(labelFor(caption, control));
        row->addWidget(control);
    };
    air->addWidget(new QLabel(QStringLiteral("Évanouissement :")));
    field(air, QStringLiteral("&Rythme (Hz)"),
          numberBox(Setting::FadingRate, QStringLiteral("Rythme de l'évanouissement, en hertz"),
                    QStringLiteral("De 0,1 (lent) à 2 évanouissements par seconde")));
    field(air, QStringLiteral("Pro&fondeur (dB)"),
          numberBox(Setting::FadingDepth,
                    QStringLiteral("Profondeur de l'évanouissement, en décibels"),
                    QStringLiteral("De 0 (aucun évanouissement) à 30 dB")));
    air->addSpacing(12);
    air->addWidget(new QLabel(QStringLiteral("Parasites :")));
    field(air, QStringLiteral("Par &minute"),
          numberBox(Setting::CrashRate, QStringLiteral("Parasites atmosphériques par minute"),
                    QStringLiteral("De 0 (aucun) à 120 par minute")));
    field(air, QStringLiteral("Crê&te (%)"),
          numberBox(Setting::CrashLevel,
                    QStringLiteral("Crête des parasites, en pour cent du signal"),
                    QStringLiteral("De 0 à 200 % de la crête du signal")));
    air->addStretch(1);
    box->addLayout(air);

    // The other stations, one row each.
    auto* stations = new QGridLayout;
    QLineEdit* count = numberBox(Setting::StationCount, QStringLiteral("Nombre d'autres stations"),
                                 QStringLiteral("De 0 à 3 stations qui émettent près du signal"));
    stations->addWidget(new QLabel(QStringLiteral("Autres stations :")), 0, 0);
    stations->addWidget(labelFor(QStringLiteral("&Nombre"), count), 0, 1);
    stations->addWidget(count, 0, 2);
    const QString headers[] = {QStringLiteral("Écart (Hz)"), QStringLiteral("Vitesse (mots/min)"),
                               QStringLiteral("Crête (%)"), QStringLiteral("Texte")};
    // The headers start at column 3, above the offset, speed, level and text controls placed in
    // columns 3 to 6 below.
    for (int c = 0; c < 4; ++c)
        stations->addWidget(new QLabel(headers[c]), 0, 3 + c);
    // The order within a row is fixed: ids[0] to ids[3] below are read as offset, speed, level and
    // text. If kMaxStations grew without a new row here, the added entries would take the zero
    // value of the enum.
    constexpr Setting kStationRows[engine::kMaxStations][4] = {
        {Setting::Station1Offset, Setting::Station1Speed, Setting::Station1Level,
         Setting::Station1Text},
        {Setting::Station2Offset, Setting::Station2Speed, Setting::Station2Level,
         Setting::Station2Text},
        {Setting::Station3Offset, Setting::Station3Speed, Setting::Station3Level,
         Setting::Station3Text},
    };
    for (int i = 0; i < engine::kMaxStations; ++i) {
        const QString n = QString::number(i + 1);
        const Setting* ids = kStationRows[i];
        QLineEdit* offset = numberBox(
            ids[0], QStringLiteral("Écart de la station %1 au signal, en hertz").arg(n),
            QStringLiteral("De -2000 à 2000 Hz, à 100 Hz du signal au moins"));
        // Row 0 holds the station count and the headers, so station i goes to row i + 1. The label
        // spans columns 1 and 2, under the count's label and field.
        stations->addWidget(labelFor(QStringLiteral("Station &%1").arg(n), offset), i + 1, 1, 1, 2);
        stations->addWidget(offset, i + 1, 3);
        stations->addWidget(
            numberBox(ids[1], QStringLiteral("Vitesse de la station %1, en mots par minute").arg(n),
                      QStringLiteral("De 5 à 50 mots par minute")),
            i + 1, 4);
        stations->addWidget(
            numberBox(ids[2], QStringLiteral("Crête de la station %1, en pour cent du signal").arg(n),
                      QStringLiteral("De 0 à 200 % de la crête du signal")),
            i + 1, 5);
        QComboBox* text = choiceBox(ids[3], {QStringLiteral("indicatifs"), QStringLiteral("qso"),
                                             QStringLiteral("cq")},
                                    QStringLiteral("Ce qu'envoie la station %1").arg(n));
        text->setToolTip(QStringLiteral(
            "indicatifs : des appels entre stations ; qso : des bribes d'échange ; cq : des "
            "appels de concours"));
        stations->addWidget(text, i + 1, 6);
    }
    // Column 7 is left empty and absorbs the spare width, which keeps the fields together on the
    // left.
    stations->setColumnStretch(7, 1);
    box->addLayout(stations);

    auto* hand = new QHBoxLayout;
    hand->addWidget(new QLabel(QStringLiteral("Manipulation :")));
    field(hand, QStringLiteral("&Irrégularité (%)"),
          numberBox(Setting::Jitter,
                    QStringLiteral("Irrégularité de la manipulation, en pour cent de chaque "
                                   "élément"),
                    QStringLiteral("De 0 (une machine) à 50 %")));
    field(hand, QStringLiteral("Trait/p&oint"),
          numberBox(Setting::DashDotRatio, QStringLiteral("Rapport de la durée du trait au point"),
                    QStringLiteral("De 2 à 5 ; 3 garde les traits des réglages")));
    field(hand, QStringLiteral("Point/&espace"),
          numberBox(Setting::MarkSpaceRatio,
                    QStringLiteral("Rapport du point à l'espace dans une lettre"),
                    QStringLiteral("De 0,5 (léger) à 2 (lourd) ; 1 par défaut")));
    field(hand, QStringLiteral("Manip&ulateur"),
          choiceBox(Setting::KeyStyle,
                    {QStringLiteral("électronique"), QStringLiteral("pioche"),
                     QStringLiteral("bug")},
                    QStringLiteral("Manipulateur de l'expéditeur")));
    field(hand, QStringLiteral("&Glissement (Hz)"),
          numberBox(Setting::Chirp,
                    QStringLiteral("Glissement de la tonalité à chaque appui, en hertz"),
                    QStringLiteral("De 0 à 200 Hz au-dessus de la tonalité, qui revient en 15 ms")));
    field(hand, QStringLiteral("Gr&aine"),
          numberBox(Setting::ConditionsSeed, QStringLiteral("Graine du tirage des conditions"),
                    QStringLiteral("Une autre graine donne d'autres tirages pour le même texte")));
    hand->addStretch(1);
    box->addLayout(hand);

    // clicked() is emitted for a user's action and not for setChecked(), so loading the settings
    // does not write them back to the store.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        store(Setting::Conditions, on ? QStringLiteral("1") : QStringLiteral("0"));
        showNotes();
    });
    // Picking a name in the preset list changes nothing by itself; the conditions change when this
    // button is pressed.
    connect(m_applyPreset, &QPushButton::clicked, this,
            [this] { applyPreset(m_preset->currentText()); });

    // Built after the controls, because the loop walks m_rows: one created below this point would
    // not be registered. The cast makes named() record QGroupBox rather than this class, whereas
    // the rows give the actual class of their control.
    QList<MainPF::NamedControl> names = {named("CONDBOX", static_cast<QGroupBox*>(this)),
                                         named("CONDPRESET", m_preset),
                                         named("CONDAPPLIQUER", m_applyPreset)};
    for (const Row& row : m_rows)
        names.append({settings::field(row.id).control, row.control, row.control->metaObject()});
    m_window.addNamedControls(names);

    // Below the rest of the settings panel, over the whole width.
    m_window.settingsPanel->addWideBox(this);
}

// Creates a numeric field showing the setting's default and records it in m_rows. `name` is also
// what edited() puts at the head of its messages, so it must make sense there as well as to a
// screen reader.
QLineEdit* ConditionsPanel::numberBox(Setting id, const QString& name, const QString& description)
{
    auto* edit = new QLineEdit(settings::field(id).defaultValue);
    edit->setMaximumWidth(70);
    edit->setAccessibleName(name);
    edit->setAccessibleDescription(description);
    edit->setToolTip(description);
    m_rows.append({id, edit});
    // A copy, captured by value below: later appends to m_rows may move its elements, and a
    // reference would then dangle.
    const Row row = m_rows.back();
    // The modified flag is set by typing and cleared by setText(), so passing through the field
    // without typing stores nothing.
    connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
        if (edit->isModified())
            edited(row);
    });
    // A value the program shows (loaded, preset) takes its rule at once; a
    // typed one when the box is left, so that "1" on the way to "12" stays.
    connect(edit, &QLineEdit::textChanged, this, [id, edit](const QString& text) {
        if (edit->isModified())
            return;
        // setText() triggers this handler again with the corrected text; the chain stops when
        // clamped() returns nothing.
        if (const std::optional<QString> to = settings::clamped(settings::field(id), text))
            edit->setText(*to);
    });
    return edit;
}

// The counterpart of numberBox() for a choice held as text. The same modified flag, here that of
// the combo's inner line edit, separates typed text from text set by the program.
QComboBox* ConditionsPanel::choiceBox(Setting id, const QStringList& choices, const QString& name)
{
    auto* combo = new QComboBox;
    // Editable, as the settings table loads a choice by its text.
    combo->setEditable(true);
    combo->addItems(choices);
    // Set after addItems(), because filling an empty combo selects its first entry, which would
    // replace the default.
    combo->setEditText(QString::fromUtf8(settings::field(id).defaultValue));
    combo->setAccessibleName(name);
    m_rows.append({id, combo});
    const Row row = m_rows.back();
    // Emitted when the user picks an entry, not when the program changes the text, so a pick is
    // stored at once without waiting for the box to be left.
    connect(combo, &QComboBox::activated, this, [this, row] { edited(row); });
    connect(combo, &QComboBox::editTextChanged, this, [id, combo](const QString& text) {
        if (combo->lineEdit()->isModified())
            return;
        if (const std::optional<QString> to = settings::clamped(settings::field(id), text))
            combo->setEditText(*to);
    });
    // Covers a text typed by hand, which may match none of the choices; edited() then replaces it.
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, row, combo] {
        if (combo->lineEdit()->isModified())
            edited(row);
    });
    return combo;
}

// Takes a user's entry through reading, clamping, display and storage. If "60" is typed where the
// limit is 50, clamped() returns "50": that differs from the typed text, so it is shown in the
// field, then stored, and a note gives both values. An entry that needs no correction is stored as
// typed, without a note.
void ConditionsPanel::edited(const Row& row)
{
    const settings::Field& f = settings::field(row.id);
    auto* edit = qobject_cast<QLineEdit*>(row.control);
    auto* combo = qobject_cast<QComboBox*>(row.control);
    // The rows that reach this method hold either a line edit or a combo, so one of the two
    // pointers is set.
    const QString typed = edit ? edit->text() : combo ? combo->currentText() : QString();
    const QString caption = row.control->accessibleName();
    QString kept = typed;
    QString note;
    const bool numeric = f.kind == settings::Kind::Decimal || f.kind == settings::Kind::Integer;
    // Runs before the clamping so that clamped() receives a readable number. The text is replaced
    // by the number readNumber() makes of it, and the note tells the user what was understood.
    if (numeric && !isPlainNumber(typed)) {
        kept = numberText(readNumber(typed));
        note = QStringLiteral("%1 : « %2 » n'est pas un nombre écrit avec un point ; lu %3.")
                   .arg(caption, typed, kept);
    }
    // Works on `kept`, which may already have been rewritten above. Its note replaces the earlier
    // one, so an entry that is both misread and out of range is reported as out of range.
    if (const std::optional<QString> to = settings::clamped(f, kept)) {
        note = numeric ? QStringLiteral("%1 : « %2 » est hors des limites ; ramené à %3.")
                             .arg(caption, typed, *to)
                       : QStringLiteral("%1 : « %2 » n'est pas un choix possible ; « %3 » est "
                                        "pris à la place.")
                             .arg(caption, typed, *to);
        kept = *to;
    }
    // Only a corrected value has to be put back on display. Clearing the flag afterwards keeps the
    // next exit from the field from counting as a new edit.
    if (kept != typed) {
        m_window.showSetting(f.key, kept);
        if (edit)
            edit->setModified(false);
    }
    store(row.id, kept);
    if (!note.isEmpty())
        m_window.settingsPanel->setMessage(note);
    // Comes after the correction has been displayed, since the check reads the shown values; its
    // message is sent after the field's own note.
    showNotes();
}

// Saves under the current user and leaves the controls alone: a caller that changes a value must
// also display it.
void ConditionsPanel::store(Setting id, const QString& text)
{
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(settings::field(id).key),
                        text);
}

// Built from what the controls show, not from the store, so a new value must be displayed before
// this is called.
engine::BandConditions ConditionsPanel::shownConditions() const
{
    return engine::conditionsFromSettings(m_window.shownSettings());
}

// Returns false for an unknown name, before anything has been displayed or stored.
bool ConditionsPanel::applyPreset(const QString& name)
{
    std::optional<engine::BandConditions> preset = engine::conditionPreset(name);
    if (!preset)
        return false;
    // The learner's own seed stays: the preset sets the conditions, not the draw.
    preset->seed = shownConditions().seed;
    for (const auto& [id, text] : engine::conditionTexts(*preset)) {
        // A setting without a control name has nothing to display and is just stored. The others
        // are displayed and also stored here, because a change made by the program does not
        // trigger edited().
        if (settings::field(id).control)
            m_window.showSetting(settings::field(id).key, text);
        store(id, text); // a preset named for the command line is cleared
    }
    m_window.settingsPanel->setMessage(
        QStringLiteral("Conditions de bande : le préréglage « %1 » est appliqué.").arg(name));
    // Called once after the loop, so the check sees the complete preset and not a mix of old and
    // new values.
    showNotes();
    return true;
}

// Says nothing while the conditions are switched off, as they do not affect the sound then. The
// notes depend on the tone frequency in the displayed settings, and are joined into a single
// message.
void ConditionsPanel::showNotes()
{
    const engine::BandConditions shown = shownConditions();
    if (!shown.enabled)
        return;
    const QStringList notes =
        engine::checkConditions(shown, m_window.shownSettings().frequencyHz()).notes;
    if (!notes.isEmpty())
        m_window.settingsPanel->setMessage(notes.join(u' '));
}

} // namespace ui
