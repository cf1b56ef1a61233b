// The last step of a mailing in the main window: the job handed to Brevsend (the list's own mail
// account) or posted to the delivery service (m_oPost), and the service's answer shown.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/publish/clsVelm.h"
#include "main/publish/frmResponse.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PanelStatusBar.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/StopPoint.h"
#include "platform/WholeFile.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

const QString kSender = QStringLiteral("Brevsend");

QString date8(const QVariant &when)
{
    return when.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
}

void tell(QWidget *owner, const QString &caption, const QString &text)
{
    QApplication::restoreOverrideCursor();
    MessageBox::show(text, MessageBox::Exclamation, caption, owner);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

int ask(QWidget *owner, const QString &caption, const QString &text)
{
    QApplication::restoreOverrideCursor();
    const int answer =
        MessageBox::show(text, MessageBox::YesNo | MessageBox::DefaultButton2 | MessageBox::Exclamation, caption, owner);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer;
}

QString describeJob(modSenderJobs::Summary job)
{
    modSenderJobs::nameFromRecords(job, modBrevant::m_oMainDatabase);
    const QString list = modBrevant::m_oMainDatabase
                             .scalar(QStringLiteral("SELECT MailingListName FROM MailingList WHERE MailingListID = ?"),
                                     {job.mailingListID})
                             .toString();
    return modSenderJobs::describe(job, list);
}

// The job handed over and not yet taken by the sender, as it stands (either of its files): empty
// when there is none.
QByteArray handedOverJob()
{
    if (!modHandOver::jobWaiting())
        return QByteArray();
    QFile pub(modHandOver::defaultPubPath());
    const QByteArray description = pub.open(QIODevice::ReadOnly) ? pub.readAll() : QByteArray("-");
    const QFileInfo dat(modHandOver::publishDatPath());
    return description + '\n' + QByteArray::number(dat.exists() ? dat.size() : -1) + ' '
           + QByteArray::number(dat.exists() ? dat.lastModified().toMSecsSinceEpoch() : 0);
}

// Only one file of the job is there: a hand-over cut short, which the sender takes as it is.
bool handedOverInPart()
{
    return QFile::exists(modHandOver::defaultPubPath()) != QFile::exists(modHandOver::publishDatPath());
}

// Puts a mailing's job in place for the sender. A job handed over before and not yet taken is
// replaced only when the user says so; false when the user keeps it, and this mailing is not
// handed over. `ahead` names the mailings the sender still holds, which go out before this one.
bool handOverJob(QWidget *owner, const modHandOver::JobDescription &job, std::shared_ptr<WholeFile> &recipients,
                 QString &ahead)
{
    for (;;) {
        const QByteArray waiting = handedOverJob();
        // A job of which one file is there is never written over: the file left is all that
        // tells of its mailing, and the other may still come (confirmation mails whose placement
        // was cut short). The sender takes it as it is, and this mailing waits for that.
        if (!waiting.isEmpty() && handedOverInPart()) {
            const QString text =
                QStringLiteral("Another mailing is waiting to be sent:\r\n\r\n%1\r\n\r\nIts hand-over was cut "
                               "short, so it cannot be replaced, and this mailing is not handed over. Brevsend is "
                               "started to take the waiting mailing; you can publish this mailing again once it has.")
                    .arg(describeJob(modSenderJobs::summarize(modHandOver::defaultPubPath(),
                                                              modHandOver::publishDatPath())));
            tell(owner, QStringLiteral("Mailing Waiting"), text);
            if (!Ipc::startProgram(kSender))
                tell(owner, QStringLiteral("Cannot Publish"),
                     QStringLiteral("Brevsend could not be started. The waiting mailing goes out the next time "
                                    "Brevsend runs."));
            return false;
        }
        if (!waiting.isEmpty()) {
            // Brevsend takes a mailing as soon as it is free to, whatever it finds of it: one that
            // waits here waits for Brevsend, busy with another or not running.
            const bool atWork = modSenderJobs::senderAtWork();
            const QString why =
                atWork ? QStringLiteral("It waits because Brevsend is sending another mailing now; Brevsend takes it "
                                        "once that one is done.")
                       : QStringLiteral("It waits because Brevsend is not running, so nothing has taken it since it "
                                        "was handed over.");
            const QString text =
                QStringLiteral("Another mailing is waiting to be sent:\r\n\r\n%1\r\n\r\n%2\r\n\r\nDo you want to "
                               "replace it with this mailing? The waiting mailing is then never sent.\r\n\r\nChoose No "
                               "to keep it: this mailing is then not handed over, %3and you can publish it again once "
                               "Brevsend has taken the waiting one.")
                    .arg(describeJob(modSenderJobs::summarize(modHandOver::defaultPubPath(),
                                                              modHandOver::publishDatPath())),
                         why, atWork ? QString() : QStringLiteral("Brevsend is started to take the waiting one, "));
            if (ask(owner, QStringLiteral("Mailing Waiting"), text) != MessageBox::Yes) {
                // Kept, the waiting mailing goes: it is never left for a start that may not come.
                if (!atWork && !Ipc::startProgram(kSender))
                    tell(owner, QStringLiteral("Cannot Publish"),
                         QStringLiteral("Brevsend could not be started. The waiting mailing goes out the next time "
                                        "Brevsend runs."));
                return false;
            }
        }
        {
            // Both files go in place together, so that neither response processing nor the sender
            // ever sees this job's recipients with another job's description.
            clsHandOverLock lock;
            // The sender took the waiting job meanwhile, or another came: look again.
            if (handedOverJob() != waiting)
                continue;
            // The job replaced loses its description first, so that whatever moment ends this
            // program, the folder holds that job whole, this one whole, or the recipients of one
            // of them alone, which the sender keeps and tells: never these recipients beside
            // that job's description, which the sender would send them in place of this one.
            if (!waiting.isEmpty()) {
                if (QFile::exists(modHandOver::defaultPubPath()) && !QFile::remove(modHandOver::defaultPubPath()))
                    throw BvnError(BvnErr::PermissionDenied,
                                   QStringLiteral("Permission denied: ") + modHandOver::defaultPubPath());
                StopPoint::reach("hand-over-description-removed");
            }
            if (recipients)
                recipients->commit();
            StopPoint::reach("hand-over-recipients-placed");
            try {
                modHandOver::writeDefaultPub(job);
            } catch (...) {
                // Without its description the recipients are no job: nothing of it is left.
                QFile::remove(modHandOver::publishDatPath());
                throw;
            }
            recipients.reset(); // handed over
            // Read before the sender can take this job under a name of its own; each with why
            // the sender keeps it, a job that has lost its recipients file among them.
            for (int n : modSenderJobs::jobNumbers())
                ahead += QStringLiteral("\r\n\r\n")
                         + describeJob(modSenderJobs::summarize(modSenderJobs::path(n, QStringLiteral("pub")),
                                                                modSenderJobs::path(n, QStringLiteral("dat")), n))
                         + QStringLiteral("\r\n") + modSenderJobs::heldText(n);
        }
        return true;
    }
}

}

