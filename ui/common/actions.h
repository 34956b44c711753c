#pragma once

class QColor;
class QString;

// What one subsystem's handlers ask of another's. The main window holds one of
// each, set by the wiring in app/, so no handler includes another subsystem's.

// The exercise sound: ui/engine's playback handlers.
class SoundActions
{
public:
    virtual ~SoundActions() = default;
    // Builds the sound of the exercise text, then shows the transport bar.
    virtual void prepareSound() = 0;
    // Builds the sound file and reopens the player on it.
    virtual void buildSound() = 0;
    // Plays the prepared sound, as "Musique → Jouer" does.
    virtual void play() = 0;
    // Runs the timing calculation of the settings panel.
    virtual void calcConfig() = 0;
    // What follows the learner's play (interference, keying).
    virtual void playStart() = 0;
    // Transmitter keying on and off.
    virtual void keyOn() = 0;
    virtual void keyOff() = 0;
};

// The word tables and the current view: ui/worddb's handlers.
class TableActions
{
public:
    virtual ~TableActions() = default;
    // Fills the table chooser; false with a French error when the database has no word table.
    virtual bool loadTables(QString* error) = 0;
    virtual void openLastTable() = 0;
    // Rebuilds the window title from the current table and view.
    virtual void rebuildBanner() = 0;
    // Shows a text in the count box.
    virtual void showCount(const QString& text) = 0;
    // The window became active again.
    virtual void refreshOnActivate() = 0;
    // Shows every word of `table` as choosing it with the first filter does
    // (the chooser, the filter box, the view, the count, the title); false
    // with the French reason when the table cannot be read.
    virtual bool showEveryWordOf(const QString& table, QString* error) = 0;
    // Opens the reference table in the grid ("Editer la table de rérérence").
    virtual void editReferenceTable() = 0;
};

// The exercise panel's views and the user colours: ui/window's view handlers.
class ViewActions
{
public:
    virtual ~ViewActions() = default;
    virtual void showExerciseView() = 0;
    virtual void showCacheView() = 0;
    // Follows the "Cache" box: the exercise text hidden or shown.
    virtual void cacheToggled() = 0;
    // The stored user colours: the panel and captions, the text boxes' background and text.
    virtual void applyUserColors(const QColor& panel, const QColor& background,
                                 const QColor& text) = 0;
    // The open-file dialog's proposed file.
    virtual void setProposedFile(const QString& file) = 0;
    // The browser goes to the help page.
    virtual void navigateToHelp() = 0;
    // Lists the text folder's files.
    virtual void fillFileList() = 0;
};

// The exercise kinds: ui/exercises' handlers.
class ExerciseActions
{
public:
    virtual ~ExerciseActions() = default;
    // Makes the exercise text of a kind (its id) as its menu entry does;
    // false when the text did not change (the generator said why).
    virtual bool makeExercise(const char* id) = 0;
    // The whole mock exam in `characters`, with no reinforced character, its
    // words drawn from every word of the default table on a view of their
    // own: the filter and the view shown stay as they are.
    virtual bool makeExamText(const QString& characters) = 0;
};

// The settings panel: ui/engine's panel.
class SettingsActions
{
public:
    virtual ~SettingsActions() = default;
    // Shows the settings panel in place of the exercise panel ("Réglages").
    virtual void showSettingsPanel() = 0;
    // Shows the exam's settings ("Paramètres Examen").
    virtual void applyExamPreset() = 0;
};

// The correction replay: ui/correction's handlers.
class CorrectionActions
{
public:
    virtual ~CorrectionActions() = default;
    // Replays the exercise text as "Corrections → Jouer" does.
    virtual void startCorrection() = 0;
};
