#pragma once

#include "correction/replaycontroller.h"
#include "ui/common/actions.h"

#include <QObject>
#include <QString>

class MainPF;

// Correction playback of the main window: the "Corrections" entries and the
// space bar drive the replay controller over the exercise text box EXO.
class Correction : public QObject, public CorrectionActions, private ReplayWindow
{
    Q_OBJECT
public:
    explicit Correction(MainPF& window);

    ReplayController& replay() { return m_replay; }
    // "Corrections → Jouer"; nothing while the exam runs.
    void startCorrection() override;

private:
    // ReplayWindow
    QString text() const override;
    void setText(const QString& text) override;
    int selStart() const override;
    int selLength() const override;
    void setSelection(int start, int length) override;
    bool wordListShown() const override;
    int wordCount() const override;
    QString wordAt(int row) const override;
    void setCurrentWordRow(int row) override;
    QString delayText() const override;
    bool keyingEnabled() const override;
    void keyOn() override;
    void keyOff() override;
    bool wordLoopOn() const override;
    void showExercise() override;
    void focusExercise() override;
    QString soundFileOf(QChar c) const override;

    MainPF& m_window;
    ReplayController m_replay;
    mutable QChar m_sounding; // the character whose sound plays, said after it
};
