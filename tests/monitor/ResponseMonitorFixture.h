#pragma once

#include "MonitorFixture.h"

#include "monitor/clsResponseMonitor.h"
#include "platform/net/ReadLimits.h"
#include "support/Servers.h"
#include "support/TryCheck.h"

#include <QCoreApplication>
#include <QSqlRecord>

#include <functional>
#include <utility>

// A data folder with both databases and list 1, a Dovecot of the test's own, and the monitor's
// runs worked tick by tick as its timer would work them.
class ResponseMonitor : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    }

    // Three replies put into the server's mailbox, from r1@x.org to r3@x.org with the subjects
    // "reply 1" to "reply 3"; those of `unreadable` the server cannot read. The subjects of each
    // kind, and the size of each reply.
    struct ThreeReplies {
        QStringList readable, unreadable;
        qint64 size = 0;
    };
    static ThreeReplies addThreeReplies(DovecotServer &server, const QList<int> &unreadable)
    {
        ThreeReplies out;
        for (int n = 1; n <= 3; ++n) {
            const QString subject = QStringLiteral("reply %1").arg(n);
            const QByteArray message =
                mail(QStringLiteral("r%1@x.org").arg(n), "news@news.example", subject, "text\r\n", QByteArray::number(n) + "@x");
            out.size = message.size();
            if (unreadable.contains(n)) {
                server.addUnreadableMessage(message);
                out.unreadable << subject;
            } else {
                server.addMessage(message);
                out.readable << subject;
            }
        }
        return out;
    }

    // The list reads its replies from the sending account's mailbox on the test server.
    void saveListOn(DovecotServer &server, bool imap, bool clean, const std::function<void(clsSettings &)> &more = {})
    {
        saveListReadingFrom(imap ? server.imapPort() : server.pop3Port(), imap, server.user(), server.password(),
                            [&](clsSettings &s) {
                                s.m_lAlwaysCleanServer = clean ? 1 : 0;
                                s.m_sSubscriptionSubscribeEmail = QStringLiteral("join@news.example");
                                if (more)
                                    more(s);
                            });
    }

    // Works the ticks as the timer would call them, until the run has ended.
    void runToEnd(clsResponseMonitor &monitor, int maxTicks = 20)
    {
        for (int i = 0; i < maxTicks && !monitor.isUnloaded(); ++i) {
            QCoreApplication::processEvents();
            if (monitor.timerEnabled())
                monitor.timStart_Timer();
        }
        ASSERT_TRUE(monitor.isUnloaded());
        // With a main window listening, the run's list-done report is read, and all before it.
        TRY_ASSERT_WITH_TIMEOUT(monitor.mainWindow() < 0 || received.contains(Posted{clsResponseMonitor::MonitorStateMessage, 0, 1001}), 10000);
    }

    // A fetch of list 1 as the main window asks for it, by a monitor of its own that reports to
    // the test, worked to its end.
    void fetchList(const ReadLimits &limits = {})
    {
        clsResponseMonitor monitor(reporter());
        monitor.setReadLimits(limits);
        ASSERT_TRUE(monitor.Form_Load());
        monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, 1);
        runToEnd(monitor);
    }

    // Every answer a box of the run may get: the first time it is shown, and after that (a box
    // that comes once a try is shown `told` times).
    struct Answers {
        const char *name;
        qint32 first, then;
        int told;
    };
    static constexpr Answers kEveryAnswer[] = {
        {"continue", 3, 3, 1}, {"leave", 0, 0, 1}, {"abort", 1, 1, 1}, {"retry, then continue", 2, 3, 2}};

    // A fetch of list 1 over IMAP from the scripted server, each error answered as `answers` say.
    void fetchAnswering(const ScriptedServer &server, const Answers &answers)
    {
        errors.clear();
        saveListReadingFrom(server, true);
        answer = answers.first;
        clsResponseMonitor monitor([&](qint32 number, const QString &description, const QString &procedure,
                                       const QString &extra) {
            const qint32 given = reporter()(number, description, procedure, extra);
            answer = answers.then;
            return given;
        });
        ASSERT_TRUE(monitor.Form_Load());
        monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, 1);
        ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
    }

    void seedReplies()
    {
        addPhrase(3, QStringLiteral("subscribe"), false, true, false, false);
        addPhrase(1, QStringLiteral("spam"), false, true, false, false);
        dovecot.addMessage(mail("Ann Lee <ann@x.org>", "news@news.example", "subscribe", "Please add me.\r\n", "a@x"));
        // Encoded words, a charset and a transfer encoding: stored and classified as read.
        dovecot.addMessage(mail("=?utf-8?q?Bj=C3=B6rn_Ek?= <bjorn@x.org>", "Join <join@news.example>",
                                "=?iso-8859-1?q?Gr=FC=DFe?=", "Gr=FC=DFe aus K=F6ln\r\n", "b@x",
                                "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n"));
        dovecot.addMessage(mail("spammer@x.org", "news@news.example", "spam", "buy\r\n", "c@x"));
    }

    // Replies to process: Ann leaves, Zed joins. Neither is confirmed, so no job for the sender
    // is made.
    void addLeaveAndJoin()
    {
        for (const auto &[from, type] : {std::pair{"ann@x.org", 2}, {"Zed Kay <zed@x.org>", 3}})
            reply.add(QStringLiteral("Activity"), {{QStringLiteral("MailingListID"), 1},
                                                   {QStringLiteral("Received"), clock.current},
                                                   {QStringLiteral("From"), QString::fromLatin1(from)},
                                                   {QStringLiteral("SenderName"), QStringLiteral("Zed Kay")},
                                                   {QStringLiteral("EmailTypeID"), type},
                                                   {QStringLiteral("SendResponse"), 0},
                                                   {QStringLiteral("Processed"), 0}});
    }

    void checkStored()
    {
        const QList<QSqlRecord> rows = replies();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].value("EmailTypeID").toInt(), 3);
        EXPECT_EQ(rows[0].value("SenderName").toString(), "Ann Lee");
        EXPECT_EQ(rows[0].value("Received").toString(), "2004-12-14 10:11:12");
        EXPECT_EQ(rows[1].value("Subject").toString(), QString::fromUtf8("Grüße"));
        EXPECT_EQ(rows[1].value("Body").toString(), QString::fromUtf8("Grüße aus Köln\r\n"));
        EXPECT_EQ(rows[1].value("EmailTypeID").toInt(), 3) << "sent to the subscribe mailbox";
        EXPECT_EQ(rows[1].value("Greeting").toString(), QString::fromUtf8("Björn"));
        EXPECT_TRUE(rows[1].value("Headers").toString().contains(QString::fromUtf8("Subject: Grüße")));
    }

    DovecotServer dovecot;
};
