#pragma once

#include <QList>
#include <QString>

#include <functional>

class CodeTable;

enum class MorseElement
{
    Dot,
    Dash,
    SignGap,
    LetterGap,
    WordGap
};

// Encodes a source text element by element, handing each element to emit as
// it is produced. Only the blank (32) separates words; every other character,
// line breaks included, is looked up in the table, and one without a code
// emits no tone but keeps the gaps around it.
void encodeText(const QString& source, const CodeTable& table,
                const std::function<void(MorseElement)>& emit);

QList<MorseElement> encodeToList(const QString& source, const CodeTable& table);

// Removes leading and trailing blanks (32) only: line breaks and tabs stay.
QString trimBlanks(const QString& text);

// What the sound build sends, decided from the exercise text and its selection.
struct SourceText
{
    QString trimmed;        // the exercise text without outer blanks, written back to EXO
    qsizetype selStart = 0; // the selection, moved with the trimmed text
    qsizetype selLength = 0;
    QString source; // the text to encode
};

// The exercise text is trimmed; a selection of at least one character (kept
// over the same characters after trimming) is the source, otherwise the whole
// text; with debfin the start and end signals frame it; then it is trimmed
// again.
SourceText sourceText(const QString& exerciseText, qsizetype selStart, qsizetype selLength,
                      bool debfin, const QString& deb, const QString& fin);
