/*
 * Lets the user make a new exam profile by changing a copy of an existing one. The constructor
 * fills the fields from the starting profile, showRule() keeps a sentence about the pass rule in
 * step with its two fields, and profile() reads everything back, giving either a checked profile
 * or the reason there is none. The choices in the lists are tied to their values by position only,
 * so the tables below and the lists filled in the constructor have to keep the same order.
 */
#include "ui/correction/profileform.h"

#include "correction/passrule.h"
#include "ui/correction/profilerule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace exercises;

namespace {

// The kinds a part may take, "Aucune" first for an unused row.
constexpr PartKind kKinds[] = {PartKind::Groups, PartKind::PlainText, PartKind::Qso, PartKind::Words};
// In the order of the entries of m_rule, whose index is used directly here: entry 1, errors
// counted in all, is RuleKind::Total. A kind added or moved in one must be added or moved in the
// other.
constexpr RuleKind kRules[] = {RuleKind::EachPart, RuleKind::Total, RuleKind::IsedScore, RuleKind::Instructor};

QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The starting profile is only read, and no reference to it is kept, so it need not outlive the
// constructor.
ProfileForm::ProfileForm(const ExamProfile& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("profileForm"));
    setWindowTitle(QStringLiteral("Nouveau profil d'examen"));
    setAccessibleName(QStringLiteral("Nouveau profil d'examen"));

    // The added suffix makes the proposed name differ from the starting one. That matters because
    // profile() derives the id from the name.
    m_name = new QLineEdit(QStringLiteral("%1 (club)").arg(start.name));
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setAccessibleName(QStringLiteral("Nom du profil"));
    m_description = new QPlainTextEdit(start.description);
    m_description->setObjectName(QStringLiteral("profileDescription"));
    m_description->setAccessibleName(QStringLiteral("Description du profil"));
    m_description->setAccessibleDescription(
        QStringLiteral("D'où viennent les règles, et auprès de qui les vérifier"));
    // Without this, Tab would be typed into the description instead of leading to the next field.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(90);
    m_speeds = new QLineEdit(speedsText(start.speeds));
    m_speeds->setObjectName(QStringLiteral("profileSpeeds"));
    m_speeds->setAccessibleName(QStringLiteral("Vitesses proposées"));
    m_speeds->setAccessibleDescription(
        QStringLiteral("En mots par minute, séparées par des blancs ; 12/5 : caractères à 12, "
                       "entendus à 5"));

