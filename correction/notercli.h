#pragma once

#include "correction/passrule.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// An exam profile's name as the learner knows it and its pass rule.
struct NamedRule
{
    QString name;
    correction::PassRule rule;
};
// The profile called `name` (its id or its name); nullopt with the French
// reason in `why`.
using ProfileLookup = std::function<std::optional<NamedRule>(const QString& name, QString* why)>;

// `tavelin --noter ENVOYE.txt COPIE.txt [--limite N] [--profil NOM]`: marks a copy typed in a
// file against the text sent, prints the marking to `out` and returns 0 when
// admitted, 1 when not, 2 on bad input (message on `err`). `args` are the
// command's own arguments, after "--noter". Both files are read as the
// exercise text files are (UTF-8 or Windows-1252), with their lines kept: an
// empty line separates the parts. `--profil` marks by the rule of the
// profile that `profiles` finds. Without a profile the errors allowed are
// `storedLimit` (the user's stored error limit, as the window marks), unless
// `--limite` says otherwise. Needs no display.
int markingCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                   const ProfileLookup& profiles = {}, std::optional<int> storedLimit = {});
