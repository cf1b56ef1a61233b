#include "PublishFixture.h"

#include "main/replies/modPhrases.h"
#include "monitor/clsReplyStore.h"
#include "platform/Clock.h"
#include "platform/ShellOpen.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/modSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kRemoval = QStringLiteral("To remove yourself from this mailing list,");
const QString kJoining = QStringLiteral("To join this mailing list,");

// The sample newsletter's issue, drawn with the first start's template and its default bodies,
// published to the Garden Club: the publication's list, which sends through the SMTP server,
// sorts its replies as every list made by hand does, and has its web site on the FTP server.
// Each upload window does its upload for real.
class ResponseLink : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        useServer(smtp);
        modPhrases::CopyPhrases(list);
        const qint32 site = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Site")}}));
        clsSettings web;
        web.setWorkingFolder(w->m_sWorkingFolder);
        web.setFTPID(site);
        web.m_sHost = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        web.m_sLogin = ftp.user();
        web.m_sPassword = ftp.password();
        web.m_sHomePage = QStringLiteral("http://www.example.org/");
        web.SaveFTP();
        clsSettings news;
        news.setWorkingFolder(w->m_sWorkingFolder);
        news.setPublicationID(publication);
        news.m_lDefaultMailingList = list;
        news.m_lDefaultFTP = site;
        news.m_sDefaultFTPFolder = QStringLiteral("http://www.example.org/");
        news.SavePublication();
        ann = addMember(QStringLiteral("ann@example.org"));
        openIssue();
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadProgress")) {
                auto *window = qobject_cast<QWidget *>(r.extra.value<QObject *>());
                EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, 40000)) << "the upload never ended";
                return {};
            }
            return answer(r);
        });
        ShellOpen::setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
    }

    void TearDown() override
    {
        ShellOpen::setOpener({});
        PublishTest::TearDown();
    }

    // The mailto targets of a page's links, in order.
    static QStringList mailtos(const QString &page)
    {
        static const QRegularExpression link(QStringLiteral("href=\"mailto:([^\"]*)\""));
        QStringList targets;
        for (const QRegularExpressionMatch &m : link.globalMatch(page))
            targets << m.captured(1);
        return targets;
    }

    // Process Mail for the list after the reply a reader's mail program makes from the link: to
    // its address, with its subject, kept and sorted as the response monitor keeps a fetched one.
    void replyThrough(const QString &mailto, const QString &reader)
    {
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        settings.setMailingListID(list);
        clsReplyStore::Reply r;
        r.messageId = QStringLiteral("<%1@example.net>").arg(reader.section(u'@', 0, 0));
        r.received = QDateTime::currentDateTime();
        r.body = QStringLiteral("\r\n");
        r.senderAddress = reader;
        r.recipient = mailto.section(u'?', 0, 0);
        r.subject = QUrl::fromPercentEncoding(mailto.section(QStringLiteral("?subject="), 1).toUtf8());
        r.storedSubject = r.subject;
        r.from = reader;
        r.addressText = reader + QStringLiteral("\r\n\r\n") + r.body;
        r.recognitionSender = reader;
        clsReplyStore::Prepare(r);
        ASSERT_EQ(clsReplyStore(modBrevant::m_oResponseDatabase, db(), settings).Store(r), clsReplyStore::Stored);
        settings.ProcessMail();
    }
    QVariant status(const QString &email) const
    {
        return db().scalar(QStringLiteral("SELECT _Status FROM Member WHERE MailingListID = ? AND Email = ?"), {list, email});
    }

    SmtpServer smtp;
    FtpServer ftp;
    qint32 ann = 0;
    QStringList opened;
};

}

// Published with its upload and its mailing: the page on the web site and the one the web preview
// opens invite the reader to join through the subscribe link, and the mail asks the member whether
// to leave through the removal link. The reply to each link does what its words said.
TEST_F(ResponseLink, EachCopysWordsSayWhatItsLinkDoes)
{
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    clsSettings look;
    look.setWorkingFolder(w->m_sWorkingFolder);
    look.setTemplateID(db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt());
    ASSERT_TRUE(readFile(w->m_sWorkingFolder + QStringLiteral("Cache/") + look.m_sHTMLFile).contains(kRemoval.toUtf8()))
        << "the first start's template says it as the default body does";
    child<QCheckBox>(w, "chkUploadArchive")->setChecked(false);
    for (const char *box : {"chkUploadIssue", "chkEmailIssue"}) {
        child<QCheckBox>(w, box)->setEnabled(true);
        child<QCheckBox>(w, box)->setChecked(true);
    }
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    child<QPushButton>(w, "cmdPublish")->click();
    ASSERT_TRUE(smtp.waitForMessages(1, 30000));

    const QString date = db().scalar(QStringLiteral("SELECT IssueDate FROM Issue WHERE IssueID = ?"), {issue}).toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    const QString uploaded = QString::fromUtf8(readFile(ftp.root() + date + QStringLiteral(".htm")));
    w->cmdPreviewUploadIssue_Click();
    ASSERT_EQ(opened.size(), 1);
    const QString previewed = QString::fromUtf8(readFile(opened.first()));
    ASSERT_TRUE(senderEnded());
    const MailMessage mail = MailMessage::parse(smtp.messages().first().data);
    const QString mailedHtml = mail.partText(QStringLiteral("2"));
    const QString mailedText = mail.partText(QStringLiteral("1"));

    const QString subscribe = QStringLiteral("news@example.org?subject=Subscribe");
    const QString remove = QStringLiteral("news@example.org?subject=remove");
    const struct {
        const char *why;
        QString copy;
        QString words, otherWords, target;
    } copies[] = {
        {"the page on the web site", uploaded, kJoining, kRemoval, subscribe},
        {"the page the web preview opens", previewed, kJoining, kRemoval, subscribe},
        {"the mail's HTML part", mailedHtml, kRemoval, kJoining, remove},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(c.copy.contains(c.words + QStringLiteral(" </font><a href=\"mailto:") + c.target + u'"'))
            << c.copy.toStdString();
        EXPECT_FALSE(c.copy.contains(c.otherWords)) << c.copy.toStdString();
        EXPECT_EQ(mailtos(c.copy), QStringList{c.target});
    }
    EXPECT_TRUE(mailedText.contains(kRemoval + QStringLiteral(" (mailto:") + remove + QStringLiteral(") click here")))
        << mailedText.toStdString();
    EXPECT_FALSE(mailedText.contains(kJoining)) << mailedText.toStdString();

    // The member leaves through the mail's link; a visitor of the page joins through the page's.
    // Their confirmations are handed to the stand-in sender: a real one would outlive the test.
    installStandInSender();
    replyThrough(mailtos(mailedHtml).value(0), QStringLiteral("ann@example.org"));
    EXPECT_EQ(status(QStringLiteral("ann@example.org")).toInt(), -1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Removal WHERE MailingListID = ? AND Email = 'ann@example.org'"),
                          {list}).toInt(), 1);
    replyThrough(mailtos(uploaded).value(0), QStringLiteral("zed@example.net"));
    EXPECT_EQ(status(QStringLiteral("zed@example.net")).toInt(), 0);
    EXPECT_EQ(status(QStringLiteral("ann@example.org")).toInt(), -1) << "the visitor's request subscribes no one else";
    EXPECT_EQ(senderStarts(2), 2) << "each reply's confirmation handed over";
}
