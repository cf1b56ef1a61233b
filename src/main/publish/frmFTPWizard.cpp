#include "main/publish/frmFTPWizard.h"

#include "main/publish/modFtpSites.h"
#include "platform/BvnError.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

QFrame *etchedLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A focus target that cannot take the focus is an error of the page logic, as it was for the
// form it stands in for.
void focusOn(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        throw BvnError(5, QStringLiteral("Invalid procedure call or argument"));
    w->setFocus(Qt::OtherFocusReason);
}

const QString HelpTopic = QStringLiteral("v2/web_site_settings.htm");

}

frmFTPWizard::frmFTPWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFTPWizard"));
    setWindowTitle(QStringLiteral("Upload Settings Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const auto line = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        minimumTwips(box, 3990, 315);
        m_textBoxes << box;
        return box;
    };
    const auto buddyLabel = [this](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, this);
        label->setBuddy(field);
        return label;
    };
    const int fieldIndent = Twips::toPixelsX(900 - 525);

    auto *pages = new QWidget(this);
    pages->setObjectName(QStringLiteral("fraPages"));
    minimumTwips(pages, 7740, 4515);
    // One page shows at a time; the area keeps the size of the largest.
    m_stack = new QStackedLayout(pages);

    m_fraWelcome = outerPage("fraWelcome", QStringLiteral("Welcome to the Upload Settings Wizard!"),
                             QStringLiteral("This wizard helps you to setup a new Web site publishing location for use "
                                            "with Brevant. If you don't have a Web site, you can use the Postvane "
                                            "service to place your pictures and pages online."));

    // Descriptive Name
    m_txtName = line("txtName");
    {
        auto *content = new QWidget(this);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = buddyLabel(QStringLiteral("&Descriptive Name:"), m_txtName);
        label->setMinimumWidth(Twips::toPixelsX(2100 - 525));
        row->addWidget(label);
        row->addWidget(m_txtName);
        row->addStretch();
        m_fraTask << taskPage(QStringLiteral("Descriptive Name"),
                              QStringLiteral("The descriptive name will help you to reference this upload location "
                                             "quickly and easily."),
                              content);
    }
    // Web Site Address
    m_txtWebsite = line("txtWebsite");
    {
        auto *content = new QWidget(this);
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(buddyLabel(QStringLiteral("Enter your &Web site address."), m_txtWebsite));
        auto *field = new QHBoxLayout;
        field->setContentsMargins(fieldIndent, 0, 0, 0);
        field->addWidget(m_txtWebsite);
        field->addStretch();
        col->addLayout(field);
        auto *examples = new QVBoxLayout;
        examples->setContentsMargins(fieldIndent, Twips::toPixelsY(135), 0, 0);
        examples->addWidget(wrapped(QStringLiteral("For example, you might enter: 'http://www.example.com' if you own "
                                                   "your own domain."),
                                    this));
        examples->addWidget(wrapped(QStringLiteral("Or, if your upload location is the home page space provided by "
                                                   "your Internet Service Provider, it might be something like "
                                                   "'http://home.example.net/~yourname'."),
                                    this));
        col->addLayout(examples);
        m_fraTask << taskPage(QStringLiteral("Web Site Address"),
                              QStringLiteral("Brevant needs to know the simple Web site address for your Web site."),
                              content);
    }
    // Host Address
    m_cboHost = new QComboBox(this);
    m_cboHost->setObjectName(QStringLiteral("cboHost"));
    m_cboHost->setEditable(true);
    m_cboHost->setInsertPolicy(QComboBox::NoInsert);
    minimumTwips(m_cboHost, 3990, 315);
    {
        auto *content = new QWidget(this);
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        auto *label = buddyLabel(QStringLiteral("Enter the &Web site host address, such as '127.0.0.1' or "
                                                "'www.example.com'."),
                                 m_cboHost);
        label->setWordWrap(true);
        col->addWidget(label);
        auto *field = new QHBoxLayout;
        field->setContentsMargins(fieldIndent, 0, 0, 0);
        field->addWidget(m_cboHost);
        field->addStretch();
        col->addLayout(field);
        // The wizard has no box for the port: the host box takes it.
        auto *port = wrapped(QStringLiteral("If your host takes FTP on a port other than 21, enter the port after the "
                                            "host and a colon, such as 'www.example.com:2121'."),
                             this);
        port->setObjectName(QStringLiteral("labHostPort"));
        port->setContentsMargins(fieldIndent, Twips::toPixelsY(135), 0, 0);
        col->addWidget(port);
        m_fraTask << taskPage(QStringLiteral("Host Address"),
                              QStringLiteral("The host address is the URL of the Web site host."), content);
    }
    // Login Information
    m_txtLogin = line("txtLogin");
    m_txtPassword = line("txtPassword");
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_txtAccount = line("txtAccount");
    {
        auto *content = new QWidget(this);
        auto *grid = new QGridLayout(content);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnMinimumWidth(0, Twips::toPixelsX(2100 - 525));
        grid->setVerticalSpacing(Twips::toPixelsY(135));
        int row = 0;
        for (auto [text, box] : {std::pair{"&Login Name:", m_txtLogin}, std::pair{"&Password:", m_txtPassword},
                                 std::pair{"&Account (optional):", m_txtAccount}}) {
            grid->addWidget(buddyLabel(QString::fromLatin1(text), box), row, 0);
            grid->addWidget(box, row, 1);
            ++row;
        }
        grid->setColumnStretch(2, 1);
        m_fraTask << taskPage(QStringLiteral("Login Information"),
                              QStringLiteral("The login name and password are required to gain access to the Web "
                                             "site. Some sites, such as a home page site hosted by your Internet "
                                             "provider, also require you to enter account."),
                              content);
    }
    // Home Page Folder
    m_txtHomePageFolder = line("txtHomePageFolder");
    {
        auto *content = new QWidget(this);
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        auto *label = buddyLabel(QStringLiteral("If your site requires you to switch folders to get to your &Home "
                                                "Page Folder, enter it below."),
                                 m_txtHomePageFolder);
        label->setWordWrap(true);
        col->addWidget(label);
        auto *field = new QVBoxLayout;
        field->setContentsMargins(fieldIndent, 0, 0, 0);
        auto *box = new QHBoxLayout;
        box->addWidget(m_txtHomePageFolder);
        box->addStretch();
        field->addLayout(box);
        field->addSpacing(Twips::toPixelsY(135));
        field->addWidget(wrapped(QStringLiteral("(Common settings are: 'home', 'web', 'www', 'public', or "
                                                "'../../html')"),
                                 this));
        col->addLayout(field);
        m_fraTask << taskPage(QStringLiteral("Home Page Folder (optional)"),
                              QStringLiteral("The Home Page Folder is the folder in which your home page resides. "
                                             "Simply logging in to most Web sites will take you immediately to this "
                                             "folder. You may not need to enter this setting."),
                              content);
    }
    for (int i = 0; i < m_fraTask.size(); ++i)
        m_fraTask[i]->setObjectName(QStringLiteral("fraTask_%1").arg(i + 1));

    m_fraFinish = outerPage("fraFinish", QStringLiteral("Upload Settings Wizard Completed!"),
                            QStringLiteral("Click 'Finish' to connect to your Web site and choose the folders to which "
                                           "you will publish when using Brevant."));

    for (QWidget *page : QList<QWidget *>{m_fraWelcome} + m_fraTask + QList<QWidget *>{m_fraFinish}) {
        m_stack->addWidget(page);
    }

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        minimumTwips(b, 1290, 390);
        return b;
    };
    m_cmdBack = button("cmdBack", QStringLiteral("< &Back"));
    m_cmdNext = button("cmdNext", QStringLiteral("&Next >"));
    m_cmdFinish = button("cmdFinish", QStringLiteral("&Finish"));
    m_cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::toPixelsX(150), Twips::toPixelsY(225), Twips::toPixelsX(150),
                               Twips::toPixelsY(150));
    layout->addWidget(pages, 1);
    layout->addWidget(etchedLine(this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdBack);
    buttons->addWidget(m_cmdNext);
    buttons->addSpacing(Twips::toPixelsX(210));
    buttons->addWidget(m_cmdFinish);
    buttons->addSpacing(Twips::toPixelsX(210));
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdNext, &QPushButton::clicked, this, &frmFTPWizard::cmdNext_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmFTPWizard::cmdBack_Click);
    connect(m_cmdFinish, &QPushButton::clicked, this, &frmFTPWizard::cmdFinish_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFTPWizard::cmdCancel_Click);

    // At the start: the welcome page, Next the default button, Back and Finish not yet.
    showOnly(m_fraWelcome);
    m_cmdBack->setEnabled(false);
    m_cmdFinish->setEnabled(false);
    m_cmdNext->setDefault(true);

    // The wizard sees its keys, and the boxes' mouse presses and focus changes, before its
    // controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmFTPWizard::~frmFTPWizard() = default;

