#pragma once

#include "PanesFixture.h"

#include "main/members/modMemberImport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <algorithm>

// The data folder the killed import works in: the killing test's own.
inline constexpr const char *kKilledImportHome = "BVN_KILLED_IMPORT_HOME";
inline constexpr int kKilledImportRecords = 50000;

// A main window that imports a long member file of its test's own into the mailing list
// "Readers", and what the list and the boxes say of it afterwards.
class ImportKill : public PanesTest
{
protected:
    // A member file of `records` new members, with a header line, in the test's folder; from
    // record `longFrom` on (when given) each carries notes of 10,000 characters (more than any
    // field of a name may hold), so that a few of them fill what room is left.
    static QString writeMembers(int records, int longFrom = -1)
    {
        const QString file = TestEnvironment::home() + QStringLiteral("members.csv");
        QByteArray csv = longFrom >= 0 ? "Email,First Name,Last Name,Notes\r\n" : "Email,First Name,Last Name\r\n";
        const QString longNotes(10000, QLatin1Char('n'));
        for (int i = 0; i < records; ++i)
            csv += QStringLiteral("m%1@example.com,First%1,Last%1%2\r\n")
                       .arg(i)
                       .arg(longFrom < 0 ? QString() : QLatin1Char(',') + (i >= longFrom ? longNotes : QString()))
                       .toUtf8();
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv);
        return file;
    }

    int readers() const
    {
        return db().scalar("SELECT COUNT(*) FROM Member WHERE MailingListID = "
                           "(SELECT MailingListID FROM MailingList WHERE MailingListName = 'Readers')")
            .toInt();
    }

    // The box that told of the cut import says how far it went: as far as the members in the list.
    // `passedOver`: records before the cut whose box the user answered Ignore, counted among the
    // records the import got through but bringing no member.
    void expectToldAsFarAsTheMembers(const QString &file, int records, int passedOver = 0) const
    {
        const auto box = std::find_if(seen.cbegin(), seen.cend(),
                                      [](const MessageBox::Request &r) { return r.text.contains(QStringLiteral("was cut off")); });
        ASSERT_NE(box, seen.cend());
        const QString &told = box->text;
        const int members = readers();
        EXPECT_TRUE(told.contains(QStringLiteral("cut off after %1 of its %2 records").arg(members + passedOver).arg(records)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("\"Readers\""))) << told.toStdString();
    }
};

