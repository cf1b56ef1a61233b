#pragma once

#include <QString>
#include <QStringList>

// The command line of the programs. They take no options of their own beyond --help and
// --version, which say what the program is and change nothing; Qt's own options (-platform,
// -style, -session, ...) are Qt's, and whatever follows --webEngineArgs is the browser engine's.
// Anything else is refused with the usage and exit status 2, before the program does anything.
namespace CommandLine {

struct Program {
    QString name;
    QString summary; // what the program does, in lines of at most 80 characters
};

inline constexpr int Refused = 2;
inline constexpr int GoOn = -1;

// Before the application object is made, so that it needs no display: --help (-h) or --version
// (-v) among the arguments prints its answer on standard output and answers 0. GoOn otherwise.
int answerHelpOrVersion(int argc, char **argv, const Program &program);

// Once the application object has taken out the options it knows (QCoreApplication::arguments(),
// the program's own path first): any argument but --help and --version (answered as above) prints
// what is wrong and the usage on standard error and answers Refused. GoOn when nothing is left.
int check(const QStringList &arguments, const Program &program);

// The text --help prints.
QString help(const Program &program);

}
