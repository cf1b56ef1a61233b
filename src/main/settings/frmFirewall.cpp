/*
 * Edits the proxy settings of four protocols on four tab pages of the same build. Each Page record
 * ties a page's controls to the dialog's own fields, so one set of methods serves all of them by
 * index. The caller fills the fields and calls exec, which copies them into the controls once
 * through Form_Load; cmdOK_Click copies the controls back. The type is the exception:
 * cboFirewall_Click writes its field as soon as the list changes.
 */
#include "main/settings/frmFirewall.h"

#include "main/settings/modEntryFields.h"
#include "main/ground/MyTab.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString HelpTopic = QStringLiteral("v2/proxy.htm");

// A static inside a function is created on first use, so it does not depend on the start-up order
// of other globals. The one hook serves all windows of this class and is empty until set.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The width can only grow, while the height is replaced. With 15 twips to the pixel, 1215 twips
// are 81 pixels, so a control that already has a minimum width of 100 keeps it.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

}

// Builds the pages, the tab strip and the buttons. The fields are not read yet, so the caller can
// still set them before exec.
frmFirewall::frmFirewall(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFirewall"));
    setWindowTitle(QStringLiteral("Proxy Settings"));

    // The values follow the order of the members of Page. The controls start as null and are put
    // in by makePage; the last five are addresses of this dialog's fields, through which loading
    // and OK reach the right protocol.
    m_pages[0] = {QStringLiteral("HTTP"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                  &m_lHTTPFirewallType, &m_sHTTPFirewallHost, &m_sHTTPFirewallLogin, &m_sHTTPFirewallPassword,
                  &m_lHTTPFirewallPort};
    m_pages[1] = {QStringLiteral("FTP"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                  &m_lFTPFirewallType, &m_sFTPFirewallHost, &m_sFTPFirewallLogin, &m_sFTPFirewallPassword,
                  &m_lFTPFirewallPort};
    m_pages[2] = {QStringLiteral("POP"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                  &m_lPOPFirewallType, &m_sPOPFirewallHost, &m_sPOPFirewallLogin, &m_sPOPFirewallPassword,
                  &m_lPOPFirewallPort};
    m_pages[3] = {QStringLiteral("SMTP"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                  &m_lSMTPFirewallType, &m_sSMTPFirewallHost, &m_sSMTPFirewallLogin, &m_sSMTPFirewallPassword,
                  &m_lSMTPFirewallPort};

    auto *outer = new QVBoxLayout(this);
    m_tabFirewall = new MyTab(this);
    m_tabFirewall->setObjectName(QStringLiteral("tabFirewall"));
    // The pages lie in the strip's page area, below its tabs.
    auto *pageArea = new QGridLayout(m_tabFirewall);
    // The top margin keeps the pages clear of the tabs and grows with the font: a font height of
    // 15 gives 31 pixels.
    pageArea->setContentsMargins(10, fontMetrics().height() + 16, 10, 10);
    for (int i = 0; i < 4; ++i)
        pageArea->addWidget(makePage(m_pages[i], i == 0), 0, 0);
    outer->addWidget(m_tabFirewall);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    m_cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {m_cmdOK, m_cmdCancel, m_cmdHelp}) {
        minimumTwips(b, 1215, 390);
        // With auto-default off, a focused Cancel or Help button does not take over as the
        // default, so Enter keeps going to OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_cmdOK->setDefault(true);
    outer->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmFirewall::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdHelp, &QPushButton::clicked, this, &frmFirewall::cmdHelp_Click);
    connect(m_tabFirewall, &MyTab::AfterTabChange, this, &frmFirewall::tabFirewall_AfterTabChange);
    // Ctrl+Tab steps through the tabs from whichever control has the focus.
    auto *nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextTab, &QShortcut::activated, this, &frmFirewall::WinHook1_DelayedEvent);

    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmFirewall::~frmFirewall() = default;

// Replaces the hook for all windows of this class; an empty function brings back the normal help.
void frmFirewall::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Builds one page and stores its controls in the record. The record must be an element of m_pages,
// because the page's index is worked out from its address.
QFrame *frmFirewall::makePage(Page &page, bool withSslProxy)
{
    const QString p = page.protocol;
    page.frame = new QFrame(m_tabFirewall);
    page.frame->setObjectName(QStringLiteral("fra%1Firewall").arg(p));
    page.frame->setFrameShape(QFrame::NoFrame);
    auto *grid = new QVBoxLayout(page.frame);
    grid->setContentsMargins(0, 0, 0, 0);

    page.type = new QComboBox(page.frame);
    page.type->setObjectName(QStringLiteral("cbo%1Firewall").arg(p));
    QStringList kinds = {QStringLiteral("No firewall"), QStringLiteral("Use Socks4 firewall"),
                         QStringLiteral("Use Socks5 firewall"), QStringLiteral("Use Proxy"), QStringLiteral("Use Pipe")};
    if (withSslProxy)
        kinds << QStringLiteral("Use SSL Proxy");
    // Each item's data equals its index, and Form_Load relies on this when it selects a stored
    // code as an index. New kinds therefore belong at the end. The SSL entry gets code 5 and
    // exists on the HTTP page alone.
    for (int i = 0; i < kinds.size(); ++i)
        page.type->addItem(kinds[i], i);
    minimumTwips(page.type, 3615, 315);

    const auto edit = [&](const QString &name) {
        auto *box = new QLineEdit(page.frame);
        box->setObjectName(QStringLiteral("txt%1Firewall%2").arg(p, name));
        minimumTwips(box, 3615, 315);
        modEntryFields::FollowEntryProtocol(box);
        return box;
    };
    page.host = edit(QStringLiteral("Host"));
    page.port = edit(QStringLiteral("Port"));
    modEntryFields::FilterPort(page.port);
    page.login = edit(QStringLiteral("Logon"));
    page.password = edit(QStringLiteral("Password"));
    page.password->setEchoMode(QLineEdit::Password);

    // All pages use the same shortcut letters. They do not clash, because Qt lets the labels of
    // hidden pages take no shortcuts.
    const QString captions[] = {QStringLiteral("&Type:"), QStringLiteral("H&ost:"), QStringLiteral("&Port:"),
                                QStringLiteral("&Login:"), QStringLiteral("Pass&word:")};
    QWidget *controls[] = {page.type, page.host, page.port, page.login, page.password};
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(captions[i], page.frame);
        label->setObjectName(QStringLiteral("labFirewall"));
        label->setBuddy(controls[i]);
        page.labels[size_t(i)] = label;
        grid->addWidget(label);
        grid->addWidget(controls[i]);
        // The list starts on "No firewall" and its signal is not connected yet, so the state
        // cboFirewall_Click would give the other controls is set here by hand.
        if (i > 0) {
            label->setEnabled(false);
            controls[i]->setEnabled(false);
        }
    }
    grid->addStretch();
    for (int i = 0; i + 1 < 5; ++i)
        setTabOrder(controls[i], controls[i + 1]);

    // The distance from the start of the array: the third record gives 2. The handler keeps this
    // number and finds its page by it.
    const int index = int(&page - m_pages.data());
    connect(page.type, &QComboBox::currentIndexChanged, this, [this, index] { cboFirewall_Click(index); });
    page.frame->setVisible(index == 0);
    return page.frame;
}

// Loads the controls on the first call; a later call on the same window shows them as they were
// left.
int frmFirewall::exec()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    return QDialog::exec();
}

// Labels the tabs, then fills page after page. When a step reports false, loading ends there and
// the pages after it stay unfilled.
void frmFirewall::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmFirewall_Form_Load"));
    if (!trap.run([&] {
            for (int i = 0; i < 4; ++i)
                m_tabFirewall->setCaption(i, m_pages[size_t(i)].protocol);
            m_tabFirewall->setNumberOfTabs(4);
        }))
        return;
    for (Page &page : m_pages) {
        if (!trap.run([&] {
                // A stored code outside the list shows as "No firewall"; OK then returns 0 for it.
                const int code = *page.typeField;
                // The range depends on the page: a 5 fits the six entries of the HTTP page, but on
                // the others, with five, it selects 0.
                page.type->setCurrentIndex(code >= 0 && code < page.type->count() ? code : 0);
                // Called directly because setCurrentIndex sends no signal when the index stays the
                // same, as with a stored 0. The call also puts the code actually shown into the
                // type field.
                cboFirewall_Click(int(&page - m_pages.data()));
                page.host->setText(*page.hostField);
                page.login->setText(*page.loginField);
                page.password->setText(*page.passwordField);
                page.port->setText(QString::number(*page.portField));
            }))
            return;
    }
}

