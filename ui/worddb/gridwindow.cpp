/*
 * Shows one database table in a grid where words can be typed, added and deleted. Edits go from
 * the grid through NewRowLine, which adds a virtual empty line at the end, into RowidModel, which
 * holds them as pending until writeChanges submits them. That happens, for instance, when the
 * cursor leaves a row, after a word is typed on the empty line, at the update and delete buttons,
 * and on closing or quitting. open() has to succeed first: it sets the read-only state that
 * adding, updating and deleting check, opens the empty line and places the cursor.
 */
#include "ui/worddb/gridwindow.h"

#include "shell/prompts.h"
#include "worddb/database.h"
#include "worddb/rowidmodel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The rows of the table followed by one empty line: typing into it adds a
// pending row, as the grid's new-row line does.
class NewRowLine : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setOpen(bool open)
    {
        beginResetModel();
        m_open = open;
        endResetModel();
    }

    bool isNewLine(const QModelIndex& index) const
    {
        // Rows count from 0, so the source's row count is the first number past its last row: with
        // 3 rows, the new-row line is row 3.
        return m_open && index.isValid() && index.model() == this &&
               index.row() == sourceModel()->rowCount();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : sourceModel()->rowCount() + (m_open ? 1 : 0);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        // The source has no such row, so the base class would give an invalid index and the view
        // could not reach the line. This index has no counterpart in the source, hence the
        // isNewLine tests in the methods below.
        if (m_open && !parent.isValid() && row == sourceModel()->rowCount() && column >= 0 &&
            column < columnCount())
            return createIndex(row, column);
        return QIdentityProxyModel::index(row, column, parent);
    }

    // A table: no row has a parent.
    QModelIndex parent(const QModelIndex&) const override { return {}; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        return isNewLine(index) ? QVariant() : QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (isNewLine(index))
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return QIdentityProxyModel::flags(index);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!isNewLine(index))
            return QIdentityProxyModel::setData(index, value, role);
        if (role != Qt::EditRole || value.toString().isEmpty())
            return false;
        QAbstractItemModel* rows = sourceModel();
        // The number is taken before the insertion, which shifts the new-row line down. With 3
        // rows, the word goes into the new source row 3 and the empty line becomes row 4.
        const int row = rows->rowCount();
        return rows->insertRows(row, 1) && rows->setData(rows->index(row, index.column()), value);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && m_open && section == sourceModel()->rowCount())
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("*")) : QVariant();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    bool m_open = false;
};

namespace {

// Lengths in twips, 15 to the pixel.
constexpr int kGapTwips = 30;

QPushButton* stripButton(QHBoxLayout* strip, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    strip->addWidget(b);
    return b;
}

} // namespace

