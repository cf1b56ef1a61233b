// The content editor's two long jobs: the spell check of a long text and the save of a long
// article.
//
//     build/bin/bench_editor [words=100000] [runs=3]
//
// Spell check: a text of that many words in paragraphs of 100, every twentieth word misspelt
// (a different misspelling each time), checked through the editor's SpellCheck with every
// dialog answered "Ignore" (so the checker asks about each misspelt word once), next to
// `hunspell -l -d en_US` listing the misspelt words of the same text written to a file (Debian
// package hunspell). Best of the runs; the ratio is ours over hunspell's (aim: within 1.5x).
//
// Save: an article of about 1 MB of RTF with 100 tables and 200 pictures of the picture
// library (whose Cache table holds 10,000 pictures), opened in the editor and saved with Save
// and Close as a new article of an issue. Prints, best of the runs, the plain-text, HTML and
// RTF exports, the HTML clean-up, and the whole save with its rows written.

#include "BenchRtf.h"

#include "main/editor/frmNewContent.h"
#include "main/editor/modBrevant_CleanEditorHTML.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/SpellChecker.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// Words the en_US dictionary knows.
const char *const Vocabulary[] = {
    "the",     "quick",   "brown",    "fox",      "jumps",   "over",     "lazy",     "dog",     "river",    "bank",
    "market",  "summer",  "winter",   "garden",   "meeting", "members",  "church",   "school",  "library",  "friends",
    "family",  "weekend", "evening",  "morning",  "news",    "letter",   "children", "parents", "teachers", "music",
    "concert", "dinner",  "lunch",    "coffee",   "bread",   "village",  "town",     "city",    "country",  "road",
    "bridge",  "walk",    "holiday",  "birthday", "party",   "welcome",  "thanks",   "happy",   "busy",     "quiet",
    "report",  "project", "volunteer", "program", "schedule", "question", "answer",  "history", "future",   "present",
    "and",     "with",    "from",     "about",    "after",   "before",   "under",    "between", "around",   "through",
};

