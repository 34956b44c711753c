/*
 * Builds the text of a filter on column `mot` piece by piece: clauseText gives the piece to
 * append, withoutTrailingConnector trims a connector left at the end, and filterOf turns an empty
 * query into the filter for all rows. The functions share no state.
 */
#include "worddb/querybuilder.h"

#include <QStringList>

namespace querybuilder {

namespace {

// The characters of a text, a surrogate pair kept whole.
QStringList characters(const QString& text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out << text.mid(i, n);
        // A surrogate pair has n = 2, so i moves one further here and the loop's own step passes
        // the low half.
        i += n - 1;
    }
    return out;
}

// One term per letter, each ending with a blank, joined by " and ".
QString letterTerms(const QString& letters, const QString& like)
{
    QStringList terms;
    // Both values go into one arg() call, so a typed % is not taken for a place marker. Empty
    // letters give an empty text.
    for (const QString& c : characters(letters))
        terms << QStringLiteral("mot %1 '*%2*' ").arg(like, literalInPattern(c));
    return terms.join(QStringLiteral(" and "));
}

} // namespace

QString literalInPattern(const QString& character)
{
    if (character == u"?" || character == u"*" || character == u"#")
        return u'[' + character + u']';
    // The pattern sits inside a quoted SQL string, where a quote is written twice.
    if (character == u"'")
        return QStringLiteral("''");
    return character;
}

QString clauseText(Clause clause, const QString& letters, const QString& atLeast,
                   const QString& atMost)
{
    switch (clause) {
    case Clause::And:
        return QStringLiteral("and ");
    case Clause::Or:
        return QStringLiteral("or ");
    case Clause::AtLeast:
        // The closing blank parts the number from a connector appended next, as in "len(mot) >= 5
        // and ".
        return QStringLiteral("len(mot) >= ") + atLeast + u' ';
    case Clause::AtMost:
        return QStringLiteral("len(mot) <= ") + atMost + u' ';
    case Clause::ContainingLetters:
        return letterTerms(letters, QStringLiteral("like"));
    case Clause::NotContainingLetters:
        return letterTerms(letters, QStringLiteral("not like"));
    // The strings go in as typed: writing patterns is what they are for.
    case Clause::ContainingString:
        return QStringLiteral("mot  like '*") + letters + QStringLiteral("*'");
    case Clause::NotContainingString:
        return QStringLiteral("mot not like '*") + letters + QStringLiteral("*'");
    case Clause::StartingWith:
        return QStringLiteral("mot like '") + letters + QStringLiteral("*'");
    case Clause::EndingWith:
        return QStringLiteral("mot like '*") + letters + u'\'';
    }
    return {};
}

QString progressionQuery(const QString& progression)
{
    const QString set = u'[' + progression.toLower() + u']';
    QString query;
    // A set stands for exactly one character, hence one term per length: "AB" at length 2 adds
    // "mot like '[ab][ab]' or ".
    for (int length = 1; length <= 26; ++length)
        query += QStringLiteral("mot like '") + set.repeated(length) + QStringLiteral("' or ");
    query.chop(3);
    return query;
}

QString withoutTrailingConnector(QString query)
{
    // The order counts: "x and or " loses both connectors, while "x or and " loses just the "and
    // ".
    if (query.endsWith(QLatin1String("or ")))
        query.chop(3);
    if (query.endsWith(QLatin1String("and ")))
        query.chop(4);
    return query;
}

QString filterOf(const QString& query)
{
    return query.isEmpty() ? QString::fromLatin1(kEveryWord) : query;
}

} // namespace querybuilder
