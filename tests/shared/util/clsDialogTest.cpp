/*
 * Checks clsDialog's file, colour, font and printer dialogs in two ways. Most tests queue a reply
 * in ScopedAnswers, call a Show method, read from the recorded request what the dialog would have
 * started with, and then check what the reply did to the object's properties. The last two tests
 * remove the answerer and operate real Qt dialogs from a timer that must be started before the
 * blocking Show call. Colours are integers with red in the lowest byte, and the custom colours
 * live in a 64-byte file, four bytes for each of sixteen entries.
 */
#include "shared/util/clsDialog.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPrinter>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Filter strings are pairs of label and pattern, each ended by a NUL. A NUL inside a plain literal
// would end the text there, so it is joined in as a character.
QString nul() { return QString(QChar(0)); }

// Replaces the file's whole content, and closes it on return so that the dialog reads the finished
// bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the start values handed to the dialog of request i, counted from 0 in the order the
// dialogs were asked for.
QVariantMap extraOf(const ScopedAnswers &answers, int i = 0)
{
    return answers.seen().at(i).extra.toMap();
}

}

TEST(clsDialog, FileDialogsAskTheTestAndCancelLeavesNoName)
{
    for (const bool save : {false, true}) {
        ScopedAnswers answers;
        answers.expect(save ? "ShowSave" : "ShowOpen", QVariant()); // cancel
        clsDialog dlg;
        // A name is set beforehand so that the empty name after the cancel shows it was cleared
        // and not just never filled.
        dlg.setFileName(QStringLiteral("/old/name.txt"));
        dlg.setDialogTitle(QStringLiteral("Pick"));
        const bool ok = save ? dlg.ShowSave(nullptr, QStringLiteral("start.txt")) : dlg.ShowOpen(nullptr);
        EXPECT_FALSE(ok);
        EXPECT_EQ(dlg.FileName(), "");
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].kind, MessageBox::Request::Custom);
        EXPECT_EQ(answers.seen()[0].formName, "clsDialog");
        EXPECT_EQ(answers.seen()[0].title, "Pick");
    }
}

TEST(clsDialog, FileDialogsStartFromTheProperties)
{
    ScopedAnswers answers;
    answers.expect("ShowSave", QVariantMap{{"FileName", "/tmp/x.htm"}});
    clsDialog dlg;
    // The first label already names its patterns, so only its semicolons become blanks, the form
    // Qt expects. "All Files" names none and gets its pattern added: "All Files (*.*)".
    dlg.setFilter("Web Pages (*.htm;*.html;*.asp)" + nul() + "*.htm;*.html;*.asp" + nul() + "All Files" + nul() + "*.*"
                  + nul());
    dlg.setInitDir(QStringLiteral("/srv/pages"));
    dlg.setDefaultExt(QStringLiteral("htm"));
    // A value that must not show up in the request: saving passes a fixed set of flags.
    dlg.setFlags(0x1000);
    ASSERT_TRUE(dlg.ShowSave(nullptr, QStringLiteral("index")));
    const QVariantMap extra = extraOf(answers);
    EXPECT_EQ(extra["Filters"].toStringList(),
              (QStringList{"Web Pages (*.htm *.html *.asp)", "All Files (*.*)"}));
    EXPECT_EQ(extra["FilterIndex"].toInt(), 0);
    EXPECT_EQ(extra["InitDir"].toString(), "/srv/pages");
    EXPECT_EQ(extra["FileName"].toString(), "index");
    EXPECT_EQ(extra["DefaultExt"].toString(), "htm");
    EXPECT_EQ(extra["Flags"].toInt(), 0x280006); // the save dialog's own flags, not Flags
}

