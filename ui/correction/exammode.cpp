/*
 * Runs a practice exam in the main window, from the choice of a profile to the marking of the
 * typed copy. start saves the window's state, composes the steps and locks the window;
 * beginCountdown, countdownTick, playStep and soundPlayed then pass control along until the last
 * step has sounded. handIn and abandonNow both finish through restoreWindow, which gives back what
 * start changed. The window's exam lock tells whether an exam runs, and m_playing separates
 * listening from waiting, so timer and player callbacks check both before acting.
 */
#include "ui/correction/exammode.h"

#include "correction/history.h"
#include "correction/marking.h"
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "engine/timingowner.h"
#include "engine/wavedevice.h"
#include "exercises/exam.h"
#include "exercises/options.h"
#include "exercises/profilestore.h"
#include "exercises/qsotext.h"
#include "shell/announcer.h"
#include "ui/common/actions.h"
#include "ui/common/announcements.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "ui/common/transportbar.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/examwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/profileform.h"
#include "ui/correction/profilerule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using namespace exercises;

namespace {

// Today's explanation of the mock exam, word for word.
const char* const kMockExamExplanation =
    "<p>L'épreuve de lecture au son de l'examen comporte deux parties :</p>"
    "<ul><li>36 groupes de cinq lettres, chiffres ou signes, environ 3 minutes à 12 mots par "
    "minute ;</li>"
    "<li>un texte en clair d'environ 180 caractères, environ 3 minutes.</li></ul>"
    "<p>Chaque partie est admise avec au plus le nombre d'erreurs choisi ci-dessous (4 à "
    "l'examen). Un caractère faux, manquant ou en trop compte pour une erreur ; un groupe "
    "manquant compte ses cinq caractères.</p>"
    "<p>Le texte est envoyé une seule fois, à votre vitesse et à votre tonalité, après un "
    "compte à rebours de 5 secondes avant chaque partie ; il reste caché pendant l'écoute. "
    "Écrivez sur papier ou tapez directement dans les cases de la copie, puis remettez "
    "votre copie pour la faire noter.</p>";

QString number(double v)
{
    return QString::number(v, 'g', 6);
}

QString partTitle(PartKind kind)
{
    switch (kind) {
    case PartKind::Groups: return QStringLiteral("groupes");
    case PartKind::Qso: return QStringLiteral("QSO simulé");
    default: return QStringLiteral("texte en clair");
    }
}

// Builds HTML for the label, hence the escaped description. Numbers get a decimal comma, and the
// plural starts at 2 as in French: 1.5 gives "1,5 minute", 2 gives "2 minutes".
QString explanationOf(const ExamProfile& p)
{
    QString parts;
    for (const ProfilePart& part : p.parts)
        parts += QStringLiteral("<li>%1 : %2</li>").arg(partKindText(part.kind), partLengthText(part));
    // Both values go in one arg call, so a "%2" typed in a description is not taken for the
    // placeholder of the parts.
    QString text = QStringLiteral("<p>%1</p><p>Parties :</p><ul>%2</ul>").arg(p.description.toHtmlEscaped(), parts);
    if (p.correctionMinutes > 0)
        text += QStringLiteral("<p>Après la dernière partie, vous avez %1 minute%2 pour compléter votre "
                               "copie ; elle est alors remise d'elle-même.</p>")
                    .arg(QString::number(p.correctionMinutes, 'g', 4).replace(u'.', u','),
                         p.correctionMinutes >= 2 ? "s" : "");
    text += QStringLiteral(
        "<p>Le texte est envoyé une seule fois, à la vitesse choisie, après un compte à rebours de "
        "5 secondes avant chaque partie ; il reste caché pendant l'écoute. Écrivez sur papier ou "
        "tapez directement dans les cases de la copie, puis remettez votre copie pour la faire "
        "noter.</p>");
    return text;
}

} // namespace

