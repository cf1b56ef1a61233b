/*
 * Builds the box in the constructor, which ends by running Form_Load to fill in the texts. A click
 * on the web address arrives through the event filter, which passes it to Label2_Click to open the
 * browser. The address is made from modBrevant::m_sWebDomain, which the main window sets during
 * its start-up, so the box must be created after that.
 */
#include "main/shell/frmAbout.h"
#include "ui_frmAbout.h"

#include "main/shell/frmBrevant.h"
#include "platform/Clock.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Window.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// Draws an envelope in code, so no image file is needed: a blue rounded body and two white flap
// lines meeting at (16, 18).
QPixmap programPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x4E, 0x79));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 5, 30, 22), 3, 3);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(3, 8), QPointF(16, 18));
    p.drawLine(QPointF(16, 18), QPointF(29, 8));
    return picture;
}

}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ui(std::make_unique<Ui::frmAbout>())
{
    m_ui->setupUi(this);
    // setupUi has given the box its designed size, which is frozen here.
    setFixedSize(size());
    m_ui->Image1->setPixmap(programPicture());
    QPalette link = m_ui->Label2->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    m_ui->Label2->setPalette(link);
    // A label has no clicked signal, so its mouse events are watched instead.
    m_ui->Label2->installEventFilter(this);
    QPalette grey = m_ui->Line1_1->palette();
    grey.setColor(QPalette::Window, palette().color(QPalette::Disabled, QPalette::WindowText));
    m_ui->Line1_1->setPalette(grey);
    QPalette light = m_ui->Line1_0->palette();
    light.setColor(QPalette::Window, palette().color(QPalette::Light));
    m_ui->Line1_0->setPalette(light);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &frmAbout::cmdClose_Click);
    // Comes last because it writes to labels that setupUi creates.
    Form_Load();
}

// Defined here, where Ui::frmAbout is a complete type, as the unique_ptr needs to delete it.
frmAbout::~frmAbout() = default;

// The widths are minimums padded with zeros: 2, 0, 15 gives "Brevant 2.00.0015", and a longer
// number is not cut.
QString frmAbout::VersionLine(int major, int minor, int revision)
{
    return QStringLiteral("Brevant %1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString frmAbout::WebHost()
{
    return QStringLiteral("www.") + modBrevant::m_sWebDomain;
}

QString frmAbout::WebAddress()
{
    return QStringLiteral("https://") + WebHost() + QLatin1Char('/');
}

void frmAbout::Form_Load()
{
    // Each step is trapped by itself, so an error in one can be ignored and the later texts still
    // set.
    ErrorTrap trap(QStringLiteral("frmAbout_Form_Load"));
    trap.steps({
        [&] { setWindowIcon(QIcon()); },
        [&] { modExtLib::CenterForm(this); },
        [&] {
            m_ui->Label2->setText(WebHost());
            // Fits the label to its text, so the clickable area matches the address shown.
            m_ui->Label2->adjustSize();
        },
        [&] {
            m_ui->labVersion->setText(VersionLine(BVN_VERSION_MAJOR, BVN_VERSION_MINOR, BVN_VERSION_PATCH));
            m_ui->labVersion->adjustSize();
        },
        [&] {
            m_ui->Label1->setText(QStringLiteral("Brevant, the newsletter publisher.\n\n"
                                                 "Copyright %1 the Brevant developers. All rights reserved.")
                                      .arg(Clock::now().date().year()));
        },
    });
}

void frmAbout::Label2_Click()
{
    // A browser that does not open is not reported; the box stays open.
    ErrorTrap::call(QStringLiteral("frmAbout_Label2_Click"), [] { modExtLib::ShellOpen(WebAddress()); });
}

void frmAbout::cmdClose_Click()
{
    // Ends the dialog with the same result as Escape.
    ErrorTrap::call(QStringLiteral("frmAbout_cmdClose_Click"), [&] { reject(); });
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of any mouse button; returning true keeps the event from the label
    // itself.
    if (watched == m_ui->Label2 && event->type() == QEvent::MouseButtonRelease) {
        Label2_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
