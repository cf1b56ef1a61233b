// bench_clicks: the waits of the everyday clicks in the main window (see README.md).
//
//     build/bin/bench_clicks [runs=3] [wait ...]
//
// Each run is a fresh program: this benchmark starts itself once per run and wait, and that
// process makes a temporary BREVANT_HOME with the data folder the set-up step makes (the sample
// newsletter, its issue and mailing list), loads the real main window offscreen as the program's
// main() does, gives the user a second to take it in and clicks as a user does. It prints how long the user waits, in milliseconds, from the click until:
//
//   getmail      Get New Mail of an IMAP list with 2 replies waiting in a local Dovecot, until
//                the New Mail view lists them (the monitor Brevwatch fetches them and reports
//                back);
//   getmail-pop  the same for a list read over POP3;
//   process      Process Mail of an IMAP list with 2 new replies stored, until the New Mail view
//                is empty again;
//   process-pop  the same for a list read over POP3 (the monitor logs in to it first);
//   article      Add an Article on the issue's content page ("Enter New"), until the editor has
//                the focus in its title box and a typed key is in it;
//   preview      the issue's Preview tab, the first web preview of the program, until the page
//                has loaded;
//   publish      Publish Now of the issue to a list of 5 members, pacing off, until Brevsend
//                has ended and the SMTP server took the 5 messages.
//
// The waits are run in turn, each `runs` times, and min/median/max are printed per wait. The
// windows are offscreen; BENCH_CLICKS_PLATFORM=xcb with a DISPLAY shows them on an X server.

#include "BenchPostfix.h"

#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "main/replies/ReplyGrid.h"
#include "main/render/PreviewBrowser.h"
#include "main/shell/frmBrevant.h"
#include "platform/MessageBox.h"
#include "platform/WebEngineSandbox.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_Window.h"
#include "support/Servers.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QStringList kWaits = {QStringLiteral("getmail"), QStringLiteral("getmail-pop"), QStringLiteral("process"),
                            QStringLiteral("process-pop"), QStringLiteral("article"), QStringLiteral("preview"),
                            QStringLiteral("publish")};

// A run that cannot go on: thrown, so that the servers of the run are stopped on the way out.
struct Failed {
    QString why;
};

[[noreturn]] void fail(const QString &why)
{
    throw Failed{why};
}

// Lets the program work until the condition holds; false after the time-out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

template <typename T = QWidget>
T *child(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        fail(QStringLiteral("no control %1").arg(QLatin1String(name)));
    return found;
}

// The main window on a fresh data folder, as the program starts it.
class Program
{
public:
    Program()
    {
        modSetup::PrepareDataFolder();
        w = new frmBrevant;
        if (w->Form_Load() != frmBrevant::StartResult::Running)
            fail(QStringLiteral("the main window did not start"));
        if (!QTest::qWaitForWindowExposed(w))
            fail(QStringLiteral("the main window was not shown"));
        // As the program's main() does once the window is up.
        QTimer::singleShot(500, [] { PreviewBrowser::PrepareEngine(); });
        // The user takes in the window for a second before the first click.
        QTest::qWait(1000);
    }

    static Db db() { return modBrevant::m_oMainDatabase; }

    // Selects the node and shows its pane, as a click on it does.
    void open(const QString &key)
    {
        QTreeWidgetItem *n = w->node(key);
        if (!n)
            fail(QStringLiteral("no node %1").arg(key));
        w->TreeView1()->setCurrentItem(n);
        w->TreeView1_NodeClick(n);
        QCoreApplication::processEvents();
    }

    qint32 sampleIssue() const
    {
        return db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    }

    frmBrevant *w = nullptr;
};

// Answers the boxes the clicks bring up as the user does.
void answerBoxes()
{
    MessageBox::setAnswerer([](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom) {
            if (r.formName == QLatin1String("frmEmail"))
                return QStringLiteral("proof@example.org");
            if (r.formName == QLatin1String("frmDontShow"))
                return 0; // "Enter New", "Yes, continue"
        }
        std::fprintf(stderr, "  box: %s | %s\n", qPrintable(r.title), qPrintable(r.text.left(200)));
        if (r.kind == MessageBox::Request::Message)
            return (r.style & 7) == MessageBox::YesNo || (r.style & 7) == MessageBox::YesNoCancel ? int(MessageBox::No)
                                                                                                  : int(MessageBox::OK);
        return {};
    });
}