ExamMode::ExamMode(MainPF& window, Grading& grading)
    : QObject(&window), profileFolder(userProfileFolder()), m_window(window), m_grading(grading)
{
    examEntry = new QAction(QStringLiteral("Passer l'examen…"), &m_window);
    examEntry->setObjectName(QStringLiteral("passerexamen"));
    examEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    examEntry->setShortcutContext(Qt::WindowShortcut);
    // Beside "Examen Blanc", whose text it sends.
    const QList<QAction*> entries = m_window.Exercices->actions();
    // Inserting before the second entry makes this one second; a null position appends it at the
    // end.
    m_window.Exercices->insertAction(entries.size() > 1 ? entries[1] : nullptr, examEntry);
    connect(examEntry, &QAction::triggered, this, &ExamMode::examen_Click);

    qsoEntry = new QAction(QStringLiteral("QSO simulé"), &m_window);
    qsoEntry->setObjectName(QStringLiteral("qsosimule"));
    qsoEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    qsoEntry->setShortcutContext(Qt::WindowShortcut);
    // After "Indicatifs", the other exercise of the amateur's own words.
    const QList<QAction*> now = m_window.Exercices->actions();
    // The list is read again because the first insertion has shifted the positions. If the entry
    // is not found, indexOf gives -1 and the new action goes to the end.
    const qsizetype calls = now.indexOf(qobject_cast<QAction*>(m_window.control("indicatifs")));
    m_window.Exercices->insertAction(calls >= 0 && calls + 1 < now.size() ? now[calls + 1] : nullptr, qsoEntry);
    connect(qsoEntry, &QAction::triggered, this, &ExamMode::qso_Click);
    // The exam entry is not locked the same way: during an exam, examen_Click uses it to bring the
    // exam window back.
    m_window.lockDuringExam(qsoEntry);

    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &ExamMode::countdownTick);
    m_allowance.setInterval(1000);
    connect(&m_allowance, &QTimer::timeout, this, &ExamMode::allowanceTick);
    // Fires for the player's other sounds too, which is why soundPlayed first checks that an exam
    // step was playing.
    connect(m_window.playerDevice, &WaveDevice::completed, this, &ExamMode::soundPlayed);
}

ExamWindow* ExamMode::examWindow() const
{
    return m_examWindow;
}

bool ExamMode::running() const
{
    return m_window.examLocked();
}

// Collects the characters of the code table, against which profiles are read and stored. Without a
// table the result is empty.
QString ExamMode::codable() const
{
    QString out;
    if (m_window.codeTable)
        for (const CodeRow& r : m_window.codeTable->rows())
            out += r.car;
    return out;
}

// Creates the window on first use and connects it once; later calls return the same one. Methods
// that use m_examWindow unchecked rely on this having run before.
ExamWindow& ExamMode::ensureWindow()
{
    if (!m_examWindow) {
        m_examWindow = new ExamWindow(&m_window);
        connect(m_examWindow, &ExamWindow::startRequested, this, &ExamMode::start);
        connect(m_examWindow, &ExamWindow::abandonRequested, this, &ExamMode::abandon);
        connect(m_examWindow, &ExamWindow::handedIn, this, &ExamMode::handIn);
        connect(m_examWindow, &ExamWindow::profileChosen, this, &ExamMode::showProfile);
        connect(m_examWindow, &ExamWindow::newProfileRequested, this, &ExamMode::newProfile_Click);
        connect(m_examWindow, &ExamWindow::importRequested, this, &ExamMode::importProfile_Click);
        connect(m_examWindow, &ExamWindow::exportRequested, this, &ExamMode::exportProfile_Click);
        // Works on a copy of the rule, so the sentence follows the typed limit while the profile
        // keeps its own.
        connect(m_examWindow->errorLimitBox, &QSpinBox::valueChanged, this, [this](int limit) {
            ErrorRule rule = chosenProfile().rule;
            rule.maxErrors = limit;
            m_examWindow->ruleLabel->setText(correction::ruleInWords(passRuleOf(rule)));
        });
    }
    return *m_examWindow;
}

