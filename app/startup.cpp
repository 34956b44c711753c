/*
 * Brings the main window to a usable state, refreshes its tables when it is activated and decides
 * when the program may end. Form_Load settles the user, loads the tables and the code table, fills
 * the choice lists, opens the sound devices, then restores the user's settings, which rely on all
 * of these. A false result means the reason has been shown and start-up stopped there. Afterwards
 * the object works through the signals and the event filter set in its constructor. Leaving goes
 * through QApplication::exit, so control returns to main for its final steps.
 */
#include "app/startup.h"
#include "engine/settings.h"
#include "ui/engine/settingsform.h"
#include "ui/worddb/wordpanel.h"

#include "engine/codetable.h"
#include "ui/common/actions.h"
#include "engine/settingsstore.h"
#include "ui/engine/settingspanel.h"
#include "engine/wavedevice.h"
#include "exercises/options.h"
#include "exercises/progression.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "ui/window/views.h"
#include "worddb/boundview.h"
#include "worddb/reftable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace {

// Fills a list as the program starts: the box's own text stays as it was,
// and no change handling runs.
void fill(QComboBox* box, const QStringList& entries)
{
    // Adding to an empty combo box makes the first entry current and replaces the text, hence the
    // copy taken before and put back after. The blocker lasts until the function returns, so it
    // covers both changes. Entries are appended, so a second call would duplicate them.
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->addItems(entries);
    box->setEditText(text);
}

// The end is included when the steps land on it: range(0, 125, 5) gives 26 entries, "0" to "125".
// The step must be positive or the loop does not advance; a start beyond the end gives an empty
// list.
QStringList range(int from, int to, int step)
{
    QStringList out;
    for (int v = from; v <= to; v += step)
        out << QString::number(v);
    return out;
}

void userCaption(MainPF& window)
{
    window.Putilisateur->setTitle(QStringLiteral("&Utilisateurs (") + window.state.currentUser + ')');
}

} // namespace

// Keeps references to the window and the panel, which must both outlive this object. The window is
// also its parent and deletes it.
Startup::Startup(MainPF& window, SettingsPanel& settingsPanel)
    : QObject(&window), m_window(window), m_settingsPanel(settingsPanel)
{
    // The slot answers through the pointer the signal carries. This works because both objects
    // live in one thread and the connection is direct: the answer is there as soon as the emission
    // returns.
    connect(&m_window, &MainPF::closeRequested, this, &Startup::Form_QueryUnload);
    connect(m_window.quitter, &QAction::triggered, this, &Startup::quitter_Click);
    connect(m_window.raz, &QAction::triggered, this, &Startup::raz_Click);
    // Activation reaches this object as an event of the window, not as a signal; eventFilter picks
    // it out.
    m_window.installEventFilter(this);
}

QString Startup::welcomeText(const QString& u)
{
    const QString crlf = QStringLiteral("\r\n");
    // The name is joined in rather than substituted for a placeholder, so a percent sign in it
    // stays as typed.
    return QStringLiteral("73 ") + u + QStringLiteral(" de F5QZX. ") + crlf +
           QStringLiteral("si vous n'etes pas ") + u + crlf +
           QStringLiteral("identifiez vous en utilisant le menu Parametre,Utilisateur,Changer ") +
           crlf +
           QStringLiteral("ce-ci à fin d'utiliser vos propres paramètres. et de ne pas modifier "
                          "les paramètres de ") +
           u + QStringLiteral(" Merci.");
}

QStringList Startup::exampleFilters()
{
    // The backslashes keep pairs of question marks out of the source, where they could be read as
    // trigraphs. The filter itself contains five question marks.
    return {
        QStringLiteral("mot like '*'"),
        QStringLiteral("mot like '*û*' or mot like '*î*'"),
        QStringLiteral("mot like '?\?\?\?\?'"),
        QStringLiteral("mot like 'ab*'"),
        QStringLiteral("mot not like '*é*' and mot not like '*è*'and mot not like '*ê*'and mot "
                       "not like '*ç*'and mot not like '*-*'and mot not like '*ë*'and mot not "
                       "like '*ï*'and mot not like '*ô*'and mot not like '*â*'and mot not like "
                       "'*î*'and mot not like '*û*'and mot not like '*à*' "),
    };
}

