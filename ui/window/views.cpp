/*
 * Decides which panes of the main window are visible, and carries out its colour and help
 * commands. The constructor wires buttons, menu actions and double clicks to slots, so a view's
 * button and its menu action end in the same method. The view methods show and hide widgets
 * directly, but a change of cacheCheck also runs cacheToggled, which shows and hides some of the
 * same widgets, so the order of the two matters. Colours pass through m_dialogColor: a choice is
 * kept there, painted onto the widgets and stored for the current user.
 */
#include "ui/window/views.h"

#include "ui/engine/interferencebox.h"
#include "ui/worddb/wordpanel.h"
#include "engine/settingsstore.h"
#include "exercises/randomsource.h"
#include "ui/window/about.h"
#include "ui/window/textfiles.h"
#include "ui/common/colors.h"
#include "shell/notices.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/contrast.h"
#include "ui/common/mainpf.h"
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

// Works on a copy of the widget's own palette, so the roles set by earlier calls are kept: a text
// box can get its background in one call and its text colour in another.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = widget->palette();
    p.setColor(role, c);
    widget->setPalette(p);
}

} // namespace

Views::Views(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.exerciseViewButton, &QPushButton::clicked, this, &Views::showExerciseView);
    connect(m_window.AfExercices, &QAction::triggered, this, &Views::showExerciseView);
    connect(m_window.listViewButton, &QPushButton::clicked, this, &Views::showListView);
    connect(m_window.aflistmot, &QAction::triggered, this, &Views::showListView);
    connect(m_window.cacheViewButton, &QPushButton::clicked, this, &Views::showCacheView);
    connect(m_window.afcache, &QAction::triggered, this, &Views::showCacheView);
    connect(m_window.fileViewButton, &QPushButton::clicked, this, &Views::showFileView);
    connect(m_window.affichiers, &QAction::triggered, this, &Views::showFileView);
    // The handler runs whenever the value changes, by the user or by code.
    connect(m_window.cacheCheck, &QCheckBox::toggled, this, &Views::cacheToggled);
    connect(m_window.cls, &QPushButton::clicked, this, &Views::cls_Click);
    connect(m_window.EXO, &ExerciseTextBox::doubleClicked, this, &Views::EXO_DblClick);
    connect(&m_window, &MainPF::doubleClickedFrame2, this, &Views::exercisePanelDoubleClicked);
    connect(&m_window, &MainPF::doubleClickedText1, this, &Views::groupNumbersDoubleClicked);
    // The colours that a double click chooses, from the keyboard too.
    m_window.displayMenu->addSeparator();
    const struct
    {
        const char* name;
        const char* caption;
        void (Views::*choose)();
    } colours[] = {
        {"couleurfond", "Couleur du &fond de la fenêtre…", &Views::exercisePanelDoubleClicked},
        {"couleurtexte", "Couleur du fond du te&xte…", &Views::EXO_DblClick},
        {"couleurcar", "Couleur des &caractères…", &Views::groupNumbersDoubleClicked},
    };
    for (const auto& c : colours) {
        QAction* a = m_window.displayMenu->addAction(QString::fromUtf8(c.caption));
        m_window.addNamedControl(c.name, a);
        connect(a, &QAction::triggered, this, c.choose);
    }
    connect(m_window.Aide, &QAction::triggered, this, &Views::Aide_Click);
    connect(m_window.apropos, &QAction::triggered, this, &Views::apropos_Click);
    connect(m_window.associationButton, &QToolButton::clicked, this, &Views::showAssociationPage);
    connect(m_window.churnTimer, &QTimer::timeout, this, [this] { m_window.random.churn(); });
    connect(&m_window, &MainPF::backgroundMouseMoved, this, [this] { m_window.random.churn(); });
}

// Setting the box to the value it already has emits no toggled signal, so cacheToggled runs from
// here when the state really changes.
void Views::setChecked(bool cache)
{
    m_window.cacheCheck->setChecked(cache);
}

void Views::showExerciseView()
{
    m_window.EXO->show();
    m_window.groupNumbers->show();
    m_window.fileList->hide();
    m_window.Web->hide();
    m_window.playedWords->hide();
    setChecked(false);
}

void Views::showListView()
{
    // Has to come first: clearing a ticked box runs cacheToggled, which shows EXO and
    // groupNumbers. The hide calls below then take them away; in the other order both would stay
    // visible beside the word list.
    setChecked(false);
    m_window.EXO->hide();
    m_window.groupNumbers->hide();
    m_window.fileList->hide();
    m_window.Web->hide();
    m_window.playedWords->show();
}

void Views::showCacheView()
{
    m_window.EXO->hide();
    m_window.groupNumbers->hide();
    m_window.fileList->hide();
    m_window.Web->show();
    m_window.playedWords->hide();
    // Ticking the box runs cacheToggled, which also hides currentWord and loads the help page. If
    // the box is ticked already, the handler does not run and the browser stays on its page.
    setChecked(true);
}

void Views::showFileView()
{
    fillFileList();
    m_window.EXO->hide();
    m_window.groupNumbers->hide();
    m_window.fileList->show();
    m_window.Web->hide();
    m_window.playedWords->hide();
    setChecked(false);
}

void Views::fillFileList()
{
    m_window.fileList->clear();
    // A missing text folder simply shows an empty list.
    const QDir folder(m_window.paths.textFolder());
    m_window.fileList->addItems(folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name));
}

