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

}
