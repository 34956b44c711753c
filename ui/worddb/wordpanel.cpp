/*
 * Lays out the table chooser, the filter box and the count in two rows, and turns user input there
 * into signals without arguments. A receiver reads the value back through table() or filter(),
 * which return the text shown, whether picked or typed. Setters work the other way and do not
 * raise the panel's own signals, so a handler may call them while it answers one. Enter in the
 * filter box is caught by an event filter before the combo box can treat it as a list choice.
 */
#include "ui/worddb/wordpanel.h"

#include "ui/common/typing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The meta-object comes from the static type of the pointer, so pass the concrete class: a
// QComboBox held as QWidget* would be recorded as a plain QWidget.
template <typename T> MainPF::NamedControl named(const char* name, T* control)
{
    return {name, control, &T::staticMetaObject};
}

// Changes a copy of the palette and sets it back, so the other roles of the widget keep their
// colours.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& c)
{
    QPalette p = widget->palette();
    p.setColor(role, c);
    widget->setPalette(p);
}

} // namespace

namespace ui {

WordPanel::WordPanel(QWidget* parent) : QWidget(parent)
{
    // Table, filter and count.
    auto* top = new QGridLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    m_tableCaption = new QLabel(QStringLiteral("Sélection Table"));
    m_tables = new QComboBox;
    m_tables->setEditable(true);
    // Without this, Enter on a typed name would add that name to the list of tables.
    m_tables->setInsertPolicy(QComboBox::NoInsert);
    m_tables->setToolTip(QStringLiteral("Sélectionne une Table"));
    m_filterCaption = new QLabel(QStringLiteral("Requête sur les mots de la Table mot"));
    m_filter = editableList();
    m_filter->setToolTip(QStringLiteral("Requette sur la Table"));
    m_filter->setEditText(QStringLiteral("mot like '*'"));
    m_filter->setMinimumContentsLength(20);
    // The size hint follows the 20 characters set above, not the longest entry, so a long filter
    // in the list does not widen the panel.
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_countCaption = new QLabel(QStringLiteral("Elément dans table"));
    m_count = new QLabel(QStringLiteral("Data1"));
    m_count->setFrameShape(QFrame::Panel);
    m_count->setFrameShadow(QFrame::Sunken);
    m_count->setMinimumWidth(60);
    m_count->setBackgroundRole(QPalette::Base);
    m_count->setForegroundRole(QPalette::Text);
    // A label does not fill its background by default; the Base role chosen above shows only with
    // this on.
    m_count->setAutoFillBackground(true);
    top->addWidget(m_tableCaption, 0, 0);
    top->addWidget(m_filterCaption, 0, 1);
    top->addWidget(m_countCaption, 0, 2);
    m_editTable = new QPushButton(QStringLiteral("E"));
    m_editTable->setToolTip(QStringLiteral("Edition de la table courante"));
    m_editTable->setFixedWidth(28);
    auto* tableRow = new QHBoxLayout;
    tableRow->setSpacing(2);
    tableRow->addWidget(m_tables, 1);
    tableRow->addWidget(m_editTable);
    top->addLayout(tableRow, 1, 0);
    top->addWidget(m_filter, 1, 1);
    top->addWidget(m_count, 1, 2);
    top->setColumnStretch(1, 1);

    // Has to come after the last control is made, because namedControls() reads every one of the
    // pointers.
    for (const MainPF::NamedControl& c : namedControls())
        c.object->setObjectName(QString::fromUtf8(c.name));
    // `activated` answers the user only, not setCurrentIndex() or setEditText(), so
    // showFirstFilter() does not come back as filterChosen().
    connect(m_tables, &QComboBox::activated, this, &WordPanel::tableChosen);
    connect(m_filter, &QComboBox::activated, this, &WordPanel::filterChosen);
    // The window gives typed keys to the combo box, which hands them to its
    // line edit past any event filter; keys sent to the line edit itself are
    // seen on the line edit.
    m_filter->installEventFilter(this);
    m_filter->lineEdit()->installEventFilter(this);
    connect(m_editTable, &QPushButton::clicked, this, &WordPanel::editTableRequested);
}

WordPanel* WordPanel::addTo(MainPF& window)
{
    auto* panel = new WordPanel;
    window.setWordPanel(panel, panel, panel->namedControls());
    return panel;
}

// Enter in the filter box applies it; the key does not reach the box, so
// the box does not also report a list choice.
bool WordPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Both objects are watched, but a press caught on the combo box stops there, so it gives one
    // filterEntered(). Key_Return is the main key and Key_Enter the keypad one.
    if ((watched == m_filter || watched == m_filter->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT filterEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<MainPF::NamedControl> WordPanel::namedControls()
{
    return {
        named("Label26", m_tableCaption),
        named("TABLES", m_tables),
        named("Command13", m_editTable),
        named("Label31", m_filterCaption),
        named("REQ", m_filter),
        named("Label32", m_countCaption),
        named("Data1Caption", m_count),
    };
}

QString WordPanel::table() const
{
    return m_tables->currentText();
}

// Only the text changes: the list's current index may still point at another table, so read the
// choice with table().
void WordPanel::setTable(const QString& table)
{
    m_tables->setEditText(table);
}

void WordPanel::selectTable(const QString& table)
{
    const QSignalBlocker blocker(m_tables);
    // MatchFixedString compares whole names without letter case. For "MOT" with "mot" listed, the
    // entry is found and selected, which writes "mot"; the last line then puts "MOT" back. An
    // unlisted name gives -1 and only the text changes.
    const int index = m_tables->findText(table, Qt::MatchFixedString);
    if (index >= 0)
        m_tables->setCurrentIndex(index);
    m_tables->setEditText(table);
}

void WordPanel::addTables(const QStringList& tables)
{
    const QSignalBlocker blocker(m_tables);
    m_tables->addItems(tables);
}

void WordPanel::clearTables()
{
    m_tables->clear();
}

QString WordPanel::filter() const
{
    return m_filter->currentText();
}

void WordPanel::setFilter(const QString& filter)
{
    m_filter->setEditText(filter);
}

void WordPanel::addFilters(const QStringList& filters)
{
    // The shown filter stays, and so does everything that listens to it.
    const QSignalBlocker blocker(m_filter);
    // Filling an empty combo box makes its first entry current and writes it in the edit field,
    // hence the text saved here and restored after.
    const QString text = m_filter->currentText();
    m_filter->addItems(filters);
    m_filter->setEditText(text);
}

// With an empty list the text is left alone, and the caller decides what to show instead.
bool WordPanel::showFirstFilter()
{
    if (m_filter->count() == 0)
        return false;
    m_filter->setCurrentIndex(0);
    return true;
}

void WordPanel::setFilterCaption(const QString& caption)
{
    m_filterCaption->setText(caption);
}

void WordPanel::setCount(const QString& count)
{
    m_count->setText(count);
}

void WordPanel::paintCaptions(const QColor& background, const QColor& text)
{
    // The count label is left out: it keeps the Base and Text roles given in the constructor.
    for (QLabel* caption : {m_tableCaption, m_filterCaption, m_countCaption}) {
        paint(caption, QPalette::Window, background);
        paint(caption, QPalette::WindowText, text);
    }
}

} // namespace ui
