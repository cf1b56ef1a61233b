#pragma once

#include "main/shell/BrevantFixture.h"

#include "main/issues/ctlIssue.h"
#include "main/publish/frmUploadProgress.h"
#include "platform/Folders.h"
#include "sender/modSenderInstance.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "support/Servers.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <functional>

// The main window on the set-up data with the sample newsletter's issue open on its publish
// panel, a mailing list of its own ("Garden Club") chosen there, and a stand-in Brevsend in the
// test's program folder that notes each start (so the job stays in the hand-over folder to be
// read). Member helpers write rows straight into bvn.mdb.
//
// Since the stand-in takes no job, each mailing of a test finds the one before it still waiting,
// and the main program asks whether to replace it: the fixture answers yes, as a user publishing
// again would, unless a test clears `replaceWaitingMailing` to expect the question itself.
class PublishTest : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        prepareData();
        w = start();
        issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
        publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
        // A second main window on the same data (a child of the test) finds the list made before.
        list = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList WHERE MailingListName = 'Garden Club'")).toInt();
        if (list == 0) {
            db().exec(QStringLiteral("INSERT INTO MailingList (MailingListName) VALUES ('Garden Club')"));
            list = db().scalar(QStringLiteral("SELECT MAX(MailingListID) FROM MailingList")).toInt();
        }
    }

    void TearDown() override
    {
        MessageBox::setAnswerer({});
        BrevantTest::TearDown();
    }

    // The boxes as BrevantTest answers them, the question about a mailing still waiting aside.
    QVariant answer(const MessageBox::Request &r)
    {
        if (replaceWaitingMailing && r.title == QLatin1String("Mailing Waiting")) {
            seen.push_back(r);
            return MessageBox::Yes;
        }
        return BrevantTest::answer(r);
    }

    // A stand-in for the sender: a script that notes each start.
    void installStandInSender()
    {
        const QString path = TestEnvironment::programFolder() + QStringLiteral("Brevsend");
        QFile::remove(path); // a link to the real program is replaced, never written through
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(startsPath()).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString startsPath() const { return TestEnvironment::home() + QStringLiteral("sender-starts.txt"); }
    // Starts of the stand-in, waited for a moment since the script runs on its own.
    int senderStarts(int expected = 0) const
    {
        for (int i = 0; i < 750; ++i) {
            const int n = int(readFile(startsPath()).count("started"));
            if (n >= expected)
                return n;
            QTest::qWait(20);
        }
        return int(readFile(startsPath()).count("started"));
    }

    // Whether the real Brevsend a test started has given up the hand-over folder, as it does
    // once it is done with every job: waited for, so that it never outlives the test's servers
    // and folders.
    static bool senderEnded()
    {
        return QTest::qWaitFor([] { return !QFile::exists(modSenderInstance::lockPath()); }, 30000);
    }

    // The list mails through `server`, started here, and the stand-in sender notes each start.
    void mailThrough(SmtpServer &server)
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        useServer(server);
        installStandInSender();
    }

    // The list's settings file, from the defaults changed by `edit`.
    void saveList(qint32 id, const std::function<void(clsSettings &)> &edit)
    {
        QFile::remove(dataFolder() + QStringLiteral("/Settings/m%1.bvl").arg(id));
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setMailingListID(id);
        edit(s);
        s.SaveMailingList();
    }
    // The list sends through the SMTP server given, without a login of its own.
    void useServer(const SmtpServer &server, const std::function<void(clsSettings &)> &more = {})
    {
        saveList(list, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
            s.m_lSendingSMTPPort = server.port();
            s.m_sSendingLoginName = QStringLiteral("news");
            s.m_sSendingEmail = QStringLiteral("news@example.org");
            s.m_sSendingEmailPreview = QStringLiteral("proof@example.org");
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
            if (more)
                more(s);
        });
    }

    // The delivery-service account `pvnId` ("club"), and the list sending through it.
    void sendThroughTheService(qint32 pvnId)
    {
        clsSettings account;
        account.setWorkingFolder(w->m_sWorkingFolder);
        account.setPVN_ID(pvnId);
        account.m_sPVNAccountName = QStringLiteral("club");
        account.m_sPVNPassword = QStringLiteral("pw");
        account.SavePVNAccount();
        useAccount(pvnId);
    }
    // The list sends through the delivery service with the account `pvnId`.
    void useAccount(qint32 pvnId)
    {
        saveList(list, [&](clsSettings &s) {
            s.m_lSendingMode = 2;
            s.m_lMailingList_PVN_ID = pvnId;
            s.m_sPVNEmail = QStringLiteral("news@example.org");
        });
    }

    qint32 addMember(const QString &email, qint32 status = 0, qint32 listId = 0, const Db::Values &more = {})
    {
        Db::Values values{{QStringLiteral("MailingListID"), listId ? listId : list},
                          {QStringLiteral("Email"), email},
                          {QStringLiteral("_Status"), status}};
        values << more;
        return qint32(db().add(QStringLiteral("Member"), values));
    }
    void exclude(const QString &email)
    {
        db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), email}});
    }
    void sent(const QString &email)
    {
        db().add(QStringLiteral("IssueMember"),
                 {{QStringLiteral("IssueID"), issue}, {QStringLiteral("Email"), email},
                  {QStringLiteral("When"), QDateTime::currentDateTime()}});
    }
    qint32 addGroup(const QString &name, const QList<qint32> &members, bool preview = false)
    {
        const qint32 id = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), name},
                                                                   {QStringLiteral("MailingListID"), list},
                                                                   {QStringLiteral("PreviewGroup"), preview ? -1 : 0}}));
        for (qint32 m : members)
            db().add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), id}, {QStringLiteral("MemberID"), m}});
        return id;
    }

    // The issue's publish panel with the list chosen in both mailing-list boxes.
    void openIssue()
    {
        w->LoadPublications();
        w->LoadMailingLists();
        click(w, QStringLiteral("!issue%1").arg(issue));
        for (QComboBox *box : {child<QComboBox>(w, "cboPublishMailingList"), child<QComboBox>(w, "cboPreviewMailingList")})
            box->setCurrentIndex(box->findData(list));
    }
    void chooseRecipients(const char *boxName, const QString &text)
    {
        auto *box = child<QComboBox>(w, boxName);
        const int i = box->findText(text);
        if (i >= 0)
            box->setCurrentIndex(i);
        else
            box->setEditText(text);
    }

    void tick(const char *name, bool on)
    {
        auto *box = child<QCheckBox>(w, name);
        box->setEnabled(true);
        box->setFocus();
        box->setChecked(on);
    }

    static qint32 templateOf(qint32 issueId)
    {
        return db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issueId}).toInt();
    }

    // The sample issue's template as a cached copy, with its Cache row and its settings; it
    // greets each member by name and offers the way out. It has no text template: the text
    // part is made from the mail.
    void cacheIssueTemplate()
    {
        QDir().mkpath(dataFolder() + QStringLiteral("/Cache"));
        QFile copy(dataFolder() + QStringLiteral("/Cache/tpl.htm"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("<html><body><h1>[bvn_issuename]</h1><p>Hello [bvn_data_FirstName]!</p>[bvn_contentarea]"
                   "<p><a href=\"mailto:[bvn_responseemail]\">[bvn_responseaction]</a></p></body></html>");
        copy.close();
        db().exec(QStringLiteral("INSERT INTO Cache (CacheName, CacheType, MachineName, SourceLocation, SourceName)"
                                 " VALUES ('tpl.htm', 2, 'elsewhere', '/nowhere', 'tpl.htm')"));
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setTemplateID(templateOf(issue));
        settings.m_sHTMLFile = QStringLiteral("tpl.htm");
        settings.SaveTemplate();
    }

    // The answers to the summary questions (frmDontShow) are the index of the button.
    void expectSummary(const QString &textContains, int button) { expect(textContains, button); }

    static QStringList lines(const QString &path)
    {
        const QByteArray bytes = readFile(path);
        if (bytes == "<missing>")
            return {QStringLiteral("<missing>")};
        QStringList l = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // publish.dat as the addresses of its lines, each checked to carry the issue's id.
    QStringList recipients() const
    {
        QStringList addresses;
        for (const QString &line : lines(modHandOver::publishDatPath())) {
            if (line == QLatin1String("<missing>"))
                return {line};
            EXPECT_EQ(line.section(QChar(2), 0, 0), QString::number(issue)) << line.toStdString();
            addresses << line.section(QChar(2), 1);
        }
        return addresses;
    }
    // default.pub as "key=value" lines after its section line.
    static QStringList jobKeys()
    {
        QStringList l = lines(modHandOver::defaultPubPath());
        if (!l.isEmpty() && l.first() == QLatin1String("[Publish]"))
            l.removeFirst();
        return l;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static bool unsent(qint32 issueId)
    {
        return db().scalar(QStringLiteral("SELECT Unsent FROM Issue WHERE IssueID = ?"), {issueId}).toInt() != 0;
    }

    bool replaceWaitingMailing = true;
    frmBrevant *w = nullptr;
    qint32 issue = 0;
    qint32 publication = 0;
    qint32 list = 0;
};
