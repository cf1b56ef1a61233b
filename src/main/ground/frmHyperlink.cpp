/*
 * Runs a dialog that makes one link, either from a single text field or from four address fields,
 * and hands it back through Hyperlink and OK. AssembleLink derives the link from the fields'
 * current text; Go and OK both call it, but only OK stores the result. The caller sets Hyperlink
 * before showModal, which widens the event filter to the other controls, fills the form and waits
 * for the answer. The filter gives the text fields their selecting and trimming and catches F1.
 * Closing passes through done, which saves the window position.
 */
#include "main/ground/frmHyperlink.h"

#include "main/ground/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One hook shared by all dialogs, made on first use, so it can be set before any dialog exists.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// A map field's value inside the query: lower case, every character but letters, digits and
// "-._~" percent-encoded and each blank a "+", so that an "&" or "#" typed in a field stays
// part of its value.
QString queryValue(const QString &text)
{
    // The blank is left out of the encoding so that the replacement can still find it. A typed "+"
    // is "%2B" by then, so the two stay distinct: "St. Paul+1" becomes "st.+paul%2B1".
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toLower(), QByteArrayLiteral(" ")))
        .replace(QLatin1Char(' '), QLatin1Char('+'));
}

// Browsers drop blanks and control characters before and inside a scheme, so the test for
// a scripting scheme does too.
bool runsScript(const QString &link)
{
    // The squeezed text serves the test only and the link itself is not changed. "Java Script:x"
    // squeezes to "javascript:x" and matches; only the start of the text counts.
    QString squeezed;
    for (const QChar c : link)
        if (c.unicode() > 0x20)
            squeezed += c.toLower();
    for (const char *scheme : {"javascript:", "vbscript:", "data:"})
        if (squeezed.startsWith(QLatin1String(scheme)))
            return true;
    return false;
}

}

// Builds, wires and lays out the controls in the standard view. The link is not filled in here,
// since the caller sets Hyperlink only after construction; Form_Load does that.
frmHyperlink::frmHyperlink(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHyperlink"));
    setWindowTitle(QStringLiteral("Create a Hyperlink"));
    // A sizable frame with minimise and maximise buttons; the controls keep their places.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    const auto field = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        // The text fields are watched from the start; showModal leaves them out when it adds the
        // filter to the rest.
        box->installEventFilter(this);
        return box;
    };
    txtLink = field("txtLink");
    txtHyperlink = txtLink;
    txtAddress = field("txtAddress");
    txtCity = field("txtCity");
    txtState = field("txtState");
    txtZip = field("txtZip");
    txtLink->setMinimumWidth(Twips::toPixelsX(4500));

    m_labWeb = new QLabel(QStringLiteral("&Link (URL)"), this);
    m_labWeb->setObjectName(QStringLiteral("labWeb_0"));
    m_labWeb->setBuddy(txtLink);
    const char *mapCaptions[4] = {"&Address", "&City", "&State", "&Zip"};
    QLineEdit *mapFields[4] = {txtAddress, txtCity, txtState, txtZip};
    // Captions and fields are paired by index, so the two arrays must keep the same order. The
    // buddy makes the caption's Alt key move the focus to its field.
    for (int i = 0; i < 4; ++i) {
        m_labMapQuest[i] = new QLabel(QLatin1String(mapCaptions[i]), this);
        m_labMapQuest[i]->setObjectName(QStringLiteral("labMapQuest_%1").arg(i));
        m_labMapQuest[i]->setBuddy(mapFields[i]);
    }
    optLink[0] = new QRadioButton(QStringLiteral("&Standard Link"), this);
    optLink[1] = new QRadioButton(QStringLiteral("&MapQuest Link"), this);
    for (int i = 0; i < 2; ++i) {
        optLink[i]->setObjectName(QStringLiteral("optLink_%1").arg(i));
        connect(optLink[i], &QRadioButton::clicked, this, [this, i] { optLink_Click(i); });
    }
    // setChecked does not emit clicked, so optLink_Click does not run here and the map controls
    // are hidden by hand further down.
    optLink[0]->setChecked(true);

    picGo = new QToolButton(this);
    picGo->setObjectName(QStringLiteral("picGo"));
    picGo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    picGo->setAutoRaise(true);
    // Without focus of its own, a click on Go leaves the caret in the text field, and the field's
    // FocusOut handling does not run.
    picGo->setFocusPolicy(Qt::NoFocus);
    auto *labGo = new QLabel(QStringLiteral("Go"), this);
    labGo->setObjectName(QStringLiteral("labGo"));
    connect(picGo, &QToolButton::clicked, this, &frmHyperlink::picGo_Click);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp}) {
        b->setMinimumSize(Twips::toPixelsX(1215), Twips::toPixelsY(375));
        // A push button in a dialog would otherwise take over the default role when it gets the
        // focus; with this off, OK keeps it.
        b->setAutoDefault(false);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmHyperlink::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHyperlink::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmHyperlink::cmdHelp_Click);

    // The options at the left; to their right the link row (or the four map rows), the Go
    // picture ending the first row. The address field stands where the link field does.
    auto *grid = new QGridLayout;
    auto *options = new QVBoxLayout;
    options->addWidget(optLink[0]);
    options->addWidget(optLink[1]);
    options->addStretch(1);
    grid->addLayout(options, 0, 0, 4, 1);
    grid->addWidget(m_labWeb, 0, 1);
    grid->addWidget(txtLink, 0, 2, 1, 3);
    grid->addWidget(m_labMapQuest[0], 0, 1);
    grid->addWidget(txtAddress, 0, 2, 1, 3);
    grid->addWidget(m_labMapQuest[1], 1, 1);
    grid->addWidget(txtCity, 1, 2);
    grid->addWidget(m_labMapQuest[2], 2, 1);
    grid->addWidget(txtState, 2, 2);
    grid->addWidget(m_labMapQuest[3], 3, 1);
    grid->addWidget(txtZip, 3, 2);
    txtCity->setMinimumWidth(Twips::toPixelsX(2400));
    txtState->setMaximumWidth(Twips::toPixelsX(900));
    txtZip->setMaximumWidth(Twips::toPixelsX(1400));
    auto *go = new QHBoxLayout;
    go->addWidget(picGo);
    go->addWidget(labGo);
    grid->addLayout(go, 0, 5);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The two views share grid cells, the link row and the address row lying on top of each other,
    // so one view has to be hidden at any time.
    for (QWidget *w : std::initializer_list<QWidget *>{m_labMapQuest[0], m_labMapQuest[1], m_labMapQuest[2],
                                                       m_labMapQuest[3], txtAddress, txtCity, txtState, txtZip})
        w->hide();

    // The chain runs through the fields of both views. Qt passes over hidden ones, so in the
    // standard view Tab goes from the link field to the option buttons.
    setTabOrder(txtLink, txtAddress);
    setTabOrder(txtAddress, txtCity);
    setTabOrder(txtCity, txtState);
    setTabOrder(txtState, txtZip);
    setTabOrder(txtZip, optLink[0]);
    setTabOrder(optLink[0], optLink[1]);
    setTabOrder(optLink[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    modExtLib::FitCaption(this);
}

frmHyperlink::~frmHyperlink() = default;

void frmHyperlink::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

QList<QLineEdit *> frmHyperlink::textFields() const
{
    return {txtLink, txtAddress, txtCity, txtState, txtZip};
}

// Needs Hyperlink to be set already. An empty one leaves the link field as it is, and the focus
// goes to that field in either case.
void frmHyperlink::Form_Load()
{
    ErrorTrap(QStringLiteral("frmHyperlink_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            if (!Hyperlink.isEmpty())
                txtLink->setText(Hyperlink);
        },
        [&] { txtLink->setFocus(); },
    });
}

