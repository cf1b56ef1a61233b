#pragma once

#include <QString>
#include <QStringList>

// The command line of the programs. They take no options of their own beyond --help and
// --version, which say what the program is and change nothing; Qt's own options (-platform,
// -style, -session, ...) are Qt's, and whatever follows --webEngineArgs is the browser engine's.
// Anything else is refused with the usage and exit status 2, before the program does anything,
// and before anything needs a display: a program started wrongly from a text console says so
// instead of failing for want of a screen.
namespace CommandLine {

struct Program {
    QString name;
    QString summary; // what the program does, in lines of at most 80 characters
    bool windowless = false; // made without windows: Qt's options for windows are not its own
};

inline constexpr int Refused = 2;
inline constexpr int GoOn = -1;

// Before the application object is made. --help (-h) or --version (-v) among the arguments
// prints its answer on standard output and answers 0; an argument that is neither one of them
// nor one of Qt's own options (with its value) prints what is wrong and the usage on standard
// error and answers Refused. GoOn otherwise.
int check(int argc, char **argv, const Program &program);

// The text --help prints.
QString help(const Program &program);

}
