#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <limits>

// The exercise text box. Its text is a string in which a line break is
// CR LF: the box keeps that string exactly (lone CR or LF included), shows
// each line break as a new line, and counts positions and selections in the
// string's characters, so a CR LF counts as two.
class ExerciseTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ExerciseTextBox(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void append(const QString& more) { setText(m_text + more); }

    int selStart() const;
    int selLength() const;
    QString selText() const { return m_text.mid(selStart(), selLength()); }
    void setSelection(int start, int length);

    // Called for each typed character before it reaches the text; returning
    // true swallows it.
    std::function<bool(QChar)> keyFilter;

Q_SIGNALS:
    // Every change of the text, by the user or by the program.
    void changed();
    void clicked();
    void mouseReleased(Qt::MouseButton button);
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void syncFromDocument();
    int toDocument(int stringPos) const;
    int toString(int documentPos) const;
    bool shownOnly(int documentPos, int stringPos) const;

    QString m_text;    // the exercise text, CR LF kept
    QString m_display; // what the document holds: line breaks as one, joiners added
    bool m_settingText = false;
    int m_changeAt = std::numeric_limits<int>::max();
};

// The text as the box shows it: every CR LF, lone CR and lone LF is one line break.
QString displayTextOf(const QString& text);
