#pragma once

#include <QtGlobal>

// The recognition phrases a new mailing list starts with.
namespace modPhrases {

// Adds to Phrase a copy, under the new id, of every phrase of the lowest MailingListID there.
// Gives the number copied. Runs inside the caller's transaction when there is one.
int CopyPhrases(qint32 newListId);

}
