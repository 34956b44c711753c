/*
 * Inserts generated words through one prepared statement between begin and commit, with lengths
 * and letters drawn from one seeded generator; repeated words are kept.
 */
#include "support/randomwords.h"

#include "worddb/database.h"

#include <QSqlQuery>

#include <random>

void fillRandomWords(Database& db, const QString& table, int count, unsigned seed)
{
    QString error;
    if (!db.execute(QStringLiteral("begin"), &error))
        qFatal("%s", qPrintable(error));
    std::mt19937 rng(seed);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzéèàç");
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("insert into \"%1\" (mot) values (?)").arg(table));
    for (int i = 0; i < count; ++i) {
        QString w;
        const int n = 3 + int(rng() % 9);
        // The first letter is one of the 26 plain ones; later ones come from all 30, accents
        // included.
        for (int k = 0; k < n; ++k)
            w += letters[int(rng() % (k == 0 ? 26 : letters.size()))];
        q.addBindValue(w);
        q.exec();
    }
    q.finish();
    if (!db.execute(QStringLiteral("commit"), &error))
        qFatal("%s", qPrintable(error));
}
