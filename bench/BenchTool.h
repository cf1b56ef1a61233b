#pragma once

#include "platform/BvnError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the benchmarks that race the sqlite3 tool share: one timed run of the tool, its output
// discarded, and the files they hand it.
namespace BenchTool {

// Seconds the tool took with those arguments (and its standard input from inputFile); a run
// that fails throws.
inline double runTool(const QString &tool, const QStringList &args, const QString &inputFile = QString())
{
    QProcess p;
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(tool, args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BvnError(1, QStringLiteral("sqlite3 failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
    return s;
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw BvnError(1, QStringLiteral("Cannot write %1").arg(path));
}

}
