/*
 * Packs a layout into bytes and unpacks it again, on disk or in memory. Write passes its data
 * through Build, and Read hands the file's bytes to Parse, so the format is known to those two
 * alone. Failures of either kind leave as a BvnError.
 */
#include "main/editor/modLayoutFile.h"

#include "platform/BvnError.h"
#include "platform/richtext/RtfReader.h"

#include <QFile>
#include <QSaveFile>

namespace modLayoutFile {

namespace {

const char kTab = '\t';

[[noreturn]] void notALayout(const QString &source)
{
    throw BvnError(BvnErr::TypeMismatch, QStringLiteral("The file, %1, is not a layout.").arg(source),
                   QStringLiteral("modLayoutFile_Parse"));
}

}

QByteArray Build(bool exactWidths, const QByteArray &rtf)
{
    QByteArray bytes;
    bytes.reserve(rtf.size() + 2);
    bytes += exactWidths ? '1' : '0';
    bytes += kTab;
    bytes += rtf;
    return bytes;
}

Layout Parse(const QByteArray &bytes, const QString &source)
{
    const qsizetype tab = bytes.indexOf(kTab);
    if (tab < 0)
        notALayout(source);
    bool ok = false;
    // The flag may have blanks around it; an empty one is no number and is refused. A flag of -1
    // counts as set.
    const qlonglong flag = bytes.left(tab).trimmed().toLongLong(&ok);
    if (!ok)
        notALayout(source);
    Layout layout;
    layout.exactWidths = flag != 0;
    layout.rtf = bytes.mid(tab + 1);
    // The control would take a text that is no RTF as plain text, so it is refused here.
    if (!RtfReader::looksLikeRtf(layout.rtf))
        notALayout(source);
    return layout;
}

void Write(const QString &path, const Layout &layout)
{
    // QSaveFile replaces the target only on commit, so a failed open or write leaves an existing
    // file as it was.
    QSaveFile file(path);
    const QByteArray bytes = Build(layout.exactWidths, layout.rtf);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                       QStringLiteral("modLayoutFile_Write"));
}

Layout Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                       QStringLiteral("modLayoutFile_Read"));
    // The path serves as the name shown when the bytes are refused.
    return Parse(file.readAll(), path);
}

}
