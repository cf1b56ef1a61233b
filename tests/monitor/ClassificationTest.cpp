/*
 * Checks how an incoming reply gets its category, the member it concerns and its row in the reply
 * database. The tests add phrases and members to the fixture's databases, then either ask
 * clsReplyStore for a single decision through MatchPhrase or GetRecognizedEmail, or pass a
 * filled-in Reply to Store and read the row back with replies(). Phrases are kept per mailing
 * list, and the tests use list 1 unless they create their own. Further tests cover how long
 * phrases read in a batch are kept, a database locked by another writer, and which replies count
 * as copies of a stored one.
 */
#include "monitor/clsReplyStore.h"

#include "MonitorFixture.h"
#include "main/members/MailingListFields.h"
#include "main/members/modMailingLists.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Address.h"

#include <QSqlRecord>

namespace {

// Gives every test a saved mailing list 1 with a subscribe, a remove and a sending address, and a
// settings object that points at it.
class Classification : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        saveList(1, [](clsSettings &s) {
            s.m_sSubscriptionSubscribeEmail = QStringLiteral("join@news.example");
            s.m_sSubscriptionRemoveEmail = QStringLiteral("leave@news.example");
            s.m_sSendingEmail = QStringLiteral("news@news.example");
            // TheRowOfAReply relies on these two being 1 when it expects SendResponse and
            // SendNewsletter to be set on the row of a subscribe request.
            s.m_lResponseConfirmation = 1;
            s.m_lResponseNewsletter = 1;
        });
        // The settings object is pointed at the folder and list saved above, so the addresses are
        // read from what was saved and not set here by hand.
        list.setWorkingFolder(dataFolder);
        list.setMailingListID(1);
    }

    // Each call makes a new store, so nothing read for one case reaches the next. Tests about what
    // a store remembers keep a single one in a variable.
    clsReplyStore store() { return clsReplyStore(reply, main, list); }

    clsSettings list;
};

}

