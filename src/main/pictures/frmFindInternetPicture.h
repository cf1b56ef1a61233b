#pragma once

#include <QDialog>
#include <QString>

// "Find Picture on the Internet", as the picture library sees it: the caller sets
// PublicationID and BackgroundPicture, shows it, and reads the fetched file (TempName) and the
// picture's published and source addresses. This least form offers no search yet and closes
// without a picture; a test answers it instead (formName "frmFindInternetPicture"): a
// QVariantMap of the fields to hand back, an invalid QVariant for Cancel.
class frmFindInternetPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmFindInternetPicture(QWidget *parent = nullptr);

    qint32 PublicationID = 0;
    bool BackgroundPicture = false;

    QString TempName;
    QString PublishName;
    QString PublishLocation;
    QString SourceName;
    QString SourceLocation;

    void showModal();
};
