/*
 * Switches the main window between its exercise, word list, cache and file views, shows the help
 * pages and applies the user's colours. The views share the cache check box: changing it runs
 * cacheToggled at once, which shows and hides widgets itself, so where a view calls setChecked
 * among its own steps matters. The colour handlers share m_dialogColor, which chooseColor updates
 * before it is painted and saved.
 */
#include "shell/ui/views.h"

#include "engine/settings.h"
#include "exercises/randomsource.h"
#include "shell/ui/about.h"
#include "shell/ui/colors.h"
#include "shell/notices.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/appstate.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Works on a copy of the widget's palette, so the colours of its other roles are kept.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = widget->palette();
    p.setColor(role, c);
    widget->setPalette(p);
}

} // namespace

Views::Views(MainPF& window) : QObject(&window), w(window)
{
    // Each view has a button and a menu action leading to the same method, so both behave alike.
    connect(w.exerciseViewButton, &QPushButton::clicked, this, &Views::showExerciseView);
    connect(w.AfExercices, &QAction::triggered, this, &Views::showExerciseView);
    connect(w.listViewButton, &QPushButton::clicked, this, &Views::showListView);
    connect(w.aflistmot, &QAction::triggered, this, &Views::showListView);
    connect(w.cacheViewButton, &QPushButton::clicked, this, &Views::showCacheView);
    connect(w.afcache, &QAction::triggered, this, &Views::showCacheView);
    connect(w.fileViewButton, &QPushButton::clicked, this, &Views::showFileView);
    connect(w.affichiers, &QAction::triggered, this, &Views::showFileView);
    // The handler runs whenever the value changes, by the user or by code.
    connect(w.cacheCheck, &QCheckBox::toggled, this, &Views::cacheToggled);
    connect(w.cls, &QPushButton::clicked, this, &Views::cls_Click);
    connect(w.EXO, &ExerciseTextBox::doubleClicked, this, &Views::EXO_DblClick);
    connect(&w, &MainPF::doubleClickedFrame2, this, &Views::exercisePanelDoubleClicked);
    connect(&w, &MainPF::doubleClickedText1, this, &Views::groupNumbersDoubleClicked);
    connect(w.Aide, &QAction::triggered, this, &Views::Aide_Click);
    connect(w.apropos, &QAction::triggered, this, &Views::apropos_Click);
    connect(w.associationButton, &QToolButton::clicked, this, &Views::showAssociationPage);
    connect(w.churnTimer, &QTimer::timeout, this, [this] { w.random.churn(); });
    connect(&w, &MainPF::backgroundMouseMoved, this, [this] { w.random.churn(); });
}

// toggled is emitted only on a real change: setting the value the box already has runs no handler
// and saves nothing.
void Views::setChecked(bool cache)
{
    w.cacheCheck->setChecked(cache);
}

// The box may be cleared last here, since what cacheToggled then shows and hides agrees with this
// view.
void Views::showExerciseView()
{
    w.EXO->show();
    w.groupNumbers->show();
    w.fileList->hide();
    w.Web->hide();
    w.playedWords->hide();
    setChecked(false);
}

void Views::showListView()
{
    // This must come first: when the cache view is left, cacheToggled shows the exercise text and
    // the group numbers again, and the lines below hide them. Done last, it would leave both
    // beside the word list.
    setChecked(false);
    w.EXO->hide();
    w.groupNumbers->hide();
    w.fileList->hide();
    w.Web->hide();
    w.playedWords->show();
}

void Views::showCacheView()
{
    w.EXO->hide();
    w.groupNumbers->hide();
    w.fileList->hide();
    w.Web->show();
    w.playedWords->hide();
    // On a real change the handler also hides the current word and loads the help page. If the box
    // was already checked, the browser keeps the page it has.
    setChecked(true);
}

void Views::showFileView()
{
    // The folder is read again on each entry, so files added or removed meanwhile are taken into
    // account.
    fillFileList();
    w.EXO->hide();
    w.groupNumbers->hide();
    w.fileList->show();
    w.Web->hide();
    w.playedWords->hide();
    setChecked(false);
}

void Views::fillFileList()
{
    // addItems appends, so without this each visit would list the files once more.
    w.fileList->clear();
    // A missing text folder simply shows an empty list.
    const QDir folder(w.paths.textFolder());
    w.fileList->addItems(folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name));
}

