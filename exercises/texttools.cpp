/*
 * Turns a text into five-character groups, its mirror image or a spaced-out copy. Each tool first
 * removes blanks from a local copy, then cuts it with characters() and builds a new string from
 * the pieces. Those pieces are views into the local copy, which must stay alive and unmodified
 * until the result is built.
 */
#include "exercises/texttools.h"

#include "engine/encoding.h"

#include <QList>
#include <QStringView>

namespace exercises {

namespace {
// The text cut into code points, each a view of one or two UTF-16 units.
QList<QStringView> characters(QStringView text)
{
    QList<QStringView> list;
    list.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate without its partner counts as one character, so i always advances and
        // nothing is skipped.
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        list << text.mid(i, n);
        i += n;
    }
    return list;
}
} // namespace

QString textToGroups(const QString& text)
{
    QString s = text;
    s.remove(' ');
    const QList<QStringView> chars = characters(s);
    QString out;
    out.reserve(s.size() + s.size() / 5 + 1);
    // With 12 characters, i takes 0 and 5; at 10 the test 15 <= 12 fails, so the last two are left
    // out.
    for (qsizetype i = 0; i + 5 <= chars.size(); i += 5) {
        for (qsizetype j = i; j < i + 5; ++j)
            out += chars[j];
        out += ' ';
    }
    return out;
}

QString reverseText(const QString& text)
{
    const QString s = ::trimBlanks(text);
    const QList<QStringView> chars = characters(s);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = chars.size() - 1; i >= 0; --i)
        out += chars[i];
    return out;
}

QString spaceOut(const QString& text)
{
    const QString s = ::trimBlanks(text);
    QString out;
    out.reserve(s.size() * 2);
    for (const QStringView c : characters(s)) {
        out += c;
        out += ' ';
    }
    return out;
}

} // namespace exercises