TEST_F(Classification, PhrasesAndTheListsOwnMailboxes)
{
    // The four flags say where the phrase is looked for, in the order addPhrase takes them:
    // sender, subject, first line of the body, whole body.
    struct Phrase {
        qint32 type;
        const char *phrase;
        bool sender, subject, firstLine, body;
    };
    // A phrase of one word must equal a whole word of the subject, so "subscribe" does not match
    // "Subscribe!", while a phrase with a space is searched for as a piece of it. When several
    // phrases match, the lowest category number wins: "subscribe" in the body gives 3 and
    // "unsubscribe" in the subject gives 2, so the answer is 2. The recipient's mailbox is
    // considered only when no phrase matches, and 0 means that nothing did.
    const struct {
        const char *why;
        std::vector<Phrase> phrases;
        const char *sender, *recipient, *subject, *body;
        qint32 expected;
    } cases[] = {
        {"a word of the subject", {{3, "subscribe", false, true, false, false}}, "a@x.org", "", "Please subscribe me", "", 3},
        {"a word keeps its punctuation", {{3, "subscribe", false, true, false, false}}, "a@x.org", "", "Subscribe!", "", 0},
        {"letter case is ignored", {{3, "subscribe", false, true, false, false}}, "a@x.org", "", "SUBSCRIBE", "", 3},
        {"two words are looked for inside the subject", {{2, "remove me", false, true, false, false}}, "a@x.org", "",
         "Please Remove me now", "", 2},
        {"the lower category wins",
         {{3, "subscribe", false, false, false, true}, {2, "unsubscribe", false, true, false, false}}, "a@x.org", "",
         "unsubscribe", "subscribe", 2},
        {"the first line of the body", {{3, "subscribe", false, false, true, false}}, "a@x.org", "", "",
         "Subscribe\r\nmore text", 3},
        {"only the first line", {{3, "subscribe", false, false, true, false}}, "a@x.org", "", "", "Hello\r\nsubscribe", 0},
        {"a first line ended by LF", {{3, "subscribe", false, false, true, false}}, "a@x.org", "", "", "Hello\nsubscribe", 0},
        {"a first line ended by CR", {{3, "subscribe", false, false, true, false}}, "a@x.org", "", "", "Hello\rsubscribe", 0},
        {"the first of its LF lines", {{3, "subscribe", false, false, true, false}}, "a@x.org", "", "", "Subscribe\nme", 3},
        {"in the sender's address", {{4, "mailer-daemon", true, false, false, false}}, "MAILER-DAEMON@mx.org", "", "",
         "", 4},
        {"anywhere in the body", {{5, "out of office", false, false, false, true}}, "a@x.org", "", "", "I am Out Of Office",
         5},
        {"ignored replies", {{1, "spam", false, true, false, false}}, "a@x.org", "", "spam", "", 1},
        {"an empty phrase is in every body", {{4, "", false, false, false, true}}, "a@x.org", "", "", "text", 4},
        {"an empty phrase is no word of a plain subject", {{4, "", false, true, false, false}}, "a@x.org", "",
         "two words", "", 0},
        {"sent to the subscribe mailbox", {}, "a@x.org", "Join Us <JOIN@news.example>", "hello", "", 3},
        {"sent to the remove mailbox", {}, "a@x.org", "Leave Us <Leave@News.example>", "hello", "", 2},
        {"a phrase comes before the mailbox", {{4, "bounce", false, true, false, false}}, "a@x.org", "join@news.example",
         "bounce", "", 4},
        {"nothing to go by", {}, "a@x.org", "other@x.org", "hello", "hello", 0},
    };
    // The phrases are replaced for every case. The extra one for list 2 would turn the cases with
    // "hello" as subject or body into category 1 if it counted, where 3, 2 and 0 are expected.
    for (const auto &c : cases) {
        reply.exec(QStringLiteral("DELETE FROM [Phrase]"));
        for (const Phrase &p : c.phrases)
            addPhrase(p.type, QString::fromUtf8(p.phrase), p.sender, p.subject, p.firstLine, p.body);
        // Another list's phrase never counts.
        addPhrase(1, QStringLiteral("hello"), true, true, true, true, 2);
        EXPECT_EQ(store().MatchPhrase(c.sender, c.recipient, c.subject, c.body, list.m_sSubscriptionSubscribeEmail,
                                      list.m_sSubscriptionRemoveEmail),
                  c.expected)
            << c.why;
    }
    // Without a subscribe address that test is skipped, also for an empty recipient.
    reply.exec(QStringLiteral("DELETE FROM [Phrase]"));
    // Compared blindly, the empty recipient and the empty subscribe address would be equal and
    // give 3.
    EXPECT_EQ(store().MatchPhrase("a@x.org", "", "", "", "", "leave@news.example"), 0);
}

TEST_F(Classification, PhrasesAreReadOncePerBatchAndAfreshOutsideOne)
{
    // One store is kept through the whole test, because what it remembers between calls is the
    // thing tested.
    clsReplyStore s = store();
    const auto match = [&](const char *subject) { return s.MatchPhrase("a@x.org", "", QString::fromLatin1(subject), "", "", ""); };
    EXPECT_EQ(match("join"), 0);
    addPhrase(3, QStringLiteral("join"), false, true, false, false);
    EXPECT_EQ(match("join"), 3) << "outside a batch each reply reads the phrases";
    {
        // The transaction is opened first and BatchBegun tells the store of it. The call to match
        // inside makes the store read the phrases while "enter" is not yet among them.
        Db::Transaction batch(reply);
        s.BatchBegun();
        EXPECT_EQ(match("enter"), 0);
        batch.commit();
    }
    // Added only after the commit, so a store still holding the phrases of the batch would answer
    // 0 here.
    addPhrase(3, QStringLiteral("enter"), false, true, false, false);
    EXPECT_EQ(match("enter"), 3) << "what a batch read is not kept beyond it";
    // A second batch on the same store must not fall back on the phrases read in the first one,
    // which lacked "enter".
    Db::Transaction batch(reply);
    s.BatchBegun();
    EXPECT_EQ(match("enter"), 3) << "the next batch reads them again";
}

