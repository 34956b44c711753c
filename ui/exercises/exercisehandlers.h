#pragma once

#include "exercises/words.h"

#include <QObject>

#include <functional>

class MainPF;

// The exercise menus and options of the main window: they read the option
// controls, run a generator and write the exercise text.
class ExerciseHandlers : public QObject
{
    Q_OBJECT
public:
    explicit ExerciseHandlers(MainPF& window);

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

    // Random groups.
    void G36lettres_Click();
    void G36chiffres_Click();
    void G12ponctuations_Click();
    void G36Melanges_Click();
    void G36EXAMEN_Click();

    // The mock exam.
    void EXAMENCOMPLET_Click();

    // Words.
    void Maleatoires_Click();
    void MaleatoiresAcc_Click();
    void motprogression_Click();
    void searchTimedOut();

    void indicatifs_Click();

    // Text tools.
    void textengroupe_Click();
    void racc_Click();
    void inversion_Click();
    void doubleespace_Click();

    // Whether a progression-word search is letting events run.
    bool searching() const { return m_search.running(); }

private:
    void groups(int kind);
    void words(bool foldAccents);
    void store(const char* key, const QString& text);

    MainPF& m_window;
    exercises::ProgressionWordSearch m_search;
};