void frmFTPWizard::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

QWidget *frmFTPWizard::taskPage(const QString &header, const QString &description, QWidget *content)
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(Twips::toPixelsX(150), 0, 0, 0);
    col->setSpacing(0);
    auto *title = new QLabel(header, page);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    col->addWidget(title);
    auto *text = wrapped(description, page);
    text->setContentsMargins(Twips::toPixelsX(375), Twips::toPixelsY(90), 0, 0);
    text->setMaximumWidth(Twips::toPixelsX(375 + 6690));
    col->addWidget(text);
    col->addSpacing(Twips::toPixelsY(90));
    col->addWidget(etchedLine(page));
    col->addSpacing(Twips::toPixelsY(195));
    content->setParent(page);
    content->setContentsMargins(Twips::toPixelsX(375), 0, 0, 0);
    col->addWidget(content);
    col->addStretch(1);
    return page;
}

QWidget *frmFTPWizard::outerPage(const char *name, const QString &title, const QString &text)
{
    auto *page = new QWidget(this);
    page->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Twips::toPixelsX(240));
    auto *picture = new QLabel(page);
    picture->setObjectName(QLatin1String(name) + QStringLiteral("Picture"));
    picture->setAutoFillBackground(true);
    picture->setBackgroundRole(QPalette::Highlight);
    minimumTwips(picture, 2310, 4380);
    picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(picture);
    auto *col = new QVBoxLayout;
    auto *heading = wrapped(title, page);
    QFont big(QStringLiteral("Arial"), 12);
    big.setBold(true);
    heading->setFont(big);
    heading->setMinimumWidth(Twips::toPixelsX(4740));
    col->addWidget(heading);
    col->addSpacing(Twips::toPixelsY(240));
    col->addWidget(wrapped(text, page));
    col->addStretch(1);
    row->addLayout(col, 1);
    return page;
}

