#include "sender/MailLinks.h"

#include "platform/BvnError.h"

// Stand-in until the platform's mail clients are in the tree.
namespace MailLinks {

std::unique_ptr<SmtpLink> newSmtpLink()
{
    throw BvnError(429, QStringLiteral("ActiveX component can't create object"));
}

std::unique_ptr<PopLink> newPopLink(bool)
{
    throw BvnError(429, QStringLiteral("ActiveX component can't create object"));
}

}