// A new data folder and a new list, no visit to the phrase editor: the replies the programs'
// own links ask for and the usual delivery-failure reports are sorted, an ordinary reply is not.
TEST_F(Classification, ANewListRecognisesItsFirstRepliesOutOfTheBox)
{
    // CreateMailingList takes no database as an argument, so the fixture's two are lent to it
    // through the globals. They are emptied straight after the call, and the rest of the test
    // passes its databases explicitly.
    modBrevant::m_oMainDatabase = main;
    modBrevant::m_oResponseDatabase = reply;
    const qint32 id = modMailingLists::CreateMailingList(dataFolder, QStringLiteral("Fresh"),
                                                         MailingListFields::NewList(QStringLiteral("news@news.example")));
    modBrevant::m_oMainDatabase = Db();
    modBrevant::m_oResponseDatabase = Db();
    clsSettings fresh;
    fresh.setWorkingFolder(dataFolder);
    fresh.setMailingListID(id);
    // The subject a mail program gives a reply made from the removal link, and from the subscribe link.
    const auto subjectOf = [](const QString &mailto) { return mailto.mid(mailto.indexOf(QStringLiteral("?subject=")) + 9); };
    const QString removal = subjectOf(fresh.RemoveMailto());
    const QString subscription = subjectOf(fresh.SubscribeMailto());
    // With an empty subject the two link cases below would have nothing for a phrase to match, so
    // the test stops here.
    ASSERT_FALSE(removal.isEmpty());
    ASSERT_FALSE(subscription.isEmpty());

    // These cases rest on the phrases a new list is created with; the test adds none itself. The
    // reply asking out has a neutral subject and is known by its body, whose first line is
    // "Unsubscribe". The last case guards the other side: ordinary thanks must match no phrase at
    // all.
    const struct {
        const char *why;
        QString sender, subject, body;
        qint32 expected;
    } cases[] = {
        {"the removal link's reply", "ann@x.org", removal, "", modSchema::EmailType::Removed},
        {"a reply to the issue asking out", "ann@x.org", "Re: Our Newsletter", "Unsubscribe\r\nAnn", modSchema::EmailType::Removed},
        {"the subscribe link's reply", "bob@x.org", subscription, "", modSchema::EmailType::Subscribed},
        {"a Postfix bounce", "MAILER-DAEMON@mx.example.org", "Undelivered Mail Returned to Sender",
         "This is the mail system at host mx.example.org.", modSchema::EmailType::Bounceback},
        {"a delivery status notification", "mailer-daemon@mail.example.com", "Delivery Status Notification (Failure)", "",
         modSchema::EmailType::Bounceback},
        {"an Exim bounce", "Mailer-Daemon@mx.example.net", "Mail delivery failed: returning message to sender", "",
         modSchema::EmailType::Bounceback},
        {"a qmail bounce", "postmaster@mx.example.net", "failure notice", "", modSchema::EmailType::Bounceback},
        {"an ordinary reply", "ann@x.org", "Re: Our Newsletter", "Thanks, a fine issue.", modSchema::EmailType::NotRecognized},
    };
    // Both mailbox addresses are passed empty, so only the phrases can decide the category.
    for (const auto &c : cases)
        EXPECT_EQ(clsReplyStore(reply, main, fresh).MatchPhrase(c.sender, QString(), c.subject, c.body, QString(), QString()),
                  c.expected)
            << c.why;
}