bool Startup::Form_Load()
{
    m_window.state.currentUser = m_window.store.lastUser();
    // The name "parametres" marks a first use, when no one has given a name yet. Cancelling the
    // question gives an empty name.
    if (m_window.state.currentUser == QLatin1String("parametres"))
        m_window.state.currentUser =
            m_window.dialogs
                .input(QStringLiteral(
                    "c'est votre première utilisation de ce programme, Entrez votre prénom on "
                    "un pseudo qui vous permetra si vous etes plusieurs utilisateurs de ce "
                    "programme de retrouver propres vos paramètres "))
                .value_or(QString());
    // An empty name is not recorded as the last user, so cancelling does not overwrite what the
    // store holds.
    if (!m_window.state.currentUser.isEmpty()) {
        userCaption(m_window);
        m_window.store.setLastUser(m_window.state.currentUser);
    }
    m_window.state.playerIdle = true;
    userCaption(m_window);
    m_window.settingsFrame->hide();
    m_window.exercisePanel->show();

    QString error;
    // Nothing after this step can do without the tables, so a failure is shown and ends start-up
    // before devices are opened or timers started.
    if (!m_window.tables().loadTables(&error)) {
        m_window.dialogs.message(error);
        return false;
    }
    // openCodeTable shows its own message, so none is added here.
    if (!openCodeTable())
        return false;
    m_window.playedWords->addItems({QStringLiteral("Cliquez sur le boutton 'T'"),
                       QStringLiteral("pour passer sur l'ecran exercice"),
                       QStringLiteral("ou 'L' pour revenir ici")});
    m_window.wordPanel->addFilters(exampleFilters());
    fillChoiceLists();
    m_window.EXO->setText(welcomeText(m_window.state.currentUser));
    m_window.settingsPanel->setChoices(Setting::Speed, range(5, 50, 1));
    // The help page is loaded when it is first shown, and the welcome sound
    // is prepared once, by the restored settings.
    setUpDevices();
    // Comes after the choice lists, the welcome text, the code table and the devices, because
    // restoring the settings also prepares the welcome sound from them.
    m_settingsPanel.restorparamuser();
    m_window.blinkTimer->start();
    m_window.churnTimer->start();
    return true;
}

// Adds to the lists and to the group numbers without clearing them first, so it is meant to run
// once per window.
void Startup::fillChoiceLists()
{
    fill(m_window.nbgroup, exercises::countChoices());
    m_window.settingsPanel->setChoices(Setting::Volume, range(0, 125, 5));
    m_window.settingsPanel->setChoices(Setting::ShortestGroup, exercises::lengthChoices());
    m_window.settingsPanel->setChoices(Setting::LongestGroup, exercises::lengthChoices());
    m_window.settingsPanel->setChoices(Setting::Port, range(1, 8, 1));
    fill(m_window.delaimot, {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("500"),
                      QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000"),
                      QStringLiteral("4000"), QStringLiteral("5000"), QStringLiteral("6000"),
                      QStringLiteral("7000"), QStringLiteral("8000"), QStringLiteral("9000"),
                      QStringLiteral("10000")});
    m_window.settingsPanel->setChoices(Setting::Frequency, range(200, 2000, 25));
    // The tenths are written with ".", the separator the reading expects.
    QStringList sup;
    // Counting in whole tenths avoids rounding and any decimal separator of the locale: 10 gives
    // "1.0", 11 gives "1.1" and 19 gives "1.9".
    for (int tenths = 10; tenths <= 19; ++tenths)
        sup << QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    // Replaces "1.0" by "1"; with 2 to 5 added, the list has 14 entries.
    sup[0] = QStringLiteral("1");
    sup << range(2, 5, 1);
    m_window.settingsPanel->setChoices(Setting::Reflection, sup);
    m_window.settingsPanel->setChoices(Setting::CorrectionDelay, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                    QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000"),
                    QStringLiteral("3000"), QStringLiteral("4000"), QStringLiteral("5000"),
                    QStringLiteral("10000")});
    m_window.settingsPanel->setChoices(Setting::ReferenceWord, {QStringLiteral("PARIS"), QStringLiteral("CODEX")});
    // The numbers go after whatever the gutter already shows, each followed by a line end.
    QString gutter = m_window.groupNumbers->toPlainText();
    for (const QString& n : exercises::gutterNumbers())
        gutter += n + '\n';
    m_window.groupNumbers->setPlainText(gutter);
    fill(m_window.PROGRESS, exercises::progressionEntries());
}