TEST(clsDialog, DefaultExtensionIsAddedWhenThePathLacksIt)
{
    // The extension is looked for in the whole path, regardless of case. "/web/page" lacks "htm"
    // and gets it, "/web/page.HTM" has it already, and "/txtfiles/report" counts as having "txt"
    // because of its folder. Opening and saving follow the same rule.
    const struct { QString ext, chosen, name; } cases[] = {
        {"htm", "/web/page", "/web/page.htm"},
        {"htm", "/web/page.HTM", "/web/page.HTM"},
        {"txt", "/txtfiles/report", "/txtfiles/report"}, // the extension anywhere in the path counts
        {"", "/web/page", "/web/page"},
        {"htm", "  /web/a.htm  " + nul() + "junk", "/web/a.htm"}, // cut at NUL, blanks trimmed
    };
    for (const auto &c : cases) {
        for (const bool save : {false, true}) {
            ScopedAnswers answers;
            answers.expect(save ? "ShowSave" : "ShowOpen", QVariantMap{{"FileName", c.chosen}});
            clsDialog dlg;
            dlg.setDefaultExt(c.ext);
            ASSERT_TRUE(save ? dlg.ShowSave(nullptr) : dlg.ShowOpen(nullptr));
            EXPECT_EQ(dlg.FileName(), c.name) << c.chosen.toStdString() << " save=" << save;
        }
    }
}

TEST(clsDialog, AnInstanceCarriesTheChosenFilterAndTheSaveExtension)
{
    ScopedAnswers answers;
    // The reply picks filter 1, and the same object has to start its next dialog from there.
    answers.expect("ShowSave", QVariantMap{{"FileName", "/a/b.txt"}, {"FilterIndex", 1}});
    answers.expect("ShowOpen", QVariantMap{{"FileName", "/a/b.txt"}});
    clsDialog dlg;
    dlg.setFilter("A" + nul() + "*.a" + nul() + "B" + nul() + "*.b" + nul());
    dlg.setDefaultExt(QStringLiteral("txt"));
    ASSERT_TRUE(dlg.ShowSave(nullptr));
    // Clearing the extension does not reach the open dialog: it still gets "txt", left over from
    // the save.
    dlg.setDefaultExt(QString());
    ASSERT_TRUE(dlg.ShowOpen(nullptr));
    EXPECT_EQ(extraOf(answers, 1)["FilterIndex"].toInt(), 1);
    EXPECT_EQ(extraOf(answers, 1)["DefaultExt"].toString(), "txt");
}

// The three blocks share one file and depend on their order: a cancel that creates nothing, an OK
// that writes the colours, and a new object that reads them back.
TEST(clsDialog, ColourDialogKeepsCustomColoursInTheFile)
{
    const QString file = TestEnvironment::home() + "colors.dat";
    {
        // No file: sixteen black custom colours; a cancel creates nothing.
        ScopedAnswers answers;
        answers.expect("ShowColor", QVariant());
        clsDialog dlg;
        dlg.setColor(255);
        EXPECT_FALSE(dlg.ShowColor(nullptr, file));
        // Each kind of dialog leaves its own number here, even after a cancel: 3 for colour, 4 for
        // font.
        EXPECT_EQ(dlg.Action(), 3);
        EXPECT_EQ(dlg.APIReturn(), 0);
        EXPECT_EQ(dlg.Color(), 255);
        EXPECT_FALSE(QFile::exists(file));
        const QVariantList customs = extraOf(answers)["CustomColors"].toList();
        ASSERT_EQ(customs.size(), 16);
        for (const QVariant &c : customs)
            EXPECT_EQ(c.toInt(), 0);
        EXPECT_EQ(extraOf(answers)["Color"].toInt(), 255);
    }
    {
        // OK writes exactly 64 bytes, red first in each colour.
        ScopedAnswers answers;
        QVariantList customs;
        for (int i = 0; i < 16; ++i)
            customs << (i == 2 ? 0x00CC8844 : 0);
        answers.expect("ShowColor", QVariantMap{{"Color", 0x123456}, {"CustomColors", customs}});
        clsDialog dlg;
        EXPECT_TRUE(dlg.ShowColor(nullptr, file));
        EXPECT_EQ(dlg.Color(), 0x123456);
        EXPECT_NE(dlg.APIReturn(), 0);
        const QByteArray bytes = TestEnvironment::readFile(file);
        ASSERT_EQ(bytes.size(), 64);
        // Entry 2 starts at byte 2 * 4 = 8. 0x00CC8844 is stored lowest byte first, so red 44
        // comes before green 88 and blue CC, with a zero byte to fill. The explicit length 4 keeps
        // that zero in the expected bytes.
        EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x44\x88\xCC\x00", 4));
    }
    {
        // Another instance starts from the stored colours; OK rewrites the file unchanged.
        ScopedAnswers answers;
        // The reply names no custom colours, so the ones loaded from the file stay and are written
        // back.
        answers.expect("ShowColor", QVariantMap{{"Color", 0}});
        clsDialog dlg;
        EXPECT_TRUE(dlg.ShowColor(nullptr, file));
        EXPECT_EQ(extraOf(answers)["CustomColors"].toList().at(2).toInt(), 0x00CC8844);
        EXPECT_EQ(TestEnvironment::readFile(file).size(), 64);
    }
}

