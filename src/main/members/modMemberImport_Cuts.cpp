// The imports a crash, a full disk or an error cut off, as their rows in MemberImport keep them,
// and what the user is told of them.
#include "main/members/modMemberImport.h"

#include "platform/BvnError.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace modMemberImport {

QList<CutImport> CutImports(const Db &db)
{
    QList<CutImport> out;
    for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT * FROM [MemberImport] ORDER BY [MemberImportID]"))) {
        CutImport cut;
        cut.id = r.value(QStringLiteral("MemberImportID")).toLongLong();
        cut.listName = r.value(QStringLiteral("MailingListName")).toString();
        cut.fileName = r.value(QStringLiteral("FileName")).toString();
        cut.started = r.value(QStringLiteral("Started")).toString();
        cut.records = r.value(QStringLiteral("Records")).toInt();
        cut.done = r.value(QStringLiteral("Done")).toInt();
        out << cut;
    }
    return out;
}

QString CutImportMessage(const CutImport &cut, const LeftOut &leftOut)
{
    const int left = qMax(0, cut.records - cut.done);
    const QString brought =
        cut.done > 0 ? QStringLiteral("What the first %1 records brought is in the list; the other %2 %3 not imported.")
                           .arg(QString::number(cut.done), QString::number(left),
                                left == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                     : QStringLiteral("None of them was imported.");
    // What the import got through but left out of the list is no more in the list than what it
    // never reached.
    const QString passedOver = leftOut.upTo(cut.done).Told();
    return QStringLiteral("The import of members from %1 into the mailing list \"%2\", begun %3, was cut off after %4 of "
                          "its %5 records. %6 %7Import the file again to add them.")
        .arg(QDir::toNativeSeparators(cut.fileName), cut.listName, cut.started, QString::number(cut.done),
             QString::number(cut.records), brought, passedOver.isEmpty() ? QString() : passedOver + QLatin1Char(' '));
}

QString FullDiskMessage(const BvnError &failure, const CutImport &cut, const LeftOut &leftOut)
{
    return failure.description() + QStringLiteral("\n\n") + CutImportMessage(cut, leftOut);
}

QString KeptRoomPath(const Db &db)
{
    return QFileInfo(db.path()).absolutePath() + QStringLiteral("/~import.room");
}

void ForgetCutImport(const Db &db, const CutImport &cut)
{
    db.remove(QStringLiteral("MemberImport"), QStringLiteral("MemberImportID"), cut.id);
}

QString ToldCutsPath(const Db &db)
{
    return QFileInfo(db.path()).absolutePath() + QStringLiteral("/~import.told");
}

namespace {

// The ids of the cut imports told whose rows could not be deleted: a row's id never returns, so
// an id noted here never names another import.
QSet<qint64> toldCuts(const Db &db)
{
    QSet<qint64> told;
    QFile file(ToldCutsPath(db));
    if (!file.open(QIODevice::ReadOnly))
        return told;
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        const qint64 id = line.trimmed().toLongLong(&ok);
        if (ok)
            told.insert(id);
    }
    return told;
}

// Notes the ids, or takes the note away when there are none. A note that cannot be written (the
// disk is full) only means the cut is told once more at the next start, rather than not at all.
void noteToldCuts(const Db &db, const QSet<qint64> &told)
{
    if (told.isEmpty()) {
        QFile::remove(ToldCutsPath(db));
        return;
    }
    QList<qint64> ids(told.cbegin(), told.cend());
    std::sort(ids.begin(), ids.end());
    QByteArray text;
    for (const qint64 id : std::as_const(ids))
        text += QByteArray::number(id) + '\n';
    try {
        WholeFile::save(ToldCutsPath(db), text, QStringLiteral("modMemberImport_noteToldCuts"));
    } catch (const BvnError &) {
    }
}

// Deletes the row; false when the file does not let it go yet: another program holds it past
// the wait, the disk has no room even for this, or the file may only be read for now.
bool forgotten(const Db &db, const CutImport &cut)
{
    try {
        ForgetCutImport(db, cut);
        return true;
    } catch (const BvnError &e) {
        if (e.number() != DbErr::Locked && e.number() != BvnErr::DiskFull && e.number() != DbErr::ReadOnly)
            throw;
        return false;
    }
}

// Deletes the told cut's row and keeps the note of those told in step with what stays.
void forgetTold(const Db &db, const CutImport &cut, QSet<qint64> &told)
{
    const bool noted = told.contains(cut.id);
    if (forgotten(db, cut)) {
        if (noted) {
            told.remove(cut.id);
            noteToldCuts(db, told);
        }
    } else if (!noted) {
        told.insert(cut.id);
        noteToldCuts(db, told);
    }
}

}

void ForgetToldCutImport(const Db &db, const CutImport &cut)
{
    QSet<qint64> told = toldCuts(db);
    forgetTold(db, cut, told);
}

bool TellCutImports(const Db &db, const std::function<void(const CutImport &)> &tell)
{
    QSet<qint64> told = toldCuts(db);
    const QList<CutImport> cuts = CutImports(db);
    QSet<qint64> there;
    for (const CutImport &cut : cuts) {
        there.insert(cut.id);
        if (!told.contains(cut.id))
            tell(cut);
        forgetTold(db, cut, told);
    }
    // A note of a row that is gone (deleted by another window) is of no use any more.
    if (!told.isEmpty() && !there.contains(told)) {
        told.intersect(there);
        noteToldCuts(db, told);
    }
    return !cuts.isEmpty();
}

}
