/*
 * Runs a modal dialog that lets the user choose a card's name, mailing list and template, and
 * hands the result back in public fields. exec runs Form_Load first, which shows the name, fills
 * both combo boxes from the database and then selects either the stored choices of an existing
 * card, read through clsSettings, or the first entries for a new one. Entries carry their database
 * ids as item data, so choices are found and returned by id, not by text. OK copies the controls
 * into the fields; done, reached by OK and Cancel alike, saves the window position and drops the
 * settings object.
 */
#include "main/issues/frmCardSettings.h"

#include "main/ground/ButtonIcons.h"
#include "main/templates/modNewTemplate.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// One hook serves every instance of the dialog. The returned reference lets setHelpHook replace
// it; an empty function tests false, and cmdHelp_Click then opens the help window.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The lists keep their entries in the platform's case-insensitive order, whatever order
// they are filled in.
void addSorted(QComboBox *list, const QString &text, qint32 id)
{
    int at = 0;
    // Equal texts are stepped over too, so a duplicate lands behind those already listed. With
    // "apple" and "Cherry" in the list, "Banana" passes the first, stops at the second and goes in
    // at 1.
    while (at < list->count() && QString::localeAwareCompare(list->itemText(at).toLower(), text.toLower()) <= 0)
        ++at;
    list->insertItem(at, text, id);
}

}

frmCardSettings::frmCardSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCardSettings"));
    setWindowTitle(QStringLiteral("Greeting Card Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    const auto label = [&](const char *name, const QString &text, QWidget *buddy, int row) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        // The buddy makes the & letter work: Alt+C moves the focus to the name box. The controls
        // must therefore exist before label is called for them.
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    txtPublicationName = new QLineEdit(this);
    txtPublicationName->setObjectName(QStringLiteral("txtPublicationName"));
    txtPublicationName->setMaxLength(100);
    txtPublicationName->setMinimumWidth(Twips::toPixelsX(5865));
    // Tag records how the name box was entered: "m" after a mouse press, empty otherwise.
    // eventFilter keeps it up to date.
    txtPublicationName->setProperty("Tag", QString());
    cboMailingList = new QComboBox(this);
    cboMailingList->setObjectName(QStringLiteral("cboMailingList"));
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cmdNewTemplate = new QToolButton(this);
    cmdNewTemplate->setObjectName(QStringLiteral("cmdNewTemplate"));
    cmdNewTemplate->setToolTip(QStringLiteral("Create a New Template"));
    cmdNewTemplate->setIcon(ButtonIcons::New());
    cmdNewTemplate->setFixedSize(Twips::toPixelsX(390), Twips::toPixelsY(390));
    label("labPublicationName", QStringLiteral("&Card Name"), txtPublicationName, 0);
    label("labMailingList", QStringLiteral("&Mailing List"), cboMailingList, 1);
    label("labTemplate", QStringLiteral("&Template"), cboTemplate, 2);
    grid->addWidget(txtPublicationName, 0, 1, 1, 2);
    grid->addWidget(cboMailingList, 1, 1, 1, 2);
    grid->addWidget(cboTemplate, 2, 1);
    grid->addWidget(cmdNewTemplate, 2, 2);
    grid->setColumnMinimumWidth(0, Twips::toPixelsX(1350));
    grid->setColumnStretch(1, 1);

    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a dialog are auto-default unless told otherwise, and the focused one would
        // then take Enter. With this off, Enter presses OK even while Cancel or Help has the
        // focus.
        b->setAutoDefault(false);
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
        return b;
    };
    QPushButton *ok = button("cmdOK", QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = button("cmdCancel", QStringLiteral("Cancel"));
    QPushButton *help = button("cmdHelp", QStringLiteral("&Help <F1>"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(Twips::toPixelsY(150));
    layout->addLayout(row);
    // The window takes its size from its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &frmCardSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmCardSettings::cmdHelp_Click);
    connect(cmdNewTemplate, &QToolButton::clicked, this, &frmCardSettings::cmdNewTemplate_Click);
    // The window sees its keys before its controls do (F1, Ctrl+A), and the name box's presses.
    installEventFilter(this);
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Defined here, where clsSettings is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete it.
frmCardSettings::~frmCardSettings() = default;

void frmCardSettings::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Makes the settings object on first use. done drops it, so a reference obtained here must not be
// kept beyond the closing of the dialog.
clsSettings &frmCardSettings::settings()
{
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    return *m_oSettings;
}

void frmCardSettings::setWorkingFolder(const QString &p_sWorking)
{
    m_sWorkingFolder = p_sWorking;
    // Passed on at once, so that the folder is in place when setPublicationID reads the card
    // during Form_Load.
    settings().setWorkingFolder(p_sWorking);
}

void frmCardSettings::AddMailingList(const QString &p_sMailingList, qint32 p_lMailingList)
{
    addSorted(cboMailingList, p_sMailingList, p_lMailingList);
}

void frmCardSettings::AddTemplate(const QString &p_sTemplate, qint32 p_lTemplate)
{
    addSorted(cboTemplate, p_sTemplate, p_lTemplate);
}

// Only this way of showing the dialog runs Form_Load; show() or open() would present empty lists.
// The caller's fields must be set beforehand, because loading reads them.
int frmCardSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

// The order of the steps matters. The title and the name box read PublicationName before the last
// step empties it, and both lists are filled before the selection, which searches them by id.
void frmCardSettings::Form_Load()
{
    ErrorTrap(QStringLiteral("frmCardSettings_Form_Load")).steps({
        [&] { setWindowTitle(PublicationName.isEmpty() ? QStringLiteral("New Card") : QStringLiteral("Card Settings")); },
        [&] { txtPublicationName->setText(PublicationName.isEmpty() ? QStringLiteral("New Card") : PublicationName); },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadTemplates(); },
        [&] { LoadMailingLists(); },
        [&] {
            if (m_lPublicationID != 0) {
                setPublicationID(m_lPublicationID);
            } else {
                // A combo box selects the first entry it is given and stays with it when others
                // are inserted above, so the current entry need not be the top one. Row 0 is
                // chosen explicitly.
                if (cboMailingList->count() > 0)
                    cboMailingList->setCurrentIndex(0);
                if (cboTemplate->count() > 0)
                    cboTemplate->setCurrentIndex(0);
            }
        },
        [&] { PublicationName.clear(); },
    });
}

// addSorted decides the order by the text shown, so the ORDER BY matters only between names that
// compare equal. A row without a name is listed as "New Template" and sorted under N.
void frmCardSettings::LoadTemplates()
{
    for (const QSqlRecord &r : modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT * FROM Template ORDER BY TemplateName")))
        AddTemplate(modExtLib::ValueOrDefault(r.value(QStringLiteral("TemplateName")), QStringLiteral("New Template")).toString(),
                    r.value(QStringLiteral("TemplateID")).toInt());
}

void frmCardSettings::LoadMailingLists()
{
    for (const QSqlRecord &r :
         modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT * FROM MailingList ORDER BY MailingListName")))
        AddMailingList(
            modExtLib::ValueOrDefault(r.value(QStringLiteral("MailingListName")), QStringLiteral("New MailingList")).toString(),
            r.value(QStringLiteral("MailingListID")).toInt());
}

void frmCardSettings::setPublicationID(qint32 id)
{
    // A stored choice that no entry carries leaves its list without a selection.
    m_lPublicationID = id;
    clsSettings &s = settings();
    // This has to come before the two defaults are read from s. findData gives -1 for an id that
    // no entry has, and setting index -1 clears the selection.
    s.setPublicationID(id);
    m_lDefaultMailingList = s.m_lDefaultMailingList;
    cboMailingList->setCurrentIndex(cboMailingList->findData(m_lDefaultMailingList));
    m_lDefaultTemplate = s.m_lDefaultTemplate;
    cboTemplate->setCurrentIndex(cboTemplate->findData(m_lDefaultTemplate));
}

void frmCardSettings::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmCardSettings_cmdOK_Click"), [&] {
        OKToSave = true;
        PublicationName = txtPublicationName->text();
        // With nothing selected the field keeps its value. If a card's stored list has id 7 and no
        // entry carries 7, OK still returns 7 rather than 0.
        if (cboMailingList->currentIndex() >= 0)
            m_lDefaultMailingList = cboMailingList->currentData().toInt();
        if (cboTemplate->currentIndex() >= 0)
            m_lDefaultTemplate = cboTemplate->currentData().toInt();
        accept();
    });
}

void frmCardSettings::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmCardSettings_cmdHelp_Click"), [&] {
        const QString topic = QStringLiteral("v2/publication_settings.htm");
        if (helpHook())
            helpHook()(topic);
        else
            modBrevant::ShowHelp(topic);
    });
}

