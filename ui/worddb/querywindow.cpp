/*
 * Builds a word filter out of ready-made clauses and applies it to the main window's current view.
 * A clause button appends its text to rq, then preview() flips the clause buttons, hands the text
 * to the word panel and refreshes the view. finish() makes a last run that reports a failure, and
 * hides the window on success. An empty query is replaced by kEveryWord before it reaches the
 * view. QueryBuilder opens the window from a button or the menu and reuses it, so the query text
 * survives between openings.
 */
#include "ui/worddb/querywindow.h"
#include "ui/worddb/wordpanel.h"

#include "ui/common/actions.h"
#include "ui/common/dialogs.h"
#include "ui/common/mainpf.h"
#include "worddb/boundview.h"
#include "worddb/querybuilder.h"
#include "worddb/sqlquote.h"
#include "ui/worddb/wordtables.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace querybuilder;

namespace {

QComboBox* lengthList(const QString& initial)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The box is editable and has no completer: what is typed stays as typed, and may lie outside
    // 1 to 26.
    box->setCompleter(nullptr);
    for (int n = 1; n <= 26; ++n)
        box->addItem(QString::number(n));
    box->setEditText(initial);
    return box;
}

} // namespace

QueryWindow::QueryWindow(MainPF& window) : QWidget(&window, Qt::Window), m_window(window)
{
    setObjectName(QStringLiteral("Fsql"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_window.palette().color(QPalette::Window));
    setPalette(colours);

    rq = new QPlainTextEdit;
    rq->setObjectName(QStringLiteral("rq"));
    ch = new QLineEdit(QStringLiteral("test"));
    ch->setObjectName(QStringLiteral("ch"));
    moins = lengthList(QStringLiteral("3"));
    moins->setObjectName(QStringLiteral("moins"));
    plus = lengthList(QStringLiteral("5"));
    plus->setObjectName(QStringLiteral("plus"));
    rq->setAccessibleName(QStringLiteral("Requête"));
    ch->setAccessibleName(QStringLiteral("Lettres ou chaîne des clauses"));
    moins->setAccessibleName(QStringLiteral("D'au moins, caractères"));
    plus->setAccessibleName(QStringLiteral("D'au plus, caractères"));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    for (const ClauseButton& c : kClauseButtons) {
        QPushButton* b = button(c.name, QString::fromUtf8(c.caption));
        // "ET" and "OU" wait for a first clause.
        b->setEnabled(c.clause != Clause::And && c.clause != Clause::Or);
        // The place the button is about to take in clauseButtons, which equals its place in
        // kClauseButtons; appendClause looks the clause up by it. It is captured by value because
        // it ends with this turn of the loop.
        const int index = int(clauseButtons.size());
        connect(b, &QPushButton::clicked, this, [this, index] { appendClause(index); });
        clauseButtons << b;
    }
    accentsButton = button("Command13", QStringLiteral("Accents et spéciaux"));
    progressionButton = button("Command14", QStringLiteral("req sur progress"));
    resetButton = button("Command12", QStringLiteral("R.A.Z"));
    finishButton = button("Command11", QStringLiteral("OK- FIN"));
    connect(accentsButton, &QPushButton::clicked, this, &QueryWindow::putAccents);
    connect(progressionButton, &QPushButton::clicked, this, &QueryWindow::queryOnProgression);
    connect(resetButton, &QPushButton::clicked, this, &QueryWindow::reset);
    connect(finishButton, &QPushButton::clicked, this, [this] { finish(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(rq, 0, 0, 1, 4);
    grid->addWidget(ch, 1, 0, 1, 4);
    grid->addWidget(clauseButtons[0], 2, 0, 1, 2);
    grid->addWidget(clauseButtons[1], 2, 2, 1, 2);
    grid->addWidget(clauseButtons[2], 3, 0);
    grid->addWidget(moins, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Caractéres")), 3, 2);
    grid->addWidget(clauseButtons[3], 4, 0);
    grid->addWidget(plus, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Caractéres")), 4, 2);
    // From the fifth button on, two to a row: i = 4 goes to row 5, column 0 and i = 5 to row 5,
    // column 2. Rows 5 to 7 have room for six, as row 8 is taken below.
    for (int i = 4; i < int(clauseButtons.size()); ++i)
        grid->addWidget(clauseButtons[i], 5 + (i - 4) / 2, (i % 2) * 2, 1, 2);
    grid->addWidget(accentsButton, 8, 0, 1, 2);
    grid->addWidget(progressionButton, 8, 2, 1, 2);
    grid->addWidget(resetButton, 9, 0, 1, 2);
    grid->addWidget(finishButton, 9, 2, 1, 2);
    // Reads currentView, so the main window must have one before the query window is made.
    showTitle();
}

void QueryWindow::showTitle()
{
    setWindowTitle(WordTables::banner(m_window.state.currentTable, m_window.currentView->recordCount(),
                                      m_window.state.currentUser));
}

void QueryWindow::applyToView(const QString& query)
{
    m_window.currentView->setRecordSource(
        filteredWordTableQuery(m_window.state.currentTable, query), BoundView::UserFilter);
}

// Flips the button states, so it has to run once for each clause or connector added; an extra call
// would offer a clause where a connector belongs.
void QueryWindow::preview()
{
    // A clause, then a connector, then a clause...
    for (QPushButton* b : clauseButtons)
        b->setEnabled(!b->isEnabled());
    rq->moveCursor(QTextCursor::End);
    // The panel gets the text before kEveryWord is put in, so no clause means an empty filter
    // there. kEveryWord is taken out of rq again below, or the next clause would be appended to
    // it.
    m_window.wordPanel->setFilter(rq->toPlainText());
    if (rq->toPlainText().isEmpty())
        rq->setPlainText(QString::fromLatin1(kEveryWord));
    applyToView(rq->toPlainText());
    if (rq->toPlainText() == QLatin1String(kEveryWord))
        rq->clear();
    // An unfinished query (ending with a connector) is no error worth a word.
    m_window.currentView->refresh(nullptr);
    showTitle();
}

void QueryWindow::appendClause(int button)
{
    const QString text = clauseText(kClauseButtons[std::size_t(button)].clause, ch->text(),
                                    moins->currentText(), plus->currentText());
    rq->setPlainText(rq->toPlainText() + text);
    preview();
}

void QueryWindow::putAccents()
{
    ch->setText(QString::fromUtf16(kAccentsAndSigns));
}

void QueryWindow::queryOnProgression()
{
    // Replaces the text without running it; the view follows at the next clause or at finish().
    rq->setPlainText(progressionQuery(m_window.PROGRESS->currentText()));
}

void QueryWindow::reset()
{
    ch->clear();
    rq->clear();
    // After a clause the preview brings the buttons back to their first states.
    if (clauseButtons[0]->isEnabled())
        preview();
}

bool QueryWindow::finish()
{
    // A query that ends with a connector is incomplete. preview() lets that pass, but a failure is
    // reported here, so the dangling connector is dropped first.
    rq->setPlainText(withoutTrailingConnector(rq->toPlainText()));
    m_window.wordPanel->setFilter(rq->toPlainText());
    if (rq->toPlainText().isEmpty())
        rq->setPlainText(QString::fromLatin1(kEveryWord));
    applyToView(rq->toPlainText());
    if (!m_window.currentView->refresh(nullptr)) {
        m_window.dialogs.message(
            QStringLiteral("Votre requette ne fonctionne pas veuillez la reformuler s.v.p. ! "));
        return false;
    }
    m_window.tables().rebuildBanner();
    hide();
    return true;
}

QueryBuilder::QueryBuilder(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.sqlButton, &QPushButton::clicked, this, &QueryBuilder::open);
    connect(m_window.fenreq, &QAction::triggered, this, &QueryBuilder::open);
}

void QueryBuilder::open()
{
    if (!m_fsql)
        m_fsql = new QueryWindow(m_window);
    // show() changes nothing for a window already open, so it is also raised and activated to come
    // forward.
    m_fsql->show();
    m_fsql->raise();
    m_fsql->activateWindow();
}
