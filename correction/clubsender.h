#pragma once

#include "correction/clubqueue.h"

#include <QString>

namespace correction {

// Sends attempts over an open club connection (see openClub), in the thread
// that opened it. The server sets the learner and the club of each row from
// the role connected; the attempt's unique id refuses a second copy.
class ServerLink : public ClubLink
{
public:
    explicit ServerLink(const QString& connectionName) : m_connection(connectionName) {}
    ClubError send(const ClubAttempt& attempt) override;

private:
    QString m_connection;
};

} // namespace correction
