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

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = widget->palette();
    p.setColor(role, c);
    widget->setPalette(p);
}

} // namespace

Views::Views(MainPF& window) : QObject(&window), w(window)
{
    connect(w.Command14, &QPushButton::clicked, this, &Views::Command14_Click);
    connect(w.AfExercices, &QAction::triggered, this, &Views::Command14_Click);
    connect(w.Command11, &QPushButton::clicked, this, &Views::Command11_Click);
    connect(w.aflistmot, &QAction::triggered, this, &Views::Command11_Click);
    connect(w.Command15, &QPushButton::clicked, this, &Views::Command15_Click);
    connect(w.afcache, &QAction::triggered, this, &Views::Command15_Click);
    connect(w.Command16, &QPushButton::clicked, this, &Views::Command16_Click);
    connect(w.affichiers, &QAction::triggered, this, &Views::Command16_Click);
    // The handler runs whenever the value changes, by the user or by code.
    connect(w.Check1, &QCheckBox::toggled, this, &Views::Check1_Click);
    connect(w.cls, &QPushButton::clicked, this, &Views::cls_Click);
    connect(w.EXO, &ExerciseTextBox::doubleClicked, this, &Views::EXO_DblClick);
    connect(&w, &MainPF::doubleClickedFrame2, this, &Views::Frame2_DblClick);
    connect(&w, &MainPF::doubleClickedText1, this, &Views::Text1_DblClick);
    connect(w.Aide, &QAction::triggered, this, &Views::Aide_Click);
    connect(w.apropos, &QAction::triggered, this, &Views::apropos_Click);
    connect(w.Picture1, &QToolButton::clicked, this, &Views::Picture1_Click);
    connect(w.Timer2, &QTimer::timeout, this, [this] { w.random.churn(); });
    connect(&w, &MainPF::backgroundMouseMoved, this, [this] { w.random.churn(); });
}

void Views::setChecked(bool cache)
{
    w.Check1->setChecked(cache);
}

void Views::Command14_Click()
{
    w.EXO->show();
    w.Text1->show();
    w.File1->hide();
    w.Web->hide();
    w.List1->hide();
    setChecked(false);
}

void Views::Command11_Click()
{
    setChecked(false);
    w.EXO->hide();
    w.Text1->hide();
    w.File1->hide();
    w.Web->hide();
    w.List1->show();
}

void Views::Command15_Click()
{
    w.EXO->hide();
    w.Text1->hide();
    w.File1->hide();
    w.Web->show();
    w.List1->hide();
    setChecked(true);
}

void Views::Command16_Click()
{
    fillFileList();
    w.EXO->hide();
    w.Text1->hide();
    w.File1->show();
    w.Web->hide();
    w.List1->hide();
    setChecked(false);
}

void Views::fillFileList()
{
    w.File1->clear();
    // A missing text folder simply shows an empty list.
    const QDir folder(w.paths.textFolder());
    w.File1->addItems(folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name));
}

void Views::Check1_Click()
{
    if (w.Check1->isChecked()) {
        w.EXO->hide();
        w.Text14->hide();
        w.Text1->hide();
        w.List1->hide();
        w.Web->show();
        navigateToHelp();
    } else {
        w.EXO->show();
        w.Text14->show();
        w.Text1->show();
        w.Web->hide();
    }
    w.store.save(w.state.currentUser, QStringLiteral("cache"),
                 w.Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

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
    w.Check1->setChecked(!w.Check1->isChecked());
}

void Views::apropos_Click()
{
    if (!m_about)
        m_about = new frmAbout(w.dialogs, &w);
    m_about->setWindowFlag(Qt::Window);
    m_about->show();
    m_about->raise();
}

// The browser goes to the page without being shown: it is seen in the cache view.
void Views::Picture1_Click()
{
    const QString page = QString::fromUtf8(notices::AssociationPage);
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
    if (const auto chosen = w.dialogs.chooseColor(m_dialogColor))
        m_dialogColor = *chosen;
    return m_dialogColor;
}

void Views::Frame2_DblClick()
{
    chooseColor();
    w.store.save(w.state.currentUser, QStringLiteral("color1"), colorToStored(m_dialogColor));
    F2ch();
}

void Views::EXO_DblClick()
{
    applyTextBackground(chooseColor(), false);
    w.store.save(w.state.currentUser, QStringLiteral("color2"), colorToStored(m_dialogColor));
}

void Views::Text1_DblClick()
{
    applyTextColor(chooseColor(), false);
    w.store.save(w.state.currentUser, QStringLiteral("color3"), colorToStored(m_dialogColor));
}

void Views::F2ch()
{
    const QColor c = m_dialogColor;
    const QList<QWidget*> targets = {w.Frame2,  w.Label26, w.Label33, w.Label24, w.Text14,
                                     w.Label37, w.Label31, w.Label13, w.Label32, w.Label34,
                                     w.Q1,      w.Q2,      w.Q3,      w.Label27, w.Check1,
                                     w.Fcorrection, w.debfin};
    // The panel paints itself; the controls on it show its colour through.
    w.Frame2->setAutoFillBackground(true);
    for (QWidget* t : targets)
        paint(t, QPalette::Window, c);
    // Keep the captions readable on a dark panel.
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    const QColor text = luma < 128 ? Qt::white : Qt::black;
    for (QWidget* t : targets)
        if (t != w.Frame2)
            paint(t, QPalette::WindowText, text);
}

void Views::paintTextBoxes(QPalette::ColorRole role, const QColor& c, bool withLists)
{
    QList<QWidget*> boxes = {w.EXO, w.Text1};
    if (withLists)
        boxes << w.List1 << w.File1;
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
