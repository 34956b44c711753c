/*
 * Reads the word database on the first call, keeps the table for later ones, and aborts if reading
 * fails.
 */
#include "support/shippedtable.h"

#include "engine/codetable.h"
#include "worddb/reftable.h"

const CodeTable& shippedCodeTable()
{
    static const CodeTable t = [] {
        QString error;
        const auto rows = readRefRows(QStringLiteral(TAVELIN_APPDIR "/db/tvmot.db"), &error);
        if (!rows)
            qFatal("%s", qPrintable(error));
        return CodeTable(*rows);
    }();
    return t;
}
