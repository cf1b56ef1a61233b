#pragma once

#include <QByteArray>

// What came in over a connection, handed on line by line as the lines become whole.
namespace LineBuffer {

// Takes the first whole line off the front of buffer into line, without its line end (LF, or
// CR LF); false while the buffer holds no whole line.
inline bool takeLine(QByteArray &buffer, QByteArray &line)
{
    const qsizetype nl = buffer.indexOf('\n');
    if (nl < 0)
        return false;
    line = buffer.left(nl);
    buffer.remove(0, nl + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

}
