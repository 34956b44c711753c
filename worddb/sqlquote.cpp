/*
 * Builds SQL text around a table name. Both view queries quote the name first and return nothing
 * when it is refused, so no statement is made with a bad name, while the filter is pasted in as it
 * stands.
 */
#include "worddb/sqlquote.h"

QString quoteIdentifier(const QString& name, bool* ok)
{
    bool good = !name.isEmpty();
    for (qsizetype i = 0; good && i < name.size(); ++i) {
        const QChar c = name[i];
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            good = false; // NUL and other control characters
        } else if (c.isHighSurrogate()) {
            // A high surrogate needs a low one right after it; the extra increment then skips that
            // partner, which would be refused if met alone.
            good = i + 1 < name.size() && name[i + 1].isLowSurrogate();
            ++i;
        } else if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            good = false;
        }
    }
    if (ok)
        *ok = good;
    if (!good)
        return {};
    QString quoted = name;
    // Must precede the outer quotes, or those would be doubled too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString wordTableQuery(const QString& table)
{
    bool ok = false;
    const QString id = quoteIdentifier(table, &ok);
    if (!ok)
        return {};
    return QStringLiteral("select * from ") + id + QStringLiteral(" order by mot");
}

QString filteredWordTableQuery(const QString& table, const QString& filter)
{
    bool ok = false;
    const QString id = quoteIdentifier(table, &ok);
    if (!ok)
        return {};
    return QStringLiteral("select * from ") + id + QStringLiteral(" where ") + filter +
           QStringLiteral(" order by mot");
}