void Views::cacheToggled()
{
    if (m_window.cacheCheck->isChecked()) {
        m_window.EXO->hide();
        m_window.currentWord->hide();
        m_window.groupNumbers->hide();
        m_window.playedWords->hide();
        m_window.Web->show();
        navigateToHelp();
    } else {
        m_window.EXO->show();
        m_window.currentWord->show();
        m_window.groupNumbers->show();
        m_window.Web->hide();
    }
    // The exam hides the text for itself: the learner's choice stays stored.
    if (!m_window.examLocked())
        m_window.store.save(m_window.state.currentUser, QStringLiteral("cache"),
                 m_window.cacheCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Views::navigateToHelp()
{
    if (QFileInfo::exists(m_window.paths.HelpPage)) {
        m_window.Web->setSource(QUrl::fromLocalFile(m_window.paths.HelpPage));
        return;
    }
    // Escaped, so that a path with & or < is shown as written and not read as HTML.
    m_window.Web->setHtml(QStringLiteral("<p>La page d'aide « %1 » est introuvable.</p>")
                       .arg(m_window.paths.HelpPage.toHtmlEscaped()));
}

// Works as a switch: the change of the box makes cacheToggled show or hide the help, so a second
// use brings the exercise text back.
void Views::Aide_Click()
{
    m_window.cacheCheck->setChecked(!m_window.cacheCheck->isChecked());
}

void Views::apropos_Click()
{
    // Made at first use, then shown again. m_about is a QPointer: were the box deleted, it would
    // read null and a new one would be made here.
    if (!m_about)
        m_about = new AboutBox(m_window.dialogs, &m_window);
    // Makes the box a window of its own although it has a parent. Changing the window flags hides
    // a widget, so show() has to follow.
    m_about->setWindowFlag(Qt::Window);
    m_about->show();
    m_about->raise();
}

// The browser goes to the page without being shown: it is seen in the cache view.
void Views::showAssociationPage()
{
    const QString page = QString::fromUtf8(notices::AssociationPage);
    // The fragment is split off by hand because fromLocalFile takes # as part of the file name.
    // With "a.htm#b", hash is 5, left gives "a.htm" and mid gives "b". Without a #, hash is -1 and
    // left(-1) returns the whole name.
    const qsizetype hash = page.indexOf('#');
    QUrl url = QUrl::fromLocalFile(m_window.paths.DataFolder + '/' + page.left(hash));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    m_window.Web->setSource(url);
}

void Views::cls_Click()
{
    m_window.EXO->setText(QString());
}

// A cancelled dialog leaves its colour as it was, and that colour is used.
QColor Views::chooseColor()
{
    if (const auto chosen = m_window.dialogs.chooseColor(m_dialogColor))
        m_dialogColor = *chosen;
    return m_dialogColor;
}

void Views::exercisePanelDoubleClicked()
{
    chooseColor();
    m_window.store.save(m_window.state.currentUser, QStringLiteral("color1"), colorToStored(m_dialogColor));
    applyPanelColor();
}

void Views::EXO_DblClick()
{
    // chooseColor has to run before the save, which reads m_dialogColor. With false, the two lists
    // keep their background until applyUserColors paints them.
    applyTextBackground(chooseColor(), false);
    m_window.store.save(m_window.state.currentUser, QStringLiteral("color2"), colorToStored(m_dialogColor));
}

void Views::groupNumbersDoubleClicked()
{
    applyTextColor(chooseColor(), false);
    m_window.store.save(m_window.state.currentUser, QStringLiteral("color3"), colorToStored(m_dialogColor));
}

// Takes its colour from m_dialogColor, so a caller with another colour sets it there first, as
// applyUserColors does.
void Views::applyPanelColor()
{
    const QColor c = m_dialogColor;
    const QList<QWidget*> targets = {m_window.exercisePanel,  m_window.progressionLabel, m_window.callsignLabel, m_window.currentWord,
                                     m_window.groupCountLabel, m_window.wordDelayLabel, m_window.keyboardWordLabel,
                                     m_window.reinforcedLabel, m_window.cacheCheck,
                                     m_window.Fcorrection, m_window.debfin};
    // The panel paints itself; the controls on it show its colour through.
    m_window.exercisePanel->setAutoFillBackground(true);
    for (QWidget* t : targets)
        paint(t, QPalette::Window, c);
    // Keep the captions readable on a dark panel.
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    // luma is a weighted brightness from 0 to 255, the weights adding up to 1000. Pure blue gives
    // 114 * 255 / 1000 = 29, so white captions; pure yellow gives 225, so black ones.
    const QColor text = luma < 128 ? Qt::white : Qt::black;
    for (QWidget* t : targets)
        if (t != m_window.exercisePanel)
            paint(t, QPalette::WindowText, text);
    m_window.wordPanel->paintCaptions(c, text);
    m_window.interference->paint(c, text);
}

void Views::paintTextBoxes(QPalette::ColorRole role, const QColor& c, bool withLists)
{
    QList<QWidget*> boxes = {m_window.EXO, m_window.groupNumbers};
    if (withLists)
        boxes << m_window.playedWords << m_window.fileList;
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

void Views::applyUserColors(const QColor& panel, const QColor& background, const QColor& text)
{
    // A high-contrast system theme wins over the stored colours.
    const QPalette& theme = ui::startPalette();
    const bool themed = ui::isHighContrast(theme);
    // The panel colour goes through m_dialogColor, so the next colour dialog starts from it.
    // Nothing is stored here: a contrast theme leaves the user's saved colours as they were.
    setDialogColor(themed ? theme.color(QPalette::Window) : panel);
    applyPanelColor();
    applyTextBackground(themed ? theme.color(QPalette::Base) : background, true);
    applyTextColor(themed ? theme.color(QPalette::Text) : text, true);
}

void Views::setProposedFile(const QString& file)
{
    // m_textFiles is null until setTextFiles is called; a name given before that is dropped.
    if (m_textFiles)
        m_textFiles->setProposedFile(file);
}