QByteArray reply(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "From: Reader " + n + " <reader" + n + "@example.net>\r\nTo: news@example.org\r\nSubject: subscribe\r\n"
           "Date: Tue, 1 Dec 2026 08:00:0" + n + " +0000\r\nMessage-ID: <" + n + "@example.net>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease add me.\r\n";
}

// The sample list (id 1) reads its replies from the sending account.
void monitorList(frmBrevant *w, const std::function<void(clsSettings &)> &more = {})
{
    clsSettings s;
    s.setWorkingFolder(w->m_sWorkingFolder);
    s.setMailingListID(1);
    s.m_lSubscriptionUseBVN = 1;
    if (more)
        more(s);
    s.SaveMailingList();
    w->m_lMailingListID = 0; // loads afresh
}

int rows(const QAbstractItemView *view)
{
    return view->model() ? view->model()->rowCount() : -1;
}

qint64 getMail(bool imap)
{
    DovecotServer dovecot;
    dovecot.addMessage(reply(1));
    dovecot.addMessage(reply(2));
    if (!dovecot.start())
        fail(QStringLiteral("dovecot: ") + dovecot.errorString());
    Program p;
    monitorList(p.w, [&](clsSettings &s) {
        s.m_lSendingIMAP = imap ? 1 : 0;
        s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(imap ? dovecot.imapPort() : dovecot.pop3Port());
        s.m_sSendingLoginName = dovecot.user();
        s.m_sSendingPassword = dovecot.password();
    });
    answerBoxes();
    p.open(QStringLiteral("!mailinglist1"));
    auto *grid = child<ReplyGrid>(p.w, "ssgNewMail");
    QElapsedTimer t;
    t.start();
    child<QAbstractButton>(p.w, "cmdGetNewMail")->click();
    if (!waitUntil([&] { return rows(grid) == 2; }))
        fail(QStringLiteral("the New Mail view shows %1 replies, not 2").arg(rows(grid)));
    return t.elapsed();
}

qint64 process(bool imap)
{
    // A list read over POP3 logs in to its mailbox before its replies are processed.
    DovecotServer dovecot;
    if (!imap && !dovecot.start())
        fail(QStringLiteral("dovecot: ") + dovecot.errorString());
    Program p;
    monitorList(p.w, [&](clsSettings &s) {
        s.m_lSendingIMAP = imap ? 1 : 0;
        s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(imap ? 1 : dovecot.pop3Port());
        s.m_sSendingLoginName = dovecot.user();
        s.m_sSendingPassword = dovecot.password();
    });
    for (int i = 1; i <= 2; ++i)
        modBrevant::m_oResponseDatabase.add(
            QStringLiteral("Activity"),
            {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("EmailTypeID"), 3}, {QStringLiteral("Processed"), 0},
             {QStringLiteral("Received"), QStringLiteral("2026-12-01 08:00:0%1").arg(i)},
             {QStringLiteral("From"), QStringLiteral("reader%1@example.net").arg(i)},
             {QStringLiteral("RecognizedEmail"), QStringLiteral("reader%1@example.net").arg(i)},
             {QStringLiteral("EmailCollection"), QStringLiteral("reader%1@example.net").arg(i)},
             {QStringLiteral("Subject"), QStringLiteral("subscribe")}, {QStringLiteral("SendResponse"), 0}});
    answerBoxes();
    p.open(QStringLiteral("!mailinglist1"));
    child<MyTab>(p.w, "tabMailingList")->setActiveTab(2);
    auto *grid = child<ReplyGrid>(p.w, "ssgNewMail");
    if (!waitUntil([&] { return rows(grid) == 2; }, 5000))
        fail(QStringLiteral("the New Mail view shows %1 replies before, not 2").arg(rows(grid)));
    QElapsedTimer t;
    t.start();
    child<QAbstractButton>(p.w, "cmdProcess")->click();
    if (!waitUntil([&] { return rows(grid) == 0; }))
        fail(QStringLiteral("the New Mail view still shows %1 replies").arg(rows(grid)));
    return t.elapsed();
}

