/*
 * Builds the dialog in code, runs it modally and leaves the answer in two public fields that the
 * caller reads afterwards. The text box and the dialog share one event filter, which handles F1,
 * Ctrl+A and the box's focus changes. Typed names are cleaned on leaving the box and again on OK,
 * while a test's answer skips the widgets and is cleaned directly. The fields are written only
 * when a name was given, so a cancelled dialog leaves them as they were.
 */
#include "main/members/frmNewField.h"

#include "main/members/modMemberImport.h"
#include "platform/MessageBox.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString HelpTopic = QStringLiteral("v2/importing_members.htm");
}

frmNewField::frmNewField(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewField"));
    setWindowTitle(QStringLiteral("New Field"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Field Name"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_txtFieldName = new QLineEdit(this);
    m_txtFieldName->setObjectName(QStringLiteral("txtFieldName"));
    m_txtFieldName->setMaxLength(64);
    label->setBuddy(m_txtFieldName);
    modExtLib::InstallKeyFilter(m_txtFieldName, modExtLib::FilterName);
    m_txtFieldName->installEventFilter(this);
    auto *types = new QGroupBox(QStringLiteral("Field Type"), this);
    types->setObjectName(QStringLiteral("Frame1"));
    auto *typeLayout = new QVBoxLayout(types);
    m_optType = new QButtonGroup(this);
    const char *captions[] = {"&Text", "&Integer", "&Decimal", "D&ate"};
    // The loop index becomes the button's id, and that id is what ends up in FieldType. The
    // captions' order therefore matters: "&Decimal" stands third and yields 2.
    for (int i = 0; i < 4; ++i) {
        auto *option = new QRadioButton(QString::fromLatin1(captions[i]), types);
        option->setObjectName(QStringLiteral("optType_%1").arg(i));
        m_optType->addButton(option, i);
        typeLayout->addWidget(option);
    }
    m_optType->button(0)->setChecked(true);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    auto *help = buttons.box->addButton(QStringLiteral("&Help <F1>"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("cmdHelp"));
    layout->addWidget(label);
    layout->addWidget(m_txtFieldName);
    layout->addWidget(types);
    layout->addWidget(buttons.box);
    connect(buttons.ok, &QPushButton::clicked, this, &frmNewField::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmNewField::cmdHelp_Click);
    installEventFilter(this);
}

void frmNewField::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        const QVariant answer = MessageBox::askAnswerer(request);
        // Any answer but a map counts as a cancel. A map without FieldType gives 0, the text kind,
        // and the name is cut to the 64 characters the box would allow.
        if (answer.typeId() == QMetaType::QVariantMap) {
            const QString name = answer.toMap().value(QStringLiteral("FieldName")).toString().left(64);
            if (!name.isEmpty()) {
                FieldName = modMemberImport::CleanFieldName(name);
                FieldType = answer.toMap().value(QStringLiteral("FieldType")).toInt();
            }
        }
        return;
    }
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    // The result of exec is not needed, since FieldName tells whether a name was given; the
    // position is saved after OK and Cancel alike.
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}

void frmNewField::cmdOK_Click()
{
    // Enter with the focus still in the box: the name is cleaned as leaving the box would.
    txtFieldName_LostFocus();
    // An empty name still closes the dialog as accepted, but both fields stay untouched.
    if (!m_txtFieldName->text().isEmpty()) {
        FieldName = m_txtFieldName->text();
        FieldType = m_optType->checkedId();
    }
    accept();
}

void frmNewField::cmdHelp_Click()
{
    modBrevant::ShowHelp(HelpTopic);
}

void frmNewField::txtFieldName_LostFocus()
{
    m_txtFieldName->setProperty("Tag", QString());
    const QString cleaned = modMemberImport::CleanFieldName(m_txtFieldName->text());
    // Setting the text moves the cursor and clears the undo history, so a name that is already
    // clean is left alone.
    if (cleaned != m_txtFieldName->text())
        m_txtFieldName->setText(cleaned);
}

bool frmNewField::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad and similar modifiers are masked out, while Shift or Alt held with Ctrl rules the
        // shortcut out. The focus is checked because the key may also arrive through the dialog.
        if (key->key() == Qt::Key_A && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier &&
            focusWidget() == m_txtFieldName) {
            modExtLib::SelectAllText(m_txtFieldName, true);
            return true;
        }
    }
    if (watched == m_txtFieldName) {
        // None of these branches consumes the event, so the box still handles it. The zero timer
        // puts the selecting off until a click that brought the focus has been handled.
        if (event->type() == QEvent::MouseButtonPress)
            m_txtFieldName->setProperty("Tag", QStringLiteral("m"));
        else if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { modExtLib::SelectAllText(m_txtFieldName, false); });
        else if (event->type() == QEvent::FocusOut)
            txtFieldName_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}
