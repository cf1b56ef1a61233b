#include "sender/clsBrevsend.h"
#include "sender/clsBrevsend_Private.h"

#include "shared/settings/modHandOver.h"
#include "platform/Clock.h"
#include "platform/VBCompat.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"

#include <future>

namespace {

// What goes wrong while a message is made counts as a message that failed, as it would
// inside the send.
SendOutcome failureOf(const std::exception &e)
{
    const ErrorTrap::Described d = ErrorTrap::describe(e);
    SendOutcome failed;
    failed.raisedNumber = d.number;
    failed.raisedDescription = d.description;
    return failed;
}

// Header values are single lines: a merged value never adds a header of its own.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

}

QString clsBrevsend::fromField() const
{
    const QString orgName = m_oSettings ? m_oSettings->m_sSendingOrgName : QString();
    const QString email = m_oSettings ? m_oSettings->m_sSendingEmail : QString();
    return orgName.isEmpty() ? email : QStringLiteral("\"%1\" <%2>").arg(orgName, email);
}

clsBrevsend::Message clsBrevsend::prepareLine(const QString &line)
{
    Message m;
    m.from = fromField();
    if (modHandOver::isCustomLine(line)) {
        const modHandOver::CustomLine c = modHandOver::parseCustomLine(line);
        m.custom = true;
        m.to = c.address;
        m.text = c.text;
        m.html = c.html;
        m.subject = c.subject;
        m.textOnly = c.html.isEmpty();
        return m;
    }

    const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
    // The issue's number as the main program writes it (a few digits) needs no general number test.
    bool plain = parsed.issueID.size() > 0 && parsed.issueID.size() < 10;
    for (const QChar c : parsed.issueID)
        plain = plain && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    m.issueID = plain ? parsed.issueID.toInt() : VB::CLng(parsed.issueID);
    m.to = parsed.address;

    const clsSenderData::Member member = m_data.findMember(m.to);
    const QVector<modMergeValue::Field> &fields = m_data.memberFields();
    QVector<QString> values(fields.size());
    const auto defaults = [this](const QString &f) { return m_data.mergeDefault(f); };
    // The HTML part takes a member's value as text (escaped), a merge default as the HTML it is;
    // the text part and the subject take a merge default as the text it shows.
    QVector<QString> htmlValues(fields.size());
    for (int i : m_mergedFields) { // only the fields the job's tags name need a value
        bool fromDefault = false;
        values[i] = modMergeValue::forField(fields[i], member.values.value(i), member.found, defaults, &fromDefault);
        htmlValues[i] = fromDefault ? values[i] : values[i].toHtmlEscaped();
        if (fromDefault)
            values[i] = modMergeValue::shownText(values[i]);
    }

    m.html = m_htmlMerge.merge(htmlValues);
    m.text = m_textMerge.merge(values);
    m.subject = m_subjectMerge.merge(values);
    m.textOnly = member.textOnly == 1;
    m.attachment = m_sAttachment;
    return m;
}

OutgoingMail clsBrevsend::composeMail(const QString &from, const QString &to, const QString &subject,
                                      const QString &textBody, const QString &htmlBody, bool textOnly,
                                      const QString &attachment, bool wireLater)
{
    OutgoingMail mail;
    mail.from = oneLine(from);
    mail.to = oneLine(to);
    mail.subject = oneLine(subject);
    mail.text = textBody;
    if (!attachment.isEmpty()) {
        mail.form = OutgoingMail::WithAttachment;
        mail.attachment = attachment;
        mail.attached = m_attached;
    } else if (textOnly || htmlBody.isEmpty()) {
        mail.form = OutgoingMail::Plain;
    } else {
        mail.form = OutgoingMail::Alternative;
        mail.html = htmlBody;
        if (textBody.isEmpty())
            mail.text = htmlBody; // the HTML source stands in the plain part
    }
    if (m_oSMTP->wantsWire()) {
        // The forms belong to the run's sender and hold the attachment as the take read it,
        // encoded once for every message; a custom line has no attachment and no other sender.
        // From here on the forms alone hold the attachment: the messages are made from them.
        if (!m_forms || m_formsFrom != mail.from) {
            auto forms = std::make_unique<clsMessageForms>(mail.from, m_attached);
            if (m_forms)
                forms->takeAttachmentOf(*m_forms);
            m_forms = std::move(forms);
            m_formsFrom = mail.from;
            m_attached.bytes = QByteArray();
        }
        mail.attached.bytes = QByteArray(); // the forms hold them
        if (!wireLater)
            takePieces(mail, m_forms->pieces(mail, Clock::now()));
        mail.envelopeFrom = m_forms->envelopeSender();
        mail.envelopeTo = clsMessageForms::envelopeRecipient(mail.to);
    }
    return mail;
}