int frmFTPWizard::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmFTPWizard::Form_Load()
{
    // The layout settles the window's own size before it is placed.
    adjustSize();
    ErrorTrap(QStringLiteral("frmFTPWizard_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { m_txtName->setText(SettingsName.isEmpty() ? QStringLiteral("New Upload Settings") : SettingsName); },
        [&] { m_txtWebsite->setText(URL.isEmpty() ? QStringLiteral("http://") : URL); },
        [&] { m_cboHost->setEditText(Host); },
        [&] { m_txtLogin->setText(UserID); },
        [&] { m_txtPassword->setText(Password); },
        [&] { m_txtAccount->setText(Account); },
        [&] { m_txtHomePageFolder->setText(Folder); },
    });
}

void frmFTPWizard::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmFTPWizard_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

// ---- Pages ----------------------------------------------------------------------------------

int frmFTPWizard::currentTask() const
{
    for (int i = 0; i < m_fraTask.size(); ++i)
        if (!m_fraTask[i]->isHidden())
            return i;
    return -1;
}

frmFTPWizard::Page frmFTPWizard::page() const
{
    const int task = currentTask();
    if (task >= 0)
        return Page(NamePage + task);
    return m_fraFinish->isHidden() ? WelcomePage : FinishPage;
}

void frmFTPWizard::showOnly(QWidget *page)
{
    m_stack->setCurrentWidget(page);
}

