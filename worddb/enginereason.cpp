/*
 * Turns common engine messages into French by looking for known fragments inside them.
 */
#include "worddb/enginereason.h"

QString frenchEngineReason(const QString& engineText)
{
    // The engine's fixed texts for the failures a user can meet.
    static const struct
    {
        const char* engine;
        const char* french;
    } known[] = {
        {"readonly database", "la base de données est en lecture seule"},
        {"database is locked", "la base de données est utilisée par un autre programme"},
        {"database table is locked", "la table est utilisée par un autre programme"},
        {"disk is full", "le disque est plein"},
        {"disk I/O error", "erreur de lecture ou d'écriture sur le disque"},
        {"malformed", "le fichier de la base de données est endommagé"},
    };
    // The first entry found in the text wins, whatever surrounds it: "attempt to write a readonly
    // database" gives the read-only reason. Otherwise the engine's text is returned whole.
    for (const auto& k : known)
        if (engineText.contains(QLatin1String(k.engine), Qt::CaseInsensitive))
            return QString::fromUtf8(k.french);
    return engineText;
}
