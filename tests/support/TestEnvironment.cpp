/*
 * Gives each test a fresh state through a googletest listener: at the start it makes the home
 * folder held in g_home and sets the process-wide overrides, at the end it resets them and removes
 * the folder. The path helpers read g_home, so they are of use only while a test runs. The scoped
 * classes change process-wide state on top of this, and their destructors undo it before the
 * listener's end step when they live inside a test.
 */
#include "support/TestEnvironment.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/ShellOpen.h"
#include "platform/Twips.h"
#include "platform/net/FtpTlsServers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

std::unique_ptr<QTemporaryDir> g_home;

// Records a failure but still returns, so that the code that asked can run on to its end. The
// answer is the one that backs out where the button set has one: No for yes/no, Abort for
// abort/retry/ignore, Cancel for the sets that fall to the default. An input box gets an invalid
// QVariant.
QVariant unexpectedBox(const MessageBox::Request &r)
{
    ADD_FAILURE() << "Unexpected " << (r.kind == MessageBox::Request::Input ? "input box" : "message box")
                  << " \"" << r.title.toStdString() << "\": " << r.text.toStdString();
    if (r.kind == MessageBox::Request::Input)
        return QVariant();
    switch (r.style & 0x7) {
    case MessageBox::OKOnly: return MessageBox::OK;
    case MessageBox::AbortRetryIgnore: return MessageBox::Abort;
    case MessageBox::YesNo: return MessageBox::No;
    default: return MessageBox::Cancel;
    }
}

class Listener : public ::testing::EmptyTestEventListener
{
    // Called before googletest constructs the test's fixture, so constructors and SetUp() can
    // already use home().
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_home = std::make_unique<QTemporaryDir>();
        const QString home = g_home->path();
        qputenv("BREVANT_HOME", home.toLocal8Bit());
        QDir().mkpath(home + "/program");
        Folders::overrideProgramFolder(home + "/program");
        MessageBox::setAnswerer(unexpectedBox);
        Twips::overrideDpi(96);
        Clock::install(nullptr);
        // Nothing a test does may start a browser or mail program on the machine.
        ShellOpen::setOpener([](const QUrl &) { return true; });
        // Each test is a run of the program of its own: no FTP server is known to take TLS,
        // also where a server of an earlier test had the same port.
        FtpTlsServers::forget();
    }

    // Called after the fixture is destroyed, so files it held open are closed before the folder
    // goes.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        MessageBox::setAnswerer(unexpectedBox);
        Clock::install(nullptr);
        Folders::overrideProgramFolder(QString());
        // OnTestStart() sets no resource folder, so an override that a test made has to be ended
        // here.
        Folders::overrideResourceFolder(QString());
        g_home.reset();
        qunsetenv("BREVANT_HOME");
    }
};

}

namespace TestEnvironment {

void prepareProcess()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false;qt.qpa.*=false");
}

void install()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

QString home()
{
    return g_home ? Folders::withSlash(g_home->path()) : QString();
}

QString programFolder()
{
    return home() + "program/";
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int fileMode(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask keeps the set-user-ID, set-group-ID and sticky bits too: a sticky folder open to
    // all gives 01777, not 0777.
    return int(st.st_mode & 07777);
}

QStringList openToOthers(const QString &root)
{
    QStringList open;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Any group or other bit counts: 0640 leaves 040 and is listed, 0600 leaves 0. A symbolic
        // link is judged by its own mode, which is 0777 on Linux, and an entry gone since the
        // listing gives -1, which has all bits set; both are listed.
        if (fileMode(path) & 077)
            open << QDir(root).relativeFilePath(path);
    }
    open.sort();
    return open;
}

}

ScopedEnvironment::ScopedEnvironment(Values values)
{
    for (const auto &[name, value] : values) {
        Saved saved{name, std::nullopt};
        // A variable that is set but empty must come back as empty, not as unset, so the two cases
        // are told apart here.
        if (qEnvironmentVariableIsSet(name))
            saved.value = qgetenv(name);
        m_saved.push_back(saved);
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Undone in reverse, so a name given twice ends at its first saved value: the second entry
    // saved only what the first had set.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->value)
            qputenv(it->name.constData(), *it->value);
        else
            qunsetenv(it->name.constData());
    }
}

// umask() can be read only by setting it, and the same call that sets the new mask returns the old
// one.
ScopedUmask::ScopedUmask(unsigned mask) : m_before(::umask(mode_t(mask))) {}

ScopedUmask::~ScopedUmask()
{
    ::umask(mode_t(m_before));
}

ScopedAnswers::ScopedAnswers()
{
    MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
}

// Delegating installs the answerer first; the expectations are filled in afterwards, before any
// box of the test can come up.
ScopedAnswers::ScopedAnswers(std::vector<Expect> expected) : ScopedAnswers()
{
    m_expected = std::move(expected);
}

ScopedAnswers::~ScopedAnswers()
{
    for (const Expect &e : m_expected)
        ADD_FAILURE() << "Expected box never shown: " << e.textContains.toStdString();
    // Puts back the failing answerer, not the one before this object, so an enclosing
    // ScopedAnswers gets no more boxes.
    MessageBox::setAnswerer(unexpectedBox);
}

void ScopedAnswers::expect(const QString &textContains, const QVariant &answer)
{
    m_expected.push_back({textContains, answer});
}

void ScopedAnswers::answerAll(const QVariant &answer)
{
    m_answerAll = true;
    m_allAnswer = answer;
}

// Expectations come first, then the answer for all, then failure. With one expectation and
// answerAll() both set, the first box takes the expectation and the later ones the common answer.
QVariant ScopedAnswers::answer(const MessageBox::Request &r)
{
    m_seen.push_back(r);
    if (!m_expected.empty()) {
        const Expect e = m_expected.front();
        // Used up even when the text does not match, so one wrong box fails once and the next box
        // meets the next expectation.
        m_expected.erase(m_expected.begin());
        EXPECT_TRUE(r.text.contains(e.textContains) || r.title.contains(e.textContains))
            << "Box \"" << r.text.toStdString() << "\" where one with \"" << e.textContains.toStdString()
            << "\" was expected";
        return e.answer;
    }
    if (m_answerAll)
        return m_allAnswer;
    return unexpectedBox(r);
}