// Builds the text as one string and leaves the number of misspelt words in *misspelt, so that the
// report can print it beside what the two checkers found. With words = 100000 that count is 5000,
// and with 250 it is 12, since word 250 falls short of the next multiple of 20.
QString makeText(int words, int *misspelt)
{
    const int vocabulary = int(std::size(Vocabulary));
    QString text;
    text.reserve(words * 8);
    *misspelt = 0;
    for (int i = 1; i <= words; ++i) {
        if (i % 20 == 0) {
            // Each misspelling its own, so that every one is met (and asked about) once.
            ++*misspelt;
            text += QStringLiteral("wrdx") + QString::number(*misspelt, 26).replace(QRegularExpression(QStringLiteral("[0-9]")), QStringLiteral("q"));
        } else {
            text += QLatin1String(Vocabulary[(i * 7) % vocabulary]);
        }
        // Word 100 is followed by a line break, which setPlainText turns into a new paragraph. 100
        // is also a multiple of 20, so a full paragraph ends in a misspelt word.
        text += i % 100 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

// Appends whole paragraphs until the text has reached the wanted size, so the result runs somewhat
// past bytes and is not cut inside a group. The closing brace comes after the loop and ends the
// group opened in the header.
QByteArray makeArticle(qint64 bytes)
{
    // Colour 0 is the empty entry before the first semicolon, so \cf3 in the links below picks the
    // third named colour, the blue one.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue204;}"
                     "\\paperw12240\\margl0\\margt0\\margr0\\margb0\\pard\n";
    const QByteArray sentence = "The quick brown fox jumps over the lazy dog near the caf\\'e9 on the river bank, "
                                "and the price was \\'80 12, says \\u937?\\u20013?. ";
    int paragraph = 0;
    // Spaces the tables evenly by size. For 1000000 bytes the step is 9900, so the first table is
    // due at 9900 and the hundredth at 990000, just before the loop ends. Dividing by 101 and not
    // 100 leaves that last stretch free; the lower limit of 1 keeps the step above zero for tiny
    // sizes.
    const qint64 every = std::max<qint64>(1, bytes / 101);
    qint64 nextTable = every;
    int tables = 0;
    while (rtf.size() < bytes) {
        ++paragraph;
        rtf += "\\pard\\plain\\f0\\fs20 ";
        AppendSampleSentences(rtf, sentence);
        rtf += "See {\\field{\\*\\fldinst HYPERLINK \"http://example.org/articles/" + QByteArray::number(paragraph) +
               "\"}{\\fldrslt {\\ul\\cf3 article " + QByteArray::number(paragraph) + "}}} for more.\\par\n";
        // At most one table follows a paragraph. The threshold moves on by a fixed step and not
        // from the current size, so a long paragraph or table doesn't push the later ones back.
        if (rtf.size() >= nextTable && tables < 100) {
            ++tables;
            nextTable += every;
            AppendSampleTable(rtf, tables);
        }
    }
    rtf += "}";
    return rtf;
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Times the editor first and hunspell second on the same string, keeping the shortest time of
// each. Needs the main database open and the data folder in place, and leaves its answerer
// installed when it returns.
void spellCheck(int words, int runs, const QString &folder)
{
    int misspelt = 0;
    const QString text = makeText(words, &misspelt);
    int asked = 0;
    // The lambda refers to the local variable asked, so it must not be called once this function
    // has returned; save() puts its own answerer in place before it opens a window.
    MessageBox::setAnswerer([&asked](const MessageBox::Request &r) -> QVariant {
        if (auto *d = qobject_cast<SpellCheckDialog *>(r.extra.value<QObject *>())) {
            ++asked;
            d->cmdIgnore->click();
            return {};
        }
        // A box that isn't the spell check dialog is shown on stderr and answered OK, so the run
        // goes on without a user and isn't counted in asked.
        std::fprintf(stderr, "box: %s %s\n", qPrintable(r.title), qPrintable(r.text));
        return QVariant(int(MessageBox::OK));
    });
    // Held at 0 during the runs here and written as 1 at the end, whatever it was before, so
    // save() runs with it at 1.
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 0, 4);

    double ours = 1e300;
    int lastAsked = 0;
    for (int run = 0; run < runs; ++run) {
        // A new window for each run, with the text loaded before the timer starts, so neither
        // opening the window nor filling it is part of the figure.
        frmNewContent w;
        w.setWorkingFolder(folder);
        w.show();
        w.TXTextControl1->document()->setPlainText(text);
        // Set back for each run, so lastAsked is the count of the last run and not a sum over all
        // of them.
        asked = 0;
        QElapsedTimer t;
        t.start();
        w.SpellCheck(0);
        ours = std::min(ours, seconds(t));
        lastAsked = asked;
        w.cmdCancel->click();
    }

    const QString file = folder + QStringLiteral("words.txt");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text.toUtf8());
    out.close();
    const QString hunspell = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    // A negative value means hunspell wasn't found, and the report below tests for that. Once it
    // is found, the start value becomes 1e300 so that the first run replaces it.
    double peer = -1;
    int listed = 0;
    if (!hunspell.isEmpty()) {
        peer = 1e300;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            // The timer starts before the process does, so hunspell's figure includes its start-up
            // and the reading of its output.
            t.start();
            QProcess p;
            p.start(hunspell, {QStringLiteral("-l"), QStringLiteral("-d"), QStringLiteral("en_US"), file});
            // -1 waits without a time limit; the default limit could end the wait on a long text
            // and give a time that is too short.
            p.waitForFinished(-1);
            // With -l hunspell writes one word to a line, so the line breaks give the number of
            // words listed.
            listed = int(p.readAllStandardOutput().count('\n'));
            peer = std::min(peer, seconds(t));
        }
    }

    std::printf("spell check: %d words, %d misspelt, best of %d runs\n", words, misspelt, runs);
    std::printf("  editor's SpellCheck, each word ignored  %8.3f s   %d asked\n", ours, lastAsked);
    if (peer >= 0) {
        std::printf("  hunspell -l -d en_US                    %8.3f s   %d listed\n", peer, listed);
        std::printf("  ratio                                   %8.2f  (aim: 1.50 or less)\n", ours / peer);
    std::fflush(stdout);
    } else {
        std::printf("  hunspell is not installed (scripts/setup.sh installs it)\n");
    }
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 1, 4);
}

