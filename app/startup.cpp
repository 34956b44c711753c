#include "app/startup.h"

#include "engine/codetable.h"
#include "shell/ui/actions.h"
#include "engine/settings.h"
#include "engine/ui/settingspanel.h"
#include "engine/wavedevice.h"
#include "exercises/options.h"
#include "exercises/progression.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/appstate.h"
#include "shell/ui/views.h"
#include "worddb/boundview.h"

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
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->addItems(entries);
    box->setEditText(text);
}

QStringList range(int from, int to, int step)
{
    QStringList out;
    for (int v = from; v <= to; v += step)
        out << QString::number(v);
    return out;
}

void userCaption(MainPF& w)
{
    w.Putilisateur->setTitle(QStringLiteral("Utilisateurs (") + w.state.currentUser + ')');
}

} // namespace

Startup::Startup(MainPF& window, SettingsPanel& settingsPanel)
    : QObject(&window), w(window), m_settingsPanel(settingsPanel)
{
    connect(&w, &MainPF::closeRequested, this, &Startup::Form_QueryUnload);
    connect(w.quitter, &QAction::triggered, this, &Startup::quitter_Click);
    connect(w.raz, &QAction::triggered, this, &Startup::raz_Click);
    w.installEventFilter(this);
}

QString Startup::welcomeText(const QString& u)
{
    const QString crlf = QStringLiteral("\r\n");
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
    w.state.currentUser = w.store.lastUser();
    if (w.state.currentUser == QLatin1String("parametres"))
        w.state.currentUser =
            w.dialogs
                .input(QStringLiteral(
                    "c'est votre première utilisation de ce programme, Entrez votre prénom on "
                    "un pseudo qui vous permetra si vous etes plusieurs utilisateurs de ce "
                    "programme de retrouver propres vos paramètres "))
                .value_or(QString());
    if (!w.state.currentUser.isEmpty()) {
        userCaption(w);
        w.store.setLastUser(w.state.currentUser);
    }
    w.state.playerIdle = true;
    userCaption(w);
    w.settingsFrame->hide();
    w.exercisePanel->show();

    QString error;
    if (!w.tables->loadTables(&error)) {
        w.dialogs.message(error);
        return false;
    }
    if (!openCodeTable())
        return false;
    w.playedWords->addItems({QStringLiteral("Cliquez sur le boutton 'T'"),
                       QStringLiteral("pour passer sur l'ecran exercice"),
                       QStringLiteral("ou 'L' pour revenir ici")});
    fill(w.REQ, exampleFilters());
    fillChoiceLists();
    w.EXO->setText(welcomeText(w.state.currentUser));
    fill(w.VITESSE, range(5, 50, 1));
    w.views->navigateToHelp();
    setUpDevices();
    m_settingsPanel.restorparamuser();
    if (w.sound)
        w.sound->prepareSound();
    w.blinkTimer->start();
    w.churnTimer->start();
    return true;
}

void Startup::fillChoiceLists()
{
    fill(w.nbgroup, exercises::countChoices());
    fill(w.VOL, range(0, 125, 5));
    fill(w.GRMIN, exercises::lengthChoices());
    fill(w.GRMAX, exercises::lengthChoices());
    fill(w.NCOM, range(1, 8, 1));
    fill(w.delaimot, {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("500"),
                      QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000"),
                      QStringLiteral("4000"), QStringLiteral("5000"), QStringLiteral("6000"),
                      QStringLiteral("7000"), QStringLiteral("8000"), QStringLiteral("9000"),
                      QStringLiteral("10000")});
    fill(w.FRE, range(200, 2000, 25));
    // The tenths are written with ".", the separator the reading expects.
    QStringList sup;
    for (int tenths = 10; tenths <= 19; ++tenths)
        sup << QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    sup[0] = QStringLiteral("1");
    sup << range(2, 5, 1);
    fill(w.SUP, sup);
    fill(w.cdelai, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                    QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000"),
                    QStringLiteral("3000"), QStringLiteral("4000"), QStringLiteral("5000"),
                    QStringLiteral("10000")});
    fill(w.MOT, {QStringLiteral("PARIS"), QStringLiteral("CODEX")});
    QString gutter = w.groupNumbers->toPlainText();
    for (const QString& n : exercises::gutterNumbers())
        gutter += n + '\n';
    w.groupNumbers->setPlainText(gutter);
    fill(w.PROGRESS, exercises::progressionEntries());
}

bool Startup::openCodeTable()
{
    QString error;
    w.REF->setDatabase(w.paths.DatabaseFile);
    w.REF->setRecordSource(QStringLiteral("select * from ref order by car"));
    if (!w.REF->refresh(&error)) {
        w.dialogs.message(QStringLiteral("La table des codes « ref » de la base « %1 » ne peut "
                                         "pas être lue : %2")
                              .arg(w.paths.DatabaseFile, error));
        return false;
    }
    w.REF->setCaption(QString::number(w.REF->recordCount()));
    QList<CodeRow> rows;
    for (w.REF->moveFirst(); !w.REF->eof(); w.REF->moveNext())
        rows.append({w.REF->value(QStringLiteral("car")), w.REF->value(QStringLiteral("cw")),
                     w.REF->value(QStringLiteral("wav"))});
    w.REF->moveFirst();
    w.codeTable = std::make_unique<CodeTable>(rows);
    return true;
}

void Startup::setUpDevices()
{
    const std::pair<WaveDevice*, QString> devices[] = {{w.qrm1, w.paths.QrmFile1},
                                                       {w.qrm2, w.paths.QrmFile2},
                                                       {w.qrm3, w.paths.QrmFile3},
                                                       {w.playerDevice, w.paths.SoundFile}};
    for (const auto& [device, file] : devices) {
        device->setFileName(file);
        device->open();
    }
}

void Startup::Form_Activate()
{
    if (w.tables)
        w.tables->refreshOnActivate();
}

void Startup::Form_QueryUnload(bool* cancel)
{
    *cancel = MainPF::isShown(w.settingsFrame);
    if (!*cancel)
        QApplication::exit(0);
}

void Startup::quitter_Click()
{
    QApplication::exit(0);
}

void Startup::raz_Click()
{
    w.store.deleteAll();
    QApplication::exit(0);
}

bool Startup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &w && event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QObject::eventFilter(watched, event);
}
