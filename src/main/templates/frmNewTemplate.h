#pragma once

#include <QDialog>
#include <QString>

// The New Template wizard as the create-new-template routine sees it: shown modally, then read
// through its public result fields. An empty TemplateName means nothing is to be made.
// TemplateInfo is the wizard's preview file (Temp of the application data folder +
// "~preview.htm") for a look made with its tools, else the path of the user's own HTML file.
class frmNewTemplate : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewTemplate(QWidget *parent = nullptr);
    ~frmNewTemplate() override;

    QString TemplateName;
    QString TemplateInfo;
    QString MyFontName;
    qint32 MyFontSize = 0;
    qint32 BVNBackColor = 0;
    qint32 BVNAccentColor = 0;
    qint32 BVNTextColor = 0;
    qint32 BVNLinkColor = 0;
    QString BVNBackground;
    QString BVNLogo;
    QString BVNLogoLink;
    qint32 BVNLogoAlignment = 0;
    qint32 BVNSelection = 0;
    qint32 BVNUseBackground = 0;
    qint32 BVNIncludeLink = 0;
};
