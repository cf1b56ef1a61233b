#pragma once

#include <QStringList>

class MailMessage;

// What a delivery-status notice says of the recipients it reports on. Such a notice is a
// multipart/report of report-type delivery-status (or global-delivery-status): its second part
// holds groups of fields, separated by blank lines, the first of them for the message, then one
// for each recipient, whose Action field says what became of the mail to it ("failed",
// "delayed", "delivered", "relayed", "expanded").
namespace DeliveryStatus {

// The Action of each recipient, in lower case and in the order of the groups; empty for a message
// that is no delivery-status notice, or whose report names no action.
QStringList Actions(const MailMessage &message);

}