void frmBrevant::WritePublishFiles(const QString &folder, qint32 mailingListID, qint32 publicationID, bool p_bPreview)
{
    Q_UNUSED(folder); // the hand-over folder is modHandOver's, the Temp folder of this one
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ErrorTrap::call(QStringLiteral("frmBrevant_WritePublishFiles"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const QString sender = Folders::programFolder() + kSender;
        if (!QFileInfo(sender).isFile()) {
            tell(this, QStringLiteral("Cannot Publish"),
                 QStringLiteral("Brevsend, the program that sends your mailings, cannot be found in the program folder "
                                "(%1), so nothing was sent.\r\n\r\nPlease install Brevant again.")
                     .arg(Folders::programFolder()));
            return;
        }
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(publicationID);
        settings.setMailingListID(mailingListID);
        settings.setPVN_ID(settings.m_lMailingList_PVN_ID);

        const QTreeWidgetItem *node = TreeView1()->currentItem();
        const bool card = node && NavigationTree::key(node).contains(QLatin1String("!card"));
        const qint32 issueID = card ? NavigationTree::tag(node).toInt() : ui.ctlIssue1->IssueID();

        QString subject;
        if (card)
            subject = ui.txtSubjectLine->text();
        else if (p_bPreview)
            subject = modHandOver::previewPrefix() + ui.ctlIssue1->SubjectLine();
        else
            subject = ui.ctlIssue1->SubjectLine();

        // The mail versions the renderer left in Preview.
        const auto issueRow = modBrevant::m_oMainDatabase.find(QStringLiteral("Issue"), {QStringLiteral("IssueID")}, {issueID});
        QString html;
        QString text;
        if (card) {
            const QString date = issueRow ? date8(issueRow->value(QStringLiteral("IssueDate"))) : QString();
            html = modHandOver::htmlVersionPath(m_sWorkingFolder, settings.PublicationID(), QString(), date,
                                                settings.m_sExtension);
            // The card's text, which its rendering wrote beside it: the text part of its mail.
            text = modHandOver::textVersionPath(m_sWorkingFolder, settings.PublicationID(), date);
        } else {
            const QString date = ui.ctlIssue1->IssueDate().date().toString(QStringLiteral("yyyyMMdd"));
            const QString webFileName =
                issueRow ? modExtLib::ValueOrDefault(issueRow->value(QStringLiteral("WebFileName")), QString()).toString()
                         : QString();
            html = modHandOver::htmlVersionPath(m_sWorkingFolder, settings.PublicationID(), webFileName, date,
                                                settings.m_sExtension);
            text = modHandOver::textVersionPath(m_sWorkingFolder, settings.PublicationID(), date);
        }
        const QString attachment = card ? QString() : ui.ctlIssueContent1->Attachment();

        if (settings.m_lSendingMode == 2) {
            // The delivery service: the main program posts the mailing itself.
            if (settings.m_sPVNAccountName.isEmpty()) {
                tell(this, QStringLiteral("Account Not Defined"),
                     QStringLiteral("You need to define the Postvane account that you wish to use."));
                return;
            }
            if (m_oPendingRecipients)
                m_oPendingRecipients->commit();
            m_oPendingRecipients.reset();
            modHandOver::writeParamsTxt(subject, settings.m_sPVNEmail);

            // What cannot go out is said before anything is posted: without it the service would
            // mail a text-only issue, or nothing would happen at all.
            const bool withAttachment = !card && !attachment.isEmpty() && ui.ctlIssueContent1->ContentStyle() == 2;
            if (withAttachment && !modExtLib::FileExists(attachment)) {
                tell(this, QStringLiteral("Cannot Publish"),
                     QStringLiteral("The attachment of this issue cannot be found:\r\n\r\n%1\r\n\r\nNothing was sent.")
                         .arg(attachment));
                return;
            }
            if (!withAttachment && !modExtLib::FileExists(html)) {
                tell(this, QStringLiteral("Cannot Publish"),
                     QStringLiteral("The HTML version of this %1 cannot be found:\r\n\r\n%2\r\n\r\nNothing was sent.")
                         .arg(card ? QStringLiteral("card") : QStringLiteral("issue"), html));
                return;
            }
            // An issue always goes out with its text part; the delivery service takes a card as its page alone.
            if (!card && !modExtLib::FileExists(text)) {
                tell(this, QStringLiteral("Cannot Publish"),
                     QStringLiteral("The text version of this issue cannot be found:\r\n\r\n%1\r\n\r\nNothing was sent.")
                         .arg(text));
                return;
            }

            clsVelm *post = m_oPost.get();
            if (!post)
                throw BvnError(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("m_oPost"));
            connect(post, &clsVelm::Progress, this, &frmBrevant::m_oPost_Progress, Qt::UniqueConnection);
            connect(post, &clsVelm::Response, this, &frmBrevant::m_oPost_Response, Qt::UniqueConnection);
            ui.ProgressBar1->setMaximum(100);
            ui.ProgressBar1->setValue(0);
            ui.ProgressBar1->setVisible(true);
            post->ResetPost();
            post->setEmail(modHandOver::emailPvnPath());
            post->setName(settings.m_sPVNAccountName);
            post->setPassword(settings.m_sPVNPassword);
            post->setFile1(modHandOver::paramsTxtPath());
            if (card) {
                post->setFile3(html);
                post->DeliverFiles();
                return;
            }
            if (modExtLib::FileExists(html))
                post->setFile3(html);
            post->setFile4(text);
            if (withAttachment) {
                post->setAttachment(attachment);
                post->AttachFiles();
            } else {
                post->DeliverFiles();
            }
            return;
        }

        // The list's own mail account: the job for Brevsend.
        modHandOver::JobDescription job;
        if (card) {
            job.publicationTitle = modExtLib::ValueOrDefault(m_oCards.value(QStringLiteral("PublicationName")), QString()).toString();
            job.templateID = settings.m_lDefaultTemplate;
            job.text = text;
        } else {
            const QTreeWidgetItem *publication = ui.lvwPublications->currentItem();
            job.publicationTitle = publication ? publication->text(0) : QString();
            job.templateID = ui.ctlIssueContent1->TemplateID();
            job.text = text;
            job.attachment = attachment;
            if (!p_bPreview)
                job.issueID = issueID;
        }
        job.mailingListID = mailingListID;
        job.publicationID = settings.PublicationID();
        job.subjectLine = subject;
        job.html = html;
        job.lastRecord = m_lPendingLastRecord;
        QString ahead;
        if (!handOverJob(this, job, m_oPendingRecipients, ahead))
            return;
        if (!Ipc::startProgram(kSender)) {
            tell(this, QStringLiteral("Cannot Publish"),
                 QStringLiteral("Brevsend could not be started, so your mailing waits in the hand-over folder. It "
                                "goes out the next time Brevsend runs."));
            return;
        }
        // The issue (or card) is handed over, proof copies included.
        if (!card && m_oIssues.isOpen() && m_oIssues.FindFirst(QStringLiteral("IssueID"), issueID))
            m_oIssues.Update({{QStringLiteral("Unsent"), 0}});
        else
            modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), issueID,
                                               {{QStringLiteral("Unsent"), 0}});
        if (!ahead.isEmpty())
            tell(this, QStringLiteral("Mailings Waiting"),
                 QStringLiteral("Your mailing is handed over to Brevsend. It goes out after these mailings, which "
                                "Brevsend is sending now or has kept (a kept mailing is tried again each time "
                                "Brevsend starts):%1")
                     .arg(ahead));
    });
    m_ui->StatusBar1->setPanelText(2, QString());
    QApplication::restoreOverrideCursor();
}

void frmBrevant::m_oPost_Progress(int percent)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_m_oPost_Progress"), [&] { m_ui->ProgressBar1->setValue(percent); });
}

void frmBrevant::m_oPost_Response()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_m_oPost_Response"), [&] {
        m_ui->ProgressBar1->setVisible(false);
        frmResponse answer(this);
        answer.Response = m_oPost ? m_oPost->Text() : QString();
        MessageBox::execOrAnswer(&answer);
    });
}