GridWindow::GridWindow(Prompts& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_rows(new RowidModel(this)),
      m_lines(new NewRowLine(this))
{
    setObjectName(QStringLiteral("GRILLE"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_lines->setSourceModel(m_rows);

    grdDataGrid = new QTableView(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setAccessibleName(QStringLiteral("Mots de la table"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    grdDataGrid->setFont(font);
    grdDataGrid->setModel(m_lines);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(grdDataGrid->fontMetrics().height() + 6);

    datPrimaryRS = new QLabel(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datPrimaryRS->setFrameShape(QFrame::Panel);
    datPrimaryRS->setFrameShadow(QFrame::Sunken);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* strip = new QVBoxLayout(picButtons);
    strip->setContentsMargins(4, 2, 4, 4);
    readOnlyNote = new QLabel(picButtons);
    readOnlyNote->setWordWrap(true);
    readOnlyNote->hide();
    strip->addWidget(readOnlyNote);
    auto* buttons = new QHBoxLayout;
    strip->addLayout(buttons);
    cmdAdd = stripButton(buttons, QStringLiteral("&Ajouter"), "cmdAdd");
    cmdUpdate = stripButton(buttons, QStringLiteral("&Mettre à jour"), "cmdUpdate");
    cmdDelete = stripButton(buttons, QStringLiteral("&Supprimer"), "cmdDelete");
    cmdRefresh = stripButton(buttons, QStringLiteral("Actualise&r"), "cmdRefresh");
    cmdClose = stripButton(buttons, QStringLiteral("&Fermer"), "cmdClose");

    connect(cmdAdd, &QPushButton::clicked, this, &GridWindow::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &GridWindow::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &GridWindow::cmdDelete_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &GridWindow::cmdRefresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Connected after setModel, because that call gives the view a new selection model; an earlier
    // connection would not hear this grid's cursor.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GridWindow::rowChanged);
    // A word typed on the new-row line becomes a row above it, and the cursor
    // stays on the new-row line: the typed row has been left, so it is written
    // once the edit that added it is over.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this] {
        // rowsInserted arrives inside NewRowLine::setData, before the word is put into the row.
        // Waiting for the event loop lets setData finish, so the row is written with its word.
        QTimer::singleShot(0, this, [this] {
            datPrimaryRS->setText(
                QStringLiteral("Record: %1").arg(grdDataGrid->currentIndex().row() + 1));
            if (!m_holdWrites && m_rows->isDirty())
                writeChanges(QStringLiteral("Data error event hit err:"));
        });
    });
    // The process ends without closing its windows: what is typed is kept.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &GridWindow::writePendingRows);
    resize(520, 480);
}

GridWindow::~GridWindow() = default;

QString GridWindow::title(const QString& table, int count)
{
    return QStringLiteral("Tavelin Version 3.2.5 Table : %1 (%2)").arg(table).arg(count);
}

bool GridWindow::open(const QString& databaseFile, const QString& source, QString* error)
{
    {
        Database db;
        if (!db.open(databaseFile, error))
            return false;
        m_readOnly = db.isReadOnly();
    }
    if (!m_rows->setDatabase(databaseFile, error))
        return false;
    m_rows->setRecordSource(source);
    if (!m_rows->select(error))
        return false;
    m_lines->setOpen(!m_readOnly);
    if (m_readOnly)
        grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (m_readOnly) {
        QString note = unchangeableTableText();
        note[0] = note[0].toUpper();
        readOnlyNote->setText(note + QLatin1Char('.'));
        readOnlyNote->show();
    }
    goToRow(0);
    return true;
}

void GridWindow::goToRow(int row)
{
    // The new-row line counts here. With 3 rows and that line, last is 3: row 9 becomes 3 and row
    // -1 becomes 0. A read-only empty table has no line at all, so last is -1 and no cell can be
    // chosen.
    const int last = m_lines->rowCount() - 1;
    if (last < 0) {
        datPrimaryRS->setText(QStringLiteral("Record: 0"));
        return;
    }
    const int column = qMax(0, grdDataGrid->currentIndex().column());
    grdDataGrid->setCurrentIndex(m_lines->index(qBound(0, row, last), column));
}

void GridWindow::rowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    datPrimaryRS->setText(QStringLiteral("Record: %1").arg(current.row() + 1));
    // previous is invalid when the cursor is first placed, as no row has been left then. Moving
    // along a row does not come here, so several cells can be filled before one write.
    if (previous.isValid() && !m_holdWrites && m_rows->isDirty())
        writeChanges(QStringLiteral("Data error event hit err:"));
}

bool GridWindow::writeChanges(const QString& prefix)
{
    QString error;
    if (m_rows->submitAll(&error))
        return true;
    m_dialogs.message(prefix.isEmpty() ? error : prefix + error);
    return false;
}

bool GridWindow::refuseWhenReadOnly()
{
    if (m_readOnly)
        m_dialogs.message(readOnlyNote->text());
    return m_readOnly;
}

void GridWindow::cmdAdd_Click()
{
    setWindowTitle(title(m_table, m_rows->rowCount()));
    if (refuseWhenReadOnly())
        return;
    if (m_rows->rowCount() == 0) {
        // An empty table gets a row to stand on.
        const int mot = qMax(0, m_rows->columnOf(QStringLiteral("mot")));
        if (!m_rows->insertRows(0, 1) ||
            !m_rows->setData(m_rows->index(0, mot), QStringLiteral(" ")) || !writeChanges({}))
            return;
    }
    // Goes to the last real row, then sends a Down key to step onto the empty line. With 120 rows
    // the cursor goes to row 119 and then to row 120. Leaving a row on the way writes its pending
    // changes through rowChanged.
    goToRow(m_rows->rowCount() - 1);
    grdDataGrid->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grdDataGrid, &down);
}

void GridWindow::cmdUpdate_Click()
{
    if (!refuseWhenReadOnly())
        writeChanges({});
}

void GridWindow::cmdDelete_Click()
{
    if (refuseWhenReadOnly())
        return;
    const int row = grdDataGrid->currentIndex().row();
    // The empty line has no record behind it: its row equals rowCount(), so it is refused in the
    // same way as no choice at all.
    if (row < 0 || row >= m_rows->rowCount()) {
        m_dialogs.message(QStringLiteral("Aucune ligne n'est choisie."));
        return;
    }
    // removeRows can move the cursor, and rowChanged would then write the deletion itself. Holding
    // writes back leaves that to the call below, where a failure is undone by revertAll.
    m_holdWrites = true;
    m_rows->removeRows(row, 1);
    m_holdWrites = false;
    if (!writeChanges({})) {
        m_rows->revertAll();
        goToRow(row);
        return;
    }
    // The next row, or the last one when none follows.
    goToRow(row < m_rows->rowCount() ? row : m_rows->rowCount() - 1);
}

void GridWindow::cmdRefresh_Click()
{
    // The row number is remembered, not the word, so the cursor can land on another word if the
    // table has changed. goToRow brings the number into range when rows have gone.
    const int row = grdDataGrid->currentIndex().row();
    QString error;
    if (!m_rows->select(&error)) {
        m_dialogs.message(error);
        return;
    }
    goToRow(row);
}

void GridWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int buttonsHeight = picButtons->sizeHint().height();
    const int captionHeight = datPrimaryRS->sizeHint().height();
    // Laid out from the bottom up. With a height of 480, buttons of 40 and a caption of 20, the
    // grid gets 480 - 20 - 2 - 40 = 418, the caption starts at 420 and the buttons at 440.
    const int gridHeight = height() - captionHeight - kGapTwips / 15 - buttonsHeight;
    picButtons->setGeometry(0, height() - buttonsHeight, width(), buttonsHeight);
    datPrimaryRS->setGeometry(0, height() - buttonsHeight - captionHeight, width(), captionHeight);
    if (gridHeight > 0) // too low a window leaves the grid as it was
        grdDataGrid->setGeometry(0, 0, width(), gridHeight);
}

void GridWindow::writePendingRows()
{
    // A word still in its editor is taken first.
    if (QWidget* editor = grdDataGrid->indexWidget(grdDataGrid->currentIndex()))
        Q_EMIT grdDataGrid->itemDelegate()->commitData(editor);
    // Tested after the commit above, which may just have made the model dirty. A word typed on the
    // empty line is written here at once, without waiting for the timer set at its insertion.
    if (!m_readOnly && m_rows->isDirty())
        writeChanges(QStringLiteral("Data error event hit err:"));
}

void GridWindow::closeEvent(QCloseEvent* event)
{
    // Comes before closed(), so that whoever listens finds the changes written or their failure
    // shown. A failure does not keep the window open: the event is accepted in either case.
    writePendingRows();
    Q_EMIT closed();
    event->accept();
}
