#include "monitor/clsResponseMonitor.h"
#include "monitor/clsResponseMonitor_Private.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/net/MailMessage.h"
#include "platform/net/NetError.h"
#include "platform/net/PopClient.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsAccounts.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFuture>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr int kPopBusy = 20010; // a call of the POP3 client while another runs

// A list keeps no port of its incoming server: "host:port" names one.

}

using namespace MonitorReplies;


QString clsResponseMonitor::Caption()
{
    return QStringLiteral("BVN Response Monitor");
}

QString clsResponseMonitor::MainWindowCaption()
{
    return QStringLiteral("Brevant 2.0");
}

clsResponseMonitor::clsResponseMonitor(ErrorTrap::Reporter reporter, QObject *parent)
    : QObject(parent), m_reporter(std::move(reporter))
{
    m_timStart.setInterval(1000);
    connect(&m_timStart, &ClockTimer::timeout, this, &clsResponseMonitor::timStart_Timer);
}

clsResponseMonitor::~clsResponseMonitor()
{
    if (m_loaded && !m_unloaded)
        Form_Unload();
}

bool clsResponseMonitor::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmResponseBlocking_Form_Load"), m_reporter);
    m_loaded = true;
    m_labState = QStringLiteral("At rest");
    // Network settings that cannot be read are the user's to hear of; answered Ignore, the run
    // goes on without a proxy, as the default settings have it. The client is made either way:
    // every fetch and every Process Mail works through it.
    NetProxy proxy;
    if (!trap.run([&] { proxy = modBrevant::StoredProxy(modBrevant::ProxyProtocol::Pop); }))
        return false;
    if (!trap.run([&] {
            m_oPOP = modBrevant::NewPopClient(true, proxy);
            // The monitor makes its rows from the messages on threads of its own.
            m_oPOP->setParseAhead(false);
            connect(m_oPOP.get(), &PopClient::progress, this,
                    [this](int index, int, qint64 received, qint64 total) { m_oPOP_Progress(index, received, total); });
            connect(m_oPOP.get(), &MailSessionClient::stateChanged, this, &clsResponseMonitor::m_oPOP_StateChanged);
            m_lMessageIndex = -1;
            m_lLastIndex = -1;
            modBrevant::GetFolder(modBrevant::AppDataFolder);
        }))
        return false;

    // One copy per user: a second one ends at once, without touching anything of the first.
    // One that cannot listen (its files cannot be written) would never hear what it is asked to
    // do: it ends as well, and says so.
    m_endpoint = std::make_unique<Ipc::Endpoint>();
    if (!m_endpoint->listen(Caption())) {
        const bool another = m_endpoint->anotherListens();
        const QString why = m_endpoint->errorString();
        m_endpoint.reset();
        m_unloaded = true;
        if (!another)
            tellCannotStart(cannotStartText(why));
        Q_EMIT unloaded();
        return false;
    }
    connect(m_endpoint.get(), &Ipc::Endpoint::messageReceived, this, &clsResponseMonitor::SubClass1_WndMessage);
    // The user looks at the main window, not at this hidden program: an error that would wait
    // in a box of its own here goes to the main window, and the run goes on without waiting.
    modBrevant::SetErrorTeller([this](const QString &title, const QString &text) { return TellMainWindow(title, text); });
    m_telling = true;

    // A database that is there but cannot be read is left as it is, and the monitor does not
    // run on it: the user hears it once, as from the main program. One whose disk is too full to
    // open it would fail every step after: the monitor ends as well, with one word of why.
    QString unreadable;
    const auto open = [&](const QString &name, bool mainDatabase, Db &db, const QString &connection) {
        try {
            modDatabaseCheck::CheckDatabaseFile(m_sDataFolder + name, mainDatabase);
            // The main window's batches and a backup may hold a file for writing a while: the run
            // waits for them as the sender does, rather than lose its replies beside them.
            db = Db::open(m_sDataFolder + name, connection, Db::OpenOptions::background());
        } catch (const BvnError &e) {
            if (e.number() == BvnErr::DiskFull)
                unreadable = cannotStartText(e.description());
            else if (e.number() == DbErr::CannotOpen && QFileInfo::exists(m_sDataFolder + name))
                unreadable = e.description();
            else
                throw;
        }
    };
    trap.steps({
        [&] { m_lMainWindow = Ipc::findWindow(MainWindowCaption()); },
        [&] { m_sDataFolder = modBrevant::GetFolder(modBrevant::DataFolder); },
        [&] { open(modSchema::ReplyDatabaseName, false, m_response, QStringLiteral("Brevwatch.response")); },
        [&] {
            if (unreadable.isEmpty())
                open(modSchema::MainDatabaseName, true, m_main, QStringLiteral("Brevwatch.main"));
        },
        [&] { m_oQueue.m_sWorkingFolder = m_sDataFolder; },
    });
    if (!unreadable.isEmpty()) {
        tellCannotStart(unreadable);
        Form_Unload();
        return false;
    }
    return true;
}

