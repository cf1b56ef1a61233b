#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QSpinBox;

// The picture dialog a paste of a clipboard picture goes through: it shows the picture, lets
// the user make it smaller, writes it as a JPEG file of quality 75 under a new name beginning
// with "~" in the application data folder's Temp folder (TempName) and uploads it to the web
// site (PublishName, PublishLocation). SourceName and SourceLocation stay empty for a pasted
// picture.
class frmCrop : public QDialog
{
    Q_OBJECT

public:
    explicit frmCrop(QWidget *parent = nullptr);

    qint32 Pasting = 0; // 1: the picture comes from the clipboard
    qint32 PublicationID = 0;
    // A picture handed over instead of the clipboard's (one dropped on the editor).
    QImage Picture;

    QString TempName;
    QString PublishName;
    QString PublishLocation;
    QString SourceName;
    QString SourceLocation;

    // Shows the window modally. A test answers it instead (formName "frmCrop"): a QVariantMap
    // with "PublishName" and "PublishLocation" for OK (the JPEG file is written all the same),
    // an invalid QVariant for Cancel.
    void showModal();

private:
    void Form_Load();
    bool writeJpeg();
    void cmdOK_Click();

    QImage m_picture;
    QLabel *m_view;
    QSpinBox *m_width;
};
