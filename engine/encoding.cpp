/*
 * Turns exercise text into the sequence of Morse elements to send. sourceText first settles which
 * characters are sent, from the trimmed text, the selection and the optional framing signals;
 * encodeText then walks such a text and emits its signs and gaps, and encodeToList collects them
 * in a list.
 */
#include "engine/encoding.h"

#include "engine/codetable.h"

#include <algorithm>

void encodeText(const QString& source, const CodeTable& table,
                const std::function<void(MorseElement)>& emit)
{
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i].toLower();
        if (c == u' ') {
            emit(MorseElement::WordGap);
            continue;
        }
        const QString code = table.lookup(c);
        for (qsizetype j = 0; j < code.size(); ++j) {
            if (code[j] == u'.')
                emit(MorseElement::Dot);
            else if (code[j] == u'-')
                emit(MorseElement::Dash);
            // Sign gaps stand only between the signs of one character: ".-" gives Dot, SignGap,
            // Dash.
            if (j + 1 < code.size())
                emit(MorseElement::SignGap);
        }
        // Before a blank the letter gap is left out, because the blank emits its own WordGap; the
        // last character has no gap after it.
        if (i + 1 < n && source[i + 1] != u' ')
            emit(MorseElement::LetterGap);
    }
}

QList<MorseElement> encodeToList(const QString& source, const CodeTable& table)
{
    QList<MorseElement> out;
    encodeText(source, table, [&out](MorseElement e) { out.append(e); });
    return out;
}

QString trimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

SourceText sourceText(const QString& exerciseText, qsizetype selStart, qsizetype selLength,
                      bool debfin, const QString& deb, const QString& fin)
{
    SourceText st;
    qsizetype lead = 0;
    while (lead < exerciseText.size() && exerciseText[lead] == u' ')
        ++lead;
    st.trimmed = trimBlanks(exerciseText);

    // The selection stays on the same characters; blanks trimmed away leave it.
    const qsizetype n = st.trimmed.size();
    // With two leading blanks in "  abc", a selection at 3 of length 2 becomes start 1 and end 3,
    // which is still "bc".
    qsizetype start = std::clamp<qsizetype>(selStart - lead, 0, n);
    qsizetype end =
        std::clamp<qsizetype>(selStart + std::max<qsizetype>(selLength, 0) - lead, 0, n);
    st.selStart = start;
    st.selLength = end - start;

    QString source = st.selLength >= 1 ? st.trimmed.mid(st.selStart, st.selLength) : st.trimmed;
    if (debfin)
        source = deb + u' ' + source + u' ' + fin;
    // An empty deb or fin leaves its joining blank at the edge, which would otherwise be sent as a
    // word gap.
    st.source = trimBlanks(source);
    return st;
}
