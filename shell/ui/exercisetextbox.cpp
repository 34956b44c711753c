#include "shell/ui/exercisetextbox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

// CR LF, a lone CR and a lone LF each give one LF, so "a\r\nb\rc" becomes "a\nb\nc".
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
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Several changes can come before one textChanged, so the lowest start is kept until
    // syncFromDocument uses it.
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
    // Without the flag, the textChanged raised by setPlainText would run syncFromDocument, which
    // stores every inserted break as CR LF and so would alter a lone CR or LF of the given text.
    m_settingText = true;
    setPlainText(displayTextOf(text));
    m_settingText = false;
    // Read back rather than computed, because later comparisons are made with what toPlainText
    // returns.
    m_display = toPlainText();
    // setPlainText has itself moved the mark; left there, it would cut short the common prefix of
    // the user's next edit.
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
    // With Enter typed after the "a" of "a\nb", the text is "a\n\nb" and the change starts at 1,
    // so the prefix stops at 1. A plain comparison would run on to 2 and put the new break after
    // the old one.
    const qsizetype maxPrefix = std::min({now.size(), m_display.size(), qsizetype(m_changeAt)});
    m_changeAt = std::numeric_limits<int>::max();
    while (prefix < maxPrefix && now[prefix] == m_display[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix: from "aa" to "a" the prefix is 1 and no suffix is
    // left, whereas an overlap would give the inserted run a negative length.
    const qsizetype maxSuffix = std::min(now.size(), m_display.size()) - prefix;
    while (suffix < maxSuffix &&
           now[now.size() - 1 - suffix] == m_display[m_display.size() - 1 - suffix])
        ++suffix;
    // Both ends are looked up in the old string, so this must come before the replacement below.
    const int from = toString(int(prefix));
    const int to = toString(int(m_display.size() - suffix));
    QString inserted = now.mid(prefix, now.size() - suffix - prefix);
    // Only the inserted run is converted; breaks outside it keep the form they had in the string.
    inserted.replace(QChar::ParagraphSeparator, '\n').replace('\n', "\r\n");
    m_text.replace(from, to - from, inserted);
    m_display = now;
    Q_EMIT changed();
}

// String index of the start of the document character at documentPos.
int ExerciseTextBox::toString(int documentPos) const
{
    // In "a\r\nb" document position 2 gives string index 3. A position past the end gives the
    // string's length.
    int s = 0;
    for (int d = 0; d < documentPos && s < m_text.size(); ++d) {
        if (m_text[s] == '\r' && s + 1 < m_text.size() && m_text[s + 1] == '\n')
            s += 2;
        else
            s += 1;
    }
    return s;
}

int ExerciseTextBox::toDocument(int stringPos) const
{
    // The reverse of toString; an index between CR and LF counts as before the break, so 2 in
    // "a\r\nb" gives 1.
    int d = 0;
    int s = 0;
    while (s < stringPos && s < m_text.size()) {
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
    // Measured in the string: selecting all of "a\r\nb" gives 4, though the document holds 3
    // characters.
    return toString(c.selectionEnd()) - toString(c.selectionStart());
}

void ExerciseTextBox::setSelection(int start, int length)
{
    // The start is limited first, since the room left for the length depends on it.
    start = std::clamp(start, 0, int(m_text.size()));
    length = std::clamp(length, 0, int(m_text.size()) - start);
    QTextCursor c = textCursor();
    c.setPosition(toDocument(start));
    c.setPosition(toDocument(start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void ExerciseTextBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // A filter that returns true swallows the key. Keys that carry no single character, such as
    // the arrows, go straight to the editor.
    if (keyFilter && typed.size() == 1 && keyFilter(typed[0]))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void ExerciseTextBox::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the caret has already moved when clicked is emitted.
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

// Pasted text goes in as plain text; its line breaks become CR LF.
void ExerciseTextBox::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        textCursor().insertText(displayTextOf(source->text()));
}