// Enables the host, port, login and password of one page when a kind other than "No firewall" is
// chosen. Disabled boxes keep their text, and OK still stores it.
void frmFirewall::cboFirewall_Click(int index)
{
    Page &page = m_pages[size_t(index)];
    ErrorTrap::call(QStringLiteral("frmFirewall_cbo%1Firewall_Click").arg(page.protocol), [&] {
        const bool on = page.type->currentIndex() > 0;
        for (QWidget *w : std::initializer_list<QWidget *>{page.host, page.port, page.login, page.password})
            w->setEnabled(on);
        // Starts at 1 because label 0 belongs to the type list, which has to stay usable to switch
        // the proxy on again.
        for (size_t i = 1; i < page.labels.size(); ++i)
            page.labels[i]->setEnabled(on);
        *page.typeField = page.type->currentData().toInt();
    });
}

// Hides all pages before showing the chosen one, since they share one grid cell. An index outside
// the pages leaves none visible.
void frmFirewall::tabFirewall_AfterTabChange(int index)
{
    ErrorTrap::call(QStringLiteral("frmFirewall_tabFirewall_AfterTabChange"), [&] {
        for (Page &page : m_pages)
            page.frame->hide();
        if (index < 0 || index >= int(m_pages.size()))
            return;
        m_pages[size_t(index)].frame->show();
        // Comes after show, as a control on a hidden page cannot take the focus at once.
        m_pages[size_t(index)].type->setFocus(Qt::TabFocusReason);
    });
}

