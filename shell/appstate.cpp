#include "shell/appstate.h"

ProgramPaths ProgramPaths::forFolder(const QString& appFolder)
{
    ProgramPaths p;
    p.AppFolder = appFolder;
    p.SoundFile = appFolder + "/tmp/test.wav";
    p.TextCopyFile = appFolder + "/tmp/test.txt";
    p.QrmFile1 = appFolder + "/qrm/qrm1.wav";
    p.QrmFile2 = appFolder + "/qrm/qrm2.wav";
    p.QrmFile3 = appFolder + "/qrm/qrm3.wav";
    p.HelpPage = appFolder + "/doc/tvmenu.htm";
    p.DatabaseFile = appFolder + "/db/tvmot.db";
    p.ImportFile = appFolder + "/import/mot.txt";
    p.CharSoundFolder = appFolder + "/wav/";
    return p;
}
