#include "monitor/clsResponseMonitor.h"
#include "monitor/clsResponseMonitor_Private.h"

#include "platform/BvnError.h"
#include "platform/net/ImapClient.h"
#include "platform/net/NetError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsAccounts.h"
#include "shared/settings/modBrevant_Network.h"

#include <algorithm>
#include <exception>
#include <utility>

using namespace MonitorReplies;

void clsResponseMonitor::IMAP1_MailboxList(QString &mailbox)
{
    ErrorTrap(QStringLiteral("frmResponseMonitor_IMAP1_MailboxList"), m_reporter).run([&] {
        mailbox.remove(u'"');
        if (mailbox.compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0)
            m_bInboxFound = true;
    });
}

void clsResponseMonitor::readImap(clsSettings &job, const clsAccount &account)
{
    ImapClient imap;
    connect(&imap, &ImapClient::mailboxList, this, [this](const QString &name, const QString &, const QString &) {
        QString mailbox = name;
        IMAP1_MailboxList(mailbox);
    });
    const auto [host, port] = modBrevant::IncomingServer(account.m_sSendingPOPServer, 143);
    // Each mailbox answers for itself whether it has an inbox.
    m_bInboxFound = false;
    ErrorTrap(QStringLiteral("frmResponseBlocking_SetPOP"), m_reporter).steps({
        [&] {
            imap.setMailServer(host);
            imap.setPort(port);
            imap.setReadLimits(m_limits);
            imap.setUser(account.m_sSendingLoginName);
            imap.setPassword(account.m_sSendingPassword);
        },
        [&] { imap.connectToServer(); },
        [&] { imap.listMailboxes(); },
        [&] {
            if (!m_bInboxFound)
                return;
            imap.setMailbox(QStringLiteral("inbox"));
            imap.selectMailbox();
            if (imap.messageCount() > 0) {
                clsReplyStore store(m_response, m_main, job);
                ProcessIMAPMessages(imap, store, account);
            }
        },
    });
    imap.setAction(0);
    imap.disconnectFromServer();
}