    auto* form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Nom :"), m_name), m_name);
    form->addRow(buddyLabel(QStringLiteral("&Description :"), m_description), m_description);
    form->addRow(buddyLabel(QStringLiteral("&Vitesses (mots par minute, 12/5 : caractères à 12 "
                                           "entendus à 5) :"),
                            m_speeds),
                 m_speeds);
    for (int k = 0; k < kParts; ++k) {
        m_partKinds[k] = new QComboBox;
        // The unused entry takes index 0 and shifts the kinds by one: the entry at index i + 1
        // stands for kKinds[i]. The selection below and profile() both depend on this shift.
        m_partKinds[k]->addItem(QStringLiteral("Aucune"));
        for (PartKind kind : kKinds)
            m_partKinds[k]->addItem(partKindText(kind));
        m_partLengths[k] = new QDoubleSpinBox;
        // The range is set before the value, as a spin box cuts a value to the range it has at
        // that moment: under the default upper limit of 99.99, a part of 250 characters would lose
        // its length.
        m_partLengths[k]->setRange(0, kLongestPartCharacters);
        m_partLengths[k]->setDecimals(1);
        m_partUnits[k] = new QComboBox;
        m_partUnits[k]->addItems({QStringLiteral("minutes"), QStringLiteral("caractères")});
        const QString n = QString::number(k + 1);
        m_partKinds[k]->setObjectName(QStringLiteral("profilePartKind") + n);
        m_partKinds[k]->setAccessibleName(QStringLiteral("Genre de la partie %1").arg(n));
        m_partLengths[k]->setObjectName(QStringLiteral("profilePartLength") + n);
        m_partLengths[k]->setAccessibleName(QStringLiteral("Longueur de la partie %1").arg(n));
        m_partUnits[k]->setObjectName(QStringLiteral("profilePartUnit") + n);
        m_partUnits[k]->setAccessibleName(QStringLiteral("Unité de longueur de la partie %1").arg(n));
        // Rows past the starting profile's parts keep "Aucune" and a length of 0, and profile()
        // passes over them.
        if (k < start.parts.size()) {
            const ProfilePart& part = start.parts[k];
            // For PlainText, second in kKinds, i is 1 and entry 2 is chosen. A kind that is not in
            // the table leaves the row at "Aucune".
            for (int i = 0; i < int(std::size(kKinds)); ++i)
                if (kKinds[i] == part.kind)
                    m_partKinds[k]->setCurrentIndex(i + 1);
            // A part has its length either in characters or in minutes; a count of characters
            // above 0 decides for characters, and the same test picks the value for the next line.
            m_partUnits[k]->setCurrentIndex(part.characters > 0 ? 1 : 0);
            m_partLengths[k]->setValue(part.characters > 0 ? part.characters : part.minutes);
        }
        auto* row = new QHBoxLayout;
        row->addWidget(m_partKinds[k], 1);
        row->addWidget(m_partLengths[k]);
        row->addWidget(m_partUnits[k]);
        // The field of this row is a layout, which cannot be a label's buddy, so the mnemonic is
        // tied to the kind box: Alt+2 leads to the kind of part 2.
        form->addRow(buddyLabel(QStringLiteral("Partie &%1 :").arg(n), m_partKinds[k]), row);
    }
    m_trial = new QDoubleSpinBox;
    m_trial->setObjectName(QStringLiteral("profileTrial"));
    m_trial->setAccessibleName(QStringLiteral("Durée du texte d'essai, en minutes"));
    m_trial->setRange(0, 10);
    m_trial->setDecimals(1);
    m_trial->setValue(start.trialMinutes);
    m_correction = new QDoubleSpinBox;
    m_correction->setObjectName(QStringLiteral("profileCorrection"));
    m_correction->setAccessibleName(QStringLiteral("Temps pour corriger sa copie, en minutes"));
    m_correction->setAccessibleDescription(QStringLiteral("0 : pas de limite"));
    m_correction->setRange(0, 60);
    m_correction->setDecimals(1);
    m_correction->setValue(start.correctionMinutes);
    m_rule = new QComboBox;
    m_rule->setObjectName(QStringLiteral("profileRule"));
    m_rule->setAccessibleName(QStringLiteral("Règle de réussite"));
    m_rule->addItems({QStringLiteral("Erreurs comptées dans chaque partie"),
                      QStringLiteral("Erreurs comptées en tout"),
                      QStringLiteral("Erreurs en tout, avec la note canadienne"),
                      QStringLiteral("Erreurs par partie, nombre fixé à l'examen")});
    // Finds the entry by the kind's position in kRules. A kind that is not there leaves the first
    // entry chosen.
    for (int i = 0; i < int(std::size(kRules)); ++i)
        if (kRules[i] == start.rule.kind)
            m_rule->setCurrentIndex(i);
    m_errors = new QSpinBox;
    m_errors->setObjectName(QStringLiteral("profileErrors"));
    m_errors->setAccessibleName(QStringLiteral("Nombre d'erreurs admises"));
    // As with the part lengths, the range has to come before the value, or the default limit of 99
    // could cut it.
    m_errors->setRange(0, kMostProfileErrors);
    m_errors->setValue(start.rule.maxErrors);
    m_characters = new QLineEdit(start.characters);
    m_characters->setObjectName(QStringLiteral("profileCharacters"));
    m_characters->setAccessibleName(QStringLiteral("Jeu de caractères"));
    m_characters->setAccessibleDescription(
        QStringLiteral("Les caractères que l'épreuve peut envoyer ; KA s'écrit [, AR +, SK <"));
    m_ruleWords = new QLabel;
    m_ruleWords->setObjectName(QStringLiteral("profileRuleWords"));
    m_ruleWords->setAccessibleName(QStringLiteral("La règle en clair"));
    m_ruleWords->setWordWrap(true);
    form->addRow(buddyLabel(QStringLiteral("Texte d'e&ssai (minutes) :"), m_trial), m_trial);
    form->addRow(buddyLabel(QStringLiteral("Temps de &correction (minutes, 0 : sans limite) :"), m_correction),
                 m_correction);
    form->addRow(buddyLabel(QStringLiteral("&Règle :"), m_rule), m_rule);
    form->addRow(buddyLabel(QStringLiteral("&Erreurs admises :"), m_errors), m_errors);
    form->addRow(buddyLabel(QStringLiteral("&Jeu de caractères :"), m_characters), m_characters);
    form->addRow(m_ruleWords);
    // Connected after the starting values are set and the label exists, so showRule() never runs
    // on a half-built form. Those values therefore raised no call, and the one below writes the
    // first sentence.
    connect(m_rule, &QComboBox::currentIndexChanged, this, &ProfileForm::showRule);
    connect(m_errors, &QSpinBox::valueChanged, this, &ProfileForm::showRule);
    showRule();

    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QStringLiteral("Enre&gistrer"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("profileSave"));
    save->setAccessibleName(QStringLiteral("Enregistrer le profil"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Annuler le nouveau profil"));
    // No field is read when the dialog closes; building and checking the profile is the work of
    // profile().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ProfileForm::showRule()
{
    // A combo box without a selection gives -1, which would index before the table; max() turns it
    // into the first rule.
    const ErrorRule rule{kRules[std::max(0, m_rule->currentIndex())], m_errors->value()};
    // The sentence is made from the same kind and number that profile() stores, so what the user
    // reads is the rule that will be saved.
    m_ruleWords->setText(correction::ruleInWords(passRuleOf(rule)));
}

// Leaves the fields untouched, so after a refusal the user can correct them and it can be called
// again. The caller must pass a valid why, which is written through without a test; its text has a
// meaning only when the result is empty.
std::optional<ExamProfile> ProfileForm::profile(const QString& codable, QString* why) const
{
    ExamProfile p;
    p.name = m_name->text().trimmed();
    // Derived after trimming, so blanks typed around the name have no effect on the id.
    p.id = profileIdFor(p.name);
    p.description = m_description->toPlainText().trimmed();
    const std::optional<QList<ProfileSpeed>> speeds = parseSpeeds(m_speeds->text(), why);
    if (!speeds)
        return std::nullopt;
    p.speeds = *speeds;
    // Unused rows are skipped and the others close up: with rows 1 and 3 filled, the profile has
    // two parts and row 3 becomes the second.
    for (int k = 0; k < kParts; ++k) {
        if (m_partKinds[k]->currentIndex() <= 0)
            continue;
        ProfilePart part;
        // Takes back the shift made by the unused entry: entry 1 is kKinds[0], Groups. The test
        // above keeps the index from going below 0.
        part.kind = kKinds[m_partKinds[k]->currentIndex() - 1];
        // The box allows one decimal for the sake of minutes. A count of characters drops it, so
        // 50.5 becomes 50. The length in the other unit is left at its default, which is how the
        // constructor tells the two apart.
        if (m_partUnits[k]->currentIndex() == 1)
            part.characters = int(m_partLengths[k]->value());
        else
            part.minutes = m_partLengths[k]->value();
        p.parts << part;
    }
    p.trialMinutes = m_trial->value();
    p.correctionMinutes = m_correction->value();
    p.rule = {kRules[std::max(0, m_rule->currentIndex())], m_errors->value()};
    p.characters = m_characters->text().trimmed();
    // Checked last, since the test needs the whole profile. Its message replaces anything already
    // in why.
    if (std::optional<QString> fault = profileFault(p, codable)) {
        *why = *fault;
        return std::nullopt;
    }
    return p;
}
