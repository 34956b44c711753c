#pragma once

#include "correction/history.h"
#include "correction/marking.h"
#include "correction/passrule.h"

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
class QTimer;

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
    // `kind` is the exercise's id, recorded; `caption` its name in the
    // marking's title (the id when none).
    Marking grade(const QStringList& sent, const QStringList& copies, const QString& kind,
                  const QString& caption = {});
    // The same by an exam profile's rule, the profile's id recorded with the attempt.
    Marking grade(const QStringList& sent, const QStringList& copies, const QString& kind,
                  const QString& caption, const correction::PassRule& rule, const QString& profile);

    // The exercise the text comes from, recorded with a copy marked by "Noter ma copie".
    void setExercise(const QString& id, const QString& caption);

    void markCopy_Click(); // the copy sheet of the current exercise text
    void handInCopy();      // marks that sheet
    void progress_Click();
    void reinforce(const QString& character);
    void proposeNextCharacter();

    // The history, opened on first use (what went wrong is said then).
    HistoryStore& history();
    // At start: copies that waited for the history at the last quit are written now.
    void resumeWaiting();
    // At quit: one more try for the waiting copies, and what remains is said.
    void settleAtQuit();

    MarkingWindow* markingWindow() const;
    CopySheet* copySheet() const;
    ProgressWindow* progressWindow() const;

Q_SIGNALS:
    // Each attempt given to the history, once its local write was tried.
    void recorded(const Attempt& attempt);

private:
    void showProgress(bool tell);

    MainPF& m_window;
    std::unique_ptr<HistoryStore> m_history;
    QString m_exerciseId = QStringLiteral("exercice"); // what made the exercise text
    QString m_exerciseCaption = QStringLiteral("Exercice");
    QStringList m_sheetParts;    // what the copy sheet is marked against
    QPointer<MarkingWindow> m_markingWindow;
    QPointer<CopySheet> m_copySheet;
    QPointer<ProgressWindow> m_progressWindow;
    QTimer* m_progressRetry; // reads the figures again while the history cannot be read
};
