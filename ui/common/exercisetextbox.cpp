#include "ui/common/exercisetextbox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextBoundaryFinder>

namespace {

// Shown after a character where a line could break inside a word ("/" of a
// callsign, a hyphen): the box breaks lines at blanks only, so the group
// numbers stay in line. It is the document's alone, never the text's.
constexpr QChar kJoiner(0x200D);

QString joinedWords(const QString& display)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, display);
    QString joined;
    joined.reserve(display.size());
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < display.size();
         at = lines.toNextBoundary()) {
        if (display[at - 1].isSpace() || display[at].isSpace())
            continue;
        joined += QStringView(display).mid(from, at - from);
        joined += kJoiner;
        from = at;
    }
    joined += QStringView(display).mid(from);
    return joined;
}

} // namespace

QString displayTextOf(const QString& text)
{
    QString d;
    d.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r') {
            d += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            d += c;
        }
    }
    return d;
}

ExerciseTextBox::ExerciseTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int) { m_changeAt = std::min(m_changeAt, position); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            syncFromDocument();
    });
}

void ExerciseTextBox::setText(const QString& text)
{
    if (text == m_text && m_display == toPlainText())
        return;
    m_text = text;
    m_settingText = true;
    setPlainText(joinedWords(displayTextOf(text)));
    m_settingText = false;
    m_display = toPlainText();
    m_changeAt = std::numeric_limits<int>::max();
    Q_EMIT changed();
}

// Map a change the user made to the document back to the string: the
// changed run is what lies between the common prefix and suffix.
void ExerciseTextBox::syncFromDocument()
{
    const QString now = toPlainText();
    if (now == m_display)
        return;
    // The document says where the change starts; that settles where a
    // typed line break goes when it stands next to another one.
    qsizetype prefix = 0;
    const qsizetype maxPrefix = std::min({now.size(), m_display.size(), qsizetype(m_changeAt)});
    m_changeAt = std::numeric_limits<int>::max();
    while (prefix < maxPrefix && now[prefix] == m_display[prefix])
        ++prefix;
    qsizetype suffix = 0;
    const qsizetype maxSuffix = std::min(now.size(), m_display.size()) - prefix;
    while (suffix < maxSuffix &&
           now[now.size() - 1 - suffix] == m_display[m_display.size() - 1 - suffix])
        ++suffix;
    const int from = toString(int(prefix));
    const int to = toString(int(m_display.size() - suffix));
    QString inserted = now.mid(prefix, now.size() - suffix - prefix);
    inserted.remove(kJoiner).replace(QChar::ParagraphSeparator, '\n').replace('\n', "\r\n");
    m_text.replace(from, to - from, inserted);
    m_display = now;
    Q_EMIT changed();
}

// A joiner of the document at documentPos that the text does not hold at
// stringPos.
bool ExerciseTextBox::shownOnly(int documentPos, int stringPos) const
{
    return m_display[documentPos] == kJoiner &&
           (stringPos >= m_text.size() || m_text[stringPos] != kJoiner);
}

// String index of the start of the document character at documentPos.
int ExerciseTextBox::toString(int documentPos) const
{
    int s = 0;
    for (int d = 0; d < documentPos && d < m_display.size() && s < m_text.size(); ++d) {
        if (shownOnly(d, s))
            continue;
        if (m_text[s] == '\r' && s + 1 < m_text.size() && m_text[s + 1] == '\n')
            s += 2;
        else
            s += 1;
    }
    return s;
}

// Document index of the string's position; a position at a joiner stands
// after it, where the cursor can be.
int ExerciseTextBox::toDocument(int stringPos) const
{
    int d = 0;
    int s = 0;
    while (d < m_display.size()) {
        if (shownOnly(d, s)) {
            ++d;
            continue;
        }
        if (s >= stringPos || s >= m_text.size())
            break;
        if (m_text[s] == '\r' && s + 1 < m_text.size() && m_text[s + 1] == '\n') {
            if (s + 2 > stringPos)
                break; // inside a CR LF: the line break is not yet passed
            s += 2;
        } else {
            s += 1;
        }
        ++d;
    }
    return d;
}

int ExerciseTextBox::selStart() const
{
    return toString(textCursor().selectionStart());
}

int ExerciseTextBox::selLength() const
{
    const QTextCursor c = textCursor();
    return toString(c.selectionEnd()) - toString(c.selectionStart());
}

void ExerciseTextBox::setSelection(int start, int length)
{
    start = std::clamp(start, 0, int(m_text.size()));
    length = std::clamp(length, 0, int(m_text.size()) - start);
    QTextCursor c = textCursor();
    c.setPosition(toDocument(start));
    c.setPosition(toDocument(start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void ExerciseTextBox::keyPressEvent(QKeyEvent* event)
{
    // Tab leaves the box (tabChangesFocus); a tab character is Ctrl+Tab.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    const QString typed = event->text();
    if (keyFilter && typed.size() == 1 && keyFilter(typed[0]))
        return;
    // Backspace takes a joiner away with the character it follows.
    QTextCursor c = textCursor();
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier &&
        !c.hasSelection() && c.position() > 0 &&
        shownOnly(c.position() - 1, toString(c.position() - 1))) {
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ExerciseTextBox::mousePressEvent(QMouseEvent* event)
{
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void ExerciseTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    Q_EMIT mouseReleased(event->button());
}

void ExerciseTextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

// Copied text is the text's, without the joiners.
QMimeData* ExerciseTextBox::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText().remove(kJoiner));
    return data;
}

// Pasted text goes in as plain text; its line breaks become CR LF.
void ExerciseTextBox::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        textCursor().insertText(displayTextOf(source->text()));
}