bool Startup::openCodeTable()
{
    QString error;
    // Captures error by reference, so it shows the text of whichever read has just failed. It
    // returns false so that the failing step can report and leave in one statement.
    auto unreadable = [&] {
        m_window.dialogs.message(QStringLiteral("La table des codes « ref » de la base « %1 » ne peut "
                                                "pas être lue : %2")
                                     .arg(m_window.paths.DatabaseFile, error));
        return false;
    };
    m_window.REF->setDatabase(m_window.paths.DatabaseFile);
    m_window.REF->setRecordSource(QStringLiteral("select * from ref order by car"));
    // The database and the query must both be set before this refresh, and the record count is
    // read only after it.
    if (!m_window.REF->refresh(&error))
        return unreadable();
    m_window.REF->setCaption(QString::number(m_window.REF->recordCount()));
    // The code table is read as --render reads it; REF stays the editor's view.
    std::optional<QList<CodeRow>> rows = readRefRows(m_window.paths.DatabaseFile, &error);
    if (!rows)
        return unreadable();
    // The rows are moved into the table and must not be used afterwards. Assigning here destroys
    // any earlier table, so pointers to it do not survive; on failure the earlier one stays.
    m_window.codeTable = std::make_unique<CodeTable>(std::move(*rows));
    return true;
}

void Startup::setUpDevices()
{
    const std::pair<WaveDevice*, QString> devices[] = {{m_window.qrm1, m_window.paths.QrmFile1},
                                                       {m_window.qrm2, m_window.paths.QrmFile2},
                                                       {m_window.qrm3, m_window.paths.QrmFile3},
                                                       {m_window.playerDevice, m_window.paths.SoundFile}};
    for (const auto& [device, file] : devices) {
        // The name must be set before open(), which takes no file of its own.
        device->setFileName(file);
        device->open();
    }
}

// Runs on each activation of the window, not just the first, so it also follows every return from
// another program.
void Startup::Form_Activate()
{
    m_window.tables().refreshOnActivate();
}

// While the settings frame is shown the close is cancelled without calling mayQuit, so no question
// is asked in vain. When the close is allowed, exit(0) ends the event loop and main goes on to
// settle the grading and sync the store.
void Startup::Form_QueryUnload(bool* cancel)
{
    *cancel = MainPF::isShown(m_window.settingsFrame) || !mayQuit();
    if (!*cancel)
        QApplication::exit(0);
}

// Asks mayQuit just as closing the window does, but does not depend on whether the settings frame
// is shown.
void Startup::quitter_Click()
{
    if (mayQuit())
        QApplication::exit(0);
}

void Startup::raz_Click()
{
    // Ctrl+Z is the undo key elsewhere: nothing is deleted without a "Oui".
    if (!m_window.dialogs.confirm(
            QStringLiteral("Les paramètres de tous les utilisateurs de ce poste vont être "
                           "effacés\u00A0: les noms, les indicatifs, les vitesses, les tonalités, "
                           "les progressions, les couleurs et les autres réglages de chacun. "
                           "L'historique des copies et les tables de mots restent. Le programme "
                           "se ferme ensuite.\n\nEffacer les paramètres de tous les utilisateurs "
                           "et quitter\u00A0?"),
            QStringLiteral("Quitter + R.A.Z Paramètres")))
        return;
    // Clearing comes before the exit request, so the sync that main makes after the event loop
    // covers it.
    m_window.store.deleteAll();
    QApplication::exit(0);
}

bool Startup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::WindowActivate)
        Form_Activate();
    // The base class returns false, so the event is only observed and the window still handles its
    // own activation.
    return QObject::eventFilter(watched, event);
}
