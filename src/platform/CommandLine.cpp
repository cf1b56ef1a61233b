#include "platform/CommandLine.h"

#include <cstdio>

namespace CommandLine {

namespace {

// Where the browser engine's own arguments begin: they are not ours to judge.
const QString kEngineArguments = QStringLiteral("--webEngineArgs");

enum class Asked { Nothing, Help, Version };

Asked asked(const QString &argument)
{
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
        return Asked::Help;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
        return Asked::Version;
    return Asked::Nothing;
}

// Qt's own options, as the application object takes them out of the command line: each may be
// written with one dash or two; a value follows as the next argument, or after "=" where Qt
// reads it so.
struct QtOption {
    const char *name;
    bool value;
    bool joined;     // also -name=value
    bool windowless; // taken by an application object without windows too
};

constexpr QtOption kQtOptions[] = {
    {"qmljsdebugger", true, true, true},
    // The application object with windows.
    {"platform", true, false, false},
    {"platformpluginpath", true, false, false},
    {"platformtheme", true, false, false},
    {"plugin", true, false, false},
    {"qwindowgeometry", true, false, false},
    {"qwindowtitle", true, false, false},
    {"qwindowicon", true, false, false},
    {"reverse", false, false, false},
    {"session", true, false, false},
    {"testability", false, false, false},
    {"style", true, true, false},
    {"stylesheet", true, true, false},
    {"widgetcount", false, false, false},
    {"qdevel", false, false, false},
    {"qdebug", false, false, false},
    // Those of the X11 platform.
    {"display", true, false, false},
    {"geometry", true, false, false},
    {"title", true, false, false},
    {"icon", true, false, false},
    {"name", true, false, false},
    {"visual", true, false, false},
    {"nograb", false, false, false},
    {"dograb", false, false, false},
};

enum class Taken { No, Alone, WithNext };

Taken qtOption(const QString &argument, const Program &program)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return Taken::No;
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const QtOption &o : kQtOptions) {
        if (program.windowless && !o.windowless)
            continue;
        const QLatin1String known(o.name);
        if (name == known)
            return o.value ? Taken::WithNext : Taken::Alone;
        if (o.joined && name.startsWith(known + QLatin1Char('=')))
            return Taken::Alone;
    }
    return Taken::No;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int answer(Asked what, const Program &program)
{
    if (what == Asked::Help)
        print(stdout, help(program));
    else
        print(stdout, program.name + QLatin1Char(' ') + QStringLiteral(BVN_VERSION) + QLatin1Char('\n'));
    return 0;
}

int refuse(const QString &wrong, const Program &program)
{
    print(stderr, program.name + QStringLiteral(": ") + wrong + QStringLiteral("\n\n") + help(program));
    return Refused;
}

}

QString help(const Program &program)
{
    return QStringLiteral("Usage: %1 [options]\n\n").arg(program.name) + program.summary
           + QStringLiteral("\n\n"
                            "Options:\n"
                            "  -h, --help     Shows this help and ends.\n"
                            "  -v, --version  Shows the version and ends.\n");
}

int check(int argc, char **argv, const Program &program)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    for (const QString &argument : std::as_const(arguments)) {
        if (argument == kEngineArguments || argument == QLatin1String("--"))
            break;
        if (const Asked what = asked(argument); what != Asked::Nothing)
            return answer(what, program);
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == kEngineArguments)
            break;
        switch (qtOption(argument, program)) {
        case Taken::Alone:
            continue;
        case Taken::WithNext:
            if (++i < arguments.size())
                continue;
            return refuse(QStringLiteral("option '%1' needs a value").arg(argument), program);
        case Taken::No:
            break;
        }
        return refuse((argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'")
                                                             : QStringLiteral("unexpected argument '%1'"))
                          .arg(argument),
                      program);
    }
    return GoOn;
}

}
