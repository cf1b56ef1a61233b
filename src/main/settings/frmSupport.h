#pragma once

#include "main/shell/SimpleForm.h"

// "Technical Support": a support request with the settings files and the error log. Its caller
// only shows it.
class frmSupport : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmSupport(QWidget *parent = nullptr);
};
