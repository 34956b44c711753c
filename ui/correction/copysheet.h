#pragma once

#include "correction/marking.h"

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// A box of the copy sheet. A paste that would make it longer than any copy
// the marking takes is refused: a line of a megabyte would take the box
// minutes to lay out.
class CopyBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 2 * kMaxMarkedCharacters;
    using QPlainTextEdit::QPlainTextEdit;

Q_SIGNALS:
    void refused(const QString& why);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

// A copy sheet: one box per part, where the learner types what they wrote,
// and the button that hands the copy in.
class CopySheet : public QWidget
{
    Q_OBJECT
public:
    explicit CopySheet(QWidget* parent = nullptr);

    // One empty box per title.
    void setParts(const QStringList& titles);
    QStringList copies() const;
    const QList<QPlainTextEdit*>& boxes() const { return m_boxes; }

    QLabel* hintLabel;
    QPushButton* handInButton;

Q_SIGNALS:
    void handedIn();

private:
    QWidget* m_boxArea;
    QList<QPlainTextEdit*> m_boxes;
};
