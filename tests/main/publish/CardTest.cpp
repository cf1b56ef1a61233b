#include "PublishFixture.h"

#include "main/issues/frmCardSettings.h"
#include "main/members/clsMembers.h"
#include "main/pictures/frmUploadPicture.h"
#include "main/templates/modTemplatePictures.h"
#include "platform/Clock.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A greeting card of the Garden Club: its recipient entries, and the job it hands over.
class CardMailing : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        mailThrough(smtp);
        card = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Thank You'")).toInt();
        cardPublication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {card}).toInt();
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(cardPublication);
        s.m_lDefaultTemplate = 5;
        s.SavePublication();

        const QDate today = QDate::currentDate();
        const QDate soon = today.addDays(3);
        const QDate later = today.addDays(9);
        ann = addMember(QStringLiteral("ann@example.org"), 0, 0,
                        {{QStringLiteral("BirthDay"), soon.day()}, {QStringLiteral("BirthMonth"), soon.month()}});
        bob = addMember(QStringLiteral("bob@example.org"), 1, 0,
                        {{QStringLiteral("BirthDay"), later.day()}, {QStringLiteral("BirthMonth"), later.month()}});
        cat = addMember(QStringLiteral("cat@example.org"), 2, 0,
                        {{QStringLiteral("BirthDay"), today.day()}, {QStringLiteral("BirthMonth"), today.month()}});

        w->LoadCards();
        w->LoadMailingLists();
        click(w, QStringLiteral("!card%1").arg(card));
        // The card pane's boxes as its loader fills them.
        lists = box("cboCardMailingList");
        lists->clear();
        lists->addItem(QStringLiteral("Garden Club"), list);
        lists->setCurrentIndex(0);
        groups = box("cboCardGroup");
        groups->clear();
        groups->addItem(QStringLiteral("proof@example.org"), 0);
        groups->addItem(QStringLiteral("All Members"), 0);
        groups->addItem(QStringLiteral("Birthdays in the next week"), -1);
        groups->addItem(QStringLiteral("'Board' Group"), addGroup(QStringLiteral("Board"), {ann, bob, cat}));
        // The card pane's subject box (the issue pane has one of the same name).
        child<QWidget>(w, "fraGreetingCard")
            ->findChild<QLineEdit *>(QStringLiteral("txtSubjectLine"))
            ->setText(QStringLiteral("Happy Birthday"));
    }

    // The card pane's box of that name, made when the pane does not have it yet.
    QComboBox *box(const char *name)
    {
        auto *found = w->findChild<QComboBox *>(QLatin1String(name));
        if (!found) {
            found = new QComboBox(w);
            found->setObjectName(QLatin1String(name));
            found->setEditable(true);
        }
        return found;
    }

    void choose(const QString &text)
    {
        const int i = groups->findText(text);
        if (i >= 0)
            groups->setCurrentIndex(i);
        else
            groups->setEditText(text);
    }

    // publish.dat's addresses, each line checked to carry the card's id.
    QStringList cardRecipients() const
    {
        QStringList addresses;
        for (const QString &line : lines(modHandOver::publishDatPath())) {
            EXPECT_EQ(line.section(QChar(2), 0, 0), QString::number(card)) << line.toStdString();
            addresses << line.section(QChar(2), 1);
        }
        return addresses;
    }

    SmtpServer smtp;
    QComboBox *lists = nullptr;
    QComboBox *groups = nullptr;
    qint32 card = 0, cardPublication = 0;
    qint32 ann = 0, bob = 0, cat = 0;
};

}

