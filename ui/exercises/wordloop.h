#pragma once

#include "ui/exercises/viewwords.h"
#include "exercises/wordloopcontroller.h"

#include <QObject>

class MainPF;

// The two single-word drills of the main window, over the controller: the
// word loop entry, the delay box, the keyboard-word entry, its answer box
// and its skip button. The words played are listed in playedWords.
class WordLoop : public QObject, private WordLoopWindow
{
    Q_OBJECT
public:
    explicit WordLoop(MainPF& window);

    WordLoopController& drills() { return m_drills; }

    void motenboucle_Click(); // toggles the loop itself
    void delaimot_Change();
    void delaimot_Click();
    void delaimot_LostFocus();
    void motclavier_Click();

protected:

private:
    // WordLoopWindow
    void showWord(const QString& word) override;
    void prepareSound() override;
    void playStart() override;
    QString delayText() const override;
    QString currentWord() const override;
    void clearAnswer() override;

    void hideForCache();
    void applyDelay(bool clampLow);

    MainPF& m_window;
    ViewWords m_view;
    WordLoopController m_drills;
    QString m_shownWord; // the word last played
    QString m_result;    // what the learner did with it, said once the next word is out
};
