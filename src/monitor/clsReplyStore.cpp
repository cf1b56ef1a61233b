#include "monitor/clsReplyStore.h"

#include "shared/settings/clsSettings.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kIndex = QStringLiteral("MailingListMessageIDReceivedBodyLength");

bool isYes(const QVariant &v)
{
    return !v.isNull() && v.toInt() != 0;
}

// A phrase without a space is a word of the text; one with a space is looked for inside it.
bool inWordsOrText(const QString &phrase, const QStringList &words, const QString &text)
{
    if (!phrase.contains(u' ')) {
        for (const QString &w : words) {
            if (w.compare(phrase, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    return text.contains(phrase, Qt::CaseInsensitive);
}

}

clsReplyStore::clsReplyStore(const Db &reply, const Db &main, const clsSettings &list)
    : m_reply(reply), m_main(main), m_list(list)
{
}

QDateTime clsReplyStore::NoDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool clsReplyStore::IsStored(const QString &messageId, const QDateTime &received, qint64 bodyLength) const
{
    return m_reply
        .seek(QStringLiteral("Activity"), kIndex,
              {m_list.MailingListID(), messageId, received.isValid() ? received : NoDate(), bodyLength})
        .has_value();
}

qint32 clsReplyStore::MatchPhrase(const QString &sender, const QString &recipient, const QString &subject,
                                  const QString &body, const QString &subscribeAddress,
                                  const QString &removeAddress) const
{
    // Read afresh for every message, so that phrases edited in the main window count from the
    // next message on.
    QSqlQuery q = m_reply.exec(QStringLiteral("SELECT [EmailTypeID], [Phrase], [InSenderAddress], [InSubjectLine], "
                                              "[InBodyFirstLine], [InBody] FROM [Phrase] WHERE [MailingListID] = ? "
                                              "AND [EmailTypeID] <> 0 ORDER BY [EmailTypeID]"),
                               {m_list.MailingListID()});
    const QStringList subjectWords = subject.split(u' ');
    const QString firstLine = modExtLib::TextBefore(body, QStringLiteral("\r\n"));
    const QStringList firstLineWords = firstLine.split(u' ');
    while (q.next()) {
        const QString phrase = q.value(1).toString();
        if ((isYes(q.value(2)) && sender.contains(phrase, Qt::CaseInsensitive))
            || (isYes(q.value(3)) && inWordsOrText(phrase, subjectWords, subject))
            || (isYes(q.value(4)) && inWordsOrText(phrase, firstLineWords, firstLine))
            || (isYes(q.value(5)) && body.contains(phrase, Qt::CaseInsensitive)))
            return q.value(0).toInt();
    }
    // Sent to the list's own subscribe or remove mailbox: that says what the reader wants.
    const QString to = modExtLib::CleanAddress(recipient);
    if (!subscribeAddress.isEmpty() && to.compare(subscribeAddress, Qt::CaseInsensitive) == 0)
        return Subscribed;
    if (!removeAddress.isEmpty() && to.compare(removeAddress, Qt::CaseInsensitive) == 0)
        return Removed;
    return NotRecognized;
}

QString clsReplyStore::GetRecognizedEmail(const QString &collection, const QString &sender) const
{
    QStringList candidates;
    if (!collection.isEmpty())
        candidates = collection.split(u';');
    if (!sender.isEmpty())
        candidates << sender;
    // From the end: the sender first, then the addresses found in the reply from the last.
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const QString &c = candidates.at(i);
        if (c == m_list.m_sSendingEmail)
            continue;
        if (m_main.scalar(QStringLiteral("SELECT 1 FROM [Member] WHERE [Email] = ? LIMIT 1"), {c}).isValid())
            return c;
    }
    return sender;
}

clsReplyStore::Outcome clsReplyStore::Store(const Reply &r, qint32 *category)
{
    if (category)
        *category = -1;
    const QDateTime received = r.received.isValid() ? r.received : NoDate();
    if (IsStored(r.messageId, received, r.body.size()))
        return AlreadyStored;
    const qint32 type = MatchPhrase(r.senderAddress, r.recipient, r.subject, r.body,
                                    m_list.m_sSubscriptionSubscribeEmail, m_list.m_sSubscriptionRemoveEmail);
    if (category)
        *category = type;
    if (type == Ignored)
        return NotStored;
    clsName name;
    name.setMyName(r.displayName);
    const QString collection = modExtLib::ExtractEmailAddresses(r.addressText, QStringLiteral(";"));
    m_reply.add(QStringLiteral("Activity"),
                {{QStringLiteral("MailingListID"), m_list.MailingListID()},
                 {QStringLiteral("Received"), received},
                 {QStringLiteral("From"), r.from},
                 {QStringLiteral("Subject"), r.storedSubject},
                 {QStringLiteral("MessageID"), r.messageId},
                 {QStringLiteral("Headers"), r.headers},
                 {QStringLiteral("Body"), r.body},
                 {QStringLiteral("BodyLength"), qint64(r.body.size())},
                 {QStringLiteral("SenderName"), name.First() + QLatin1Char(' ') + name.Last()},
                 {QStringLiteral("Greeting"), name.First()},
                 {QStringLiteral("RecognizedEmail"), GetRecognizedEmail(collection, r.recognitionSender)},
                 {QStringLiteral("EmailCollection"), collection},
                 {QStringLiteral("EmailTypeID"), type},
                 {QStringLiteral("SendResponse"),
                  m_list.m_lResponseConfirmation == 1 && (type == Removed || type == Subscribed)},
                 {QStringLiteral("SendNewsletter"), m_list.m_lResponseNewsletter == 1 && type == Subscribed},
                 {QStringLiteral("Processed"), false}});
    return Stored;
}
