/*
 * Shows one table row per learner and turns the instructor's actions into signals; it fetches
 * nothing itself. showSummary brings the data and keeps it in m_rows, where entry r stands for
 * table row r. selectedLearner and selectLearner rely on that match to pass between rows and
 * learner names, so the table must not be sorted or changed apart from m_rows.
 */
#include "ui/correction/clubwindow.h"

#include "ui/correction/progresswindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace correction;

namespace {

QPushButton* button(const QString& caption, const char* name, const QString& accessible)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(accessible);
    return b;
}

// Leaves out the editable flag, so the text cannot be changed in place even if the table's edit
// triggers are turned on later.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

ClubWindow::ClubWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("clubWindow"));
    setWindowTitle(QStringLiteral("Club"));
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("clubtable"));
    m_table->setAccessibleName(QStringLiteral("Apprenants du club"));
    // The order of these captions must match the column numbers 0 to 4 used in showSummary.
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Apprenant"), QStringLiteral("Dernière copie"),
         QStringLiteral("Réussite aux 10 derniers examens"),
         QStringLiteral("Caractères les plus faibles"), QStringLiteral("Vitesse")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next widget instead of walking through its cells, which keeps
    // the buttons within quick reach of the keyboard.
    m_table->setTabKeyNavigation(false);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("clubvueetat"));
    m_status->setAccessibleName(QStringLiteral("État de la vue du club"));
    m_status->setWordWrap(true);
    m_status->setFocusPolicy(Qt::TabFocus);
    m_refresh = button(QStringLiteral("&Actualiser"), "clubactualiser",
                       QStringLiteral("Relire le club sur le serveur"));
    m_progress = button(QStringLiteral("&Progrès de l'apprenant…"), "clubprogres",
                        QStringLiteral("Ouvrir les progrès de l'apprenant choisi"));
    m_export = button(QStringLiteral("&Exporter en CSV…"), "clubexporter",
                      QStringLiteral("Exporter le tableau du club en fichier CSV"));
    m_close =
        button(QStringLiteral("&Fermer"), "clubvuefermer", QStringLiteral("Fermer la vue du club"));
    auto* caption = new QLabel(QStringLiteral("Apprenants du club :"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_progress);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(m_refresh, &QPushButton::clicked, this, &ClubWindow::refreshRequested);
    connect(m_export, &QPushButton::clicked, this, &ClubWindow::exportRequested);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Shared by the button and by activating a cell. The row and column sent by cellActivated are
    // ignored: the selected row decides, and without one the status line asks for a choice.
    auto progress = [this] {
        const QString learner = selectedLearner();
        if (learner.isEmpty())
            setStatus(QStringLiteral("Choisissez d'abord un apprenant dans le tableau."));
        else
            Q_EMIT progressRequested(learner);
    };
    connect(m_progress, &QPushButton::clicked, this, progress);
    connect(m_table, &QTableWidget::cellActivated, this, progress);
}

void ClubWindow::showSummary(const QList<LearnerSummary>& rows)
{
    // Read before m_rows is replaced: the row number is looked up in m_rows, so afterwards it
    // could name another learner if the order has changed.
    const QString selected = selectedLearner();
    m_rows = rows;
    // A fixed French locale keeps dates and decimals the same whatever the system's language: a
    // speed of 12.34 is shown as "12,3 mots/min".
    const QLocale french(QLocale::French, QLocale::France);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const LearnerSummary& s = rows[r];
        // An invalid date stands for a learner without attempts: the cell says "aucune" and the
        // speed cell below stays blank rather than showing a number.
        const QString last =
            s.lastAttempt.isValid()
                ? QStringLiteral("%1 (%2)").arg(french.toString(s.lastAttempt.toLocalTime(),
                                                                QStringLiteral("d MMM yyyy HH:mm")),
                                                s.lastKind)
                : QStringLiteral("aucune");
        // setItem makes the table own the new item and deletes the one it replaces, so a refresh
        // needs no clearing first.
        m_table->setItem(r, 0, cell(s.learner));
        m_table->setItem(r, 1, cell(last));
        m_table->setItem(r, 2, cell(passRateText(s.passRate)));
        m_table->setItem(r, 3,
                         cell(s.weakest.isEmpty() ? QStringLiteral("aucun")
                                                  : s.weakest.join(QStringLiteral(", "))));
        m_table->setItem(
            r, 4,
            cell(s.lastAttempt.isValid()
                     ? QStringLiteral("%1 mots/min").arg(french.toString(s.speed, 'f', 1))
                     : QString()));
    }
    // Measured once: a refresh keeps the widths the instructor may have changed.
    if (!m_sized && !rows.isEmpty()) {
        // Waits for the first non-empty list, since an empty table would be measured by its
        // headers alone.
        m_table->resizeColumnsToContents();
        m_sized = true;
    }
    if (!selected.isEmpty())
        selectLearner(selected);
    else if (!rows.isEmpty())
        m_table->selectRow(0);
}

void ClubWindow::setStatus(const QString& text)
{
    m_status->setText(text);
}

QString ClubWindow::statusText() const
{
    return m_status->text();
}

// A table can have a current row with nothing selected, so both are checked. The upper bound keeps
// the index within m_rows.
QString ClubWindow::selectedLearner() const
{
    const int row = m_table->currentRow();
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty() || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].learner;
}

// Selects the first row with this name. An unknown name, such as a learner gone since the last
// refresh, changes nothing in the table.
void ClubWindow::selectLearner(const QString& learner)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].learner == learner) {
            m_table->selectRow(r);
            return;
        }
    }
}
