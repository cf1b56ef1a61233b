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

}

QString help(const Program &program)
{
    return QStringLiteral("Usage: %1 [options]\n\n").arg(program.name) + program.summary
           + QStringLiteral("\n\n"
                            "Options:\n"
                            "  -h, --help     Shows this help and ends.\n"
                            "  -v, --version  Shows the version and ends.\n");
}

int answerHelpOrVersion(int argc, char **argv, const Program &program)
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == kEngineArguments || argument == QLatin1String("--"))
            break;
        if (const Asked what = asked(argument); what != Asked::Nothing)
            return answer(what, program);
    }
    return GoOn;
}

int check(const QStringList &arguments, const Program &program)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == kEngineArguments)
            break;
        if (const Asked what = asked(argument); what != Asked::Nothing)
            return answer(what, program);
        const QString wrong = argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'")
                                                                    : QStringLiteral("unexpected argument '%1'");
        print(stderr, program.name + QStringLiteral(": ") + wrong.arg(argument) + QStringLiteral("\n\n") + help(program));
        return Refused;
    }
    return GoOn;
}

}