bool clsBrevsend::finishMail(const SendOutcome &outcome, const Message &message)
{
    m_bAccepted = false;
    if (!outcome.accepted) {
        // An address the link would not put into an envelope tells nothing of the connection.
        if (!isRefusedAddress(outcome))
            ++m_lFailuresInRow;
        if (outcome.uncertain) {
            const bool recorded = !message.custom && !m_bPreview;
            // A stop that gave up the wait for the answer ended the connection itself.
            const QString cause = m_bStop && outcome.errorNumber == NetErr::Interrupted
                                      ? QStringLiteral("sending was stopped before the server answered")
                                  : outcome.errorText.isEmpty() ? QStringLiteral("no answer")
                                                                : outcome.errorText;
            addError(message.to
                     + QStringLiteral(": Delivery uncertain: the connection to the mail server %1 was lost after the "
                                      "message went out, before the server confirmed it (%2). It may have arrived; it "
                                      "%3 not sent again.")
                           .arg(mailServerText(), cause,
                                recorded ? QStringLiteral("is recorded as sent and is") : QStringLiteral("is")));
        } else if (outcome.errorNumber > 0) {
            addError(message.to + QStringLiteral(": ") + outcome.errorText);
        } else {
            modBrevant::ReportError(qint32(outcome.raisedNumber), outcome.raisedDescription,
                                    QStringLiteral("frmPublish_SendHTMLEmail"), QString());
        }
        return false;
    }
    // The server took the message: it counts as sent even when the connection is gone
    // afterwards, which the loop renews before the next message.
    m_bAccepted = true;
    m_lFailuresInRow = 0;
    m_connectionFailures.clear(); // the message that failed so went out on a later try
    return true;
}

clsBrevsend::Prepared clsBrevsend::prepare(qint32 lineIndex, bool wireLater)
{
    Prepared p;
    p.line = lineIndex;
    const QString line = m_asLines.value(lineIndex);
    // The members of this line and the next ones are read together, rather than one statement
    // (and one read of the database) per message.
    if (!modHandOver::isCustomLine(line) && !m_data.holdsMember(modHandOver::parseOrdinaryLine(line).address)) {
        QStringList next;
        for (qint32 i = lineIndex; i < m_lEndLine && next.size() < clsSenderData::kReadTogether; ++i) {
            const QString l = m_asLines.value(i);
            if (!l.isEmpty() && !modHandOver::isCustomLine(l))
                next << modHandOver::parseOrdinaryLine(l).address;
        }
        m_data.readMembers(next);
    }
    p.message = prepareLine(line);
    // A confirmation mail gets no row to find it by: its note names its place in this job.
    p.message.note = p.message.custom ? clsSendJournal::Note::confirmation(p.message.to, m_jobName, m_datSize, lineIndex,
                                                                           clsSendJournal::digestOf(line))
                                      : clsSendJournal::Note(p.message.issueID, p.message.to);
    // What goes wrong while the message is composed counts as a message that failed, as it
    // would inside the send.
    try {
        p.mail = composeMail(p.message.from, p.message.to, p.message.subject, p.message.text, p.message.html,
                             p.message.textOnly, p.message.attachment, wireLater);
    } catch (const std::exception &e) {
        p.composeFailure = failureOf(e);
    }
    return p;
}

qint32 clsBrevsend::nextLineToSend(qint32 afterLine) const
{
    qint32 next = afterLine + 1;
    while (next < m_lEndLine && (m_asLines.value(next).isEmpty() || isSettled(m_asLines.value(next))))
        ++next;
    return next;
}

void clsBrevsend::prepareAhead(qint32 afterLine)
{
    m_ahead.reset();
    // Only a link that sends prepared bytes gains from it, and only while the run goes on
    // without pauses: the next message is made while the server answers this one.
    if (!m_oSMTP->wantsWire() || m_bStop || (m_oSettings && m_oSettings->m_lSendingSeconds >= 1)
        || (m_lBatchNumber > 0 && m_lBatchCount + 1 >= m_lBatchNumber))
        return;
    const qint32 next = nextLineToSend(afterLine);
    if (next >= m_lEndLine)
        return;
    try {
        m_ahead = prepare(next, true);
    } catch (const std::exception &) {
        // Made again in its turn, where its error is reported.
        m_ahead.reset();
        return;
    }
    if (!m_ahead->composeFailure && m_forms)
        m_ahead->wire = std::async(std::launch::async,
                                   [forms = m_forms.get(), mail = m_ahead->mail, when = Clock::now()] {
                                       return forms->pieces(mail, when);
                                   });
}

void clsBrevsend::takeWire(Prepared &p)
{
    if (!p.wire.valid())
        return;
    try {
        takePieces(p.mail, p.wire.get());
    } catch (const std::exception &e) {
        p.composeFailure = failureOf(e);
    }
}

void clsBrevsend::takePieces(OutgoingMail &mail, QByteArrayList pieces)
{
    mail.wire = pieces.isEmpty() ? QByteArray() : pieces.takeFirst();
    mail.wireAfter = std::move(pieces);
}
