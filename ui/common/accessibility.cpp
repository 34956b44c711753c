/*
 * Gives windows the names, descriptions and label buddies that a screen reader uses.
 * nameControls() works through a window in passes whose order matters: labels name their buddies,
 * captions and tool tips fill the gaps, combo boxes hand their name to their inner text box and
 * popup list, and finally labels without a buddy are matched to controls by name. nameMainWindow()
 * applies a fixed table first, then runs those passes. An application-wide event filter repeats
 * them whenever a top-level window is shown, so they set names and descriptions only where there
 * are none.
 */
#include "ui/common/accessibility.h"

#include "ui/common/mainpf.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

// Takes out the mnemonic marks first, then tidies the spaces and the colon: "&Mot  suivant :"
// gives "Mot suivant". An '&' that ends the caption marks nothing and is kept.
QString spokenCaption(const QString& caption)
{
    QString s;
    s.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            s += caption[++i]; // "&&" is one '&', "&F" is F
            continue;
        }
        s += caption[i];
    }
    // simplified() removes the outer spaces, so a closing colon is now the last character. Only
    // one colon is cut, and trimmed() then drops the space French puts before it.
    s = s.simplified();
    if (s.endsWith(u':'))
        s = s.chopped(1).trimmed();
    return s;
}

namespace {

QString labelOf(QWidget* window, const QWidget* control)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == control)
            return spokenCaption(label->text());
    return {};
}

} // namespace

void nameControls(QWidget* window)
{
    if (!window)
        return;
    // Labels first: a control is best named by what its label says.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        // When several labels share a buddy, the first with a non-empty text names it; the later
        // ones find the name taken.
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(spokenCaption(label->text()));
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Comes before the check below so that boxes already named get it too. By default these
        // boxes take Tab as text, which would hold a keyboard user inside.
        if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setTabChangesFocus(true);
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            rich->setTabChangesFocus(true);
        // Keeps the names set by hand, by a label or by an earlier run. A label needs none, as its
        // own text is read.
        if (!w->accessibleName().isEmpty() || qobject_cast<QLabel*>(w))
            continue;
        QString name;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            name = spokenCaption(button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            name = spokenCaption(box->title());
        // The tool tip names only what can take the focus, so plain containers do not gain a name
        // from it.
        if (name.isEmpty() && w->focusPolicy() != Qt::NoFocus)
            name = spokenCaption(w->toolTip());
        if (!name.isEmpty())
            w->setAccessibleName(name);
        // A tool tip that already served as the name is not said twice: a captionless button with
        // the tip "Jouer" is named "Jouer" and gets no description, while a button "X" with the
        // tip "Fermer" gets both.
        if (w->accessibleDescription().isEmpty() && !w->toolTip().isEmpty() &&
            spokenCaption(w->toolTip()) != w->accessibleName())
            w->setAccessibleDescription(w->toolTip());
    }
    // An editable list's text box is the list for a screen reader.
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (QLineEdit* edit = box->lineEdit(); edit && edit->accessibleName().isEmpty()) {
            // Needs the passes above, which may just have named the box itself.
            const QString name = box->accessibleName().isEmpty() ? labelOf(window, box) : box->accessibleName();
            if (!name.isEmpty())
                edit->setAccessibleName(name);
        }
    // The open list of a list box says whose list it is.
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        QString name = box->lineEdit() ? box->lineEdit()->accessibleName() : box->accessibleName();
        if (name.isEmpty())
            name = labelOf(window, box);
        if (!name.isEmpty() && box->view() && box->view()->accessibleName().isEmpty())
            box->view()->setAccessibleName(name);
    }
    // A label that says a control's name is that control's label.
    QHash<QString, QWidget*> byName;
    // Keys are lower case so that case does not hinder a match. Of two controls with the same
    // name, the one inserted last is kept.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(w) && !w->accessibleName().isEmpty())
            byName.insert(w->accessibleName().toLower(), w);
    // A label "Volume :" looks up "volume" and takes the control named "Volume". A label without
    // text finds nothing, since empty names were left out of the table.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->buddy())
            if (QWidget* w = byName.value(spokenCaption(label->text()).toLower()))
                label->setBuddy(w);
}