QString clsResponseMonitor::cannotStartText(const QString &why)
{
    return QStringLiteral("Brevwatch cannot start: %1\r\n\r\nNo replies were fetched or processed. Ask again "
                          "once this is put right.")
        .arg(why);
}

void clsResponseMonitor::tellCannotStart(const QString &text)
{
    m_startFailed = true;
    const QString title = QStringLiteral("Shutting Down");
    if (!TellMainWindow(title, text))
        MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, title);
}

void clsResponseMonitor::SubClass1_WndMessage(qint32 message, qint32 wParam, qint32 lParam)
{
    if (m_unloaded)
        return;
    ErrorTrap trap(QStringLiteral("frmResponseBlocking_SubClass1_WndMessage"), m_reporter);
    if (message == MailCheckMessage) {
        trap.steps({
            [&] {
                // The list being worked takes no further request until its job is done.
                if (m_oQueue.IsLoaded(lParam))
                    return;
                const QString key = (wParam == 0 ? QStringLiteral("ml") : QStringLiteral("pl")) + QString::number(lParam);
                if (!m_oQueue.Item(key))
                    m_oQueue.AddForResponse(key);
            },
            [&] {
                if (m_lMainWindow == -1)
                    m_lMainWindow = Ipc::findWindow(MainWindowCaption());
            },
            [&] {
                if (!m_bStarted) {
                    m_bStarted = true;
                    m_timStart.setEnabled(true);
                }
            },
        });
    } else if (message == MonitorNextMessage) {
        m_timStart.setEnabled(true);
    }
}

bool clsResponseMonitor::TellMainWindow(const QString &title, const QString &text)
{
    if (m_inTick && m_toldInTick)
        return true;
    if (m_lMainWindow < 0)
        m_lMainWindow = Ipc::findWindow(MainWindowCaption());
    if (m_lMainWindow < 0 || !Ipc::postText(m_lMainWindow, MonitorErrorMessage, 0, title + u'\n' + text))
        return false;
    m_toldInTick = m_inTick;
    return true;
}

void clsResponseMonitor::post(qint32 message, qint32 wParam, qint32 lParam)
{
    if (m_lMainWindow >= 0)
        Ipc::postMessage(m_lMainWindow, message, wParam, lParam);
}

void clsResponseMonitor::jobSaved(const clsAllSettings::Job &job)
{
    const qint32 list = job->MailingListID();
    m_oQueue.Delete(1);
    post(MailCheckMessage, ListSaved, list);
}

void clsResponseMonitor::scheduleNext()
{
    // As a message to the own window: the next tick comes a second after it has been handled.
    QMetaObject::invokeMethod(
        this, [this] { SubClass1_WndMessage(MonitorNextMessage, 0, 0); }, Qt::QueuedConnection);
}

void clsResponseMonitor::setState(const QString &text)
{
    m_labState = text;
    Q_EMIT stateChanged(text);
}

