#pragma once

#include "main/shell/SimpleForm.h"

// "Get Product Update": downloads and unpacks an update for the sender to install. ShutDown is
// True only once an update has been prepared and the main program must end for it.
class frmUpdate : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmUpdate(QWidget *parent = nullptr);

    bool ShutDown = false;
};
