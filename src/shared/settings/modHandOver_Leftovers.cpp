// What writes cut short leave in the hand-over folder, and who takes it away.
#include "shared/settings/modHandOver.h"

#include "platform/WholeFile.h"
#include "platform/WriteFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace modHandOver {

namespace {

// Every file written whole into the hand-over folder, by the name it is put in place under.
struct WrittenWhole {
    const char *name; // a pattern of the whole name
    Writer writer;
};
const WrittenWhole kWrittenWhole[] = {
    {"publish\\.dat", Writer::MainWindow},
    {"email\\.pvn", Writer::MainWindow},
    {"params\\.txt", Writer::MainWindow},
    {"~import\\.txt", Writer::MainWindow},  // modMemberImport::HandOverPath
    {"~preview\\.htm", Writer::MainWindow}, // the template wizard's page of its look (modNewTemplate)
    {"default\\.pub", Writer::HandOverLock},
    {"confirm[1-9][0-9]{0,17}\\.(pub|dat)", Writer::HandOverLock}, // stagedJobPath
    {"sending([2-9]|[1-9][0-9]{1,8})?\\.(dat|pos)", Writer::Sender}, // modSenderJobs::path
};

bool writtenBy(const QString &name, Writer writer)
{
    for (const WrittenWhole &file : kWrittenWhole)
        if (file.writer == writer
            && QRegularExpression(QStringLiteral("^(%1)$").arg(QLatin1String(file.name))).match(name).hasMatch())
            return true;
    return false;
}

}

QStringList leftBehind(Writer writer)
{
    QStringList found;
    // Only what a write of ours left: a file the user keeps there under a name like it stays.
    for (const QFileInfo &entry : QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (WholeFile::isLeftBehind(entry) && writtenBy(WholeFile::writtenAs(entry.fileName()), writer))
            found << folder() + entry.fileName();
    }
    return found;
}

void dropLeftBehind(Writer writer)
{
    for (const QString &file : leftBehind(writer))
        WriteFailure::removeFile(file);
}

}
