#pragma once

#include <QStringList>
#include <QTextStream>

namespace correction {

// `tavelin --club-init [--hote H] [--port P] --base B [--utilisateur U]
// [--club NOM] [--eleve NOM]... [--instructeur NOM]...`: run by the club's
// administrator, creates or upgrades the club's tables, its roles and their
// policies on the server, then adds the learners and instructors named.
// The password is libpq's business (~/.pgpass, PGPASSWORD, or none over the
// local socket). Returns 0 when done, 1 when the server refused, 2 on bad
// arguments; messages in French on `err`.
int clubInitCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// The same from the whole command line, on standard output and error.
int clubInitMain(const QStringList& commandLine);

} // namespace correction
