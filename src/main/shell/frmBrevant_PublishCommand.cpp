// "Publish Now..." of the issue's publish panel, and the pre-flight check of the mailing list's
// account that every mailing (issue, proof copy, greeting card) runs before its recipients.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/publish/frmUploadProgress.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PictureBox.h"
#include "main/templates/modTemplatePictures.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool ticked(const QCheckBox *box)
{
    return box->isEnabled() && box->checkState() == Qt::Checked;
}

qint32 selectedData(const QComboBox *box)
{
    return box && box->currentIndex() >= 0 ? box->itemData(box->currentIndex()).toInt() : 0;
}

// The list keeps no port of its incoming server: "host:port" names one, as for the sender.
void setPopServer(PopClient &pop, const QString &server)
{
    const auto [host, port] = modBrevant::IncomingServer(server, pop.port());
    pop.setServer(host);
    pop.setPort(port);
}

// What a failed check of the list's account adds to its box when the server could not be
// reached: which one, on which port.
QString serverTried(const MailSessionClient *client, int error)
{
    return client ? modBrevant::MailServerTried(error, client->server(), client->port()) : QString();
}

void warn(QWidget *owner, const QString &caption, const QString &text)
{
    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, caption, owner);
}

void fillGroups(QComboBox *box, const QString &first, qint32 listID, bool preview)
{
    box->clear();
    box->addItem(first, 0);
    QSqlQuery rows = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE PreviewGroup = ? AND MailingListID = ? "
                       "ORDER BY GroupName"),
        {preview ? -1 : 0, listID});
    while (rows.next())
        box->addItem(QLatin1Char('\'') + modExtLib::ValueOrDefault(rows.value(1), QString()).toString()
                         + QStringLiteral("' Group"),
                     rows.value(0).toInt());
    box->setCurrentIndex(0);
}

}

void frmBrevant::connectPublishCommands()
{
    connect(m_ui->cmdPublish, &QPushButton::clicked, this, [this] { cmdPublish_Click(); });
}

void frmBrevant::cmdPublish_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    bool rendered = false;
    const auto publicationID = [&] {
        const QTreeWidgetItem *item = ui.lvwPublications->currentItem();
        return item ? NavigationTree::tag(item).toInt() : 0;
    };
    const auto upload = [&](qint32 publication, qint32 issue) {
        frmUploadProgress window(this);
        window.Publication = publication;
        window.Issue = issue;
        MessageBox::execOrAnswer(&window);
    };
    // Pages that show a picture from this computer only take it to the web before they are
    // uploaded; when it does not go, nothing is uploaded or mailed.
    bool stopped = false;
    const auto picturesOnTheWeb = [&](qint32 templateId, const QString &page) {
        stopped = stopped
                  || modTemplatePictures::TakeToTheWeb(this, m_sWorkingFolder, templateId, publicationID(), page)
                         == modTemplatePictures::Outcome::NotTaken;
    };
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdPublish_Click"));
    trap.steps({
        [&] { ui.cmdPublish->setEnabled(false); },
        [&] {
            if (ticked(ui.chkUploadArchive)) {
                clsSettings archive;
                archive.setWorkingFolder(m_sWorkingFolder);
                archive.setPublicationID(-publicationID());
                picturesOnTheWeb(archive.m_lDefaultTemplate, QStringLiteral("archive page"));
            }
            if (ticked(ui.chkUploadIssue) && ui.ctlIssueContent1->ContentStyle() == 0)
                picturesOnTheWeb(ui.ctlIssueContent1->TemplateID(), QStringLiteral("issue"));
        },
    });
    if (!stopped)
        trap.steps({
            [&] {
                if (ticked(ui.chkUploadArchive))
                    CreateArchive();
            },
            [&] {
                if (ticked(ui.chkUploadIssue)) {
                    CreateHTML(0);
                    CreateText();
                    CreateRSS();
                    rendered = true;
                }
            },
            [&] {
                // The archive page first, then the issue page; an upload that failed or was closed
                // keeps nothing that follows from running.
                if (ticked(ui.chkUploadArchive))
                    upload(-publicationID(), 0);
            },
            [&] {
                if (ticked(ui.chkUploadIssue))
                    upload(publicationID(), ui.ctlIssue1->IssueID());
            },
            [&] {
                if (ui.chkEmailIssue->checkState() == Qt::Checked && !rendered) {
                    CreateHTML(0);
                    CreateText();
                }
            },
            [&] {
                if (ui.chkEmailIssue->checkState() == Qt::Checked)
                    PublishIt(false);
            },
        });
    if (trap.hasLeft())
        QApplication::restoreOverrideCursor();
    ui.cmdPublish->setEnabled(true);
}