// Reads the shipped and the user's profiles anew, then selects the one with the id given, or the
// one chosen before if none is given. Files that fail to load are reported in the notice label.
void ExamMode::loadProfiles(const QString& select)
{
    ExamWindow& w = ensureWindow();
    // Remembered by id, not by position, and before m_profiles is replaced: a new profile can
    // shift the positions.
    const QString previous = select.isEmpty() && w.profileBox->currentIndex() >= 0 &&
                                     w.profileBox->currentIndex() < m_profiles.size()
                                 ? m_profiles[w.profileBox->currentIndex()].id
                                 : select;
    const ProfilesResult shipped =
        loadProfileFile(QDir(m_window.paths.AppFolder).filePath(QStringLiteral("db/profils.json")), codable());
    const UserProfiles user = readUserProfiles(profileFolder, codable());
    m_profiles = allProfiles(shipped.profiles, user);
    QStringList notices;
    if (!shipped.error.isEmpty())
        notices << shipped.error;
    notices << user.errors;
    w.noticeLabel->setText(notices.join(u'\n'));
    w.noticeLabel->setVisible(!notices.isEmpty());
    {
        // Keeps the box quiet while it is half filled; showProfile is called once below instead.
        // The entries must stay in the order of m_profiles, because indexes are used on both.
        const QSignalBlocker quiet(w.profileBox);
        w.profileBox->clear();
        for (const ExamProfile& p : m_profiles)
            w.profileBox->addItem(p.name);
        const ExamProfile* again = findProfile(m_profiles, previous);
        // The distance from the start of m_profiles is the index. An id that is no longer there
        // falls back to the first profile.
        w.profileBox->setCurrentIndex(again ? int(again - m_profiles.data()) : 0);
    }
    showProfile(w.profileBox->currentIndex());
}

// Falls back to the first built-in profile while no list is loaded. The reference may point into
// m_profiles, which loadProfiles replaces, so take a copy if it must outlast a reload.
const ExamProfile& ExamMode::chosenProfile() const
{
    const int k = m_examWindow ? m_examWindow->profileBox->currentIndex() : 0;
    return k >= 0 && k < m_profiles.size() ? m_profiles[k] : builtInProfiles().first();
}

// Gives nothing for the box's last entry, the settings' own speed. With two profile speeds,
// indexes 0 and 1 return them and index 2 returns nothing, and start then leaves the speed alone.
std::optional<ProfileSpeed> ExamMode::chosenSpeed() const
{
    const ExamProfile& p = chosenProfile();
    const int k = m_examWindow ? m_examWindow->speedBox->currentIndex() : -1;
    if (k >= 0 && k < p.speeds.size())
        return p.speeds[k];
    return std::nullopt;
}

void ExamMode::showProfile(int index)
{
    if (index < 0 || index >= m_profiles.size())
        return;
    ExamWindow& w = *m_examWindow;
    const ExamProfile& p = m_profiles[index];
    const bool mock = sendsMockExam(p);
    w.speedBox->clear();
    for (const ProfileSpeed& s : p.speeds)
        w.speedBox->addItem(speedText(s));
    // This entry lands at index p.speeds.size(), which the mock exam selects below. A profile
    // without speeds reaches it too, as index 0.
    w.speedBox->addItem(QStringLiteral("Vitesse des réglages (%1 mots par minute)")
                            .arg(number(m_window.shownSettings().number("vitesse"))));
    // The mock exam is sent at the learner's own speed, as it always was.
    w.speedBox->setCurrentIndex(mock ? int(p.speeds.size()) : 0);
    w.explanationLabel->setText(mock ? QString::fromUtf8(kMockExamExplanation) : explanationOf(p));
    w.trialCheck->setEnabled(p.trialMinutes > 0);
    w.trialCheck->setText(
        p.trialMinutes > 0
            ? QStringLiteral("&Texte d'essai d'environ %1 minutes avant l'examen, pour s'habituer à la "
                             "tonalité (non noté)")
                  .arg(QString::number(p.trialMinutes, 'g', 3).replace(u'.', u','))
            : QStringLiteral("&Texte d'essai avant l'examen : ce profil n'en prévoit pas"));
    const bool total = p.rule.kind == RuleKind::Total || p.rule.kind == RuleKind::IsedScore;
    w.errorLimitLabel->setText(total ? QStringLiteral("&Erreurs admises en tout")
                                     : QStringLiteral("&Erreurs admises par partie"));
    // The limit can be changed for the mock exam and under an Instructor rule; elsewhere the box
    // merely shows the profile's own.
    w.errorLimitBox->setEnabled(mock || p.rule.kind == RuleKind::Instructor);
    const int limit = mock ? m_grading.errorLimit() : p.rule.maxErrors;
    // setValue emits nothing when the value stays the same. Going from one profile with limit 4 to
    // another with limit 4 would leave the former rule's words in ruleLabel, so the signal is sent
    // by hand.
    if (w.errorLimitBox->value() == limit)
        Q_EMIT w.errorLimitBox->valueChanged(limit);
    w.errorLimitBox->setValue(limit);
}