TEST_F(Classification, TheMemberTheReplyConcerns)
{
    // The list's own address is made a member too. Otherwise it would be passed over simply for
    // not being a member, and the case about skipping it would prove nothing.
    for (const char *email : {"ann@x.org", "bob@x.org", "news@news.example"})
        main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), email}});
    const struct {
        const char *why;
        const char *collection, *sender, *expected;
    } cases[] = {
        {"searched from the end", "ann@x.org;bob@x.org", "carl@x.org", "bob@x.org"},
        {"the sender comes first", "ann@x.org", "bob@x.org", "bob@x.org"},
        {"the list's own address is skipped", "ann@x.org;news@news.example", "carl@x.org", "ann@x.org"},
        {"only when written alike", "ann@x.org;NEWS@news.example", "carl@x.org", "NEWS@news.example"},
        {"no member: the sender", "dan@x.org", "Carl <carl@x.org>", "Carl <carl@x.org>"},
        {"no collection: the sender", "", "ann@x.org", "ann@x.org"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store().GetRecognizedEmail(c.collection, c.sender), QString::fromUtf8(c.expected)) << c.why;

    // The address is taken from between the angle brackets, whether or not a name stands before
    // them. The plain address followed by a space gives an empty string.
    EXPECT_EQ(modExtLib::CleanAddress("Join Us <join@news.example>"), "join@news.example");
    EXPECT_EQ(modExtLib::CleanAddress("join@news.example "), "");
    EXPECT_EQ(modExtLib::CleanAddress("<join@news.example>"), "join@news.example");
}

TEST_F(Classification, TheRowOfAReply)
{
    // One phrase for each category from 1 to 4, all looked for in the subject, so the subject
    // alone picks the category of a reply below.
    addPhrase(3, QStringLiteral("subscribe"), false, true, false, false);
    addPhrase(2, QStringLiteral("remove"), false, true, false, false);
    addPhrase(1, QStringLiteral("spam"), false, true, false, false);
    addPhrase(4, QStringLiteral("bounce"), false, true, false, false);
    clsReplyStore s = store();
    // Builds a reply from Ann whose subject, Message-ID and body vary. The addressText holds the
    // sender, an empty line and the body; the addresses for EmailCollection are gathered from it.
    const auto replyOf = [](const QString &subject, const QString &id, const QString &body) {
        clsReplyStore::Reply r;
        r.messageId = id;
        r.received = QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12));
        r.body = body;
        r.senderAddress = QStringLiteral("ann@x.org");
        r.subject = subject;
        r.storedSubject = subject;
        r.displayName = QStringLiteral("Ann Lee");
        r.from = QStringLiteral("ann@x.org");
        r.addressText = QStringLiteral("ann@x.org\r\n\r\n") + body;
        r.recognitionSender = QStringLiteral("ann@x.org");
        return r;
    };
    // A subscribe request asks for a response and the newsletter, a removal for a response only,
    // and a bounce or an unsorted reply for neither.
    const struct {
        const char *subject;
        bool sendResponse, sendNewsletter;
    } cases[] = {{"subscribe", true, true}, {"remove", true, false}, {"bounce", false, false}, {"hello", false, false}};
    // The subject doubles as the Message-ID, which keeps these four replies apart although their
    // date and body are the same.
    for (const auto &c : cases)
        EXPECT_EQ(s.Store(replyOf(c.subject, c.subject, "text bob@y.org")), clsReplyStore::Stored) << c.subject;
    // Category 1 means ignored: the reply is reported as NotStored and leaves no row.
    EXPECT_EQ(s.Store(replyOf("spam", "spam", "x")), clsReplyStore::NotStored);
    // The same message again is skipped; one character more in the body makes it another.
    EXPECT_EQ(s.Store(replyOf("subscribe", "subscribe", "text bob@y.org")), clsReplyStore::AlreadyStored);
    EXPECT_EQ(s.Store(replyOf("subscribe", "subscribe", "text bob@y.org!")), clsReplyStore::Stored);

    const QList<QSqlRecord> rows = replies();
    // Four rows from the table and one for the longer body; the ignored reply and the repeated one
    // add none.
    ASSERT_EQ(rows.size(), 5);
    // The first four rows stand in the order they were stored, so row i belongs to case i.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].value("SendResponse").toInt() != 0, cases[i].sendResponse) << cases[i].subject;
        EXPECT_EQ(rows[i].value("SendNewsletter").toInt() != 0, cases[i].sendNewsletter) << cases[i].subject;
    }
    EXPECT_EQ(rows[0].value("EmailTypeID").toInt(), 3);
    EXPECT_EQ(rows[0].value("SenderName").toString(), "Ann Lee");
    EXPECT_EQ(rows[0].value("Greeting").toString(), "Ann");
    // The sender's address leads the collection and the one found in the body follows, parted by a
    // semicolon.
    EXPECT_EQ(rows[0].value("EmailCollection").toString(), "ann@x.org;bob@y.org");
    EXPECT_EQ(rows[0].value("BodyLength").toInt(), 14);
    EXPECT_EQ(rows[0].value("Processed").toInt(), 0);

    // Without a display name: no name and no greeting.
    clsReplyStore::Reply nameless = replyOf("hello", "nameless", "x");
    nameless.displayName.clear();
    s.Store(nameless);
    // A NULL column also reads as an empty string through toString, so this holds for NULL and for
    // empty text.
    EXPECT_EQ(replies().last().value("SenderName").toString(), "");
    EXPECT_EQ(replies().last().value("Greeting").toString(), "");
}

