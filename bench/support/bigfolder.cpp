/*
 * Builds a throwaway program folder from the shipped files, then swaps the words of the copied
 * database for seeded random ones; the process ends if that database cannot be prepared.
 */
#include "support/bigfolder.h"

#include "support/randomwords.h"
#include "worddb/database.h"

#include <QDir>
#include <QFile>

BigProgramFolder::BigProgramFolder(int words, unsigned seed)
{
    for (const char* sub : {"db", "doc", "import", "qrm", "tmp", "wav", "textes"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    paths = ProgramPaths::forFolder(dir.path());
    for (const char* f : {"/db/tvmot.db", "/qrm/qrm1.wav", "/qrm/qrm2.wav", "/qrm/qrm3.wav",
                          "/doc/tvmenu.htm"})
        QFile::copy(QStringLiteral(TAVELIN_APPDIR) + f, dir.path() + f);
    if (!QFile::exists(paths.DatabaseFile))
        qFatal("no shipped database in " TAVELIN_APPDIR);
    // QFile::copy carries over the source's permissions, so a read-only shipped database would
    // otherwise refuse the delete below.
    QFile::setPermissions(paths.DatabaseFile, QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    QString error;
    if (!db.open(paths.DatabaseFile, &error) || !db.execute("delete from mot", &error))
        qFatal("%s", qPrintable(error));
    fillRandomWords(db, QStringLiteral("mot"), words, seed);
}