void clsResponseMonitor::timStart_Timer()
{
    if (m_unloaded)
        return;
    m_timStart.setEnabled(false);
    if (m_oQueue.Count() == 0) {
        GracefulExit();
        return;
    }
    m_inTick = true;
    m_toldInTick = false;
    const auto tickEnds = qScopeGuard([this] { m_inTick = false; });
    ErrorTrap trap(QStringLiteral("frmResponseBlocking_timStart_Timer"), m_reporter);
    const clsAllSettings::Job job = m_oQueue.Item(1);
    if (job->MailingListID() == 0 && job->Accounts().Count() == 0) {
        if (!trap.run([&] { m_lMailingListID = job->LoadQueuedList(); }))
            return;
        // A mailbox the list does not have (no server or no login given) is not worked at all.
        for (qint32 i = job->Accounts().Count(); i >= 1; --i) {
            const std::shared_ptr<clsAccount> account = job->Accounts().Item(i);
            if (account->m_sSendingPOPServer.trimmed().isEmpty() || account->m_sSendingLoginName.isEmpty())
                job->Accounts().Delete(i);
        }
    }
    const bool fetch = job->QueueKey().startsWith(u'm', Qt::CaseInsensitive);
    if (fetch) {
        if (job->Accounts().Count() > 0) {
            const std::shared_ptr<clsAccount> account = job->Accounts().Item(1);
            Step step = Step::Done;
            const bool goOn = trap.run([&] { step = fetchMailbox(*job, *account); });
            if (m_bCannotStore) {
                // The reply database takes no row: the other mailboxes and lists wait too.
                m_oQueue.Clear();
                GracefulExit();
                return;
            }
            if (!goOn)
                return;
            if (step == Step::Busy) {
                m_timStart.setEnabled(true);
                return;
            }
            job->Accounts().Delete(1);
        }
        if (job->Accounts().Count() == 0 && m_oQueue.Item(1) == job)
            jobSaved(job);
    } else {
        // A list read over POP3 logs in to its first mailbox before its replies are processed.
        const std::shared_ptr<clsAccount> first = job->Accounts().Item(1);
        if (first && first->m_lSendingIMAP != 1) {
            if (!trap.run([&] { SetPOP(*first); }))
                return;
        }
        if (!trap.run([&] { job->ProcessMail(); }))
            return;
        if (m_oQueue.Item(1) == job)
            jobSaved(job);
    }
    if (m_unloaded)
        return;
    if (m_oQueue.Count() == 0)
        GracefulExit();
    else
        scheduleNext();
}

clsResponseMonitor::Step clsResponseMonitor::fetchMailbox(clsSettings &job, const clsAccount &account)
{
    // Each mailbox is read as it is set up; a POP3 session of a mailbox before is closed
    // first, so that its deletions take effect.
    if (account.m_lSendingIMAP == 1) {
        closePop(false);
        readImap(job, account);
        return Step::Done;
    }
    // A tick that comes while the client still works (its events let the timer in) leaves
    // the client to that work and comes again.
    if (m_oPOP && m_oPOP->isBusy())
        return Step::Busy;
    ErrorTrap trap(QStringLiteral("frmResponseBlocking_SetPOP"), m_reporter);
    if (!trap.run([&] { SetPOP(account); }))
        return Step::Done;
    return popWalk(job, account);
}

void clsResponseMonitor::SetPOP(const clsAccount &account)
{
    m_bStarted = true;
    // A start-up that could not make the client says so here rather than fail unseen.
    if (!m_oPOP)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("m_oPOP"));
    m_oPOP->setTimeout(15);
    m_oPOP->setReadLimits(m_limits);
    const auto [host, port] = modBrevant::IncomingServer(account.m_sSendingPOPServer, 110);
    m_oPOP->setUserName(account.m_sSendingLoginName);
    m_oPOP->setServer(host);
    m_oPOP->setPort(port);
    m_oPOP->setPassword(account.m_sSendingPassword);
    if (m_oPOP->state() != 1)
        m_oPOP->disconnectFromServer();
    if (!m_oPOP->connectToServer())
        throw BvnError(m_oPOP->lastError(), m_oPOP->lastErrorText());
}

void clsResponseMonitor::closePop(bool wait)
{
    if (m_oPOP && m_oPOP->state() != 1) {
        m_oPOP->disconnectFromServer();
        if (wait)
            Clock::sleepMs(1000);
    }
}

