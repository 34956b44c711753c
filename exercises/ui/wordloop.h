#pragma once

#include <QObject>

class MainPF;

// The two single-word drills of the main window: the word loop (a word is
// played, then the next one after a delay, until the entry is unticked) and
// the keyboard words (the next word comes when the last one is typed back).
// Both are driven by nextWordTimer and list the words played in playedWords.
class WordLoop : public QObject
{
    Q_OBJECT
public:
    explicit WordLoop(MainPF& window);

    void motenboucle_Click(); // toggles the loop itself
    void nextWord();      // the next word
    void delaimot_Change();
    void delaimot_Click();
    void delaimot_LostFocus();
    void motclavier_Click();
    void checkKeyboardAnswer();
    void skipKeyboardWord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // keyboardAnswer := the current word, so that its change handling takes it as
    // the right answer, also when the text would not change.
    void answerWithCurrentWord();
    void hideForCache();
    void applyDelay(bool clampLow);

    MainPF& m_window;
};
