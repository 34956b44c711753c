#pragma once

#include "correction/marking.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;

// The sent text as rich text, each error in its colour: a wrong character
// in red with what was copied beneath it, a missing one in orange and struck
// out, an extra one in blue between brackets.
QString markedHtml(const MarkedPart& part);

// The same part as words that a screen reader reads in order: the runs
// copied right as they were sent, each error as "B copié D", "R manquant"
// or "E en trop", separated by commas.
QString readableMarking(const MarkedPart& part);

// The overall verdict, then each part's errors and verdict, as one sentence
// to be said.
QString spokenVerdict(const Marking& marking);

// A marked copy: the sent text of each part with its errors, the errors and
// the verdict of each part, and the overall verdict.
class MarkingWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MarkingWindow(QWidget* parent = nullptr);

    void show(const Marking& marking, const QString& title);

    QLabel* verdictLabel;  // "Admis" or "Ajourné"
    QLabel* summaryLabel;  // errors and verdict of each part
    QTextBrowser* textView; // the marked text
    QPlainTextEdit* readableView; // the marked text in words, read-only
};
