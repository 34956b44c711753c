#pragma once

class QString;

// What one subsystem's handlers ask of another's. The main window holds one of
// each, set by the wiring in app/, so no handler includes another subsystem's.

// The exercise sound: engine/ui's playback handlers.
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

// The word tables and the current view: worddb/ui's handlers.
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
};
