#pragma once

#include <QChar>
#include <QString>

// One step of the replay over the exercise text: the selection grows by one
// character (never past the end) and its last character is the one to sound.
struct CorrectionStep
{
    int length = 0; // the selection length after the step
    QChar c;        // the character to sound; null when there is none
};
CorrectionStep correctionStep(const QString& text, int start, int length);

// The replay is over after this step: the selected span is done, or the
// selection has reached the end of the text. A span of 0 means "to the end".
bool correctionDone(int start, int length, int span, int textLength);

// The delay between characters from the text of its list, in whole
// milliseconds (nearest, halves to even); 0 when the text holds no positive
// number, which leaves the replay at rest.
int correctionDelay(const QString& text);
