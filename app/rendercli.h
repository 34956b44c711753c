#pragma once

#include <QString>
#include <QStringList>

// `tavelin --render OUT.wav [--text TEXT | --file FILE] [--user NAME] [--KEY VALUE...]`:
// writes the sound of a text as the sound build would, with a user's stored
// settings and per-setting overrides, and needs neither a display nor a
// sound server. The arguments are those of the process (the program's name
// first may be left out). Returns the exit status: 0 written, 1 failed,
// 2 bad option or value. If no QCoreApplication exists, one is made for the
// duration of the command; call it before a QApplication is made so that no
// display is needed.
int renderCommand(const QStringList& arguments);

// The French help of the render options.
QString renderUsage();
