#pragma once

#include "sender/MailLinks.h"
#include "platform/net/NetError.h"

// What the sender's files share.
namespace {

// The error number of a server name that does not resolve.
constexpr long kHostNotFound = 11001;

// A message the link refused before anything of it went out: an address it cannot put into an
// envelope for this server.
inline bool isRefusedAddress(const SendOutcome &outcome)
{
    return !outcome.accepted && outcome.errorNumber == NetErr::InvalidArgument;
}

// What became of a message handed on, as the run acts on it. As in a mail queue, a message the
// server never got goes again, and one it may have got is named and never sent twice.
enum class Fate {
    Taken,     // the server took it
    Refused,   // the server, the link or the run refused it: it failed, and the reason is told
    Returned,  // the connection went before its content did: it waits to be sent again
    Uncertain, // its content went whole and no answer came: it may have arrived
};

inline Fate fateOf(const SendOutcome &outcome)
{
    if (outcome.accepted)
        return Fate::Taken;
    if (outcome.notSent)
        return Fate::Returned;
    if (outcome.uncertain)
        return Fate::Uncertain;
    return Fate::Refused;
}

}
