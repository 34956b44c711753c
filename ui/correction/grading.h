#pragma once

#include "correction/marking.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class CopySheet;
class HistoryStore;
class MainPF;
class MarkingWindow;
class ProgressWindow;
class QAction;

// Marking of copies and the progress figures: "Corrections" → "Noter ma
// copie…" and "Progrès…", the marking window, and the history of marked
// copies, opened on first use, where every marking is recorded for the
// current user.
class Grading : public QObject
{
    Q_OBJECT
public:
    explicit Grading(MainPF& window);
    ~Grading() override;

    QAction* markCopyEntry; // "Noter ma copie…"
    QAction* progressEntry; // "Progrès…"

    // The errors allowed per part, from the user's settings.
    int errorLimit() const;
    void setErrorLimit(int limit);

    // Marks the copies against the parts sent, records the attempt for the
    // current user and shows the marking. A copy that cannot be marked is
    // said in French; the result then has its error set and nothing is recorded.
    Marking grade(const QStringList& sent, const QStringList& copies, const QString& kind);

    void markCopy_Click(); // the copy sheet of the current exercise text
    void handInCopy();      // marks that sheet
    void progress_Click();
    void reinforce(const QString& character);
    void proposeNextCharacter();

    // The history, opened on first use (what went wrong is said then).
    HistoryStore& history();

    MarkingWindow* markingWindow() const;
    CopySheet* copySheet() const;
    ProgressWindow* progressWindow() const;

private:
    MainPF& m_window;
    std::unique_ptr<HistoryStore> m_history;
    QString m_lastKind;          // the entry that made the exercise text
    QStringList m_sheetParts;    // what the copy sheet is marked against
    QPointer<MarkingWindow> m_markingWindow;
    QPointer<CopySheet> m_copySheet;
    QPointer<ProgressWindow> m_progressWindow;
};
