/*
 * Shows one picture's publish, source and date details in locked boxes and lets the user edit its
 * hyperlink. The caller fills the public fields first and then calls showModal, which copies them
 * into the boxes before the dialog runs. Edits stay in the hyperlink box until OK writes them back
 * to the field; the other fields are never written. Every way of closing goes through done, which
 * stores the window position that the next load restores.
 */
#include "main/pictures/frmPicture.h"

#include "main/ground/frmHyperlink.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two links of a chain, drawn in the button's text colour so the picture reads as enabled.
QIcon linkIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it must be cleared before the links are drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    // The links span x 1 to 9 and 7 to 15, so they overlap by 2 pixels and look joined. Half of
    // the 2-pixel pen falls outside each outline, which takes the drawing from 0 to 16, exactly
    // the pixmap's width.
    painter.drawRoundedRect(QRectF(1, 5, 8, 6), 3, 3);
    painter.drawRoundedRect(QRectF(7, 5, 8, 6), 3, 3);
    return QIcon(pixmap);
}

}

frmPicture::frmPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPicture"));
    setWindowTitle(QStringLiteral("Picture Properties"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

    auto *grid = new QGridLayout;
    // Places only the label in the grid; the caller must add the returned edit itself, because the
    // column spans differ by row. Locked boxes take the button colour as background to show that
    // they can't be edited, though their text can still be selected and copied.
    auto box = [&](const char *name, const QString &caption, int row, bool locked) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        if (locked) {
            edit->setReadOnly(true);
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            edit->setPalette(p);
        }
        auto *label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(row));
        // The buddy makes the ampersand in a caption work: Alt+H moves the focus to the hyperlink
        // box.
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        return edit;
    };
    txtPublishName = box("txtPublishName", QStringLiteral("Published Name"), 0, true);
    txtPublishedFolder = box("txtPublishedFolder", QStringLiteral("Published Folder"), 1, true);
    txtSourceName = box("txtSourceName", QStringLiteral("Source Name"), 2, true);
    txtSourceFolder = box("txtSourceFolder", QStringLiteral("Source Folder"), 3, true);
    txtDateEntered = box("txtDateEntered", QStringLiteral("Date Entered"), 4, true);
    txtHyperlink = box("txtHyperlink", QStringLiteral("&Hyperlink"), 5, false);
    for (QLineEdit *edit : {txtPublishName, txtPublishedFolder, txtSourceName, txtSourceFolder})
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    grid->addWidget(txtPublishName, 0, 1, 1, 3);
    grid->addWidget(txtPublishedFolder, 1, 1, 1, 3);
    grid->addWidget(txtSourceName, 2, 1, 1, 3);
    grid->addWidget(txtSourceFolder, 3, 1, 1, 3);
    grid->addWidget(txtDateEntered, 4, 1);
    // Column 2 takes the spare width, so the date box in column 1 stays short and the link button
    // in column 3 stays small.
    grid->setColumnStretch(2, 1);
    cmdHyperlink = new QToolButton(this);
    cmdHyperlink->setObjectName(QStringLiteral("cmdHyperlink"));
    cmdHyperlink->setIcon(linkIcon(palette().color(QPalette::ButtonText)));
    cmdHyperlink->setToolTip(QStringLiteral("Hyperlink"));
    grid->addWidget(txtHyperlink, 5, 1, 1, 2);
    grid->addWidget(cmdHyperlink, 5, 3);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user can't resize it and the 48-character minimum
    // above largely decides its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdHyperlink, &QToolButton::clicked, this, &frmPicture::cmdHyperlink_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPicture::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        ErrorTrap::call(QStringLiteral("frmPicture_cmdCancel_Click"), [&] { reject(); });
    });
}

// Leaves out the part that carries no information: 5 March 2024 at 00:00 gives just the short
// date, at 14:30 the date and time. An invalid value gives the text for midnight, not an empty
// string.
QString frmPicture::GeneralDate(const QDateTime &value)
{
    if (!value.isValid())
        return modExtLib::TimeText(QTime(0, 0));
    if (value.time() == QTime(0, 0))
        return QLocale().toString(value.date(), QLocale::ShortFormat);
    return modExtLib::DateAndTimeText(value);
}

void frmPicture::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmPicture_Form_Load"), [&] {
        modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        txtPublishName->setText(PublishName);
        txtPublishedFolder->setText(PublishFolder);
        txtSourceName->setText(SourceName);
        txtSourceFolder->setText(SourceFolder);
        txtDateEntered->setText(GeneralDate(DateEntered));
        txtHyperlink->setText(Hyperlink);
        // Cleared once the box has its text, so that after Cancel the field is empty and not the
        // old link. Only cmdOK_Click fills it again, and an emptied box confirmed with OK leaves
        // the same empty value.
        Hyperlink.clear();
    });
}

void frmPicture::cmdHyperlink_Click()
{
    ErrorTrap::call(QStringLiteral("frmPicture_cmdHyperlink_Click"), [&] {
        frmHyperlink dialog(this);
        // With an empty box the link dialog keeps its own initial value. Its result changes only
        // the box here, so cancelling this dialog afterwards still discards it.
        if (!txtHyperlink->text().isEmpty())
            dialog.Hyperlink = txtHyperlink->text();
        dialog.showModal();
        if (dialog.OK)
            txtHyperlink->setText(dialog.Hyperlink);
    });
}

void frmPicture::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmPicture_cmdOK_Click"), [&] {
        // Must come before accept, which ends the modal run and returns control to the caller.
        Hyperlink = txtHyperlink->text();
        accept();
    });
}

void frmPicture::done(int result)
{
    // The position is taken while the window is still open, before the base class hides it. The
    // base call stands outside the trapped block, so the trap covers the saving alone.
    ErrorTrap::call(QStringLiteral("frmPicture_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmPicture::showModal()
{
    // Loading on each call lets the same object be shown again, provided the caller sets Hyperlink
    // anew, since the previous run has replaced or cleared it.
    Form_Load();
    MessageBox::execOrAnswer(this);
}
