// The main window's mailings: the recipients of an issue, of its proof copy or of a greeting card,
// the summary in which the user confirms them, and the birthday window of the card's entry.
//
// The recipients file is written under a temporary name beside its real one; only the hand-over
// (frmBrevant_PublishHandOver.cpp) puts it in place, so a mailing the user did not confirm never
// replaces a job waiting for the sender.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/members/clsMembers.h"
#include "main/members/clsPublishRecipients.h"
#include "main/members/clsRecipientWriter.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PanelStatusBar.h"
#include "main/templates/modTemplatePictures.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modHandOver.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

namespace {

const QString kSelectedMembers = QStringLiteral("Selected Members");
const QString kAllMembers = QStringLiteral("All Members");
const QString kCrLf = QStringLiteral("\r\n");

// The hourglass while the step works; the normal pointer before each question and at the end.
class Hourglass
{
public:
    Hourglass() { wait(); }
    ~Hourglass() { normal(); }
    void wait()
    {
        if (!m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
    void normal()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = false;
};

// The entry of an editable box that is chosen: -1 when the text stands in the box on its own
// (typed, or an entry edited), as the box's list index reads then.
int chosenEntry(const QComboBox *box)
{
    const int i = box->currentIndex();
    return i >= 0 && box->itemText(i) == box->currentText() ? i : -1;
}

// The members a mailing leaves out for their address, for the box that confirms it or says
// that no one is left: how many, the first few by name.
QString leftOutText(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return QString();
    constexpr int kNamed = 5;
    const qsizetype n = leftOut.size();
    QString text = kCrLf + kCrLf
                   + (n == 1 ? QStringLiteral("1 member is left out for the address:")
                             : QStringLiteral("%1 members are left out for their addresses:").arg(n));
    for (qsizetype i = 0; i < qMin<qsizetype>(kNamed, n); ++i)
        text += kCrLf + leftOut[i];
    if (n > kNamed)
        text += kCrLf + QStringLiteral("and %1 more").arg(n - kNamed);
    return text;
}

void cannotPublish(QWidget *owner, bool card)
{
    MessageBox::show(QStringLiteral("The address to which you're sending this %1 doesn't appear to be valid.")
                             .arg(card ? QStringLiteral("card") : QStringLiteral("Issue"))
                         + kCrLf + kCrLf + QStringLiteral("Please select from the list or correct the email address."),
                     MessageBox::Exclamation, QStringLiteral("Cannot Publish"), owner);
}

}

QString frmBrevant::BirthdaySQL(const QDate &today, QVariantList &values)
{
    return clsPublishRecipients::BirthdaySQL(today, values);
}

void frmBrevant::PublishIt(bool p_bPreview)
{
    Hourglass hourglass;
    ErrorTrap::call(QStringLiteral("frmBrevant_PublishIt"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        bool resend = false;
        m_oPendingRecipients.reset();

        for (;;) {
            hourglass.wait();
            if (VerifyPublishSettings(settings, p_bPreview))
                return;

            const QTreeWidgetItem *node = TreeView1()->currentItem();
            const bool card = node && NavigationTree::key(node).contains(QLatin1String("!card"));
            qint32 issueID = 0;
            qint32 templateID = 0;
            if (card) {
                issueID = NavigationTree::tag(node).toInt();
                templateID = settings.TemplateID();
            } else {
                issueID = ui.ctlIssue1->IssueID();
                templateID = ui.ctlIssueContent1->TemplateID();
            }
            // An issue of its own HTML goes out as that page: one that holds nothing would reach
            // every member as a message of nothing, so it is told here and nothing is handed over.
            if (!card && ui.ctlIssueContent1->ContentStyle() == 1 && modExtLib::HoldsNoText(ui.ctlIssueContent1->HTML())) {
                hourglass.normal();
                MessageBox::show(QStringLiteral("The HTML of this issue is empty: the issue is set to send its own HTML, "
                                                "and none has been entered.")
                                     + kCrLf + kCrLf
                                     + QStringLiteral("Nothing was sent. Enter the issue's HTML, or choose another kind "
                                                      "of content for it."),
                                 MessageBox::Exclamation, QStringLiteral("Cannot Publish"), this);
                return;
            }
            // A page that shows a picture from this computer only takes it to the web first, and
            // is made anew to name it there.
            if (card || ui.ctlIssueContent1->ContentStyle() == 0) {
                hourglass.normal();
                const modTemplatePictures::Outcome pictures = modTemplatePictures::TakeToTheWeb(
                    this, m_sWorkingFolder, templateID, settings.PublicationID(),
                    card ? QStringLiteral("card") : QStringLiteral("issue"));
                if (pictures == modTemplatePictures::Outcome::NotTaken)
                    return;
                hourglass.wait();
                if (pictures == modTemplatePictures::Outcome::Taken)
                    CreateHTML(card ? 1 : 0);
            }

            const qint32 listID = settings.MailingListID();
            const qint32 mode = settings.m_lSendingMode;

            // The members are chosen by the rows of IssueMember as they stand now, and the job names
            // the last of them: the sender leaves out a member with a row written after it (another
            // mailing of the issue reaching the member meanwhile) and nobody for a row up to it, so
            // that a resend goes to every member chosen.
            const qint64 lastRecord = modHandOver::lastRecord(modBrevant::m_oMainDatabase);

            // The recipients file, under a temporary name until the hand-over puts it in place.
            const QString path = mode == 2 ? modHandOver::emailPvnPath() : modHandOver::publishDatPath();
            auto file = std::make_shared<WholeFile>(path);
            if (!file->open(QIODevice::WriteOnly))
                throw file->failureError();
            clsRecipientWriter writer(modBrevant::m_oMainDatabase, file.get(), listID, mode, issueID, templateID);
            writer.status = [this](const QString &text) { m_ui->StatusBar1->setPanelText(2, text); };
            if (mode == 2)
                writer.writeEmailPvnHeader();

            clsPublishRecipients pass(modBrevant::m_oMainDatabase, writer, listID);
            const QString proof = settings.m_sSendingEmailPreview;

            if (p_bPreview) {
                QComboBox *box = ui.cboPreviewGroup;
                const QString text = box->currentText();
                const int entry = chosenEntry(box);
                if (text == kSelectedMembers) {
                    pass.Picked(*ProofRecipients(), false, 0);
                } else if (text == proof) {
                    if (modExtLib::IsValidEmail(proof)) {
                        pass.Direct(proof);
                    } else {
                        hourglass.normal();
                        const int answer = MessageBox::show(
                            QStringLiteral("Your preview email address doesn't appear to be valid. Would you like to "
                                           "take a look at your Mailing List Settings to fix this?"),
                            MessageBox::YesNo | MessageBox::Question, QStringLiteral("Invalid Preview Email Address"),
                            this);
                        if (answer == MessageBox::Yes) {
                            ShowMailingListSettings(listID, 0);
                            clsSettings again;
                            again.setWorkingFolder(m_sWorkingFolder);
                            again.setMailingListID(listID);
                            if (!modExtLib::IsValidEmail(again.m_sSendingEmailPreview))
                                return;
                            pass.Direct(again.m_sSendingEmailPreview);
                            hourglass.wait();
                        }
                    }
                } else if (entry >= 0) {
                    pass.Group(box->itemData(entry).toInt(), 0);
                } else if (modExtLib::IsValidEmail(text)) {
                    pass.Direct(text);
                } else {
                    hourglass.normal();
                    cannotPublish(this, false);
                    return;
                }
            } else if (card) {
                QComboBox *box = findChild<QComboBox *>(QStringLiteral("cboCardGroup"));
                if (!box)
                    throw BvnError(91, QStringLiteral("Object variable or With block variable not set"),
                                   QStringLiteral("cboCardGroup"));
                const QString text = box->currentText();
                const int entry = chosenEntry(box);
                if (text == kSelectedMembers) {
                    pass.Picked(*Recipients(), false, 0);
                } else if (text == proof) {
                    pass.Direct(proof); // an invalid proof address writes nothing and counts nothing
                } else if (text == kAllMembers) {
                    pass.List(0);
                } else if (modExtLib::IsValidEmail(text)) {
                    pass.Direct(text);
                } else if (entry >= 0 && box->itemData(entry).toInt() == -1) {
                    pass.Birthdays(Clock::now().date());
                } else if (entry >= 0) {
                    pass.Group(box->itemData(entry).toInt(), 0);
                } else {
                    hourglass.normal();
                    cannotPublish(this, true);
                    return;
                }
            } else {
                QComboBox *box = ui.cboPublishGroup;
                const QString text = box->currentText();
                const int entry = chosenEntry(box);
                const bool dupes = ui.chkDupes->isChecked();
                const qint32 sentCheck = dupes ? 0 : issueID;
                if (text == kSelectedMembers) {
                    pass.Picked(*Recipients(), !dupes, sentCheck);
                } else if (text == kAllMembers) {
                    pass.List(sentCheck);
                } else if (entry >= 0) {
                    pass.Group(box->itemData(entry).toInt(), sentCheck);
                } else if (modExtLib::IsValidEmail(text)) {
                    pass.Direct(text);
                } else {
                    hourglass.normal();
                    cannotPublish(this, false);
                    return;
                }
            }
            // Every line is on the disk before the summary counts it.
            if (!file->flush())
                throw file->failureError();
            hourglass.normal();
            ui.StatusBar1->setPanelText(2, QString());

            // The publish summary: the count is of the lines written.
            const qint32 n = pass.Recipients();
            const qint32 k = pass.AlreadySent();
            const QString leftOut = leftOutText(pass.LeftOut());
            const QString buttons = QStringLiteral("&Yes\t&No");
            const QString caption = QStringLiteral("Publish Summary - Resend Option");
            auto word = [](qint32 count) { return modExtLib::Pluralize(count, QStringLiteral("member")); };
            bool again = false;
            if (n == 0 && k == 0) {
                MessageBox::show(QStringLiteral("No one has been selected to receive your message.") + leftOut,
                                 MessageBox::Exclamation, QStringLiteral("Unable to Send"), this);
                return;
            }
            if (n == 0) {
                const qint32 answer = modBrevant::ShowMessage(
                    QStringLiteral("ResendToEveryone"), buttons, caption,
                    QStringLiteral("All members have received this message.") + kCrLf + kCrLf
                        + QStringLiteral("Did you want to resend the message to everyone?") + leftOut,
                    3, 1, true, 5000);
                if (answer != 0)
                    return;
                again = true;
            } else if (k == 0) {
                if (!resend) {
                    const qint32 answer = modBrevant::ShowMessage(
                        QStringLiteral("PublishSummary"), buttons, QStringLiteral("Publish Summary"),
                        QStringLiteral("You've selected %1 %2 to receive this message. Would you like to continue?")
                                .arg(n)
                                .arg(word(n))
                            + leftOut,
                        3, 0, false, 0);
                    if (answer != 0)
                        return;
                }
            } else {
                const qint32 answer = modBrevant::ShowMessage(
                    QStringLiteral("ResendPublishSummary"), buttons, caption,
                    QStringLiteral("%1 %2 will receive this message who %3 not received it before.")
                            .arg(n)
                            .arg(word(n), n == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                        + kCrLf + kCrLf
                        + QStringLiteral("You've also selected %1 %2 to receive it, but it's already been sent to "
                                         "them. Did you want to resend the message to those that have already "
                                         "received it?")
                              .arg(k)
                              .arg(word(k))
                        + leftOut,
                    3, 1, false, 0);
                again = answer == 0;
            }
            if (again) {
                resend = true;
                ui.chkDupes->setChecked(true);
                continue; // the temporary file goes; the next pass writes its own
            }

            m_oPendingRecipients = file;
            m_lPendingLastRecord = lastRecord;
            hourglass.wait();
            WritePublishFiles(modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::AppDataFolder)), listID,
                              settings.PublicationID(), p_bPreview);
            // Handed over (the hand-over took the recipients file): the members left out for
            // their address are named where the sender names the ones that failed.
            if (!m_oPendingRecipients) {
                QStringList leftOut = pass.LeftOut();
                modHandOver::appendErrorReport(modExtLib::AddBackslash(m_sWorkingFolder), leftOut);
            }
            m_oPendingRecipients.reset();
            return;
        }
    });
    m_oPendingRecipients.reset();
    hourglass.normal();
}