namespace {

// One row of the table below. A null description or label leaves that part of the control as it
// is.
struct Naming
{
    const char* control; // documented name
    const char* name;
    const char* description; // for a caption too short to say what it does
    const char* label;       // documented name of the label that names it
};

// The main window's controls whose caption or label does not say enough.
const Naming kMainWindow[] = {
    {"TABLES", "Sélection Table", nullptr, "Label26"},
    {"REQ", "Requête sur les mots de la table", nullptr, "Label31"},
    {"PROGRESS", "Barre de progression", nullptr, "Label33"},
    {"Text1", "Numéros des groupes", nullptr, nullptr},
    {"EXO", "Texte de l'exercice", "Tabulation passe au contrôle suivant, Ctrl+Tabulation insère une tabulation.", nullptr},
    {"List1", "Mots joués en boucle", nullptr, nullptr},
    {"File1", "Fichiers texte du dossier des textes", nullptr, nullptr},
    {"Web", "Aide", nullptr, nullptr},
    {"nbgroup", "Nombre de groupes ou mots dans les exercices", nullptr, "Label37"},
    {"renfor", "Caractère renforcé", nullptr, "Label27"},
    {"delaimot", "Délai en Ms entre les mots en boucle", nullptr, "Label13"},
    {"Text17", "Saisie pour les mots au clavier", nullptr, "Label34"},
    {"Command12", "X", "Mot au clavier suivant", nullptr},
    {"Command13", "E", "Édition de la table courante dans la grille", nullptr},
    {"cls", "cls", "Efface le texte de l'exercice", nullptr},
    {"Check1", "Cache", "Cache le texte ou affiche l'aide en ou hors ligne", nullptr},
    {"Picture1", "Association", nullptr, nullptr},
    {"VITESSE", "Vitesse", nullptr, nullptr},
    {"FRE", "Fréquence", nullptr, nullptr},
    {"VOL", "Volume", nullptr, nullptr},
    {"MOT", "Mot de Référence", nullptr, nullptr},
    {"SUP", "Coefficient multiplicateur de temps de réflexion supplémentaire", nullptr, nullptr},
    {"NCOM", "Numéro du port COM", nullptr, nullptr},
    {"FLANCS", "Flancs (ms)", nullptr, nullptr},
    {"BRUIT", "Bruit S/B (dB)", nullptr, nullptr},
    {"NIVEAU1", "Niveau QRM 1 (%)", nullptr, nullptr},
    {"NIVEAU2", "Niveau QRM 2 (%)", nullptr, nullptr},
    {"NIVEAU3", "Niveau QRM 3 (%)", nullptr, nullptr},
    {"NT", "Nombre de traits", nullptr, nullptr},
    {"VT", "Traits en points", nullptr, nullptr},
    {"NP", "Nombre de points", nullptr, nullptr},
    {"VP", "Points en points", nullptr, nullptr},
    {"ES", "Nombre d'espaces entre signes", nullptr, nullptr},
    {"VS", "Espaces entre signes en points", nullptr, nullptr},
    {"EL", "Nombre d'espaces entre lettres", nullptr, nullptr},
    {"VL", "Espaces entre lettres en points", nullptr, nullptr},
    {"EM", "Nombre d'espaces entre mots", nullptr, nullptr},
    {"VM", "Espaces entre mots en points", nullptr, nullptr},
    {"TT", "Total en points", nullptr, nullptr},
    {"MS", "Message du calcul", nullptr, nullptr},
    {"VEFFECTIVE", "Vitesse effective", nullptr, nullptr},
    {"Command5", "Paramètres handicapé", "Valide les paramètres pour les personnes handicapées", nullptr},
    {"Text13", "Résumé pour les personnes handicapées", nullptr, nullptr},
};

} // namespace

// The controls must be registered under their documented names before this call, because a row
// whose control is not found is passed over silently.
void nameMainWindow(MainPF& window)
{
    for (const Naming& n : kMainWindow) {
        auto* w = qobject_cast<QWidget*>(window.control(n.control));
        if (!w)
            continue; // a panel that is not built in this window
        // Replaces any name the control already has, unlike nameControls().
        w->setAccessibleName(QString::fromUtf8(n.name));
        if (n.description)
            w->setAccessibleDescription(QString::fromUtf8(n.description));
        if (n.label)
            if (auto* label = qobject_cast<QLabel*>(window.control(n.label)))
                label->setBuddy(w);
    }
    // Runs last so that it finds the table's names in place and keeps them.
    nameControls(&window);
}

// Needs the QApplication to exist, which also owns the filter. One call is enough: each further
// call would add another filter and repeat the naming at every show.
void AccessibleNaming::install()
{
    qApp->installEventFilter(new AccessibleNaming(qApp));
}

// Being installed on the application, it sees the events of other objects before they do, so a
// window is named before its own show handler runs.
bool AccessibleNaming::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Every show: a window may have built controls since the last one.
        if (w->isWindow())
            nameControls(w);
    }
    // The event is only watched; returning true would keep it from the window.
    return false;
}

} // namespace ui
