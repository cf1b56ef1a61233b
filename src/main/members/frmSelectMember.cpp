#include "main/members/frmSelectMember.h"

#include "main/members/modMemberCriteria.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString LinePrefix = QStringLiteral("Look for ");
const QString LineMiddle = QStringLiteral(" in ");

bool fieldOffered(const QString &name)
{
    static const QStringList left = {QStringLiteral("MailingListID"), QStringLiteral("MemberID"), QStringLiteral("DateOfBirth")};
    return !name.startsWith(QLatin1Char('_')) && !left.contains(name, Qt::CaseInsensitive);
}

}

frmSelectMember::frmSelectMember(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectMember"));
    setWindowTitle(QStringLiteral("Filter Members"));
    auto *layout = new QGridLayout(this);
    const auto label = [&](const QString &caption, QWidget *field, int row) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(field);
        layout->addWidget(l, row, 0);
        layout->addWidget(field, row, 1);
    };
    m_txtValue = new QLineEdit(this);
    m_txtValue->setObjectName(QStringLiteral("txtValue"));
    label(QStringLiteral("Look &for:"), m_txtValue, 0);
    m_cboField = new QComboBox(this);
    m_cboField->setObjectName(QStringLiteral("cboField"));
    label(QStringLiteral("&In:"), m_cboField, 1);
    auto *add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("cmdAdd"));
    layout->addWidget(add, 1, 2);
    m_lstCriteria = new QListWidget(this);
    m_lstCriteria->setObjectName(QStringLiteral("lstCriteria"));
    layout->addWidget(m_lstCriteria, 2, 0, 1, 2);
    auto *remove = new QPushButton(QStringLiteral("&Remove"), this);
    remove->setObjectName(QStringLiteral("cmdRemove"));
    layout->addWidget(remove, 2, 2, Qt::AlignTop);
    m_cboView = new QComboBox(this);
    m_cboView->setObjectName(QStringLiteral("cboView"));
    label(QStringLiteral("&View:"), m_cboView, 3);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(ok, 4, 1, Qt::AlignRight);
    layout->addWidget(cancel, 4, 2);
    connect(add, &QPushButton::clicked, this, &frmSelectMember::cmdAdd_Click);
    connect(remove, &QPushButton::clicked, this, &frmSelectMember::cmdRemove_Click);
    connect(ok, &QPushButton::clicked, this, &frmSelectMember::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSelectMember::Form_Load()
{
    const Db &db = modBrevant::m_oMainDatabase;
    m_cboField->clear();
    for (const Db::Field &f : db.fields(QStringLiteral("Member")))
        if (fieldOffered(f.name))
            m_cboField->addItem(f.name, f.type);
    m_cboView->clear();
    m_cboView->addItem(QStringLiteral("All Members"), 0);
    m_cboView->addItem(QStringLiteral("All Members not in any Group"), -1);
    for (const QSqlRecord &g : db.rows(QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? "
                                                      "ORDER BY GroupName"),
                                       {MailingListID}))
        m_cboView->addItem(QStringLiteral("'%1' Group").arg(g.value(1).toString()), g.value(0).toInt());
    m_cboView->setCurrentIndex(qMax(0, m_cboView->findData(GroupID)));
    m_lstCriteria->clear();
    for (const QString &line : ItemCriteria.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        m_lstCriteria->addItem(line);
}

QString frmSelectMember::LineCondition(const QString &field, int dbType, const QString &value)
{
    const QString column = QStringLiteral("Member.[%1]").arg(field);
    switch (dbType) {
    case DbType::Byte:
    case DbType::Integer:
    case DbType::Long:
    case DbType::Currency:
    case DbType::Single:
    case DbType::Double: {
        if (!VB::IsNumeric(value.trimmed()))
            return QString();
        return QStringLiteral("(%1 = %2)").arg(column, VB::NumberText(VB::CDbl(value.trimmed())));
    }
    case DbType::YesNo: {
        const QString v = value.trimmed().toLower();
        if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("-1") || v == QLatin1String("1"))
            return QStringLiteral("(%1 = True)").arg(column);
        if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
            return QStringLiteral("(%1 = False)").arg(column);
        return QString();
    }
    case DbType::Date: {
        bool ok = false;
        const QDateTime when = VB::ParseDate(value.trimmed(), &ok);
        if (!ok)
            return QString();
        const QDate day = when.date();
        return QStringLiteral("(%1 >= #%2# AND %1 < #%3#)")
            .arg(column, day.toString(QStringLiteral("yyyy/MM/dd")), day.addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
    }
    default:
        return QStringLiteral("(%1 Like %2)")
            .arg(column, modMemberCriteria::QuotedText(QLatin1Char('*') + modMemberCriteria::LikeLiteral(value) + QLatin1Char('*')));
    }
}

bool frmSelectMember::addLine(const QString &field, const QString &value)
{
    const int at = m_cboField->findText(field);
    if (at < 0 || LineCondition(field, m_cboField->itemData(at).toInt(), value).isEmpty()) {
        MessageBox::show(QStringLiteral("'%1' is not a valid value for the field %2.").arg(value, field),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Filter Members"), this);
        return false;
    }
    m_lstCriteria->addItem(LinePrefix + value + LineMiddle + field);
    return true;
}

void frmSelectMember::cmdAdd_Click()
{
    if (m_txtValue->text().isEmpty())
        return;
    if (addLine(m_cboField->currentText(), m_txtValue->text()))
        m_txtValue->clear();
}

void frmSelectMember::cmdRemove_Click()
{
    delete m_lstCriteria->currentItem();
}

void frmSelectMember::cmdOK_Click()
{
    // A value typed but not yet added counts as a line of its own.
    if (!m_txtValue->text().isEmpty() &&
        m_lstCriteria->findItems(LinePrefix + m_txtValue->text() + LineMiddle + m_cboField->currentText(), Qt::MatchExactly).isEmpty()) {
        if (!addLine(m_cboField->currentText(), m_txtValue->text()))
            return;
    }
    QStringList lines, conditions;
    for (int i = 0; i < m_lstCriteria->count(); ++i) {
        const QString line = m_lstCriteria->item(i)->text();
        const int middle = line.lastIndexOf(LineMiddle);
        if (!line.startsWith(LinePrefix) || middle < LinePrefix.size())
            continue;
        const QString value = line.mid(LinePrefix.size(), middle - LinePrefix.size());
        const QString field = line.mid(middle + LineMiddle.size());
        const int at = m_cboField->findText(field);
        const QString condition = at < 0 ? QString() : LineCondition(field, m_cboField->itemData(at).toInt(), value);
        if (condition.isEmpty()) {
            MessageBox::show(QStringLiteral("'%1' is not a valid value for the field %2.").arg(value, field),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Filter Members"), this);
            Criteria.clear();
            return;
        }
        lines << line;
        conditions << condition;
    }
    Criteria = conditions.join(QStringLiteral(" AND "));
    ItemCriteria = lines.join(QLatin1Char('\t'));
    GroupID = m_cboView->currentData().toInt();
    accept();
}

void frmSelectMember::showModal()
{
    Form_Load();
    exec();
}
