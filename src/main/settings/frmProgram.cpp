/*
 * Builds the program settings dialog, fills it from two stores and writes it back. The check boxes
 * live in the registry as numbers whose sense is reversed, while the paste choice, the SMTP port
 * and the proxy fields live in a clsSettings object that the dialog owns from Form_Load until
 * done. One table drives the boxes: the constructor creates them from it, and the load and save
 * code finds them again by value name through box(). OK stores both parts and closes; the proxy
 * button opens frmFirewall and stores the clsSettings part at once, without waiting for OK.
 */
#include "main/settings/frmProgram.h"

#include "main/settings/frmFirewall.h"
#include "main/settings/modEntryFields.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString MessagesKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Messages");

// The check boxes top to bottom: control, caption, Messages value.
struct Option {
    const char *control;
    const char *caption;
    const char *value;
};
// The value name is also the key under which box() finds the control. A new row here also needs
// its name in MessageValues to be loaded and in WriteOrder to be saved, or the box shows but
// neither reads nor keeps its state.
constexpr Option Options[] = {
    {"chkSummary", "Show Publication &summary", "PublishSummary"},
    {"chkResend", "Show caution when &resending to those who may have received message", "ResendPublishSummary"},
    {"chkImportInstructions", "Show import i&nstructions", "Import"},
    {"chkBackgroundColor", "&Background color caution", "BackgroundColor"},
    {"chkContentAreaCaution", "Show &Content Area ca&ution", "WarnContentArea"},
    {"chkAlwaysSpellCheck", "Run spell &check on every article", "AlwaysSpellCheck"},
    {"chkNoMisspellings", "Ann&ounce when no misspellings are found", "SpellCheck"},
};

// The order in which OK writes the values.
const QStringList WriteOrder = {QStringLiteral("PublishSummary"), QStringLiteral("ResendPublishSummary"),
                                QStringLiteral("Import"),         QStringLiteral("BackgroundColor"),
                                QStringLiteral("AlwaysSpellCheck"), QStringLiteral("SpellCheck"),
                                QStringLiteral("WarnContentArea")};

}

const QStringList frmProgram::MessageValues = {
    QStringLiteral("PublishSummary"),   QStringLiteral("Import"),     QStringLiteral("BackgroundColor"),
    QStringLiteral("ResendPublishSummary"), QStringLiteral("AlwaysSpellCheck"), QStringLiteral("SpellCheck"),
    QStringLiteral("WarnContentArea")};