// Hides both views, then shows the chosen one (0 standard, otherwise map). Only visibility and
// focus change: text typed in the view left behind stays there, and AssembleLink still reads it.
void frmHyperlink::optLink_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmHyperlink_optLink_Click"), [&] {
        m_labWeb->hide();
        txtLink->hide();
        for (int i = 0; i < 4; ++i)
            m_labMapQuest[i]->hide();
        for (QLineEdit *box : {txtAddress, txtCity, txtState, txtZip})
            box->hide();
        if (index == 0) {
            m_labWeb->show();
            txtLink->show();
            txtLink->setFocus();
        } else {
            for (int i = 0; i < 4; ++i)
                m_labMapQuest[i]->show();
            for (QLineEdit *box : {txtAddress, txtCity, txtState, txtZip})
                box->show();
            txtAddress->setFocus();
        }
    });
}

QString frmHyperlink::MapPage()
{
    return QStringLiteral("https://www.mapquest.com/maps/map.adp?");
}

// Decides by which fields hold text, not by the chosen option. The link field comes first; the map
// fields count only when it is empty and both city and state are filled in. Otherwise the result
// stays empty.
QString frmHyperlink::AssembleLink() const
{
    QString link;
    ErrorTrap::call(QStringLiteral("frmHyperlink_AssembleLink"), [&] {
        const QString text = txtLink->text();
        const QString mailto = QStringLiteral("mailto:");
        if (text.contains(mailto) || modExtLib::IsValidEmail(text)
            || text.compare(QLatin1String("[bvn_responseemail]"), Qt::CaseInsensitive) == 0) {
            // A text that already contains "mailto:" is taken as typed, so the prefix is not
            // doubled. The placeholder is matched without regard to case but keeps its spelling:
            // "[BVN_ResponseEmail]" becomes "mailto:[BVN_ResponseEmail]".
            link = text.contains(mailto) ? text : mailto + text;
        } else if (!text.isEmpty()) {
            const bool bare = !text.startsWith(QLatin1Char('#')) && !text.contains(QLatin1Char('\\'))
                              && !text.contains(QLatin1String("://"));
            link = bare ? QStringLiteral("http://") + text : text;
        } else if (!txtCity->text().isEmpty() && !txtState->text().isEmpty()) {
            // City and state are required here, address and zip are added only when filled in.
            // "St. Paul", "MN" and zip "55101" without an address give
            // "city=st.+paul&state=mn&zip=55101&zoom=7".
            QString query = QStringLiteral("city=") + queryValue(txtCity->text()) + QStringLiteral("&state=")
                            + queryValue(txtState->text());
            if (!txtAddress->text().isEmpty())
                query += QStringLiteral("&address=") + queryValue(txtAddress->text());
            if (!txtZip->text().isEmpty())
                query += QStringLiteral("&zip=") + queryValue(txtZip->text());
            link = MapPage() + query + QStringLiteral("&zoom=7");
        }
        // The test looks at the finished link and not at the field, since a prefix added above
        // changes how the link starts.
        if (runsScript(link))
            link.clear();
    });
    return link;
}

