// The imports a crash, a full disk or an error cut off, as their rows in MemberImport keep them,
// and what the user is told of them.
#include "main/members/modMemberImport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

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

QString CutImportMessage(const CutImport &cut)
{
    const int left = qMax(0, cut.records - cut.done);
    const QString brought =
        cut.done > 0 ? QStringLiteral("What the first %1 records brought is in the list; the other %2 %3 not imported.")
                           .arg(QString::number(cut.done), QString::number(left),
                                left == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                     : QStringLiteral("None of them was imported.");
    return QStringLiteral("The import of members from %1 into the mailing list \"%2\", begun %3, was cut off after %4 of "
                          "its %5 records. %6 Import the file again to add them.")
        .arg(QDir::toNativeSeparators(cut.fileName), cut.listName, cut.started, QString::number(cut.done),
             QString::number(cut.records), brought);
}

QString FullDiskMessage(const BvnError &failure, const CutImport &cut)
{
    return failure.description() + QStringLiteral("\n\n") + CutImportMessage(cut);
}

QString KeptRoomPath(const Db &db)
{
    return QFileInfo(db.path()).absolutePath() + QStringLiteral("/~import.room");
}

void ForgetCutImport(const Db &db, const CutImport &cut)
{
    db.remove(QStringLiteral("MemberImport"), QStringLiteral("MemberImportID"), cut.id);
}

}