// Each entry of the card's recipient box, and what it writes; a card never asks to resend.
TEST_F(CardMailing, RecipientEntries)
{
    db().add(QStringLiteral("IssueMember"),
             {{QStringLiteral("IssueID"), card}, {QStringLiteral("Email"), QStringLiteral("ann@example.org")},
              {QStringLiteral("When"), QDateTime::currentDateTime()}});
    struct Case {
        const char *why;
        QString entry;
        QStringList written;
    };
    const Case cases[] = {
        {"the proof address", "proof@example.org", {"proof@example.org"}},
        {"all sendable members, served ones too", "All Members", {"ann@example.org", "bob@example.org"}},
        {"birthdays in the next week, sendable ones only", "Birthdays in the next week", {"ann@example.org"}},
        {"a group", "'Board' Group", {"ann@example.org", "bob@example.org"}},
        {"a typed address", "friend@example.net", {"friend@example.net"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        choose(c.entry);
        expectSummary(QStringLiteral("You've selected %1 %2").arg(c.written.size()).arg(c.written.size() == 1 ? "member" : "members"), 0);
        w->PublishIt(false);
        EXPECT_EQ(cardRecipients(), c.written);
    }

    choose(QStringLiteral("no address"));
    expect(QStringLiteral("The address to which you're sending this card doesn't appear to be valid."), MessageBox::OK);
    w->PublishIt(false);
}

// The birthday window counts from the program's clock, as the card's page name does.
TEST_F(CardMailing, BirthdaysCountFromTheProgramsClock)
{
    Clock::TestClock clock;
    clock.current = QDateTime(QDate::currentDate().addDays(180), QTime(9, 0));
    Clock::install(&clock);
    const QDate soon = clock.current.date().addDays(2);
    addMember(QStringLiteral("dan@example.org"), 0, 0,
              {{QStringLiteral("BirthDay"), soon.day()}, {QStringLiteral("BirthMonth"), soon.month()}});
    choose(QStringLiteral("Birthdays in the next week"));
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    w->PublishIt(false);
    EXPECT_EQ(cardRecipients(), QStringList{QStringLiteral("dan@example.org")}); // not ann, whose birthday is near today
}

// The card's job: its publication's name and default template, the subject of the card pane,
// its page and its text, and no issue or attachment.
TEST_F(CardMailing, JobOfACard)
{
    w->Recipients()->Add(cat); // picked, but bounced: stays out
    w->Recipients()->Add(ann);
    choose(QStringLiteral("Selected Members"));
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    w->PublishIt(false);
    EXPECT_EQ(cardRecipients(), QStringList{"ann@example.org"});
    const QStringList keys = jobKeys();
    ASSERT_EQ(keys.size(), 8);
    EXPECT_EQ(keys.mid(0, 5), (QStringList{"PublicationTitle=Thank You", "TemplateID=5",
                                           QStringLiteral("MailingListID=%1").arg(list),
                                           QStringLiteral("PublicationID=%1").arg(cardPublication), "SubjectLine=Happy Birthday"}));
    // The sample card's template has its page, so the card goes with its rendered HTML.
    EXPECT_TRUE(keys[5].startsWith(QStringLiteral("HTML=") + w->m_sWorkingFolder + QStringLiteral("Preview/"))) << keys[5].toStdString();
    EXPECT_TRUE(keys[6].startsWith(QStringLiteral("Text=") + w->m_sWorkingFolder + QStringLiteral("Preview/"))) << keys[6].toStdString();
    EXPECT_TRUE(keys[6].endsWith(QLatin1String(".txt"))) << keys[6].toStdString();
    // A card sent again goes to every member chosen whatever the rows of its last sending.
    EXPECT_EQ(keys[7], QStringLiteral("LastRecord=%1").arg(db().scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM IssueMember")).toLongLong()));
    EXPECT_FALSE(unsent(card));
}

// The whole road of a card: rendered with its template, handed to the real Brevsend started from
// the program folder, and one message for each member of the group at the SMTP server.
TEST_F(CardMailing, SendNowReachesTheServerThroughBrevsend)
{
    QFile::remove(TestEnvironment::programFolder() + QStringLiteral("Brevsend"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    choose(QStringLiteral("'Board' Group"));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    w->cmdCardSendNow_Click();
    ASSERT_TRUE(smtp.waitForMessages(2, 30000));
    QStringList to;
    for (const SmtpServer::Message &m : smtp.messages()) {
        const MailMessage mail = MailMessage::parse(m.data);
        EXPECT_EQ(mail.subject(), QStringLiteral("Happy Birthday"));
        to << m.recipients.join(u',');
        // The text part is the card's text, as an issue's is: no markup, and no placeholder of
        // the sample templates in either part.
        ASSERT_EQ(mail.partTexts().size(), 2);
        const QString text = mail.partText(QStringLiteral("1"));
        const QString html = mail.partText(QStringLiteral("2"));
        EXPECT_TRUE(html.contains(QLatin1String("<font"), Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<[a-zA-Z/!]")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Thank you"), Qt::CaseInsensitive)) << text.toStdString();
        for (const QString &part : {text, html})
            EXPECT_FALSE(part.contains(QLatin1String("bvn_font"), Qt::CaseInsensitive)) << part.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("bvn_"), Qt::CaseInsensitive)) << text.toStdString();
    }
    to.sort();
    EXPECT_EQ(to, (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_FALSE(unsent(card));
}

// A card sent again at once, in the second of its first sending's rows, reaches each member of
// the group again: the sender leaves out only members reached after the hand-over.
TEST_F(CardMailing, ACardSentAgainAtOnceReachesEveryMemberAgain)
{
    QFile::remove(TestEnvironment::programFolder() + QStringLiteral("Brevsend"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    const QString senderBoxes = TestEnvironment::home() + QStringLiteral("sender-boxes.txt");
    qputenv("BREVANT_BOX_LOG", QFile::encodeName(senderBoxes));
    const auto unset = qScopeGuard([] { qunsetenv("BREVANT_BOX_LOG"); });
    for (int sending = 1; sending <= 2; ++sending) {
        SCOPED_TRACE(sending == 1 ? "the first sending" : "the second, at once");
        choose(QStringLiteral("'Board' Group"));
        expectSummary(QStringLiteral("You've selected 2 members"), 0);
        w->cmdCardSendNow_Click();
        ASSERT_TRUE(smtp.waitForMessages(2 * sending, 30000)) << smtp.messages().size() << " of " << 2 * sending;
        ASSERT_TRUE(senderEnded());
    }
    QStringList to;
    for (const SmtpServer::Message &m : smtp.messages())
        to << m.recipients.join(u',');
    to.sort();
    EXPECT_EQ(to, (QStringList{"ann@example.org", "ann@example.org", "bob@example.org", "bob@example.org"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueMember WHERE IssueID = ?"), {card}).toInt(), 2)
        << "one row each, written again";
    EXPECT_EQ(readFile(senderBoxes), QByteArray("<missing>")) << "the sender showed no box";
}

// A card's text part is its text, whatever its date and however it was made: the sample card and
// a card made with New Card, each with a date and without, mailed through the real Brevsend.
TEST_F(CardMailing, ACardsTextPartIsItsTextWhateverItsDate)
{
    QFile::remove(TestEnvironment::programFolder() + QStringLiteral("Brevsend"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    const struct {
        const char *why;
        bool newCard;
        bool dated;
    } cases[] = {
        {"the sample card, with the date the first start gave it", false, true},
        {"the sample card without a date", false, false},
        {"a card made with New Card, which has no date", true, false},
        {"a card made with New Card and given a date", true, true},
    };
    int mailed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        qint32 id = card;
        if (c.newCard) {
            // The dialog's choice of a template without a picture, so that nothing asks to upload one.
            onNextModal([](QDialog *dialog) {
                auto *settings = qobject_cast<frmCardSettings *>(dialog);
                ASSERT_NE(settings, nullptr);
                auto *templates = settings->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
                templates->setCurrentIndex(templates->findText(QStringLiteral("My Template")));
                settings->cmdOK_Click();
            });
            child<QToolButton>(w, "cmdAddGreetingCard")->click();
            id = db().scalar(QStringLiteral("SELECT MAX(IssueID) FROM Issue")).toInt();
            ASSERT_NE(id, card);
            EXPECT_TRUE(db().scalar(QStringLiteral("SELECT IssueDate FROM Issue WHERE IssueID = ?"), {id}).isNull());
        }
        if (c.dated != !db().scalar(QStringLiteral("SELECT IssueDate FROM Issue WHERE IssueID = ?"), {id}).isNull())
            db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), id,
                        {{QStringLiteral("IssueDate"), c.dated ? QVariant(QDate::currentDate()) : QVariant()}});
        // Opened afresh, so that the window reads the card's row as it now stands.
        w->LoadCards();
        click(w, QStringLiteral("_cards"));
        click(w, QStringLiteral("!card%1").arg(id));
        // The card's one text, in words of this case alone.
        const QString words = QStringLiteral("Greetings of case %1").arg(mailed + 1);
        db().exec(QStringLiteral("UPDATE Content SET HTML = ?, Text = ? WHERE ContentID ="
                                 " (SELECT ContentID FROM IssueContent WHERE IssueID = ?)"),
                  {QStringLiteral("<p>%1</p>").arg(words), words, id});
        lists->setCurrentIndex(lists->findData(list));
        // An address of its own for each card, so that no card counts as one sent to it already.
        choose(QStringLiteral("friend%1@example.net").arg(mailed + 1));
        expectSummary(QStringLiteral("You've selected 1 member"), 0);
        w->cmdCardSendNow_Click();
        ASSERT_TRUE(smtp.waitForMessages(++mailed, 30000));
        EXPECT_EQ(smtp.messages().last().recipients, QStringList{QStringLiteral("friend%1@example.net").arg(mailed)});
        const MailMessage mail = MailMessage::parse(smtp.messages().last().data);
        ASSERT_EQ(mail.partTexts().size(), 2);
        const QString text = mail.partText(QStringLiteral("1"));
        const QString html = mail.partText(QStringLiteral("2"));
        EXPECT_TRUE(html.contains(QLatin1String("<html"), Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_TRUE(html.contains(words)) << html.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<[a-zA-Z/!]")))) << text.toStdString();
        EXPECT_TRUE(text.contains(words)) << text.toStdString();
        // Brevsend has done with the job before the next card is handed over.
        ASSERT_TRUE(senderEnded());
    }
}

namespace {

// The first start's card "Thank You" with its own template, whose picture is on this computer
// only, and the Upload Picture window answered as the user's upload would end.
class SampleCardPicture : public CardMailing
{
protected:
    void SetUp() override
    {
        CardMailing::SetUp();
        thanks = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {card}).toInt();
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(cardPublication);
        s.m_lDefaultTemplate = thanks;
        s.SavePublication();
        local = modTemplatePictures::LocalAddress(w->m_sWorkingFolder, QStringLiteral("thankyou.jpg"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind != MessageBox::Request::Custom || r.formName != QLatin1String("frmUploadPicture"))
                return answer(r);
            auto *upload = static_cast<frmUploadPicture *>(r.extra.value<QObject *>());
            uploads << upload->TempName + u' ' + upload->SuggestedName + u' ' + QString::number(upload->PublicationID);
            if (uploaded) {
                upload->PublishLocation = QStringLiteral("http://www.example.org/pics/");
                upload->PublishName = QStringLiteral("thankyou.jpg");
            }
            return {};
        });
    }

    // The e-mail version of the card that the last rendering wrote into Preview.
    QString cardPage() const
    {
        const QDir preview(w->m_sWorkingFolder + QStringLiteral("Preview"));
        QStringList pages = preview.entryList({QStringLiteral("%1_email_*").arg(cardPublication)}, QDir::Files);
        pages.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".txt")); }); // the card's text
        return pages.size() == 1 ? QString::fromUtf8(readFile(preview.filePath(pages.first()))) : QString();
    }
    QString templateLogo() const
    {
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setTemplateID(thanks);
        return s.BVNLogo;
    }

    qint32 thanks = 0;
    QString local;
    bool uploaded = true;
    QStringList uploads;
};

}

// The card shows its picture from the copy here, and its first mailing takes the picture to the
// user's web site first, through the Upload Picture window: from then on the mail, the card's
// page and its template name it there. Without the upload nothing goes out.
TEST_F(SampleCardPicture, TheFirstMailingTakesThePictureToTheWebSite)
{
    w->CreateHTML(1);
    EXPECT_TRUE(cardPage().contains(QStringLiteral("src=\"%1\"").arg(local))) << cardPage().toStdString();
    EXPECT_TRUE(QFileInfo(QUrl(local).toLocalFile()).isFile());
    choose(QStringLiteral("proof@example.org"));
    const QString question = QStringLiteral("This card shows the picture thankyou.jpg from this computer only.");
    const QString upload = w->m_sWorkingFolder + QStringLiteral("Cache/thankyou.jpg thankyou %1").arg(cardPublication);

    const struct {
        const char *why;
        int answer;
        bool uploaded;
    } refused[] = {
        {"Cancel in the question", MessageBox::Cancel, false},
        {"the upload window closed without an upload", MessageBox::OK, false},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.why);
        uploads.clear();
        uploaded = c.uploaded;
        expect(question, c.answer);
        w->cmdCardSendNow_Click();
        EXPECT_EQ(uploads, c.answer == MessageBox::OK ? QStringList{upload} : QStringList());
        EXPECT_EQ(jobKeys(), QStringList{"<missing>"}) << "nothing goes out";
        EXPECT_EQ(templateLogo(), local);
    }

    uploads.clear();
    uploaded = true;
    expect(question, MessageBox::OK);
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    w->cmdCardSendNow_Click();
    EXPECT_EQ(uploads, QStringList{upload});
    const QString web = QStringLiteral("http://www.example.org/pics/thankyou.jpg");
    const QStringList keys = jobKeys();
    ASSERT_FALSE(keys.isEmpty());
    const QStringList htmlKeys = keys.filter(QRegularExpression(QStringLiteral("^HTML=")));
    ASSERT_EQ(htmlKeys.size(), 1);
    const QString mailed = QString::fromUtf8(readFile(htmlKeys.first().mid(5)));
    EXPECT_TRUE(mailed.contains(QStringLiteral("src=\"%1\"").arg(web))) << mailed.toStdString();
    EXPECT_FALSE(mailed.contains(QLatin1String("file:")));
    EXPECT_EQ(cardPage(), mailed);
    const QSqlRecord row = db().rows(QStringLiteral("SELECT PublishLocation, PublishName FROM Cache WHERE CacheName = 'thankyou.jpg'")).first();
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("http://www.example.org/pics"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("thankyou.jpg"));
    EXPECT_EQ(templateLogo(), web);
    for (const QString &file : {w->m_sWorkingFolder + QStringLiteral("Cache/thanks.htm"),
                                modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("thanks.htm")}) {
        const QByteArray page = readFile(file);
        EXPECT_TRUE(page.contains(web.toUtf8()) && !page.contains("file:")) << file.toStdString();
    }

    // The picture is on the web: the next mailing asks nothing more.
    uploads.clear();
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    w->cmdCardSendNow_Click();
    EXPECT_TRUE(uploads.isEmpty());
}
