/*
 * Ties the program's controls to their documented names and moves settings between those controls
 * and Settings. namedControls() lists the fixed controls followed by those added at run time, and
 * applyControlNames() turns that list into object names and the map that control() searches.
 * shownSettings() and showSetting() go through the same map, so the controls have to be registered
 * before either is used. A control's widget class decides how its value is read or written.
 */
#include "ui/common/mainpf.h"

#include "engine/numeric.h"
#include "engine/settings.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/transportbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// Records the meta-object of the pointer's declared type, not of the object's actual class. The
// name is kept as a bare pointer, so it must outlive the entry; the literals below do.
template <typename T> MainPF::NamedControl named(const char* name, T* control)
{
    return {name, control, &T::staticMetaObject};
}

} // namespace

// The documented name of every control, in one place: each becomes the
// control's objectName, by which the program's texts and the tests find it.
QList<MainPF::NamedControl> MainPF::namedControls()
{
    // Built afresh from the member pointers at each call, so the controls must have been created
    // by then: applyControlNames() uses every entry without a null check. The added controls come
    // last.
    return QList<NamedControl>{
        named("MainPF", static_cast<QMainWindow*>(this)),
        named("PLAYER", playerDevice),
        named("qrm1", qrm1),
        named("qrm2", qrm2),
        named("qrm3", qrm3),
        named("playerc", correctionPlayer),
        named("decompte", countdownPlayer),
        named("Timer1", blinkTimer),
        named("Timer2", churnTimer),
        named("Timer3", searchWatchdog),
        named("Timer4", nextWordTimer),
        named("Timer5", correctionTimer),
        named("fichier", fichier),
        named("ouvrir", ouvrir),
        named("createtable", createtable),
        named("edittablcourante", edittablcourante),
        named("importmot1", importmot1),
        named("exportmot", exportmot),
        named("videtable", videtable),
        named("supprimetable", supprimetable),
        named("quitter", quitter),
        named("raz", raz),
        named("affff", displayMenu),
        named("AfExercices", AfExercices),
        named("aflistmot", aflistmot),
        named("afcache", afcache),
        named("affichiers", affichiers),
        named("fenreq", fenreq),
        named("fencla", fencla),
        named("fentable", fentable),
        named("Exercices", Exercices),
        named("ajout", ajout),
        named("motenboucle", motenboucle),
        named("motclavier", motclavier),
        named("musique", musique),
        named("Préparer", Preparer),
        named("jouer", jouer),
        named("pstop", pstop),
        named("pause", pause),
        named("outils", outils),
        named("textengroupe", textengroupe),
        named("racc", racc),
        named("inversion", inversion),
        named("doubleespace", doubleespace),
        named("Corrections", Corrections),
        named("cjouer", cjouer),
        named("cpause", cpause),
        named("cstop", cstop),
        named("Paramètres", Parametres),
        named("reglager", reglager),
        named("utilchanger", utilchanger),
        named("intero", helpMenu),
        named("apropos", apropos),
        named("Aide", Aide),
        named("Frame2", exercisePanel),
        named("Label33", progressionLabel),
        named("PROGRESS", PROGRESS),
        named("Text1", groupNumbers),
        named("EXO", EXO),
        named("List1", playedWords),
        named("File1", fileList),
        named("Web", Web),
        named("Label37", groupCountLabel),
        named("nbgroup", nbgroup),
        named("Label27", reinforcedLabel),
        named("renfor", renfor),
        named("Label13", wordDelayLabel),
        named("delaimot", delaimot),
        named("Label34", keyboardWordLabel),
        named("Text17", keyboardAnswer),
        named("Command12", nextWordButton),
        named("Check1", cacheCheck),
        named("Fcorrection", Fcorrection),
        named("debfin", debfin),
        named("Text14", currentWord),
        named("Label24", callsignLabel),
        named("Picture1", associationButton),
        named("Command1", prepareButton),
        named("PLAYER", PLAYER),
        named("TRB", TRB),
        named("Command14", exerciseViewButton),
        named("Command11", listViewButton),
        named("Command15", cacheViewButton),
        named("Command16", fileViewButton),
        named("Command17", sqlButton),
        named("Command18", keyboardButton),
        named("cls", cls),
        named("ANNONCES", announceCheck),
        named("CONTRASTE", contrastCheck),
        named("menutable", menutable),
        named("Putilisateur", Putilisateur)
           } +
           m_addedControls;
}

// Registers a control at once, with no need to run applyControlNames() again. A name already in
// the map now leads to the new object.
void MainPF::addNamedControl(const NamedControl& c)
{
    const QString name = QString::fromUtf8(c.name);
    c.object->setObjectName(name);
    m_controls.insert(name, c.object);
    m_addedNames.push_back(c.name);
    // The entry's name points into m_addedNames rather than at the caller's string, so that list
    // must keep its strings as long as m_addedControls is in use.
    m_addedControls << NamedControl{m_addedNames.back().constData(), c.object, c.type};
}

// Where a name occurs twice, the later entry replaces the earlier one in the map, though both
// objects carry the name. Added controls therefore win over the fixed ones here as well.
void MainPF::applyControlNames()
{
    for (const NamedControl& c : namedControls()) {
        const QString name = QString::fromUtf8(c.name);
        c.object->setObjectName(name);
        // PLAYER names the device and its bar: the settings want neither.
        m_controls.insert(name, c.object);
    }
}

void MainPF::addNamedControls(const QList<NamedControl>& controls)
{
    for (const NamedControl& c : controls)
        addNamedControl(c);
}

// Gives null for a name that is not registered. Names such as "Préparer" are not plain ASCII, so
// they are decoded as UTF-8 here just as when they were stored.
QObject* MainPF::control(const char* name) const
{
    return m_controls.value(QString::fromUtf8(name));
}

// Reads what the controls show at this moment, not what is stored. A field without a control, or
// whose control is missing or of another class, is not set and stays as a new Settings has it.
Settings MainPF::shownSettings() const
{
    Settings s;
    for (const settings::Field& f : settings::fields()) {
        if (!f.control)
            continue;
        const QObject* o = control(f.control);
        // The casts accept null, so a control that is not registered falls through all three
        // branches.
        if (auto* box = qobject_cast<const QComboBox*>(o))
            s.set(f.key, box->currentText());
        else if (auto* line = qobject_cast<const QLineEdit*>(o))
            s.set(f.key, line->text());
        else if (auto* check = qobject_cast<const QCheckBox*>(o))
            s.set(f.key, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return s;
}

// The reverse of shownSettings() for one field. Changing the control sends its usual signals, so
// handlers connected to it run as they would for a change by the user.
void MainPF::showSetting(const char* key, const QString& text)
{
    const settings::Field* f = settings::find(QString::fromLatin1(key));
    // An unknown key, or a field without a control, is a programming error, and qFatal() ends the
    // program. A control that is merely not registered is ignored below.
    if (!f || !f->control)
        qFatal("setting \"%s\" has no control", key);
    QObject* o = control(f->control);
    // setEditText() acts only on an editable combo box; on a fixed list it changes nothing.
    if (auto* box = qobject_cast<QComboBox*>(o))
        box->setEditText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(o))
        line->setText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(o))
        check->setChecked(readWhole(text) == 1);
}