// The order inside matters: the boxes must exist before the connections look them up by name, and
// Form_Load comes last because it sets controls created above and calls box().
frmProgram::frmProgram(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProgram"));
    setWindowTitle(QStringLiteral("Program Settings"));
    auto *outer = new QVBoxLayout(this);

    auto *paste = new QHBoxLayout;
    m_optPasteChoice[0] = new QRadioButton(QStringLiteral("P&aste Content from Clipboard as Text"), this);
    m_optPasteChoice[1] = new QRadioButton(QStringLiteral("Paste as Rich Text For&mat"), this);
    for (int i = 0; i < 2; ++i) {
        m_optPasteChoice[i]->setObjectName(QStringLiteral("optPasteChoice_%1").arg(i));
        paste->addWidget(m_optPasteChoice[i]);
    }
    // One choice is set before any stored value is read, so the pair is never left with neither
    // button on. The two buttons share a parent, which makes Qt switch one off when the other goes
    // on.
    m_optPasteChoice[0]->setChecked(true);
    outer->addLayout(paste);

    auto *port = new QHBoxLayout;
    auto *portLabel = new QLabel(QStringLiteral("SMTP Custom Port Setting"), this);
    m_txtSMTPPort = new QLineEdit(QStringLiteral("25"), this);
    m_txtSMTPPort->setObjectName(QStringLiteral("txtSMTPPort"));
    m_txtSMTPPort->setMinimumWidth(Twips::toPixelsX(1095));
    modEntryFields::FilterPort(m_txtSMTPPort);
    port->addWidget(portLabel);
    port->addWidget(m_txtSMTPPort);
    port->addStretch();
    outer->addLayout(port);

    for (const Option &o : Options) {
        auto *check = new QCheckBox(QString::fromLatin1(o.caption), this);
        check->setObjectName(QLatin1String(o.control));
        // The list keeps the table's order, which the tab order further down follows, and pairs
        // each box with its registry value name for box().
        m_boxes << qMakePair(QString::fromLatin1(o.value), check);
        // This box depends on the one above it, so it is set in by 300 twips, which is 20 pixels
        // at 96 dpi (1440 twips to the inch).
        if (QLatin1String(o.value) == QLatin1String("SpellCheck")) {
            auto *indented = new QHBoxLayout;
            indented->addSpacing(Twips::toPixelsX(300));
            indented->addWidget(check);
            outer->addLayout(indented);
        } else {
            outer->addWidget(check);
        }
    }

    auto *grey = new QFrame(this);
    grey->setFrameShape(QFrame::HLine);
    grey->setFrameShadow(QFrame::Sunken);
    outer->addWidget(grey);
    auto *note = new QLabel(
        QStringLiteral("If your computer must go through a firewall to access the Internet, enter those settings below."), this);
    note->setWordWrap(true);
    outer->addWidget(note);
    m_cmdFirewallSettings = new QPushButton(QStringLiteral("Pro&xy Settings..."), this);
    m_cmdFirewallSettings->setObjectName(QStringLiteral("cmdFirewallSettings"));
    m_cmdFirewallSettings->setAutoDefault(false);
    auto *proxyRow = new QHBoxLayout;
    proxyRow->addWidget(m_cmdFirewallSettings);
    proxyRow->addStretch();
    outer->addLayout(proxyRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {m_cmdOK, m_cmdCancel}) {
        b->setMinimumSize(Twips::toPixelsX(1215), Twips::toPixelsY(390));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_cmdOK->setDefault(true);
    outer->addLayout(buttons);
    setMinimumSize(Twips::toPixelsX(5790), Twips::toPixelsY(6120));
    // The layout's size hint fixes the window size, so the user cannot resize the dialog and it
    // follows its contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *order[] = {m_optPasteChoice[0], m_optPasteChoice[1]};
    QWidget *previous = order[1];
    setTabOrder(order[0], order[1]);
    // Each call ties one control to the one before it, so previous has to move along with the
    // loop; it starts at the second paste button.
    for (const auto &[value, check] : std::as_const(m_boxes)) {
        setTabOrder(previous, check);
        previous = check;
    }
    // The port box comes last in the tab order, after Cancel, although it stands near the top of
    // the dialog.
    for (QWidget *w : std::initializer_list<QWidget *>{m_cmdFirewallSettings, m_cmdOK, m_cmdCancel, m_txtSMTPPort}) {
        setTabOrder(previous, w);
        previous = w;
    }

    // toggled fires on changes made by the user and by code, but not when setChecked leaves the
    // state as it was.
    connect(box(QStringLiteral("AlwaysSpellCheck")), &QCheckBox::toggled, this, &frmProgram::chkAlwaysSpellCheck_Click);
    connect(m_cmdFirewallSettings, &QPushButton::clicked, this, &frmProgram::cmdFirewallSettings_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmProgram::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

// Defined here and not in the header, because unique_ptr needs the complete clsSettings type to
// delete it and the header only declares that class.
frmProgram::~frmProgram() = default;

// Searches the list by value name and returns null for an unknown one. Callers use the result
// without a test, so they may pass only names from the Options table; the seven in MessageValues
// and the seven in WriteOrder are all there.
QCheckBox *frmProgram::box(const QString &value) const
{
    for (const auto &[name, check] : m_boxes)
        if (name == value)
            return check;
    return nullptr;
}

void frmProgram::Form_Load()
{
    ErrorTrap(QStringLiteral("frmProgram_Form_Load")).steps({
        [&] {
            m_oSettings = std::make_unique<clsSettings>();
            m_oSettings->setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
        },
        // A stored choice other than rich text shows as text.
        [&] { m_optPasteChoice[m_oSettings->m_lPasteChoice == 1 ? 1 : 0]->setChecked(true); },
        [&] { m_txtSMTPPort->setText(QString::number(m_oSettings->m_lSMTPPort)); },
        [&] {
            for (const QString &value : MessageValues) {
                // Missing or 0: the message shows; any other number keeps it silent.
                const QVariant v = modExtLib::ReadRegValue(MessagesKey, value);
                // The number test stands before the conversion, so CDbl is reached only with a
                // value that is numeric. A stored 1 gives silent and clears the box, a stored 0
                // ticks it, and text that is no number counts as a missing value and ticks it too.
                const bool silent = v.isValid() && VB::IsNumeric(v) && VB::CDbl(v) != 0;
                box(value)->setChecked(!silent);
            }
        },
        [&] { chkAlwaysSpellCheck_Click(); },
        [&] {
            adjustSize();
            modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        },
    });
}

// Makes the misspellings box usable only while spell checking is on. Form_Load also calls it
// directly: a box that starts clear and is loaded as clear sends no toggled signal, and the
// dependent box would stay enabled.
void frmProgram::chkAlwaysSpellCheck_Click()
{
    ErrorTrap::call(QStringLiteral("frmProgram_chkAlwaysSpellCheck_Click"), [&] {
        box(QStringLiteral("SpellCheck"))->setEnabled(box(QStringLiteral("AlwaysSpellCheck"))->isChecked());
    });
}

void frmProgram::applyPortRule()
{
    // The text 587 makes the stored port 587, while text that is not a number leaves it alone.
    // Both callers run this inside a trapped step, which is where a failing conversion ends up; it
    // throws before the assignment.
    const QString text = m_txtSMTPPort->text();
    if (VB::IsNumeric(text))
        m_oSettings->m_lSMTPPort = VB::CLng(text); // beyond 32 bits: overflow, the stored port stays
}

// Lends the proxy fields to frmFirewall and takes them back when it reports OK. The save that
// follows is immediate, so Cancel in this dialog no longer undoes the proxy fields, the paste
// choice or the port. The check boxes are not written here.
void frmProgram::cmdFirewallSettings_Click()
{
    ErrorTrap trap(QStringLiteral("frmProgram_cmdFirewallSettings_Click"));
    if (!m_oSettings)
        return;
    clsSettings &s = *m_oSettings;
    // The dialog stays alive until this method ends, because its fields are read after it has
    // closed; the unique_ptr then deletes it instead of leaving it to its parent.
    auto proxy = std::make_unique<frmFirewall>(this);
    frmFirewall &f = *proxy;
    // The same twenty names on both sides, HTTP, FTP, POP and SMTP in turn.
    const auto copy = [&](bool toDialog) {
// The ## operator pastes the protocol into the member names: with HTTP, the first line copies
// m_lHTTPFirewallType. Both classes must therefore keep the same spelling for these members, and a
// difference fails to compile.
#define BVN_PROXY_FIELDS(P)                                                                                        \
    if (toDialog) {                                                                                                \
        f.m_l##P##FirewallType = s.m_l##P##FirewallType;                                                           \
        f.m_s##P##FirewallHost = s.m_s##P##FirewallHost;                                                           \
        f.m_s##P##FirewallLogin = s.m_s##P##FirewallLogin;                                                         \
        f.m_s##P##FirewallPassword = s.m_s##P##FirewallPassword;                                                   \
        f.m_l##P##FirewallPort = s.m_l##P##FirewallPort;                                                           \
    } else {                                                                                                       \
        s.m_l##P##FirewallType = f.m_l##P##FirewallType;                                                           \
        s.m_s##P##FirewallHost = f.m_s##P##FirewallHost;                                                           \
        s.m_s##P##FirewallLogin = f.m_s##P##FirewallLogin;                                                         \
        s.m_s##P##FirewallPassword = f.m_s##P##FirewallPassword;                                                   \
        s.m_l##P##FirewallPort = f.m_l##P##FirewallPort;                                                           \
    }
        BVN_PROXY_FIELDS(HTTP)
        BVN_PROXY_FIELDS(FTP)
        BVN_PROXY_FIELDS(POP)
        BVN_PROXY_FIELDS(SMTP)
#undef BVN_PROXY_FIELDS
    };
    // The fields have to be filled before exec, which loads its controls from them as its first
    // act.
    if (!trap.run([&] { copy(true); }))
        return;
    if (!trap.run([&] { f.exec(); }))
        return;
    // The OK flag decides, not the result of exec. Without it the settings object is left
    // untouched and nothing is saved.
    if (!f.OK)
        return;
    trap.steps({
        [&] { copy(false); },
        [&] { s.m_lPasteChoice = m_optPasteChoice[1]->isChecked() ? 1 : 0; },
        [&] { applyPortRule(); },
        [&] { s.SaveNetworkSettings(); },
    });
}

void frmProgram::cmdOK_Click()
{
    ErrorTrap trap(QStringLiteral("frmProgram_cmdOK_Click"));
    trap.steps({
        [&] {
            // Writes the reverse of the tick: a ticked box stores 0, a clear one 1. Any other
            // number that was stored, such as 5, comes back as 1. The misspellings box is written
            // by its tick even while it is disabled.
            for (const QString &value : WriteOrder)
                modExtLib::WriteRegValue(MessagesKey, value, box(value)->isChecked() ? 0 : 1, 4);
        },
        [&] { m_oSettings->m_lPasteChoice = m_optPasteChoice[1]->isChecked() ? 1 : 0; },
        [&] { applyPortRule(); },
        [&] { m_oSettings->SaveNetworkSettings(); },
        [&] { accept(); },
    });
}

// OK, Cancel and the close button all end here, since QDialog routes accept and reject through
// done. The settings object is gone afterwards, so the dialog serves one showing unless Form_Load
// runs again. The position is saved before the base class hides the window.
void frmProgram::done(int result)
{
    m_oSettings.reset();
    ErrorTrap::call(QStringLiteral("frmProgram_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}
