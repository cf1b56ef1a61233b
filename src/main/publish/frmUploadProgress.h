#pragma once

#include "main/shell/SimpleForm.h"

// The upload window. The caller sets Publication and Issue, then shows it modally: it uploads
// by itself and closes at the end.
//   Publication < 0: the archive page of publication -Publication.
//   Publication > 0 with Issue: that issue's page (and its RSS file when there is one).
class frmUploadProgress : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmUploadProgress(QWidget *parent = nullptr);

    qint32 Publication = 0;
    qint32 Issue = 0;
};
