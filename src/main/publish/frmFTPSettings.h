#pragma once

#include "main/shell/SimpleForm.h"

// The editor of one upload location (web site).
class frmFTPSettings : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmFTPSettings(QWidget *parent = nullptr);
};