void clsResponseMonitor::ProcessIMAPMessages(ImapClient &imap, clsReplyStore &store, const clsAccount &account)
{
    const int count = imap.messageCount();
    const QString procedure = QStringLiteral("frmEmailReader_ProcessIMAPMessages");

    // A new connection, where the one before was closed: one that cannot be made is told, and
    // the rest then waits for a later run.
    const auto connectAgain = [&] {
        imap.connectToServer();
        imap.selectMailbox();
    };
    const auto reconnect = [&] { return ErrorTrap(procedure, m_reporter).run(connectAgain) && imap.isConnected(); };

    // The sizes the server tells make the batches, by bytes: as many messages as fit in the
    // read-ahead bytes (one at least, FetchEvery at most), and none past the size limit, which
    // is named instead. A size the server does not tell counts as the whole read-ahead.
    QList<qint64> sizes;
    // A server that answers the sizes with a message past the limit (a literal it announces as
    // 4 GB, say) has the connection closed before its bytes: that message is left on the server,
    // named with the others past the limit, and the rest is read over a new connection.
    ImapClient::Refused refusedAtSizes;
    ErrorTrap sizesTrap(procedure, m_reporter);
    const bool sized = sizesTrap.run([&] {
        // Asked again after a failure that closed the connection: over a new one.
        if (!imap.isConnected())
            connectAgain();
        try {
            sizes = imap.fetchSizes(1, count);
        } catch (const BvnError &e) {
            const ImapClient::Refused refused = imap.refused();
            if (e.number() != NetErr::MessageTooLarge || refused.number < 1 || refused.number > count)
                throw;
            refusedAtSizes = refused;
            sizes = QList<qint64>(count, -1);
            sizes[refused.number - 1] = refused.size;
        }
    });
    // A failure that closed the connection, told once, leaves the mailbox for a later run: no
    // fetch is asked of a connection that is gone.
    if (!sized || (sizesTrap.hadError() && !imap.isConnected()))
        return;
    struct Batch {
        int first;
        int last;
        qint64 bytes;
        bool alone = false; // asked for with nothing sent ahead of its turn
    };
    QList<Batch> batches;
    QList<int> tooLarge;
    for (int n = 1; n <= count; ++n) {
        const qint64 size = sizes.value(n - 1, -1);
        if (size > m_limits.messageSize) {
            tooLarge << n;
            continue;
        }
        const qint64 bytes = size < 0 ? m_limits.readAhead : size;
        if (batches.isEmpty() || batches.last().last != n - 1 || batches.last().last - batches.last().first + 1 >= FetchEvery
            || batches.last().bytes + bytes > m_limits.readAhead) {
            batches.append({n, n, bytes});
        } else {
            batches.last().last = n;
            batches.last().bytes += bytes;
        }
    }

    std::unique_ptr<Db::Transaction> batch = beginBatch(store);
    int inBatch = 0;

    // The messages come in batches, each in one command, and are read on the thread pool
    // (each is a GMime object of its own) while the next batch comes in; they are stored in
    // order. Each batch's command goes out with the one before, so the server is at work
    // while the monitor stores. A batch whose fetch failed and was answered "continue" is
    // passed over. A batch of the read-ahead bytes (a large reply) is stored before the next
    // one comes in: two large replies are never held at once.
    qsizetype next = 0;
    bool nameOnANewConnection = false; // the connection was closed before a reply's bytes, and none made since
    if (refusedAtSizes.number > 0) {
        if (batches.isEmpty())
            nameOnANewConnection = true;
        else if (!reconnect())
            batches.clear();
    }
    // A message that the server told within the size limit but then announced past it, as it
    // came, closed the connection before its bytes: it joins the replies left on the server, to
    // be named with them, and the batches go on without it over a new connection. Nothing else
    // is told of it. Its batch, and the one asked for with it, are asked for again.
    const auto leaveOut = [&](const ImapClient::Refused &refused) {
        for (qsizetype i = next; i < batches.size() && i <= next + 1; ++i) {
            Batch &b = batches[i];
            if (refused.number < b.first || refused.number > b.last)
                continue;
            if (b.first == b.last)
                batches.remove(i);
            else if (refused.number == b.first)
                ++b.first;
            else if (refused.number == b.last)
                --b.last;
            else
                batches.insert(i + 1, Batch{refused.number + 1, std::exchange(b.last, refused.number - 1), b.bytes});
            tooLarge << refused.number;
            sizes[refused.number - 1] = refused.size;
            return true;
        }
        return false;
    };
    // A server that says BYE and hangs up on a fetch may be one that cannot give a message of it
    // (it says so as it comes to that message); a connection lost without a word is told as ever.
    // The batch is asked for again one message at a time over a new connection, each alone (a
    // server may work a command sent ahead before the one asked, and hang up in that), and a
    // message whose fetch alone the server says BYE to is left on the server, named with what
    // the server said. Nothing else is told of it: one that cannot be given costs itself alone.
    // A server that takes no new connection is told that, once.
    QList<std::pair<int, QString>> notGiven; // and what the server answered
    const auto narrow = [&] {
        const Batch failed = batches.at(next);
        batches.remove(next);
        if (failed.first == failed.last && failed.alone) {
            notGiven.append({failed.first, imap.goodbye()});
            return;
        }
        for (int n = failed.last; n >= failed.first; --n) {
            const qint64 size = sizes.value(n - 1, -1);
            batches.insert(next, Batch{n, n, size < 0 ? m_limits.readAhead : size, true});
        }
    };
    const auto fetchNext = [&](QFuture<ImapReply> &parsed) {
        for (;;) {
            if (next >= batches.size())
                return false;
            const Batch asked = batches.at(next);
            const Batch following = !asked.alone && next + 1 < batches.size() ? batches.at(next + 1) : Batch{0, 0, 0};
            QList<QByteArray> raws;
            bool refused = false;
            bool hungUp = false;
            ErrorTrap trap(procedure, m_reporter);
            const bool goOn = trap.run([&] {
                try {
                    raws = imap.fetchRange(asked.first, asked.last, following.first, following.last);
                } catch (const BvnError &e) {
                    refused = e.number() == NetErr::MessageTooLarge && leaveOut(imap.refused());
                    hungUp = !refused && e.number() == NetErr::Disconnected && !imap.isConnected()
                             && !imap.goodbye().isEmpty();
                    if (!refused && !hungUp)
                        throw;
                }
            });
            if (hungUp)
                narrow();
            if (refused || hungUp) {
                // Nothing is left to fetch: no new connection is made for the batches. The reply
                // is named all the same, over a new connection if one can be had.
                if (next >= batches.size()) {
                    nameOnANewConnection = true;
                    return false;
                }
                if (!reconnect())
                    return false;
                continue;
            }
            ++next;
            parsed = madeOf(std::move(raws), asked.bytes >= m_limits.readAhead, &imapReply);
            // A failure that closed the connection, told once, leaves the rest for a later run.
            return goOn && !(trap.hadError() && !imap.isConnected());
        }
    };
    QFuture<ImapReply> current;
    std::exception_ptr cannotStore; // no reply can be stored: the run stops, told once
    bool fetching = !batches.isEmpty() && fetchNext(current);
    bool goOn = fetching;
    // Stores the replies of a batch in order; false when the run leaves them.
    const auto storeAll = [&](const QFuture<ImapReply> &parsed) {
        const QList<ImapReply> replies = parsed.results();
        const clsReplyStore::MemberReads reads(store);
        for (const ImapReply &one : replies) {
            if (one.missing)
                continue;
            const bool stored = ErrorTrap(procedure, m_reporter).run([&] {
                if (one.error)
                    std::rethrow_exception(one.error);
                storeReply(store, one.reply, cannotStore);
            });
            if (!stored || cannotStore)
                return false;
            if (++inBatch >= CommitEvery) {
                commitBatch(batch);
                batch = beginBatch(store);
                inBatch = 0;
            }
        }
        return true;
    };
    while (goOn) {
        QFuture<ImapReply> following;
        const bool large = batches.at(next - 1).bytes >= m_limits.readAhead;
        fetching = false;
        if (!large && next < batches.size())
            fetching = fetchNext(following);
        // What came before a fetch that failed is still stored.
        goOn = storeAll(current);
        current = QFuture<ImapReply>();
        if (large && goOn && next < batches.size())
            fetching = fetchNext(following);
        current = following;
        goOn = goOn && fetching;
    }
    current.cancel();
    current.waitForFinished();
    if (cannotStore)
        std::rethrow_exception(cannotStore);
    commitBatch(batch);

    // Named by their headers where the server gives them: while the connection lasts (a failure
    // above was told already), or over a new one where the connection was closed before a reply's
    // bytes. Whatever keeps the headers from coming (no new connection, a server that hangs up or
    // sends past the limits there too) leaves the replies named by number and size, and is not
    // told: each of them is told once, below. The replies left for their size first, then those
    // the server would not give (whose headers it may well not give either).
    const auto name = [&](const QList<int> &numbers) {
        QList<MailMessage> headers;
        try {
            if (nameOnANewConnection && !imap.isConnected()) {
                imap.connectToServer();
                imap.selectMailbox();
            }
            if (imap.isConnected())
                headers = imap.fetchHeaders(numbers);
        } catch (const BvnError &) {
            headers.clear();
        }
        QStringList named;
        for (qsizetype i = 0; i < numbers.size(); ++i)
            named << namedTooLarge(numbers.at(i), sizes.value(numbers.at(i) - 1, -1), headers.value(i));
        return named;
    };
    if (!tooLarge.isEmpty()) {
        std::sort(tooLarge.begin(), tooLarge.end());
        tellTooLarge(account, name(tooLarge));
    }
    if (notGiven.isEmpty())
        return;
    std::sort(notGiven.begin(), notGiven.end());
    QList<int> numbers;
    for (const auto &one : std::as_const(notGiven))
        numbers << one.first;
    QStringList named = name(numbers);
    for (qsizetype i = 0; i < named.size(); ++i)
        named[i] += QStringLiteral(": the server answered ") + notGiven.at(i).second;
    tellRefused(account, named);
}