clsResponseMonitor::Step clsResponseMonitor::popWalk(clsSettings &job, const clsAccount &account)
{
    m_lMessageCount = m_oPOP->messageCount();
    // A walk cut short by a busy client keeps its limit (within the mailbox as it is now);
    // every other walk takes the whole mailbox. Nothing is deleted that was not read.
    if (m_lLastIndex < 0 || m_lLastIndex >= m_lMessageCount)
        m_lLastIndex = m_lMessageCount - 1;
    int last = m_lLastIndex;
    m_lPostedIndex = -1;
    m_oPOP->setTimeout(30);
    clsReplyStore store(m_response, m_main, job);
    const bool clean = job.m_lAlwaysCleanServer != 0;

    // Rows go in batches; a message is marked for deletion only once its row is committed (or
    // it is known stored, or ignored), and every batch is committed before the logout that
    // applies the marks.
    std::unique_ptr<Db::Transaction> batch = beginBatch(store);
    QList<int> settled;
    QList<int> marked; // for deletion over this session, to be marked again over a new one
    int inBatch = 0;

    // A server may hang up once it has refused a message, its -ERR the last it sends: the command
    // after the refusal that finds the connection gone is given again over a new connection.
    // There the messages keep their numbers (the server deletes nothing without a QUIT), and the
    // marks made before are made again. Any other failure is the walk's to end on, as ever.
    bool refusedLast = false; // a message was refused, and nothing has come over the connection since
    const auto onSession = [&](const std::function<void()> &call) {
        try {
            call();
        } catch (const BvnError &e) {
            if (!refusedLast || m_oPOP->state() == PopClient::Connected || e.number() == NetErr::Pop3ProtocolError
                || e.number() == NetErr::MessageTooLarge || e.number() == NetErr::Interrupted || e.number() == kPopBusy)
                throw;
            refusedLast = false;
            if (!m_oPOP->connectToServer())
                throw BvnError(m_oPOP->lastError(), m_oPOP->lastErrorText());
            m_lMessageCount = m_oPOP->messageCount();
            last = std::min(last, m_lMessageCount - 1);
            for (const int position : std::as_const(marked))
                m_oPOP->deleteMessage(position);
            call();
        }
        refusedLast = false;
    };

    const auto commit = [&](bool mark) {
        commitBatch(batch);
        if (clean && mark) {
            for (const int position : std::as_const(settled)) {
                onSession([&] { m_oPOP->deleteMessage(position); });
                marked << position;
            }
        }
        settled.clear();
        inBatch = 0;
    };

    // The messages come in chunks; the rows of a chunk are made on the thread pool while the
    // next chunk comes, and stored here, in order.
    struct Chunk {
        QList<int> positions;
        QList<QByteArray> raws;
        qint64 bytes = 0;
        QFuture<MadeReply> made;
    };
    Chunk coming;
    std::optional<Chunk> waiting;
    bool marking = true;
    const auto storeChunk = [&](Chunk &chunk) {
        const QList<MadeReply> made = chunk.made.results();
        // The marks of a batch go to the server: no read stays open over them.
        std::optional<clsReplyStore::MemberReads> reads;
        reads.emplace(store);
        for (qsizetype i = 0; i < made.size(); ++i) {
            const MadeReply &one = made.at(i);
            if (ProcessMessages(store, [&one] {
                    if (one.error)
                        std::rethrow_exception(one.error);
                    return one.reply;
                }))
                settled << chunk.positions.at(i);
            if (++inBatch >= CommitEvery) {
                reads.reset();
                commit(marking);
                batch = beginBatch(store);
                reads.emplace(store);
            }
        }
    };
    // The messages that came before a failure are stored, not marked.
    const auto storeMade = [&] {
        marking = false;
        if (waiting)
            storeChunk(*waiting);
        waiting.reset();
        coming.made = madeOf(std::move(coming.raws), coming.bytes >= m_limits.readAhead, &popReply);
        storeChunk(coming);
    };

    // Replies past the size limit are not fetched, and those the server refuses to send cannot be:
    // they stay on the server, named, and the walk goes on past them.
    QList<int> tooLarge;
    QList<std::pair<int, QString>> refused; // and what the server answered
    try {
        for (int position = 0; position <= last;) {
            // A chunk of the read-ahead bytes (a large reply) is stored before the next one is
            // read: two large replies are never held at once.
            if (waiting && waiting->bytes >= m_limits.readAhead) {
                storeChunk(*waiting);
                waiting.reset();
            }
            for (; position <= last && coming.positions.size() < ReadEvery && coming.bytes < m_limits.readAhead;
                 ++position) {
                m_lMessageIndex = position;
                if (!m_oPOP->mayFetch(m_oPOP->messageSize(position))) {
                    tooLarge << position;
                    continue;
                }
                QByteArray raw;
                try {
                    onSession([&] { raw = m_oPOP->retrieveRaw(position); });
                } catch (const BvnError &e) {
                    // The server answered for that message alone: the session goes on.
                    if (m_oPOP->refused() != position)
                        throw;
                    refused.append({position, e.description()});
                    refusedLast = true;
                    continue;
                }
                coming.bytes += raw.size();
                coming.raws << std::move(raw);
                coming.positions << position;
            }
            coming.made = madeOf(std::move(coming.raws), coming.bytes >= m_limits.readAhead, &popReply);
            if (waiting)
                storeChunk(*waiting);
            waiting = std::move(coming);
            coming = Chunk();
        }
        if (waiting)
            storeChunk(*waiting);
        waiting.reset();
        commit(true);
        // Named by their headers while the server gives them (a server that refuses to send a
        // message often refuses its headers too, and that ends the session, its marks taking
        // effect), else by number and size: the replies left for their size first.
        bool headers = true;
        const auto name = [&](int position) {
            MailMessage found;
            if (headers) {
                try {
                    onSession([&] { found = m_oPOP->retrieveHeaders(position); });
                } catch (const BvnError &) {
                    headers = false;
                }
            }
            return namedTooLarge(position + 1, m_oPOP->messageSize(position), found);
        };
        QStringList named;
        for (const int position : std::as_const(tooLarge))
            named << name(position);
        tellTooLarge(account, named);
        named.clear();
        for (const auto &[position, answer] : std::as_const(refused))
            named << name(position) + QStringLiteral(": the server answered ") + answer;
        tellRefused(account, named);
    } catch (const BvnError &e) {
        // Nothing more can be stored: the rest stays on the server for a later run.
        if (clsReplyStore::StopsTheRun(e))
            throw;
        // What is stored stays stored; the marks of this batch wait for a later run.
        storeMade();
        commit(false);
        if (e.number() != kPopBusy)
            throw;
        // The client is another operation's (a walk this tick came in the middle of): it is
        // left to it, and the walk comes again on the next tick, up to the same message.
        m_lLastIndex = last;
        return Step::Busy;
    } catch (...) {
        storeMade();
        commit(false);
        throw;
    }
    m_lLastIndex = -1;
    return Step::Done;
}

