// The main window's Import Members command: a member file through the import dialog into the
// selected mailing list.
#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/frmImport.h"
#include "main/members/modMemberImport.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>

#include <algorithm>
#include <optional>
#include <utility>

void frmBrevant::cmdImportMembers_Click()
{
    bool cursor = false;
    const ErrorTrap::Reporter reporter = [this, &cursor](qint32 number, const QString &description, const QString &procedure,
                                                         const QString &extra) {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        cursor = false;
        m_ui->picSnapshot->setVisible(false);
        return modBrevant::ReportError(number, description, procedure, extra);
    };
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdImportMembers_Click"), reporter);
    QProgressBar *bar = m_ui->ProgressBar1;
    const auto cleanUp = [&] {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        cursor = false;
        Clock::sleepMs(100);
        QCoreApplication::processEvents();
        m_ui->picSnapshot->setVisible(false);
        bar->setVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    };

    QString path;
    if (!trap.run([&] {
            TakeSnapshot();
            const qint32 choice = modBrevant::ShowMessage(
                QStringLiteral("Import"), QStringLiteral("Locate File\tCancel"), QStringLiteral("Import Members"),
                QStringLiteral("To import a list of members, select a tab-delimited or comma-delimited text file."), 1, 0, false, 0);
            if (choice != 0)
                return;
            path = modCustomRoutines::GetOpenFileName(QStringLiteral("Text File Location"),
                                                      QStringLiteral("Text Files (*.txt,*.csv)") + QChar(0) + QStringLiteral("*.txt;*.csv"),
                                                      QStringLiteral("Last Directory"), QString(), this);
        }))
        return;
    if (path.isEmpty()) {
        cleanUp();
        return;
    }

    const qint32 listId = selectedMailingListID();
    QString fields;
    qint32 ignoreFirstRow = 0;
    qint32 groupId = 0;
    if (!trap.run([&] {
            frmImport dialog(this);
            dialog.FileName = path;
            dialog.MailingListID = listId;
            dialog.GroupID = m_ui->cboGroupView->currentIndex() >= 0 ? m_ui->cboGroupView->currentData().toInt() : 0;
            dialog.ProgressBar = bar;
            dialog.showModal();
            fields = dialog.Fields;
            ignoreFirstRow = dialog.IgnoreFirstRow;
            groupId = dialog.GroupID;
        }))
        return;
    if (fields.isEmpty()) {
        cleanUp();
        return;
    }

    const Db &db = modBrevant::m_oMainDatabase;
    QStringList mapping = fields.split(modMemberImport::ValueSeparator);
    QStringList records;
    QStringList invalid;
    std::unique_ptr<modMemberImport::Run> run;
    int toImport = 0; // the records the run is given
    // The first write the disk refuses for want of room ends the import: no answer to an error
    // box could make room, and going on would meet the same refusal at every record. What the
    // committed transactions brought stays; one box says that the disk is full, where, and how
    // far the import went.
    std::optional<BvnError> full;
    const auto unlessFull = [&full](std::function<void()> step) -> std::function<void()> {
        return [&full, step = std::move(step)] {
            if (full)
                return;
            try {
                step();
            } catch (const BvnError &e) {
                if (e.number() != BvnErr::DiskFull)
                    throw;
                full = e;
            }
        };
    };
    const auto endOnFullDisk = [&] {
        modMemberImport::CutImport cut;
        cut.fileName = path;
        cut.records = toImport;
        if (run && !run->Tracked().fileName.isEmpty())
            cut = run->Tracked();
        run.reset(); // the transaction in progress goes back
        cleanUp();
        ErrorTrap::call(QStringLiteral("frmBrevant_cmdImportMembers_Click"), [&] {
            if (cut.listName.isEmpty())
                cut.listName = db.scalar(QStringLiteral("SELECT [MailingListName] FROM [MailingList] WHERE [MailingListID] = ?"),
                                         {listId})
                                   .toString();
            if (cut.started.isEmpty())
                cut.started = VB::IsoDateTime(Clock::now());
            bool kept = false;
            for (const modMemberImport::CutImport &c : modMemberImport::CutImports(db)) {
                if (cut.id != 0 && c.id == cut.id) {
                    cut = c;
                    kept = true;
                }
            }
            cut.records = qMax(cut.records, toImport);
            MessageBox::show(modMemberImport::FullDiskMessage(*full, cut), MessageBox::OKOnly | MessageBox::Critical,
                             QStringLiteral("Import Members"), this);
            QFile::remove(modMemberImport::HandOverPath());
            if (!kept)
                return;
            try {
                modMemberImport::ForgetCutImport(db, cut);
            } catch (const BvnError &e) {
                // Still no room for even this: the row stays, and the next start tells of the
                // import again rather than not at all.
                if (e.number() != BvnErr::DiskFull)
                    throw;
            }
        });
        LoadMembers(QString(), groupId);
    };
    if (!trap.steps({
            [&] {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                cursor = true;
                records = modMemberImport::ReadHandOver().split(modMemberImport::RecordSeparator);
                if (records.size() == 1 && records.first().isEmpty())
                    records.clear();
                const auto first = records.cbegin() + qMin(qsizetype(ignoreFirstRow), records.size());
                toImport = int(std::count_if(first, records.cend(), [](const QString &r) { return !r.isEmpty(); }));
            },
            unlessFull([&] { modMemberImport::AddNewColumns(db, mapping); }),
            unlessFull([&] {
                run = std::make_unique<modMemberImport::Run>(db, listId, groupId, mapping, Clock::now().date());
                run->AskUpdate = [this] {
                    return MessageBox::show(QStringLiteral("Update existing records?"),
                                            MessageBox::YesNo | MessageBox::Question, QStringLiteral("Import"), this) == MessageBox::Yes;
                };
                run->Track(path, toImport);
            }),
        }))
        return;
    if (full) {
        endOnFullDisk();
        return;
    }

    // Whether a step of the records ended the import: left on an error, the batch in progress
    // goes back and the user learns at once how far the import went; a full disk is told once.
    auto endedBy = [&](bool stepDone) {
        if (!stepDone) {
            run.reset();
            tellCutImports();
            return true;
        }
        if (full) {
            endOnFullDisk();
            return true;
        }
        return false;
    };
    bar->setRange(0, 100);
    bar->setVisible(true);
    const int last = int(records.size()) - 1;
    for (int i = ignoreFirstRow; i <= last && run; ++i) {
        bar->setValue(modMemberImport::ProgressOf(i, last));
        const QString &record = records.at(i);
        if (record.isEmpty())
            continue;
        // A retry after the record's step went through only moves on to the next transaction;
        // one after the step's own error runs it again, as the same record.
        bool written = false;
        bool again = false;
        if (endedBy(trap.run(unlessFull([&] {
                if (!written) {
                    const modMemberImport::Run::Outcome outcome = run->WriteRecord(record, std::exchange(again, true));
                    written = true;
                    if (outcome == modMemberImport::Run::Rejected)
                        invalid << record;
                }
                run->MoveOn();
            }))))
            return;
    }
    if (endedBy(trap.run(unlessFull([&] {
            if (run)
                run->Finish();
        }))))
        return;
    const bool ended = trap.steps({
            [&] {
                QComboBox *view = m_ui->cboGroupView;
                const int at = view->findData(groupId);
                if (at >= 0 && at != view->currentIndex()) {
                    const QSignalBlocker quiet(view);
                    view->setCurrentIndex(at);
                }
                LoadMembers(QString(), groupId);
            },
            [&] { QFile::remove(modMemberImport::HandOverPath()); },
            [&] {
                if (invalid.isEmpty())
                    return;
                const int n = int(invalid.size());
                if (MessageBox::show(modMemberImport::InvalidRecordsMessage(n), MessageBox::YesNo | MessageBox::Question,
                                     QStringLiteral("Save Records Not Imported"), this) != MessageBox::Yes)
                    return;
                const QString target = modCustomRoutines::GetSaveFileName(
                    QStringLiteral("Save Invalid Records"), QStringLiteral("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt"),
                    QString(), QStringLiteral("txt"), QString(), this, modCustomRoutines::AddExtension::WhenNoneTyped);
                if (target.isEmpty())
                    return;
                QFile file(target);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    file.write(modMemberImport::InvalidRecordsText(mapping, invalid).toUtf8()) < 0 || !file.flush())
                    throw BvnError(75, QStringLiteral("Path/File access error"));
            },
        });
    // A last transaction that failed leaves the import cut off: the user learns at once how far
    // it went.
    run.reset();
    tellCutImports();
    if (!ended)
        return;
    cleanUp();
}

void frmBrevant::tellCutImports()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tellCutImports"), [this] {
        const Db &db = modBrevant::m_oMainDatabase;
        const QList<modMemberImport::CutImport> cuts = modMemberImport::CutImports(db);
        for (const modMemberImport::CutImport &cut : cuts) {
            MessageBox::show(modMemberImport::CutImportMessage(cut), MessageBox::OKOnly | MessageBox::Exclamation,
                             QStringLiteral("Import Members"), this);
            modMemberImport::ForgetCutImport(db, cut);
        }
        // What the cut import left to read, and the room a crashed one kept, are no one's any more.
        if (!cuts.isEmpty()) {
            QFile::remove(modMemberImport::HandOverPath());
            QFile::remove(modMemberImport::KeptRoomPath(db));
        }
    });
}

void frmBrevant::removeImportLeftovers()
{
    // An import runs in a main window, and a window that holds the user's one endpoint is the
    // only one running: no import is left to lose its files. Without the endpoint, another window
    // may be importing.
    if (!m_endpoint)
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_removeImportLeftovers"),
                    [] { modMemberImport::RemoveLeftovers(modBrevant::m_oMainDatabase); });
}