TEST(clsDialog, ColourFileOfAnotherLengthIsCutOrPadded)
{
    const QString file = TestEnvironment::home() + "colors.dat";
    // Six bytes fill entry 0 as 0x030201 and half of entry 1, which reads as 0x0504 because the
    // missing bytes count as zero. The OK then writes the file at its full length.
    writeAll(file, QByteArray("\x01\x02\x03\x00\x04\x05", 6));
    ScopedAnswers answers;
    answers.expect("ShowColor", QVariantMap{{"Color", 1}});
    clsDialog dlg;
    ASSERT_TRUE(dlg.ShowColor(nullptr, file));
    const QVariantList customs = extraOf(answers)["CustomColors"].toList();
    EXPECT_EQ(customs.at(0).toInt(), 0x030201);
    EXPECT_EQ(customs.at(1).toInt(), 0x0504);
    EXPECT_EQ(customs.at(2).toInt(), 0);
    const QByteArray bytes = TestEnvironment::readFile(file);
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(bytes.left(6), QByteArray("\x01\x02\x03\x00\x04\x05", 6));

    // The same object is used again, so this also shows that the file is read afresh for each
    // dialog. Of the 100 bytes only the first 64 survive.
    writeAll(file, QByteArray(100, '\x07'));
    answers.expect("ShowColor", QVariantMap{{"Color", 1}});
    ASSERT_TRUE(dlg.ShowColor(nullptr, file));
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray(64, '\x07'));
}

TEST(clsDialog, ColourFileThatCannotBeWrittenEndsWithFalse)
{
    // A folder in the file's place: neither read nor written; the colour stays.
    const QString folder = TestEnvironment::home() + "colors.dat";
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedAnswers answers;
    clsDialog dlg;
    dlg.setColor(77);
    EXPECT_FALSE(dlg.ShowColor(nullptr, folder));
    EXPECT_EQ(dlg.Color(), 77);
    // When the colours cannot be read the call ends before the user is asked; no reply is queued
    // for it.
    EXPECT_EQ(answers.count(), 0);

    // A missing folder: the dialog is answered, the write fails.
    answers.expect("ShowColor", QVariantMap{{"Color", 5}});
    EXPECT_FALSE(dlg.ShowColor(nullptr, TestEnvironment::home() + "nowhere/colors.dat"));
    // The user chose 5, but the colour is still 77: a choice counts only once the custom colours
    // are written.
    EXPECT_EQ(dlg.Color(), 77);
}

TEST(clsDialog, ColourStartsFromASystemColourAsItsValue)
{
    ScopedAnswers answers;
    answers.expect("ShowColor", QVariant());
    clsDialog dlg;
    // The high bit marks the rest as the index of a system colour. The dialog has to start from
    // the colour behind that index, not from the negative number itself.
    dlg.setColor(qint32(0x80000000) + 25); // an index without a colour translates to 0
    EXPECT_FALSE(dlg.ShowColor(nullptr, TestEnvironment::home() + "c.dat"));
    EXPECT_EQ(extraOf(answers)["Color"].toInt(), 0);
}

