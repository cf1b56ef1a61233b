#include "main/pictures/frmInsertPicture.h"

#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

constexpr int RowRole = Qt::UserRole;

}

frmInsertPicture::frmInsertPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertPicture"));
    setWindowTitle(QStringLiteral("Manage Pictures"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstPictures"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("picPreview"));
    m_preview->setMinimumSize(200, 150);
    m_preview->setAlignment(Qt::AlignCenter);
    m_insert = new QPushButton(QStringLiteral("I&nsert"), this);
    m_insert->setObjectName(QStringLiteral("cmdInsert"));
    m_insert->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_insert);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(m_insert, &QPushButton::clicked, this, &frmInsertPicture::cmdInsert_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (WithinContent)
            cmdInsert_Click();
    });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        QPixmap picture;
        if (item)
            picture.load(m_sWorkingFolder + QStringLiteral("Cache/") + item->data(RowRole).toMap().value("CacheName").toString());
        m_preview->setPixmap(picture.isNull() ? QPixmap()
                                              : picture.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
}

void frmInsertPicture::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = modExtLib::AddSlash(QDir::fromNativeSeparators(folder));
}

void frmInsertPicture::Form_Load()
{
    setWindowTitle(WithinContent ? QStringLiteral("Insert Picture") : QStringLiteral("Manage Pictures"));
    m_insert->setVisible(WithinContent);
    m_cancel->setText(WithinContent ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 0);
    ErrorTrap::call(QStringLiteral("frmInsertPicture_Form_Load"), [&] {
        m_list->clear();
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT CacheName, PublishName, PublishLocation, SourceName, SourceLocation, Link "
                           "FROM Cache WHERE CacheType = 1 ORDER BY PublishName"));
        for (const QSqlRecord &r : rows) {
            QVariantMap values;
            for (int i = 0; i < r.count(); ++i)
                values.insert(r.fieldName(i), r.value(i).toString());
            auto *item = new QListWidgetItem(values.value(QStringLiteral("PublishName")).toString(), m_list);
            item->setData(RowRole, values);
        }
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
    });
}

void frmInsertPicture::cmdInsert_Click()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const QVariantMap row = item->data(RowRole).toMap();
    OK = true;
    CacheName = row.value(QStringLiteral("CacheName")).toString();
    PublishName = row.value(QStringLiteral("PublishName")).toString();
    PublishLocation = row.value(QStringLiteral("PublishLocation")).toString();
    SourceName = row.value(QStringLiteral("SourceName")).toString();
    SourceLocation = row.value(QStringLiteral("SourceLocation")).toString();
    Link = row.value(QStringLiteral("Link")).toString();
    accept();
}

void frmInsertPicture::done(int result)
{
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    QDialog::done(result);
}

void frmInsertPicture::showModal()
{
    Form_Load();
    MessageBox::execOrAnswer(this);
}
