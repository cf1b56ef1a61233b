// The header bar's right end: the date and time, renewed every second, or a quotation from q.1,
// as the user last chose with a double click; a click shows the next quotation.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Fills one label with either the time or a quotation, depending on the QActive registry value,
// which is read afresh on each timer tick, click and double click. The timer path redraws the time
// but posts a quotation only into an empty label, so a quotation stays until the user acts.
// PostLine moves LastQActive through the lines of the quotation file, so the sequence carries on
// after a restart. A double click stores the other mode first and then runs that mode's display
// method.
const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

QString &quotationFileOverride()
{
    // One path for the whole process, shared by all windows; it is built on first use.
    static QString path;
    return path;
}

// The label keeps its right edge when its text changes.
void setRotation(QLabel *label, const QString &caption, const QString &toolTip)
{
    // Taken before the text changes, because adjustSize alters the width. A label at x 700 and 100
    // wide ends at 800; if the new text needs 140, it moves to x 660.
    const int right = label->x() + label->width();
    label->setToolTip(toolTip);
    label->setText(caption);
    label->adjustSize();
    label->move(right - label->width(), label->y());
}

// A value read as a number; Empty reads as no value.
bool isValue(const QVariant &v, double number)
{
    return v.isValid() && VB::CDbl(v) == number;
}

}

QString frmBrevant::BuiltInQuotation()
{
    return QStringLiteral("Half my life is an act of revision.");
}

QString frmBrevant::BuiltInQuotationAuthor()
{
    return QStringLiteral("John Irving");
}

QString frmBrevant::QuotationFile()
{
    // Setting an empty path brings back the q.1 resource.
    return quotationFileOverride().isEmpty() ? Folders::resourcePath(QStringLiteral("q.1")) : quotationFileOverride();
}

void frmBrevant::setQuotationFile(const QString &path)
{
    quotationFileOverride() = path;
}

QVariant frmBrevant::readQActive() const
{
    return modExtLib::ReadRegValue(kSettingsKey, QStringLiteral("QActive"));
}

void frmBrevant::Timer1_Timer()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_Timer1_Timer"));
    if (isVisible() && !m_bFirstTickDone) {
        // The first tick after the window appeared: from now on a tick every second, and the
        // lists whose drawing is our own are drawn afresh.
        trap.steps({
            [&] { m_timer1->stop(); },
            [&] { m_timer1->setInterval(1000); },
            [&] { m_timer1->start(); },
            [&] {
                for (QTreeWidget *list : {m_ui->lvwMailingLists, m_ui->lvwGreetingCards, m_ui->lvwIssues,
                                          m_ui->lvwTemplates, m_ui->lvwCalendars}) {
                    list->setVisible(false);
                    list->setVisible(true);
                }
            },
            [&] { m_bFirstTickDone = true; },
        });
        // The time or quotation waits for the next tick, a second later.
        return;
    }
    QVariant active;
    if (!trap.run([&] { active = readQActive(); }))
        return;
    bool clock = true;
    // A missing value counts as the clock, so the time shows until a mode has been stored.
    if (!trap.run([&] { clock = !active.isValid() || VB::CDbl(active) == 0; }))
        return;
    if (clock) {
        trap.run([&] {
            const QDateTime now = Clock::now();
            setRotation(m_ui->labRotation,
                        VB::FormatDate(now, QStringLiteral("Short Date")) + QLatin1Char(' ')
                            + VB::FormatDate(now, QStringLiteral("h:nn AM/PM")),
                        QStringLiteral("Current time"));
        });
    } else {
        trap.run([&] {
            // Without this test the quotation would change every second.
            if (m_ui->labRotation->text().isEmpty())
                PostLine();
        });
    }
}

void frmBrevant::PostLine()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_PostLine"));
    QString text;
    if (!trap.run([&] {
            QFile file(QuotationFile());
            if (file.exists() && file.open(QIODevice::ReadOnly))
                text = Codec1252::toUnicode(file.readAll());
        }))
        return;
    // A missing, unreadable or empty file leaves both the label and LastQActive as they were, and
    // even the built-in quotation is not shown.
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting non-empty text gives at least one line, so last is never below 0.
    const qint32 last = qint32(lines.size()) - 1;

    QVariant stored;
    if (!trap.run([&] { stored = modExtLib::ReadRegValue(kSettingsKey, QStringLiteral("LastQActive")); }))
        return;
    if (!stored.isValid()) {
        // The very first quotation is our own; line 0 comes after the first wrap-around.
        trap.steps({
            [&] { setRotation(m_ui->labRotation, BuiltInQuotation(), BuiltInQuotationAuthor()); },
            [&] { modExtLib::WriteRegValue(kSettingsKey, QStringLiteral("LastQActive"), 0, Registry::DWord); },
        });
        return;
    }
    qint32 n = 0;
    if (!trap.run([&] {
            n = VB::CLng(stored) + 1;
            // With three lines last is 2: a stored 1 gives 2, and a stored 2 gives 3, which wraps
            // to 0. This also covers a file that has become shorter since the number was stored.
            if (n > last)
                n = 0;
            // Only a stored number below -1 gets here, as -5 gives -4; it must not reach lines.at.
            if (n < 0)
                throw BvnError(BvnErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }))
        return;
    trap.steps({
        [&] { modExtLib::WriteRegValue(kSettingsKey, QStringLiteral("LastQActive"), n, Registry::DWord); },
        [&] {
            const QString &line = lines.at(n);
            // The part before the tab is the caption, the part after it the tooltip.
            setRotation(m_ui->labRotation, modExtLib::TextBefore(line, QStringLiteral("\t")),
                        modExtLib::TextAfter(line, QStringLiteral("\t")));
        },
    });
}

void frmBrevant::labRotation_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_labRotation_Click"));
    QVariant active;
    bool quotations = false;
    if (!trap.run([&] {
            active = readQActive();
            quotations = isValue(active, 1);
        }))
        return;
    // While the time is showing, a click does nothing.
    if (quotations)
        trap.run([&] { PostLine(); });
}

void frmBrevant::labRotation_DblClick()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_labRotation_DblClick"));
    QVariant active;
    bool quotations = false;
    if (!trap.run([&] {
            active = readQActive();
            quotations = isValue(active, 1);
        }))
        return;
    if (quotations) {
        // Stored first, because Timer1_Timer reads QActive again to choose what to show; calling
        // it directly saves waiting for the next tick.
        trap.steps({
            [&] { modExtLib::WriteRegValue(kSettingsKey, QStringLiteral("QActive"), QStringLiteral("0"), Registry::String); },
            [&] { Timer1_Timer(); },
        });
    } else {
        // PostLine is called directly because the label still holds the time, and a tick would
        // leave that text standing. A missing QActive also comes here, so the first double click
        // turns quotations on.
        trap.steps({
            [&] { modExtLib::WriteRegValue(kSettingsKey, QStringLiteral("QActive"), QStringLiteral("1"), Registry::String); },
            [&] { PostLine(); },
        });
    }
}
