#pragma once

// The resize and upload dialogs that the crop dialog opens. Until they are part of the
// program, these least forms carry their public fields and are answered by a test's answerer
// (formName "frmResize" / "frmUploadPicture", extra: the dialog as a QObject*), which sets the
// fields the caller reads; without an answerer they close at once as if cancelled.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#if __has_include("main/pictures/frmResize.h")
#include "main/pictures/frmResize.h"
#else
class frmResize : public QDialog
{
public:
    explicit frmResize(QWidget *parent = nullptr) : QDialog(parent) { setObjectName(QStringLiteral("frmResize")); }
    qint32 MyOriginalHeight = 0;
    qint32 MyOriginalWidth = 0;
    qint32 MyHeight = 0;
    qint32 MyWidth = 0;
    float MyRatio = 0;
    // The controls a caller may set before showing it, as their texts and state.
    QString cboSize;
    bool chkPreserveRatio = true;
    QString txtHeight;
    QString txtWidth;
    void showModal()
    {
        if (MessageBox::hasAnswerer())
            MessageBox::execOrAnswer(this);
    }
};
#endif

#if __has_include("main/pictures/frmUploadPicture.h")
#include "main/pictures/frmUploadPicture.h"
#else
class frmUploadPicture : public QDialog
{
public:
    explicit frmUploadPicture(QWidget *parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmUploadPicture"));
    }
    qint32 PublicationID = 0;
    QString SuggestedName;
    QString TempName;
    QString PublishName;
    QString PublishLocation;
    void showModal()
    {
        if (MessageBox::hasAnswerer())
            MessageBox::execOrAnswer(this);
    }
};
#endif