std::unique_ptr<Db::Transaction> clsResponseMonitor::beginBatch(clsReplyStore &store)
{
    try {
        auto batch = std::make_unique<Db::Transaction>(m_response);
        store.BatchBegun();
        return batch;
    } catch (const BvnError &e) {
        // A file that takes no row at all stops the run, told once.
        if (!clsReplyStore::IsReadOnly(e))
            throw;
        m_bCannotStore = true;
        throw clsReplyStore::CannotWriteError(m_response);
    }
}

void clsResponseMonitor::commitBatch(std::unique_ptr<Db::Transaction> &batch)
{
    // A commit is tried once: one that failed has no transaction left to commit (on a full disk
    // the engine rolls the batch back), and a second try would only say that, hiding why.
    const std::unique_ptr<Db::Transaction> ending = std::move(batch);
    if (!ending)
        return;
    try {
        ending->commit();
    } catch (const BvnError &e) {
        if (!clsReplyStore::IsDiskFull(e))
            throw;
        m_bCannotStore = true;
        throw clsReplyStore::DiskFullError(m_response);
    }
}

bool clsResponseMonitor::storeReply(clsReplyStore &store, const clsReplyStore::Reply &reply, std::exception_ptr &cannotStore)
{
    try {
        store.Store(reply);
        return true;
    } catch (const BvnError &e) {
        // Not one message's failure: the run stops, and is told once.
        if (!clsReplyStore::StopsTheRun(e))
            throw;
        m_bCannotStore = true;
        cannotStore = std::current_exception();
        return false;
    }
}

bool clsResponseMonitor::ProcessMessages(clsReplyStore &store, const std::function<clsReplyStore::Reply()> &reply)
{
    bool ok = false;
    std::exception_ptr cannotStore;
    ErrorTrap(QStringLiteral("frmEmailReader_ProcessMessages"), m_reporter).run([&] {
        ok = storeReply(store, reply(), cannotStore);
    });
    if (cannotStore)
        std::rethrow_exception(cannotStore);
    return ok;
}


QString clsResponseMonitor::namedList(const QStringList &named)
{
    return QStringLiteral("\n") + named.mid(0, NamedAtMost).join(QStringLiteral("\n"))
           + (named.size() > NamedAtMost ? QStringLiteral("\nand %1 more.").arg(named.size() - NamedAtMost) : QString());
}

void clsResponseMonitor::tellTooLarge(const clsAccount &account, const QStringList &named)
{
    if (named.isEmpty())
        return;
    const QString mailbox = account.m_sSendingLoginName + QStringLiteral(" on ") + account.m_sSendingPOPServer;
    const QString limit = ReadLimits::sizeText(m_limits.messageSize);
    const QString text =
        (named.size() == 1 ? QStringLiteral("A reply in the mailbox %1 is larger than the %2 a reply may have. It was not "
                                            "fetched and stays on the mail server:")
                                 .arg(mailbox, limit)
                           : QStringLiteral("%1 replies in the mailbox %2 are larger than the %3 a reply may have. They were "
                                            "not fetched and stay on the mail server:")
                                 .arg(named.size())
                                 .arg(mailbox, limit))
        + namedList(named);
    ErrorTrap(QStringLiteral("frmEmailReader_TooLarge"), m_reporter).run([&] {
        throw BvnError(NetErr::MessageTooLarge, text);
    });
}