bool frmHyperlink::OpenLink(const QString &link)
{
    // A link without a scheme, such as "#top", yields an empty scheme and is turned down by the
    // list below.
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !(scheme == QLatin1String("http") || scheme == QLatin1String("https")
                            || scheme == QLatin1String("mailto")))
        return false;
    return ShellOpen::open(link.trimmed());
}

// Tries the link without touching Hyperlink or OK, so Cancel afterwards still leaves the caller's
// value alone. The result of OpenLink is not used: a link it turns down brings no message from
// here.
void frmHyperlink::picGo_Click()
{
    ErrorTrap::call(QStringLiteral("frmHyperlink_picGo_Click"), [&] {
        const QString link = AssembleLink();
        if (!link.isEmpty())
            OpenLink(link);
    });
}

void frmHyperlink::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmHyperlink_cmdOK_Click"), [&] {
        // The dialog is accepted even when the fields make no link, so a caller can see OK set
        // together with an empty Hyperlink.
        OK = true;
        Hyperlink = AssembleLink();
        accept();
    });
}

void frmHyperlink::cmdCancel_Click()
{
    reject();
}

void frmHyperlink::cmdHelp_Click()
{
    DialogHelp::Show(helpHook(), QStringLiteral("v2/article_entry.htm"));
}

// accept and reject both end here, so the position is saved whichever way the dialog closes, and
// before QDialog::done hides the window.
void frmHyperlink::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmHyperlink_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

// Text fields get focus and mouse handling; F1 works on every watched control. Only F1 is
// swallowed, other events go on to their control.
bool frmHyperlink::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && textFields().contains(box)) {
        switch (event->type()) {
        // The selection queued by FocusIn runs after the press that brought the focus has been
        // handled, so with a click the tag is already set by then. FocusOut clears it.
        case QEvent::MouseButtonPress: box->setProperty("Tag", QStringLiteral("m")); break;
        case QEvent::FocusIn:
            // After the line edit's own focus handling, which would undo the selection.
            QMetaObject::invokeMethod(this, [box] { modExtLib::SelectAllText(box, false); }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            // FocusOut also comes when the window is deactivated, so the trimming is not tied to
            // Tab alone. setText also drops the field's undo history.
            box->setText(box->text().trimmed());
            box->setProperty("Tag", QString());
            break;
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1) {
            // The press is swallowed and help opens on the release. Holding the key down can
            // produce repeated releases, which are skipped, so help opens once.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                cmdHelp_Click();
            return true;
        }
        // The key is not swallowed, so the line edit still receives its own Ctrl+A afterwards.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier
            && box)
            modExtLib::SelectAllText(box, true);
    }
    return QDialog::eventFilter(watched, event);
}

void frmHyperlink::showModal()
{
    // Every control sees its keys through the dialog first.
    for (QWidget *w : findChildren<QWidget *>())
        if (!textFields().contains(qobject_cast<QLineEdit *>(w)))
            w->installEventFilter(this);
    // With an answerer the dialog is shown without exec, whose event loop would hold this call
    // until someone closed the window.
    if (MessageBox::hasAnswerer()) {
        Form_Load();
        show();
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariantMap{{QStringLiteral("Hyperlink"), Hyperlink},
                                    {QStringLiteral("Dialog"), QVariant::fromValue<QObject *>(this)}};
        const QVariant answer = MessageBox::askAnswerer(request);
        // The answerer may have closed the dialog itself through the Dialog pointer; answering
        // again would then run OK or Cancel a second time.
        if (isVisible()) {
            if (answer.isValid()) {
                // The answer replaces the loaded link and goes through the same OK handler as a
                // click, so AssembleLink applies to it too.
                txtLink->setText(answer.toString());
                cmdOK_Click();
            } else {
                reject();
            }
        }
        return;
    }
    // The form is filled before exec, which returns only once the dialog has closed; the caller
    // can read Hyperlink and OK right after showModal.
    Form_Load();
    exec();
}