// While an exam runs, this shows its window again and touches nothing else. Otherwise the profiles
// are reread each time, so changed files are picked up.
void ExamMode::examen_Click()
{
    if (running()) {
        ensureWindow().show();
        m_examWindow->raise();
        return;
    }
    loadProfiles();
    m_examWindow->showIntroduction();
}

void ExamMode::qso_Click()
{
    if (running())
        return;
    // In the characters of the chosen profile when it sends a contact, else of the Swiss one.
    const ExamProfile* p = &chosenProfile();
    // The pointer is used below without a check, so this id must remain among the built-in
    // profiles.
    if (p->parts.isEmpty() || p->parts.first().kind != PartKind::Qso)
        p = findProfile(builtInProfiles(), QStringLiteral("suisse-hb9aw"));
    // Serves just to turn three minutes at the current speed into a number of characters.
    ProfilePart three;
    three.minutes = 3;
    const double wpm = std::max(kSlowestProfileSpeed, m_window.shownSettings().number("vitesse"));
    const QString qso = simulatedQso(m_window.random, three.targetCharacters(wpm), p->characters).text;
    m_window.EXO->setText(startText(m_window.EXO->text(), m_window.ajout->isChecked()) + qso);
    m_window.sound().prepareSound();
}

// The text of "Examen Blanc" in the whole set of the test, cut into its
// parts: the learner's progression and reinforced character play no part.
bool ExamMode::composeExam(QStringList* titles)
{
    if (!m_window.exercises().makeExamText(chosenProfile().characters))
        return false; // the generator said why
    // The generator leaves its text in EXO, which is why start saves the learner's own text before
    // composing.
    const QString exam = m_window.EXO->text();
    addParts(exam, {QStringLiteral("groupes"), QStringLiteral("texte en clair")}, titles);
    return true;
}

// Writes one text per part and adds the steps once all have succeeded. Any failure returns false,
// and start then restores the window.
bool ExamMode::composeProfileExam(const ExamProfile& profile, double wpm, QStringList* titles)
{
    QStringList texts;
    QStringList kinds;
    std::optional<QString> mockWords;
    for (qsizetype k = 0; k < profile.parts.size(); ++k) {
        const ProfilePart& part = profile.parts[k];
        QString text;
        if (part.kind == PartKind::Words) {
            // The words of "Examen Blanc", drawn from the word table as its entry draws them.
            if (!mockWords) {
                // Run at most once per exam: the parts made of words share the result. The call
                // overwrites EXO, and the second part of the generated text, index 1, holds the
                // words.
                if (!m_window.exercises().makeExamText(profile.characters))
                    return false; // the generator said why
                mockWords = splitParts(m_window.EXO->text()).value(1).text;
            }
            text = *mockWords;
        } else {
            text = composePart(part, profile, wpm, QString(), profile.characters, m_window.random, nullptr)
                       .text;
        }
        // Stops before an empty part could become a step with nothing to hear or mark.
        if (text.trimmed().isEmpty()) {
            m_window.dialogs.message(QStringLiteral("Le profil « %1 » ne peut rien écrire pour sa partie %2 "
                                                    "avec son jeu de caractères.")
                                         .arg(profile.name)
                                         .arg(k + 1));
            return false;
        }
        texts << text;
        kinds << partTitle(part.kind);
    }
    // Joined into one text so that the parts share it and differ by offset. addParts cuts it again
    // with splitParts, so the separator must remain one that splitParts recognises.
    addParts(texts.join(QStringLiteral("\r\n\r\n")), kinds, titles);
    return true;
}