TEST(clsDialog, FontDialogStartsAndEnds)
{
    {
        ScopedAnswers answers;
        answers.expect("ShowFont", QVariantMap{{"FontName", "DejaVu Sans"}, {"FontSize", 10.5}, {"FontWeight", 400},
                                               {"FontItalic", true}, {"FontUnderline", false}});
        clsDialog dlg;
        // Only bold and underline are set, so the request also shows the defaults of a new object:
        // MS Sans Serif at size 12. Bold goes out as weight 700.
        dlg.setFontBold(true);
        dlg.setFontUnderline(true);
        ASSERT_TRUE(dlg.ShowFont(nullptr));
        const QVariantMap extra = extraOf(answers);
        EXPECT_EQ(extra["FontName"].toString(), "MS Sans Serif");
        EXPECT_EQ(extra["FontSize"].toDouble(), 12.0);
        EXPECT_EQ(extra["FontWeight"].toInt(), 700);
        EXPECT_TRUE(extra["FontUnderline"].toBool());
        EXPECT_EQ(dlg.Action(), 4);
        EXPECT_EQ(dlg.FontName(), "DejaVu Sans");
        EXPECT_EQ(dlg.FontSize(), 10); // 10.5 rounds to the even neighbour
        EXPECT_FALSE(dlg.FontBold());  // a regular font clears bold
        EXPECT_TRUE(dlg.FontItalic());
        EXPECT_FALSE(dlg.FontUnderline());
    }
    {
        ScopedAnswers answers;
        answers.expect("ShowFont", QVariantMap{{"FontName", "X"}, {"FontSize", 11.5}, {"FontWeight", 700}});
        clsDialog dlg;
        // Of the 40 characters 31 reach the dialog, the most a Windows font name can hold beside
        // its closing NUL.
        dlg.setFontName(QString(40, u'n'));
        dlg.setFontSize(9);
        ASSERT_TRUE(dlg.ShowFont(nullptr));
        EXPECT_EQ(extraOf(answers)["FontName"].toString().size(), 31);
        EXPECT_EQ(extraOf(answers)["FontSize"].toDouble(), 9.0);
        // 11.5 lies halfway between 11 and 12 and goes to the even 12, just as 10.5 above became
        // 10.
        EXPECT_EQ(dlg.FontSize(), 12);
        EXPECT_TRUE(dlg.FontBold());
    }
    {
        ScopedAnswers answers;
        answers.expect("ShowFont", QVariant());
        clsDialog dlg;
        dlg.setFontName(QStringLiteral("Keep"));
        dlg.setFontSize(14);
        EXPECT_FALSE(dlg.ShowFont(nullptr));
        // A cancelled font dialog leaves the properties alone, unlike a cancelled file dialog,
        // which empties the name.
        EXPECT_EQ(dlg.FontName(), "Keep");
        EXPECT_EQ(dlg.FontSize(), 14);
    }
}

TEST(clsDialog, PrinterDialogCopiesTheChoiceToTheCurrentPrinter)
{
    // A reference to the printer that the dialogs change, so the effect of ShowPrinter can be read
    // here without asking dlg.
    QPrinter &printer = clsDialog::CurrentPrinter();
    const QString before = printer.printerName();
    {
        ScopedAnswers answers;
        answers.expect("ShowPrinter", QVariant());
        clsDialog dlg;
        EXPECT_FALSE(dlg.ShowPrinter(nullptr, 0));
        EXPECT_EQ(extraOf(answers)["Flags"].toInt(), 0);
    }
    ScopedAnswers answers;
    answers.expect("ShowPrinter", QVariantMap{{"PrinterName", "No Such Printer"},
                                              {"Copies", 3},
                                              {"Orientation", int(QPageLayout::Landscape)}});
    clsDialog dlg;
    EXPECT_TRUE(dlg.ShowPrinter(nullptr, 4));
    // The unknown name is passed over, while the copies and the orientation of the same reply
    // still take effect.
    EXPECT_EQ(printer.printerName(), before); // an unknown device leaves the printer in place
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The current printer outlives this test, so copies and orientation are set back for whoever
    // uses it next.
    printer.setCopyCount(1);
    printer.setPageOrientation(QPageLayout::Portrait);
}