bool frmBrevant::VerifyPublishSettings(clsSettings &settings, bool p_bPreview)
{
    Ui::frmBrevant &ui = *m_ui;
    for (;;) {
        std::unique_ptr<SmtpClient> smtp;
        std::unique_ptr<PopClient> pop;
        try {
            smtp = modBrevant::NewSmtpClient();
            pop = modBrevant::NewPopClient(true);
            bool failed = false;
            bool startOver = true;
            while (startOver) {
                startOver = false;
                failed = false;
                // The publication, list and template of the mailing about to be made.
                const QTreeWidgetItem *node = TreeView1()->currentItem();
                const bool card = node && NavigationTree::key(node).contains(QLatin1String("!card"));
                if (card) {
                    settings.setPublicationID(m_oCards.value(QStringLiteral("PublicationID")).toInt());
                    settings.setMailingListID(selectedData(findChild<QComboBox *>(QStringLiteral("cboCardMailingList"))));
                    settings.setTemplateID(settings.m_lDefaultTemplate);
                } else {
                    const QTreeWidgetItem *publication = ui.lvwPublications->currentItem();
                    settings.setPublicationID(publication ? NavigationTree::tag(publication).toInt() : 0);
                    settings.setMailingListID(
                        selectedData(p_bPreview ? ui.cboPreviewMailingList : ui.cboPublishMailingList));
                    settings.setTemplateID(ui.ctlIssueContent1->TemplateID());
                }

                if (settings.MailingListID() == 0) {
                    QApplication::restoreOverrideCursor();
                    const int answer = MessageBox::show(
                        QStringLiteral("Your Publication settings don't have a default mailing list, which means that "
                                       "no one can receive your email.")
                            + kCrLf + kCrLf + QStringLiteral("Would you like to open your Publication Settings to fix this?"),
                        MessageBox::YesNo | MessageBox::Question, QStringLiteral("No Mailing List Chosen"), this);
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    if (answer != MessageBox::Yes)
                        return true;
                    cmdPublicationSettings_Click();
                    const QTreeWidgetItem *parent = node ? node->parent() : nullptr;
                    if (parent)
                        settings.setPublicationID(NavigationTree::tag(parent).toInt());
                    settings.setMailingListID(settings.m_lDefaultMailingList);
                    fillGroups(ui.cboPreviewGroup, settings.m_sSendingEmailPreview, settings.MailingListID(), true);
                    fillGroups(ui.cboPublishGroup, QStringLiteral("All Members"), settings.MailingListID(), false);
                }

                // The delivery service needs no account of the list's own.
                if (settings.m_lSendingMode != 0)
                    return false;

                const bool account = !settings.m_sSendingLoginName.isEmpty() && !settings.m_sSendingSMTPServer.isEmpty();
                if (account && settings.m_lSendingAuthenticationRequired == 1) {
                    smtp->setAuthentication(1);
                    smtp->setUserName(settings.m_sSendingLoginName);
                    smtp->setPassword(settings.m_sSendingPassword);
                    smtp->setAuthenticationMode(1);
                } else if (!settings.m_sSendingLoginName.isEmpty() && !settings.m_sSendingPOPServer.isEmpty()
                           && settings.m_lSendingIMAP == 0) {
                    setPopServer(*pop, settings.m_sSendingPOPServer);
                    pop->setUserName(settings.m_sSendingLoginName);
                    pop->setPassword(settings.m_sSendingPassword);
                    if (pop->connectToServer() && pop->state() == MailSessionClient::Connected) {
                        pop->disconnectFromServer();
                    } else {
                        QApplication::restoreOverrideCursor();
                        const int answer = MessageBox::show(
                            QStringLiteral("There's a problem with your POP account settings. This might have an "
                                           "effect on your ability to send out your newsletter.")
                                + kCrLf + kCrLf + QStringLiteral("Do you wish to continue?"),
                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                            QStringLiteral("POP Connection Error"), this);
                        QApplication::setOverrideCursor(Qt::WaitCursor);
                        if (answer != MessageBox::Yes)
                            return true;
                    }
                }

                if (account) {
                    // The list's port always: the sender connects there, so the test does too.
                    smtp->setServer(settings.m_sSendingSMTPServer);
                    if (settings.m_lSendingSMTPPort > 0)
                        smtp->setPort(settings.m_lSendingSMTPPort);
                    smtp->connectToServer();
                    smtp->disconnectFromServer();
                } else {
                    QApplication::restoreOverrideCursor();
                    const int answer = MessageBox::show(
                        QStringLiteral("You haven't entered your email account settings yet.") + kCrLf + kCrLf
                            + QStringLiteral("If you want to send email, you'll need to enter your settings. Would you "
                                             "like to enter those settings now?."),
                        MessageBox::YesNo | MessageBox::Question, QStringLiteral("No Email Account Settings"), this);
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    if (answer == MessageBox::Yes && ShowMailingListSettings(settings.MailingListID(), 0)) {
                        startOver = true;
                        continue;
                    }
                    failed = true;
                }
            }

            if (pop->lastError() != 0 || (smtp->lastError() != 0 && !failed)) {
                QApplication::restoreOverrideCursor();
                if (pop->lastError() != 0)
                    warn(this, QStringLiteral("POP Settings Error"),
                         modBrevant::SocketErrorText(pop->lastError()) + serverTried(pop.get(), pop->lastError()));
                else
                    warn(this, QStringLiteral("SMTP Settings Error"),
                         smtp->lastErrorText() + serverTried(smtp.get(), smtp->lastError()));
                QApplication::setOverrideCursor(Qt::WaitCursor);
                failed = true;
            }
            return failed;
        } catch (const std::exception &e) {
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            ui.picSnapshot->setVisible(false);
            QApplication::restoreOverrideCursor();
            const int smtpError = smtp ? smtp->lastError() : 0;
            const int popError = pop ? pop->lastError() : 0;
            bool shown = true;
            if (d.number == 11001 || smtpError == 11001 || popError == 11001) {
                warn(this, QStringLiteral("Unable to Connect to Server"),
                     QStringLiteral("It appears as though you can't connect to the server, which could be for a few "
                                    "reasons.")
                         + kCrLf + kCrLf
                         + QStringLiteral("You might not be connected to the Internet at the moment, or you may have "
                                          "misspelled the name of your mail server.")
                         + kCrLf + kCrLf
                         + QStringLiteral("Re-check your Internet connection and your mailing list settings and try "
                                          "again.")
                         + (popError == 11001 ? serverTried(pop.get(), popError) : serverTried(smtp.get(), 11001)));
            } else if (smtpError > 0) {
                // A protected connection that could not be made is no fault of the settings: its
                // text says what failed.
                warn(this, QStringLiteral("Publishing Error"),
                     smtp->lastErrorText()
                         + (smtp->lastErrorIsTls()
                                ? QString()
                                : kCrLf + kCrLf
                                      + QStringLiteral("Please double-check your connection to the Internet and your "
                                                       "email settings - your user name or password may be entered "
                                                       "incorrectly."))
                         + serverTried(smtp.get(), smtpError));
            } else if (popError > 0) {
                warn(this, QStringLiteral("Publishing Error"),
                     (pop->lastErrorIsTls() ? pop->lastErrorText() : modBrevant::SocketErrorText(popError))
                         + serverTried(pop.get(), popError));
            } else {
                shown = false;
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (shown)
                return true;
            const qint32 answer = modBrevant::ReportError(qint32(d.number), d.description,
                                                          QStringLiteral("frmBrevant_VerifyPublishSettings"));
            // A retry runs the check again from its start; any other answer stops the mailing,
            // since an account that was not checked is not known to send.
            if (answer != modBrevant::ErrRetry)
                return true;
        }
    }
}