void frmCardSettings::cmdNewTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("frmCardSettings_cmdNewTemplate_Click"), [&] {
        // The wizard makes and lists the template; the dialog then offers and chooses it.
        const qint32 id = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::CardSettings);
        // No positive id means that no template was made, and the list and its selection stay as
        // they were.
        if (id <= 0)
            return;
        // The wizard returns only the id, so the name is read back from the table. A missing or
        // empty one gets the same fallback text as in LoadTemplates.
        const QString name = modBrevant::m_oMainDatabase
                                 .scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                                 .toString();
        modNewTemplate::AddToList(cboTemplate, id, name.isEmpty() ? QStringLiteral("New Template") : name, true);
    });
}

bool frmCardSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the handling of this key release, so the control under the focus does
    // not act on it as well.
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+A alone selects a text box's whole text; the key goes on to the box.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier && qobject_cast<QLineEdit *>(watched))
            modExtLib::SelectAllText(static_cast<QWidget *>(watched), true);
    }
    // On a click the focus arrives before the press does. The selecting call is therefore queued:
    // when it runs, the press has already set Tag to "m". A direct call would run while Tag is
    // still empty, as it is after entry by Tab.
    if (watched == txtPublicationName) {
        // Entered by the keyboard the name is selected whole; a click places the caret.
        if (event->type() == QEvent::MouseButtonPress)
            txtPublicationName->setProperty("Tag", QStringLiteral("m"));
        else if (event->type() == QEvent::FocusOut)
            txtPublicationName->setProperty("Tag", QString());
        else if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { modExtLib::SelectAllText(txtPublicationName, false); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// accept and reject both end here, so the position is saved whichever way the dialog closes, and
// before the base class hides the window.
void frmCardSettings::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmCardSettings_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oSettings.reset();
    QDialog::done(result);
}