namespace {

// Runs `act` on the next modal dialog that opens, so that a real dialog can be driven
// without a modal loop that waits for a user. A dialog still open after two seconds is
// rejected, so that a test can never hang.
void onNextModal(std::function<void(QWidget *)> act)
{
    // Both objects live on the heap because this function returns before the dialog opens; the
    // timer fires later, from the dialog's own event loop.
    auto *poll = new QTimer;
    auto *started = new QElapsedTimer;
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, started, act]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal) {
            act(modal);
        } else if (started->elapsed() < 2000) {
            // No dialog is open yet, so the timer keeps running. After two seconds without one it
            // falls through and cleans up without running act.
            return;
        }
        poll->stop();
        // The timer is still sending the signal that runs this code, so it may only be deleted
        // later. It is stopped first, so no further tick can touch the stopwatch deleted below.
        poll->deleteLater();
        delete started;
    });
    poll->start(10);
}

// Without an answerer the Show methods open real Qt dialogs, so a test makes one of these before
// its first call.
struct NoAnswerer {
    NoAnswerer() { MessageBox::setAnswerer({}); }
};

}

TEST(clsDialog, RealFileDialogTakesTheFiltersAndTheDefaultExtension)
{
    NoAnswerer real;
    const QString folder = TestEnvironment::home();
    QStringList seenFilters;
    QString seenSuffix;
    // Capturing the locals by reference works because ShowSave blocks until the dialog has closed,
    // while they are still alive.
    onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        seenFilters = dialog->nameFilters();
        seenSuffix = dialog->defaultSuffix();
        dialog->selectFile(folder + "page");
        // QFileDialog declares accept as protected, so the call goes through QDialog; being
        // virtual, it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept(); // as the Save button does
    });
    clsDialog dlg;
    dlg.setFilter("Web Pages (*.htm;*.html)" + nul() + "*.htm;*.html" + nul());
    dlg.setDefaultExt(QStringLiteral("htm"));
    dlg.setInitDir(folder);
    ASSERT_TRUE(dlg.ShowSave(nullptr));
    EXPECT_EQ(seenFilters, QStringList{"Web Pages (*.htm *.html)"});
    EXPECT_EQ(seenSuffix, "htm");
    // The name was selected as "page" without an extension, so the ending comes from the default
    // extension.
    EXPECT_EQ(dlg.FileName(), folder + "page.htm");

    // Each onNextModal serves one dialog, so the second one needs its own.
    onNextModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_FALSE(dlg.ShowOpen(nullptr));
    EXPECT_EQ(dlg.FileName(), "");
}

TEST(clsDialog, RealColourAndFontDialogs)
{
    NoAnswerer real;
    const QString file = TestEnvironment::home() + "colors.dat";
    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        // 0x123456 taken apart from the lowest byte: red 0x56, green 0x34, blue 0x12. On the way
        // back red 0x10, green 0x20 and blue 0x30 make 0x302010.
        EXPECT_EQ(dialog->currentColor(), QColor(0x56, 0x34, 0x12));
        // Qt keeps custom colours for the whole application, not for one dialog. Index 1 has to
        // turn up in the file at bytes 4 to 7.
        QColorDialog::setCustomColor(1, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    clsDialog dlg;
    dlg.setColor(0x123456);
    ASSERT_TRUE(dlg.ShowColor(nullptr, file));
    EXPECT_EQ(dlg.Color(), 0x302010);
    EXPECT_EQ(TestEnvironment::readFile(file).mid(4, 4), QByteArray("\x01\x02\x03\x00", 4));

    // Without this font Qt would substitute another and the name check at the end would fail. The
    // colour checks have already run by now.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "the font dialog part needs the DejaVu Sans font";

    onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<QFontDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(20);
        f.setBold(true);
        dialog->setCurrentFont(f);
        dialog->accept();
    });
    ASSERT_TRUE(dlg.ShowFont(nullptr));
    EXPECT_EQ(dlg.FontSize(), 20);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_EQ(dlg.FontName(), "DejaVu Sans");
}