qint64 article()
{
    Program p;
    p.open(QStringLiteral("!issue%1").arg(p.sampleIssue()));
    child<MyTab>(p.w, "tabIssue")->setActiveTab(1);
    QElapsedTimer t;
    qint64 took = -1;
    QString failure;
    // The editor runs its own modal loop as the user meets it: the answerer is off while it is
    // open, and a timer inside that loop looks for it, types and closes it.
    QWidget *editor = nullptr;
    const auto editorOpen = [&]() -> QWidget * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmNewContent") && top->isVisible())
                return top;
        return nullptr;
    };
    // A new article starts in its title box; the key must land in the box that has the focus.
    const auto focusedInput = [&]() -> QWidget * {
        QWidget *focus = QApplication::focusWidget();
        const bool input = qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus);
        return input && editor && editor->isAncestorOf(focus) && focus->isVisible() ? focus : nullptr;
    };
    const auto typed = [&] {
        QWidget *focus = focusedInput();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            return line->text().contains(QLatin1Char('q'));
        if (auto *edit = qobject_cast<QTextEdit *>(focus))
            return edit->toPlainText().contains(QLatin1Char('q'));
        return false;
    };
    enum { Opening, Typing, Done } stage = Opening;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stage == Opening) {
            if (!(editor = editorOpen()) || !focusedInput())
                return;
            QTest::keyClick(focusedInput(), Qt::Key_Q);
            stage = Typing;
        }
        if (stage == Typing && typed()) {
            took = t.elapsed();
            stage = Done;
            poll.stop();
            answerBoxes(); // "save the changes?" is answered No
            child<QAbstractButton>(editor, "cmdCancel")->click();
        } else if (t.elapsed() > 30000) {
            failure = QStringLiteral("the editor did not take a key in 30 s");
            poll.stop();
            if (editor)
                editor->close();
        }
    });
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.formName == QLatin1String("frmDontShow") && r.title == QLatin1String("New or Existing Content")) {
            QTimer *timer = &poll; // this answerer goes with the next line: nothing of it is used after
            MessageBox::setAnswerer({});
            timer->start();
            return 0; // "Enter New"
        }
        failure = QStringLiteral("a box came before the editor: ") + r.title + QStringLiteral(" | ") + r.text;
        return {};
    });
    t.start();
    child<QAbstractButton>(p.w, "cmdAddArticle")->click();
    if (!failure.isEmpty())
        fail(failure);
    if (took < 0)
        fail(QStringLiteral("the editor did not open"));
    return took;
}

qint64 preview()
{
    Program p;
    answerBoxes();
    p.open(QStringLiteral("!issue%1").arg(p.sampleIssue()));
    auto *browser = child<PreviewBrowser>(p.w, "webPreviewHTML");
    bool loaded = false;
    QUrl loadedUrl;
    // A page the preview cannot show it says so (its page process ended, or the load did not
    // finish in the preview's patience): the run reports that instead of waiting on.
    QString failure;
    QObject::connect(browser, &PreviewBrowser::LoadFailed, [&](const QString &why) { failure = why; });
    QElapsedTimer t;
    t.start();
    child<MyTab>(p.w, "tabIssue")->setActiveTab(2);
    // The page is the issue's e-mail page the tab has just written into Preview.
    const QUrl page = browser->LocationURL();
    if (!page.toLocalFile().contains(QLatin1String("_email_")))
        fail(QStringLiteral("the preview shows %1, not the issue").arg(page.toString()));
    QWebEngineView *view = nullptr;
    if (!waitUntil([&] { return (view = browser->findChild<QWebEngineView *>()) != nullptr; }))
        fail(QStringLiteral("the preview made no browser view"));
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (ok && view->url() == page)
            loaded = true;
        loadedUrl = view->url();
    });
    if (!waitUntil([&] { return loaded || !failure.isEmpty(); }))
        fail(QStringLiteral("the preview did not load %1 (last %2)").arg(page.toString(), loadedUrl.toString()));
    if (!loaded)
        fail(QStringLiteral("the preview could not load %1 after %2 ms: %3").arg(page.toString()).arg(t.elapsed()).arg(failure));
    return t.elapsed();
}

