/*
 * Records port openings and closings as events; a refused opening, or closing a closed port,
 * leaves none.
 */
#include "support/fakes.h"

bool FakePort::open(QString* error)
{
    if (fails) {
        *error = QStringLiteral("Le port %1 ne peut pas être ouvert.").arg(m_port);
        return false;
    }
    m_open = true;
    events << QStringLiteral("open ") + m_port;
    return true;
}

void FakePort::close()
{
    if (m_open)
        events << QStringLiteral("close");
    m_open = false;
}
