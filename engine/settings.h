#pragma once

#include "engine/settingtable.h"

#include <QString>

#include <array>
#include <optional>

class SettingsStore;

// Every stored setting, one per row of the settings table (engine/settings.cpp).
// Adding a setting: a name here (before Count), its row in the table, and a
// typed accessor below if the logic reads it.
enum class Setting : int {
    WordDelay,
    Speed,
    ReferenceWord,
    Frequency,
    Volume,
    CorrectionDelay,
    DashDots,
    SignGapDots,
    LetterGapDots,
    WordGapDots,
    ShortestGroup,
    LongestGroup,
    StartSignal,
    EndSignal,
    Reflection,
    Interference1,
    Interference2,
    Interference3,
    GroupCount,
    Keying,
    Port,
    CorrectionAtEnd,
    StartEndSignals,
    TextHidden,
    Progression,
    KeyingEdge,
    Noise,
    InterferenceLevel1,
    InterferenceLevel2,
    InterferenceLevel3,
    CorrectionAtSettings,
    PanelColour,
    TextBackground,
    TextColour,
    LastTable,
    ErrorLimit,
    // Band conditions (engine/bandconditions.h).
    Conditions,
    ConditionsPreset,
    FadingRate,
    FadingDepth,
    CrashRate,
    CrashLevel,
    StationCount,
    Station1Offset,
    Station1Speed,
    Station1Level,
    Station1Text,
    Station2Offset,
    Station2Speed,
    Station2Level,
    Station2Text,
    Station3Offset,
    Station3Speed,
    Station3Level,
    Station3Text,
    Jitter,
    DashDotRatio,
    MarkSpaceRatio,
    KeyStyle,
    Chirp,
    ConditionsSeed,
    // Drills: the extra word space (Wordsworth) and the drills' own choices.
    ExtraWordSpace,
    RecognitionWpm,
    RecognitionLimit,
    CallsignStartWpm,
    // Sending practice (ui/sending): the key's input, the keyer's mode, the
    // serial port and its lines, the transmitter following the key.
    SendingInput,
    SendingKeyerMode,
    SendingPort,
    SendingKeyLine,
    SendingDotLine,
    SendingDashLine,
    SendingTransmitter,
    // Accessibility: spoken announcements, black on white with large text.
    Announcements,
    HighContrast,
    Count
};

// A user's settings as the logic receives them: each setting's text, as its
// control shows it, and typed readers of it. Asking for a key that is not in
// the settings table is a programming error and stops the program.
class Settings
{
public:
    // Every setting at its default.
    Settings();
    // The stored settings of a user, each through its clamp.
    static Settings load(const SettingsStore& store, const QString& user);

    QString text(Setting id) const;
    double number(Setting id) const; // the numeric rule of the controls
    bool isOn(Setting id) const;     // a check box's "1"
    void set(Setting id, const QString& text);
    // Sets a text from outside the controls (store, command line) through the
    // setting's clamp, as its control would take it.
    void apply(Setting id, const QString& text);

    // The same by stored key.
    QString text(const char* key) const { return text(idOf(key)); }
    double number(const char* key) const { return number(idOf(key)); }
    bool isOn(const char* key) const { return isOn(idOf(key)); }
    void set(const char* key, const QString& value) { set(idOf(key), value); }
    void apply(const char* key, const QString& value) { apply(idOf(key), value); }

    // Typed readers.
    double wordDelayMs() const { return number(Setting::WordDelay); }
    double speedWpm() const { return number(Setting::Speed); }
    QString referenceWord() const { return text(Setting::ReferenceWord); }
    double frequencyHz() const { return number(Setting::Frequency); }
    double volume() const { return number(Setting::Volume); }
    double correctionDelayMs() const { return number(Setting::CorrectionDelay); }
    QString startSignal() const { return text(Setting::StartSignal); }
    QString endSignal() const { return text(Setting::EndSignal); }
    double reflection() const { return number(Setting::Reflection); }
    bool interferenceOn(int which) const; // 0..2
    bool keyingOn() const { return isOn(Setting::Keying); }
    QString port() const { return text(Setting::Port); }
    bool correctionAtEnd() const { return isOn(Setting::CorrectionAtEnd); }
    bool startEndSignals() const { return isOn(Setting::StartEndSignals); }
    QString progression() const { return text(Setting::Progression); }
    double keyingEdgeMs() const;                   // 0 when the text is refused
    std::optional<double> signalToNoiseDb() const; // nullopt: no noise
    double interferenceLevel(int which) const;     // 0..1, 1 when the text is refused
    int errorLimit() const;
    // Dots added to each word gap only, at the character speed; 0: today's sound.
    double extraWordSpaceDots() const { return number(Setting::ExtraWordSpace); }

private:
    static Setting idOf(const char* key);
    std::array<std::optional<QString>, std::size_t(Setting::Count)> m_values; // unset: the default
};
