/*
 * Builds the paths by joining fixed names to two folders, without touching the disk: what the
 * program writes or the user changes goes under appFolder, what is merely read under dataFolder.
 */
#include "shell/appstate.h"

ProgramPaths ProgramPaths::forFolders(const QString& appFolder, const QString& dataFolder)
{
    ProgramPaths p;
    p.AppFolder = appFolder;
    p.DataFolder = dataFolder;
    p.SoundFile = appFolder + "/tmp/test.wav";
    p.TextCopyFile = appFolder + "/tmp/test.txt";
    p.QrmFile1 = dataFolder + "/qrm/qrm1.wav";
    p.QrmFile2 = dataFolder + "/qrm/qrm2.wav";
    p.QrmFile3 = dataFolder + "/qrm/qrm3.wav";
    p.HelpPage = dataFolder + "/doc/tvmenu.htm";
    p.DatabaseFile = appFolder + "/db/tvmot.db";
    p.ImportFile = appFolder + "/import/mot.txt";
    p.CharSoundFolder = dataFolder + "/wav/";
    return p;
}
