#pragma once

#include <QStringList>
#include <QTextStream>

// `tavelin --noter ENVOYE.txt COPIE.txt [--limite N] [--profil NOM]`: marks a copy typed in a
// file against the text sent, prints the marking to `out` and returns 0 when
// admitted, 1 when not, 2 on bad input (message on `err`). `args` are the
// command's own arguments, after "--noter". Both files are read as the
// exercise text files are (UTF-8 or Windows-1252), with their lines kept: an
// empty line separates the parts. `--profil` (an id or a name, the built-in
// profiles and the user's) marks by that profile's rule. Needs no display.
int markingCommand(const QStringList& args, QTextStream& out, QTextStream& err);
