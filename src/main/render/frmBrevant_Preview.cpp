// The main window's previews of the issue and the greeting card on view.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssueContent.h"
#include "main/render/PreviewBrowser.h"
#include "shared/settings/ErrorTrap.h"

#include <QLabel>
#include <QTextEdit>

void frmBrevant::CreateHTML(qint32 kind)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateHTML"), [&] {
        if (kind == 0) {
            ++m_htmlRenders;
            // Without a template the issue cannot be shown: the warning stands in its place.
            const bool hasTemplate = m_ui->ctlIssueContent1->TemplateID() != 0;
            m_ui->picWarning->setVisible(!hasTemplate);
            m_ui->webPreviewHTML->setVisible(hasTemplate);
            if (hasTemplate)
                m_ui->webPreviewHTML->Navigate(PreviewBrowser::BlankPage());
        } else {
            ++m_cardRenders;
            m_ui->webPreviewCard->Navigate(PreviewBrowser::BlankPage());
            m_ui->webPreviewCard->setVisible(true);
        }
    });
}

void frmBrevant::CreateText()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_CreateText"), [&] { m_ui->txtPreviewText->setPlainText(QString()); });
}

void frmBrevant::CreateRSS()
{
}
