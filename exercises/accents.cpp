/*
 * acc passes each UTF-16 unit of a copy through folded, whose default case returns it unchanged.
 * The cases match precomposed letters, so a plain letter followed by a combining accent keeps that
 * accent.
 */
#include "exercises/accents.h"

namespace exercises {

namespace {
char16_t folded(char16_t c)
{
    switch (c) {
    case u'à':
    case u'â':
    case u'ä':
        return u'a';
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u'e';
    case u'ï':
    case u'î':
        return u'i';
    case u'ô':
    case u'ö':
        return u'o';
    case u'ù':
    case u'û':
    case u'ü':
        return u'u';
    case u'ñ':
        return u'n';
    case u'ç':
        return u'c';
    case u'-':
        return u'/';
    default:
        return c;
    }
}
} // namespace

QString acc(const QString& text)
{
    QString copy = text;
    for (QChar& c : copy)
        c = QChar(folded(c.unicode()));
    return copy;
}

} // namespace exercises