// A bounce that lists the addresses it could not deliver to, however they are parted, is
// known by the member among them, and keeps every address it names.
TEST_F(Classification, ABounceIsKnownByTheMemberItsListNames)
{
    // The only member. The mail daemon and the stranger are unknown, so the recognised address can
    // come only from the list in the body.
    main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), "gone@x.org"}});
    addPhrase(4, QStringLiteral("undelivered"), false, true, false, false);
    clsReplyStore s = store();
    int n = 0;
    // The same two addresses parted by comma and space, by a comma alone and by a semicolon. The
    // loop variable hides the fixture's settings of the same name; the store was made from those
    // before the loop.
    for (const char *list : {"stranger@y.org, gone@x.org", "stranger@y.org,gone@x.org", "stranger@y.org;gone@x.org"}) {
        clsReplyStore::Reply r;
        // A new Message-ID for each round keeps the replies apart: their date is the same, and the
        // last two bodies are equally long.
        r.messageId = QStringLiteral("bounce%1").arg(++n);
        r.received = QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12));
        r.body = QStringLiteral("Failed recipients: ") + QString::fromUtf8(list) + QStringLiteral("\r\n");
        r.senderAddress = QStringLiteral("MAILER-DAEMON@mx.example.net");
        r.from = r.senderAddress;
        r.subject = QStringLiteral("Undelivered Mail");
        r.storedSubject = r.subject;
        r.addressText = r.senderAddress + QStringLiteral("\r\n\r\n") + r.body;
        r.recognitionSender = r.from;
        EXPECT_EQ(s.Store(r), clsReplyStore::Stored) << list;
        const QSqlRecord row = replies().last();
        EXPECT_EQ(row.value("EmailTypeID").toInt(), 4) << list;
        EXPECT_EQ(row.value("RecognizedEmail").toString(), "gone@x.org") << list;
        // Whatever parted the addresses in the body, the stored collection uses semicolons without
        // spaces and keeps the order in which they appear.
        EXPECT_EQ(row.value("EmailCollection").toString(), "MAILER-DAEMON@mx.example.net;stranger@y.org;gone@x.org")
            << list;
    }
}

