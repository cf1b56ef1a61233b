#pragma once

// Pieces of the RTF articles the benchmarks read, write and save.

#include <QByteArray>

// Four sentences of one paragraph, the second followed by bold, italic and red words.
inline void AppendSampleSentences(QByteArray &rtf, const QByteArray &sentence)
{
    for (int s = 0; s < 4; ++s) {
        rtf += sentence;
        if (s == 1)
            rtf += "\\b bold words\\b0  and \\i italic ones\\i0  and \\cf2 red ones\\cf0 . ";
    }
}

// One table: five rows of four bordered cells, the first row shaded.
inline void AppendSampleTable(QByteArray &rtf, int table)
{
    for (int r = 0; r < 5; ++r) {
        rtf += "\\trowd\\trgaph30";
        for (int c = 1; c <= 4; ++c) {
            if (r == 0)
                rtf += "\\clcbpat4";
            rtf += "\\clbrdrl\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10";
            rtf += "\\cellx" + QByteArray::number(c * 2250);
        }
        rtf += "\n";
        for (int c = 1; c <= 4; ++c)
            rtf += "\\pard\\intbl\\plain\\f1\\fs20 cell " + QByteArray::number(r) + "," + QByteArray::number(c) +
                   " of table " + QByteArray::number(table) + "\\cell\n";
        rtf += "\\row\n";
    }
}