void frmFTPWizard::cmdNext_Click()
{
    ErrorTrap trap(QStringLiteral("frmFTPWizard_cmdNext_Click"));
    int task = -1;
    trap.steps({
        [&] { task = currentTask(); },
        [&] { m_cmdBack->setEnabled(true); },
        [&] {
            if (task < 0) {
                showOnly(m_fraTask.first());
            } else if (task == m_fraTask.size() - 1) {
                showOnly(m_fraFinish);
                m_cmdFinish->setDefault(true);
                m_cmdNext->setEnabled(false);
            } else {
                showOnly(m_fraTask[task + 1]);
            }
        },
        [&] {
            QString address = m_txtWebsite->text();
            QString offer;
            // A host the list holds already is not offered again, in any letter case.
            if (modFtpSites::TidyWebAddress(address, m_cboHost->currentText(), offer)
                && m_cboHost->findText(offer, Qt::MatchFixedString) < 0) {
                // The first entry of a list would become the box's text: the host is only offered.
                const QString typed = m_cboHost->currentText();
                m_cboHost->addItem(offer);
                if (m_cboHost->currentText() != typed) {
                    m_cboHost->setCurrentIndex(-1);
                    m_cboHost->setEditText(typed);
                }
            }
            if (address != m_txtWebsite->text())
                m_txtWebsite->setText(address);
        },
        [&] { SetMyFocus(); },
    });
}

void frmFTPWizard::cmdBack_Click()
{
    ErrorTrap trap(QStringLiteral("frmFTPWizard_cmdBack_Click"));
    int task = -1;
    trap.steps({
        [&] { m_cmdNext->setEnabled(true); },
        [&] { task = currentTask(); },
        [&] {
            if (task < 0) {
                m_cmdNext->setDefault(true);
                showOnly(m_fraTask.last());
            } else if (task == 0) {
                showOnly(m_fraWelcome);
                m_cmdBack->setEnabled(false);
            } else {
                showOnly(m_fraTask[task - 1]);
            }
        },
        [&] { SetMyFocus(); },
    });
}

void frmFTPWizard::cmdFinish_Click()
{
    ErrorTrap(QStringLiteral("frmFTPWizard_cmdFinish_Click")).steps({
        [&] { SettingsName = m_txtName->text(); },
        [&] { Host = m_cboHost->currentText(); },
        [&] { URL = m_txtWebsite->text(); },
        [&] { UserID = m_txtLogin->text(); },
        [&] { Password = m_txtPassword->text(); },
        [&] { Folder = m_txtHomePageFolder->text(); },
        [&] { Account = m_txtAccount->text(); },
        [&] { OK = true; },
        [&] { accept(); },
    });
}

void frmFTPWizard::cmdCancel_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPWizard_cmdCancel_Click"), [&] { reject(); });
}

void frmFTPWizard::SetMyFocus()
{
    ErrorTrap trap(QStringLiteral("frmFTPWizard_SetMyFocus"));
    // The pages in order; the first one visible decides.
    const QList<QWidget *> fields{m_txtName, m_txtWebsite, m_cboHost, m_txtLogin, m_txtHomePageFolder};
    for (int i = 0; i < m_fraTask.size(); ++i) {
        if (m_fraTask[i]->isHidden())
            continue;
        trap.run([&] { focusOn(fields[i]); });
        return;
    }
    if (!m_fraFinish->isHidden()) {
        if (!trap.run([&] { m_cmdFinish->setEnabled(true); }))
            return;
        trap.run([&] { focusOn(m_cmdFinish); });
    }
}

// ---- Keys, mouse and focus -----------------------------------------------------------------

void frmFTPWizard::help()
{
    ErrorTrap::call(QStringLiteral("frmFTPWizard_Form_KeyUp"), [&] {
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

void frmFTPWizard::textBoxEvent(QLineEdit *box, QEvent *event)
{
    const QString procedure = QStringLiteral("frmFTPWizard_") + box->objectName();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ErrorTrap::call(procedure + QStringLiteral("_MouseDown"), [&] { box->setProperty("Tag", QStringLiteral("m")); });
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            ErrorTrap::call(procedure + QStringLiteral("_LostFocus"), [&] { box->setProperty("Tag", QString()); });
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or closing a menu gives no field the focus anew.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // The press that brings the focus arrives after it: the focus itself tells.
        if (reason == Qt::MouseFocusReason)
            box->setProperty("Tag", QStringLiteral("m"));
        ErrorTrap::call(procedure + QStringLiteral("_GotFocus"), [&] { modExtLib::SelectAllText(box, false); });
        break;
    }
    default:
        break;
    }
}

bool frmFTPWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_textBoxes.contains(box))
        textBoxEvent(box, event);
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            help();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            auto *box = qobject_cast<QLineEdit *>(watched);
            if (box && m_textBoxes.contains(box)) {
                ErrorTrap::call(QStringLiteral("frmFTPWizard_Form_KeyDown"), [&] { modExtLib::SelectAllText(box, true); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
