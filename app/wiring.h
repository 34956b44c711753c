#pragma once

class ClubPanel;
class Correction;
class ExamMode;
class ExerciseHandlers;
class Grading;
class Keyboard;
class MainPF;
class Playback;
class QueryBuilder;
class SettingsPanel;
class SoundExportDialog;
class SoundSettings;
class Startup;
class TextFiles;
class Views;
class WordLoop;
class WordTables;
namespace ui {
class Announcements;
class ContrastOption;
class SendingPractice;
class ConditionsPanel;
class Drills;
}

// Every subsystem's handlers, children of the main window.
struct Handlers
{
    Views* views = nullptr;
    TextFiles* textFiles = nullptr;
    WordTables* tables = nullptr;
    Playback* playback = nullptr;
    Correction* correction = nullptr;
    Grading* grading = nullptr;
    ExamMode* exam = nullptr;
    SettingsPanel* settingsPanel = nullptr;
    SoundSettings* soundSettings = nullptr;
    ui::ConditionsPanel* conditions = nullptr;
    SoundExportDialog* soundExport = nullptr;
    ExerciseHandlers* exercises = nullptr;
    WordLoop* wordLoop = nullptr;
    Startup* startup = nullptr;
    QueryBuilder* queryBuilder = nullptr;
    Keyboard* keyboard = nullptr;
    ui::SendingPractice* sending = nullptr;
    ClubPanel* club = nullptr;
    ui::Announcements* announcements = nullptr;
    ui::ContrastOption* contrast = nullptr;
    ui::Drills* drills = nullptr;
};

// Binds every subsystem's handlers to the main window and connects the
// interfaces through which they call one another.
Handlers wireHandlers(MainPF& window);
