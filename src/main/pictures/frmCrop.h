#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;
class PictureSelect;

// "Crop Picture": shows a picture from the clipboard, the user's file or a download, lets the
// user crop and resize it, writes it as a JPEG file of quality 75 under a new name beginning
// with "~" in the application data folder's Temp folder (TempName) and hands it to the upload
// dialog (PublishName, PublishLocation).
//
// Every change is kept as a rectangle of an unchanged JPEG copy of the picture as first shown
// (the working copy) and a scale per axis, so each resize resamples that copy once rather
// than a picture that was resampled before.
class frmCrop : public QDialog
{
    Q_OBJECT

public:
    explicit frmCrop(QWidget *parent = nullptr);

    qint32 Pasting = 0; // 1: the picture comes from the clipboard
    bool LocalFile = false; // TempName is the user's own file, never deleted
    qint32 PublicationID = 0;
    // A picture handed over instead of the clipboard's (one dropped on the editor).
    QImage Picture;

    QString TempName; // in: the picture file to show (not when pasting); out: the JPEG written by OK
    QString SuggestedName;
    QString PublishName;
    QString PublishLocation;
    QString SourceName;
    QString SourceLocation;
    bool OK = false;

    // Shows the window modally. A test answers it instead (formName "frmCrop", extra: the
    // dialog as a QObject*, shown without waiting): it may work the controls, or answer a
    // QVariantMap with "PublishName" and "PublishLocation" for an upload that succeeded (the
    // JPEG file is written all the same); an invalid QVariant cancels.
    void showModal();

    // The geometry of the shown picture in pixels of the working copy.
    struct CropRect {
        qint32 left = 0, top = 0, right = 0, bottom = 0;
    };
    CropRect cropRect() const { return m_crop; }
    float horizontalScale() const { return m_scaleX; }
    float verticalScale() const { return m_scaleY; }
    QString workingCopy() const { return m_workingCopy; }
    PictureSelect *picture() const { return m_wpdCrop; }

    void cmdCrop_Click();
    void cmdResize_Click();
    void cmdTryAgain_Click();
    void cmdOK_Click();
    void cmdHelp_Click();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    bool Form_Load();
    void showDimensions();
    QString newTempFile() const;

    PictureSelect *m_wpdCrop;
    QLabel *m_label1;
    QLabel *m_labDimensions;
    QPushButton *m_cmdCrop;
    QPushButton *m_cmdResize;
    QPushButton *m_cmdTryAgain;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdHelp;

    QString m_workingCopy;
    qint32 m_fullWidth = 0;
    qint32 m_fullHeight = 0;
    CropRect m_crop;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};
