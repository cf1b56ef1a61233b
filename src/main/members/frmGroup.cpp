#include "main/members/frmGroup.h"

#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int MaxNameLength = 50;
}

frmGroup::frmGroup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGroup"));
    setWindowTitle(QStringLiteral("Group"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Group Name"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtGroupName"));
    m_name->setMaxLength(MaxNameLength);
    label->setBuddy(m_name);
    m_preview = new QCheckBox(QStringLiteral("This group is to be used as a Proofreading/&Preview Group"), this);
    m_preview->setObjectName(QStringLiteral("chkPreviewGroup"));
    // Plain OK and Cancel as in the program's other dialogs, without the style's button pictures.
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    auto *help = buttons.box->addButton(QStringLiteral("&Help <F1>"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("cmdHelp"));
    connect(help, &QPushButton::clicked, this, [] { modBrevant::ShowHelp(QStringLiteral("v2/managing_groups.htm")); });
    m_name->installEventFilter(this);
    installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(m_name);
    layout->addWidget(m_preview);
    layout->addWidget(buttons.box);
    connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
        GroupName = m_name->text();
        Preview = m_preview->isChecked();
        accept();
    });
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void frmGroup::showModal()
{
    GroupName.clear();
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.typeId() == QMetaType::QVariantMap) {
            GroupName = answer.toMap().value(QStringLiteral("GroupName")).toString().left(MaxNameLength);
            Preview = answer.toMap().value(QStringLiteral("Preview")).toBool();
        }
        return;
    }
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}

bool frmGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [] { modBrevant::ShowHelp(QStringLiteral("v2/managing_groups.htm")); }))
        return true;
    if (watched == m_name) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_A &&
                (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier) {
                modExtLib::SelectAllText(m_name, true);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_name->setProperty("Tag", QStringLiteral("m"));
        } else if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [this] { modExtLib::SelectAllText(m_name, false); });
        } else if (event->type() == QEvent::FocusOut) {
            m_name->setProperty("Tag", QString());
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmGroup::NameTaken(qint32 mailingListID, const QString &name, qint32 exceptGroupID)
{
    return modBrevant::m_oMainDatabase
        .scalar(QStringLiteral("SELECT GroupID FROM [Group] WHERE GroupName = ? AND MailingListID = ? AND GroupID <> ?"),
                {name, mailingListID, exceptGroupID})
        .isValid();
}

frmGroup::Made frmGroup::NewGroup(QWidget *parent, qint32 mailingListID)
{
    frmGroup dialog(parent);
    dialog.showModal();
    // A name of blanks only would show as an empty row that no one could tell apart.
    if (dialog.GroupName.trimmed().isEmpty() || NameTaken(mailingListID, dialog.GroupName))
        return {};
    const qint64 id = modBrevant::m_oMainDatabase.add(QStringLiteral("Group"),
                                                      {{QStringLiteral("MailingListID"), mailingListID},
                                                       {QStringLiteral("GroupName"), dialog.GroupName},
                                                       {QStringLiteral("PreviewGroup"), dialog.Preview}});
    return {qint32(id), dialog.GroupName};
}

QTreeWidget *frmGroup::GroupList(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("lvwGroups"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Group Name")});
    return list;
}

void frmGroup::ListGroups(QTreeWidget *list, qint32 mailingListID, qint32 selectGroupID)
{
    list->clear();
    const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"), {mailingListID});
    for (const QSqlRecord &r : rows) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, modExtLib::ValueOrDefault(r.value(1), QString()).toString());
        item->setData(0, Qt::UserRole, r.value(0).toInt());
        if (selectGroupID != 0 && r.value(0).toInt() == selectGroupID)
            list->setCurrentItem(item);
    }
}