void ExamMode::addParts(const QString& text, const QStringList& kinds, QStringList* titles)
{
    // m_steps is not cleared here, because start may already have put the trial text in it.
    // m_sentParts holds the marked parts alone, and that difference in size is what beginCountdown
    // uses to recognise a trial.
    m_sentParts.clear();
    const QList<TextPart> parts = splitParts(text);
    for (int i = 0; i < parts.size(); ++i) {
        const TextPart& part = parts[i];
        m_sentParts << part.text;
        const QString title = QStringLiteral("Partie %1 sur %2 : %3")
                                  .arg(i + 1)
                                  .arg(parts.size())
                                  .arg(kinds.value(i, QStringLiteral("texte en clair")));
        // Each step keeps the whole text plus the range to select: a part of 3 characters at
        // offset 7 gets start 7 and length 3.
        m_steps << Step{title, text, part.offset, int(part.text.size())};
        *titles << title;
    }
}

// Sets the chosen speed, and "sup" so that the effective speed is met. An effective speed of 12
// under 18 words per minute needs a computed "sup"; if it is 0, not below the speed, or has no
// result, "sup" is "1".
void ExamMode::applySpeed(const ProfileSpeed& speed, Saved& saved)
{
    const Settings shown = m_window.shownSettings();
    // Appended after any preset values, so a key may be there twice. If the preset saved "15" and
    // set 12, this saves "12"; undoing from the end gives 12, then 15, the learner's value.
    saved.settings << std::pair{"vitesse", shown.text("vitesse")} << std::pair{"sup", shown.text("sup")};
    m_window.showSetting("vitesse", number(speed.wpm));
    QString sup = QStringLiteral("1");
    if (speed.effective > 0 && speed.effective < speed.wpm) {
        const SupForSpeed spaced = supForEffectiveSpeed(m_window.timing->report(), number(speed.effective));
        if (spaced.sup)
            sup = *spaced.sup;
    }
    m_window.showSetting("sup", sup);
}

// Nothing is locked or hidden until the texts are composed, so a failure has just the text and the
// settings to give back.
void ExamMode::start()
{
    if (running() || !m_examWindow)
        return;
    ExamWindow& w = *m_examWindow;
    // A copy, so the profile stays the same throughout, whatever happens to the list or the box.
    const ExamProfile profile = chosenProfile();
    const bool mock = sendsMockExam(profile);
    if (mock)
        m_grading.setErrorLimit(w.errorLimitBox->value());
    ErrorRule rule = profile.rule;
    rule.maxErrors = w.errorLimitBox->value();
    m_runningRule = passRuleOf(rule);
    // The id is kept because soundPlayed looks the profile up again for its correction time, and
    // grading receives it.
    m_runningProfile = profile.id;

    Saved saved;
    saved.text = m_window.EXO->text();
    saved.selStart = m_window.EXO->selStart();
    saved.selLength = m_window.EXO->selLength();
    saved.cache = m_window.cacheCheck->isChecked();
    saved.wordLoop = m_window.motenboucle->isChecked();
    saved.prepareShown = MainPF::isShown(m_window.prepareButton);
    saved.playerShown = MainPF::isShown(m_window.PLAYER);
    if (w.examPresetCheck->isChecked()) {
        const Settings shown = m_window.shownSettings();
        // Each value is saved before applyExamPreset overwrites it.
        for (const settings::PresetValue& p : settings::kExamPreset)
            saved.settings << std::pair{p.key, shown.text(p.key)};
        m_window.settings().applyExamPreset();
    }
    const std::optional<ProfileSpeed> speed = chosenSpeed();
    if (speed)
        applySpeed(*speed, saved);
    // Stored before composing, since a failed composition calls restoreWindow, which restores
    // nothing without it.
    m_saved = saved;
    // The lengths of the texts follow the effective speed when there is one: 18 with an effective
    // 12 counts as 12. Without a chosen speed the settings are read here, after the preset, and
    // raised to the slowest allowed if below it.
    const double wpm = speed ? (speed->effective > 0 ? speed->effective : speed->wpm)
                             : std::max(kSlowestProfileSpeed, m_window.shownSettings().number("vitesse"));

    m_steps.clear();
    if (w.trialCheck->isChecked() && w.trialCheck->isEnabled())
        m_steps << Step{QStringLiteral("Texte d'essai (non noté)"), profileTrialText(profile, wpm, m_window.random),
                        0, 0};
    QStringList titles;
    if (!(mock ? composeExam(&titles) : composeProfileExam(profile, wpm, &titles))) {
        restoreWindow();
        return;
    }

    // Must come before beginCountdown: the ticks do nothing unless the exam is running.
    m_window.setExamLocked(true);
    m_window.prepareButton->hide();
    m_window.PLAYER->hide();
    // Nothing may follow the end of a part but the next part.
    m_window.motenboucle->setChecked(false);
    m_window.views().showCacheView();
    m_stepIndex = 0;
    w.showRun(titles);
    beginCountdown();
}

