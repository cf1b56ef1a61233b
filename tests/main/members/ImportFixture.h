#pragma once

#include "PanesFixture.h"

#include "main/members/frmImport.h"
#include "main/members/modMemberImport.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <ostream>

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

    // The import dialog's OK, with the file's fourth column (its notes) going into the members'
    // notes, which the dialog does not find by itself.
    void importNotesToo(QDialog *up)
    {
        auto *d = static_cast<frmImport *>(up);
        d->ListView1_ColumnClick(3);
        auto *field = child<QComboBox>(d, "cboField");
        field->setCurrentIndex(field->findText(QStringLiteral("Notes")));
        child<QPushButton>(up, "cmdOK")->click();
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

// Who holds the file: another connection of this program, or another program.
enum class Holder { Connection, Program };
inline void PrintTo(Holder holder, std::ostream *os)
{
    *os << (holder == Holder::Connection ? "a connection" : "another program");
}

// Another program's write on bvn.mdb, taken and let go when the test says: a transaction of a
// connection of this process, or of a Python program on SQLite of its own.
class FileHolder
{
public:
    virtual ~FileHolder() = default;
    virtual void take() = 0;
    virtual void letGo() = 0;
};

class ConnectionHolder : public FileHolder
{
public:
    explicit ConnectionHolder(const QString &path)
    {
        Db::OpenOptions quick;
        quick.busyTimeoutMs = 50;
        m_db = Db::open(path, QStringLiteral("holder"), quick);
    }
    ~ConnectionHolder() override
    {
        m_held.reset();
        m_db.close();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    void take() override { m_held.emplace(m_db); }
    void letGo() override { m_held.reset(); }

private:
    Db m_db;
    std::optional<Db::Transaction> m_held;
};

class ProgramHolder : public FileHolder
{
public:
    explicit ProgramHolder(const QString &path)
    {
        static const char *const script =
            "import sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
            "print('ready', flush=True)\n"
            "for line in sys.stdin:\n"
            "    if line.strip() == 'take':\n"
            "        db.execute('BEGIN IMMEDIATE')\n"
            "        print('held', flush=True)\n"
            "    elif line.strip() == 'free':\n"
            "        db.execute('COMMIT')\n"
            "        print('free', flush=True)\n";
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
        EXPECT_EQ(ChildTest::nextLine(m_program), QStringLiteral("ready"));
    }
    ~ProgramHolder() override
    {
        letGo();
        m_program.closeWriteChannel();
        if (!m_program.waitForFinished(10000))
            m_program.kill();
        m_program.waitForFinished();
    }
    void take() override { say("take", "held", true); }
    void letGo() override { say("free", "free", false); }

private:
    void say(const char *command, const char *answer, bool held)
    {
        if (m_held == held)
            return;
        m_program.write(QByteArray(command) + '\n');
        EXPECT_EQ(ChildTest::nextLine(m_program), QLatin1String(answer));
        m_held = held;
    }

    QProcess m_program;
    bool m_held = false;
};
