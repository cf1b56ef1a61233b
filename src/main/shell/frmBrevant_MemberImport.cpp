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
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProgressBar>

#include <algorithm>
#include <optional>
#include <utility>

void frmBrevant::cmdImportMembers_Click()
{
    bool cursor = false;
    QString lastFailure; // what the last error said, for a record it stopped
    const ErrorTrap::Reporter reporter = [this, &cursor, &lastFailure](qint32 number, const QString &description,
                                                                      const QString &procedure, const QString &extra) {
        lastFailure = description;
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
    std::unique_ptr<modMemberImport::Run> run;
    int toImport = 0; // the records the run is given
    const QDate today = Clock::now().date();
    // Answered No, the update question leaves the list's members as they are; until it is, a
    // member of the file counts as imported only as an update leaves it.
    bool leaveMembersAlone = false;
    // What stopped a record the import gave up, by its place among the records: the words the
    // end tells with the first record left out.
    QHash<int, QString> failures;
    // The records the record step left out for a name longer than its field, by their place, with
    // what is told of the name.
    QHash<int, QString> longNames;
    // Every record the import went without, whatever the boxes on the way were answered and
    // wherever it ended: found in the list once no transaction of the run is open, and told by
    // count and the first by name.
    const auto leftOutNow = [&] {
        return modMemberImport::LeftOutOf(db, listId, groupId, modMemberImport::EmailPositionOf(mapping), records, ignoreFirstRow,
                                          leaveMembersAlone ? QString() : VB::IsoDay(today),
                                          [&](int position) { return failures.value(position, lastFailure); }, longNames);
    };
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
    // Ended part way, by a full disk or an answer that leaves: the transaction in progress goes
    // back and the user learns at once how far the import went. An import that committed nothing
    // has no row to tell of it, and is told all the same, as none of its records imported.
    const auto endCutOff = [&] {
        modMemberImport::CutImport cut;
        cut.fileName = path;
        cut.records = toImport;
        if (run && !run->Tracked().fileName.isEmpty())
            cut = run->Tracked();
        // Without its row (none committed yet, or none kept), how far its commits went.
        cut.done = run ? run->CommittedDone() : 0;
        run.reset();
        if (full)
            cleanUp();
        modMemberImport::LeftOut leftOut;
        bool kept = false;
        ErrorTrap::call(QStringLiteral("frmBrevant_cmdImportMembers_Click"), [&] {
            if (cut.listName.isEmpty())
                cut.listName = db.scalar(QStringLiteral("SELECT [MailingListName] FROM [MailingList] WHERE [MailingListID] = ?"),
                                         {listId})
                                   .toString();
            if (cut.started.isEmpty())
                cut.started = VB::IsoDateTime(Clock::now());
            for (const modMemberImport::CutImport &c : modMemberImport::CutImports(db)) {
                if (cut.id != 0 && c.id == cut.id) {
                    cut = c;
                    kept = true;
                }
            }
            cut.records = qMax(cut.records, toImport);
            leftOut = leftOutNow();
            if (full) {
                MessageBox::show(modMemberImport::FullDiskMessage(*full, cut, leftOut), MessageBox::OKOnly | MessageBox::Critical,
                                 QStringLiteral("Import Members"), this);
            } else if (!kept) {
                MessageBox::show(modMemberImport::CutImportMessage(cut, leftOut), MessageBox::OKOnly | MessageBox::Exclamation,
                                 QStringLiteral("Import Members"), this);
            }
            if (full || !kept)
                QFile::remove(modMemberImport::HandOverPath());
            // Still no room for even this: the row stays, told, for a later chance.
            if (full && kept)
                modMemberImport::ForgetToldCutImport(db, cut);
        });
        if (full) {
            LoadMembers(QString(), groupId);
            return;
        }
        // The run's own row, and any an earlier import left.
        tellCutImports(kept ? cut.id : 0, kept ? &leftOut : nullptr);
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
                run = std::make_unique<modMemberImport::Run>(db, listId, groupId, mapping, today);
                run->AskUpdate = [this, &leaveMembersAlone] {
                    leaveMembersAlone = MessageBox::show(QStringLiteral("Update existing records?"),
                                                         MessageBox::YesNo | MessageBox::Question, QStringLiteral("Import"),
                                                         this) != MessageBox::Yes;
                    return !leaveMembersAlone;
                };
                run->Track(path, toImport);
            }),
        })) {
        // Left before the first record: the records read are told as not imported.
        if (full || toImport > 0)
            endCutOff();
        return;
    }
    if (full) {
        endCutOff();
        return;
    }

    // Whether a step of the records ended the import: left on an error, or a full disk.
    auto endedBy = [&](bool stepDone) {
        if (stepDone && !full)
            return false;
        endCutOff();
        return true;
    };
    // The members the engine refused as they went in were named by the error it threw.
    const auto noteRefused = [&] {
        if (!run)
            return;
        for (const modMemberImport::Run::Refused &r : run->TakeRefused())
            failures.insert(r.position, lastFailure);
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
        const bool goesOn = trap.run(unlessFull([&] {
            if (!written) {
                const modMemberImport::Run::Outcome outcome = run->WriteRecord(record, std::exchange(again, true));
                written = true;
                if (outcome == modMemberImport::Run::LongName)
                    longNames.insert(run->Done(), run->LongNameTold());
            }
            run->MoveOn();
        }));
        noteRefused();
        // Gone on without it (Ignore, or a rule that goes on): the record is given up.
        if (goesOn && !written && !full)
            failures.insert(run->Done(), lastFailure);
        if (endedBy(goesOn))
            return;
    }
    const bool finished = trap.run(unlessFull([&] {
        if (run)
            run->Finish();
    }));
    noteRefused();
    // Left at a member refused after the last commit, the import is whole all the same: its end
    // is told as any end is.
    if (endedBy(finished || (run && run->Complete() && !full)))
        return;
    // A last transaction given up (Ignore) goes back here, and its row stays: the import is cut
    // off, and told so below, with what it left out of the records it got through.
    const qint64 importId = run ? run->Tracked().id : 0;
    run.reset();
    modMemberImport::LeftOut leftOut;
    bool cutOff = false;
    ErrorTrap end(QStringLiteral("frmBrevant_cmdImportMembers_Click"), reporter);
    const bool ended = end.steps({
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
                leftOut = leftOutNow();
                const QList<modMemberImport::CutImport> cuts = modMemberImport::CutImports(db);
                cutOff = importId != 0 && std::any_of(cuts.cbegin(), cuts.cend(),
                                                      [importId](const modMemberImport::CutImport &c) { return c.id == importId; });
                if (cutOff || leftOut.isEmpty())
                    return;
                if (MessageBox::show(modMemberImport::LeftOutMessage(leftOut), MessageBox::YesNo | MessageBox::Question,
                                     QStringLiteral("Save Records Not Imported"), this) != MessageBox::Yes)
                    return;
                const QString target = modCustomRoutines::GetSaveFileName(
                    QStringLiteral("Save Invalid Records"), QStringLiteral("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt"),
                    QString(), QStringLiteral("txt"), QString(), this, modCustomRoutines::AddExtension::WhenNoneTyped);
                if (target.isEmpty())
                    return;
                QFile file(target);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    file.write(modMemberImport::InvalidRecordsText(mapping, leftOut.records()).toUtf8()) < 0 || !file.flush())
                    throw BvnError(75, QStringLiteral("Path/File access error"));
            },
        });
    tellCutImports(cutOff ? importId : 0, cutOff ? &leftOut : nullptr);
    if (!ended)
        return;
    cleanUp();
}

void frmBrevant::tellCutImports(qint64 importId, const modMemberImport::LeftOut *leftOut)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tellCutImports"), [&] {
        const Db &db = modBrevant::m_oMainDatabase;
        const bool cuts = modMemberImport::TellCutImports(db, [&](const modMemberImport::CutImport &cut) {
            const QString text = leftOut && cut.id == importId ? modMemberImport::CutImportMessage(cut, *leftOut)
                                                               : modMemberImport::CutImportMessage(cut);
            MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Import Members"), this);
        });
        // What the cut import left to read, and the room a crashed one kept, are no one's any more.
        if (cuts) {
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
