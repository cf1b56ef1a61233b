#pragma once

#include "main/shell/SimpleForm.h"

// The list of upload locations (web sites).
class frmListFTP : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmListFTP(QWidget *parent = nullptr);
};
