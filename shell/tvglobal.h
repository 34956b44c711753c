#pragma once

#include <QString>

// Every file and folder of the program folder, fixed once per process.
struct ProgramPaths
{
    QString AppFolder;
    QString SoundFile;
    QString TextCopyFile;
    QString QrmFile1;
    QString QrmFile2;
    QString QrmFile3;
    QString HelpPage;
    QString DatabaseFile;
    QString ImportFile;
    QString CharSoundFolder; // keeps its trailing separator

    static ProgramPaths forFolder(const QString& appFolder);
    QString textFolder() const { return AppFolder + "/textes"; }
    QString exportFolder() const { return AppFolder + "/import/"; }
};

// Process-wide state shared by the windows.
namespace tvglobal {
extern ProgramPaths paths;
extern QString CurrentUser;
extern QString CurrentTable;
extern bool PlayerIdle;
extern QString KeyQueue;
} // namespace tvglobal
