#pragma once

#include <QString>

class DrillHistory;

// What the drills' history says, as text for the drills' windows and the
// progress window.
namespace ui {

// The characters ranked by their last median reaction time, slowest first,
// with the trend from the run before.
QString recognitionHistoryText(DrillHistory& history, const QString& user);
QString bestScoresText(DrillHistory& history, const QString& user);
QString headCopyHistoryText(DrillHistory& history, const QString& user);
// The three, for the progress window.
QString drillsProgressText(DrillHistory& history, const QString& user);

} // namespace ui
