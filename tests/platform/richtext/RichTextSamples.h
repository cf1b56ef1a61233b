/*
 * Supplies a sample RTF text and a way to run an external program on the result. The sample mixes
 * character formats, links, a table and a picture, and the writer tests both round-trip it and
 * look for literal pieces of it in the output. The process helper blocks until the program ends or
 * its time is up and then returns all it collected.
 */
#pragma once

#include "RichTextDump.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

// Texts that use everything the layer keeps, for round trips and for the outside readers.
namespace RichTextSamples {

// Tests search for its words, cell edges and escapes, so a change here must be matched there. The
// picture is 24 by 12 pixels but asks for 720 by 360 twips, which is 48 by 24 pixels at 96 DPI, so
// a lost goal size would show.
inline QByteArray article()
{
    const QByteArray png = RichTextDump::picture("PNG", 24, 12, Qt::green).toHex();
    return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
                      "\\pard\\qc\\plain\\f0\\fs28\\b Title \\'e9t\\'e9 \\'80 \\u937?\\u20013?\\par"
                      "\\pard\\plain\\f1\\fs20 mono \\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0  "
                      "\\cf1 red\\cf0  \\highlight3 marked\\highlight0  \\{\\}\\\\ tab\\tab end\\par"
                      "\\pard\\qr\\f0 A {\\field{\\*\\fldinst HYPERLINK \"http://example.org/a?b=1&c=\\\\\"q\\\\\"\"}"
                      "{\\fldrslt {\\ul\\cf2 link \\b text}}} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt up}}.\\par"
                      "\\trowd\\clcbpat3\\clbrdrl\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                      "\\clbrdrb\\brdrs\\brdrw10\\cellx4380\\cellx4620\\cellx9000"
                      "\\pard\\intbl\\qc one\\par two\\cell\\pard\\intbl\\cell\\pard\\intbl {\\field{\\*\\fldinst HYPERLINK "
                      "\"mailto:a@b.c\"}{\\fldrslt mail}}\\cell\\row"
                      "\\trowd\\cellx4380\\cellx4620\\cellx9000\\pard\\intbl 2a\\cell 2b\\cell 2c\\cell\\row"
                      "\\pard after table {\\pict\\pngblip\\picwgoal720\\pichgoal360 ") +
           png + "}\\par\\pard\\par}";
}

// Runs a tool and gives its exit code, standard output and standard error; -1 when the
// tool is not installed.
struct ToolRun {
    // Stays -1 when no process was started, which lets a caller skip instead of fail.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTool(const QString &tool, const QStringList &args)
{
    ToolRun r;
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return r;
    QProcess p;
    p.start(path, args);
    // Waits at most 60 seconds.
    p.waitForFinished(60000);
    // A crash becomes -2, so it can't be mistaken for a tool that is not installed.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}