void ExamMode::beginCountdown()
{
    // The trial is the one step without a marked part, so it exists exactly when there are more
    // steps than sent parts, and it comes first.
    const bool trial = m_steps.size() > m_sentParts.size() && m_stepIndex == 0;
    // With a trial and two parts there are 3 steps, and indexes 0, 1, 2 give -1, 0, 1. Without a
    // trial the difference is 0 and the index is the part.
    m_step = trial ? -1 : m_stepIndex - int(m_steps.size() - m_sentParts.size());
    m_secondsLeft = kCountdownSeconds;
    m_examWindow->stepLabel->setText(m_steps[m_stepIndex].title);
    m_examWindow->countdownLabel->setText(QStringLiteral("Début dans %1 s").arg(m_secondsLeft));
    m_countdown.start();
    m_window.announcer->announce(QStringLiteral("%1 : début dans %2 secondes")
                                     .arg(m_steps[m_stepIndex].title)
                                     .arg(m_secondsLeft));
    ui::playCountdownBeep(m_window);
}

void ExamMode::countdownTick()
{
    // Ignores a tick that arrives once the exam has ended or a step is already sounding.
    if (!running() || m_playing || m_stepIndex < 0 || m_stepIndex >= m_steps.size())
        return;
    // The first beep came with beginCountdown. From 5 seconds, four ticks show and beep 4, 3, 2,
    // 1, and the fifth reaches 0 and starts the step.
    if (--m_secondsLeft > 0) {
        m_examWindow->countdownLabel->setText(QStringLiteral("Début dans %1 s").arg(m_secondsLeft));
        ui::playCountdownBeep(m_window);
        return;
    }
    m_countdown.stop();
    playStep();
}

void ExamMode::playStep()
{
    const Step& step = m_steps[m_stepIndex];
    // The marked parts share one text, so it is written for the first of them and then left alone,
    // unless something changed it.
    if (m_window.EXO->text() != step.text)
        m_window.EXO->setText(step.text);
    // Set before buildSound, so the sound is made with this step's part selected. The trial has
    // length 0 and so selects nothing.
    m_window.EXO->setSelection(step.start, step.length);
    m_window.sound().buildSound();
    // The exam's own window shows where it stands; the transport stays out of reach.
    m_window.prepareButton->hide();
    m_window.PLAYER->hide();
    // Set before play, so that even an immediate completion is accepted by soundPlayed.
    m_playing = true;
    m_examWindow->countdownLabel->setText(QStringLiteral("Écoute en cours…"));
    m_window.playerDevice->play();
    m_window.sound().playStart();
}