// Fills the picture library once, then for each run opens a fresh window on the same article,
// times the exports one by one and last the save itself. The runs all add their article to the
// same issue.
void save(int runs, const QString &folder)
{
    // No box is expected here, so one that appears is printed and answered Abort.
    MessageBox::setAnswerer([](const MessageBox::Request &r) {
        std::fprintf(stderr, "box: %s %s\n", qPrintable(r.title), qPrintable(r.text));
        return QVariant(int(MessageBox::Abort));
    });
    const Db db = modBrevant::m_oMainDatabase;
    // The picture library: 10,000 pictures, 200 of them in the article.
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList inArticle;
    QDir(folder).mkpath(QStringLiteral("Cache"));
    {
        // One transaction around all 10000 rows spares a commit for each row. It is committed and
        // its block left before the first window opens.
        Db::Transaction t(db);
        Db::Adder cache(db, QStringLiteral("Cache"),
                        {QStringLiteral("CacheName"), QStringLiteral("CacheType"), QStringLiteral("Link"),
                         QStringLiteral("PublishLocation"), QStringLiteral("PublishName")});
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("picture%1.png").arg(i, 5, 10, QLatin1Char('0'));
            // Every third picture carries a link, with an ampersand in its address. Of the 200 in
            // the article those are the multiples of 150, from 0 to 9900, which makes 67.
            cache.add({name, 1, i % 3 == 0 ? QStringLiteral("http://example.org/go?id=%1&from=news").arg(i) : QString(),
                       QStringLiteral("http://example.org/images"), name});
            // Pictures 0, 50, 100 up to 9950 get a file on disk and a place in the article, 200 in
            // all; the other rows have no file.
            if (i % 50 == 0) {
                picture.save(folder + QStringLiteral("Cache/") + name);
                inArticle << folder + QStringLiteral("Cache/") + name;
            }
        }
        t.commit();
    }
    const qint64 issue = db.add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QStringLiteral("Bench")}});
    const QByteArray article = makeArticle(1000000);

    double text = 1e300, html = 1e300, clean = 1e300, rtf = 1e300, whole = 1e300;
    qint64 htmlBytes = 0, cleanBytes = 0, rtfBytes = 0;
    for (int run = 0; run < runs; ++run) {
        frmNewContent w;
        w.setWorkingFolder(folder);
        w.IssueID = qint32(issue);
        w.ContentArea = QStringLiteral("(default)");
        w.ArticleEntry = 1;
        w.MyCaption = QStringLiteral("New Article");
        w.RTF = Codec1252::toUnicode(article);
        w.show();
        RichTextControl *rtc = w.TXTextControl1;
        // The pictures spread over the text, each at the start of a paragraph.
        const int length = int(rtc->text().size());
        for (int i = 0; i < inArticle.size(); ++i) {
            QTextCursor c(rtc->document());
            // Spreads the pictures by their share of the length: with 900000 characters, picture
            // 100 of 200 aims at 450000 and then moves back to the start of that paragraph. Two
            // that land in the same paragraph both go to its start. The product is worked out in
            // 64 bits, as it could outgrow an int in a very long text.
            c.setPosition(std::min(length - 1, int(qint64(length) * i / inArticle.size())));
            c.movePosition(QTextCursor::StartOfBlock);
            rtc->setSelStart(c.position());
            rtc->insertPicture(inArticle[i]);
        }
        w.txtTitle->setText(QStringLiteral("A long article"));

        QElapsedTimer t;
        t.start();
        // The clean-up below is given this text with CR LF line ends, so the conversion is counted
        // in the plain-text figure.
        const QString plain = rtc->text().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        text = std::min(text, seconds(t));
        t.restart();
        const QString exported = QString::fromUtf8(rtc->html());
        html = std::min(html, seconds(t));
        t.restart();
        const QString cleaned = modBrevant::CleanEditorHTML(exported, plain, false, false, 0xFF0000, -1);
        clean = std::min(clean, seconds(t));
        t.restart();
        const QByteArray rtfOut = rtc->rtf();
        rtf = std::min(rtf, seconds(t));
        // The first two sizes are of QStrings and count UTF-16 units, while the RTF is a
        // QByteArray and counts bytes; hence the different words in the report.
        htmlBytes = exported.size();
        cleanBytes = cleaned.size();
        rtfBytes = rtfOut.size();

        t.restart();
        // click() runs the button's handler before it returns, so the time read next covers the
        // whole save. The exports timed above are not part of it.
        w.cmdOK->click();
        whole = std::min(whole, seconds(t));
        if (!w.OK || w.IssueContentID <= 0)
            std::fprintf(stderr, "the article was not saved\n");
        // Counts the library pictures whose src became PublishLocation plus the file name. The
        // link addresses begin with /go and don't match. A shortfall is reported on stderr but
        // changes neither the timings nor the exit code.
        const int published = int(w.HTML.count(QLatin1String("src=\"http://example.org/images/picture")));
        if (published != inArticle.size())
            std::fprintf(stderr, "%d of %d library pictures at their published address\n", published,
                         int(inArticle.size()));
    }
    std::printf("save: a %d-byte RTF article, 100 tables, %d library pictures of 10000, best of %d runs\n",
                int(article.size()), int(inArticle.size()), runs);
    std::printf("  plain-text export                      %8.3f s\n", text);
    std::printf("  HTML export                            %8.3f s   %lld characters\n", html, (long long)htmlBytes);
    std::printf("  HTML clean-up                          %8.3f s   %lld characters\n", clean, (long long)cleanBytes);
    std::printf("  RTF export                             %8.3f s   %lld bytes\n", rtf, (long long)rtfBytes);
    std::printf("  Save and Close, rows written           %8.3f s\n", whole);
}

}

int main(int argc, char **argv)
{
    // Has to be set before QApplication is made, which reads it then. A platform already chosen in
    // the environment is kept, so the windows can be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application and so destroyed after it: the temporary folder goes when
    // the program no longer needs it.
    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // atoi gives 0 for text that isn't a number, which becomes 100 words here. Below, the least
    // number of runs is 1, as with none the best times would stay at 1e300.
    const int words = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    // The data folder must be ready before the database in it is opened, and both jobs use that
    // open database through m_oMainDatabase.
    modSetup::PrepareDataFolder();
    const QString data = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::DataFolder));
    modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.editor"));

    spellCheck(words, runs, data);
    save(runs, data);
    modBrevant::m_oMainDatabase.close();
    return 0;
}
