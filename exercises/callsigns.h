#pragma once

#include <QString>

class RandomSource;

namespace exercises {

// One callsign: five capitals and digits (LLDLL, LDLLL, DLDLL or DDLLL), and
// one time in eight a suffix "/P", "/M" or "/MM". No trailing blank.
QString callsign(RandomSource& random);

// The exercise text after "Indicatifs": start rule, then `count` callsigns,
// each followed by one blank.
QString callsigns(const QString& text, bool append, const QString& count, RandomSource& random);

} // namespace exercises