// A delivery-status notice is a bounce by the phrases only when it tells of a failed delivery:
// one that tells only of mail delayed, delivered or relayed is kept unsorted, and a phrase of any
// other category still sorts it as before.
TEST_F(Classification, ANoticeIsABounceOnlyWhenItTellsOfAFailure)
{
    addPhrase(1, QStringLiteral("spam"), false, true, false, false);
    // Every reply below comes from MAILER-DAEMON, so this phrase matches in all the cases. What
    // differs is the delivery actions and, in the last case, a subject that matches the lower
    // category 1.
    addPhrase(4, QStringLiteral("mailer-daemon"), true, false, false, false);
    clsReplyStore s = store();
    // One "failed" among the actions is enough for a bounce, as in "delayed" with "failed". An
    // empty list means that there was no report, and then the phrase decides alone. Without a
    // failure the reply is still stored, but as NotRecognized.
    const struct {
        const char *why;
        const char *subject;
        QStringList actions;
        clsReplyStore::Outcome outcome;
        qint32 category;
    } cases[] = {
        {"a warning that the mail is delayed", "Delayed Mail", {"delayed"}, clsReplyStore::Stored, clsReplyStore::NotRecognized},
        {"a notice of delivery and of relaying", "Delivered", {"delivered", "relayed", "expanded"}, clsReplyStore::Stored,
         clsReplyStore::NotRecognized},
        {"a failure beside a delay", "Undelivered", {"delayed", "failed"}, clsReplyStore::Stored, clsReplyStore::Bounceback},
        {"a failure", "Undelivered Mail", {"failed"}, clsReplyStore::Stored, clsReplyStore::Bounceback},
        {"a bounce without a report", "Returned", {}, clsReplyStore::Stored, clsReplyStore::Bounceback},
        {"a delay that a phrase ignores", "spam", {"delayed"}, clsReplyStore::NotStored, clsReplyStore::Ignored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        clsReplyStore::Reply r;
        r.messageId = QString::fromLatin1(c.why);
        r.received = QDateTime(QDate(2026, 3, 2), QTime(13, 0, 5));
        r.body = QStringLiteral("<slow@x.org>: connect to mx.x.org: Connection timed out\r\n");
        r.senderAddress = QStringLiteral("MAILER-DAEMON@mx.example.net");
        r.from = r.senderAddress;
        r.subject = QString::fromLatin1(c.subject);
        r.storedSubject = r.subject;
        r.addressText = r.senderAddress + QStringLiteral("\r\n\r\n") + r.body;
        r.recognitionSender = r.from;
        r.deliveryActions = c.actions;
        // Starts at a value that is no category, so a Store that did not fill it in would fail the
        // comparison, also for the ignored reply.
        qint32 category = -1;
        EXPECT_EQ(s.Store(r, &category), c.outcome);
        EXPECT_EQ(category, c.category);
        // An ignored reply has no row, and the last row would then belong to the case before it.
        if (c.outcome == clsReplyStore::Stored) {
            EXPECT_EQ(replies().last().value("EmailTypeID").toInt(), c.category);
        }
    }
}

// A reply that cannot be stored because another program writes to the reply database longer than
// the wait is told as that, naming the file, not as a bare lock.
TEST_F(Classification, AReplyHeldUpByAnotherProgramsWriteNamesTheFile)
{
    Db::OpenOptions quick;
    // A tenth of a second, so that Store gives up soon instead of holding the test for the usual
    // wait.
    quick.busyTimeoutMs = 100;
    const QString path = dataFolder + modSchema::ReplyDatabaseName;
    // A second connection to the same file, under a name of its own. It plays this program, while
    // the fixture's connection plays the other one.
    Db waiting = Db::open(path, QStringLiteral("test.waiting"), quick);
    clsReplyStore::Reply r;
    r.messageId = QStringLiteral("held@x.org");
    r.received = QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12));
    r.body = QStringLiteral("text");
    r.senderAddress = r.from = r.recognitionSender = QStringLiteral("ann@x.org");
    r.subject = r.storedSubject = QStringLiteral("hello");
    {
        // The INSERT makes this transaction a writer, and the lock lasts until the commit below.
        // The commit must therefore stay behind the attempt to store.
        Db::Transaction other(reply);
        reply.exec(QStringLiteral("INSERT INTO [Activity] ([MailingListID], [Subject]) VALUES (2, 'other program')"));
        try {
            clsReplyStore(waiting, main, list).Store(r);
            // Reached only when Store returns without throwing, which would mean that the lock was
            // not noticed or not reported.
            ADD_FAILURE() << "stored beside the other program's write";
        } catch (const BvnError &e) {
            // Both parts matter: the number lets a caller tell a lock from other errors, and the
            // text gives the user the full path of the file.
            EXPECT_EQ(e.number(), DbErr::Locked);
            EXPECT_TRUE(e.description().contains(path + QStringLiteral(" is in use: another program is writing to it")))
                << e.description().toStdString();
        }
        other.commit();
    }
    waiting.close();
}