void clsResponseMonitor::tellRefused(const clsAccount &account, const QStringList &named)
{
    if (named.isEmpty())
        return;
    const QString mailbox = account.m_sSendingLoginName + QStringLiteral(" on ") + account.m_sSendingPOPServer;
    const QString text =
        (named.size() == 1 ? QStringLiteral("The mail server refused to send a reply in the mailbox %1. It was not fetched "
                                            "and stays on the mail server:")
                                 .arg(mailbox)
                           : QStringLiteral("The mail server refused to send %1 replies in the mailbox %2. They were not "
                                            "fetched and stay on the mail server:")
                                 .arg(named.size())
                                 .arg(mailbox))
        + namedList(named);
    ErrorTrap(QStringLiteral("frmEmailReader_Refused"), m_reporter).run([&] {
        throw BvnError(NetErr::Pop3ProtocolError, text);
    });
}

void clsResponseMonitor::m_oPOP_Progress(int index, qint64 received, qint64 total)
{
    ErrorTrap(QStringLiteral("frmEmailReader_m_oPOP_Progress"), m_reporter).run([&] {
        // The main window hears of the first and the last message and of one now and then
        // between them: a message each that comes in thousands a second would be its work.
        const bool edge = index == 0 || index == m_lMessageCount - 1;
        if (index != m_lPostedIndex && (edge || !m_postedProgress.isValid() || m_postedProgress.hasExpired(ProgressEveryMs))) {
            m_lPostedIndex = index;
            m_postedProgress.start();
            post(MonitorProgressMessage, m_lMessageCount, index);
        }
        QString text = QStringLiteral("Receiving message #") + QString::number(index + 1) + QStringLiteral(" of ")
                       + QString::number(m_lMessageCount);
        if (total > 100000)
            text += QStringLiteral(" (") + QString::number(received * 100 / total) + QStringLiteral("%)");
        if (text != m_labState)
            setState(text);
    });
}

void clsResponseMonitor::m_oPOP_StateChanged(int state)
{
    if (state != 2 && state != 4)
        return;
    ErrorTrap(QStringLiteral("frmEmailReader_m_oPOP_StateChanged"), m_reporter).run([&] {
        post(MonitorStateMessage, 0, state);
        setState(m_oPOP->stateText());
    });
}

void clsResponseMonitor::finish()
{
    if (m_lMainWindow < 0)
        return;
    post(MonitorStateMessage, 0, 1000);
    Clock::sleepMs(5000);
    post(MailCheckMessage, 0, m_lMailingListID);
    post(MonitorStateMessage, 0, 1001);
}

void clsResponseMonitor::GracefulExit()
{
    if (m_ending || m_unloaded)
        return;
    m_ending = true;
    ErrorTrap trap(QStringLiteral("frmResponseBlocking_GracefulExit"), m_reporter);
    bool report = true;
    if (m_oQueue.Count() > 0 && m_oQueue.Item(1)->Accounts().Count() > 0) {
        trap.run([&] { closePop(true); });
        m_oQueue.Delete(1);
        if (m_oQueue.Count() > 0 && !m_unloading) {
            m_ending = false;
            m_timStart.setEnabled(true);
            return;
        }
    } else if (m_oQueue.Count() > 0) {
        report = false;
    } else {
        trap.run([&] { closePop(true); });
    }
    if (report) {
        trap.run([&] { finish(); });
        // Requests that came while the finish held the program are worked, not lost with it.
        if (!m_unloading) {
            QElapsedTimer drained;
            drained.start();
            while (drained.elapsed() < 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (m_oQueue.Count() > 0) {
                m_ending = false;
                m_timStart.setEnabled(true);
                return;
            }
        }
    }
    if (!m_unloading)
        Form_Unload();
}

void clsResponseMonitor::Form_Unload()
{
    if (m_unloaded || m_unloading)
        return;
    m_unloading = true;
    GracefulExit();
    m_timStart.setEnabled(false);
    if (m_telling) {
        modBrevant::SetErrorTeller({});
        m_telling = false;
    }
    // From here on a request finds no monitor, and the main window starts a new one.
    if (m_endpoint)
        m_endpoint->close();
    m_oPOP.reset();
    m_oQueue.Clear();
    m_response.close();
    m_main.close();
    m_unloaded = true;
    Q_EMIT unloaded();
}