void ExamMode::soundPlayed()
{
    if (!running() || !m_playing)
        return;
    m_playing = false;
    // Moves to the next step and its countdown; past the last one, the code below opens the sheet
    // for handing in.
    if (++m_stepIndex < m_steps.size()) {
        beginCountdown();
        return;
    }
    m_step = int(m_sentParts.size());
    m_examWindow->stepLabel->setText(QStringLiteral("L'écoute est terminée."));
    m_examWindow->countdownLabel->setText(QStringLiteral("Complétez votre copie, puis remettez-la."));
    m_window.announcer->announce(QStringLiteral("Fin de l'exercice. Complétez votre copie, puis remettez-la."));
    m_examWindow->sheet->handInButton->setEnabled(true);
    m_examWindow->setWindowTitle(QStringLiteral("Examen — écoute terminée"));
    const ExamProfile* p = findProfile(m_profiles, m_runningProfile);
    if (p && p->correctionMinutes > 0) {
        // 1.5 minutes become 90 seconds, shown as 1:30; the seconds are padded to two digits, so
        // 65 reads 1:05.
        m_allowanceLeft = int(std::lround(p->correctionMinutes * 60));
        m_examWindow->countdownLabel->setText(
            QStringLiteral("Temps pour compléter votre copie : %1:%2")
                .arg(m_allowanceLeft / 60)
                .arg(m_allowanceLeft % 60, 2, 10, QChar(u'0')));
        m_allowance.start();
    }
}

void ExamMode::allowanceTick()
{
    // Stops the timer if the exam has ended or is not at the correction stage.
    if (!running() || m_playing || m_stepIndex < m_steps.size()) {
        m_allowance.stop();
        return;
    }
    if (--m_allowanceLeft > 0) {
        m_examWindow->countdownLabel->setText(QStringLiteral("Temps pour compléter votre copie : %1:%2")
                                                  .arg(m_allowanceLeft / 60)
                                                  .arg(m_allowanceLeft % 60, 2, 10, QChar(u'0')));
        return;
    }
    // The time is up: the copy is handed in as it stands.
    m_allowance.stop();
    // If the copy cannot be marked, the exam stays open with the timer stopped, and the learner
    // can still correct the sheet and hand it in with the button.
    handIn();
}

// Reached from the button and from the end of the allowance. It does nothing until the last step
// has been heard.
void ExamMode::handIn()
{
    if (!running() || m_playing || m_stepIndex < m_steps.size())
        return;
    const Marking marking = m_grading.grade(m_sentParts, m_examWindow->sheet->copies(),
                                            QString::fromLatin1(kExamKind), {}, m_runningRule,
                                            m_runningProfile);
    // A copy that cannot be marked stays on the sheet.
    if (!marking.error.isEmpty())
        return;
    restoreWindow();
    m_examWindow->hide();
}

// Returns true when the exam may be dropped: none is running, the boxes hold nothing but blanks,
// or the learner confirms.
bool ExamMode::copyMayBeLost()
{
    if (!running() || !m_examWindow)
        return true;
    const QStringList copies = m_examWindow->sheet->copies();
    if (std::all_of(copies.begin(), copies.end(), [](const QString& c) { return c.trimmed().isEmpty(); }))
        return true;
    return m_window.dialogs.confirm(
        QStringLiteral("Votre copie contient déjà du texte. Si vous abandonnez l'examen, elle est "
                       "perdue et ne sera pas notée.\n\nAbandonner l'examen\u00A0?"),
        QStringLiteral("Abandonner l'examen"));
}

// A false answer means the learner keeps the exam, so the caller must not quit.
bool ExamMode::endBeforeQuit()
{
    if (!running())
        return true;
    if (!copyMayBeLost())
        return false;
    abandonNow();
    return true;
}

void ExamMode::abandon()
{
    if (!running() || !copyMayBeLost())
        return;
    abandonNow();
}

