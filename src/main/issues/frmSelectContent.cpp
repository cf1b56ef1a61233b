#include "main/issues/frmSelectContent.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

frmSelectContent::frmSelectContent(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectContent"));
    setWindowTitle(QStringLiteral("Select Content"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    lvwContent = new QTreeWidget(this);
    lvwContent->setObjectName(QStringLiteral("lvwContent"));
    lvwContent->setRootIsDecorated(false);
    lvwContent->setHeaderLabels({QStringLiteral("Name")});
    lvwContent->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("  XXXXXXXXXXXXXXXXXXXXXXXXXXXXX  ")));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel})
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvwContent, 1);
    layout->addLayout(buttons);
    resize(Twips::toPixelsX(8820), Twips::toPixelsY(5910));

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectContent::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvwContent, &QTreeWidget::itemDoubleClicked, this, &frmSelectContent::cmdOK_Click);
}

void frmSelectContent::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmSelectContent_Form_Load"), [&] {
        lvwContent->clear();
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT ContentID, ContentName FROM Content ORDER BY ContentName, ContentID"));
        for (const QSqlRecord &r : rows) {
            auto *item = new QTreeWidgetItem(lvwContent,
                                             {modExtLib::ValueOrDefault(r.value(1), QString()).toString()});
            item->setData(0, Qt::UserRole, r.value(0).toInt());
        }
    });
}

void frmSelectContent::cmdOK_Click()
{
    const QList<QTreeWidgetItem *> chosen = lvwContent->selectedItems();
    ContentID = chosen.isEmpty() ? 0 : chosen.first()->data(0, Qt::UserRole).toInt();
    accept();
}

void frmSelectContent::showModal()
{
    ContentID = 0;
    Form_Load();
    MessageBox::execOrAnswer(this);
}