// Moves the strip one tab on and wraps at the end: of four tabs, 1 leads to 2 and 3 leads to 0.
// Swapping the pages is the work of tabFirewall_AfterTabChange.
void frmFirewall::WinHook1_DelayedEvent()
{
    ErrorTrap::call(QStringLiteral("frmFirewall_WinHook1_DelayedEvent"), [&] {
        const int active = m_tabFirewall->ActiveTab();
        m_tabFirewall->setActiveTab(active == m_tabFirewall->NumberOfTabs() - 1 ? 0 : active + 1);
    });
}

// Copies the pages back to the fields and closes the window. If a step reports false, the method
// ends before accept, so the window stays open while the pages done so far are already stored.
void frmFirewall::cmdOK_Click()
{
    ErrorTrap trap(QStringLiteral("frmFirewall_cmdOK_Click"));
    if (!trap.run([&] { OK = true; }))
        return;
    for (Page &page : m_pages) {
        if (!trap.run([&] {
                *page.typeField = page.type->currentData().toInt();
                *page.hostField = page.host->text();
                *page.loginField = page.login->text();
                *page.passwordField = page.password->text();
            }))
            return;
        // A number beyond 32 bits is an overflow; answered "continue", the port keeps its value.
        if (!trap.run([&] {
                // The port has a step of its own, so a failed conversion does not undo the four
                // values stored before it. "8080" gives 8080; text that is not numeric gives 0.
                const QString text = page.port->text();
                *page.portField = VB::IsNumeric(text) ? VB::CLng(text) : 0;
            }))
            return;
    }
    trap.run([&] { accept(); });
}

void frmFirewall::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmFirewall_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

// Sees the events of all controls that existed when the constructor installed the filter.
// Returning true keeps an event from its control; F1 is handled first.
bool frmFirewall::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Reduced to the three modifiers that matter, so that another flag, such as the one for
        // the keypad, does not spoil the comparison with Ctrl alone.
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl alone selects the whole text of a text box; with Shift or Alt it does nothing,
            // and lists and buttons are left alone.
            auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (box && watched == box && mods == Qt::ControlModifier)
                ErrorTrap::call(QStringLiteral("frmFirewall_Form_KeyDown"), [&] { modExtLib::SelectAllText(box, true); });
            // Swallows the key even when nothing was selected, so the control's own Ctrl+A does
            // not run. For a widget without the focus the event goes on to the base class.
            if (watched == QApplication::focusWidget())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