// Whether a program of that name runs on this benchmark's BREVANT_HOME.
bool running(const QString &program)
{
    const QByteArray home = "BREVANT_HOME=" + qgetenv("BREVANT_HOME") + '\0';
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (!pid.at(0).isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != program.toLatin1())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            continue; // ended, not yet reaped
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && ('\0' + environ.readAll()).contains('\0' + home))
            return true;
    }
    return false;
}

qint64 publish()
{
    QTemporaryDir serverDir;
    const QString record = serverDir.path() + QStringLiteral("/record.txt");
    const int port = BenchPostfix::freePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(BVN_BENCH_DIR "/recording_smtp.py"), QString::number(port), record});
    if (!server.waitForStarted() || !BenchPostfix::waitForPort(port))
        fail(QStringLiteral("the recording SMTP server did not start (python3-aiosmtpd)"));
    const auto received = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    };

    Program p;
    const qint32 issue = p.sampleIssue();
    Db db = Program::db();
    db.exec(QStringLiteral("INSERT INTO MailingList (MailingListName) VALUES ('Garden Club')"));
    const qint32 list = db.scalar(QStringLiteral("SELECT MAX(MailingListID) FROM MailingList")).toInt();
    for (int i = 1; i <= 5; ++i)
        db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list},
                                          {QStringLiteral("Email"), QStringLiteral("member%1@example.org").arg(i)},
                                          {QStringLiteral("FirstName"), QStringLiteral("Member%1").arg(i)},
                                          {QStringLiteral("_Status"), 0}});
    db.exec(QStringLiteral("UPDATE Issue SET Unsent = -1, SubjectLine = 'Spring news' WHERE IssueID = ?"), {issue});
    {
        clsSettings s;
        s.setWorkingFolder(p.w->m_sWorkingFolder);
        s.setMailingListID(list);
        s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
        s.m_lSendingSMTPPort = port;
        s.m_sSendingLoginName = QStringLiteral("news");
        s.m_sSendingEmail = QStringLiteral("news@example.org");
        s.m_sSendingEmailPreview = QStringLiteral("proof@example.org");
        s.m_lSendingSeconds = 0; // pacing off
        s.m_lSendingBatchNumber = 0;
        s.SaveMailingList();
    }
    answerBoxes();
    p.w->LoadPublications();
    p.w->LoadMailingLists();
    p.open(QStringLiteral("!issue%1").arg(issue));
    child<MyTab>(p.w, "tabIssue")->setActiveTab(3);
    child<QCheckBox>(p.w, "chkEmailIssue")->setChecked(true);
    auto *lists = child<QComboBox>(p.w, "cboPublishMailingList");
    lists->setCurrentIndex(lists->findData(list));
    auto *group = child<QComboBox>(p.w, "cboPublishGroup");
    group->setCurrentIndex(std::max(0, group->findText(QStringLiteral("All Members"))));
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    child<QAbstractButton>(p.w, "cmdPublish")->click();
    if (!waitUntil([&] { return received() >= 5; }))
        fail(QStringLiteral("the server took %1 messages, not 5").arg(received()));
    if (!waitUntil([&] { return !running(QStringLiteral("Brevsend")); }))
        fail(QStringLiteral("Brevsend did not end"));
    const qint64 took = t.elapsed();
    if (received() != 5)
        fail(QStringLiteral("the server took %1 messages, not 5").arg(received()));
    server.kill();
    server.waitForFinished();
    return took;
}

