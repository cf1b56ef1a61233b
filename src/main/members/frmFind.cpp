#include "main/members/frmFind.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmFind::frmFind(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find Member"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QGridLayout(this);
    auto *label1 = new QLabel(QStringLiteral("Find &what:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    label1->setBuddy(m_txtFind);
    auto *find = new QPushButton(QStringLiteral("&Find"), this);
    find->setObjectName(QStringLiteral("cmdFind"));
    find->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *label2 = new QLabel(QStringLiteral("Enter all or part of the text for which you would like to search. "
                                             "Use the F3 key to find successive matching members."),
                              this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(m_txtFind, 0, 1);
    layout->addWidget(find, 0, 2);
    layout->addWidget(label2, 1, 0, 1, 2);
    layout->addWidget(cancel, 1, 2, Qt::AlignTop);
    connect(find, &QPushButton::clicked, this, [this] {
        FindText = m_txtFind->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFind::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmFind");
        request.title = windowTitle();
        request.text = QStringLiteral("Find what:");
        const QVariant answer = MessageBox::askAnswerer(request);
        FindText = answer.isValid() ? answer.toString() : QString();
        return;
    }
    // The window comes back where the user last left it, at its own size.
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}
