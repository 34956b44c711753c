#pragma once

#include "exercises/words.h"
#include "ui/common/actions.h"

#include <QObject>

#include <functional>

class MainPF;
class QAction;

namespace ui {
struct ExerciseKind;
}

// The exercise menus and options of the main window: they read the option
// controls, run a generator and write the exercise text. The "Exercices"
// entries come from the exercise-kind table (exercisekinds.h).
class ExerciseHandlers : public QObject, public ExerciseActions
{
    Q_OBJECT
public:
    explicit ExerciseHandlers(MainPF& window);

    // Makes the exercise of a kind as choosing its entry does.
    bool makeExercise(const char* id) override;
    bool makeExamText(const QString& characters) override;
    // The menu entry of a kind, by id or objectName; null when none.
    QAction* entry(const char* idOrName) const;

    // Prepares the sound of the exercise text; the playback's prepareSound
    // by default. Tests count the preparations through it.
    std::function<void()> prepareSound;

    // Options.
    void ajout_Click();
    void nbgroup_Change();
    void nbgroup_Click();
    void renfor_Change();
    void PROGRESS_Change();
    void PROGRESS_Click();

    // The generators of the exercise kinds: each writes the exercise text,
    // false when it refused (and said why).
    bool makeLetterGroups();
    bool makeDigitGroups();
    bool makePunctuationGroups();
    bool makeMixedGroups();
    bool makeExamGroups();
    bool makeMockExam();
    bool makeWordsWithoutAccents();
    bool makeWords();
    bool makeProgressionWords();
    bool makeCallsigns();
    void searchTimedOut();

    // Text tools.
    void textengroupe_Click();
    void racc_Click();
    void inversion_Click();
    void doubleespace_Click();

    // Whether a progression-word search is letting events run.
    bool searching() const { return m_search.running(); }

Q_SIGNALS:
    // An exercise kind was chosen (its id and caption), as the history records it.
    void exerciseChosen(const QString& id, const QString& caption);

private:
    void run(const ui::ExerciseKind& kind);
    bool groups(int kind);
    bool words(bool foldAccents);
    void store(const char* key, const QString& text);

    MainPF& m_window;
    exercises::ProgressionWordSearch m_search;
    QList<QAction*> m_entries; // in the order of the kind table
};