void ExamMode::abandonNow()
{
    m_countdown.stop();
    // Cleared before the player is stopped: if stopping reports a completion, soundPlayed ignores
    // it instead of starting the next countdown.
    m_playing = false;
    m_window.playerDevice->stop();
    m_window.state.playerIdle = true; // what the keyboard queues may go
    for (WaveDevice* q : {m_window.qrm1, m_window.qrm2, m_window.qrm3})
        q->stop();
    m_window.sound().keyOff();
    restoreWindow();
    m_examWindow->hide();
}

// Ends the run and undoes start's changes. It also serves a start that failed before the lock. A
// further call finds m_saved empty and stops after resetting the run's own state.
void ExamMode::restoreWindow()
{
    m_window.setExamLocked(false);
    m_countdown.stop();
    m_allowance.stop();
    m_steps.clear();
    m_stepIndex = -1;
    m_step = -1;
    if (!m_saved)
        return;
    const Saved saved = *m_saved;
    m_saved.reset();
    // Last changed, first given back: the speed was set over the preset.
    for (auto it = saved.settings.crbegin(); it != saved.settings.crend(); ++it)
        m_window.showSetting(it->first, it->second);
    if (m_window.EXO->text() != saved.text)
        m_window.EXO->setText(saved.text);
    // Follows the text, because the saved positions refer to it.
    m_window.EXO->setSelection(saved.selStart, saved.selLength);
    if (!saved.cache)
        m_window.views().showExerciseView();
    m_window.motenboucle->setChecked(saved.wordLoop);
    // The sound on file is the exam's: the text's own is made again.
    if (saved.playerShown)
        m_window.sound().buildSound();
    // Comes after buildSound, so the saved visibility has the last word over anything the build
    // shows.
    m_window.prepareButton->setVisible(saved.prepareShown);
    m_window.PLAYER->setVisible(saved.playerShown);
}

void ExamMode::newProfile_Click()
{
    if (running() || !m_examWindow)
        return;
    ProfileForm form(chosenProfile(), m_examWindow);
    // Refused fields keep the form open with what was typed.
    while (form.exec() == QDialog::Accepted) {
        QString why;
        const std::optional<ExamProfile> p = form.profile(codable(), &why);
        if (p) {
            // An empty result means the profile was stored; a value is the reason for refusal,
            // shown below before the form opens again.
            if (const std::optional<QString> refused = storeUserProfile(*p, profileFolder, codable())) {
                why = *refused;
            } else {
                loadProfiles(p->id);
                return;
            }
        }
        m_window.dialogs.message(why, QStringLiteral("Nouveau profil"));
    }
}

void ExamMode::importProfile_Click()
{
    if (running() || !m_examWindow)
        return;
    const std::optional<QString> path =
        m_window.dialogs.openFile(QStringLiteral("Profils d'examen (*.json);;Tous les fichiers (*)"), QDir::homePath());
    if (!path)
        return;
    const ImportedProfile imported = importProfile(*path, profileFolder, codable());
    if (!imported.profile) {
        m_window.dialogs.message(imported.error, QStringLiteral("Importer un profil"));
        return;
    }
    // Reloads from disk and selects the imported profile by its id, so the box and the explanation
    // follow at once.
    loadProfiles(imported.profile->id);
}

void ExamMode::exportProfile_Click()
{
    if (running() || !m_examWindow)
        return;
    // A copy, so the name, the proposed file name and the written content all come from the same
    // profile.
    const ExamProfile p = chosenProfile();
    const std::optional<QString> path =
        m_window.dialogs.input(QStringLiteral("Fichier où écrire le profil « %1 », pour le partager :").arg(p.name),
                               QStringLiteral("Exporter ce profil"),
                               QDir::home().filePath(p.id + QStringLiteral(".json")));
    if (!path || path->trimmed().isEmpty())
        return;
    // A value is the reason the writing failed; no value means the file was written, and its path
    // is confirmed.
    if (const std::optional<QString> why = saveProfileFile(p, path->trimmed()))
        m_window.dialogs.message(*why, QStringLiteral("Exporter ce profil"));
    else
        m_window.dialogs.message(QStringLiteral("Le profil « %1 » est écrit dans %2.").arg(p.name, path->trimmed()),
                                 QStringLiteral("Exporter ce profil"));
}
