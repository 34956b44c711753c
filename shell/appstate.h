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

    QString DataFolder; // the read-only data: help, sounds, interference

    static ProgramPaths forFolder(const QString& appFolder) { return forFolders(appFolder, appFolder); }
    static ProgramPaths forFolders(const QString& appFolder, const QString& dataFolder);
    QString textFolder() const { return AppFolder + "/textes"; }
    QString exportFolder() const { return AppFolder + "/import/"; }
};

// The state the windows share, made once at start-up and handed to the main
// window; a test makes its own.
struct AppState
{
    ProgramPaths paths;
    QString currentUser;
    QString currentTable;
    bool playerIdle = true;
    QString keyQueue; // keys waiting to be sent by the keyboard window
    // An exam has the sound to itself: while it runs, every entry or click
    // that would change, stop or rewind the sound or the settings does nothing.
    bool examRunning = false;
};