// Also the place where the current word is hidden and shown; the view methods leave it to this
// handler.
void Views::cacheToggled()
{
    if (w.cacheCheck->isChecked()) {
        w.EXO->hide();
        w.currentWord->hide();
        w.groupNumbers->hide();
        w.playedWords->hide();
        w.Web->show();
        navigateToHelp();
    } else {
        w.EXO->show();
        w.currentWord->show();
        w.groupNumbers->show();
        w.Web->hide();
    }
    // Saved for changes made by code too, so switching views can also change the stored value.
    w.store.save(w.state.currentUser, QStringLiteral("cache"),
                 w.cacheCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A missing page gives a short notice naming the path instead of an empty browser. The path is
// escaped because it goes into HTML, where a folder name with "&" or "<" would be read as markup.
void Views::navigateToHelp()
{
    if (QFileInfo::exists(w.paths.HelpPage)) {
        w.Web->setSource(QUrl::fromLocalFile(w.paths.HelpPage));
        return;
    }
    w.Web->setHtml(QStringLiteral("<p>La page d'aide « %1 » est introuvable.</p>")
                       .arg(w.paths.HelpPage.toHtmlEscaped()));
}

void Views::Aide_Click()
{
    // Flipping the box is enough: cacheToggled does the showing, the hiding and the loading, so a
    // second use of the command closes the help.
    w.cacheCheck->setChecked(!w.cacheCheck->isChecked());
}

void Views::apropos_Click()
{
    // Built on first use and kept for later calls.
    if (!m_about)
        m_about = new frmAbout(w.dialogs, &w);
    // Makes it a window of its own rather than a widget inside the main one. Changing the flag
    // hides a widget, so show must follow.
    m_about->setWindowFlag(Qt::Window);
    m_about->show();
    m_about->raise();
}

// The browser goes to the page without being shown: it is seen in the cache view.
void Views::showAssociationPage()
{
    const QString page = QString::fromUtf8(notices::AssociationPage);
    // A page given as "a.html#b" is split into the file "a.html" and the fragment "b";
    // fromLocalFile would take the "#" as part of the file name. With no "#", indexOf gives -1 and
    // left(-1) returns the whole string.
    const qsizetype hash = page.indexOf('#');
    QUrl url = QUrl::fromLocalFile(w.paths.AppFolder + '/' + page.left(hash));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    w.Web->setSource(url);
}

void Views::cls_Click()
{
    w.EXO->setText(QString());
}

// A cancelled dialog leaves its colour as it was, and that colour is used.
QColor Views::chooseColor()
{
    // One colour serves all three double-click handlers, so the dialog opens on the last one
    // chosen, whichever part of the window it was for.
    if (const auto chosen = w.dialogs.chooseColor(m_dialogColor))
        m_dialogColor = *chosen;
    return m_dialogColor;
}

void Views::exercisePanelDoubleClicked()
{
    // The result is not needed here: F2ch reads m_dialogColor, which is why the choice has to come
    // first.
    chooseColor();
    w.store.save(w.state.currentUser, QStringLiteral("color1"), colorToStored(m_dialogColor));
    F2ch();
}

void Views::EXO_DblClick()
{
    // The colour is chosen in the argument, so m_dialogColor is up to date when it is saved below.
    // False leaves the two lists as they are.
    applyTextBackground(chooseColor(), false);
    w.store.save(w.state.currentUser, QStringLiteral("color2"), colorToStored(m_dialogColor));
}

void Views::groupNumbersDoubleClicked()
{
    applyTextColor(chooseColor(), false);
    w.store.save(w.state.currentUser, QStringLiteral("color3"), colorToStored(m_dialogColor));
}

void Views::F2ch()
{
    const QColor c = m_dialogColor;
    const QList<QWidget*> targets = {w.exercisePanel,  w.tableLabel, w.progressionLabel, w.callsignLabel, w.currentWord,
                                     w.groupCountLabel, w.filterLabel, w.wordDelayLabel, w.countLabel, w.keyboardWordLabel,
                                     w.qrm1Check,      w.qrm2Check,      w.qrm3Check,      w.reinforcedLabel, w.cacheCheck,
                                     w.Fcorrection, w.debfin};
    // The panel paints itself; the controls on it show its colour through.
    w.exercisePanel->setAutoFillBackground(true);
    for (QWidget* t : targets)
        paint(t, QPalette::Window, c);
    // Keep the captions readable on a dark panel.
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    const QColor text = luma < 128 ? Qt::white : Qt::black;
    for (QWidget* t : targets)
        if (t != w.exercisePanel)
            paint(t, QPalette::WindowText, text);
}

// The exercise text and the group numbers are always painted together; withLists adds the played
// words and the file list. The role decides whether the background (Base) or the letters (Text)
// change.
void Views::paintTextBoxes(QPalette::ColorRole role, const QColor& c, bool withLists)
{
    QList<QWidget*> boxes = {w.EXO, w.groupNumbers};
    if (withLists)
        boxes << w.playedWords << w.fileList;
    for (QWidget* box : boxes)
        paint(box, role, c);
}

void Views::applyTextBackground(const QColor& c, bool withLists)
{
    paintTextBoxes(QPalette::Base, c, withLists);
}

void Views::applyTextColor(const QColor& c, bool withLists)
{
    paintTextBoxes(QPalette::Text, c, withLists);
}