// One run of one wait in this process; prints "ms N".
int runOne(int argc, char *argv[], const QString &wait)
{
    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("BENCH_CLICKS_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", qgetenv("BENCH_CLICKS_PLATFORM"));
    // A box of Brevsend's, which nobody could answer offscreen, is noted and given its default.
    const QString boxes = home.path() + QStringLiteral("/sender-boxes.txt");
    qputenv("BREVANT_BOX_LOG", boxes.toLocal8Bit());
    WebEngineSandbox::prepare();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevant"));
    QApplication::setQuitOnLastWindowClosed(false);
    modExtLib::InstallDialogFrames();
    frmBrevant::setEndHook([](int) {});
    answerBoxes(); // the first start asks for the address of proof copies
    qint64 ms = -1;
    int code = 0;
    try {
        if (wait == QLatin1String("getmail") || wait == QLatin1String("getmail-pop"))
            ms = getMail(wait == QLatin1String("getmail"));
        else if (wait == QLatin1String("process") || wait == QLatin1String("process-pop"))
            ms = process(wait == QLatin1String("process"));
        else if (wait == QLatin1String("article"))
            ms = article();
        else if (wait == QLatin1String("preview"))
            ms = preview();
        else if (wait == QLatin1String("publish"))
            ms = publish();
        else
            fail(QStringLiteral("no wait named %1").arg(wait));
        std::printf("ms %lld\n", static_cast<long long>(ms));
    } catch (const Failed &f) {
        std::fprintf(stderr, "bench_clicks: %s\n", qPrintable(f.why));
        code = 2;
    }
    QFile senderBoxes(boxes);
    if (senderBoxes.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "  Brevsend's boxes: %s\n", senderBoxes.readAll().constData());
    std::fflush(stdout);
    std::fflush(stderr);
    // The monitor ends by itself once it has reported; its data folder goes after it.
    waitUntil([] { return !running(QStringLiteral("Brevwatch")) && !running(QStringLiteral("Brevsend")); }, 15000);
    home.remove();
    // The main window's shut-down is no part of the benchmark.
    ::_exit(code);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

}

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--one") == 0)
        return runOne(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    int runs = 3;
    QStringList waits;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number)
            runs = std::max(1, n);
        else
            waits << QString::fromLocal8Bit(argv[i]);
    }
    if (waits.isEmpty())
        waits = kWaits;
    std::printf("everyday clicks, %d runs each, a fresh program per run (load %s)\n", runs, qPrintable(loadAverage()));
    std::printf("  %-12s %8s %8s %8s   runs (ms)\n", "wait", "min", "median", "max");
    int failed = 0;
    for (const QString &wait : std::as_const(waits)) {
        QList<qint64> times;
        for (int i = 0; i < runs; ++i) {
            QProcess one;
            one.setProcessChannelMode(QProcess::SeparateChannels);
            one.setReadChannel(QProcess::StandardOutput);
            one.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), wait});
            one.waitForFinished(300000);
            const QString err = QString::fromLocal8Bit(one.readAllStandardError());
            const QString out = QString::fromLocal8Bit(one.readAllStandardOutput());
            const int at = out.lastIndexOf(QLatin1String("ms "));
            if (one.exitCode() != 0 || at < 0) {
                std::fprintf(stderr, "%s run %d failed:\n%s\n", qPrintable(wait), i + 1, qPrintable(err.right(2000)));
                ++failed;
                continue;
            }
            times << out.mid(at + 3).trimmed().toLongLong();
        }
        if (times.isEmpty()) {
            std::printf("  %-12s failed\n", qPrintable(wait));
            continue;
        }
        QList<qint64> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        QStringList each;
        for (qint64 ms : std::as_const(times))
            each << QString::number(ms);
        std::printf("  %-12s %8lld %8lld %8lld   %s\n", qPrintable(wait), static_cast<long long>(sorted.first()),
                    static_cast<long long>(sorted.at(sorted.size() / 2)), static_cast<long long>(sorted.last()),
                    qPrintable(each.join(QLatin1Char(' '))));
        std::fflush(stdout);
    }
    std::printf("load afterwards %s\n", qPrintable(loadAverage()));
    return failed == 0 ? 0 : 1;
}