// A reply is passed over as stored only when it is the same message. Replies without a
// Message-ID or a Date agree in both (and often in their length): only the same header block
// and the same text make one the copy of another. A reply passed over is deleted from the
// server where the list cleans it, so a false copy is a reply lost.
TEST_F(Classification, OnlyTheSameMessageIsTakenForOneStored)
{
    // Looked for in the first line of the body, which is where all the replies below carry their
    // request.
    addPhrase(2, QStringLiteral("remove"), false, false, true, false);
    // Makes a reply with neither Message-ID nor date, so that only the headers and the body can
    // tell two of them apart.
    const auto replyFrom = [](const QString &sender, const QString &subject, const QString &to, const QString &body) {
        clsReplyStore::Reply r; // no Message-ID, no Date
        r.body = body;
        r.senderAddress = sender;
        r.from = sender;
        r.recognitionSender = sender;
        r.subject = subject;
        r.storedSubject = subject;
        // The recipient goes into the header block and nowhere else, so the case with another
        // header line differs from the first reply in this field alone.
        r.headers = QStringLiteral("\r\nFrom: %1\r\nTo: %2\r\nSubject: %3").arg(sender, to, subject);
        r.addressText = sender + QStringLiteral("\r\n\r\n") + body;
        return r;
    };
    const clsReplyStore::Reply first =
        replyFrom(QStringLiteral("ann@x.org"), QStringLiteral("news"), QStringLiteral("news@news.example"), QStringLiteral("remove me"));
    // Apart from the exact copy, each case changes one thing. "remove me" and "remove us" are both
    // 9 characters long, so the length cannot part them, and "Remove me" or "NEWS" differ only in
    // letter case, which must count as a difference here although phrases ignore it.
    const struct {
        const char *why;
        clsReplyStore::Reply reply;
        clsReplyStore::Outcome expected;
    } cases[] = {
        {"the same message fetched again", first, clsReplyStore::AlreadyStored},
        {"another sender, the same words",
         replyFrom(QStringLiteral("bob@x.org"), QStringLiteral("news"), QStringLiteral("news@news.example"), QStringLiteral("remove me")),
         clsReplyStore::Stored},
        {"another subject",
         replyFrom(QStringLiteral("ann@x.org"), QStringLiteral("NEWS"), QStringLiteral("news@news.example"), QStringLiteral("remove me")),
         clsReplyStore::Stored},
        {"another header line",
         replyFrom(QStringLiteral("ann@x.org"), QStringLiteral("news"), QStringLiteral("join@news.example"), QStringLiteral("remove me")),
         clsReplyStore::Stored},
        {"another text of the same length",
         replyFrom(QStringLiteral("ann@x.org"), QStringLiteral("news"), QStringLiteral("news@news.example"), QStringLiteral("remove us")),
         clsReplyStore::Stored},
        {"the same text in other letters",
         replyFrom(QStringLiteral("ann@x.org"), QStringLiteral("news"), QStringLiteral("news@news.example"), QStringLiteral("Remove me")),
         clsReplyStore::Stored},
    };
    clsReplyStore s = store();
    // The first reply has to be in the database before the loop, or its copy in the first case
    // would be stored as new.
    ASSERT_EQ(s.Store(first), clsReplyStore::Stored);
    for (const auto &c : cases)
        EXPECT_EQ(s.Store(c.reply), c.expected) << c.why;
    // The first reply and the five cases that differ from it; the copy adds no row.
    EXPECT_EQ(replies().size(), 6);
    // Every row is a removal request, "Remove me" included, since the phrase ignores letter case.
    // Taking one of them for a copy would lose a reader's request to leave the list.
    for (const QSqlRecord &row : replies())
        EXPECT_EQ(row.value("EmailTypeID").toInt(), 2) << row.value("Headers").toString().toStdString();
}
