#pragma once

#include <QByteArray>

typedef struct _GMimeObject GMimeObject;

// GMime is set up once per program, before the first message is built or read.
namespace GMimeInit {
void ensure();
// The object as it goes on the wire: CR LF line ends throughout.
QByteArray toWire(GMimeObject *object);
}
